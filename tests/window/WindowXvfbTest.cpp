// The real program in a real X server (Xvfb) on a 1366 by 768 screen: it runs an uptime against
// the agent, pictures its window at its first size with Qt's own grab and ends; the picture
// must show a drawn window. Also: with no session bus known, the window starts none.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <QImage>

#include <gtest/gtest.h>

#include "tests/support/Process.h"
#include "tests/support/SnmpAgent.h"

namespace snmpwex::window {
namespace {

using namespace std::chrono_literals;

TEST(WindowXvfbTest, RealWindowRunsAnUptimeAndPicturesItself) {
    test::SnmpAgent agent;
    char pattern[] = "/tmp/snmpwex-window-xvfb-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path data = pattern;
    const std::filesystem::path picture = SNMPWEX_SCREENSHOT_PATH;
    std::filesystem::remove(picture);

    const test::ProcessResult r =
        test::runProcess({"xvfb-run", "-a", "-s", "-screen 0 1366x768x24", SNMPWEX_WINDOW_PATH,
                          "--host", "127.0.0.1", "--port", std::to_string(agent.port()),
                          "--version", "2c", "--community", std::string(test::kCommunity)},
                         {"APPDATA=" + data.string(), "SNMPWEX_SCREENSHOT=" + picture.string(),
                          "QT_QPA_PLATFORM=xcb"},
                         120s);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(picture.string()), "PNG"));
    // Wider than the design's 877, so the uptime's line shows whole, and within the screen.
    EXPECT_EQ(image.height(), 763);
    EXPECT_GT(image.width(), 877);
    EXPECT_LE(image.width(), 1366);
    // A blank or single-colour picture has a handful of colours; a drawn window with text,
    // frames and fields has many.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            colours.insert(image.pixel(x, y));
        }
    }
    EXPECT_GE(colours.size(), 16u);

    // Closing kept the fields, the command-line presets among them.
    std::ifstream ini(data / "snmpwex" / "snmpwex.ini");
    std::stringstream text;
    text << ini.rdbuf();
    EXPECT_NE(text.str().find("ip=127.0.0.1"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("port=" + std::to_string(agent.port())), std::string::npos);
    EXPECT_NE(text.str().find("kind=4"), std::string::npos) << text.str();
    std::filesystem::remove_all(data);
}

// Without DBUS_SESSION_BUS_ADDRESS and without a user bus, D-Bus would start a bus of its own
// ("dbus-launch --autolaunch") for a keyring call, and a keyring daemon on it, both left
// running after the window ends. The window shows SNMPv3, so it would ask the keyring; a
// dbus-launch of the test's own records every such start.
TEST(WindowXvfbTest, WithoutASessionBusTheWindowStartsNone) {
    test::SnmpAgent agent;
    char pattern[] = "/tmp/snmpwex-window-bus-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path root = pattern;
    const std::filesystem::path bin = root / "bin";
    const std::filesystem::path runtime = root / "runtime";
    const std::filesystem::path launches = root / "dbus-launch.log";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    {
        std::ofstream launcher(bin / "dbus-launch");
        launcher << "#!/bin/sh\necho \"$*\" >>'" << launches.string() << "'\nexit 1\n";
    }
    std::filesystem::permissions(bin / "dbus-launch", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");

    const test::ProcessResult r = test::runProcess(
        {"env", "-u", "DBUS_SESSION_BUS_ADDRESS", "xvfb-run", "-a", "-s", "-screen 0 1366x768x24",
         SNMPWEX_WINDOW_PATH, "--host", "127.0.0.1", "--port", std::to_string(agent.port()),
         "--version", "3", "--community", "nobody"},
        {"APPDATA=" + root.string(), "SNMPWEX_SCREENSHOT=" + (root / "window.png").string(),
         "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + runtime.string(),
         "PATH=" + bin.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin")},
        120s);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_FALSE(std::filesystem::exists(launches)) << "dbus-launch was started: " << [&] {
        std::ifstream in(launches);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    std::filesystem::remove_all(root);
}

// APPDATA naming a file: no data folder can be made. The window starts all the same, runs its
// test (the picture is taken when it has ended) and leaves nothing behind.
TEST(WindowXvfbTest, AnUnusableDataFolderLeavesTheWindowWithoutSettingsButWithItsTests) {
    test::SnmpAgent agent;
    char pattern[] = "/tmp/snmpwex-window-appdata-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path root = pattern;
    const std::filesystem::path notAFolder = root / "appdata";
    std::ofstream(notAFolder) << "a file\n";
    const std::filesystem::path temporary = root / "tmp";
    std::filesystem::create_directory(temporary);

    const test::ProcessResult r = test::runProcess(
        {"xvfb-run", "-a", "-s", "-screen 0 1366x768x24", SNMPWEX_WINDOW_PATH, "--host",
         "127.0.0.1", "--port", std::to_string(agent.port()), "--version", "2c", "--community",
         std::string(test::kCommunity)},
        {"APPDATA=" + notAFolder.string(), "SNMPWEX_SCREENSHOT=" + (root / "window.png").string(),
         "QT_QPA_PLATFORM=xcb", "TMPDIR=" + temporary.string()},
        120s);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(std::filesystem::exists(root / "window.png"));
    EXPECT_EQ(r.err.find("filesystem error"), std::string::npos) << r.err;
    // The SNMP library's temporary folder of this run is gone with it (Qt may leave its own
    // runtime folder there).
    for (const auto& entry : std::filesystem::directory_iterator(temporary)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("snmpwex"))
            << entry.path().string();
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace snmpwex::window
