// The views beside the log, fed with records through the window's runner host from a thread
// of their own as the runner gives them: the interface table (state wording, sorting by a
// click on a header, copying), the pick lists of the index spins, and the traffic chart
// (rounds in, gaps, the kept hour, clearing when what is read changes). Offscreen platform.
#include <cmath>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "app/window/InterfacePickList.h"
#include "app/window/InterfaceTable.h"
#include "app/window/TestController.h"
#include "app/window/TrafficChart.h"
#include "app/window/WindowHost.h"
#include "tests/window/WindowTestSupport.h"

namespace snmpwex::window {
namespace {

using test::ShownWindow;
using test::WaitUntil;

// One interface row as the scan writes it; an empty value leaves the field out.
struct FedRow {
    std::string index, name, alias, description, admin, oper, speed, inOctets, outOctets;
};

TResultRecord RowRecord(const FedRow& aRow) {
    TResultRecord record(TRecordKind::rkRow);
    record.Text("table", "interfaces");
    auto number = [&](const char* aKey, const std::string& aValue) {
        if (!aValue.empty()) {
            record.Number(aKey, aValue);
        }
    };
    auto text = [&](const char* aKey, const std::string& aValue) {
        if (!aValue.empty()) {
            record.Text(aKey, aValue);
        }
    };
    number("index", aRow.index);
    text("name", aRow.name);
    text("alias", aRow.alias);
    text("description", aRow.description);
    text("admin", aRow.admin);
    text("oper", aRow.oper);
    number("speed_bps", aRow.speed);
    number("in_octets", aRow.inOctets);
    number("out_octets", aRow.outOctets);
    number("in_errors", "0");
    number("out_errors", "0");
    return record;
}

// A round of traffic: rates, or a reason for none when aNoRate is set.
TResultRecord RateRecord(int aIndex, long long aRound, double aIn, double aOut,
                         const char* aNoRate = nullptr) {
    TResultRecord record(TRecordKind::rkValue);
    record.Text("series", "traffic")
        .Number("index", std::to_string(aIndex))
        .Number("round", std::to_string(aRound));
    if (aNoRate != nullptr) {
        record.Text("no_rate", aNoRate);
    } else {
        record.Number("in_bps", QString::number(aIn, 'f', 0).toStdString())
            .Number("out_bps", QString::number(aOut, 'f', 0).toStdString());
    }
    return record;
}

void Feed(ShownWindow& aWindow, const std::vector<TResultRecord>& aRecords) {
    test::FeedRecords(aWindow, aRecords);
}

// A sample switch: admin-down and oper-down ports, one without a link below it, names whose
// numbers sort wrongly as text, counters beyond 32 bits and a row without its counters.
const std::vector<FedRow> kSwitch{
    {"10", "Gi1/0/10", "uplink", "GigabitEthernet1/0/10", "up", "up", "1000000000",
     "18446744073709551615", "5"},
    {"2", "Gi1/0/2", "", "GigabitEthernet1/0/2", "down", "down", "1000000000", "900", "7"},
    {"9", "Gi1/0/9", "printer", "GigabitEthernet1/0/9", "up", "down", "100000000", "10", "8"},
    {"1001", "Vl1", "", "Vlan1", "up", "lowerLayerDown", "", "", ""},
    {"3", "Gi1/0/3", "", "GigabitEthernet1/0/3", "up", "dormant", "10000000000", "4294967296", "9"},
};

std::vector<TResultRecord> Records(const std::vector<FedRow>& aRows) {
    std::vector<TResultRecord> records;
    for (const FedRow& row : aRows) {
        records.push_back(RowRecord(row));
    }
    return records;
}

TInterfaceTableView& Table(ShownWindow& aWindow) {
    return *aWindow.controls().interfaces->View();
}

// The shown column aColumn, top to bottom.
std::vector<std::string> Column(const QTableView& aView, int aColumn) {
    std::vector<std::string> cells;
    for (int row = 0; row < aView.model()->rowCount(); ++row) {
        cells.push_back(aView.model()->index(row, aColumn).data().toString().toStdString());
    }
    return cells;
}

void ClickHeader(QTableView& aView, int aColumn) {
    QHeaderView* header = aView.horizontalHeader();
    aView.scrollTo(aView.model()->index(0, aColumn));
    const int x = header->sectionViewportPosition(aColumn) + header->sectionSize(aColumn) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(),
                      QPoint(x, header->height() / 2));
}

void ShowTab(ShownWindow& aWindow, QWidget* aTab) {
    QTabWidget* tabs = aWindow.controls().results;
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::KeyboardModifiers(),
                      bar->tabRect(tabs->indexOf(aTab)).center());
    ASSERT_EQ(tabs->currentWidget(), aTab);
}

// The window on SNMP v2c, where the 64-bit counters can be picked.
TFormSettings Version2c() {
    TFormSettings settings;
    settings.version = 1;
    return settings;
}

// Presses Start for aKind with an empty device address: the test ends at once, but the
// window sees it start as it would any other.
void StartWithoutDevice(ShownWindow& aWindow, TRequestKind aKind) {
    test::Click(aWindow.controls().Request(aKind).button);
    ASSERT_TRUE(aWindow.controls().Request(aKind).button->isChecked());
    ASSERT_TRUE(aWindow.RunTest());
}

// --- the interface table ----------------------------------------------------------------------

TEST(InterfaceTableTest, StateTellsDisabledFromNotConnected) {
    struct Case {
        const char* admin;
        const char* oper;
        const char* state;
    };
    const Case cases[] = {
        {"up", "up", "up"},
        {"down", "down", "disabled"},
        // Switched off, whatever the link says.
        {"down", "up", "disabled"},
        {"up", "down", "not connected"},
        {"up", "lowerLayerDown", "not connected (lower layer down)"},
        {"up", "dormant", "dormant"},
        {"up", "notPresent", "not present"},
        {"up", "unknown", "unknown"},
        {"testing", "testing", "testing"},
        {"testing", "down", "testing (admin)"},
        {"", "down", "not connected"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InterfaceStateText(c.admin, c.oper).toStdString(), c.state)
            << c.admin << "/" << c.oper;
    }
}

TEST(InterfaceTableTest, RowsShowAsTheRecordsGiveThemAndOnlyInterfaceRowsCount) {
    ShownWindow w;
    std::vector<TResultRecord> records = Records(kSwitch);
    // Rows of other tables and values are not interfaces.
    records.push_back(
        TResultRecord(TRecordKind::rkRow).Text("table", "oidlib").Number("index", "4"));
    records.push_back(
        TResultRecord(TRecordKind::rkValue).Text("oid", "1.3.6.1").Number("index", "5"));
    Feed(w, records);
    const QTableView& view = Table(w);
    ASSERT_EQ(view.model()->rowCount(), 5);
    using M = TInterfaceTableModel;
    // Scan order until a header is clicked.
    EXPECT_EQ(Column(view, M::colIndex), (std::vector<std::string>{"10", "2", "9", "1001", "3"}));
    EXPECT_EQ(Column(view, M::colState),
              (std::vector<std::string>{"up", "disabled", "not connected",
                                        "not connected (lower layer down)", "dormant"}));
    EXPECT_EQ(Column(view, M::colSpeed),
              (std::vector<std::string>{"1 Gbit/s", "1 Gbit/s", "100 Mbit/s", "", "10 Gbit/s"}));
    // 64-bit counters keep every digit.
    EXPECT_EQ(Column(view, M::colInOctets),
              (std::vector<std::string>{"18446744073709551615", "900", "10", "", "4294967296"}));
    EXPECT_EQ(Column(view, M::colAlias),
              (std::vector<std::string>{"uplink", "", "printer", "", ""}));
    // A disabled port is greyed out as a whole, a port without a link is marked in its state.
    const QAbstractItemModel& m = *view.model();
    EXPECT_TRUE(m.index(1, M::colName).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(m.index(2, M::colName).data(Qt::ForegroundRole).isValid());
    EXPECT_TRUE(m.index(2, M::colState).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(m.index(1, M::colState).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(m.index(0, M::colState).data(Qt::BackgroundRole).isValid());
}

TEST(InterfaceTableTest, AClickOnAHeaderSortsNumbersByValueAndNamesNaturally) {
    ShownWindow w;
    Feed(w, Records(kSwitch));
    ShowTab(w, w.controls().interfaces);
    QTableView& view = Table(w);
    using M = TInterfaceTableModel;
    struct Case {
        int column;
        int clicks;
        std::vector<std::string> indexes;  // the Index column after the clicks
    };
    const Case cases[] = {
        // As text "1001" < "2" < "3" < "9" < "10" would fail these.
        {M::colIndex, 1, {"2", "3", "9", "10", "1001"}},
        {M::colIndex, 1, {"1001", "10", "9", "3", "2"}},
        // A missing value first, then by value beyond 2^63.
        {M::colInOctets, 1, {"1001", "9", "2", "3", "10"}},
        {M::colInOctets, 1, {"10", "3", "2", "9", "1001"}},
        {M::colSpeed, 1, {"1001", "9", "10", "2", "3"}},
        // Gi1/0/2 < Gi1/0/3 < Gi1/0/9 < Gi1/0/10 < Vl1
        {M::colName, 1, {"2", "3", "9", "10", "1001"}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.clicks; ++i) {
            ClickHeader(view, c.column);
        }
        EXPECT_EQ(Column(view, M::colIndex), c.indexes) << "column " << c.column;
    }
    // Rows that arrive while sorted take their place.
    Feed(w, Records({{"4", "Gi1/0/4", "", "", "up", "up", "", "1", "1"}}));
    EXPECT_EQ(Column(view, M::colIndex),
              (std::vector<std::string>{"2", "3", "4", "9", "10", "1001"}));
}

TEST(InterfaceTableTest, CopyGivesTabSeparatedRowsAsShownSelectedOrAll) {
    ShownWindow w;
    Feed(w, Records(kSwitch));
    ShowTab(w, w.controls().interfaces);
    QTableView& view = Table(w);
    ClickHeader(view, TInterfaceTableModel::colIndex);
    const QString header =
        "Index\tName\tAlias\tDescription\tState\tSpeed\tIn octets\tOut octets\tIn errors\t"
        "Out errors\tIn discards\tOut discards";
    const QStringList rows{
        "2\tGi1/0/2\t\tGigabitEthernet1/0/2\tdisabled\t1 Gbit/s\t900\t7\t0\t0\t\t",
        "3\tGi1/0/3\t\tGigabitEthernet1/0/3\tdormant\t10 Gbit/s\t4294967296\t9\t0\t0\t\t",
        "9\tGi1/0/9\tprinter\tGigabitEthernet1/0/9\tnot connected\t100 Mbit/s\t10\t8\t0\t0\t\t",
        "10\tGi1/0/10\tuplink\tGigabitEthernet1/0/10\tup\t1 Gbit/s\t18446744073709551615\t5\t0\t"
        "0\t\t",
        "1001\tVl1\t\tVlan1\tnot connected (lower layer down)\t\t\t\t0\t0\t\t",
    };
    QClipboard* clipboard = QApplication::clipboard();

    // Nothing selected: Ctrl+C copies every row.
    clipboard->clear();
    view.clearSelection();
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text().toStdString(),
              (header + "\n" + rows.join("\n") + "\n").toStdString());

    // Two rows picked with the mouse (a click, then a Ctrl+click): only they, in shown order.
    auto rowCentre = [&](int aRow) {
        return view.visualRect(view.model()->index(aRow, TInterfaceTableModel::colName)).center();
    };
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::KeyboardModifiers(), rowCentre(3));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(1));
    clipboard->clear();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text().toStdString(),
              (header + "\n" + rows[1] + "\n" + rows[3] + "\n").toStdString());

    // The Copy button copies the same.
    clipboard->clear();
    test::Click(w.controls().interfaces->CopyButton());
    EXPECT_EQ(clipboard->text().toStdString(),
              (header + "\n" + rows[1] + "\n" + rows[3] + "\n").toStdString());
}

TEST(InterfaceTableTest, ANewScanClearsTheRowsAndOtherTestsKeepThem) {
    ShownWindow w(Version2c());
    Feed(w, Records(kSwitch));
    StartWithoutDevice(w, TRequestKind::rkUptime);
    EXPECT_EQ(w.window().Interfaces().rowCount(), 5);
    StartWithoutDevice(w, TRequestKind::rkCounter64);
    EXPECT_EQ(w.window().Interfaces().rowCount(), 5);
    StartWithoutDevice(w, TRequestKind::rkScanInterfaces);
    EXPECT_EQ(w.window().Interfaces().rowCount(), 0);
    EXPECT_FALSE(w.controls().Request(TRequestKind::rkCounter32).pick->isEnabled());
}

// --- the pick lists -----------------------------------------------------------------------------

TEST(InterfacePickListTest, PickingAnInterfaceSetsItsIndexAndTheIndexShowsItsInterface) {
    ShownWindow w;
    const TFormControls& c = w.controls();
    for (const TRequestKind kind :
         {TRequestKind::rkCounter32, TRequestKind::rkCounter64, TRequestKind::rkMultigetTest}) {
        // Nothing to pick before a scan.
        EXPECT_FALSE(c.Request(kind).pick->isEnabled());
    }
    std::vector<FedRow> rows = kSwitch;
    // An index a spin cannot hold and a repeated index are not offered.
    rows.push_back({"4294967295", "huge", "", "", "up", "up", "", "", ""});
    rows.push_back({"2", "again", "", "", "up", "up", "", "", ""});
    Feed(w, Records(rows));
    for (const TRequestKind kind :
         {TRequestKind::rkCounter32, TRequestKind::rkCounter64, TRequestKind::rkMultigetTest}) {
        TInterfacePickList* pick = c.Request(kind).pick;
        QSpinBox* spin = c.Request(kind).index;
        ASSERT_TRUE(pick->isEnabled());
        QStringList entries;
        for (int i = 0; i < pick->count(); ++i) {
            entries.append(pick->itemText(i));
        }
        EXPECT_EQ(entries.join("|").toStdString(),
                  "10 — Gi1/0/10 — uplink|2 — Gi1/0/2|9 — Gi1/0/9 — printer|1001 — Vl1|"
                  "3 — Gi1/0/3");
        test::Click(c.Request(kind).button);
        test::Pick(pick, 2);
        EXPECT_EQ(spin->value(), 9);
        test::Pick(pick, 3);
        EXPECT_EQ(spin->value(), 1001);
        // Typing an index shows its interface, or nothing for an index the scan did not find.
        test::TypeInto(spin, "3");
        EXPECT_EQ(pick->currentText().toStdString(), "3 — Gi1/0/3");
        test::TypeInto(spin, "7");
        EXPECT_EQ(pick->currentIndex(), -1);
    }
}

// --- the traffic chart --------------------------------------------------------------------------

using Direction = TTrafficChart::TDirection;

// The chart's lines of one direction as their y values (bit/s), rounded.
std::vector<std::vector<long long>> LineValues(const TTrafficChart& aChart, Direction aDirection) {
    std::vector<std::vector<long long>> lines;
    for (const auto& line : aChart.Lines(aDirection)) {
        auto& values = lines.emplace_back();
        for (const QPointF& point : line) {
            values.push_back(std::llround(point.y()));
        }
    }
    return lines;
}

TEST(TrafficChartTest, RoundsBecomeLinesWithGapsWhereARoundHadNoRateOrNeverCame) {
    ShownWindow w(Version2c());
    StartWithoutDevice(w, TRequestKind::rkCounter64);
    const TTrafficChart& chart = *w.controls().traffic;
    EXPECT_NE(w.controls().results->currentWidget(), w.controls().traffic);
    Feed(w, {RateRecord(1, 2, 1'000'000, 2'000'000), RateRecord(1, 3, 1'500'000, 2'500'000),
             RateRecord(1, 4, 0, 0, "counter went back"), RateRecord(1, 5, 3'000'000, 500'000),
             RateRecord(1, 6, 3'500'000, 600'000),
             // Round 7 never came.
             RateRecord(1, 8, 4'000'000, 700'000),
             // Rounds numbered from 1 again: a new repeat, not the next round.
             RateRecord(1, 2, 5'000'000, 800'000), RateRecord(1, 3, 6'000'000, 900'000)});
    EXPECT_EQ(chart.RoundCount(), 8u);
    using V = std::vector<std::vector<long long>>;
    EXPECT_EQ(
        LineValues(chart, Direction::dirIn),
        (V{{1'000'000, 1'500'000}, {3'000'000, 3'500'000}, {4'000'000}, {5'000'000, 6'000'000}}));
    EXPECT_EQ(LineValues(chart, Direction::dirOut),
              (V{{2'000'000, 2'500'000}, {500'000, 600'000}, {700'000}, {800'000, 900'000}}));
    // The drawing has as many separate pieces: three lines and a point on its own.
    EXPECT_EQ(chart.DrawnLineCount(Direction::dirIn), 4);
    EXPECT_EQ(chart.DrawnLineCount(Direction::dirOut), 4);
    // The axis counts in the unit of the largest rate and reaches above it.
    EXPECT_EQ(chart.AxisUnit().toStdString(), "Mbit/s");
    EXPECT_GE(chart.AxisTop(), 6.0);
    EXPECT_LE(chart.AxisTop(), 10.0);
    // Rounds are placed in the order they were read.
    for (const auto& line : chart.Lines(Direction::dirIn)) {
        for (std::size_t i = 1; i < line.size(); ++i) {
            EXPECT_LE(line[i - 1].x(), line[i].x());
        }
    }
    // The first rate of an empty chart brings the chart into view.
    EXPECT_EQ(w.controls().results->currentWidget(), w.controls().traffic);
}

TEST(TrafficChartTest, KeepsTheLastHourOfOneSecondRoundsAndTheUnitFollowsWhatIsKept) {
    ShownWindow w;
    StartWithoutDevice(w, TRequestKind::rkCounter32);
    const TTrafficChart& chart = *w.controls().traffic;
    // One round of 5 Gbit/s, then a hour and a bit of kbit/s rounds with a gap.
    std::vector<TResultRecord> records{RateRecord(1, 2, 5e9, 1e3)};
    const long long last = 3 + static_cast<long long>(TTrafficChart::kKeptRounds) + 99;
    for (long long round = 3; round <= last; ++round) {
        records.push_back(round == 2000
                              ? RateRecord(1, round, 0, 0, "device restarted")
                              : RateRecord(1, round, 1000.0 * static_cast<double>(round), 2000));
    }
    Feed(w, records);
    EXPECT_EQ(chart.RoundCount(), TTrafficChart::kKeptRounds);
    const auto in = LineValues(chart, Direction::dirIn);
    ASSERT_EQ(in.size(), 2u);
    // The oldest rounds, the 5 Gbit/s one among them, are gone.
    const long long first = last - static_cast<long long>(TTrafficChart::kKeptRounds) + 1;
    EXPECT_EQ(in.front().front(), 1000 * first);
    EXPECT_EQ(in.front().back(), 1000 * 1999);
    EXPECT_EQ(in.back().front(), 1000 * 2001);
    EXPECT_EQ(in.back().back(), 1000 * last);
    EXPECT_EQ(in.front().size() + in.back().size(), TTrafficChart::kKeptRounds - 1);
    EXPECT_EQ(chart.DrawnLineCount(Direction::dirIn), 2);
    EXPECT_EQ(chart.AxisUnit().toStdString(), "Mbit/s");
}

TEST(TrafficChartTest, AnotherRequestDeviceOrInterfaceStartsTheChartAfresh) {
    ShownWindow w(Version2c());
    const TFormControls& c = w.controls();
    const TTrafficChart& chart = *c.traffic;
    const std::vector<TResultRecord> rounds{RateRecord(1, 2, 100, 200), RateRecord(1, 3, 300, 400)};
    struct Step {
        const char* what;
        std::function<void()> change;
        bool cleared;
    };
    const std::vector<Step> steps{
        {"the same request again (the next round of a repeat)", [] {}, false},
        // An address the runner refuses before it sends anything: no device needed.
        {"another device", [&] { test::TypeInto(c.address, "[2001:db8::7"); }, true},
        {"the same device again", [] {}, false},
        {"another interface",
         [&] { test::TypeInto(c.Request(TRequestKind::rkCounter64).index, "5"); }, true},
        {"another request kind", [&] { test::Click(c.Request(TRequestKind::rkCounter32).button); },
         true},
        {"another port", [&] { test::TypeInto(c.port, "1161"); }, true},
    };
    test::Click(c.Request(TRequestKind::rkCounter64).button);
    ASSERT_TRUE(c.Request(TRequestKind::rkCounter64).button->isChecked());
    ASSERT_TRUE(w.RunTest());
    Feed(w, rounds);
    for (const Step& step : steps) {
        step.change();
        const std::size_t before = chart.RoundCount();
        ASSERT_TRUE(w.RunTest()) << step.what;
        EXPECT_EQ(chart.RoundCount(), step.cleared ? 0u : before) << step.what;
        Feed(w, rounds);
    }
    // Rounds of another interface than those shown replace them.
    const std::size_t before = chart.RoundCount();
    ASSERT_GT(before, 0u);
    Feed(w, {RateRecord(8, 2, 100, 200)});
    EXPECT_EQ(chart.RoundCount(), 1u);
    EXPECT_EQ(chart.DrawnLineCount(Direction::dirIn), 1);
    EXPECT_EQ(chart.Index(), 8u);
}

}  // namespace
}  // namespace snmpwex::window
