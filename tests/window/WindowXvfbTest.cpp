// The real program in a real X server (Xvfb): it runs an uptime against the agent, pictures
// its window with Qt's own grab and ends; the picture must show a drawn window.
#include <stdlib.h>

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
        test::runProcess({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", SNMPWEX_WINDOW_PATH,
                          "--host", "127.0.0.1", "--port", std::to_string(agent.port()),
                          "--version", "2c", "--community", std::string(test::kCommunity)},
                         {"APPDATA=" + data.string(), "SNMPWEX_SCREENSHOT=" + picture.string(),
                          "QT_QPA_PLATFORM=xcb"},
                         120s);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(picture.string()), "PNG"));
    EXPECT_EQ(image.size(), QSize(877, 763));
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

}  // namespace
}  // namespace snmpwex::window
