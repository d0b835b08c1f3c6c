// The OID library scan against the real agent (its fixed values), and the scan requests of
// snmpwex-cli run as a separate program against simulated devices.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/Runner.h"
#include "tests/app/RunnerTestSupport.h"
#include "tests/app/ScanTestSupport.h"
#include "tests/support/Process.h"
#include "tests/support/SimulatedDevice.h"
#include "tests/support/SnmpAgent.h"

#ifndef SNMPWEX_CLI_PATH
#error "SNMPWEX_CLI_PATH must name the snmpwex-cli program"
#endif

namespace snmpwex {
namespace {

using namespace std::chrono_literals;
using test::kSecretCommunity;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Registering at namespace scope runs before main, so the library environment is set up once
// before any test of this program runs. gtest takes ownership of the new object.
[[maybe_unused]] auto* const gLibrary =
    ::testing::AddGlobalTestEnvironment(new test::RunnerLibraryEnvironment);

// Splits on newlines. A last line without a newline is still returned, and a trailing newline adds
// no empty entry.
std::vector<std::string> Lines(const std::string& aText) {
    std::vector<std::string> lines;
    std::stringstream in(aText);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

class OidLibAgentTest : public ::testing::Test {
  public:
    // One agent is shared by every test of the suite; it is started before the first test and
    // stopped after the last.
    static void SetUpTestSuite() { agent_ = std::make_unique<test::SnmpAgent>(); }
    static void TearDownTestSuite() { agent_.reset(); }

  protected:
    static std::unique_ptr<test::SnmpAgent> agent_;
};
std::unique_ptr<test::SnmpAgent> OidLibAgentTest::agent_;

TEST_F(OidLibAgentTest, ScalarAndTableEntriesOfTheAgentsFixedValues) {
    const std::string path = test::TestDataPath("scan-agent.oidlib");
    TRunnerSettings settings = test::LoopbackSettings(agent_->port(), std::string(test::kCommunity),
                                                      TRequestKind::rkOidLib);
    settings.oidLibFile = path;
    const test::ScanTestRun run = test::RunTest(settings);
    EXPECT_FALSE(run.failed);
    std::vector<std::string> found;
    // Collects the lines between "P: Found OIDs:" and the next empty plain line; neither boundary
    // line is kept.
    bool inside = false;
    for (const std::string& line : run.lines) {
        if (line == "P: Found OIDs:") {
            inside = true;
        } else if (inside && line == "P: ") {
            break;
        } else if (inside) {
            found.push_back(line);
        }
    }
    // The missing scalar is left out; the table entry gives one result per value below it. A
    // name read back from its row carries the two empty name parts ("||"); the unit of a unit
    // type other than custom is the type's own text ("Bytes").
    ASSERT_EQ(found.size(), 8u) << test::MaskedTranscript(run.lines, agent_->port(), path);
    EXPECT_THAT(found[0],
                HasSubstr("1.3.6.1.4.1.99999.1.1.0: Fixed integer||, unit: things, data type: "
                          "ASN_INTEGER, kind: scalar"));
    EXPECT_THAT(found[1],
                HasSubstr("1.3.6.1.4.1.99999.2.1.0: Largest counter||, unit: Bytes, data type: "
                          "ASN_COUNTER64, kind: scalar"));
    // found[2] to found[7] are the six table results. Only the first and the last are checked one
    // by one, and the golden comparison below covers the whole output.
    EXPECT_THAT(found[2],
                HasSubstr("1.3.6.1.4.1.99999.1.1.0: Fixed  1||, unit: value.1.0, data type: "
                          "ASN_INTEGER, kind: table"));
    EXPECT_THAT(found[7],
                HasSubstr("1.3.6.1.4.1.99999.1.6.0: Fixed  6||, unit: value.6.0, data type: "
                          "ASN_TIMETICKS, kind: table"));
    // Test lines show the value read, followed by the entry's unit. The -42 checks signed reading,
    // and the counter is the largest 64-bit unsigned value.
    EXPECT_THAT(run.lines, Contains("P: Test 1.3.6.1.4.1.99999.1.1.0: value=-42 things"));
    EXPECT_THAT(run.lines,
                Contains("P: Test 1.3.6.1.4.1.99999.2.1.0: value=18446744073709551615 Bytes"));
    EXPECT_THAT(run.lines,
                Contains("P: Test 1.3.6.1.4.1.99999.1.2.0: value=fixed string value value.2.0"));
    // MaskedTranscript gets the agent's port and the library path, which differ from run to run,
    // so the result can be compared with a stored file.
    test::ExpectGolden(test::MaskedTranscript(run.lines, agent_->port(), path),
                       "oidlib_agent_v2c.txt");
}

// ---- snmpwex-cli ------------------------------------------------------------------------------

class ScanCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets its own data folder, which is passed to the child process as APPDATA.
        char pattern[] = "/tmp/snmpwex-scan-cli-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        data = pattern;
        // The device expects the secret community, and every case checks that this text never
        // shows in the output.
        device.setSystem();
        device.addInterfaces(test::SimulatedDevice::makeInterfaces(2));
        test::DeviceOptions options;
        options.community = kSecretCommunity;
        device.setOptions(options);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(data, ignored);
    }

    // The fixture's options come first and aRequest is appended after them. The never-reached
    // cases rely on a later option such as a second --host replacing the earlier one.
    test::ProcessResult Cli(std::vector<std::string> aRequest) {
        std::vector<std::string> argv{SNMPWEX_CLI_PATH,
                                      "--host",
                                      "127.0.0.1",
                                      "--port",
                                      std::to_string(device.port()),
                                      "--version",
                                      "2c",
                                      "--community",
                                      kSecretCommunity,
                                      "--timeout",
                                      "1"};
        argv.insert(argv.end(), aRequest.begin(), aRequest.end());
        // APPDATA points the child at the fixture's folder, and 60s bounds the child's run.
        return test::runProcess(argv, {"APPDATA=" + data.string()}, 60s);
    }

    test::SimulatedDevice device;
    std::filesystem::path data;
};

TEST_F(ScanCliTest, InterfacesMultigetAndOidLibRequests) {
    struct Case {
        std::vector<std::string> request;
        int exitCode;
        std::vector<std::string> lines;  // lines that must appear, in this order
    };
    // A file inside the freshly created temporary folder, so it cannot exist yet.
    const std::string missing = (data / "none.oidlib").string();
    // An empty list of lines checks only the exit code and the hidden community, as for multiget.
    const std::vector<Case> cases = {
        {{"interfaces"},
         0,
         {"Scanning Standard Interfaces...", "Result: ", "Found standard interfaces:",
          "1:eth1: (001) e1 Traffic,Connected,1 GBit/s,Ethernet,eth1, 64 Bit",
          "2:eth2: (002) e2 Traffic,Connected,1 GBit/s,Ethernet,eth2, 64 Bit",
          "Testing standard interfaces...",
          "Test 1:eth1 (1.3.6.1.2.1.31.1.1.1.6.1,1.3.6.1.2.1.31.1.1.1.10.1): in=100000  "
          "out=200000"}},
        {{"multiget", "2"}, 0, {}},
        {{"oidlib", test::TestDataPath("scan-small.oidlib")},
         0,
         {"Scanning OIDs", "on device: 127.0.0.1", "Found OIDs:", "Testing OIDs..."}},
        {{"oidlib", missing}, 1, {"OIDLIB not found: \"" + missing + "\""}},
    };
    for (const Case& c : cases) {
        // Names the case by its first request word in failure messages.
        SCOPED_TRACE(c.request.front());
        const test::ProcessResult result = Cli(c.request);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
        // Both streams are searched, so that the text cannot show up on standard error either.
        EXPECT_THAT(result.out + result.err, Not(HasSubstr("scan-secret")));
        const std::vector<std::string> lines = Lines(result.out);
        // A subsequence match: each expected line has to appear after the previous one, with any
        // lines in between, and next counts how many were found.
        std::size_t next = 0;
        for (const std::string& line : lines) {
            if (next < c.lines.size() && line == c.lines[next]) {
                ++next;
            }
        }
        // On failure, reports the first expected line that was not found.
        EXPECT_EQ(next, c.lines.size())
            << "missing line: " << (next < c.lines.size() ? c.lines[next] : "") << "\n"
            << result.out;
    }
}

TEST_F(ScanCliTest, OidLibScanOfADeviceNeverReachedEndsWithTheErrorStatus) {
    struct Case {
        const char* what;
        std::vector<std::string> device;  // options that replace the fixture's
        std::string error;                // in the log line and in standard error
    };
    const std::string library = test::TestDataPath("scan-one-entry.oidlib");
    const std::vector<Case> cases = {
        {"unknown host", {"--host", "no-such-host.invalid"}, "no-such-host.invalid"},
        {"wrong community", {"--community", "not-the-community"}, "(SNMP error # -2003)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The device options go before the request words, after the fixture's defaults.
        std::vector<std::string> request = c.device;
        request.push_back("oidlib");
        request.push_back(library);
        const test::ProcessResult result = Cli(request);
        EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
        // The error's text may take more than one line (a resolver error does).
        const std::size_t error = result.out.find("\nScan error: ");
        // The error's text runs from "Scan error: " up to the empty result block that the scan
        // still prints. This covers an error that spans several lines.
        const std::size_t found = result.out.find("\nFound OIDs:\nNo OIDs found\n");
        ASSERT_NE(error, std::string::npos) << result.out;
        ASSERT_NE(found, std::string::npos) << result.out;
        // found - error is taken as a length, so the error has to come before the found block.
        EXPECT_THAT(result.out.substr(error, found - error), HasSubstr(c.error));
        // The same error text also reaches standard error.
        EXPECT_THAT(result.err, HasSubstr(c.error));
    }
}

TEST_F(ScanCliTest, MultigetPrintsEveryRoundAsTimedLines) {
    const test::ProcessResult result = Cli({"multiget", "1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> titles;
    for (const std::string& line : Lines(result.out)) {
        // Timestamped output lines get their "T: " form, so that round titles can be compared
        // exactly.
        const std::string masked = test::MaskTimedLine(line);
        // Keeps only the round titles and the reverse-order heading; per-OID result lines do not
        // match any of these forms.
        if (masked.ends_with(" OIDs") || masked == "T: OIDs 0+4" || masked == "T: OIDs 3*0..2" ||
            masked == "T: All counter data" || masked.starts_with("T: Reverse order")) {
            titles.push_back(masked);
        }
    }
    // The same order as MultigetRounds: five growing rounds, the heading, five more, then the
    // three fixed sets.
    EXPECT_THAT(titles, ElementsAre("T: 1 OIDs", "T: 2 OIDs", "T: 3 OIDs", "T: 4 OIDs", "T: 5 OIDs",
                                    "T: Reverse order *****************", "T: 1 OIDs", "T: 2 OIDs",
                                    "T: 3 OIDs", "T: 4 OIDs", "T: 5 OIDs", "T: OIDs 0+4",
                                    "T: OIDs 3*0..2", "T: All counter data"));
}

}  // namespace
}  // namespace snmpwex
