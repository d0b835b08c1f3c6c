// snmpwex-cli as a user runs it: standard output, standard error and exit status against the
// real agent, streaming output and Ctrl-C.
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/Runner.h"
#include "tests/app/RunnerTestSupport.h"
#include "tests/app/ScanTestSupport.h"
#include "tests/support/Process.h"
#include "tests/support/SilentUdpPort.h"
#include "tests/support/SnmpAgent.h"

namespace snmpwex {
namespace {

using namespace std::chrono_literals;
using test::ExpectTranscript;
using test::Literal;
using test::ProcessResult;

// Splits aText at each newline and passes every line through test::MaskTimedLine before it is
// compared; std::getline drops the newline that ends the text, so "Done\n\n\n" gives {"Done", "",
// ""} and an empty text gives no lines.
std::vector<std::string> Lines(const std::string& aText) {
    std::vector<std::string> lines;
    std::stringstream in(aText);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(test::MaskTimedLine(line));
    }
    return lines;
}

// A UDP port on 127.0.0.1 with nothing listening (bound, read, released).
std::uint16_t FreeUdpPort() {
    // The zero-initialised address has port 0, so bind lets the system pick an unused port;
    // getsockname reads that port back and close gives it up again before the program under test
    // uses it.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // sin_port is in network byte order; ntohs turns it into the host number the command line
    // expects.
    return ntohs(address.sin_port);
}

// All tests of the suite share one SNMP agent and one temporary data folder; both are static, made
// once before the first test and removed after the last.
class CliProcessTest : public ::testing::Test {
  public:
    static void SetUpTestSuite() {
        agent_ = std::make_unique<test::SnmpAgent>();
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/snmpwex-cli-test-XXXXXX";
        // ASSERT_NE in a void function only returns from it, so on failure data_ stays empty and
        // the later tests run against that empty path.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        data_ = pattern;
    }
    static void TearDownTestSuite() {
        // The agent is stopped before its data folder is deleted; the error_code overload of
        // remove_all does not throw, so a failed cleanup does not fail the suite.
        agent_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(data_, ignored);
    }

  protected:
    // Appends APPDATA pointing at the suite's temporary folder, so whatever the program keeps
    // between runs, such as the plugin counters checked later, lands there and not in the user's
    // own folder; the caller's entries come first.
    static std::vector<std::string> Env(std::vector<std::string> aExtra = {}) {
        aExtra.push_back("APPDATA=" + data_.string());
        return aExtra;
    }
    // Builds the argv for a v2c read of the shared agent; aArgs go after the connection options,
    // so Device({"get", "sysName.0"}) gives nine fixed entries followed by "get" and "sysName.0".
    static std::vector<std::string> Device(std::vector<std::string> aArgs) {
        std::vector<std::string> argv{SNMPWEX_CLI_PATH,
                                      "--host",
                                      "127.0.0.1",
                                      "--port",
                                      std::to_string(agent_->port()),
                                      "--version",
                                      "2c",
                                      "--community",
                                      std::string(test::kCommunity)};
        argv.insert(argv.end(), aArgs.begin(), aArgs.end());
        return argv;
    }
    static ProcessResult Run(const std::vector<std::string>& aArgv,
                             std::vector<std::string> aEnv = {}) {
        // Every child run gets at most 60 seconds and always the APPDATA entry from Env.
        return test::runProcess(aArgv, Env(std::move(aEnv)), 60s);
    }

    static std::unique_ptr<test::SnmpAgent> agent_;
    static std::filesystem::path data_;
};

// The static members are declared in the class and defined here, outside it.
std::unique_ptr<test::SnmpAgent> CliProcessTest::agent_;
std::filesystem::path CliProcessTest::data_;

TEST_F(CliProcessTest, PrintsTheLogLinesOfARead) {
    const ProcessResult r = Run(Device({"get", "1.3.6.1.2.1.1.5.0"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Entries other than Literal pieces are patterns for what varies by machine; the two final ""
    // entries require two empty lines after the Done line.
    ExpectTranscript(
        Lines(r.out),
        {"----------------------- New Test -----------------------",
         Literal("Halvern Wexbench - ") + ".* Computername: .* Interface: .*",
         Literal("T: Device: 127.0.0.1"), Literal("T: SNMP v2c"),
         Literal("T: Custom OID 1.3.6.1.2.1.1.5.0"), Literal("T: SNMP Datatype: ASN_OCTET_STR"),
         Literal("T: -------"), Literal("T: Value: ") + Literal(std::string(test::kSysName)),
         Literal("T: Done"), "", ""});
}

// Exit status 0 is a finished test, 2 a usage error refused before the run (unknown OID name, a
// port above 65535, a pass phrase on the command line), and 1 any other failure such as an empty
// address, an empty OID or a host that cannot be resolved.
TEST_F(CliProcessTest, ExitStatusTellsHowTheTestEnded) {
    struct Case {
        std::vector<std::string> argv;
        int exitCode;
        std::string err;  // expected in standard error
        std::string out;  // expected in standard output
    };
    // The cases that must not carry Device's options build their argv from the program path alone.
    const std::string cli = SNMPWEX_CLI_PATH;
    const std::vector<Case> cases{
        {Device({"walk", "1.3.6.1.4.1.99999.1"}), 0, "", "= \"fixed string value\""},
        // A text that is neither a numeric OID nor a MIB name is refused before the test.
        {Device({"get", "abc"}), 2, "unknown OID name 'abc'", ""},
        {Device({"walk", "abc"}), 2, "unknown OID name 'abc'", ""},
        {{cli, "--host", "  ", "uptime"},
         1,
         "Empty device address: Please enter a valid address in 'Device IP'.",
         ""},
        {Device({"get", "   "}), 1, "Empty OID: Please enter a valid OID in 'Custom OID'.", ""},
        {Device({"walk", " "}), 1, "Empty OID: Please enter a valid OID in 'Walk'.", ""},
        {{cli, "--host", "no-such-host.invalid", "walk", "1.3"},
         1,
         "no-such-host.invalid",
         "Walk 1.3"},
        {{cli, "--host", "127.0.0.1", "--port", "70000", "uptime"}, 2, "--port", ""},
        {{cli, "--host", "127.0.0.1", "--version", "3", "--auth-pass", "pw-on-argv", "uptime"},
         2,
         "SNMPWEX_AUTH_PASS",
         ""},
        {{cli, "--help"}, 0, "", "--auth-pass-file"},
    };
    // An empty expected text always matches, because find("") returns 0, so "" in a case means
    // that stream is not checked.
    for (const Case& c : cases) {
        const ProcessResult r = Run(c.argv);
        // PrintToString renders the whole argv, so a failure message shows which case failed.
        const std::string shown = ::testing::PrintToString(c.argv);
        EXPECT_EQ(r.exitCode, c.exitCode) << shown << "\n" << r.out << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << shown << "\n" << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << shown << "\n" << r.out;
        // The pass phrase given on the command line must not be echoed on either stream; this is
        // checked for every case, not only for the one that passes it.
        EXPECT_EQ(r.out.find("pw-on-argv"), std::string::npos);
        EXPECT_EQ(r.err.find("pw-on-argv"), std::string::npos);
    }
}

// MIB names where an OID goes: plain, module-qualified, with an index, a subtree; the log shows
// the numeric OID; an unknown name is a usage error naming it, and nothing is run.
TEST_F(CliProcessTest, MibNamesAsOids) {
    // Each case names the request in args; Device adds the agent's connection options in front.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;  // in standard output
        std::string err;  // in standard error
    };
    const std::string sysName(test::kSysName);
    const std::vector<Case> cases{
        {{"get", "sysName.0"}, 0, ": sysName.0 = 1.3.6.1.2.1.1.5.0\n", ""},
        {{"get", "SNMPv2-MIB::sysName.0"}, 0, "Value: " + sysName, ""},
        {{"get", "IF-MIB::ifDescr.1"}, 0, ": IF-MIB::ifDescr.1 = 1.3.6.1.2.1.2.2.1.2.1\n", ""},
        {{"get", "DISMAN-EVENT-MIB::sysUpTimeInstance"}, 0, "= 1.3.6.1.2.1.1.3.0\n", ""},
        {{"walk", "system"}, 0, "1.3.6.1.2.1.1.5.0 = \"" + sysName + "\"", ""},
        {{"walk", "IF-MIB::ifTable"}, 0, ": IF-MIB::ifTable = 1.3.6.1.2.1.2.2\n", ""},
        {{"--quiet", "get", "sysName.0"}, 0, "1.3.6.1.2.1.1.5.0 = " + sysName + "\n", ""},
        {{"get", "sysNmae.0"}, 2, "", "unknown OID name 'sysNmae.0'"},
        {{"walk", "IF-MIB::noSuchThing"}, 2, "", "unknown OID name 'IF-MIB::noSuchThing'"},
        {{"get", "NO-SUCH-MIB::sysName.0"}, 2, "", "unknown OID name 'NO-SUCH-MIB::sysName.0'"},
    };
    // A successful case leaves err as "", which matches anything; a usage error leaves out as ""
    // and is then checked for an empty standard output below.
    for (const Case& c : cases) {
        const ProcessResult r = Run(Device(c.args));
        const std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << shown << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << shown << "\n" << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << shown << "\n" << r.err;
        // Only usage errors are required to have printed nothing at all on standard output.
        if (c.exitCode == 2) {
            EXPECT_EQ(r.out, "") << shown;
        }
    }
}

// A device list takes a name as the OID of every device, and --format gives one record per
// device: the agent's device, and a port where nothing answers.
TEST_F(CliProcessTest, ListsTakeNamesAndGiveOneRecordPerDevice) {
    // The list holds two devices: the shared agent, and port 9 on the loopback address, which the
    // test expects to time out.
    const std::filesystem::path list = data_ / "devices.txt";
    std::ofstream(list) << "127.0.0.1:" << agent_->port() << "\n127.0.0.1:9\n";
    // A timeout of one second keeps the unanswered device from slowing the test.
    const std::vector<std::string> base{SNMPWEX_CLI_PATH,
                                        "--hosts",
                                        list.string(),
                                        "--version",
                                        "2c",
                                        "--community",
                                        std::string(test::kCommunity),
                                        "--timeout",
                                        "1"};
    // Copies base on every call, so the format and request options of one run do not leak into the
    // next.
    const auto run = [&](std::vector<std::string> aArgs) {
        std::vector<std::string> argv = base;
        argv.insert(argv.end(), aArgs.begin(), aArgs.end());
        return Run(argv);
    };
    const std::string sysName(test::kSysName);
    // The answered record is matched only up to elapsed_ms, whose value changes from run to run.
    const std::string answered = "{\"device\":\"127.0.0.1:" + std::to_string(agent_->port()) +
                                 "\",\"status\":\"answered\",\"elapsed_ms\":";

    const ProcessResult json = run({"--format", "json", "get", "sysName.0"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_NE(json.out.find(answered), std::string::npos) << json.out;
    EXPECT_NE(json.out.find(",\"value\":\"" + sysName + "\",\"engine_id\":null}\n"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("{\"device\":\"127.0.0.1:9\",\"status\":\"timeout\""),
              std::string::npos)
        << json.out;
    // Two newlines mean exactly one JSON record per device, with no header or extra summary line.
    EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 2) << json.out;

    // With --check, the device that timed out turns the exit status into 3 even though the other
    // device answered.
    const ProcessResult csv = run({"--format", "csv", "--check", "get", "SNMPv2-MIB::sysName.0"});
    EXPECT_EQ(csv.exitCode, 3) << csv.err;
    // rfind with position 0 can only match at the start, so this tests that the CSV header is the
    // first line and ends in CR LF.
    EXPECT_EQ(csv.out.rfind("device,status,elapsed_ms,value,engine_id\r\n", 0), 0u) << csv.out;
    EXPECT_NE(csv.out.find(",answered,"), std::string::npos) << csv.out;
    // The value is followed by an empty engine_id cell and the CR LF line end.
    EXPECT_NE(csv.out.find("," + sysName + ",\r\n"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find("127.0.0.1:9,timeout,"), std::string::npos) << csv.out;

    // An unknown name is refused before any device is contacted, so standard output stays empty
    // even with --summary.
    const ProcessResult unknown = run({"--summary", "get", "sysNmae.0"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_NE(unknown.err.find("unknown OID name 'sysNmae.0'"), std::string::npos) << unknown.err;
}

// A vendor's MIB folder given with --mib-dir (or MIBDIRS) names OIDs below its module.
TEST_F(CliProcessTest, MibDirAddsVendorNames) {
    // Writes a small MIB module that names enterprises.99999.1.2 wexFixedString, the same OID the
    // agent answers with its fixed string value in the other tests.
    const std::filesystem::path folder = data_ / "vendor-mibs";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "WEX-TEST-MIB.txt")
        << "WEX-TEST-MIB DEFINITIONS ::= BEGIN\n"
           "IMPORTS enterprises FROM SNMPv2-SMI;\n"
           "wexTest OBJECT IDENTIFIER ::= { enterprises 99999 }\n"
           "wexFixed OBJECT IDENTIFIER ::= { wexTest 1 }\n"
           "wexFixedString OBJECT IDENTIFIER ::= { wexFixed 2 }\n"
           "END\n";
    // The module-qualified name resolves to the numeric OID shown in the --quiet line.
    const ProcessResult byOption = Run(
        Device({"--mib-dir", folder.string(), "--quiet", "get", "WEX-TEST-MIB::wexFixedString.0"}));
    EXPECT_EQ(byOption.exitCode, 0) << byOption.err;
    EXPECT_EQ(byOption.out, "1.3.6.1.4.1.99999.1.2.0 = fixed string value\n");
    // MIBDIRS in the environment works like --mib-dir, and the plain name without its module
    // prefix resolves as well.
    const ProcessResult byVariable =
        Run(Device({"--quiet", "get", "wexFixedString.0"}), {"MIBDIRS=" + folder.string()});
    EXPECT_EQ(byVariable.exitCode, 0) << byVariable.err;
    EXPECT_EQ(byVariable.out, byOption.out);
    // Without the folder the name is unknown, which is a usage error.
    const ProcessResult without = Run(Device({"--quiet", "get", "wexFixedString.0"}));
    EXPECT_EQ(without.exitCode, 2);
    // JSON output names the OID by the vendor's MIB.
    const ProcessResult json = Run(Device(
        {"--mib-dir", folder.string(), "--format", "json", "get", "1.3.6.1.4.1.99999.1.2.0"}));
    EXPECT_NE(json.out.find("\"name\":\"WEX-TEST-MIB::wexFixedString.0\""), std::string::npos)
        << json.out;
}

// --format json / csv and --quiet from the program: whole lines, the names filled in, nothing
// of the text log; a failed read is data, not a log line.
TEST_F(CliProcessTest, MachineReadableOutput) {
    const ProcessResult json = Run(Device({"--format", "json", "get", "1.3.6.1.2.1.1.5.0"}));
    EXPECT_EQ(json.exitCode, 0) << json.err;
    const std::vector<std::string> lines = Lines(json.out);
    // A single get gives exactly two JSON lines: the value record and the outcome record.
    ASSERT_EQ(lines.size(), 2U) << json.out;
    // The time must be ISO 8601 with milliseconds and a numeric offset from UTC; every other
    // field, the hex field included, must match exactly.
    const std::regex value(
        R"(\{"record":"value","time":"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}[+-][0-9]{2}:[0-9]{2}",)"
        R"("device":"127\.0\.0\.1","request":"get","oid":"1\.3\.6\.1\.2\.1\.1\.5\.0",)"
        R"("name":"SNMPv2-MIB::sysName\.0","type":"OCTET STRING","value":"snmpwex-agent",)"
        R"("hex":"73-6E-6D-70-77-65-78-2D-61-67-65-6E-74","error_code":null,"error":null\})");
    EXPECT_TRUE(std::regex_match(lines[0], value)) << lines[0];
    // The outcome record closes the output with the result of the whole test: success, no failed
    // reads, not canceled.
    EXPECT_TRUE(std::regex_match(
        lines[1],
        std::regex(
            R"(\{"record":"outcome",.*"ok":true,"failed_reads":0,"canceled":false,"elapsed_ms":[0-9]+\})")))
        << lines[1];

    const ProcessResult csv = Run(Device({"--format", "csv", "walk", "1.3.6.1.4.1.99999.1"}));
    EXPECT_EQ(csv.exitCode, 0) << csv.err;
    // The CSV header row ends in CR LF, like the device-list CSV.
    EXPECT_TRUE(csv.out.starts_with(
        "record,time,device,request,oid,name,type,value,hex,error_code,error\r\n"))
        << csv.out;
    EXPECT_NE(csv.out.find(",127.0.0.1,walk,1.3.6.1.4.1.99999.1.1.0,"), std::string::npos)
        << csv.out;
    // No MIB names the agent's enterprise subtree here, so the name column falls back to
    // SNMPv2-SMI::enterprises with the rest of the OID.
    EXPECT_NE(csv.out.find(",1.3.6.1.4.1.99999.1.2.0,SNMPv2-SMI::enterprises.99999.1.2.0,OCTET "
                           "STRING,fixed string value,"),
              std::string::npos)
        << csv.out;

    // In --quiet mode a read of an object the agent lacks writes nothing to standard output, and
    // the error goes to standard error, beginning with the OID and a colon.
    const ProcessResult missing = Run(Device({"--quiet", "get", "1.3.6.1.4.1.99999.1.99.0"}));
    EXPECT_EQ(missing.out, "");
    EXPECT_TRUE(missing.err.starts_with("1.3.6.1.4.1.99999.1.99.0: ")) << missing.err;
}

// --plugin from the program: exactly one status line and the guidelines' exit status.
TEST_F(CliProcessTest, PluginModeStatusLinesAndExitStatuses) {
    // The line must be "SNMP <state> - text", optionally followed by " | " and performance entries
    // 'label'=value[unit] with up to four ;-separated threshold and range fields; regex_match
    // needs the whole output to match, so a second line fails it.
    const std::regex statusLine(
        R"(SNMP (OK|WARNING|CRITICAL|UNKNOWN) - [^|\n]*( \| ('[^']+'=-?[0-9.]+(s|c|%|B|KB|MB|TB)?(;[-0-9.:~@]*){0,4} ?)+)?\n)");
    // A port whose requests get no answer, used by the two timeout cases at the end of the table.
    const test::SilentUdpPort silentDevice;
    const std::string silent = std::to_string(silentDevice.port());
    const std::string cli = SNMPWEX_CLI_PATH;
    struct Case {
        std::vector<std::string> argv;
        int exitCode;
        std::string starts;
    };
    // Puts --plugin right after the connection options and the request after that.
    const auto plugin = [&](std::vector<std::string> aArgs) {
        std::vector<std::string> argv = Device({"--plugin"});
        argv.insert(argv.end(), aArgs.begin(), aArgs.end());
        return argv;
    };
    // Exit status 0 is OK, 1 WARNING, 2 CRITICAL and 3 UNKNOWN; "3600:" alerts below 3600,
    // "@0:4294967295" alerts on a value inside that range, so 4294967295 is critical, and a range
    // whose start lies above its end, as "5:1", is a usage error.
    const std::vector<Case> cases{
        {plugin({"uptime"}), 0, "SNMP OK - uptime "},
        // A freshly started agent has been up for less than an hour.
        {plugin({"-w", "3600:", "uptime"}), 1, "SNMP WARNING - uptime "},
        {plugin({"-w", "3600:", "-c", "3000:", "uptime"}), 2, "SNMP CRITICAL - uptime "},
        {plugin({"-c", "@0:4294967295", "get", "1.3.6.1.4.1.99999.1.4.0"}), 2,
         "SNMP CRITICAL - 1.3.6.1.4.1.99999.1.4.0 = 4294967295"},
        {plugin({"-w", "~:0", "get", "1.3.6.1.4.1.99999.1.1.0"}), 0, "SNMP OK - "},
        {plugin({"--expect", "fixed string value", "get", "1.3.6.1.4.1.99999.1.2.0"}), 0,
         "SNMP OK - "},
        {plugin({"--expect", "other", "get", "1.3.6.1.4.1.99999.1.2.0"}), 2, "SNMP CRITICAL - "},
        {plugin({"get", "sysNmae.0"}), 3, "SNMP UNKNOWN - usage: unknown OID name"},
        {plugin({"-w", "5:1", "uptime"}), 3, "SNMP UNKNOWN - usage: --warning"},
        {plugin({"walk", "1.3"}), 3, "SNMP UNKNOWN - usage: --plugin takes"},
        {plugin({"interfaces"}), 0, "SNMP OK - "},
        {plugin({"--interface", "lo", "interfaces"}), 0, "SNMP OK - interface lo"},
        {plugin({"--interface", "no-such-if", "interfaces"}), 3, "SNMP UNKNOWN - no interface"},
        {{cli, "--plugin", "--host", "127.0.0.1", "--port", silent, "--timeout", "1", "uptime"},
         2,
         "SNMP CRITICAL - "},
        {{cli, "--plugin", "--host", "127.0.0.1", "--port", silent, "--timeout", "1",
          "--timeout-state", "unknown", "uptime"},
         3,
         "SNMP UNKNOWN - "},
    };
    // Every case must print exactly one status line, start with its expected state and leave
    // standard error empty, usage errors included.
    for (const Case& c : cases) {
        const ProcessResult r = Run(c.argv);
        const std::string shown = ::testing::PrintToString(c.argv);
        EXPECT_EQ(r.exitCode, c.exitCode) << shown << "\n" << r.out << r.err;
        EXPECT_TRUE(std::regex_match(r.out, statusLine)) << shown << "\n" << r.out;
        EXPECT_TRUE(r.out.starts_with(c.starts)) << shown << "\n" << r.out;
        EXPECT_EQ(r.err, "") << shown;
    }
    // Counters: the first run keeps the reading, the second gives rates.
    const ProcessResult first = Run(plugin({"counter64", "1"}));
    EXPECT_EQ(first.exitCode, 0) << first.out;
    EXPECT_NE(first.out.find("first reading kept"), std::string::npos) << first.out;
    // Waits more than a second, so the second reading is taken over a second after the first.
    std::this_thread::sleep_for(1100ms);
    const ProcessResult second = Run(plugin({"-c", "~:1000000000000", "counter64", "1"}));
    EXPECT_EQ(second.exitCode, 0) << second.out;
    // The rate entries carry the critical range from -c, an empty warning field and a minimum of
    // 0.
    EXPECT_TRUE(std::regex_search(
        second.out, std::regex(R"( \| 'in_bps'=[0-9.]+;;~:1000000000000;0 'out_bps'=)")))
        << second.out;
    // The stored readings are accepted in either of two places below APPDATA.
    EXPECT_TRUE(std::filesystem::exists(data_ / "snmpwex" / "plugin-counters.txt") ||
                std::filesystem::exists(data_ / "plugin-counters.txt"));
}

// Request kinds whose branch the runner does not have yet are refused before anything runs.
TEST_F(CliProcessTest, RequestsWithoutABranchAreUsageErrors) {
    // A TRunner built in this process is asked which request kinds it has; only the kinds it lacks
    // are run as the program, so when it has all of them the loop checks nothing.
    test::RecordingHost host;
    TRunner runner(host);
    const std::vector<std::pair<TRequestKind, std::vector<std::string>>> requests{
        {TRequestKind::rkScanInterfaces, {"interfaces"}},
        {TRequestKind::rkOidLib, {"oidlib", "x.oidlib"}},
        {TRequestKind::rkScript, {"script", "x.txt"}},
        {TRequestKind::rkMultigetTest, {"multiget", "1"}},
    };
    for (const auto& [kind, args] : requests) {
        if (runner.HasRequest(kind)) {
            continue;
        }
        // No port is given because the request is refused before any device is contacted.
        std::vector<std::string> argv{SNMPWEX_CLI_PATH, "--host", "127.0.0.1"};
        argv.insert(argv.end(), args.begin(), args.end());
        const ProcessResult r = Run(argv);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_NE(r.err.find("'" + args[0] + "' is not available"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << args[0];
    }
}

// Without the SNMP library beside the program the start fails; that is said once, the test
// still runs (every request fails) and the exit status tells of the error.
TEST_F(CliProcessTest, MissingSnmpLibraryIsReportedOnce) {
    // A copy of the program in a folder of its own, so it does not find the SNMP library next to
    // it.
    const std::filesystem::path folder = data_ / "without-library";
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / "snmpwex-cli";
    std::filesystem::copy_file(SNMPWEX_CLI_PATH, program,
                               std::filesystem::copy_options::overwrite_existing);
    // The program finds the wrapper library through its run path, relative to its own folder:
    // the folder above it gets the build tree's library folder, the SNMP library file stays away.
    const std::filesystem::path libraries = data_ / "lib";
    // symlink_status also sees a link whose target is gone; create_directory_symlink throws if the
    // path already exists.
    if (!std::filesystem::exists(std::filesystem::symlink_status(libraries))) {
        std::filesystem::create_directory_symlink(
            std::filesystem::path(SNMPWEX_CLI_PATH).parent_path().parent_path() / "lib", libraries);
    }
    // Replacing argv[0] runs the copy with the shared agent's connection options.
    std::vector<std::string> argv = Device({"get", "1.3.6.1.2.1.1.5.0"});
    argv[0] = program.string();
    const ProcessResult r = Run(argv);
    EXPECT_EQ(r.exitCode, 1);
    const std::string message = "Could not start SNMP, system error code: 2";
    // The message must appear once: a second search starting one past the first hit must find
    // nothing.
    const std::size_t first = r.err.find(message);
    EXPECT_NE(first, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(message, first + 1), std::string::npos) << r.err;
    // The request is still made and ends with its error code and the Done line on standard output.
    EXPECT_NE(r.out.find("-2011"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" : Done\n"), std::string::npos) << r.out;
}

TEST_F(CliProcessTest, BlankAddressWritesOneEmptyLine) {
    // A blank address fails with exit status 1 and standard output holding nothing but one
    // newline.
    const ProcessResult r = Run({SNMPWEX_CLI_PATH, "--host", " ", "uptime"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "\n");
}

TEST_F(CliProcessTest, UnansweredPortEndsWithinTheTimeout) {
    // The measured seconds are only recorded in the test report; nothing asserts on them.
    const auto started = std::chrono::steady_clock::now();
    const ProcessResult r =
        Run({SNMPWEX_CLI_PATH, "--host", "127.0.0.1", "--port", std::to_string(FreeUdpPort()),
             "--timeout", "1", "get", "1.3.6.1.2.1.1.5.0"});
    // timedOut stays false when the program ends by itself before Run's 60-second limit.
    EXPECT_FALSE(r.timedOut);
    // Without --check an unanswered read is a line of the log, so the exit status is still 0.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Value: No response (check: firewalls"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(SNMP error # -2003)"), std::string::npos) << r.out;
    RecordProperty("seconds", std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                                 std::chrono::steady_clock::now() - started)
                                                 .count()));
}

// Three v3 runs: the auth pass phrase from the environment, both pass phrases from files, and an
// auth pass phrase too short to be used.
TEST_F(CliProcessTest, PassPhrasesFromTheEnvironmentAndFromFiles) {
    const test::V3User& sha = test::kUserSha;
    const std::vector<std::string> v3{
        SNMPWEX_CLI_PATH, "--host", "127.0.0.1", "--port", std::to_string(agent_->port()),
        "--version",      "3"};
    {
        std::vector<std::string> argv = v3;
        argv.insert(argv.end(),
                    {"--user", std::string(sha.name), "--auth", "sha", "get", "1.3.6.1.2.1.1.5.0"});
        const ProcessResult r = Run(argv, {"SNMPWEX_AUTH_PASS=" + std::string(sha.authPass)});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("Value: " + std::string(test::kSysName)), std::string::npos) << r.out;
    }
    {
        const test::V3User& user = test::kUserShaAes;
        const std::filesystem::path auth = data_ / "auth-pass";
        const std::filesystem::path priv = data_ / "priv-pass";
        // The files end in a newline and the read is still expected to succeed.
        std::ofstream(auth) << user.authPass << "\n";
        std::ofstream(priv) << user.privPass << "\n";
        std::vector<std::string> argv = v3;
        argv.insert(argv.end(), {"--user", std::string(user.name), "--auth", "sha", "--priv", "aes",
                                 "--auth-pass-file", auth.string(), "--priv-pass-file",
                                 priv.string(), "get", "1.3.6.1.2.1.1.5.0"});
        const ProcessResult r = Run(argv);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("Value: " + std::string(test::kSysName)), std::string::npos) << r.out;
    }
    {
        std::vector<std::string> argv = v3;
        argv.insert(argv.end(),
                    {"--user", std::string(sha.name), "--auth", "sha", "get", "1.3.6.1.2.1.1.5.0"});
        // "short" has five characters; the program still ends with status 0 and reports the error
        // as the read's value.
        const ProcessResult r = Run(argv, {"SNMPWEX_AUTH_PASS=short"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("Value: Error in authentication password (at least 8 chars) (SNMP "
                             "error # -2009)"),
                  std::string::npos)
            << r.out;
    }
}

// Pass-phrase and script files that never end or never open: refused at once with a clear
// text, never read until memory runs out or waited on forever.
TEST_F(CliProcessTest, FilesThatAreNoRegularFilesOrTooLongAreRefused) {
    // Nothing ever writes to the FIFO, so a program that opened it for reading would block.
    const std::filesystem::path fifo = data_ / "never-written";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path longFile = data_ / "long-pass";
    // 1025 bytes, one above the limit of 1024 named in the expected message.
    std::ofstream(longFile) << std::string(1025, 'x');
    const std::vector<std::string> v3{SNMPWEX_CLI_PATH,
                                      "--host",
                                      "127.0.0.1",
                                      "--port",
                                      std::to_string(agent_->port()),
                                      "--version",
                                      "3",
                                      "--user",
                                      "nobody",
                                      "--auth",
                                      "sha"};
    // Pass-phrase files cover a character device, a FIFO, a folder and a file that is too long;
    // all are usage errors with status 2.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string error;
    } cases[] = {
        {{"--auth-pass-file", "/dev/zero", "uptime"}, 2, "/dev/zero is not a regular file"},
        {{"--auth-pass-file", fifo.string(), "uptime"}, 2, "is not a regular file"},
        {{"--auth-pass-file", data_.string(), "uptime"}, 2, "is not a regular file"},
        {{"--auth-pass-file", longFile.string(), "uptime"}, 2, "is longer than 1024 bytes"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = v3;
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The path in args[1] names the case in failure messages.
        SCOPED_TRACE(c.args.at(1));
        const ProcessResult r = Run(argv);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
    // A script that is no regular file ends the run with status 1, not with a usage error.
    for (const std::string& script : {fifo.string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(script);
        const ProcessResult r = Run(Device({"script", script}));
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("It is not a regular file."), std::string::npos) << r.err;
    }
    std::filesystem::remove(fifo);
}

// Net-SNMP's own log lines ("Created directory ...") belong to the SNMP debug log, not to
// the user's terminal: a run that succeeds says nothing on standard error.
TEST_F(CliProcessTest, SuccessfulRunsLeaveStandardErrorEmpty) {
    // Each case runs with an APPDATA folder of its own, so any folders the library makes on its
    // first start are made in that run.
    const test::V3User& user = test::kUserShaAes;
    struct Case {
        const char* name;
        std::vector<std::string> argv;
        std::vector<std::string> env;
        std::string out;
    };
    std::vector<std::string> v3{SNMPWEX_CLI_PATH,
                                "--host",
                                "127.0.0.1",
                                "--port",
                                std::to_string(agent_->port()),
                                "--version",
                                "3",
                                "--user",
                                std::string(user.name),
                                "--auth",
                                "sha",
                                "--priv",
                                "aes",
                                "get",
                                "1.3.6.1.2.1.1.5.0"};
    const std::vector<Case> cases{
        {"uptime", Device({"uptime"}), {}, "DISMAN-EVENT-MIB::sysUpTimeInstance = "},
        {"walk", Device({"walk", "1.3.6.1.2.1.1"}), {}, "1.3.6.1.2.1.1.5.0 = \""},
        {"v3 authPriv read",
         v3,
         {"SNMPWEX_AUTH_PASS=" + std::string(user.authPass),
          "SNMPWEX_PRIV_PASS=" + std::string(user.privPass)},
         "Value: " + std::string(test::kSysName)},
    };
    for (const Case& c : cases) {
        // A data folder of its own: the library start creates its folders afresh.
        const std::filesystem::path fresh = data_ / (std::string("quiet-") + c.name);
        std::vector<std::string> env = c.env;
        env.push_back("APPDATA=" + fresh.string());
        // test::runProcess is called directly because Run would add a second APPDATA entry
        // pointing at the shared folder.
        const ProcessResult r = test::runProcess(c.argv, env, 60s);
        EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.err;
        EXPECT_EQ(r.err, "") << c.name;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << c.name << "\n" << r.out;
    }
}

// --check tells "the device answers" from "it does not" by the exit status alone; without it
// a failed read is a log line of a test that ran to its end.
TEST_F(CliProcessTest, CheckGivesStatus3WhenAReadFailed) {
    // A port with nothing listening, so requests to it go unanswered.
    const std::string silent = std::to_string(FreeUdpPort());
    const std::string agentPort = std::to_string(agent_->port());
    struct Case {
        const char* name;
        std::vector<std::string> argv;
        // withCheck is the exit status expected with --check, withoutCheck the one expected
        // without it.
        int withCheck;
        int withoutCheck;
    };
    const std::vector<Case> cases{
        {"healthy agent", Device({"--timeout", "1", "uptime"}), 0, 0},
        {"silent port",
         {SNMPWEX_CLI_PATH, "--host", "127.0.0.1", "--port", silent, "--version", "2c", "--timeout",
          "1", "uptime"},
         3,
         0},
        {"wrong community",
         {SNMPWEX_CLI_PATH, "--host", "127.0.0.1", "--port", agentPort, "--version", "2c",
          "--community", "not-the-community", "--timeout", "1", "uptime"},
         3,
         0},
        {"missing object", Device({"--timeout", "1", "get", "1.3.6.1.2.1.1.99.0"}), 3, 0},
        {"walk into a silent port",
         {SNMPWEX_CLI_PATH, "--host", "127.0.0.1", "--port", silent, "--version", "2c", "--timeout",
          "1", "walk", "1.3.6.1.2.1.1"},
         3,
         0},
    };
    // Each case runs twice: first as listed, then with --check added.
    for (const Case& c : cases) {
        std::vector<std::string> argv = c.argv;
        ProcessResult r = Run(argv);
        EXPECT_EQ(r.exitCode, c.withoutCheck) << c.name << "\n" << r.out << r.err;
        // Inserting at position 1 puts --check right after the program path, before every other
        // option.
        argv.insert(argv.begin() + 1, "--check");
        r = Run(argv);
        EXPECT_EQ(r.exitCode, c.withCheck) << c.name << "\n" << r.out << r.err;
    }
}

TEST_F(CliProcessTest, RepeatRunsTheTestAgain) {
    const ProcessResult r = Run(Device({"--repeat", "1", "--count", "2", "uptime"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::size_t tests = 0;
    // Starting the next search one past the last hit counts every "New Test" header; --count 2
    // must give exactly two.
    for (std::size_t at = 0; (at = r.out.find("New Test", at)) != std::string::npos; ++at) {
        ++tests;
    }
    EXPECT_EQ(tests, 2u) << r.out;
}

// Runs aArgv with its output in aOutput until aMarker has shown on aShown lines, presses Ctrl-C
// once and waits (bounded) for the program to end. The output, or an empty text after a failed
// assertion.
std::string InterruptAfter(const std::vector<std::string>& aArgv,
                           const std::vector<std::string>& aEnv,
                           const std::filesystem::path& aOutput, const std::string& aMarker,
                           int aShown) {
    // The child writes its output into the file, and shown() rereads the whole file on each poll
    // and counts the lines that contain aMarker.
    const pid_t pid = test::spawnProcess(aArgv, aEnv, aOutput.string());
    auto shown = [&] {
        std::ifstream in(aOutput);
        std::string line;
        int count = 0;
        while (std::getline(in, line)) {
            count += line.find(aMarker) != std::string::npos ? 1 : 0;
        }
        return count;
    };
    // Polls every 50 ms for at most 30 seconds until enough marker lines have appeared.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (shown() < aShown && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    int status = 0;
    // waitpid with WNOHANG returns 0 while the child is still running, so the Ctrl-C below reaches
    // a test that is in progress.
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the test is still running";
    EXPECT_GE(shown(), aShown) << "lines appear while the test runs";
    ::kill(pid, SIGINT);
    bool ended = false;
    // Waits up to 200 times 50 ms, ten seconds, for the child to end after a single SIGINT.
    for (int i = 0; i < 200 && !ended; ++i) {
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) {
            std::this_thread::sleep_for(50ms);
        }
    }
    // A child that did not end is stopped, so no process outlives the test; the failure is still
    // reported below.
    if (!ended) {
        test::stopProcess(pid, 1s);
    }
    EXPECT_TRUE(ended) << "the test stops after one Ctrl-C";
    // Ending on Ctrl-C counts as a normal exit with status 0, not as death by signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream in(aOutput);
    // The whole output file is returned, including what was written after the interrupt.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The walk streams its lines while it runs; Ctrl-C is the Stop button.
TEST_F(CliProcessTest, LongWalkStreamsAndCtrlCStopsIt) {
    // Waits for five lines containing ' = "', lines of string values from the running walk, before
    // pressing Ctrl-C.
    const std::string text =
        InterruptAfter(Device({"--slow", "walk", "1.3"}), Env(), data_ / "walk.out", " = \"", 5);
    EXPECT_NE(text.find(" : Walk canceled by user\n\n"), std::string::npos) << text;
}

// One Ctrl-C ends a scan of a table that never ends, and the scan closes with its found list.
TEST_F(CliProcessTest, CtrlCStopsAScanOfAnEndlessTable) {
    // A responder whose tables never end, so the scan can only end through Ctrl-C.
    test::ScriptedResponder device(test::EndlessTables);
    const struct {
        const char* name;
        std::vector<std::string> request;
        const char* progress;
        const char* listed;
    } cases[] = {
        {"interfaces", {"interfaces"}, " Current: 1.3.6.1.2.1.2.2.1.2.", "1: (001) port Traffic"},
        {"library",
         {"oidlib", test::TestDataPath("scan-endless-table.oidlib")},
         " Oidscan: .",
         "1.3.6.1.4.1.99999.7.1: Row 1||"},
    };
    // Each scan is interrupted after 20 progress lines; the text must then show the cancel line,
    // an entry of the found list and no line starting with "Testing ".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv{
            SNMPWEX_CLI_PATH, "--host", "127.0.0.1", "--port", std::to_string(device.port()),
            "--version",      "2c"};
        argv.insert(argv.end(), c.request.begin(), c.request.end());
        const std::string text =
            InterruptAfter(argv, Env(), data_ / (std::string(c.name) + ".out"), c.progress, 20);
        EXPECT_NE(text.find("\nScan canceled by user\n"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("\n") + c.listed), std::string::npos) << text;
        EXPECT_EQ(text.find("\nTesting "), std::string::npos) << text;
    }
}

// "Diagnose SNMPv3" from the command line: the whole transcript of a good diagnosis, and a wrong
// privacy algorithm whose right one the tries (each a set of credentials of its own) find in
// the same process. Pass phrases never show.
TEST_F(CliProcessTest, DiagnoseNamesTheSettingToFix) {
    const test::V3User& user = test::kUserShaAes;
    const std::filesystem::path auth = data_ / "diagnose-auth-pass";
    const std::filesystem::path priv = data_ / "diagnose-priv-pass";
    std::ofstream(auth) << user.authPass << "\n";
    std::ofstream(priv) << user.privPass << "\n";
    // Builds a v3 argv with both pass phrases read from files and aPriv as the privacy algorithm,
    // followed by aMore.
    const auto argv = [&](const std::string& aPriv, std::vector<std::string> aMore) {
        std::vector<std::string> v{SNMPWEX_CLI_PATH,
                                   "--host",
                                   "127.0.0.1",
                                   "--port",
                                   std::to_string(agent_->port()),
                                   "--version",
                                   "3",
                                   "--timeout",
                                   "1",
                                   "--user",
                                   std::string(user.name),
                                   "--auth",
                                   "sha",
                                   "--auth-pass-file",
                                   auth.string(),
                                   "--priv",
                                   aPriv,
                                   "--priv-pass-file",
                                   priv.string()};
        v.insert(v.end(), aMore.begin(), aMore.end());
        return v;
    };
    {
        const ProcessResult r = Run(argv("aes", {"diagnose"}));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        std::vector<std::string> lines;
        // Lines from the output are masked before the comparison with the golden file; the header
        // is replaced as a whole.
        for (const std::string& line : Lines(r.out)) {
            // The header names this computer and its addresses.
            lines.push_back(line.starts_with("Halvern Wexbench - ")
                                ? std::string("HEADER")
                                : test::MaskedDiagnosisLine(line));
        }
        test::ExpectGolden(test::MaskedTranscript(lines, agent_->port()),
                           "cli_diagnose_all_work.txt");
    }
    {
        // aes256 does not match the user's AES setting; with --check that gives status 3, and the
        // verdict names the expected algorithm.
        const ProcessResult r = Run(argv("aes256", {"--check", "diagnose"}));
        EXPECT_EQ(r.exitCode, 3) << r.err;
        EXPECT_NE(r.out.find("Verdict: wrong privacy algorithm: the device expects AES for user "
                             "\"" +
                             std::string(user.name) + "\""),
                  std::string::npos)
            << r.out;
        // Neither pass phrase may appear in either stream.
        for (const std::string_view secret : {user.authPass, user.privPass}) {
            EXPECT_EQ(r.out.find(secret), std::string::npos);
            EXPECT_EQ(r.err.find(secret), std::string::npos);
        }
    }
    {
        // A v2c device: diagnose only says it needs SNMP v3, and the exit status stays 0.
        const ProcessResult r = Run(Device({"diagnose"}));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("Diagnose SNMPv3 needs \"SNMP v3\" as the SNMP version"),
                  std::string::npos)
            << r.out;
    }
}

// A column of the agent's interface table as Net-SNMP's snmpwalk reads it: index -> value.
std::map<std::string, std::string> AgentColumn(const test::SnmpAgent& aAgent,
                                               const std::string& aColumn) {
    // -On prints OIDs as numbers, -Oq drops the type and the equals sign, and -Oe prints
    // enumerations as numbers, so a line reads like ".1.3.6.1.2.1.2.2.1.7.1 1".
    const ProcessResult r = test::runSnmpTool("snmpwalk", test::Credentials::v2c(), aAgent.peer(),
                                              {"-On", "-Oq", "-Oe"}, {aColumn});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::map<std::string, std::string> column;
    const std::string prefix = "." + aColumn + ".";
    for (const std::string& line : Lines(r.out)) {
        const std::size_t blank = line.find(' ');
        // Lines outside the column or without a blank are skipped.
        if (line.starts_with(prefix) && blank != std::string::npos) {
            std::string value = line.substr(blank + 1);
            // Text values come in quotes.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            // The key is everything between the prefix and the first blank, so in the example line
            // above the index is "1" and the value "1".
            column[line.substr(prefix.size(), blank - prefix.size())] = value;
        }
    }
    return column;
}

// The cells of a line of the text table (columns are two or more blanks apart).
std::vector<std::string> Cells(const std::string& aLine) {
    // Splits at runs of two or more blanks, so a single blank stays inside a cell: "1   lo  up
    // up" gives {"1", "lo", "up", "up"}.
    std::vector<std::string> cells;
    std::size_t at = 0;
    while (at < aLine.size()) {
        std::size_t gap = aLine.find("  ", at);
        if (gap == std::string::npos) {
            gap = aLine.size();
        }
        cells.push_back(aLine.substr(at, gap - at));
        // Skips the whole run of blanks; trailing blanks leave no further character, and the loop
        // ends without an empty cell.
        at = aLine.find_first_not_of(' ', gap);
        if (at == std::string::npos) {
            break;
        }
    }
    return cells;
}

// --summary prints the interface table and nothing else; its names and states are the ones
// snmpwalk reads, with and without GETBULK.
TEST_F(CliProcessTest, SummaryPrintsOnlyTheInterfaceTable) {
    // The reference values are read by snmpwalk from the agent's interface names, admin states and
    // oper states.
    const auto names = AgentColumn(*agent_, "1.3.6.1.2.1.31.1.1.1.1");
    const auto admin = AgentColumn(*agent_, "1.3.6.1.2.1.2.2.1.7");
    const auto oper = AgentColumn(*agent_, "1.3.6.1.2.1.2.2.1.8");
    ASSERT_FALSE(names.empty());
    // Maps the numeric state values snmpwalk prints to the words the table shows.
    const std::map<std::string, std::string> kStates = {
        {"1", "up"},      {"2", "down"},       {"3", "testing"},       {"4", "unknown"},
        {"5", "dormant"}, {"6", "notPresent"}, {"7", "lowerLayerDown"}};
    // The first run uses plain --summary; the second also puts --bulk=3 in front, so the table is
    // read with GETBULK.
    for (const char* bulk : {"--summary", "--bulk=3"}) {
        std::vector<std::string> args{"--summary", "interfaces"};
        if (std::string(bulk) != "--summary") {
            args.insert(args.begin(), bulk);
        }
        const ProcessResult r = Run(Device(args));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::vector<std::string> lines = Lines(r.out);
        // One header line plus one line per interface the agent names.
        ASSERT_EQ(lines.size(), names.size() + 1) << r.out;
        EXPECT_EQ(Cells(lines[0]).front(), "Index");
        std::map<std::string, std::vector<std::string>> rows;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::vector<std::string> cells = Cells(lines[i]);
            ASSERT_GE(cells.size(), 4u) << lines[i];
            rows[cells[0]] = cells;
        }
        // Rows are keyed by index, so a repeated index would show up as a count mismatch here.
        ASSERT_EQ(rows.size(), names.size()) << r.out;
        for (const auto& [index, name] : names) {
            ASSERT_TRUE(rows.contains(index)) << index << "\n" << r.out;
            const std::vector<std::string>& cells = rows.at(index);
            EXPECT_EQ(cells[1], name);
            EXPECT_EQ(cells[2], kStates.at(admin.at(index)));
            EXPECT_EQ(cells[3], kStates.at(oper.at(index)));
        }
    }
}

// A repeated counter read with --summary prints one rate line per round; an interface may be
// named instead of numbered, and a name the device does not know ends the test with the
// names it has.
TEST_F(CliProcessTest, RateLinesAndInterfacesByName) {
    // Uses the name of interface 1 instead of its number.
    const auto names = AgentColumn(*agent_, "1.3.6.1.2.1.31.1.1.1.1");
    ASSERT_TRUE(names.contains("1"));
    const std::string name = names.at("1");
    const ProcessResult r =
        Run(Device({"--summary", "--repeat", "1", "--count", "2", "counter64", name}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Round 1 has no earlier reading, so it gives no rate; round 2 gives in and out bit rates,
    // with a percentage that may be left out.
    ExpectTranscript(Lines(r.out), {Literal("Rate round 1 of interface 1: no rate (first round)"),
                                    Literal("Rate round 2 of interface 1: in ") + "[0-9.]+" +
                                        Literal(" bit/s") + "( \\([0-9.]+ %\\))?" +
                                        Literal(", out ") + "[0-9.]+" + Literal(" bit/s") + ".*"});

    // An unknown interface name ends the test with status 1, and the message lists the interfaces
    // the device has, with their ifName.
    const ProcessResult unknown = Run(Device({"counter32", "no-such-interface"}));
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("No interface is named 'no-such-interface'"), std::string::npos)
        << unknown.err;
    EXPECT_NE(unknown.err.find("1 (ifName '" + name + "'"), std::string::npos) << unknown.err;
}

}  // namespace
}  // namespace snmpwex
