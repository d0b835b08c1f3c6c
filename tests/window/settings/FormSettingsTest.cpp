// The settings file: reading hand-edited INI text, defaults, every key's round trip, the
// written layout, the file mode and the atomic replacement.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "SettingsTestSupport.h"
#include "app/window/settings/FormSettings.h"
#include "app/window/settings/IniText.h"

namespace snmpwex::window {
namespace {

using test::ReadBytes;
using test::TTempFolder;
using test::TWithoutRootRights;
using test::WriteBytes;
using ::testing::HasSubstr;

struct TIniCase {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::optional<std::string> value;
    std::optional<std::string> line;
};

TEST(IniTextTest, FindsValuesAndLinesAsHandEditedFilesHoldThem) {
    const TIniCase cases[] = {
        {"plain", "[device]\nip=10.0.0.1\n", "device", "ip", "10.0.0.1", "ip=10.0.0.1"},
        {"CR LF line ends", "[snmp]\r\npass=se cret\r\n", "snmp", "pass", "se cret",
         "pass=se cret\r"},
        {"blanks around key and section, letter case", "  [ SNMP ] \n\t Key  =k1\n", "snmp", "key",
         "k1", "\t Key  =k1"},
        {"blanks in the value stay", "[device]\ncommunity= pub lic \n", "device", "community",
         " pub lic ", "community= pub lic "},
        {"value holding '=' and brackets", "[device]\nip=[::1]=x\n", "device", "ip", "[::1]=x",
         "ip=[::1]=x"},
        {"byte order mark", "\xEF\xBB\xBF[device]\nip=1\n", "device", "ip", "1", "ip=1"},
        {"last line without line feed", "[request]\noid=1.3.6", "request", "oid", "1.3.6",
         "oid=1.3.6"},
        {"empty value", "[request]\noid=\n", "request", "oid", "", "oid="},
        {"first of two lines wins", "[device]\nip=1\nip=2\n", "device", "ip", "1", "ip=1"},
        {"a section that appears twice", "[a]\nx=1\n[request]\ny=2\n[a]\nz=3\n", "a", "z", "3",
         "z=3"},
        {"key outside any section", "ip=1\n[device]\nport=2\n", "device", "ip", std::nullopt,
         std::nullopt},
        {"same key in another section", "[request]\nport=5\n", "device", "port", std::nullopt,
         std::nullopt},
        {"comment lines", "[device]\n;ip=1\n# ip=2\n", "device", "ip", std::nullopt, std::nullopt},
        {"line without '='", "[device]\nip\n", "device", "ip", std::nullopt, std::nullopt},
        {"key is not a prefix match", "[request]\nport64=9\n", "request", "port", std::nullopt,
         std::nullopt},
    };
    for (const TIniCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TIniText ini(c.text);
        EXPECT_EQ(ini.Value(c.section, c.key), c.value);
        EXPECT_EQ(ini.Line(c.section, c.key), c.line);
    }
}

TEST(IniTextTest, WriterGroupsSectionsInOrderOfFirstUseAndFlattensLineBreaks) {
    TIniWriter ini;
    ini.Add("b", "one", "1");
    ini.Add("a", "two", "x\r\ny");
    ini.AddLine("b", "  kept = as is\r");
    EXPECT_EQ(ini.Text(), "[b]\none=1\n  kept = as is\r\n\n[a]\ntwo=x  y\n");
}

TEST(FormSettingsTest, NoFileGivesEveryDefault) {
    TTempFolder folder;
    const TFormSettings s = ReadFormSettings(folder.Path() / "snmpwex.ini");
    EXPECT_EQ(s.ip, "");
    EXPECT_EQ(s.port, 161);
    EXPECT_EQ(s.community, "public");
    EXPECT_EQ(s.kind, 3);
    EXPECT_EQ(s.counter32Index, 1);
    EXPECT_EQ(s.counter64Index, 1);
    EXPECT_EQ(s.customOid, "");
    EXPECT_EQ(s.walkOid, "");
    EXPECT_FALSE(s.walkBulk);
    EXPECT_EQ(s.timeout, 2);
    EXPECT_EQ(s.oidLib, "");
    EXPECT_EQ(s.script, "");
    EXPECT_EQ(s.bindIp, 0);
    EXPECT_EQ(s.version, 0);
    EXPECT_EQ(s.auth, 0);
    EXPECT_EQ(s.enc, 0);
    EXPECT_EQ(s.authPass, "");
    EXPECT_EQ(s.privPass, "");
    EXPECT_EQ(s.context, "");
}

TEST(FormSettingsTest, AFileWithOtherKeysOnlyGivesEveryDefault) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    WriteBytes(file, "[other]\nip=1\nport=2\n\n[device]\nname=x\n");
    EXPECT_EQ(ReadFormSettings(file), TFormSettings{});
}

// Every field differs from its default, texts carry what a file could garble.
TFormSettings everyKeySet() {
    TFormSettings s;
    s.ip = "[fe80::1%eth0]";
    s.port = 11161;
    s.community = " priv=ate; ";
    s.kind = 9;
    s.counter32Index = 12;
    s.counter64Index = 2147483647;
    s.customOid = "1.3.6.1.2.1.1.3.0";
    s.walkOid = "1.3.6.1.2.1.2";
    s.walkBulk = true;
    s.timeout = 30;
    s.oidLib = "/home/ä user/lib [1].oidlib";
    s.script = "/srv/scripts/#run.txt";
    s.bindIp = 3;
    s.version = 2;
    s.auth = 1;
    s.enc = 1;
    s.authPass = "pa ss=wörd";
    s.privPass = ";key";
    s.context = "ctx-€";
    return s;
}

TEST(FormSettingsTest, EveryKeySurvivesWriteAndRead) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    const TFormSettings written = everyKeySet();
    WriteFormSettings(file, written, true);
    EXPECT_EQ(ReadFormSettings(file), written);

    TFormSettings negative = written;
    negative.port = -1;
    negative.bindIp = -2147483647 - 1;
    negative.kind = 0;
    WriteFormSettings(file, negative, true);
    EXPECT_EQ(ReadFormSettings(file), negative);
}

TEST(FormSettingsTest, WithoutPassPhrasesTheOtherKeysSurviveAndThePhrasesAreNotInTheFile) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    const TFormSettings written = everyKeySet();
    WriteFormSettings(file, written, false);

    TFormSettings expected = written;
    expected.authPass.clear();
    expected.privPass.clear();
    EXPECT_EQ(ReadFormSettings(file), expected);
    const std::string bytes = ReadBytes(file);
    EXPECT_THAT(bytes, ::testing::Not(HasSubstr(written.authPass)));
    EXPECT_THAT(bytes, ::testing::Not(HasSubstr("\npass=")));
    EXPECT_THAT(bytes, ::testing::Not(HasSubstr("\nkey=")));
}

// "auth" and "enc" hold the position of the list entry (the window decides what a number
// beyond its lists shows), so every algorithm survives a close and a start.
TEST(FormSettingsTest, AuthAndEncAreWrittenAsTheyStand) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    for (const long long value : {0LL, 1LL, 2LL, 3LL, 4LL, 5LL, -1LL, 7LL}) {
        SCOPED_TRACE(value);
        TFormSettings s;
        s.auth = value;
        s.enc = 5 - value;
        WriteFormSettings(file, s, false);
        EXPECT_THAT(ReadBytes(file), HasSubstr("\nauth=" + std::to_string(value) +
                                               "\nenc=" + std::to_string(5 - value) + "\n"));
        const TFormSettings read = ReadFormSettings(file);
        EXPECT_EQ(read.auth, value);
        EXPECT_EQ(read.enc, 5 - value);
    }
}

// A file written before the lists grew holds "auth" and "enc" as 0 or 1 and reads the same.
TEST(FormSettingsTest, FileOfTheTwoEntryListsReadsTheSame) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    for (const auto& [auth, enc] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 1}}) {
        SCOPED_TRACE(std::to_string(auth) + "/" + std::to_string(enc));
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            << "[snmp]\nversion=2\nauth=" << auth << "\nenc=" << enc << "\ncontext=c\n";
        const TFormSettings read = ReadFormSettings(file);
        EXPECT_EQ(read.auth, auth);
        EXPECT_EQ(read.enc, enc);
        EXPECT_EQ(read.version, 2);
    }
}

TEST(FormSettingsTest, NoCheckedRequestWritesNoKindAndReadsTheDefault) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    TFormSettings s = everyKeySet();
    s.kind = std::nullopt;
    WriteFormSettings(file, s, false);
    EXPECT_EQ(TIniText(ReadBytes(file)).Value("request", "kind"), std::nullopt);
    EXPECT_EQ(ReadFormSettings(file).kind, 3);
}

TEST(FormSettingsTest, WritesEveryKeyInItsFixedOrder) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    WriteFormSettings(file, everyKeySet(), true);
    EXPECT_EQ(ReadBytes(file),
              "[device]\n"
              "ip=[fe80::1%eth0]\n"
              "port=11161\n"
              "community= priv=ate; \n"
              "\n"
              "[request]\n"
              "kind=9\n"
              "port=12\n"
              "port64=2147483647\n"
              "oid=1.3.6.1.2.1.1.3.0\n"
              "walkoid=1.3.6.1.2.1.2\n"
              "walkbulk=1\n"
              "timeout=30\n"
              "oidlib=/home/ä user/lib [1].oidlib\n"
              "script=/srv/scripts/#run.txt\n"
              "\n"
              "[local]\n"
              "bindip=3\n"
              "\n"
              "[snmp]\n"
              "version=2\n"
              "auth=1\n"
              "enc=1\n"
              "pass=pa ss=wörd\n"
              "key=;key\n"
              "context=ctx-€\n");
}

TEST(FormSettingsTest, KeptPassPhraseLinesAreWrittenUnchangedInTheirPlaces) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    const TStoredPassPhraseLines kept{"  PASS = old pass\r", "key=old;key"};
    WriteFormSettings(file, TFormSettings{}, false, kept);
    EXPECT_THAT(ReadBytes(file), HasSubstr("enc=0\n  PASS = old pass\r\nkey=old;key\ncontext=\n"));
    EXPECT_EQ(ReadStoredPassPhraseLines(file), kept);

    TStoredPassPhraseLines onlyKey{std::nullopt, "key=k"};
    WriteFormSettings(file, TFormSettings{}, false, onlyKey);
    EXPECT_THAT(ReadBytes(file), HasSubstr("enc=0\nkey=k\ncontext=\n"));
    EXPECT_EQ(ReadStoredPassPhraseLines(file), onlyKey);
}

TEST(FormSettingsTest, ALineBreakInAValueCannotForgeOtherKeys) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    TFormSettings s;
    s.community = "a\npass=forged\r\n[local]\nbindip=9";
    WriteFormSettings(file, s, false);
    const TFormSettings read = ReadFormSettings(file);
    EXPECT_EQ(read.community, "a pass=forged  [local] bindip=9");
    EXPECT_EQ(read.authPass, "");
    EXPECT_EQ(read.bindIp, 0);
}

struct TIntegerKey {
    const char* section;
    const char* key;
    std::function<long long(const TFormSettings&)> get;
    long long defaultValue;
};

TEST(FormSettingsTest, IntegerKeysReadDecimalNumbersAndOtherwiseTheirDefault) {
    const TIntegerKey keys[] = {
        {"device", "port", [](const TFormSettings& s) { return s.port; }, 161},
        {"request", "kind", [](const TFormSettings& s) { return *s.kind; }, 3},
        {"request", "port", [](const TFormSettings& s) { return s.counter32Index; }, 1},
        {"request", "port64", [](const TFormSettings& s) { return s.counter64Index; }, 1},
        {"request", "timeout", [](const TFormSettings& s) { return s.timeout; }, 2},
        {"local", "bindip", [](const TFormSettings& s) { return s.bindIp; }, 0},
        {"snmp", "version", [](const TFormSettings& s) { return s.version; }, 0},
        {"snmp", "auth", [](const TFormSettings& s) { return s.auth; }, 0},
        {"snmp", "enc", [](const TFormSettings& s) { return s.enc; }, 0},
    };
    const struct {
        const char* text;
        std::optional<long long> number;  // nullopt: the key's default
    } values[] = {
        {"42", 42},
        {" 42 ", 42},
        {"-7", -7},
        {"+5", 5},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483648LL},
        {"2147483648", {}},
        {"", {}},
        {"abc", {}},
        {"12abc", {}},
        {"0x10", {}},
        {"1.5", {}},
        {"1 2", {}},
        {"99999999999999999999", {}},
    };
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    for (const TIntegerKey& key : keys) {
        for (const auto& value : values) {
            SCOPED_TRACE(std::string(key.section) + " " + key.key + "=" + value.text);
            WriteBytes(file,
                       std::string("[") + key.section + "]\n" + key.key + "=" + value.text + "\n");
            EXPECT_EQ(key.get(ReadFormSettings(file)), value.number.value_or(key.defaultValue));
        }
    }
}

TEST(FormSettingsTest, WalkBulkIsOnForEveryNumberButZero) {
    const struct {
        std::optional<std::string> text;  // nullopt: no such line
        bool on;
    } values[] = {{"1", true}, {"0", false},   {" 7 ", true},  {"-1", true},
                  {"", false}, {"yes", false}, {"1.0", false}, {std::nullopt, false}};
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    for (const auto& value : values) {
        SCOPED_TRACE(value.text.value_or("(none)"));
        WriteBytes(file, "[request]\nwalkoid=1.3\n" +
                             (value.text ? "walkbulk=" + *value.text + "\n" : std::string()));
        EXPECT_EQ(ReadFormSettings(file).walkBulk, value.on);
    }
    TFormSettings off;
    off.walkBulk = false;
    WriteFormSettings(file, off, false);
    EXPECT_THAT(ReadBytes(file), HasSubstr("\nwalkbulk=0\n"));
}

TEST(FormSettingsTest, OutOfRangeListPositionsAreReadAsTheyStand) {
    // Which entry they select is the window's business; the file gives the raw number.
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    WriteBytes(file, "[local]\nbindip=3\n[snmp]\nversion=7\n[request]\nkind=12\n");
    const TFormSettings s = ReadFormSettings(file);
    EXPECT_EQ(s.bindIp, 3);
    EXPECT_EQ(s.version, 7);
    EXPECT_EQ(s.kind, 12);
}

TEST(FormSettingsTest, TheFileGetsModeSixHundredWhateverUmaskAndOldModeSay) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    WriteBytes(file, "[device]\nip=old\n");
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    const mode_t oldMask = ::umask(0);
    WriteFormSettings(file, TFormSettings{}, false);
    ::umask(oldMask);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST(FormSettingsTest, AReaderOfTheOldFileKeepsSeeingItWholeWhileTheNewOneReplacesIt) {
    // Written in place, the old file would be truncated under the reader's feet.
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    const std::string oldBytes = "[device]\nip=old.example\nport=1161\n";
    WriteBytes(file, oldBytes);
    std::ifstream reader(file, std::ios::binary);
    ASSERT_TRUE(reader);

    TFormSettings s;
    s.ip = "new.example";
    WriteFormSettings(file, s, false);

    const std::string seen((std::istreambuf_iterator<char>(reader)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(seen, oldBytes);
    EXPECT_EQ(ReadFormSettings(file).ip, "new.example");
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"snmpwex.ini"});
}

TEST(FormSettingsTest, AnUnwritableFolderThrowsAReadableErrorAndLeavesTheOldFile) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    const std::string oldBytes = "[device]\nip=old.example\n";
    WriteBytes(file, oldBytes);
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0555), 0);
    {
        TWithoutRootRights notRoot;
        try {
            WriteFormSettings(file, everyKeySet(), false);
            ADD_FAILURE() << "no error for an unwritable folder";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(file.string()));
            EXPECT_THAT(e.what(), HasSubstr("Permission denied"));
        }
    }
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    EXPECT_EQ(ReadBytes(file), oldBytes);
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"snmpwex.ini"});
}

// Limits the size of files this process writes (a full disk in small), signals ignored so
// that write() fails instead of the process ending.
class TFileSizeLimit {
  public:
    explicit TFileSizeLimit(rlim_t aBytes) {
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        FOldSignal = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FOld;
        limit.rlim_cur = aBytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &FOld);
        ::signal(SIGXFSZ, FOldSignal);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

  private:
    rlimit FOld{};
    sighandler_t FOldSignal{};
};

TEST(FormSettingsTest, AWriteThatFailsHalfWayLeavesTheOldFileAndNoPieces) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    const std::string oldBytes = "[device]\nip=old.example\n";
    WriteBytes(file, oldBytes);
    {
        TFileSizeLimit limit(40);
        EXPECT_THROW(WriteFormSettings(file, everyKeySet(), false), std::runtime_error);
    }
    EXPECT_EQ(ReadBytes(file), oldBytes);
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"snmpwex.ini"});
}

TEST(FormSettingsTest, AMissingFolderThrowsAndCreatesNothing) {
    TTempFolder folder;
    const auto file = folder.Path() / "gone" / "snmpwex.ini";
    EXPECT_THROW(WriteFormSettings(file, TFormSettings{}, false), std::runtime_error);
    EXPECT_TRUE(folder.FileNames().empty());
}

TEST(FormSettingsTest, AnUnreadableFileGivesDefaultsButItsPassPhraseLinesCannotBeTakenOver) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    WriteBytes(file, "[device]\nip=10.0.0.1\n[snmp]\npass=p\n");
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
    TWithoutRootRights notRoot;
    EXPECT_EQ(ReadFormSettings(file), TFormSettings{});
    EXPECT_THROW(ReadStoredPassPhraseLines(file), std::runtime_error);
}

TEST(FormSettingsTest, StoredPassPhraseLinesOfAMissingFileAreNone) {
    TTempFolder folder;
    EXPECT_EQ(ReadStoredPassPhraseLines(folder.Path() / "snmpwex.ini"), TStoredPassPhraseLines{});
}

}  // namespace
}  // namespace snmpwex::window
