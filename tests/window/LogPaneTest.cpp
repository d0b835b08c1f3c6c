// The log pane on its own: lines kept exactly (empty ones too), following new lines unless the
// user scrolled up, saving as UTF-8 text.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "app/window/LogPane.h"
#include "tests/window/WindowTestSupport.h"

namespace snmpwex::window {
namespace {

QStringList Numbered(int aFrom, int aCount) {
    QStringList lines;
    for (int i = aFrom; i < aFrom + aCount; ++i) {
        lines.append(QString("line %1 with some text to make it wide enough to scroll").arg(i));
    }
    return lines;
}

TEST(LogPaneTest, KeepsEveryLineAsAppendedEmptyOnesIncluded) {
    const std::vector<std::vector<QStringList>> batches{
        {{""}},
        {{"", ""}},
        {{"a"}, {""}, {"b", ""}},
        {{"----------------------- New Test -----------------------", "x"}, {"", ""}},
    };
    for (const auto& appended : batches) {
        TLogPane pane;
        QStringList all;
        for (const QStringList& batch : appended) {
            pane.AppendLines(batch);
            all += batch;
        }
        EXPECT_EQ(pane.Lines(), all) << all.join('|').toStdString();
        EXPECT_EQ(pane.LineCount(), all.size());
    }
}

// A trace line of several lines (the interface scan writes some) counts and saves as the lines
// it shows, whatever line break it uses.
TEST(LogPaneTest, LinesWithBreaksOfTheirOwnShowAsSeveralLines) {
    TLogPane pane;
    pane.AppendLines({"one\ntwo", "three\r\nfour", "five\rsix"});
    pane.AppendLines({"seven"});
    const QStringList expected{"one", "two", "three", "four", "five", "six", "seven"};
    EXPECT_EQ(pane.Lines(), expected);
    EXPECT_EQ(pane.LineCount(), expected.size());
}

TEST(LogPaneTest, FollowsNewLinesUnlessScrolledUp) {
    TLogPane pane;
    pane.resize(300, 120);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    QScrollBar* bar = pane.verticalScrollBar();
    pane.AppendLines(Numbered(0, 200));
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    bar->setValue(10);
    pane.AppendLines(Numbered(200, 50));
    EXPECT_EQ(bar->value(), 10) << "the user reads further up";

    bar->setValue(bar->maximum());
    const int before = bar->maximum();
    pane.AppendLines(Numbered(250, 50));
    EXPECT_GT(bar->maximum(), before);
    EXPECT_EQ(bar->value(), bar->maximum());

    pane.ClearLog();
    EXPECT_EQ(pane.LineCount(), 0);
    EXPECT_TRUE(pane.Lines().isEmpty());
}

TEST(LogPaneTest, SavesUtf8LinesAndReplacesTheFileOnlyWhenComplete) {
    char pattern[] = "/tmp/snmpwex-logpane-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const std::filesystem::path file = folder / "log.txt";
    {
        std::ofstream old(file);
        old << "old content\n";
    }
    TLogPane pane;
    // Bytes that were not UTF-8 arrive already replaced; the pane writes what it shows.
    pane.AppendLines({"Grüße ✓", "", QString::fromUtf8("bad \xff byte")});
    QString error;
    ASSERT_TRUE(pane.SaveTo(QString::fromStdString(file.string()), error)) << error.toStdString();
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "Grüße ✓\n\nbad \xef\xbf\xbd byte\n");

    EXPECT_FALSE(
        pane.SaveTo(QString::fromStdString((folder / "missing" / "log.txt").string()), error));
    EXPECT_FALSE(error.isEmpty());
    // Nothing but the saved file was left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace snmpwex::window
