#pragma once
// Helpers of the scan request tests: one test run with a recording host and a fixed clock, the
// run's lines as one transcript with the parts that differ between runs masked, and golden
// transcript files.

#include <cstdint>
#include <string>
#include <vector>

#include "app/RunnerSettings.h"
#include "tests/app/RunnerTestSupport.h"
#include "tests/support/ScriptedResponder.h"

namespace snmpwex::test {

// A community that must never show in a log: the scans print "***" instead.
inline constexpr const char* kSecretCommunity = "scan-secret-community";

struct ScanTestRun {
    std::vector<std::string> lines;   // as RecordingHost records them
    std::vector<std::string> errors;  // "title|text"
    bool failed = false;              // work() reported an error dialog
};

// Runs one test with these settings through a runner on a fixed clock.
ScanTestRun RunTest(const TRunnerSettings& aSettings);

// The lines joined by "\n" (with a final "\n"); the header line becomes "P: HEADER", the device
// peer "127.0.0.1:<aPort>" becomes "127.0.0.1:PORT", session handles "SynchResponse[H]", and
// every occurrence of aPath (when not empty) "LIBRARY".
std::string MaskedTranscript(const std::vector<std::string>& aLines, std::uint16_t aPort,
                             const std::string& aPath = "");

// A line of "Diagnose SNMPv3" with what changes from run to run masked: the engine ID and its
// text, the engine's boots and time, the uptime, the report counters (they count every earlier
// try).
std::string MaskedDiagnosisLine(std::string aLine);

// Compares aText with the golden file aName in tests/app/golden; with SNMPWEX_WRITE_GOLDEN set
// in the environment the file is written instead.
void ExpectGolden(const std::string& aText, const std::string& aName);

// The source folder of the test data files.
std::string TestDataPath(const std::string& aName);

// A v1/v2c device whose interface table (ifDescr) and whose column 1.3.6.1.4.1.99999.7 (the
// table of data/scan-endless-table.oidlib) answer every get-next with one more row. Every
// interface has both 32-bit counters, every column row the integer 7, sysUpTime.0 is 100; any
// other object is missing.
Reply EndlessTables(const SnmpRequest& aRequest);

}  // namespace snmpwex::test
