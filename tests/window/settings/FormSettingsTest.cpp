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
#include <vector>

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

// One row of the lookup table: a name for SCOPED_TRACE, the INI text, the section and key asked
// for, and what Value and Line must return; nullopt in both means the key must not be found.
struct TIniCase {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::optional<std::string> value;
    std::optional<std::string> line;
};

// The cases pin down the lookup rules: section and key names match with surrounding blanks ignored
// and letter case ignored, while a value keeps its own blanks and everything after the first '='.
// For example, "\t Key  =k1" under "  [ SNMP ] " is found for "snmp"/"key" and gives "k1".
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
    // Every row is checked on its own, and SCOPED_TRACE puts the row's name into any failure
    // message.
    for (const TIniCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One parse serves both queries, so Value and Line must agree on which line holds the key.
        const TIniText ini(c.text);
        EXPECT_EQ(ini.Value(c.section, c.key), c.value);
        // Line gives the raw line without its LF but with a trailing CR and any leading
        // indentation, as in "pass=se cret\r" and "\t Key  =k1", so the exact bytes of a
        // hand-edited line can be reproduced.
        EXPECT_EQ(ini.Line(c.section, c.key), c.line);
    }
}

// A writer built without text puts sections in order of their first Set, so [b] comes before [a].
// It keeps a section's keys together even when they are set after another section, which is why
// "three" joins [b]. It separates sections with a blank line and turns each CR and each LF of a
// value into one space, so "x\r\ny" becomes "x  y".
TEST(IniTextTest, WriterGroupsSectionsInOrderOfFirstUseAndFlattensLineBreaks) {
    TIniWriter ini;
    ini.Set("b", "one", "1");
    ini.Set("a", "two", "x\r\ny");
    ini.Set("b", "three", "3");
    EXPECT_EQ(ini.Text(), "[b]\none=1\nthree=3\n\n[a]\ntwo=x  y\n");
}

// Each case: an existing text, the edits, the text afterwards.
TEST(IniTextTest, WriterEditsAnExistingTextInPlace) {
    // One edit: a Set when a value is given, a Remove when it is not, applied in the listed order.
    struct TEdit {
        const char* section;
        const char* key;
        std::optional<std::string> value;  // nullopt: Remove
    };
    const struct {
        const char* name;
        std::string before;
        std::vector<TEdit> edits;
        std::string after;
    } cases[] = {
        {"unknown keys, sections and comments stay where they are",
         "; written by a newer version\n[device]\nip=1\nlabel=core switch\n\n[charts]\nx=1\n"
         "[snmp]\npass=p\n",
         {{"device", "ip", "2"}, {"snmp", "pass", std::nullopt}, {"snmp", "version", "2"}},
         "; written by a newer version\n[device]\nip=2\nlabel=core switch\n\n[charts]\nx=1\n"
         "[snmp]\nversion=2\n"},
        {"a line that holds the value already stays byte for byte",
         "[Device]\r\n  IP = 10.0.0.1\r\nPort=161\r\n",
         {{"device", "ip", " 10.0.0.1"}, {"device", "port", "162"}},
         "[Device]\r\n  IP = 10.0.0.1\r\nport=162\r\n"},
        {"new lines take the text's CR LF line ends",
         "[device]\r\nip=1\r\n",
         {{"device", "port", "161"}, {"snmp", "version", "0"}},
         "[device]\r\nip=1\r\nport=161\r\n\r\n[snmp]\r\nversion=0\r\n"},
        {"a new key goes after the last key of the first such section",
         "[a]\nx=1\n; note\n\n[b]\ny=2\n[a]\nz=3\n",
         {{"a", "w", "4"}},
         "[a]\nx=1\nw=4\n; note\n\n[b]\ny=2\n[a]\nz=3\n"},
        {"later lines of a key set go, in every part of its section",
         "[a]\nx=1\nx=2\n[b]\n[a]\nx=3\n",
         {{"a", "x", "9"}},
         "[a]\nx=9\n[b]\n[a]\n"},
        {"lines before any section and a byte order mark stay",
         "\xEF\xBB\xBFx=1\n[a]\ny=2",
         {{"a", "y", "3"}},
         "\xEF\xBB\xBFx=1\n[a]\ny=3\n"},
    };
    // Each row starts from a fresh writer built on its "before" text, and the whole resulting text
    // is compared, so any moved, lost or added byte fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TIniWriter ini(c.before);
        for (const TEdit& edit : c.edits) {
            // The optional decides between Set and Remove for each edit.
            if (edit.value) {
                ini.Set(edit.section, edit.key, *edit.value);
            } else {
                ini.Remove(edit.section, edit.key);
            }
        }
        // The last row also shows that a final line without a line feed gets one when it is
        // rewritten ("y=2" becomes "y=3\n").
        EXPECT_EQ(ini.Text(), c.after);
    }
}

// A path that does not exist gives the defaults listed here: port 161, community "public", kind 3,
// both counter indexes 1 and timeout 2, with every other field empty, zero or false.
TEST(FormSettingsTest, NoFileGivesEveryDefault) {
    TTempFolder folder;
    // The folder is new and empty, so no file is there; the read must return defaults rather than
    // throw.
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

// "ip" and "port" under [other], and the unknown "name" under [device], must change nothing, so
// the result equals a value-initialized TFormSettings as a whole, including any field not listed
// in the previous test.
TEST(FormSettingsTest, AFileWithOtherKeysOnlyGivesEveryDefault) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    WriteBytes(file, "[other]\nip=1\nport=2\n\n[device]\nname=x\n");
    EXPECT_EQ(ReadFormSettings(file), TFormSettings{});
}

// Every field differs from its default, texts carry what a file could garble.
TFormSettings everyKeySet() {
    // Besides the awkward texts, the IPv6 address brings brackets and '%', and the paths bring
    // non-ASCII letters, blanks, brackets and '#'.
    TFormSettings s;
    s.ip = "[fe80::1%eth0]";
    s.port = 11161;
    s.community = " priv=ate; ";
    s.kind = 9;
    s.counter32Index = 12;
    // 2147483647 is the largest value that the integer test below accepts; 2147483648 already
    // falls back to the default.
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
    // A value that starts with ';' must survive, because only a whole line starting with ';'
    // counts as a comment.
    s.privPass = ";key";
    s.context = "ctx-€";
    return s;
}

// kPassPhrasesInClear writes both pass phrases into the file, so the read-back struct must equal
// the written one in every field.
TEST(FormSettingsTest, EveryKeySurvivesWriteAndRead) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    const TFormSettings written = everyKeySet();
    WriteFormSettings(file, written, kPassPhrasesInClear);
    EXPECT_EQ(ReadFormSettings(file), written);

    // The second write goes over the same file. It brings a negative port, the smallest 32-bit
    // value for bindIp (written as -2147483647 - 1 so the expression stays in int), and kind 0,
    // which must come back as 0 and not as missing.
    TFormSettings negative = written;
    negative.port = -1;
    negative.bindIp = -2147483647 - 1;
    negative.kind = 0;
    WriteFormSettings(file, negative, kPassPhrasesInClear);
    EXPECT_EQ(ReadFormSettings(file), negative);
}

// Without the third argument no pass phrase is written, so only those two fields come back empty.
TEST(FormSettingsTest, WithoutPassPhrasesTheOtherKeysSurviveAndThePhrasesAreNotInTheFile) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    const TFormSettings written = everyKeySet();
    WriteFormSettings(file, written);

    TFormSettings expected = written;
    expected.authPass.clear();
    expected.privPass.clear();
    EXPECT_EQ(ReadFormSettings(file), expected);
    const std::string bytes = ReadBytes(file);
    // Both the phrase itself and any line starting "pass=" or "key=" must be absent; the leading
    // "\n" matches these keys only at a line start.
    EXPECT_THAT(bytes, ::testing::Not(HasSubstr(written.authPass)));
    EXPECT_THAT(bytes, ::testing::Not(HasSubstr("\npass=")));
    EXPECT_THAT(bytes, ::testing::Not(HasSubstr("\nkey=")));
}

// "auth" and "enc" hold the position of the list entry (the window decides what a number
// beyond its lists shows), so every algorithm survives a close and a start.
TEST(FormSettingsTest, AuthAndEncAreWrittenAsTheyStand) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    // The list includes -1 and 7, which lie outside any list, and enc = 5 - value makes the two
    // keys differ in most rounds, e.g. value 2 gives "auth=2" and "enc=3".
    for (const long long value : {0LL, 1LL, 2LL, 3LL, 4LL, 5LL, -1LL, 7LL}) {
        SCOPED_TRACE(value);
        TFormSettings s;
        s.auth = value;
        s.enc = 5 - value;
        WriteFormSettings(file, s);
        // The check also fixes that "enc" directly follows "auth".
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
    // Each pair is written straight into the file, with the binary flag so no line ends are
    // translated and with trunc so each round replaces the last.
    for (const auto& [auth, enc] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 1}}) {
        SCOPED_TRACE(std::to_string(auth) + "/" + std::to_string(enc));
        // The temporary ofstream is closed at the end of the full expression, so its bytes are on
        // disk before the read.
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            << "[snmp]\nversion=2\nauth=" << auth << "\nenc=" << enc << "\ncontext=c\n";
        const TFormSettings read = ReadFormSettings(file);
        EXPECT_EQ(read.auth, auth);
        EXPECT_EQ(read.enc, enc);
        EXPECT_EQ(read.version, 2);
    }
}

// An unset kind means no "kind" line is written at all, and reading that file falls back to the
// default of 3.
TEST(FormSettingsTest, NoCheckedRequestWritesNoKindAndReadsTheDefault) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    TFormSettings s = everyKeySet();
    s.kind = std::nullopt;
    WriteFormSettings(file, s);
    // The file is parsed directly with TIniText, so the check sees the missing line rather than
    // ReadFormSettings' default.
    EXPECT_EQ(TIniText(ReadBytes(file)).Value("request", "kind"), std::nullopt);
    EXPECT_EQ(ReadFormSettings(file).kind, 3);
}

// The exact bytes fix the sections as [device], [request], [local] and [snmp], with a blank line
// between each. In [request], "port" holds counter32Index and "port64" holds counter64Index.
// walkbulk is written as 1, values are never quoted, and with no window place set, no [window]
// section is written.
TEST(FormSettingsTest, WritesEveryKeyInItsFixedOrder) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    WriteFormSettings(file, everyKeySet(), kPassPhrasesInClear);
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

// For each phrase, pplKeep leaves the file's existing line untouched, pplRemove drops it, and
// kPassPhrasesInClear writes the settings' phrase; an empty {} removes both.
TEST(FormSettingsTest, PassPhraseLinesAreKeptInTheirPlacesRemovedOrWrittenAsAsked) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    // The old file uses CR LF line ends and has an indented, upper-case "  PASS = old pass" line,
    // so a kept line must come back byte for byte, including its CR.
    const std::string old = "[snmp]\r\nversion=2\r\n  PASS = old pass\r\nkey=old;key\r\n";
    const struct {
        const char* name;
        TPassPhraseLines lines;
        const char* passLine;  // nullptr: none
        const char* keyLine;
    } cases[] = {
        {"both kept",
         {TPassPhraseLine::pplKeep, TPassPhraseLine::pplKeep},
         "  PASS = old pass\r",
         "key=old;key\r"},
        {"pass removed",
         {TPassPhraseLine::pplRemove, TPassPhraseLine::pplKeep},
         nullptr,
         "key=old;key\r"},
        {"both removed", {}, nullptr, nullptr},
        {"both written", kPassPhrasesInClear, "pass=new pass\r", "key=new key\r"},
    };
    // The settings carry new phrases in every round; in the keep cases the old lines must still be
    // there, so pplKeep ignores them.
    TFormSettings s;
    s.version = 2;
    s.authPass = "new pass";
    s.privPass = "new key";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(file, old);
        WriteFormSettings(file, s, c.lines);
        // Maps the nullptr meaning "none" to nullopt, the form in which ReadStoredPassPhraseLines
        // reports a missing line.
        const auto line = [](const char* aLine) {
            return aLine != nullptr ? std::optional<std::string>(aLine) : std::nullopt;
        };
        EXPECT_EQ(ReadStoredPassPhraseLines(file),
                  (TStoredPassPhraseLines{line(c.passLine), line(c.keyLine)}));
        // Every line keeps the file's own CR LF line end.
        const std::string bytes = ReadBytes(file);
        // Steps through every LF, including those of lines the writer added or rewrote, and checks
        // that the byte before it is a CR.
        for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
            EXPECT_EQ(bytes[at - 1], '\r') << bytes;
        }
    }
}

// A newer version's keys and sections survive a rewrite by this one, in their places.
TEST(FormSettingsTest, RewritingKeepsKeysAndSectionsOfANewerVersionInPlace) {
    // The file holds a key ("label"), a section ([charts]) and a request key ("retries") that this
    // reader does not know.
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    WriteBytes(file,
               "[device]\nip=10.0.0.1\nlabel=core switch\nport=161\n\n"
               "[charts]\ncolour=blue\nwindow=60\n\n"
               "[request]\nkind=4\nretries=3\ntimeout=2\n");
    TFormSettings s = everyKeySet();
    // A set place makes the writer append a [window] section, after a blank line, behind
    // everything else.
    s.place = TWindowPlace{10, 20, 1300, 763};
    WriteFormSettings(file, s);
    // The place is part of the comparison, so x, y, width and height must round-trip too.
    EXPECT_EQ(ReadFormSettings(file), [&] {
        TFormSettings expected = s;
        expected.authPass.clear();
        expected.privPass.clear();
        return expected;
    }());
    const std::string bytes = ReadBytes(file);
    // "ip" and "port" are rewritten on their own lines, and "label" stays between them.
    EXPECT_THAT(bytes, HasSubstr("[device]\nip=[fe80::1%eth0]\nlabel=core switch\nport=11161\n"));
    // [charts] stays between [device] and [request], and "kind" and "timeout" are replaced in
    // place around the kept "retries".
    EXPECT_THAT(bytes, HasSubstr("\n[charts]\ncolour=blue\nwindow=60\n\n[request]\nkind=9\n"
                                 "retries=3\ntimeout=30\n"));
    EXPECT_THAT(bytes, HasSubstr("\n\n[window]\nx=10\ny=20\nwidth=1300\nheight=763\n"));
    const TIniText text(bytes);
    EXPECT_EQ(text.Value("charts", "colour"), "blue");
    EXPECT_EQ(text.Value("request", "retries"), "3");
}

// A place is read only when all four of x, y, width and height parse. A missing height, a width of
// 0 or a non-numeric x gives no place, while a negative x, such as -1200, is accepted.
TEST(FormSettingsTest, TheWindowsPlaceNeedsAllFourNumbers) {
    const struct {
        const char* text;
        std::optional<TWindowPlace> place;
    } cases[] = {
        {"x=1\ny=2\nwidth=1300\nheight=700\n", TWindowPlace{1, 2, 1300, 700}},
        {"x=-1200\ny=0\nwidth=900\nheight=800\n", TWindowPlace{-1200, 0, 900, 800}},
        {"x=1\ny=2\nwidth=1300\n", std::nullopt},
        {"x=1\ny=2\nwidth=0\nheight=700\n", std::nullopt},
        {"x=a\ny=2\nwidth=10\nheight=700\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // This overload of ReadFormSettings reads from parsed text, so no file is involved.
        EXPECT_EQ(ReadFormSettings(TIniText(std::string("[window]\n") + c.text)).place, c.place);
    }
}

// Each CR and each LF of the value becomes one space: "\r\n" turns into two spaces. So the value
// stays on one line, no "pass" line or [local] section appears, and authPass and bindIp keep their
// defaults.
TEST(FormSettingsTest, ALineBreakInAValueCannotForgeOtherKeys) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    TFormSettings s;
    s.community = "a\npass=forged\r\n[local]\nbindip=9";
    WriteFormSettings(file, s);
    const TFormSettings read = ReadFormSettings(file);
    EXPECT_EQ(read.community, "a pass=forged  [local] bindip=9");
    EXPECT_EQ(read.authPass, "");
    EXPECT_EQ(read.bindIp, 0);
}

// One integer key: where it lives, a getter that picks the matching field out of the read
// settings, and the default to expect when its text is rejected.
struct TIntegerKey {
    const char* section;
    const char* key;
    std::function<long long(const TFormSettings&)> get;
    long long defaultValue;
};

TEST(FormSettingsTest, IntegerKeysReadDecimalNumbersAndOtherwiseTheirDefault) {
    // "request"/"port" maps to counter32Index, and the kind getter dereferences the optional,
    // which is safe here because reading always fills kind.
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
    // Accepted: an optional sign and surrounding blanks, within the 32-bit signed range. Empty
    // text, letters, trailing text, hex, decimals, an inner blank and any value beyond that range
    // fall back to the key's default.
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
            // Each file holds just one section with one line, so no other key can affect the
            // result.
            WriteBytes(file,
                       std::string("[") + key.section + "]\n" + key.key + "=" + value.text + "\n");
            // value_or stands in the key's default for rejected text; for example, "0x10" under
            // timeout must read as 2.
            EXPECT_EQ(key.get(ReadFormSettings(file)), value.number.value_or(key.defaultValue));
        }
    }
}

// Any text that reads as an integer other than 0 turns walkbulk on, including " 7 " and "-1".
// Empty text, "yes", "1.0" or no line at all leave it off.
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
        // The walkoid line is written in every round so that [request] exists even when walkbulk
        // is missing.
        WriteBytes(file, "[request]\nwalkoid=1.3\n" +
                             (value.text ? "walkbulk=" + *value.text + "\n" : std::string()));
        EXPECT_EQ(ReadFormSettings(file).walkBulk, value.on);
    }
    // False is written as an explicit "walkbulk=0" and not left out.
    TFormSettings off;
    off.walkBulk = false;
    WriteFormSettings(file, off);
    EXPECT_THAT(ReadBytes(file), HasSubstr("\nwalkbulk=0\n"));
}

TEST(FormSettingsTest, OutOfRangeListPositionsAreReadAsTheyStand) {
    // Which entry they select is the window's business; the file gives the raw number.
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    // The sections appear in an order unlike the writer's, which must not matter when reading.
    WriteBytes(file, "[local]\nbindip=3\n[snmp]\nversion=7\n[request]\nkind=12\n");
    const TFormSettings s = ReadFormSettings(file);
    EXPECT_EQ(s.bindIp, 3);
    EXPECT_EQ(s.version, 7);
    EXPECT_EQ(s.kind, 12);
}

// The existing file has mode 0644 and the umask is cleared, so neither can be what yields the
// expected 0600.
TEST(FormSettingsTest, TheFileGetsModeSixHundredWhateverUmaskAndOldModeSay) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    WriteBytes(file, "[device]\nip=old\n");
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    // umask returns the previous mask, which is put back right after the write so later tests keep
    // it.
    const mode_t oldMask = ::umask(0);
    WriteFormSettings(file, TFormSettings{});
    ::umask(oldMask);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits from
    // st_mode.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST(FormSettingsTest, AReaderOfTheOldFileKeepsSeeingItWholeWhileTheNewOneReplacesIt) {
    // Written in place, the old file would be truncated under the reader's feet.
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    const std::string oldBytes = "[device]\nip=old.example\nport=1161\n";
    WriteBytes(file, oldBytes);
    // The stream is opened on the old file before the write and has read nothing yet.
    std::ifstream reader(file, std::ios::binary);
    ASSERT_TRUE(reader);

    TFormSettings s;
    s.ip = "new.example";
    WriteFormSettings(file, s);

    // The reader goes on reading from the file it opened, which must still hold exactly the old
    // bytes after the replacement.
    const std::string seen((std::istreambuf_iterator<char>(reader)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(seen, oldBytes);
    EXPECT_EQ(ReadFormSettings(file).ip, "new.example");
    // Only the settings file is left in the folder, so no temporary file remains after a
    // successful write.
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"snmpwex.ini"});
}

// The folder becomes read-only with 0555, while the file itself stays writable, so the write must
// fail when it tries to add anything to the folder.
TEST(FormSettingsTest, AnUnwritableFolderThrowsAReadableErrorAndLeavesTheOldFile) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    const std::string oldBytes = "[device]\nip=old.example\n";
    WriteBytes(file, oldBytes);
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0555), 0);
    {
        TWithoutRootRights notRoot;
        try {
            WriteFormSettings(file, everyKeySet());
            ADD_FAILURE() << "no error for an unwritable folder";
        } catch (const std::runtime_error& e) {
            // The message must name the file's path and carry the system's text for the error,
            // "Permission denied".
            EXPECT_THAT(e.what(), HasSubstr(file.string()));
            EXPECT_THAT(e.what(), HasSubstr("Permission denied"));
        }
    }
    // Write rights come back before the checks.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    EXPECT_EQ(ReadBytes(file), oldBytes);
    // Nothing besides the old file remains in the folder after the failure.
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"snmpwex.ini"});
}

// Limits the size of files this process writes (a full disk in small), signals ignored so
// that write() fails instead of the process ending.
class TFileSizeLimit {
  public:
    // Keeps the current limit and SIGXFSZ handler and lowers only the soft limit, leaving the hard
    // limit as it was; a write past the limit then fails with EFBIG.
    explicit TFileSizeLimit(rlim_t aBytes) {
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        FOldSignal = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FOld;
        limit.rlim_cur = aBytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts back both the old limit and the old handler when the scope ends.
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &FOld);
        ::signal(SIGXFSZ, FOldSignal);
    }
    // A copy would restore the saved limit and handler a second time, so copying is disabled.
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

  private:
    // The limit as it was before the constructor, restored by the destructor.
    rlimit FOld{};
    // The SIGXFSZ handler that was in place before SIG_IGN was set.
    sighandler_t FOldSignal{};
};

// 40 bytes is far less than the full text of everyKeySet, which runs to over 300 bytes, so the
// write stops partway through.
TEST(FormSettingsTest, AWriteThatFailsHalfWayLeavesTheOldFileAndNoPieces) {
    TTempFolder folder;
    const auto file = folder.Path() / "snmpwex.ini";
    const std::string oldBytes = "[device]\nip=old.example\n";
    WriteBytes(file, oldBytes);
    {
        // The scope lifts the limit and restores the handler before the old file is checked.
        TFileSizeLimit limit(40);
        EXPECT_THROW(WriteFormSettings(file, everyKeySet()), std::runtime_error);
    }
    EXPECT_EQ(ReadBytes(file), oldBytes);
    // No piece of the broken write is left beside the old file.
    EXPECT_EQ(folder.FileNames(), std::vector<std::string>{"snmpwex.ini"});
}

// The parent folder "gone" does not exist; the writer must throw and must not create the folder or
// any file.
TEST(FormSettingsTest, AMissingFolderThrowsAndCreatesNothing) {
    TTempFolder folder;
    const auto file = folder.Path() / "gone" / "snmpwex.ini";
    EXPECT_THROW(WriteFormSettings(file, TFormSettings{}), std::runtime_error);
    EXPECT_TRUE(folder.FileNames().empty());
}

// The file has mode 0 and cannot be opened. ReadFormSettings gives the defaults, but
// ReadStoredPassPhraseLines throws instead of reporting "no lines", which it does only for a
// missing file.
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

// A missing file gives no pass line and no key line, and no exception.
TEST(FormSettingsTest, StoredPassPhraseLinesOfAMissingFileAreNone) {
    TTempFolder folder;
    EXPECT_EQ(ReadStoredPassPhraseLines(folder.Path() / "snmpwex.ini"), TStoredPassPhraseLines{});
}

}  // namespace
}  // namespace snmpwex::window
