// Scripts and the raw packet log against the real agent: golden transcripts of script files,
// per-line errors, logged reads appended to packets.log, and snmpwex-cli's script request.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/PacketLog.h"
#include "app/Runner.h"
#include "app/ScriptRunner.h"
#include "framework/PlatformPaths.h"
#include "tests/app/RunnerTestSupport.h"
#include "tests/support/Process.h"
#include "tests/support/SnmpAgent.h"

namespace snmpwex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ExpectTranscript;
using test::HeaderPattern;
using test::Literal;
using test::RecordingHost;

// The variable exists only so that the environment is registered during static initialisation;
// gtest takes ownership of the pointer.
[[maybe_unused]] auto* const gLibrary =
    ::testing::AddGlobalTestEnvironment(new test::RunnerLibraryEnvironment);

// Transcript entries are regular expressions matched against whole lines, so fixed text passes
// through Literal.
const std::string kNewTest = Literal("P: ----------------------- New Test -----------------------");
// A trace line of the SNMP client given to a list read.
const std::string kTrace = "T: (DoRequest\\[ ?[0-9]+\\]|GET List: ).*";

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& aFile) {
    std::ifstream in(aFile, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// getline drops each '\n', and a final newline adds no extra entry, so "a\n\n" gives "a" and "".
std::vector<std::string> SplitLines(const std::string& aText) {
    std::vector<std::string> lines;
    std::istringstream in(aText);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Drops the client's trace lines, which depend on the client's retries and timing.
std::vector<std::string> WithoutTrace(const std::vector<std::string>& aLines) {
    std::vector<std::string> kept;
    // Trace lines are matched as whole lines, so a value line that merely contains "GET List: " is
    // kept.
    const std::regex trace(kTrace);
    for (const std::string& line : aLines) {
        if (!std::regex_match(line, trace)) {
            kept.push_back(line);
        }
    }
    return kept;
}

std::vector<std::string> TemporaryFiles(const fs::path& aFolder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(aFolder)) {
        const std::string name = entry.path().filename().string();
        // Only leftovers of the packet log are collected; the tests expect none after a run.
        if (name.starts_with("packets") && name.ends_with(".tmp")) {
            names.push_back(name);
        }
    }
    return names;
}

class ScriptAgentTest : public ::testing::Test {
  public:
    // One agent serves every test of the suite; its port reaches the settings through Settings().
    static void SetUpTestSuite() { agent_ = std::make_unique<test::SnmpAgent>(); }
    static void TearDownTestSuite() { agent_.reset(); }

  protected:
    void SetUp() override {
        // mkdtemp fills in the X's in place, so pattern then holds the created folder's name; on
        // failure ASSERT_NE ends SetUp.
        char pattern[] = "/tmp/snmpwex-script-agent-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        scripts_ = pattern;
        // Each test starts with an empty packet log.
        std::error_code ignored;
        // Removing the log first lets the block counts below see only this test's runs; the error
        // code is ignored because the log may not exist.
        fs::remove(DataFolder() / "packets.log", ignored);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(scripts_, ignored);
    }

    TRunnerSettings Settings(TRequestKind aRequest) const {
        return test::LoopbackSettings(agent_->port(), std::string(test::kCommunity), aRequest);
    }
    fs::path Script(const std::string& aBytes) const {
        // The name is the same for every script, so transcripts always show "Scan Script: golden
        // script.txt". The bytes are written raw so that byte order marks and UTF-16 survive.
        const fs::path file = scripts_ / "golden script.txt";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << aBytes;
        return file;
    }
    std::vector<std::string> Run(const TRunnerSettings& aSettings, bool aExpectError = false) {
        RecordingHost host;
        TRunner runner(host);
        // Each run gets a fresh host and runner, with read hooks bound to a new packet log.
        runner.SetReadHooks(TPacketLog::Hooks(std::make_shared<TPacketLog>()));
        // On an unexpected work() result, the recorded lines are printed with the failure.
        EXPECT_EQ(runner.work(aSettings), aExpectError) << ::testing::PrintToString(host.lines);
        return host.lines;
    }
    std::vector<std::string> RunScript(const std::string& aBytes, TRunnerSettings aSettings) {
        aSettings.scriptFile = Script(aBytes).string();
        return Run(aSettings);
    }
    std::vector<std::string> Head() const {
        // These are the four lines every run against the agent starts with.
        return {kNewTest, HeaderPattern(), Literal("T: Device: 127.0.0.1"), Literal("T: SNMP v2c")};
    }
    static std::vector<std::string> Join(std::vector<std::string> aHead,
                                         const std::vector<std::string>& aTail) {
        aHead.insert(aHead.end(), aTail.begin(), aTail.end());
        return aHead;
    }

    static std::unique_ptr<test::SnmpAgent> agent_;
    fs::path scripts_;
};

std::unique_ptr<test::SnmpAgent> ScriptAgentTest::agent_;

// The script covers a title line, a command word in another case, a negative and a non-numeric
// sleep, "=" without spaces, a quoted multiget item, an empty line, a line that starts with "=",
// and a last line without a newline.
const std::string kGoldenScript =
    "Script against the test agent\n"
    "get = 1.3.6.1.2.1.1.5.0\n"
    "Get = 1.3.6.1.2.1.1.5.0\n"
    "sleep = -5\n"
    "get=1.3.6.1.4.1.99999.1.2.0\n"
    "walk = 1.3.6.1.4.1.99999.1\n"
    "multiget = 1.3.6.1.2.1.1.5.0, \"1.3.6.1.2.1.1.6.0\"\n"
    "sleep = x\n"
    "\n"
    "=abc\n"
    "last line";

// The title line is echoed. Each get prints the OID, datatype and value, and a walk prints one
// line per row with its type. Lines that are no commands are echoed as text, and "P: " closes the
// run.
const std::vector<std::string> kGoldenTail{
    Literal("T: Scan Script: golden script.txt"),
    Literal("T: Script against the test agent"),
    Literal("T: oid: 1.3.6.1.2.1.1.5.0"),
    Literal("T: SNMP Datatype: ASN_OCTET_STR"),
    Literal("T: value: snmpwex-agent"),
    Literal("T: Get = 1.3.6.1.2.1.1.5.0"),
    // A command word in another case is no command: shown, and told as such.
    Literal("T: Warning: Line 3 is no command and was not run: commands are get=OID, walk=OID, "
            "multiget=OID,OID,... and sleep=MILLISECONDS"),
    Literal("T: sleep = -5: Range check error: sleep time -5 is negative"),
    Literal("T: oid: 1.3.6.1.4.1.99999.1.2.0"),
    Literal("T: SNMP Datatype: ASN_OCTET_STR"),
    Literal("T: value: fixed string value"),
    Literal("T: walk 1.3.6.1.4.1.99999.1"),
    Literal("T: 1.3.6.1.4.1.99999.1.1.0 = \"-42\" [ASN_INTEGER]"),
    Literal("T: 1.3.6.1.4.1.99999.1.2.0 = \"fixed string value\" [ASN_OCTET_STR]"),
    Literal("T: 1.3.6.1.4.1.99999.1.3.0 = \"1.3.6.1.4.1.99999.42\" [ASN_OBJECT_ID]"),
    Literal("T: 1.3.6.1.4.1.99999.1.4.0 = \"4294967295\" [ASN_COUNTER]"),
    Literal("T: 1.3.6.1.4.1.99999.1.5.0 = \"42\" [ASN_UNSIGNED]"),
    Literal("T: 1.3.6.1.4.1.99999.1.6.0 = \"360000\" [ASN_TIMETICKS]"),
    Literal("T: multiget 1.3.6.1.2.1.1.5.0, \"1.3.6.1.2.1.1.6.0\""),
    Literal("T: 1.3.6.1.2.1.1.5.0: Result= 0 Value=snmpwex-agent"),
    Literal("T: 1.3.6.1.2.1.1.6.0: Result= 0 Value=snmpwex test rack 1"),
    Literal("T: "),
    Literal("T: =abc"),
    Literal("T: last line"),
    Literal("P: "),
};

TEST_F(ScriptAgentTest, GoldenTranscriptWithAndWithoutByteOrderMark) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string crlf;
    for (const char c : kGoldenScript) {
        // Only '\n' becomes "\r\n"; the last line has no newline, so it stays bare.
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    std::string utf16;
    for (const char c : kGoldenScript) {
        // A zero after each byte is UTF-16 LE only because the script is plain ASCII.
        utf16 += c;
        utf16 += '\0';
    }
    // All three encodings must give the same transcript, so the reader has to drop the mark and
    // the CRs and decode UTF-16.
    const std::vector<Case> cases{
        {"UTF-8 without mark, LF", kGoldenScript},
        {"UTF-8 mark, CR LF", "\xEF\xBB\xBF" + crlf},
        {"UTF-16 LE mark", "\xFF\xFE" + utf16},
    };
    for (const Case& c : cases) {
        // The case name is attached to any failure inside this iteration.
        SCOPED_TRACE(c.name);
        ExpectTranscript(WithoutTrace(RunScript(c.bytes, Settings(TRequestKind::rkScript))),
                         Join(Head(), kGoldenTail));
    }
}

TEST_F(ScriptAgentTest, MultigetItemsReachTheListReadAsSplit) {
    // The empty middle item travels as an OID of its own: the request fails as a whole.
    const std::vector<std::string> lines = RunScript(
        "multiget = 1.3.6.1.2.1.1.5.0,,1.3.6.1.2.1.1.6.0\n"
        "multiget = \"1.3.6.1.2.1.1.5.0\" 1.3.6.1.2.1.1.1.0,\n"
        "multiget = 1.3.6.1.2.1.1.4.0\n",
        Settings(TRequestKind::rkScript));
    // The client's trace names every OID it was given, the empty one as "=".
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "T: GET List: 1.3.6.1.2.1.1.5.0=1.3.6.1.2.1.1.5.0, =, "
                         "1.3.6.1.2.1.1.6.0=1.3.6.1.2.1.1.6.0"),
              1);
    // The trailing comma of the second line makes a third, empty item, shown as the final "=".
    // Trace lines are removed before the transcript comparison, so these counts are the only check
    // of how each list read was split.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "T: GET List: 1.3.6.1.2.1.1.5.0=1.3.6.1.2.1.1.5.0, "
                         "1.3.6.1.2.1.1.1.0=1.3.6.1.2.1.1.1.0, ="),
              1);
    // Both malformed lists fail as a whole with the same error, while the third, single-item list
    // reads normally.
    ExpectTranscript(
        WithoutTrace(lines),
        Join(Head(), {Literal("T: Scan Script: golden script.txt"),
                      Literal("T: multiget 1.3.6.1.2.1.1.5.0,,1.3.6.1.2.1.1.6.0"),
                      Literal("T: Get OID list returns: Error converting OID (SNMP error # -2007)"),
                      Literal("T: multiget \"1.3.6.1.2.1.1.5.0\" 1.3.6.1.2.1.1.1.0,"),
                      Literal("T: Get OID list returns: Error converting OID (SNMP error # -2007)"),
                      Literal("T: multiget 1.3.6.1.2.1.1.4.0"),
                      Literal("T: 1.3.6.1.2.1.1.4.0: Result= 0 Value=") +
                          Literal(std::string(test::kSysContact)),
                      Literal("P: ")}));
}

TEST_F(ScriptAgentTest, LineErrorsDoNotStopTheScript) {
    TRunnerSettings s = Settings(TRequestKind::rkScript);
    // The ".invalid" top-level domain never resolves, so every read of the script fails on the
    // address.
    s.address = "no-such-host.invalid";
    const std::vector<std::string> lines = RunScript(
        "walk = 1.3.6.1.2.1.1\nget = 1.3.6.1.2.1.1.5.0\nmultiget = 1.3.6.1.2.1.1.5.0\nend\n", s);
    // A raised error is logged after its line; a read that fails is an SNMP result instead.
    const std::string unknownHost = "[\\s\\S]*no-such-host\\.invalid";
    ExpectTranscript(
        lines,
        {kNewTest, HeaderPattern(), Literal("T: Device: no-such-host.invalid"),
         Literal("T: SNMP v2c"), Literal("T: Scan Script: golden script.txt"),
         Literal("T: walk 1.3.6.1.2.1.1"), Literal("T: walk = 1.3.6.1.2.1.1: ") + unknownHost,
         Literal("T: oid: 1.3.6.1.2.1.1.5.0"), Literal("T: SNMP Datatype: ASN_UNIVERSAL"),
         "T: value: .*\\(socket error # -?[0-9]+\\)", Literal("T: multiget 1.3.6.1.2.1.1.5.0"),
         Literal("T: multiget = 1.3.6.1.2.1.1.5.0: ") + unknownHost, Literal("T: end"),
         Literal("P: ")});
}

// --- packet log -----------------------------------------------------------------------------

TEST_F(ScriptAgentTest, TwoLoggedReadsAppendTwoRunBlocks) {
    TRunnerSettings s = Settings(TRequestKind::rkUptime);
    const std::vector<std::string> plain = Run(s);
    s.logRawPackets = true;
    // The two runs differ only in logRawPackets, so equal line counts show that logging adds
    // nothing to the host's output.
    const std::vector<std::string> logged = Run(s);
    // The packet log writes nothing into the test's own log.
    EXPECT_EQ(logged.size(), plain.size()) << ::testing::PrintToString(logged);

    const fs::path log = DataFolder() / "packets.log";
    const std::vector<std::string> lines = SplitLines(ReadFile(log));
    struct stat info {};
    ASSERT_EQ(::stat(log.c_str(), &info), 0);
    // Only the owner may read or write the log.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(TemporaryFiles(DataFolder()).empty())
        << ::testing::PrintToString(TemporaryFiles(DataFolder()));

    // Block: empty line, "#Run " + date and time, empty line, dump lines, empty line.
    std::vector<std::size_t> runs;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with("#Run ")) {
            runs.push_back(i);
            EXPECT_TRUE(std::regex_match(lines[i], std::regex("#Run \\d{4}-\\d{2}-\\d{2} "
                                                              "\\d{2}:\\d{2}:\\d{2}")))
                << lines[i];
            ASSERT_GE(i, 1u);
            EXPECT_EQ(lines[i - 1], "");
            ASSERT_LT(i + 1, lines.size());
            EXPECT_EQ(lines[i + 1], "");
        }
    }
    ASSERT_EQ(runs.size(), 2u) << ReadFile(log);
    EXPECT_EQ(runs[0], 1u);
    // The last block ends with an empty line.
    EXPECT_EQ(lines.back(), "");

    // Every line of a block is a byte line with a six-digit offset or a "#" comment; each read
    // sent and received at least one packet of more than 16 bytes.
    const std::regex byteLine("[0-9A-F]{6} ([0-9A-F]{2} ? ?)+.*");
    int offsets16 = 0;
    int sent = 0;
    int received = 0;
    // Scanning starts past the first "#Run" line and the empty line after it; later "#" lines, the
    // second "#Run" included, are only counted.
    for (std::size_t i = runs[0] + 2; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty() || line.starts_with("#")) {
            sent += line.starts_with("#Sending") ? 1 : 0;
            received += line.starts_with("#Received") ? 1 : 0;
            continue;
        }
        EXPECT_TRUE(std::regex_match(line, byteLine)) << line;
        // Offset 000010 is byte 16, so this line appears only in dumps of packets longer than 16
        // bytes.
        offsets16 += line.starts_with("000010 ") ? 1 : 0;
    }
    EXPECT_GE(sent, 2);
    EXPECT_GE(received, 2);
    EXPECT_GE(offsets16, 4);
}

TEST_F(ScriptAgentTest, LaterRequestsOfAScriptLeaveNoDumpBehind) {
    TRunnerSettings s = Settings(TRequestKind::rkScript);
    s.logRawPackets = true;
    const std::vector<std::string> lines = RunScript(
        "get = 1.3.6.1.2.1.1.5.0\nwalk = 1.3.6.1.4.1.99999.1\n"
        "multiget = 1.3.6.1.2.1.1.5.0\nget = 1.3.6.1.2.1.1.6.0\n",
        s);
    // Only the first get prints this value line; the multiget reports the same object in its own
    // "Result= ... Value=" form.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "T: value: snmpwex-agent"), 1);
    EXPECT_TRUE(TemporaryFiles(DataFolder()).empty())
        << ::testing::PrintToString(TemporaryFiles(DataFolder()));
    const std::vector<std::string> log = SplitLines(ReadFile(DataFolder() / "packets.log"));
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.starts_with("#Run "); }),
              2)
        << "one block per get, none for the walk and the list read";
}

// --- snmpwex-cli ----------------------------------------------------------------------------

TEST_F(ScriptAgentTest, CliRunsScriptsAndLogsPackets) {
    // Through APPDATA, the program puts its packet log under appdata/snmpwex, which is read at the
    // end of the test.
    const fs::path appdata = scripts_ / "appdata";
    fs::create_directory(appdata);
    const fs::path script = Script("get = 1.3.6.1.2.1.1.5.0\nsleep = 1\nhello\n");
    // Both program runs share these device arguments and add their own request.
    const std::vector<std::string> device{SNMPWEX_CLI_PATH,
                                          "--host",
                                          "127.0.0.1",
                                          "--port",
                                          std::to_string(agent_->port()),
                                          "--version",
                                          "2c",
                                          "--community",
                                          std::string(test::kCommunity)};
    // Every restart of the SNMP library unloads a Net-SNMP copy, which leaves Net-SNMP's own
    // MIB table behind; a sanitizer build of the program would report it at exit. The test
    // program itself suppresses that report for the copies it loads.
    const std::vector<std::string> env{"APPDATA=" + appdata.string(),
                                       "ASAN_OPTIONS=detect_leaks=0"};
    std::vector<std::string> argv = device;
    // "--log-packets" comes before the "script" request, as an option of the run.
    argv.insert(argv.end(), {"--log-packets", "script", script.string()});
    const test::ProcessResult r = test::runProcess(argv, env, std::chrono::seconds(60));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Standard error must not name the program, so no message of its own was printed.
    EXPECT_EQ(r.err.find("snmpwex-cli"), std::string::npos) << r.err;
    std::vector<std::string> out;
    for (const std::string& line : SplitLines(r.out)) {
        // Timed parts of each output line are masked before the comparison.
        out.push_back(test::MaskTimedLine(line));
    }
    // The program's output has no "P: " prefix on its first line. "sleep = 1" leaves no line,
    // "hello" is echoed as text, and the final newline yields the last, empty entry.
    ExpectTranscript(
        out, {Literal("----------------------- New Test -----------------------"),
              ".* Computername: .* Interface: .*", Literal("T: Device: 127.0.0.1"),
              Literal("T: SNMP v2c"), Literal("T: Scan Script: golden script.txt"),
              Literal("T: oid: 1.3.6.1.2.1.1.5.0"), Literal("T: SNMP Datatype: ASN_OCTET_STR"),
              Literal("T: value: snmpwex-agent"), Literal("T: hello"), ""});
    const std::string log = ReadFile(appdata / "snmpwex" / "packets.log");
    // The appdata folder is new, so the log starts with its first block.
    EXPECT_TRUE(log.starts_with("\n#Run ")) << log;
    EXPECT_TRUE(TemporaryFiles(appdata / "snmpwex").empty());

    argv = device;
    argv.insert(argv.end(), {"script", (scripts_ / "none.txt").string()});
    const test::ProcessResult missing = test::runProcess(argv, env, std::chrono::seconds(60));
    // A script that cannot be opened makes the program exit with 1 and name the file on standard
    // error.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("Cannot open file \"" + (scripts_ / "none.txt").string() + "\""),
              std::string::npos)
        << missing.err;
    // The script header is printed even though the file could not be opened.
    EXPECT_NE(missing.out.find("Scan Script: none.txt"), std::string::npos) << missing.out;
}

}  // namespace
}  // namespace snmpwex
