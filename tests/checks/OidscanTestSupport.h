#pragma once
// Helpers of the OID library scan tests: library entries written into the "oid" setting as
// the window writes them, and one scan run with its progress lines and result rows.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "checks/QorCheckOidscan.h"
#include "framework/HalProperty.h"
#include "framework/QorMessages.h"
#include "oidlib/OidData.h"

namespace snmpwex::test {

// Columns of a result row.
inline constexpr int kColOid = eOID;
inline constexpr int kColName = eName;
inline constexpr int kColUnits = eUnits;
inline constexpr int kColIndicator = eIndicator;
inline constexpr int kColScale = eScale;
inline constexpr int kColMultiply = eScaleMultiply;
inline constexpr int kColDataType = eDataType;

inline std::unique_ptr<TOidData> Entry(const std::string& aName, const std::string& aOid,
                                       TMIBDataKind aKind = mkDirect) {
    auto entry = std::make_unique<TOidData>();
    entry->name = aName;
    entry->oid = aOid;
    entry->kind = aKind;
    return entry;
}

// Settings of a v1 or v2c scan of 127.0.0.1:aPort (time-out in seconds) with these entries
// in the setting "oid": 18 columns, one row per entry, as the window writes them.
inline void FillOidscanSettings(THalPropertyMap& aMap, std::uint16_t aPort,
                                const std::string& aCommunity,
                                const std::vector<std::unique_ptr<TOidData>>& aEntries,
                                const std::string& aVersion = "V2", std::int64_t aTimeout = 1) {
    aMap["host"].SetAsString("127.0.0.1");
    aMap["snmpport"].SetAsInteger(aPort);
    aMap["timeout"].SetAsInteger(aTimeout);
    aMap["snmpversion"].SetAsString(aVersion);
    aMap[aVersion == "V1" ? "snmpcommv1" : "snmpcommv2"].SetAsString(aCommunity);
    aMap["librarydisplay"].SetAsString("test library");
    THalProperty& rows = aMap["oid"];
    rows.Clear();
    rows.AddColumns(17);
    for (const auto& entry : aEntries) {
        entry->SaveToPropRow(rows, rows.AddRow());
    }
}

struct OidscanRun {
    std::int32_t ErrorCode = 0;
    std::string Msg;
    std::string Library;
    std::int32_t Columns = 0;
    std::int32_t SocketErrs = 0;
    std::vector<std::vector<std::string>> Rows;  // "metaresult", all columns
    std::vector<std::string> Lines;              // progress lines in order

    std::vector<std::string> Column(int aColumn) const {
        std::vector<std::string> cells;
        for (const auto& row : Rows) {
            cells.push_back(aColumn < static_cast<int>(row.size()) ? row[aColumn] : "<missing>");
        }
        return cells;
    }
};

inline OidscanRun RunOidscan(THalPropertyMap& aSettings) {
    OidscanRun run;
    TQorCheckOidscan scan;
    scan.SetOnScanProgress([&run](const std::string& aLine) { run.Lines.push_back(aLine); });
    TQorMetaCheckResultMessage message;
    scan.MetaWork(aSettings, message);
    run.ErrorCode = message.ErrorCode();
    run.Msg = message.Msg();
    run.SocketErrs = scan.SocketErrs();
    if (message.Data().Exists("library")) {
        run.Library = message.Data().GetItem("library").AsString();
    }
    if (message.Data().Exists("metaresult")) {
        run.Columns = message.Data().GetItem("metaresult").ColCount();
    }
    run.Rows = message.ResultRows();
    return run;
}

}  // namespace snmpwex::test
