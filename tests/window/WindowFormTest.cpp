// The window's controls without a device: design values, the settings record in and out, the
// version rules, field tidying, hints, the SNMPv3 change mark, keyboard, menus and the dialogs
// of bad input (offscreen platform).
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/Runner.h"
#include "app/window/FileField.h"
#include "app/window/FormSettingsBinding.h"
#include "app/window/InterfacePickList.h"
#include "app/window/LogPane.h"
#include "app/window/RequestGroup.h"
#include "app/window/RunnerSettingsReader.h"
#include "app/window/TestController.h"
#include "tests/app/RunnerTestSupport.h"
#include "tests/window/WindowTestSupport.h"

namespace snmpwex::window {
namespace {

using test::ShownWindow;
using test::WaitUntil;

// Drives the main window on the offscreen platform through ShownWindow. ShownWindow is built from
// a stored record or a test::MemoryFormStore plus a setup, and exposes the window, its controls,
// the store's loads and saved records, and the recorded dialogs. ControlState turns every control
// into text entries, and ExpectState compares only the entries a case names, so table-driven cases
// stay short. The tests cover design values and layout, out-of-range stored numbers, saving on
// close, command-line presets and the settings read for a test. They also cover the version rules,
// OID tidying, the SNMPv3 reload mark, shortcuts, menus, dialogs, window placement and widths.
[[maybe_unused]] auto* const gQt = ::testing::AddGlobalTestEnvironment(new test::QtEnvironment);
// Both environments are registered during static initialisation, before the tests run; the
// pointers are kept only so that the registering calls happen.
[[maybe_unused]] auto* const gLibrary =
    ::testing::AddGlobalTestEnvironment(new snmpwex::test::RunnerLibraryEnvironment);

std::string Str(const QString& aText) {
    return aText.toStdString();
}

std::string OnOff(bool aValue) {
    return aValue ? "on" : "off";
}

// Only the value is given; repeatSeconds adds its range separately in ControlState.
std::string Spin(const QSpinBox* aSpin) {
    return std::to_string(aSpin->value());
}

// Every control's state as text: values, checks, enabled states and the label texts that
// change, so tests compare whole windows or the few entries they care about.
std::map<std::string, std::string> ControlState(const TFormControls& c) {
    std::map<std::string, std::string> s;
    // Combo lists are recorded as index:text, so a list with no selection shows as "-1:" (index -1
    // and empty text), which the out-of-range cases expect.
    s["localIp"] = std::to_string(c.localIp->currentIndex()) + ":" + Str(c.localIp->currentText());
    s["address"] = Str(c.address->text());
    s["port"] = Spin(c.port);
    s["ipv4"] = OnOff(c.ipv4->isChecked());
    s["ipv6"] = OnOff(c.ipv6->isChecked());
    s["version"] = std::to_string(c.version->currentIndex()) + ":" + Str(c.version->currentText());
    s["communityLabel"] = Str(c.communityLabel->text());
    s["community"] = Str(c.community->text());
    s["auth"] = std::to_string(c.auth->currentIndex()) + ":" + Str(c.auth->currentText());
    s["priv"] = std::to_string(c.priv->currentIndex()) + ":" + Str(c.priv->currentText());
    s["authPass"] = Str(c.authPass->text());
    s["privPass"] = Str(c.privPass->text());
    s["context"] = Str(c.context->text());
    s["timeout"] = Spin(c.timeout);
    s["force32bit"] = OnOff(c.force32bit->isChecked());
    s["slow"] = OnOff(c.slow->isChecked());
    s["isSigned"] = OnOff(c.isSigned->isChecked());
    s["singleGet"] = OnOff(c.singleGet->isChecked());
    s["useGetNext"] = OnOff(c.useGetNext->isChecked());
    s["walkBulk"] = OnOff(c.walkBulk->isChecked());
    s["hideDataType"] = OnOff(c.hideDataType->isChecked());
    s["readAs"] = Str(c.readAs->currentText());
    // Buttons are listed in a fixed order. The loop below joins the checked ones into a comma
    // list, so two checked buttons would show both names and none would show an empty string.
    const std::pair<const char*, QRadioButton*> requests[] = {
        {"uptime", c.Request(TRequestKind::rkUptime).button},
        {"counter32", c.Request(TRequestKind::rkCounter32).button},
        {"counter64", c.Request(TRequestKind::rkCounter64).button},
        {"scanInterfaces", c.Request(TRequestKind::rkScanInterfaces).button},
        {"customOid", c.Request(TRequestKind::rkCustomOid).button},
        {"walk", c.Request(TRequestKind::rkWalk).button},
        {"oidLib", c.Request(TRequestKind::rkOidLib).button},
        {"script", c.Request(TRequestKind::rkScript).button},
        {"multiget", c.Request(TRequestKind::rkMultigetTest).button},
        {"diagnose", c.Request(TRequestKind::rkDiagnoseV3).button}};
    std::string checked;
    for (const auto& [name, button] : requests) {
        if (button->isChecked()) {
            // The first match adds the bare name and later ones a leading comma; a first start
            // with only customOid checked gives "customOid".
            checked += checked.empty() ? name : std::string(",") + name;
        }
    }
    s["request"] = checked;
    s["counter32Index"] = Spin(c.Request(TRequestKind::rkCounter32).index);
    s["counter64Index"] = Spin(c.Request(TRequestKind::rkCounter64).index);
    s["customOidText"] = Str(c.Request(TRequestKind::rkCustomOid).text->text());
    s["walkOid"] = Str(c.Request(TRequestKind::rkWalk).text->text());
    s["oidLibFile"] = Str(c.Request(TRequestKind::rkOidLib).file->text());
    s["scriptFile"] = Str(c.Request(TRequestKind::rkScript).file->text());
    s["multigetIndex"] = Spin(c.Request(TRequestKind::rkMultigetTest).index);
    s["start"] = Str(c.start->text());
    s["repeat"] = OnOff(c.repeat->isChecked());
    // The range is part of the entry, "5 in 1..2592000" at a first start, so a changed minimum or
    // maximum also fails a comparison.
    s["repeatSeconds"] = Spin(c.repeatSeconds) + " in " +
                         std::to_string(c.repeatSeconds->minimum()) + ".." +
                         std::to_string(c.repeatSeconds->maximum());
    s["logRawPackets"] = OnOff(c.logRawPackets->isChecked());
    // The count comes from LogPane's LineCount; it is 0 on a fresh window and after Ctrl+L.
    s["logLines"] = std::to_string(c.log->LineCount());
    // Enabled states that the version rules and the test state change.
    std::string enabled;
    const std::pair<const char*, QWidget*> switchable[] = {
        {"authLabel", c.authLabel},
        {"auth", c.auth},
        {"authPassLabel", c.authPassLabel},
        {"authPass", c.authPass},
        {"privLabel", c.privLabel},
        {"priv", c.priv},
        {"privPassLabel", c.privPassLabel},
        {"privPass", c.privPass},
        {"counter64", c.Request(TRequestKind::rkCounter64).button},
        {"diagnose", c.Request(TRequestKind::rkDiagnoseV3).button},
        {"community", c.community},
        {"context", c.context},
        {"saveLog", c.saveLog},
        {"clearLog", c.clearLog}};
    // Names join in the order of this array, not the layout's, which is why kV3Off and the SNMP v3
    // strings list them in this order.
    for (const auto& [name, widget] : switchable) {
        if (widget->isEnabled()) {
            enabled += std::string(enabled.empty() ? "" : ",") + name;
        }
    }
    s["enabled"] = enabled;
    return s;
}

// The entries of aExpected compared with the window's state, one failure per entry.
void ExpectState(const TFormControls& aControls,
                 const std::map<std::string, std::string>& aExpected,
                 const std::string& aCase = {}) {
    // The whole state is built once per call. ASSERT_TRUE in this void helper returns only from
    // the helper, so an unknown key stops checking the remaining keys but not the test.
    const auto state = ControlState(aControls);
    for (const auto& [key, value] : aExpected) {
        ASSERT_TRUE(state.contains(key)) << key;
        EXPECT_EQ(state.at(key), value) << aCase << ": " << key;
    }
}

// The enabled list for SNMP v2c and for a version index beyond the list: counter64 is enabled, the
// SNMPv3 controls and the diagnosis are not. SNMP v1 differs only by dropping counter64.
const char* const kV3Off = "counter64,community,context,saveLog,clearLog";

// --- design values and frame ------------------------------------------------------------------

TEST(WindowFormTest, FirstStartWithoutSettingsShowsEveryDesignValue) {
    ShownWindow w;  // the store gives what a missing settings file gives
    // The whole map is compared, so a new ControlState entry fails this test until it gets its
    // design value here.
    const auto state = ControlState(w.controls());
    const std::map<std::string, std::string> expected{
        {"localIp", "0:Any"},
        {"address", ""},
        {"port", "161"},
        {"ipv4", "on"},
        {"ipv6", "off"},
        {"version", "0:SNMP v1"},
        {"communityLabel", "Community:"},
        {"community", "public"},
        {"auth", "0:MD5"},
        {"priv", "0:DES"},
        {"authPass", ""},
        {"privPass", ""},
        {"context", ""},
        {"timeout", "2"},
        {"force32bit", "off"},
        {"slow", "off"},
        {"isSigned", "off"},
        {"singleGet", "off"},
        {"useGetNext", "off"},
        {"walkBulk", "off"},
        {"hideDataType", "off"},
        {"readAs", "String"},
        {"request", "customOid"},
        {"counter32Index", "1"},
        {"counter64Index", "1"},
        {"customOidText", ""},
        {"walkOid", ""},
        {"oidLibFile", ""},
        {"scriptFile", ""},
        {"multigetIndex", "1"},
        {"start", "Start"},
        {"repeat", "off"},
        {"repeatSeconds", "5 in 1..2592000"},
        {"logRawPackets", "off"},
        {"logLines", "0"},
        // SNMP v1: the SNMPv3 controls and "64-bit Traffic Counter:" are disabled.
        {"enabled", "community,context,saveLog,clearLog"},
    };
    EXPECT_EQ(state, expected);
    // The store was asked for its settings exactly once while the window was shown.
    EXPECT_EQ(w.store().loads, 1);
}

TEST(WindowFormTest, FrameMenusAndListsHaveTheirDesignValues) {
    TWindowSetup setup = ShownWindow::DefaultSetup();
    setup.localIps = {"192.0.2.10", "192.0.2.11"};
    // The local address list becomes Any followed by these two addresses, as the list check below
    // expects.
    ShownWindow w(TFormSettings{}, setup);
    TMainWindow& window = w.window();
    const TFormControls& c = w.controls();

    EXPECT_EQ(Str(window.windowTitle()), DefaultRunnerCaption());
    // Wider than the design's 877 so the log pane shows a whole line of a single read, within
    // the test's 1366 by 768 screen.
    EXPECT_EQ(window.height(), 763);
    EXPECT_GT(window.width(), 877);
    EXPECT_LE(window.frameGeometry().width(), 1366);
    // A log line needs kLogLineChars times the width of '0'. The viewport width minus the document
    // margin on both sides must hold that.
    const int charWidth = QFontMetrics(c.log->font()).horizontalAdvance(QLatin1Char('0'));
    EXPECT_GE(c.log->viewport()->width() - 2 * c.log->document()->documentMargin(),
              TMainWindow::kLogLineChars * charWidth);
    // The minimum size is fixed, and both minimum size hints must fit within it, or controls would
    // be clipped at the smallest size.
    EXPECT_EQ(window.minimumSize(), QSize(793, 716));
    // Every control fits at the smallest size.
    EXPECT_LE(window.minimumSizeHint().width(), 793);
    EXPECT_LE(window.minimumSizeHint().height(), 716);
    // The request without an argument after the last one with an argument takes the free half
    // of the line of "Scan Interfaces" instead of a line of its own.
    const QRadioButton* scan = c.Request(TRequestKind::rkScanInterfaces).button;
    const QRadioButton* diagnose = c.Request(TRequestKind::rkDiagnoseV3).button;
    EXPECT_EQ(diagnose->geometry().center().y(), scan->geometry().center().y());
    // Diagnose starts past the end of the Scan Interfaces text, so the two labels do not overlap
    // on the shared line.
    EXPECT_GE(diagnose->geometry().left(), scan->geometry().left() + scan->sizeHint().width());
    // Multiget still gets a line of its own below that shared line.
    EXPECT_GT(c.Request(TRequestKind::rkMultigetTest).button->geometry().top(),
              diagnose->geometry().bottom());
    // The frame is centred on the primary screen's available area, with up to 2 pixels allowed for
    // rounding.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((window.frameGeometry().center() - screen.center()).manhattanLength(), 2);

    // Group titles are collected in order and must be bold. Labels inside a group must not be
    // bold, with "Advanced Settings" the one label left unchecked.
    std::vector<std::string> groups;
    for (const QGroupBox* box : window.findChildren<QGroupBox*>()) {
        groups.push_back(Str(box->title()));
        EXPECT_TRUE(box->font().bold()) << Str(box->title());
        // The caption's weight does not reach the controls inside.
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text() != "Advanced Settings") {
                EXPECT_FALSE(label->font().bold()) << Str(label->text());
            }
        }
    }
    EXPECT_EQ(groups, (std::vector<std::string>{"1. Set SNMP Settings", "2. Select Request Type",
                                                "3. Run Test"}));

    // Menus are flattened into one list: top entries as they are, their items indented by two
    // spaces, and separators shown as "-".
    std::vector<std::string> menus;
    for (const QAction* menu : window.menuBar()->actions()) {
        menus.push_back(Str(menu->text()));
        for (const QAction* entry : menu->menu()->actions()) {
            menus.push_back("  " + (entry->isSeparator() ? std::string("-") : Str(entry->text())));
        }
    }
    EXPECT_EQ(menus, (std::vector<std::string>{"&File", "  E&xit", "&Help", "  Online Help...",
                                               "  -", "  About..."}));

    // Collects every item text of a combo list in list order.
    const auto items = [](const QComboBox* aList) {
        std::vector<std::string> texts;
        for (int i = 0; i < aList->count(); ++i) {
            texts.push_back(Str(aList->itemText(i)));
        }
        return texts;
    };
    EXPECT_EQ(items(c.localIp), (std::vector<std::string>{"Any", "192.0.2.10", "192.0.2.11"}));
    EXPECT_EQ(items(c.version), (std::vector<std::string>{"SNMP v1", "SNMP v2c", "SNMP v3"}));
    EXPECT_EQ(items(c.auth),
              (std::vector<std::string>{"MD5", "SHA", "SHA-224", "SHA-256", "SHA-384", "SHA-512"}));
    EXPECT_EQ(items(c.priv), (std::vector<std::string>{"DES", "AES", "AES-192", "AES-256",
                                                       "AES-192-C", "AES-256-C"}));
    EXPECT_EQ(items(c.readAs),
              (std::vector<std::string>{"String", "Integer", "Float", "Hex Bytes"}));
    // Filters are compared literally, including the double space in the script filter.
    EXPECT_EQ(Str(c.Request(TRequestKind::rkOidLib).file->filter()), "OIDLIBs (*.oidlib)");
    EXPECT_EQ(Str(c.Request(TRequestKind::rkScript).file->filter()), "Wexbench Script  (*.txt)");
    EXPECT_EQ(c.authPass->echoMode(), QLineEdit::Password);
    EXPECT_EQ(c.privPass->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(c.start->isDefault());

    EXPECT_TRUE(c.log->isReadOnly());
    EXPECT_EQ(c.log->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(c.log->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(c.log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Every character takes the same room, as a person sees it (fonts that Qt does not report
    // as fixed-pitch, Noto Sans Mono among them, still draw so).
    const QFontMetrics log(c.log->font());
    for (const QChar character : QStringLiteral("iW0.: -mM|")) {
        EXPECT_EQ(log.horizontalAdvance(character), log.horizontalAdvance(QLatin1Char('0')))
            << Str(QString(character));
    }
}

TEST(WindowFormTest, TabOrderFollowsTheLayout) {
    ShownWindow w;
    const TFormControls& c = w.controls();
    const std::vector<std::pair<const char*, QWidget*>> laidOut{
        {"localIp", c.localIp},
        {"address", c.address},
        {"port", c.port},
        {"ipv4", c.ipv4},
        {"ipv6", c.ipv6},
        {"version", c.version},
        {"community", c.community},
        {"auth", c.auth},
        {"authPass", c.authPass},
        {"priv", c.priv},
        {"privPass", c.privPass},
        {"context", c.context},
        {"timeout", c.timeout},
        {"force32bit", c.force32bit},
        {"slow", c.slow},
        {"isSigned", c.isSigned},
        {"singleGet", c.singleGet},
        {"useGetNext", c.useGetNext},
        {"walkBulk", c.walkBulk},
        {"hideDataType", c.hideDataType},
        {"readAs", c.readAs},
        {"uptime", c.Request(TRequestKind::rkUptime).button},
        {"counter32", c.Request(TRequestKind::rkCounter32).button},
        {"counter32Index", c.Request(TRequestKind::rkCounter32).index},
        {"counter32Pick", c.Request(TRequestKind::rkCounter32).pick},
        {"counter64", c.Request(TRequestKind::rkCounter64).button},
        {"counter64Index", c.Request(TRequestKind::rkCounter64).index},
        {"counter64Pick", c.Request(TRequestKind::rkCounter64).pick},
        {"scanInterfaces", c.Request(TRequestKind::rkScanInterfaces).button},
        {"diagnose", c.Request(TRequestKind::rkDiagnoseV3).button},
        {"customOid", c.Request(TRequestKind::rkCustomOid).button},
        {"customOidText", c.Request(TRequestKind::rkCustomOid).text},
        {"walk", c.Request(TRequestKind::rkWalk).button},
        {"walkOid", c.Request(TRequestKind::rkWalk).text},
        {"oidLib", c.Request(TRequestKind::rkOidLib).button},
        {"oidLibFile", c.Request(TRequestKind::rkOidLib).file->edit()},
        {"script", c.Request(TRequestKind::rkScript).button},
        {"scriptFile", c.Request(TRequestKind::rkScript).file->edit()},
        {"multiget", c.Request(TRequestKind::rkMultigetTest).button},
        {"multigetIndex", c.Request(TRequestKind::rkMultigetTest).index},
        {"multigetPick", c.Request(TRequestKind::rkMultigetTest).pick},
        {"start", c.start},
        {"repeat", c.repeat},
        {"repeatSeconds", c.repeatSeconds},
        {"log", c.log},
        {"saveLog", c.saveLog},
        {"clearLog", c.clearLog},
        {"logRawPackets", c.logRawPackets}};
    // Walks the focus chain from localIp and records each widget's first position. The chain loops
    // back, so the walk stops at the first widget already seen or at null.
    std::map<const QWidget*, int> position;
    int index = 0;
    for (QWidget* w2 = c.localIp; w2 != nullptr && !position.contains(w2);
         w2 = w2->nextInFocusChain()) {
        position[w2] = index++;
    }
    // Only relative order is checked: other widgets may sit between two listed ones, but each
    // listed widget must come after the one before it.
    for (std::size_t i = 1; i < laidOut.size(); ++i) {
        ASSERT_TRUE(position.contains(laidOut[i].second)) << laidOut[i].first;
        EXPECT_LT(position[laidOut[i - 1].second], position[laidOut[i].second])
            << laidOut[i - 1].first << " before " << laidOut[i].first;
    }
}

// --- settings record in and out ---------------------------------------------------------------

TEST(WindowFormTest, StoredNumbersThatFitNoEntryFollowTheWindowsRules) {
    struct Case {
        const char* name;
        std::function<void(TFormSettings&)> change;
        std::map<std::string, std::string> expected;
    };
    // Each case changes one field of a default record, shows a window from it, and checks only the
    // named entries. Kinds 0, 11 and a missing kind all fall back to uptime.
    const std::vector<Case> cases{
        {"kind 0", [](TFormSettings& s) { s.kind = 0; }, {{"request", "uptime"}}},
        {"kind 11", [](TFormSettings& s) { s.kind = 11; }, {{"request", "uptime"}}},
        {"no kind", [](TFormSettings& s) { s.kind.reset(); }, {{"request", "uptime"}}},
        {"kind 5", [](TFormSettings& s) { s.kind = 5; }, {{"request", "scanInterfaces"}}},
        {"kind 9", [](TFormSettings& s) { s.kind = 9; }, {{"request", "multiget"}}},
        {"kind 10 over v3",
         [](TFormSettings& s) {
             // Kind 10 is the diagnosis, which stays only over version index 2 (SNMP v3); over
             // index 1 (v2c) the next case falls back to uptime.
             s.kind = 10;
             s.version = 2;
         },
         {{"request", "diagnose"}}},
        {"kind 10 over v2c becomes uptime",
         [](TFormSettings& s) {
             s.kind = 10;
             s.version = 1;
         },
         {{"request", "uptime"}}},
        {"64-bit over v2c",
         [](TFormSettings& s) {
             // Kind 2 is the 64-bit counter. It stays over v2c (index 1), but over SNMP v1 (index
             // 0) it becomes the 32-bit counter, since v1 has none.
             s.kind = 2;
             s.version = 1;
         },
         {{"request", "counter64"}}},
        {"64-bit over v1 becomes 32-bit",
         [](TFormSettings& s) {
             s.kind = 2;
             s.version = 0;
         },
         {{"request", "counter32"}}},
        {"bindip beyond the list", [](TFormSettings& s) { s.bindIp = 3; }, {{"localIp", "-1:"}}},
        {"bindip negative", [](TFormSettings& s) { s.bindIp = -1; }, {{"localIp", "-1:"}}},
        {"bindip of an address",
         [](TFormSettings& s) { s.bindIp = 1; },
         {{"localIp", "1:192.0.2.10"}}},
        {"version beyond the list",
         [](TFormSettings& s) { s.version = 3; },
         {{"version", "-1:"}, {"communityLabel", "Community:"}, {"enabled", kV3Off}}},
        {"SNMP v3",
         [](TFormSettings& s) { s.version = 2; },
         {{"version", "2:SNMP v3"},
          {"communityLabel", "SNMP User:"},
          {"enabled",
           "authLabel,auth,authPassLabel,authPass,privLabel,priv,privPassLabel,privPass,"
           "counter64,diagnose,community,context,saveLog,clearLog"}}},
        // A file written before the lists had more than two entries holds 0 or 1.
        {"auth 1, enc 1",
         [](TFormSettings& s) {
             s.auth = 1;
             s.enc = 1;
         },
         {{"auth", "1:SHA"}, {"priv", "1:AES"}}},
        {"auth 2, enc 2",
         [](TFormSettings& s) {
             s.auth = 2;
             s.enc = 2;
         },
         {{"auth", "2:SHA-224"}, {"priv", "2:AES-192"}}},
        {"auth 5, enc 5",
         [](TFormSettings& s) {
             s.auth = 5;
             s.enc = 5;
         },
         {{"auth", "5:SHA-512"}, {"priv", "5:AES-256-C"}}},
        {"auth and enc beyond the lists",
         [](TFormSettings& s) {
             // Auth and enc outside 0..5 fall back to entry 0, unlike bindip and version, which
             // are left with no selection at all.
             s.auth = 6;
             s.enc = 6;
         },
         {{"auth", "0:MD5"}, {"priv", "0:DES"}}},
        {"auth and enc negative",
         [](TFormSettings& s) {
             s.auth = -1;
             s.enc = -7;
         },
         {{"auth", "0:MD5"}, {"priv", "0:DES"}}},
        {"spins take any integer", [](TFormSettings& s) { s.port = 70000; }, {{"port", "70000"}}},
        {"beyond a spin's integers",
         [](TFormSettings& s) { s.timeout = 1LL << 40; },
         {{"timeout", "2147483647"}}},
    };
    TWindowSetup setup = ShownWindow::DefaultSetup();
    setup.localIps = {"192.0.2.10"};
    // A port of 70000 is shown as is. A timeout of 2^40 is beyond int and is shown as 2147483647.
    for (const Case& c : cases) {
        // Each case starts from a default record, so the changes of earlier cases do not carry
        // over.
        TFormSettings stored;
        c.change(stored);
        ShownWindow w(stored, setup);
        ExpectState(w.controls(), c.expected, c.name);
    }
}

TFormSettings EveryKeySet() {
    TFormSettings s;
    s.ip = "device.example.invalid";
    s.port = 1161;
    s.community = "wex-sha-aes";
    s.kind = 7;
    s.counter32Index = 3;
    s.counter64Index = 4;
    s.customOid = "1.3.6.1.2.1.1.5.0";
    s.walkOid = "1.3.6.1.2.1.2";
    s.walkBulk = true;
    s.timeout = 9;
    s.oidLib = "/srv/oid/lib.oidlib";
    s.script = "/srv/scripts/check.txt";
    s.bindIp = 2;
    s.version = 2;
    s.auth = 1;
    s.enc = 1;
    s.authPass = "auth pass phrase";
    s.privPass = "priv pass phrase";
    s.context = "wexctx";
    return s;
}

// Round trip: a window shown and closed without edits must save exactly the record it loaded. This
// holds for the full record, the default one, and one with only kind 5 set.
TEST(WindowFormTest, ClosingKeepsWhatTheFieldsHold) {
    TWindowSetup setup = ShownWindow::DefaultSetup();
    setup.localIps = {"192.0.2.10", "192.0.2.11"};
    std::vector<TFormSettings> records{EveryKeySet(), TFormSettings{}};
    TFormSettings interfaces;
    interfaces.kind = 5;
    records.push_back(interfaces);
    for (const TFormSettings& stored : records) {
        ShownWindow w(stored, setup);
        w.Close();
        ASSERT_EQ(w.store().saved.size(), 1u);
        EXPECT_EQ(w.store().saved[0], stored) << stored.ip << " kind " << stored.kind.value_or(0);
    }

    // An edit reaches the file on close.
    ShownWindow w(EveryKeySet(), setup);
    test::TypeInto(w.controls().context, "other");
    test::Click(w.controls().Request(TRequestKind::rkScanInterfaces).button);
    w.Close();
    TFormSettings edited = EveryKeySet();
    edited.context = "other";
    edited.kind = 5;
    ASSERT_EQ(w.store().saved.size(), 1u);
    // Only the typed context and the clicked Scan Interfaces request (kind 5) differ from the
    // loaded record.
    EXPECT_EQ(w.store().saved[0], edited);
}

TEST(WindowFormTest, CommandLinePresetsOverrideTheStoredFieldsForThisRun) {
    TWindowSetup setup = ShownWindow::DefaultSetup();
    setup.localIps = {"192.0.2.10", "192.0.2.11"};
    const TWindowOptions options =
        ParseWindowOptions({"snmpwex", "--host", "10.1.2.3", "--port", "1162", "--version", "2c",
                            "--community", "c2"});
    // On failure, the parser's error text is printed to show why the arguments were refused.
    ASSERT_TRUE(options.preset) << options.err;
    setup.preset = *options.preset;
    // The preset replaces host, port, version and community in the controls, while context still
    // comes from the stored record.
    ShownWindow w(EveryKeySet(), setup);
    ExpectState(w.controls(), {{"address", "10.1.2.3"},
                               {"port", "1162"},
                               {"version", "1:SNMP v2c"},
                               {"community", "c2"},
                               {"communityLabel", "Community:"},
                               {"context", "wexctx"}});
    // The store's own record is left as it was loaded; the preset only reaches the saved record
    // through the fields on close.
    EXPECT_EQ(w.store().stored, EveryKeySet());
    w.Close();
    // The close saves what the fields hold, so the preset values become the saved ones; "2c" is
    // version index 1.
    TFormSettings expected = EveryKeySet();
    expected.ip = "10.1.2.3";
    expected.port = 1162;
    expected.version = 1;
    expected.community = "c2";
    ASSERT_EQ(w.store().saved.size(), 1u);
    EXPECT_EQ(w.store().saved[0], expected);
}

TEST(WindowFormTest, WindowOptionsAreChecked) {
    struct Case {
        QStringList arguments;
        int exitCode;
        bool opens;
        std::string err;
    };
    // Refused arguments give exit code 2 and no preset; --help gives 0 and no preset, so no window
    // opens. The error is matched as a substring, and an empty expected text matches any message,
    // since find of "" gives 0.
    const std::vector<Case> cases{
        {{"snmpwex"}, 0, true, ""},
        {{"snmpwex", "--version", "3"}, 0, true, ""},
        {{"snmpwex", "--version", "2"}, 2, false, "--version must be 1, 2c or 3"},
        {{"snmpwex", "--port", "0"}, 2, false, "--port must be a number from 1 to 65535"},
        {{"snmpwex", "--port", "abc"}, 2, false, "--port must be a number"},
        {{"snmpwex", "--bogus"}, 2, false, "bogus"},
        {{"snmpwex", "walk"}, 2, false, "unexpected argument 'walk'"},
        {{"snmpwex", "--help"}, 0, false, ""},
    };
    for (const Case& c : cases) {
        const TWindowOptions options = ParseWindowOptions(c.arguments);
        const std::string shown = Str(c.arguments.join(' '));
        EXPECT_EQ(options.exitCode, c.exitCode) << shown;
        EXPECT_EQ(options.preset.has_value(), c.opens) << shown;
        EXPECT_NE(options.err.find(c.err), std::string::npos) << shown << ": " << options.err;
    }
    // The help text goes to out, not err, and names --community.
    EXPECT_NE(ParseWindowOptions({"snmpwex", "--help"}).out.find("--community"), std::string::npos);
}

TEST(WindowFormTest, ControlsBecomeTheSettingsOfATest) {
    TWindowSetup setup = ShownWindow::DefaultSetup();
    setup.localIps = {"192.0.2.10", "192.0.2.11"};
    TFormSettings stored = EveryKeySet();
    // Kind 9 is the multiget request, whose index is set to 6 below.
    stored.kind = 9;
    ShownWindow w(stored, setup);
    const TFormControls& c = w.controls();
    test::Click(c.ipv6);
    // EveryKeySet sets none of these boxes, so they start off and one click turns each on.
    for (QCheckBox* box : {c.force32bit, c.slow, c.isSigned, c.singleGet, c.useGetNext,
                           c.hideDataType, c.repeat, c.logRawPackets}) {
        test::Click(box);
    }
    // Index 3 of the read-as list is "Hex Bytes", which reads back as raHexBytes.
    c.readAs->setCurrentIndex(3);
    c.Request(TRequestKind::rkMultigetTest).index->setValue(6);
    c.repeatSeconds->setValue(12);

    // The reader takes the controls as they stand, without going through the store.
    const TRunnerSettings s = TRunnerSettingsReader(c).Read();
    // bindip 2 selected the second address, and localIps lists the setup's addresses without
    // "Any".
    EXPECT_EQ(s.localIp, "192.0.2.11");
    EXPECT_EQ(s.localIps, (std::vector<std::string>{"192.0.2.10", "192.0.2.11"}));
    EXPECT_EQ(s.address, "device.example.invalid");
    EXPECT_EQ(s.port, 1161);
    EXPECT_TRUE(s.ipv6);
    EXPECT_EQ(s.version, TSnmpVersionChoice::svV3);
    EXPECT_EQ(s.community, "wex-sha-aes");
    EXPECT_EQ(s.auth, TAuthChoice::acSHA);
    EXPECT_EQ(s.authPass, "auth pass phrase");
    EXPECT_EQ(s.priv, TPrivChoice::pcAES);
    EXPECT_EQ(s.privPass, "priv pass phrase");
    EXPECT_EQ(s.context, "wexctx");
    EXPECT_EQ(s.timeout, 9);
    EXPECT_TRUE(s.force32bit && s.slow && s.isSigned && s.singleGet && s.useGetNext &&
                s.hideDataType && s.logRawPackets && s.repeat);
    EXPECT_EQ(s.readAs, TReadAs::raHexBytes);
    EXPECT_EQ(s.request, TRequestKind::rkMultigetTest);
    EXPECT_EQ(s.counter32Index, 3);
    EXPECT_EQ(s.counter64Index, 4);
    EXPECT_EQ(s.multigetIndex, 6);
    EXPECT_EQ(s.customOid, "1.3.6.1.2.1.1.5.0");
    EXPECT_EQ(s.walkOid, "1.3.6.1.2.1.2");
    EXPECT_TRUE(s.walkBulk);
    // No control is set for this here; the read settings give 25.
    EXPECT_EQ(s.walkBulkRepetitions, 25);
    EXPECT_EQ(s.oidLibFile, "/srv/oid/lib.oidlib");
    EXPECT_EQ(s.scriptFile, "/srv/scripts/check.txt");
    EXPECT_EQ(s.repeatSeconds, 12);

    // Lists without a selection: no local address bound, no version.
    c.localIp->setCurrentIndex(-1);
    c.version->setCurrentIndex(-1);
    const TRunnerSettings none = TRunnerSettingsReader(c).Read();
    EXPECT_EQ(none.localIp, "");
    EXPECT_EQ(none.version, TSnmpVersionChoice::svNone);
}

// Every entry of the two lists gives the settings of a test the names the command line's word
// for the same algorithm gives, and is kept in the settings file under its position.
TEST(WindowFormTest, EveryAlgorithmEntryMapsToItsSettingsNamesAndNumber) {
    TFormSettings stored;
    stored.version = 2;
    ShownWindow w(stored);
    const TFormControls& c = w.controls();
    // The two tables are walked in step by index, so they must be the same length.
    ASSERT_EQ(snmpwex::test::kAuthMappings.size(), snmpwex::test::kPrivMappings.size());
    for (std::size_t i = 0; i < snmpwex::test::kAuthMappings.size(); ++i) {
        const snmpwex::test::SecurityMapping& auth = snmpwex::test::kAuthMappings[i];
        const snmpwex::test::SecurityMapping& priv = snmpwex::test::kPrivMappings[i];
        SCOPED_TRACE(std::string(auth.label) + "/" + priv.label);
        test::Pick(c.auth, auth.position);
        test::Pick(c.priv, priv.position);
        EXPECT_EQ(Str(c.auth->currentText()), auth.label);
        EXPECT_EQ(Str(c.priv->currentText()), priv.label);
        // MappedSecurity turns the read settings into the pair of command-line names, which must
        // match the names the tables give for these entries.
        EXPECT_EQ(snmpwex::test::MappedSecurity(TRunnerSettingsReader(c).Read()),
                  std::make_pair(std::string(auth.mapName), std::string(priv.mapName)));
        // FormSettingsOf keeps the list position itself as auth and enc, the numbers the settings
        // file holds.
        const TFormSettings kept = FormSettingsOf(c);
        EXPECT_EQ(kept.auth, auth.position);
        EXPECT_EQ(kept.enc, priv.position);
    }
}

// --- rules between controls -------------------------------------------------------------------

TEST(WindowFormTest, VersionListSwitchesTheDependentControls) {
    ShownWindow w;
    const TFormControls& c = w.controls();
    // Counter64 is enabled only from v2c up, so v2c is picked before clicking it.
    c.version->setCurrentIndex(1);
    test::Click(c.Request(TRequestKind::rkCounter64).button);
    ExpectState(c, {{"request", "counter64"}, {"enabled", kV3Off}}, "v2c");
    // Dropping to v1 moves the 64-bit choice to the 32-bit counter and disables counter64.
    c.version->setCurrentIndex(0);
    ExpectState(c, {{"request", "counter32"}, {"enabled", "community,context,saveLog,clearLog"}},
                "v1 with 64-bit checked");
    c.version->setCurrentIndex(2);
    ExpectState(c,
                {{"communityLabel", "SNMP User:"},
                 {"enabled",
                  "authLabel,auth,authPassLabel,authPass,privLabel,priv,privPassLabel,"
                  "privPass,counter64,diagnose,community,context,saveLog,clearLog"}},
                "v3");
    // Diagnose is enabled only under v3. Leaving v3 moves the choice to uptime, as a stored kind
    // 10 over v2c does.
    test::Click(c.Request(TRequestKind::rkDiagnoseV3).button);
    ExpectState(c, {{"request", "diagnose"}}, "v3 with the diagnosis checked");
    c.version->setCurrentIndex(1);
    ExpectState(c, {{"communityLabel", "Community:"}, {"request", "uptime"}, {"enabled", kV3Off}},
                "back to v2c");
}

TEST(WindowFormTest, LeavingAnOidFieldTidiesIt) {
    struct Case {
        bool walk;
        QString typed;
        QString left;
    };
    // Walk fields lose one trailing dot and nothing else, so "1.3.6.1.." keeps one dot and the
    // spaces around " 1.3.6. " stay. Custom OID fields lose leading and trailing spaces and
    // control characters, but keep a trailing dot.
    const std::vector<Case> cases{
        {true, "1.3.6.1.2.1.1.", "1.3.6.1.2.1.1"},
        {true, "1.3.6.1..", "1.3.6.1."},
        {true, "1.3.6.1", "1.3.6.1"},
        {true, " 1.3.6. ", " 1.3.6. "},
        {false, "  1.3.6.1.2.1.1.5.0 ", "1.3.6.1.2.1.1.5.0"},
        {false, QString("\t\x01 1.3.6.1 \x7f\n").replace(QChar(0x7f), QChar(0x02)), "1.3.6.1"},
        {false, "1.3.6.1.", "1.3.6.1."},
    };
    ShownWindow w;
    for (const Case& c : cases) {
        QLineEdit* field = c.walk ? w.controls().Request(TRequestKind::rkWalk).text
                                  : w.controls().Request(TRequestKind::rkCustomOid).text;
        // Focus must arrive before Tab, since the tidying happens when the field is left.
        field->setFocus();
        ASSERT_TRUE(WaitUntil([&] { return field->hasFocus(); }));
        field->setText(c.typed);
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(Str(field->text()), Str(c.left)) << Str(c.typed);
    }
}

TEST(WindowFormTest, FileFieldsShowTheirTextAsHintWhenTheMouseEnters) {
    ShownWindow w;
    for (TFileField* field : {w.controls().Request(TRequestKind::rkOidLib).file,
                              w.controls().Request(TRequestKind::rkScript).file}) {
        const QString path = "/a/rather/long/folder/name/that/does/not/fit/into/the/field.txt";
        field->setText(path);
        // Enter is sent straight to the inner edit. setText alone leaves the previous hint, as the
        // next checks show.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(field->edit(), &enter);
        EXPECT_EQ(field->edit()->toolTip(), path);
        field->setText("/short.txt");
        EXPECT_EQ(field->edit()->toolTip(), path) << "the hint changes only when the mouse enters";
        QCoreApplication::sendEvent(field->edit(), &enter);
        EXPECT_EQ(field->edit()->toolTip(), "/short.txt");
    }
}

// The next test after a click on an SNMPv3 control rebuilds the security state ("reload").
TEST(WindowFormTest, Snmpv3ChangeMarkReachesTheNextTestAsReload) {
    TFormSettings stored;
    stored.ip = "127.0.0.1";
    stored.version = 2;
    stored.kind = 3;  // custom OID, left empty: the test ends after the settings are filled
    ShownWindow w(stored);
    const TFormControls& c = w.controls();
    // Reads the "reload" flag from the runner's data as the last test left it.
    const auto reload = [&] { return w.window().Tests().Runner().Data()["reload"].AsBoolean(); };
    struct Case {
        const char* name;
        std::function<void()> touch;
        bool expected;
    };
    // Cases run in order on one window, and each one runs a test. A test clears the mark, so
    // "after a test" expects false. Picking SHA again still sets it, as does a click into either
    // pass phrase field, but typing into the context does not.
    const std::vector<Case> cases{
        {"nothing touched", [] {}, false},
        {"SHA picked", [&] { test::Pick(c.auth, 1); }, true},
        {"after a test", [] {}, false},
        {"SHA picked again", [&] { test::Pick(c.auth, 1); }, true},
        {"SHA-512 picked", [&] { test::Pick(c.auth, 5); }, true},
        {"AES-256-C picked", [&] { test::Pick(c.priv, 5); }, true},
        {"DES picked", [&] { test::Pick(c.priv, 0); }, true},
        {"click into Password", [&] { QTest::mouseClick(c.authPass, Qt::LeftButton); }, true},
        {"click into the key", [&] { QTest::mouseClick(c.privPass, Qt::LeftButton); }, true},
        {"typing into the context", [&] { test::TypeInto(c.context, "x"); }, false},
    };
    for (const Case& k : cases) {
        k.touch();
        ASSERT_TRUE(w.RunTest()) << k.name;
        EXPECT_EQ(reload(), k.expected) << k.name;
    }
}

// --- keyboard, menus, dialogs -----------------------------------------------------------------

TEST(WindowFormTest, KeyboardStartsSavesClearsAndExits) {
    ShownWindow w;
    const TFormControls& c = w.controls();
    // mkdtemp replaces the XXXXXX in place, so the pattern holds the new folder's path afterwards.
    char pattern[] = "/tmp/snmpwex-window-log-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;

    // Enter in a text field presses Start: the empty address is refused.
    c.address->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return c.address->hasFocus(); }));
    QTest::keyClick(c.address, Qt::Key_Return);
    // Enter ran a test that the empty address ended at once: one finished test and one error
    // dialog.
    ASSERT_TRUE(WaitUntil([&] { return w.TestsFinished() == 1; }));
    EXPECT_EQ(w.dialogs().errors,
              std::vector<std::string>{
                  "Empty device address|Please enter a valid address in 'Device IP'."});

    // Three lines, one empty and one with non-ASCII text, check what the save writes byte for
    // byte.
    c.log->AppendLines({"first", "", "Grüße ✓"});
    w.dialogs().saveLogFile = QString::fromStdString((folder / "log.txt").string());
    // A button's shortcut clicks it the way the mouse would, after a short animation.
    QTest::keyClick(&w.window(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(folder / "log.txt"); }));
    std::ifstream in(folder / "log.txt", std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    // The expected file starts with a newline, ends each line with one, and keeps the non-ASCII
    // text as written in the source.
    EXPECT_EQ(saved.str(), "\nfirst\n\nGrüße ✓\n");

    QTest::keyClick(&w.window(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(WaitUntil([&] { return c.log->LineCount() == 0; }));
    EXPECT_EQ(Str(c.log->toPlainText()), "");

    // Ctrl+Q closes the window, and that close saves the settings once.
    QTest::keyClick(&w.window(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w.window().isVisible());
    EXPECT_EQ(w.store().saved.size(), 1u);
    std::filesystem::remove_all(folder);
}

TEST(WindowFormTest, SavingTheLogToAnUnwritablePlaceShowsWhy) {
    ShownWindow w;
    w.controls().log->AppendLines({"line"});
    w.dialogs().saveLogFile = "/nonexistent-folder-of-snmpwex/log.txt";
    test::Click(w.controls().saveLog);
    ASSERT_EQ(w.dialogs().errors.size(), 1u);
    // The error starts with the dialog title and the path; the reason after the colon is not
    // compared.
    EXPECT_TRUE(w.dialogs().errors[0].starts_with(
        "Save Log to File|Could not write /nonexistent-folder-of-snmpwex/log.txt: "))
        << w.dialogs().errors[0];
    // Cancelled: nothing happens.
    w.dialogs().saveLogFile.clear();
    test::Click(w.controls().saveLog);
    EXPECT_EQ(w.dialogs().errors.size(), 1u);
}

TEST(WindowFormTest, HelpMenuShowsAboutAndOpensTheReadme) {
    TWindowSetup setup = ShownWindow::DefaultSetup();
    setup.sourceReadme = SNMPWEX_SOURCE_README;
    ShownWindow w(TFormSettings{}, setup);
    // Help is the second menu, with Online Help..., a separator and About..., so index 2 is About
    // and index 0 opens the readme.
    QMenu* help = w.window().menuBar()->actions().at(1)->menu();
    help->actions().at(2)->trigger();
    ASSERT_EQ(w.dialogs().information.size(), 1u);
    const std::string about = w.dialogs().information[0];
    // The version is the caption after the product prefix, and About must repeat it on its first
    // line.
    const std::string version =
        DefaultRunnerCaption().substr(std::string("Halvern Wexbench - ").size());
    EXPECT_TRUE(about.starts_with("About|Halvern Wexbench " + version + "\n")) << about;
    EXPECT_NE(about.find(std::to_string(QDate::currentDate().year())), std::string::npos) << about;

    help->actions().at(0)->trigger();
    ASSERT_EQ(w.dialogs().openedUrls.size(), 1u);
    const QUrl readme = w.dialogs().openedUrls[0];
    EXPECT_TRUE(readme.isLocalFile());
    EXPECT_TRUE(readme.toLocalFile().endsWith("/README.md")) << Str(readme.toString());
    // The opened URL must be a local README.md that exists as a regular file.
    EXPECT_TRUE(std::filesystem::is_regular_file(readme.toLocalFile().toStdString()));
    EXPECT_TRUE(w.dialogs().errors.empty());
}

TEST(WindowFormTest, FirstShowReportsAFailedSnmpStartOnce) {
    TWindowSetup setup = ShownWindow::DefaultSetup();
    // A start result of -2 must be reported once as system error code 2.
    setup.startResult = -2;
    ShownWindow w(TFormSettings{}, setup);
    EXPECT_EQ(w.dialogs().errors,
              std::vector<std::string>{"snmpwex|Could not start SNMP, system error code: 2"});
    // A default setup starts without any error dialog.
    ShownWindow started;
    EXPECT_TRUE(started.dialogs().errors.empty());
}

TEST(WindowFormTest, StatusBarTellsHowTheSettingsAreKept) {
    test::MemoryFormStore keyringless;
    keyringless.status = "SNMPv3 pass phrases are not saved: no keyring available";
    ShownWindow w(keyringless);
    EXPECT_EQ(Str(w.window().StoreStatus()), keyringless.status);
    // It stays in view after a test, whose own text covers it only while the test runs.
    ASSERT_TRUE(w.RunTest());
    EXPECT_EQ(Str(w.window().StoreStatus()), keyringless.status);
    // Once the test has ended, no temporary message is left, yet StoreStatus still holds the
    // store's text.
    EXPECT_EQ(Str(w.window().statusBar()->currentMessage()), "");
    ShownWindow quiet;
    EXPECT_EQ(Str(quiet.window().StoreStatus()), "");
}

TEST(WindowFormTest, SettingsThatCannotBeKeptAreReportedOnClose) {
    test::MemoryFormStore failing;
    failing.saveError = "Cannot write /x/snmpwex.ini: Permission denied";
    ShownWindow w(failing);
    w.Close();
    // A failed save still lets the window close, and the reason goes to one error dialog.
    EXPECT_FALSE(w.window().isVisible());
    EXPECT_EQ(w.dialogs().errors,
              std::vector<std::string>{"snmpwex|Cannot write /x/snmpwex.ini: Permission denied"});
}

// Pass phrases that cannot be kept are not lost without a word: the user may keep the window.
TEST(WindowFormTest, ClosingAsksBeforePassPhrasesThatCannotBeStoredAreLost) {
    test::MemoryFormStore keyringless;
    keyringless.passPhrasesLost = "the keyring did not answer within 60 s";
    ShownWindow w(keyringless);
    w.dialogs().closeAnyway = false;
    // closeAnyway false declines the question, so the window stays open.
    w.window().close();
    EXPECT_TRUE(w.window().isVisible());
    ASSERT_EQ(w.dialogs().closeQuestions.size(), 1u);
    EXPECT_EQ(w.dialogs().closeQuestions[0],
              "SNMPv3 pass phrases not saved|The SNMPv3 pass phrases could not be stored: the "
              "keyring did not answer within 60 s.\n\nIf you close now, they have to be typed "
              "again at the next start.");
    // The window stays usable: a test still runs.
    ASSERT_TRUE(w.RunTest());
    // The one error is the refused empty address of that test.
    EXPECT_EQ(w.dialogs().errors.size(), 1u) << "the empty address";

    w.dialogs().closeAnyway = true;
    w.window().close();
    EXPECT_FALSE(w.window().isVisible());
    EXPECT_EQ(w.dialogs().closeQuestions.size(), 2u);
    // Each close attempt saved, including the declined one: two closes, two saves.
    EXPECT_EQ(w.store().saved.size(), 2u);

    // A default store loses no pass phrases, so its close asks nothing.
    ShownWindow kept;
    kept.Close();
    EXPECT_TRUE(kept.dialogs().closeQuestions.empty());
}

// The keyring is asked only when SNMPv3 is shown: at the first show, or once the user picks it.
TEST(WindowFormTest, PassPhrasesAreAskedForOnlyWhenSnmpv3IsShown) {
    test::MemoryFormStore store;
    store.storedPhrases = {"keyring auth", "keyring key"};
    // The default record shows SNMP v1, so the keyring is not asked at the first show.
    ShownWindow v1(store);
    EXPECT_EQ(v1.store().passPhraseLoads, 0);
    test::Pick(v1.controls().version, 1);
    EXPECT_EQ(v1.store().passPhraseLoads, 0);
    test::Pick(v1.controls().version, 2);
    EXPECT_EQ(v1.store().passPhraseLoads, 1);
    EXPECT_EQ(Str(v1.controls().authPass->text()), "keyring auth");
    EXPECT_EQ(Str(v1.controls().privPass->text()), "keyring key");
    test::Pick(v1.controls().version, 0);
    test::Pick(v1.controls().version, 2);
    EXPECT_EQ(v1.store().passPhraseLoads, 1) << "asked once";

    // With SNMP v3 stored, the first show asks once. A pass phrase from the file wins over the
    // keyring's, and the one the file lacks comes from the keyring.
    store.stored.version = 2;
    store.stored.authPass = "typed in the file";
    ShownWindow v3(store);
    EXPECT_EQ(v3.store().passPhraseLoads, 1);
    EXPECT_EQ(Str(v3.controls().authPass->text()), "typed in the file");
    EXPECT_EQ(Str(v3.controls().privPass->text()), "keyring key");
}

TEST(WindowFormTest, TheWindowsPlaceIsKeptAndTakenBackWhileItFitsAScreen) {
    ShownWindow first;
    const int firstWidth = first.window().width();
    // The place is saved as x, y, width and height from the window's position and size at close.
    first.window().move(40, 30);
    first.window().resize(900, 720);
    first.Close();
    ASSERT_EQ(first.store().places.size(), 1u);
    ASSERT_TRUE(first.store().places[0].has_value());
    EXPECT_EQ(*first.store().places[0], (TWindowPlace{40, 30, 900, 720}));

    // A place larger than the 1366 by 768 screen is cut down to it. A place off every screen falls
    // back to the first show's width, centred.
    const struct {
        const char* name;
        TWindowPlace stored;
        QRect expected;  // empty: the first size, centred
    } cases[] = {
        {"on the screen", {40, 30, 900, 720}, QRect(40, 30, 900, 720)},
        {"larger than the screen", {0, 0, 1500, 900}, QRect(0, 0, 1366, 768)},
        {"on a screen that has gone", {3000, 0, 900, 720}, QRect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFormSettings stored;
        stored.place = c.stored;
        ShownWindow w(stored);
        // An empty expected rectangle means the default place, so only the width is compared with
        // the first window's.
        if (c.expected.isEmpty()) {
            EXPECT_EQ(w.window().width(), firstWidth);
        } else {
            EXPECT_EQ(w.window().frameGeometry().topLeft(), c.expected.topLeft());
            EXPECT_EQ(w.window().size(), c.expected.size());
        }
    }
}

// Up to the first width the room goes to the log pane; beyond it the fields get a share too,
// and at the smallest size everything still fits.
TEST(WindowFormTest, WidthBeyondTheFirstGoesPartlyToTheFields) {
    ShownWindow w;
    const TFormControls& c = w.controls();
    const int address = c.address->width();
    const int log = c.log->width();
    // Of 300 added pixels, at least 90 must reach the address field and at least 180 the log.
    w.window().resize(w.window().width() + 300, w.window().height());
    ASSERT_TRUE(WaitUntil([&] { return c.address->width() > address; }));
    EXPECT_GE(c.address->width(), address + 90);
    EXPECT_GE(c.log->width(), log + 180);
    // At the minimum size the log gets narrower than at first, yet the address field keeps some
    // width and the size hint still fits.
    w.window().resize(TMainWindow::kMinimumSize);
    ASSERT_TRUE(WaitUntil([&] { return c.log->width() < log; }));
    EXPECT_LE(w.window().minimumSizeHint().width(), TMainWindow::kMinimumSize.width());
    EXPECT_GT(c.address->width(), 0);
}

TEST(WindowFormTest, ATimeOutOfZeroIsNotOffered) {
    TFormSettings stored;
    stored.timeout = 0;
    ShownWindow w(stored);
    // The timeout spin starts at 1, so a stored 0 is shown as 1.
    EXPECT_EQ(w.controls().timeout->minimum(), 1);
    EXPECT_EQ(w.controls().timeout->value(), 1);
}

}  // namespace
}  // namespace snmpwex::window
