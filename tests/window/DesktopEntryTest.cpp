// The window and its desktop entry show the same name and icon (offscreen platform; the
// Qt application comes from WindowFormTest's environment, in the same test program).
#include <fstream>
#include <map>
#include <string>

#include <QIcon>
#include <QSize>

#include <gtest/gtest.h>

#include "app/Runner.h"
#include "app/window/ApplicationIdentity.h"
#include "tests/window/WindowTestSupport.h"

namespace snmpwex::window {
namespace {

// The keys of the [Desktop Entry] group.
std::map<std::string, std::string> DesktopEntry(const std::string& aPath) {
    std::ifstream in(aPath);
    std::map<std::string, std::string> keys;
    std::string line;
    bool inEntry = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
        } else if (const auto equals = line.find('='); inEntry && equals != std::string::npos) {
            keys[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return keys;
}

TEST(DesktopEntryTest, WindowShowsTheNameAndIconOfItsDesktopEntry) {
    const std::map<std::string, std::string> entry = DesktopEntry(SNMPWEX_DESKTOP_ENTRY);
    ASSERT_FALSE(entry.empty()) << SNMPWEX_DESKTOP_ENTRY;
    test::ShownWindow w;
    const std::string title = w.window().windowTitle().toStdString();

    // The title is the entry's name and the version.
    EXPECT_EQ(title, entry.at("Name") + " - " + SNMPWEX_VERSION_TEXT);
    EXPECT_EQ(DefaultRunnerCaption(), title);
    EXPECT_EQ(entry.at("Icon"), kDesktopName);
    EXPECT_EQ(entry.at("Exec"), "snmpwex");
    EXPECT_EQ(entry.at("StartupWMClass"), "snmpwex");

    // Without an installed theme entry the built-in icon stands in, at every theme size.
    const QIcon icon = w.window().windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        EXPECT_EQ(icon.pixmap(QSize(size, size)).size(), QSize(size, size)) << size;
    }
}

}  // namespace
}  // namespace snmpwex::window
