#pragma once
// Helpers of the interface scan tests: settings for a scan of a loopback device, one scan run
// with its progress lines and result table, and masking of the lines that vary between runs.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/HalProperty.h"

namespace snmpwex::test {

inline constexpr const char* kScanCommunity = "scan-secret-community";

// Settings of a scan of 127.0.0.1:aPort with "V1" or "V2", the community kScanCommunity and a
// one-second time-out.
void FillScanSettings(THalPropertyMap& aMap, std::uint16_t aPort, const std::string& aVersion,
                      const std::string& aCommunity = kScanCommunity);

struct ScanRun {
    std::int32_t ErrorCode = 0;
    std::string Msg;
    bool HasTable = false;
    std::vector<std::vector<std::string>> Rows;  // "metaresult", all columns
    std::vector<std::string> Lines;              // progress lines in order

    // Column aColumn of every row.
    std::vector<std::string> Column(int aColumn) const;
    bool HasLine(const std::string& aLine) const;
    std::string Transcript() const;  // the lines joined by "\n"
};

// Runs one interface scan with these settings.
ScanRun RunScan(THalPropertyMap& aSettings);

// The transcript with the parts that differ between runs replaced: the device port
// ("127.0.0.1:<port>" -> "127.0.0.1:PORT") and session handles ("SynchResponse[<n>]" ->
// "SynchResponse[H]").
std::string MaskTranscript(const std::string& aText, std::uint16_t aPort);

}  // namespace snmpwex::test
