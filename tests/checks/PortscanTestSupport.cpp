/*
 * Builds the settings for a scan of a loopback device and runs one interface scan, collecting each
 * progress line through the scan's callback. It then copies the error code, message, whether a
 * "metaresult" table exists and the result rows out of the result message. MaskTranscript rewrites
 * the port and session handles so that transcripts from different runs compare equal.
 */
#include "tests/checks/PortscanTestSupport.h"

#include <algorithm>
#include <regex>

#include "checks/QorCheckPortscan.h"
#include "framework/QorMessages.h"

namespace snmpwex::test {

void FillScanSettings(THalPropertyMap& aMap, std::uint16_t aPort, const std::string& aVersion,
                      const std::string& aCommunity) {
    aMap["host"].SetAsString("127.0.0.1");
    aMap["snmpport"].SetAsInteger(aPort);
    aMap["timeout"].SetAsInteger(1);
    aMap["snmpversion"].SetAsString(aVersion);
    // Only "V1" selects the v1 community key; any other version text, not just "V2", writes the v2
    // key.
    aMap[aVersion == "V1" ? "snmpcommv1" : "snmpcommv2"].SetAsString(aCommunity);
}

std::vector<std::string> ScanRun::Column(int aColumn) const {
    std::vector<std::string> cells;
    for (const auto& row : Rows) {
        // A row shorter than aColumn + 1 gives "<missing>", so the result still has one entry per
        // row.
        cells.push_back(aColumn < static_cast<int>(row.size()) ? row[aColumn] : "<missing>");
    }
    return cells;
}

bool ScanRun::HasLine(const std::string& aLine) const {
    return std::find(Lines.begin(), Lines.end(), aLine) != Lines.end();
}

std::string ScanRun::Transcript() const {
    std::string text;
    for (const auto& line : Lines) {
        text += line + "\n";
    }
    return text;
}

ScanRun RunScan(THalPropertyMap& aSettings) {
    ScanRun run;
    TQorCheckPortscan scan;
    // The callback is set before MetaWork, so every progress line of the run reaches run.Lines in
    // order.
    scan.SetOnScanProgress([&run](const std::string& aLine) { run.Lines.push_back(aLine); });
    TQorMetaCheckResultMessage message;
    scan.MetaWork(aSettings, message);
    run.ErrorCode = message.ErrorCode();
    run.Msg = message.Msg();
    run.HasTable = message.Data().Exists("metaresult");
    run.Rows = message.ResultRows();
    return run;
}

std::string MaskTranscript(const std::string& aText, std::uint16_t aPort) {
    std::string text =
        std::regex_replace(aText, std::regex("SynchResponse\\[[0-9]+\\]"), "SynchResponse[H]");
    const std::string peer = "127.0.0.1:" + std::to_string(aPort);
    for (std::size_t pos = text.find(peer); pos != std::string::npos; pos = text.find(peer, pos)) {
        text.replace(pos, peer.size(), "127.0.0.1:PORT");
    }
    return text;
}

}  // namespace snmpwex::test
