// The real program in a real X server (Xvfb) on a 1366 by 768 screen: it runs an uptime against
// the agent, pictures its window at its first size with Qt's own grab and ends; the picture
// must show a drawn window. The window with its traffic chart filled, pictured the same way,
// must show both lines. Also: with no session bus known, the window starts none.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>

#include "tests/support/Process.h"
#include "tests/support/SnmpAgent.h"

namespace snmpwex::window {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string ReadText(const fs::path& aFile) {
    std::ifstream in(aFile);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class WindowXvfbTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/snmpwex-window-xvfb-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        FRoot = pattern;
    }
    void TearDown() override { fs::remove_all(FRoot); }

    // The real program under xvfb-run on a 1366 by 768 screen, preset to the agent, taking its
    // picture into aPicture and ending. aEnv adds to the environment; aBefore goes in front of
    // xvfb-run.
    test::ProcessResult RunWindow(const std::string& aVersion, const std::string& aCommunity,
                                  const fs::path& aPicture, std::vector<std::string> aEnv,
                                  std::vector<std::string> aBefore = {}) {
        std::vector<std::string> command = std::move(aBefore);
        for (const std::string& word :
             {std::string("xvfb-run"), std::string("-a"), std::string("-s"),
              std::string("-screen 0 1366x768x24"), std::string(SNMPWEX_WINDOW_PATH),
              std::string("--host"), std::string("127.0.0.1"), std::string("--port"),
              std::to_string(FAgent.port()), std::string("--version"), aVersion,
              std::string("--community"), aCommunity}) {
            command.push_back(word);
        }
        aEnv.push_back("SNMPWEX_SCREENSHOT=" + aPicture.string());
        aEnv.push_back("QT_QPA_PLATFORM=xcb");
        return test::runProcess(command, aEnv, 120s);
    }

    test::SnmpAgent FAgent;
    fs::path FRoot;
};

TEST_F(WindowXvfbTest, RealWindowRunsAnUptimeAndPicturesItself) {
    const fs::path picture = SNMPWEX_SCREENSHOT_PATH;
    fs::remove(picture);
    const test::ProcessResult r =
        RunWindow("2c", std::string(test::kCommunity), picture, {"APPDATA=" + FRoot.string()});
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
    const std::string ini = ReadText(FRoot / "snmpwex" / "snmpwex.ini");
    EXPECT_NE(ini.find("ip=127.0.0.1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("port=" + std::to_string(FAgent.port())), std::string::npos);
    EXPECT_NE(ini.find("kind=4"), std::string::npos) << ini;
}

// Half an hour of rounds drawn: the picture holds long runs of both lines' colours (a chart
// that drew nothing, or one line only, has none or few of one of them).
TEST_F(WindowXvfbTest, TheTrafficChartShowsInAndOutLines) {
    const fs::path picture = SNMPWEX_TRAFFIC_SCREENSHOT_PATH;
    fs::remove(picture);
    const test::ProcessResult r = test::runProcess(
        {"xvfb-run", "-a", "-s", "-screen 0 1366x768x24", SNMPWEX_TRAFFIC_PICTURE_PATH, "127.0.0.1",
         std::to_string(FAgent.port()), std::string(test::kCommunity), picture.string()},
        {"QT_QPA_PLATFORM=xcb", "APPDATA=" + FRoot.string()}, 120s);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(picture.string()), "PNG"));
    EXPECT_EQ(image.height(), 763);
    // The lines' own colours (antialiasing blends only their edges).
    const QRgb in = qRgb(0x1f, 0x6f, 0xc5);
    const QRgb out = qRgb(0xe0, 0x6c, 0x00);
    int inPixels = 0;
    int outPixels = 0;
    int inColumns = 0;
    for (int x = 0; x < image.width(); ++x) {
        bool inHere = false;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb pixel = image.pixel(x, y) | 0xff000000u;
            inPixels += pixel == in ? 1 : 0;
            outPixels += pixel == out ? 1 : 0;
            inHere = inHere || pixel == in;
        }
        inColumns += inHere ? 1 : 0;
    }
    EXPECT_GE(inPixels, 500) << "in line";
    EXPECT_GE(outPixels, 500) << "out line";
    // The in line runs across most of the chart's width, not a stub at one end.
    EXPECT_GE(inColumns, image.width() / 3);
}

// Without DBUS_SESSION_BUS_ADDRESS and without a user bus, D-Bus would start a bus of its own
// ("dbus-launch --autolaunch"), and a keyring daemon on it, both left running after the window
// ends. Qt does so for itself at start, and the window shows SNMPv3, so it would ask the
// keyring too; a dbus-launch of the test's own records every such start.
TEST_F(WindowXvfbTest, WithoutASessionBusTheWindowStartsNone) {
    const fs::path bin = FRoot / "bin";
    const fs::path runtime = FRoot / "runtime";
    const fs::path launches = FRoot / "dbus-launch.log";
    fs::create_directories(bin);
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    std::ofstream(bin / "dbus-launch")
        << "#!/bin/sh\necho \"$*\" >>'" << launches.string() << "'\nexit 1\n";
    fs::permissions(bin / "dbus-launch", fs::perms::owner_all);
    const char* path = std::getenv("PATH");

    const test::ProcessResult r =
        RunWindow("3", "nobody", FRoot / "window.png",
                  {"APPDATA=" + FRoot.string(), "XDG_RUNTIME_DIR=" + runtime.string(),
                   "PATH=" + bin.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin")},
                  {"env", "-u", "DBUS_SESSION_BUS_ADDRESS"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_FALSE(fs::exists(launches)) << "dbus-launch was started: " << ReadText(launches);
}

// APPDATA naming a file: no data folder can be made. The window starts all the same, runs its
// test (the picture is taken when it has ended) and leaves nothing behind.
TEST_F(WindowXvfbTest, AnUnusableDataFolderLeavesTheWindowWithoutSettingsButWithItsTests) {
    const fs::path notAFolder = FRoot / "appdata";
    std::ofstream(notAFolder) << "a file\n";
    const fs::path temporary = FRoot / "tmp";
    fs::create_directory(temporary);

    const test::ProcessResult r =
        RunWindow("2c", std::string(test::kCommunity), FRoot / "window.png",
                  {"APPDATA=" + notAFolder.string(), "TMPDIR=" + temporary.string()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(fs::exists(FRoot / "window.png"));
    EXPECT_EQ(r.err.find("filesystem error"), std::string::npos) << r.err;
    // The SNMP library's temporary folder of this run is gone with it (Qt may leave its own
    // runtime folder there).
    for (const auto& entry : fs::directory_iterator(temporary)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("snmpwex"))
            << entry.path().string();
    }
}

}  // namespace
}  // namespace snmpwex::window
