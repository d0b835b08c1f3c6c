// The script runner and the raw packet log without a device: file decoding, line forms,
// argument splitting, per-line errors, and the packet log on dumps written by the test.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/PacketLog.h"
#include "app/Runner.h"
#include "app/ScriptRunner.h"
#include "tests/app/RunnerTestSupport.h"

namespace snmpwex {
namespace {

namespace fs = std::filesystem;
using test::ExpectTranscript;
using test::HeaderPattern;
using test::Literal;
using test::RecordingHost;

// A folder below /tmp, removed at the end of the test.
class TempFolder {
  public:
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable char array
    // and not a pointer to a literal. A failure throws, so no test runs without its folder.
    TempFolder() {
        char pattern[] = "/tmp/snmpwex-script-test-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        FPath = pattern;
    }
    // The error_code overload of remove_all keeps the destructor from throwing; anything it cannot
    // remove is left behind.
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(FPath, ignored);
    }
    const fs::path& path() const { return FPath; }
    // Binary mode writes the bytes unchanged, so byte-order marks and CR or CRLF line ends reach
    // the code under test as given. An existing file of the same name is truncated, so each call
    // replaces the whole content.
    fs::path write(const std::string& aName, const std::string& aBytes) const {
        const fs::path file = FPath / aName;
        std::ofstream(file, std::ios::binary) << aBytes;
        return file;
    }

  private:
    fs::path FPath;
};

std::string ReadFile(const fs::path& aFile) {
    std::ifstream in(aFile, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The names are sorted so that comparisons do not depend on the order in which the directory is
// iterated.
std::vector<std::string> FolderEntries(const fs::path& aFolder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(aFolder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Only the permission bits are kept: the 07777 mask drops the file-type bits, so a regular
// owner-only file gives 0600. If stat fails, a non-fatal failure is recorded and the
// zero-initialised struct gives 0.
unsigned Mode(const fs::path& aFile) {
    struct stat info {};
    EXPECT_EQ(::stat(aFile.c_str(), &info), 0) << aFile;
    return info.st_mode & 07777;
}

// Each char16_t unit is split into a high and a low byte and written in the order the mark
// announces. For example, u'A' (0x0041) gives 00 41 with the big-endian mark and 41 00 with the
// little-endian one. A character beyond 16 bits is already two units in the u16string, so it is
// written as a surrogate pair.
std::string Utf16(const std::u16string& aText, bool aBigEndian) {
    std::string bytes = aBigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
    for (const char16_t u : aText) {
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        bytes += aBigEndian ? hi : lo;
        bytes += aBigEndian ? lo : hi;
    }
    return bytes;
}

// --- script files ---------------------------------------------------------------------------

TEST(ScriptFile, ByteOrderMarksSelectTheEncodingAndLineBreaksAreCrLfOrBoth) {
    // CRLF, a lone LF and a lone CR each end exactly one line. "\r\n\n" therefore gives "Grüße =
    // 1" followed by one empty line, and the final "\r\n" adds no empty last line.
    const std::vector<std::string> expected{"Grüße = 1", "", "get = 1.3.6.1.2.1.1.5.0",
                                            "text \xF0\x9F\x98\x80 end", "last"};
    // The UTF-16 text and the UTF-8 bytes hold the same lines, so all four encodings must decode
    // to the one expected vector.
    const std::u16string text =
        u"Grüße = 1\r\n\nget = 1.3.6.1.2.1.1.5.0\rtext \U0001F600 end\r\nlast\r\n";
    const std::string utf8 =
        "Grüße = 1\r\n\nget = 1.3.6.1.2.1.1.5.0\rtext \xF0\x9F\x98\x80 end\r\nlast\r\n";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases{
        {"no mark (UTF-8)", utf8},
        {"UTF-8 mark", "\xEF\xBB\xBF" + utf8},
        {"UTF-16 LE mark", Utf16(text, false)},
        {"UTF-16 BE mark", Utf16(text, true)},
    };
    TempFolder folder;
    // Every case reuses the same file name; write truncates, so each load sees only that case's
    // bytes.
    for (const Case& c : cases) {
        const fs::path file = folder.write("script.txt", c.bytes);
        EXPECT_EQ(LoadScriptLines(file), expected) << c.name;
    }
}

TEST(ScriptFile, LineEndsAndBrokenUtf16) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A final break adds no empty line, but "a\n\n" does, because the second break ends an empty
    // line. "\r\r\n" is a CR followed by a CRLF, so it makes two breaks. A lone UTF-8 mark gives
    // no lines. In the last case the little-endian mark is followed by an unpaired high surrogate
    // unit, the unit for A and one leftover byte. Both broken parts become replacement bytes
    // around the A.
    const std::vector<Case> cases{
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"\n", {""}},
        {"a\n\rb", {"a", "", "b"}},  // LF CR is two breaks
        {"a\r\r\nb", {"a", "", "b"}},
        {"\xEF\xBB\xBF", {}},
        // An unpaired surrogate and an odd last byte are replaced, not dropped.
        {std::string("\xFF\xFE\x00\xD8\x41\x00", 6) + "\x42",
         {"\xEF\xBF\xBD"
          "A\xEF\xBF\xBD"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeScriptText(c.bytes), c.lines) << testing::PrintToString(c.bytes);
    }
}

TEST(ScriptFile, UnreadableFilesRaise) {
    TempFolder folder;
    // Both a missing file and a directory must throw runtime_error. The message must begin with
    // the quoted path and ". ". ADD_FAILURE is reached only when no exception is thrown.
    for (const fs::path& file : {folder.path() / "missing.txt", folder.path()}) {
        try {
            LoadScriptLines(file);
            ADD_FAILURE() << "no error for " << file;
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(
                std::string(e.what()).starts_with("Cannot open file \"" + file.string() + "\". "))
                << e.what();
        }
    }
}

TEST(ScriptFile, MultigetArgumentSplitting) {
    struct Case {
        std::string argument;
        std::vector<std::string> items;
    };
    // Commas and whitespace both separate items. Whitespace next to a comma adds no empty item,
    // but two commas in a row, or a comma at either end, do. A quoted item may contain commas, and
    // a doubled quote inside it is one literal quote. An unclosed quote runs to the end of the
    // argument. Text straight after a closing quote starts a new item. An empty or all-blank
    // argument gives no items.
    const std::vector<Case> cases{
        {"1.3.6.1.2.1.1.1.0, 1.3.6.1.2.1.1.3.0", {"1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.3.0"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {"a b", {"a", "b"}},
        {"a ,\t b", {"a", "b"}},
        {"\"x, y\",z", {"x, y", "z"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"\",b", {"", "b"}},
        {"\"open, end", {"open, end"}},
        {"\"a\"b", {"a", "b"}},
        {"", {}},
        {"  ", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitMultigetArgument(c.argument), c.items) << c.argument;
    }
}

TEST(ScriptFile, LineCommandsAndArguments) {
    using enum TScriptLine::TKind;
    struct Case {
        std::string line;
        TScriptLine::TKind kind;
        std::string argument;
    };
    // The command name is matched case-sensitively before the first '=', with blanks and tabs
    // around it trimmed. Everything after that first '=' is the trimmed argument, so "7 = 8" stays
    // whole. An unknown name, a missing name or a missing '=' makes a Text line with an empty
    // argument.
    const std::vector<Case> cases{
        {"get = 1.3.6.1.2.1.1.5.0", Get, "1.3.6.1.2.1.1.5.0"},
        {" walk\t=\t1.3.6.1.2.1.2 ", Walk, "1.3.6.1.2.1.2"},
        {"multiget=a, b", Multiget, "a, b"},
        {"sleep = 7 = 8", Sleep, "7 = 8"},
        {"sleep=", Sleep, ""},
        {"Get = 1.3.6.1.2.1.1.5.0", Text, ""},
        {"=get", Text, ""},
        {"no equals sign", Text, ""},
        {"other = 1", Text, ""},
        {"", Text, ""},
    };
    for (const Case& c : cases) {
        const TScriptLine line = ParseScriptLine(c.line);
        EXPECT_EQ(line.kind, c.kind) << c.line;
        EXPECT_EQ(line.argument, c.argument) << c.line;
    }
}

// --- script lines without a device ---------------------------------------------------------

class ScriptLinesTest : public ::testing::Test {
  protected:
    // Runs the lines in the "Scan Script:" request; sleeps are recorded, not waited.
    void Run(const std::vector<std::string>& aLines) {
        // The settings get the full path, while the transcript shows only the file name.
        const fs::path file = folder.path() / "lines.txt";
        std::string text;
        // Each line gets its own LF, so the file ends with a break and, by the line rules above,
        // gains no extra empty line.
        for (const std::string& line : aLines) {
            text += line + "\n";
        }
        folder.write("lines.txt", text);
        TRunner runner(host);
        // The handler builds its own TScriptRunner so that its sleep can be swapped for one that
        // records the milliseconds instead of waiting. ScanScript then runs the file's lines
        // through that runner.
        runner.RegisterRequest(TRequestKind::rkScript, [this](TRunner& aRunner) {
            TScriptRunner script(aRunner);
            script.sleep = [this](std::chrono::milliseconds aTime) {
                slept.push_back(aTime.count());
            };
            ScanScript(aRunner, script);
        });
        TRunnerSettings s;
        s.address = "192.0.2.1";
        s.version = TSnmpVersionChoice::svV2c;
        s.request = TRequestKind::rkScript;
        s.scriptFile = file.string();
        // work returns true when the run ended in an error, as the missing-file test below shows;
        // here the value is kept for the test to check.
        failed = runner.work(s);
    }

    TempFolder folder;
    RecordingHost host;
    std::vector<long long> slept;
    bool failed = false;
};

TEST_F(ScriptLinesTest, TextLinesSleepsAndLineErrors) {
    // Traced through the rules: "Sleep = 500" is text but looks mistyped, so a warning with line
    // number 1 follows its echo. "sleep = x" and the number too large for 32 bits each wait the
    // 100 ms fallback. "sleep = -5" prints a range error and waits nothing. Sleep lines are not
    // echoed, but text lines are, including the empty one and " = 2".
    Run({"Sleep = 500", "=abc", "no equals sign", "", "sleep = x", "sleep = -5", "sleep=250",
         " sleep \t=\t 7 ", "other = 1", " = 2", "sleep = 99999999999", "end"});
    // Per-line errors and warnings do not make the whole run fail.
    EXPECT_FALSE(failed);
    ExpectTranscript(
        host.lines,
        {"P: -+ New Test -+", HeaderPattern(), "T: Device: 192\\.0\\.2\\.1", "T: SNMP v2c",
         "T: Scan Script: lines\\.txt", "T: Sleep = 500",
         Literal("T: Warning: Line 1 is no command and was not run: commands are get=OID, "
                 "walk=OID, multiget=OID,OID,... and sleep=MILLISECONDS"),
         "T: =abc", "T: no equals sign",
         "T: ", Literal("T: sleep = -5: Range check error: sleep time -5 is negative"),
         "T: other = 1", "T:  = 2", "T: end", "P: "});
    // "Sleep" is not "sleep"; "x" and a number beyond 32 bits wait 100 ms.
    EXPECT_EQ(slept, (std::vector<long long>{100, 250, 7, 100}));
}

// Text lines are shown as they are; those that look like a command with a typo get a warning
// with their line number, other text does not.
TEST(ScriptFile, MistypedCommandsAreToldFromText) {
    struct Case {
        const char* line;
        bool mistyped;
    };
    // The cases mark the line between a typo and plain text. Near command names (wrong case, a
    // dropped, swapped or extra letter) count as mistyped when followed by something like an OID,
    // even with ':', a space or no separator. Ordinary words after a real name ("get the uptime"),
    // a bare "gets", other names such as "target" or "g", and "walking" do not.
    const Case cases[] = {
        {"gte=1.3.6.1.2.1.1.5.0", true},
        {"Get = 1.3.6", true},
        {"get 1.3.6.1", true},
        {"walk: 1.3.6", true},
        {"wlk=1.3", true},
        {"mulitget=1.3,1.4", true},
        {"multigett=1.3", true},
        {"Sleep=100", true},
        {"slep 100", true},
        {"  WALK .1.3.6", true},
        {"get the uptime", false},
        {"walk system", false},
        {"Interface counters", false},
        {"--- part 2 ---", false},
        {"", false},
        {"gets", false},
        {"other = 1", false},
        {"target=1.3", false},
        {"g=1.3", false},
        {"walking: 1.3", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LooksLikeMistypedCommand(c.line), c.mistyped) << c.line;
    }
}

// A person who presses Stop does not wait out a sleep of days; the script goes on to its end,
// as after any Stop. (Without the Stop the sleep would outlast the test's time limit.)
// Stop ends the whole script, in the middle of its sleep: none of its later lines runs.
TEST_F(ScriptLinesTest, StopEndsASleepAtOnceAndTheScript) {
    // The sleep is the largest signed 32-bit value, so it is taken as given rather than replaced
    // by the 100 ms fallback. This test does not use Run, so the runner's real sleep is used and
    // only the Stop can end it.
    folder.write("lines.txt", "before\nsleep = 2147483647\nafter\nsleep = 2147483647\nend\n");
    TRunner runner(host);
    // Device, version, "Scan Script:" and "before" come first.
    host.stopAfterTimedLines = 4;
    // Giving the host the runner's stop flag lets the host request the Stop from inside its own
    // output, once "before" has been shown.
    host.stop = &runner.Stop();
    TRunnerSettings s;
    s.address = "192.0.2.1";
    s.version = TSnmpVersionChoice::svV2c;
    s.request = TRequestKind::rkScript;
    s.scriptFile = (folder.path() / "lines.txt").string();
    // A user's Stop is not a failure, so work returns false, and "after" and "end" never appear.
    EXPECT_FALSE(runner.work(s));
    ExpectTranscript(
        host.lines,
        {"P: -+ New Test -+", HeaderPattern(), "T: Device: 192\\.0\\.2\\.1", "T: SNMP v2c",
         "T: Scan Script: lines\\.txt", "T: before", "T: Test canceled by user", "P: "});
    // The stop request is cleared when work returns, so the next run is not cancelled.
    EXPECT_FALSE(runner.StopRequested()) << "the next test starts without the Stop";
}

TEST_F(ScriptLinesTest, AMissingFileEndsTheTestBeforeTheFirstLine) {
    TRunner runner(host);
    TRunnerSettings s;
    s.address = "192.0.2.1";
    s.request = TRequestKind::rkScript;
    // The "sub" folder is never created, so the open fails. No version is set, and the transcript
    // shows v1 for the default settings.
    s.scriptFile = (folder.path() / "sub" / "none.txt").string();
    EXPECT_TRUE(runner.work(s));
    ASSERT_EQ(host.errors.size(), 1u);
    // The error carries a "snmpwex|" prefix and is reported after the closing "P: " line, with no
    // script line run before it.
    EXPECT_TRUE(host.errors[0].starts_with("snmpwex|Cannot open file \"" + s.scriptFile + "\"."))
        << host.errors[0];
    ExpectTranscript(host.lines,
                     {"P: -+ New Test -+", HeaderPattern(), "T: Device: 192\\.0\\.2\\.1",
                      "T: SNMP v1", "T: Scan Script: none\\.txt", "P: ", "E: snmpwex\\|Cannot.*"});
}

// --- packet log -----------------------------------------------------------------------------

TEST(PacketLogLine, OffsetsBecomeSixHexDigitsOtherLinesComments) {
    struct Case {
        std::string line;
        std::string rewritten;
    };
    // A decimal offset before the first ": " becomes six uppercase hex digits, and the rest
    // follows after one space. For example, 16 becomes 000010, 160 becomes 0000A0 and 999999
    // becomes 0F423F. A line whose first ": " comes too late, is missing, or follows text that is
    // not plain decimal digits (a sign, a leading blank, a 0x prefix, letters or nothing at all)
    // gets a leading '#'. An empty line stays empty.
    const std::vector<Case> cases{
        {"0016: 30 2C 02 01", "000010 30 2C 02 01"},
        {"0160: 04 0B 70", "0000A0 04 0B 70"},
        {"0000: 30", "000000 30"},
        {"999999: 01", "0F423F 01"},
        {"7: x", "000007 x"},
        {"0032: ", "000020 "},
        {"", ""},
        {"Sending 43 bytes to UDP: [127.0.0.1]:161->[0.0.0.0]:0",
         "#Sending 43 bytes to UDP: [127.0.0.1]:161->[0.0.0.0]:0"},
        // The first ": " at position 8 or later, or none at all.
        {"1234567: 30", "#1234567: 30"},
        {"0016:30", "#0016:30"},
        {"no colon", "#no colon"},
        // Text before an early ": " that is not a decimal number: a comment, not an error.
        {"abc: def", "#abc: def"},
        {": lead", "#: lead"},
        {"-16: 30", "#-16: 30"},
        {"0x10: 30", "#0x10: 30"},
        {" 16: 30", "# 16: 30"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RewritePacketLine(c.line), c.rewritten) << c.line;
    }
}

// The packet log with the library replaced by the test: it writes the dump itself.
class PacketLogTest : public ::testing::Test {
  protected:
    // Starting from System(), the operations are swapped so that files land in the temp folder and
    // names, times, restarts and waits are all under test control. tickCount returns tick and then
    // increments it, so each call gives the next number, and the first read's dump is named
    // packets4000000000.tmp.
    TPacketLog::TOperations Operations() {
        TPacketLog::TOperations ops = TPacketLog::TOperations::System();
        ops.folder = [this] { return folder.path(); };
        ops.tickCount = [this] { return tick++; };
        ops.now = [] { return std::string("2026-01-02 03:04:05"); };
        ops.restartLibrary = [this] { ++restarts; };
        ops.sleep = [this](std::chrono::milliseconds aTime) { waits.push_back(aTime.count()); };
        return ops;
    }

    // One read whose library writes aDump.
    void Read(TPacketLog& aLog, const std::string& aDump) {
        // BeforeRead creates the per-read dump owner-only and puts its path into the "logfile"
        // entry. The test then plays the library by truncating and writing the dump itself.
        // AfterRead must consume the dump and take the entry out again.
        aLog.BeforeRead(data);
        const fs::path file = aLog.CurrentFile();
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(data["logfile"].AsString(), file.string());
        EXPECT_EQ(Mode(file), 0600u);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << aDump;
        aLog.AfterRead(data);
        EXPECT_FALSE(data.Exists("logfile"));
    }

    TempFolder folder;
    THalPropertyMap data;
    std::uint32_t tick = 4000000000u;
    int restarts = 0;
    std::vector<long long> waits;
};

// Each read appends a block made of an empty line, a "#Run" header line and another empty line,
// then the rewritten dump lines, then one more empty line. CRLF in the second dump comes out as
// LF, and the first dump's own empty last line is kept. The library is restarted once per read.
// Removal succeeds at once, so there are no waits, and no dump or copy file is left.
TEST_F(PacketLogTest, TwoReadsAppendTwoRunBlocksAndLeaveNoTemporaryFiles) {
    TPacketLog log(Operations());
    const std::string dump1 =
        "Sending 43 bytes to UDP: [127.0.0.1]:161->[0.0.0.0]:0\n"
        "0000: 30 29 02 01  01 04 06 70  75 62 6C 69  63 A0 1C 02    0).....public...\n"
        "0016: 04 4B 5A 6F\n"
        "\n";
    const std::string dump2 = "0160: 04 0B 70\r\nabc: not an offset\r\n";
    Read(log, dump1);
    Read(log, dump2);
    EXPECT_EQ(ReadFile(folder.path() / "packets.log"),
              "\n#Run 2026-01-02 03:04:05\n\n"
              "#Sending 43 bytes to UDP: [127.0.0.1]:161->[0.0.0.0]:0\n"
              "000000 30 29 02 01  01 04 06 70  75 62 6C 69  63 A0 1C 02    0).....public...\n"
              "000010 04 4B 5A 6F\n"
              "\n"
              "\n"
              "\n#Run 2026-01-02 03:04:05\n\n"
              "0000A0 04 0B 70\n"
              "#abc: not an offset\n"
              "\n");
    EXPECT_EQ(FolderEntries(folder.path()), (std::vector<std::string>{"packets.log"}));
    EXPECT_EQ(Mode(folder.path() / "packets.log"), 0600u);
    EXPECT_EQ(restarts, 2);
    EXPECT_TRUE(waits.empty());
}

TEST_F(PacketLogTest, AnExistingLogIsKeptAndItsLastLineCompleted) {
    // The old log has no final break, so one is added before the new block; an empty dump still
    // writes a block.
    folder.write("packets.log", "older line without break");
    TPacketLog log(Operations());
    Read(log, "");
    EXPECT_EQ(ReadFile(folder.path() / "packets.log"),
              "older line without break\n\n#Run 2026-01-02 03:04:05\n\n\n");
}

// The folder name contains "%s". The "logfile" entry gets the path with each '%' doubled, while
// CurrentFile is the plain path. The stale file with the same tick-based name is truncated to
// empty rather than appended to or read.
TEST_F(PacketLogTest, ThePerReadFileIsReplacedAndItsPathIsNotAPattern) {
    // A folder name with "%" must not change the file the library writes to.
    const fs::path odd = folder.path() / "100%s";
    fs::create_directory(odd);
    TPacketLog::TOperations ops = Operations();
    ops.folder = [odd] { return odd; };
    ops.tickCount = [] { return 17u; };
    const fs::path stale = odd / "packets17.tmp";
    std::ofstream(stale) << "stale dump of an earlier run\n";
    TPacketLog log(ops);
    log.BeforeRead(data);
    EXPECT_EQ(log.CurrentFile(), stale);
    EXPECT_EQ(ReadFile(stale), "");
    EXPECT_EQ(data["logfile"].AsString(), (folder.path() / "100%%s" / "packets17.tmp").string());
    log.AfterRead(data);
    EXPECT_EQ(ReadFile(odd / "packets.log"), "\n#Run 2026-01-02 03:04:05\n\n\n");
}

TEST_F(PacketLogTest, AnUndeletableDumpIsTriedTwentyTimesAndStays) {
    TPacketLog::TOperations ops = Operations();
    int attempts = 0;
    unsigned copyMode = 0;
    // This removeFile never deletes anything. While it runs, the mode of packets2.tmp, the copy
    // made during the read, is captured.
    ops.removeFile = [&](const fs::path& aFile) {
        ++attempts;
        copyMode = Mode(aFile.parent_path() / "packets2.tmp");
    };
    TPacketLog log(ops);
    Read(log, "0016: 01\n");
    // The removal is tried 20 times with 19 waits of 100 ms between tries. Afterwards only the log
    // and the first read's dump remain.
    EXPECT_EQ(attempts, 20);
    EXPECT_EQ(waits, std::vector<long long>(19, 100));
    EXPECT_EQ(copyMode, 0600u) << "the copy is owner-only too";
    EXPECT_EQ(FolderEntries(folder.path()),
              (std::vector<std::string>{"packets.log", "packets4000000000.tmp"}));
}

TEST_F(PacketLogTest, AMissingDumpEndsTheReadWithAFileError) {
    TPacketLog log(Operations());
    // A stale packets2.tmp with an offset line exists before the read, so the test can check that
    // it is not logged in place of the missing dump.
    folder.write("packets2.tmp", "0000: stale copy of an earlier read\n");
    log.BeforeRead(data);
    fs::remove(log.CurrentFile());
    // AfterRead throws system_error when the dump is gone. No log is created and the library is
    // not restarted.
    EXPECT_THROW(log.AfterRead(data), std::system_error);
    EXPECT_FALSE(fs::exists(folder.path() / "packets.log")) << "the stale copy was not logged";
    EXPECT_EQ(restarts, 0);
}

TEST_F(PacketLogTest, AFailedReadRemovesAnUntouchedDumpOnly) {
    TPacketLog log(Operations());
    log.BeforeRead(data);
    const fs::path untouched = log.CurrentFile();
    // A dump still empty after a failed read is removed; one the library wrote is kept. Neither is
    // appended to the log, and the "logfile" entry is removed.
    log.ReadFailed(data);
    EXPECT_FALSE(fs::exists(untouched));
    EXPECT_FALSE(data.Exists("logfile"));

    log.BeforeRead(data);
    const fs::path written = log.CurrentFile();
    std::ofstream(written) << "0000: 30\n";
    log.ReadFailed(data);
    EXPECT_TRUE(fs::exists(written)) << "a dump the library wrote is kept";
    EXPECT_FALSE(fs::exists(folder.path() / "packets.log"));
}

TEST_F(PacketLogTest, WithoutARunningReadNothingIsTouched) {
    TPacketLog log(Operations());
    // Without BeforeRead, a "logfile" value set elsewhere must survive both AfterRead and
    // ReadFailed; no file is written and the library is not restarted.
    data["logfile"].SetAsString("trace %s.log");
    log.AfterRead(data);
    log.ReadFailed(data);
    EXPECT_EQ(data["logfile"].AsString(), "trace %s.log");
    EXPECT_TRUE(FolderEntries(folder.path()).empty());
    EXPECT_EQ(restarts, 0);
}

}  // namespace
}  // namespace snmpwex
