#include "app/OidLibScan.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "app/MessageText.h"
#include "app/RequestKinds.h"
#include "app/Runner.h"
#include "app/RunnerText.h"
#include "checks/CheckKeys.h"
#include "checks/QorCheckOidscan.h"
#include "framework/FrameworkKeys.h"
#include "framework/QorMessages.h"
#include "oidlib/OidData.h"
#include "oidlib/OidFile.h"

namespace snmpwex {

namespace {

// Columns of the prop-row form that the found list shows.
constexpr std::size_t kColumnOid = eOID;
constexpr std::size_t kColumnName = eName;
constexpr std::size_t kColumnUnits = eUnits;
constexpr std::size_t kColumnKind = eKind;
constexpr std::size_t kColumnDataType = eDataType;
// The scan's failure text when it found nothing and the device did answer.
constexpr const char* kNothingFound = "#O49";

std::string Cell(const std::vector<std::string>& aRow, std::size_t aColumn) {
    return aColumn < aRow.size() ? aRow[aColumn] : std::string();
}

std::string OrDash(const std::string& aText) {
    return aText.empty() ? std::string("-") : aText;
}

std::string KindName(const std::string& aOrdinal) {
    if (aOrdinal == "0") {
        return "scalar";
    }
    if (aOrdinal == "1") {
        return "table";
    }
    return OrDash(aOrdinal);
}

// How a scan that ended with an error is told: the log line with the error's display text
// (empty when there is nothing to tell), and whether the test ends with an error because the
// device never answered.
struct TOidLibScanEnd {
    std::string errorLine;
    bool deviceNotReached = false;
};

// aProbed: the library had entries to probe.
TOidLibScanEnd OidLibScanEnd(const TQorCheckOidscan& aCheck,
                             const TQorMetaCheckResultMessage& aMessage, bool aProbed) {
    TOidLibScanEnd end;
    // A library without entries asks the device nothing, so its failure says nothing about
    // the device; "nothing found" is already the found list's own line.
    if (aMessage.ErrorCode() == 0 || !aProbed || aMessage.Msg() == kNothingFound) {
        return end;
    }
    end.errorLine = "Scan error: " + MessageDisplayText(aMessage.Msg());
    end.deviceNotReached = !aCheck.DeviceAnswered();
    return end;
}

// The library file's entries in the window's table form, one prop-row each, in the test's map
// where the scan check takes the entries to probe from. A file that cannot be opened or parsed
// at all ends the test, as an unreadable script does. After a fault in one entry the scan goes
// on with the entries read before it; the fault is logged so that a short result is not
// mistaken for a silent device.
void LoadLibraryEntries(TRunner& aRunner, const std::string& aPath) {
    TOidFile library;
    try {
        library.LoadFromFile(aPath, false);
    } catch (const TOidFileException&) {
        throw;
    } catch (const std::exception& e) {
        aRunner.plain("Library not fully read: " + std::string(e.what()));
    }
    THalProperty& table = aRunner.OverrideTable(kKeyOid);
    // The full row form (a new property has one column): the basic group alone would leave
    // out each entry's display hint, data type, formats and options.
    table.AddColumns(TOidData::getTransferSize() - 1);
    for (int i = 0; i < library.Getcount(); ++i) {
        const std::int32_t row = table.AddRow();
        library.GetOidData(i)->SaveToPropRow(table, row);
    }
}

}  // namespace

std::string OidLibFoundDetails(const std::vector<std::string>& aRow) {
    return ", unit: " + OrDash(Cell(aRow, kColumnUnits)) +
           ", data type: " + OrDash(Cell(aRow, kColumnDataType)) +
           ", kind: " + KindName(Cell(aRow, kColumnKind));
}

void scanOidLib(TRunner& aRunner, const std::string& aPath) {
    // Only a regular file can be a library; a folder of that name is reported like a missing
    // file rather than scanned as a library without entries.
    std::error_code error;
    if (!std::filesystem::is_regular_file(aPath, error)) {
        const std::string text = "OIDLIB not found: \"" + aPath + "\"";
        aRunner.plain(text);
        aRunner.showError("snmpwex", text + "\n\rPlease check file name/path");
        return;
    }
    THalPropertyMap& data = aRunner.Data();
    aRunner.plain("Scanning OIDs");
    aRunner.plain("from library: \"" + aPath + "\"");
    aRunner.plain("on device: " + (data.Exists(kKeyHost) ? data.GetItem(kKeyHost).AsString() : ""));

    LoadLibraryEntries(aRunner, aPath);

    auto check = std::make_unique<TQorCheckOidscan>();
    ApplyLocalIpChoice(*check, aRunner.Settings().localIp);
    AttachScanToRunner(aRunner, *check);
    auto message = std::make_unique<TQorMetaCheckResultMessage>();
    check->MetaWork(data, *message);

    const TScanCut cut = ScanCutOf(aRunner, *check);
    // A request that Stop gave up is no error of the device's.
    const TOidLibScanEnd end = cut == TScanCut::scStopped
                                   ? TOidLibScanEnd{}
                                   : OidLibScanEnd(*check, *message, data[kKeyOid].RowCount() > 0);
    if (!end.errorLine.empty()) {
        aRunner.plain(end.errorLine);
    }
    ReportScanCut(aRunner, cut);
    const std::vector<std::vector<std::string>> rows = message->ResultRows();

    aRunner.plain("");
    aRunner.plain("Found OIDs:");
    if (rows.empty()) {
        aRunner.plain("No OIDs found");
        // A device that never answered ends the test with an error; one that answered and
        // then failed keeps what it gave, and its error is the line above.
        if (end.deviceNotReached) {
            throw std::runtime_error(PrintableLogText(MessageDisplayText(message->Msg())));
        }
        return;
    }
    for (const std::vector<std::string>& row : rows) {
        aRunner.plain(Cell(row, kColumnOid) + ": " + Cell(row, kColumnName) +
                      OidLibFoundDetails(row));
    }
    if (cut == TScanCut::scStopped) {
        return;
    }
    aRunner.plain("");
    aRunner.plain("Testing OIDs...");
    for (const std::vector<std::string>& row : rows) {
        if (StopsScanTesting(aRunner)) {
            return;
        }
        const std::string column0 = Cell(row, kColumnOid);
        const std::string oid = column0.substr(0, column0.find(':'));
        const std::string value = aRunner.readOid(oid);
        aRunner.Host().Record(TResultRecord(TRecordKind::rkRow)
                                  .Text("table", "oidlib")
                                  .Text("entry", column0)
                                  .Text("oid", oid)
                                  .Text("name", Cell(row, kColumnName))
                                  .Text("value", value)
                                  .Text("units", Cell(row, kColumnUnits)));
        aRunner.plain("Test " + column0 + ": value=" + value + " " + Cell(row, kColumnUnits));
    }
}

void RunOidLibScanRequest(TRunner& aRunner) {
    aRunner.info("Scan OIDLIB " + aRunner.Settings().oidLibFile);
    scanOidLib(aRunner, aRunner.Settings().oidLibFile);
}

}  // namespace snmpwex
