// The request kind table against what outlives a program run: the numbers settings files keep,
// the words scripts pass on the command line.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/RequestKindTable.h"
#include "app/RunnerSettings.h"
#include "app/window/settings/FormSettings.h"

namespace snmpwex {
namespace {

// Settings files written by every earlier version hold these numbers; command lines in users'
// scripts hold these words.
struct StoredKind {
    // The number that settings files hold for the kind.
    int stored;
    TRequestKind kind;
    // The command-line word for the kind, matched exactly as written.
    const char* word;
};
constexpr StoredKind kStoredKinds[] = {
    {1, TRequestKind::rkCounter32, "counter32"},
    {2, TRequestKind::rkCounter64, "counter64"},
    {3, TRequestKind::rkCustomOid, "get"},
    {4, TRequestKind::rkUptime, "uptime"},
    {5, TRequestKind::rkScanInterfaces, "interfaces"},
    {6, TRequestKind::rkOidLib, "oidlib"},
    {7, TRequestKind::rkWalk, "walk"},
    {8, TRequestKind::rkScript, "script"},
    {9, TRequestKind::rkMultigetTest, "multiget"},
    {10, TRequestKind::rkDiagnoseV3, "diagnose"},
};

TEST(RequestKindTable, StoredNumbersAndWordsStayWhatFilesAndScriptsHold) {
    // Equal sizes mean the table has no kind beyond the ten listed here, so the loop below covers
    // every row.
    EXPECT_EQ(RequestKindTable().size(), std::size(kStoredKinds));
    for (const StoredKind& expected : kStoredKinds) {
        EXPECT_EQ(RequestKindOfStored(expected.stored), expected.kind) << expected.stored;
        const TRequestKindEntry& entry = RequestKindEntry(expected.kind);
        EXPECT_EQ(entry.storedKind, expected.stored) << expected.word;
        EXPECT_EQ(entry.cliWord, expected.word);
        // The word lookup must return the table's own entry, not a copy, so the address is
        // compared.
        EXPECT_EQ(RequestKindOfWord(expected.word), &entry);
    }
    // Zero, a negative number, one past the last stored number, and a value beyond the range of
    // int all have to give no kind.
    for (const long long unknown : {0LL, -1LL, 11LL, 1LL << 40}) {
        EXPECT_EQ(RequestKindOfStored(unknown), std::nullopt) << unknown;
    }
    // Word lookup is case-sensitive, and an empty word matches nothing.
    EXPECT_EQ(RequestKindOfWord("Walk"), nullptr);
    EXPECT_EQ(RequestKindOfWord(""), nullptr);
    // A file without "kind" selects what the settings library reads as its default.
    EXPECT_EQ(RequestKindOfStored(window::kStoredKindWhenMissing), TRequestKind::rkCustomOid);
}

TEST(RequestKindTable, EveryRowIsCompleteAndUnique) {
    std::set<TRequestKind> kinds;
    std::set<std::string_view> words;
    std::set<std::string_view> labels;
    for (const TRequestKindEntry& entry : RequestKindTable()) {
        SCOPED_TRACE(std::string(entry.cliWord));
        // A false result from insert means an earlier row had the same kind, word or label.
        EXPECT_TRUE(kinds.insert(entry.kind).second);
        EXPECT_TRUE(words.insert(entry.cliWord).second);
        EXPECT_TRUE(labels.insert(entry.windowLabel).second);
        EXPECT_NE(entry.run, nullptr);
        EXPECT_FALSE(entry.help.empty());
        // The argument lands in exactly the setting its kind needs.
        const TRequestArgument argument = entry.argument;
        // An index argument must have an index setting and nothing else. An OID or file argument
        // must have a text setting, and only a file argument has a file filter. Only a kind
        // without an argument has no argument name.
        EXPECT_EQ(entry.indexSetting != nullptr, argument == TRequestArgument::argInterfaceIndex);
        EXPECT_EQ(entry.textSetting != nullptr,
                  argument == TRequestArgument::argOid || argument == TRequestArgument::argFile);
        EXPECT_EQ(!entry.fileFilter.empty(), argument == TRequestArgument::argFile);
        EXPECT_EQ(ArgumentName(argument).empty(), argument == TRequestArgument::argNone);
    }
}

TEST(RequestKindTable, ArgumentsFillTheSettingTheirRequestReads) {
    TRunnerSettings s;
    for (const TRequestKindEntry& entry : RequestKindTable()) {
        if (entry.indexSetting != nullptr) {
            // Adding 40 to the stored number gives each index setting a distinct value. For
            // example, counter32 (stored 1) gets 41, and multiget (stored 9) gets 49.
            s.*entry.indexSetting = 40 + entry.storedKind;
        } else if (entry.textSetting != nullptr) {
            // Writing the row's own word shows which row filled which text setting.
            s.*entry.textSetting = std::string(entry.cliWord);
        }
    }
    EXPECT_EQ(s.counter32Index, 41);
    EXPECT_EQ(s.counter64Index, 42);
    EXPECT_EQ(s.multigetIndex, 49);
    EXPECT_EQ(s.customOid, "get");
    EXPECT_EQ(s.walkOid, "walk");
    EXPECT_EQ(s.oidLibFile, "oidlib");
    EXPECT_EQ(s.scriptFile, "script");
}

}  // namespace
}  // namespace snmpwex
