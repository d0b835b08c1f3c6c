// snmpwex-cli --hosts against 210 devices on loopback: ports of the real agent (v2c, v2c with a
// wrong community, SNMPv3 with two credential sets, an unknown user and a wrong pass phrase)
// and ports that never answer. Every device's result, blocks that never mix, and the silent
// devices' time-outs overlapped.
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/Process.h"
#include "tests/support/SilentUdpPort.h"
#include "tests/support/SnmpAgent.h"

namespace snmpwex {
namespace {

using namespace std::chrono_literals;

// What a device of the list is and how its test must end.
enum class Kind { Answers, WrongCommunity, Silent, ShaAes, Md5Des, UnknownUser, WrongPass };

// One entry of the device list: kind decides the result the tests expect. label is the
// address:port the tool reports the device under. line is that label followed by the kind's
// settings, as written to devices.txt.
struct Device {
    Kind kind;
    std::string label;
    std::string line;
};

// How many devices of one kind the list holds, the settings appended to each of their lines, and
// the status the summary must give them.
struct KindPlan {
    Kind kind;
    int count;
    const char* settings;  // after the address
    const char* status;
};
// 210 devices: 150 answer, 50 time out (20 of them answered by the agent's port, but for a
// community it does not know), 10 are refused for their credentials.
constexpr KindPlan kPlan[] = {
    {Kind::Answers, 120, "", "answered"},
    {Kind::WrongCommunity, 20, " community=not-this-one", "timeout"},
    {Kind::Silent, 30, "", "timeout"},
    {Kind::ShaAes, 15, " user=wex-sha-aes auth=sha priv=aes", "answered"},
    {Kind::Md5Des, 15, " user=wex-md5-des auth=md5 priv=des", "answered"},
    {Kind::UnknownUser, 5, " user=wex-nobody auth=sha priv=aes", "auth failure"},
    {Kind::WrongPass, 5, " user=wex-sha auth=sha", "auth failure"},
};

// Every Kind has exactly one entry in kPlan, so the search always finds one and dereferencing its
// result is valid.
const KindPlan& PlanOf(Kind aKind) {
    return *std::find_if(std::begin(kPlan), std::end(kPlan),
                         [&](const KindPlan& p) { return p.kind == aKind; });
}

// Ports the kernel handed out just now, all at once so that they differ; released for the
// agent to take.
std::vector<std::uint16_t> FreeUdpPorts(std::size_t aCount) {
    std::vector<int> sockets;
    std::vector<std::uint16_t> ports;
    for (std::size_t i = 0; i < aCount; ++i) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The zeroed address has port 0, so bind lets the kernel pick a free port and getsockname
        // reads back which one. On any failure the loop stops, so the caller gets fewer ports than
        // it asked for and its ASSERT_EQ fails.
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "no free UDP port";
            break;
        }
        sockets.push_back(fd);
        ports.push_back(ntohs(address.sin_port));
    }
    for (const int fd : sockets) {
        ::close(fd);
    }
    return ports;
}

// Splits at '\n' only. A last line without a line end is still taken, and a trailing '\n' adds no
// empty entry.
std::vector<std::string> SplitLines(const std::string& aText) {
    std::vector<std::string> lines;
    std::istringstream in(aText);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class FleetAgentTest : public ::testing::Test {
  public:
    // Runs once for the whole suite, so every test polls the same agents, silent ports and
    // devices.txt.
    static void SetUpTestSuite() {
        // The SNMPv3 devices and some v2c ones on one agent, the other v2c devices on a second:
        // an agent takes about a hundred ports (its list of addresses has a length limit).
        std::size_t v3Ports = 0;
        // Counts the ports the agents must listen on: v2c is 120 + 20 = 140 and SNMPv3 is 15 + 15
        // + 5 + 5 = 40. Silent devices need no agent port.
        std::size_t v2Ports = 0;
        for (const KindPlan& plan : kPlan) {
            const auto count = static_cast<std::size_t>(plan.count);
            if (plan.kind == Kind::Answers || plan.kind == Kind::WrongCommunity) {
                v2Ports += count;
            } else if (plan.kind != Kind::Silent) {
                v3Ports += count;
            }
        }
        // Half the ports per agent, rounded up: (140 + 40 + 1) / 2 = 90. Agent 0 listens on
        // ports[0..90) and agent 1 on ports[90..180).
        const std::size_t perAgent = (v2Ports + v3Ports + 1) / 2;
        const std::vector<std::uint16_t> ports = FreeUdpPorts(v2Ports + v3Ports);
        ASSERT_EQ(ports.size(), v2Ports + v3Ports);
        for (std::size_t a = 0; a < 2; ++a) {
            test::AgentOptions options;
            // The min keeps the second agent's range inside ports when the total is odd and
            // perAgent was rounded up.
            for (std::size_t i = a * perAgent; i < std::min(ports.size(), (a + 1) * perAgent);
                 ++i) {
                options.extraConfig.push_back("agentaddress udp:127.0.0.1:" +
                                              std::to_string(ports[i]));
            }
            agents_.push_back(std::make_unique<test::SnmpAgent>(options));
        }
        // One SilentUdpPort per silent device gives the list its 30 ports that never answer.
        for (int i = 0; i < PlanOf(Kind::Silent).count; ++i) {
            silent_.push_back(std::make_unique<test::SilentUdpPort>());
        }

        // The kinds take turns down the list, so that silent devices are spread over it. The
        // SNMPv3 devices take the first agent's ports, the v2c devices the rest.
        std::map<Kind, int> left;
        for (const KindPlan& plan : kPlan) {
            left[plan.kind] = plan.count;
        }
        // nextV3 runs over ports[0..40), all on agent 0. nextV2 starts at 40 and runs to 180, so
        // it spans both agents.
        std::size_t nextV3 = 0;
        std::size_t nextV2 = v3Ports;
        std::size_t nextSilent = 0;
        // Each pass adds one device of every kind that still has some left, so the list begins
        // Answers, WrongCommunity, Silent, ShaAes, Md5Des, UnknownUser, WrongPass. The loop ends
        // on the first pass that adds nothing, the 121st, once Answers' 120 are used up.
        for (bool added = true; added;) {
            added = false;
            for (const KindPlan& plan : kPlan) {
                // The post-decrement also lowers a count already at zero; it only moves further
                // below zero and the kind stays skipped.
                if (left[plan.kind]-- <= 0) {
                    continue;
                }
                added = true;
                std::uint16_t port = 0;
                if (plan.kind == Kind::Silent) {
                    port = silent_[nextSilent++]->port();
                } else if (plan.kind == Kind::Answers || plan.kind == Kind::WrongCommunity) {
                    port = ports[nextV2++];
                } else {
                    // UnknownUser and WrongPass devices also take agent 0 ports, so their failure
                    // comes from their credentials and not from a port without an agent.
                    port = ports[nextV3++];
                }
                const std::string label = "127.0.0.1:" + std::to_string(port);
                devices_.push_back({plan.kind, label, label + plan.settings});
            }
        }

        // mkdtemp replaces the XXXXXX in place, so afterwards pattern holds the name of the folder
        // it created.
        char pattern[] = "/tmp/snmpwex-fleet-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::ofstream list(folder_ / "devices.txt");
        // The list starts with a comment line, and the run must still count exactly the devices
        // below it.
        list << "# " << devices_.size() << " simulated devices\n";
        for (const Device& device : devices_) {
            list << device.line << "\n";
        }
    }
    // Releases the silent ports and the agents through their destructors, then deletes the folder.
    // The error_code overload keeps remove_all from throwing.
    static void TearDownTestSuite() {
        silent_.clear();
        agents_.clear();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

  protected:
    // The tool's exit status and output, plus the wall time of the whole run as the test measured
    // it.
    struct Run {
        test::ProcessResult result;
        double wallMs = 0;
    };

    // Every run uses v2c with the agent's community, a 1 s time-out and --parallel 64. aOptions
    // are appended after these, and each test puts its request name last.
    static Run RunList(std::vector<std::string> aOptions) {
        std::vector<std::string> argv{SNMPWEX_CLI_PATH,
                                      "--hosts",
                                      (folder_ / "devices.txt").string(),
                                      "--version",
                                      "2c",
                                      "--community",
                                      std::string(test::kCommunity),
                                      "--timeout",
                                      "1",
                                      "--parallel",
                                      "64"};
        // Per-line settings in devices.txt take the place of these defaults for the SNMPv3 and
        // wrong-community devices.
        argv.insert(argv.end(), aOptions.begin(), aOptions.end());
        // Pass phrases per user of the list, as an administrator's job would set them.
        const std::vector<std::string> env{
            "APPDATA=" + folder_.string(),
            "SNMPWEX_AUTH_PASS_WEX_SHA_AES=" + std::string(test::kUserShaAes.authPass),
            "SNMPWEX_PRIV_PASS_WEX_SHA_AES=" + std::string(test::kUserShaAes.privPass),
            "SNMPWEX_AUTH_PASS_WEX_MD5_DES=" + std::string(test::kUserMd5Des.authPass),
            "SNMPWEX_PRIV_PASS_WEX_MD5_DES=" + std::string(test::kUserMd5Des.privPass),
            "SNMPWEX_AUTH_PASS_WEX_NOBODY=nobody-auth-pass",
            "SNMPWEX_PRIV_PASS_WEX_NOBODY=nobody-priv-pass",
            "SNMPWEX_AUTH_PASS_WEX_SHA=not-the-sha-pass-phrase",
        };
        // Each variable above carries a user name upper-cased, with '-' written as '_'
        // (wex-sha-aes gives WEX_SHA_AES). wex-nobody is the unknown user and wex-sha gets a wrong
        // auth pass phrase, which gives the two auth failure kinds. The clock also spans process
        // start and exit.
        const auto started = std::chrono::steady_clock::now();
        Run run;
        // The 300 s limit only guards against a hung run; each test checks timedOut before
        // anything else.
        run.result = test::runProcess(argv, env, 300s);
        run.wallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        return run;
    }

    // The agents' sysUpTimes in hundredths of a second: the lowest or the highest.
    static long long AgentUptime(bool aHighest) {
        // The lowest reading taken before a run and the highest taken after it bound every
        // device's sysUpTime read during the run, whichever agent served it.
        std::vector<long long> uptimes;
        for (const auto& agent : agents_) {
            // -Oqvt makes snmpget print only the value, with TimeTicks as a bare number, so stoll
            // can read it.
            const test::ProcessResult r = agent->snmpget(
                test::Credentials::v2c(), {std::string(test::kSysUpTime)}, {"-Oqvt"});
            EXPECT_TRUE(r.ok()) << r.err;
            // A failed read counts as 0, so min and max still get one entry per agent; the EXPECT
            // above has already marked the failure.
            uptimes.push_back(r.ok() ? std::stoll(r.out) : 0);
        }
        return aHighest ? *std::max_element(uptimes.begin(), uptimes.end())
                        : *std::min_element(uptimes.begin(), uptimes.end());
    }

    // Filled once in SetUpTestSuite and shared by every test; the definitions below give these
    // static members their storage.
    static std::vector<std::unique_ptr<test::SnmpAgent>> agents_;
    static std::vector<std::unique_ptr<test::SilentUdpPort>> silent_;
    static std::vector<Device> devices_;
    static std::filesystem::path folder_;
};

std::vector<std::unique_ptr<test::SnmpAgent>> FleetAgentTest::agents_;
std::vector<std::unique_ptr<test::SilentUdpPort>> FleetAgentTest::silent_;
std::vector<Device> FleetAgentTest::devices_;
std::filesystem::path FleetAgentTest::folder_;

TEST_F(FleetAgentTest, SummaryGivesEveryDeviceItsResultWithTimeOutsOverlapped) {
    ASSERT_GE(devices_.size(), 200u);
    const long long before = AgentUptime(false);
    // --summary gives one line per device plus the engine and total lines. --check makes failing
    // devices show in the exit code.
    const Run run = RunList({"--summary", "--check", "uptime"});
    const long long after = AgentUptime(true);
    ASSERT_FALSE(run.result.timedOut);
    // Devices failed: --check says so.
    EXPECT_EQ(run.result.exitCode, 3) << run.result.err;
    EXPECT_EQ(run.result.err, "");

    // Capture groups: 1 is the label, 2 the status, 3 the elapsed ms and 5 the value, which is
    // empty for devices without one.
    const std::regex summary(
        R"((\S+)  (answered|timeout|auth failure|other error)  (\d+) ms(  (.*))?)");
    std::map<std::string, std::smatch> byDevice;
    std::vector<std::string> lines = SplitLines(run.result.out);
    // Expects 210 device lines, then the shared-engine line, then the total line.
    ASSERT_EQ(lines.size(), devices_.size() + 2) << run.result.out;
    std::map<std::string, std::string> status;
    std::map<std::string, std::string> value;
    long long slowestSilent = 0;
    long long answeringTime = 0;
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, summary)) << lines[i];
        // emplace fails on a label already seen, which catches a device reported twice.
        EXPECT_TRUE(status.emplace(m[1], m[2]).second) << "twice: " << lines[i];
        value[m[1]] = m[5];
        const long long elapsed = std::stoll(m[3]);
        // Answered times are summed and time-outs are maximised, for the timing bound at the end.
        if (m[2] == "answered") {
            answeringTime += elapsed;
        } else if (m[2] == "timeout") {
            slowestSilent = std::max(slowestSilent, elapsed);
        }
    }
    int answered = 0;
    for (const Device& device : devices_) {
        SCOPED_TRACE(device.line);
        // Together with the size and duplicate checks above, this makes the summary name exactly
        // the devices of the list.
        ASSERT_TRUE(status.contains(device.label));
        EXPECT_EQ(status[device.label], PlanOf(device.kind).status);
        // Answered devices carry their sysUpTime as the value; every failed status must leave
        // group 5 empty.
        if (status[device.label] == "answered") {
            ++answered;
            // The device's own sysUpTime, read while the run lasted.
            const long long uptime = std::stoll(value[device.label]);
            EXPECT_GE(uptime, before);
            EXPECT_LE(uptime, after);
        } else {
            EXPECT_EQ(value[device.label], "");
        }
    }
    // The 120 v2c devices plus 15 + 15 SNMPv3 devices answer; the other 60 fail.
    EXPECT_EQ(answered, 150);

    // Every SNMPv3 device that answered is a port of one agent: one engine ID, all of them
    // named, in list order.
    std::string sameEngine = "Same SNMPv3 engine ID 80001F8804";
    // Each byte of agent 0's engine ID becomes two uppercase hex digits after the 80001F8804
    // prefix, which EngineIdText reads as enterprise 8072 in text format.
    for (const unsigned char c : agents_.front()->engineId()) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", c);
        sameEngine += hex;
    }
    // Only ShaAes and Md5Des labels are listed: they answered from agent 0's ports, while the
    // UnknownUser and WrongPass devices failed.
    const char* separator = ": ";
    for (const Device& device : devices_) {
        if (device.kind == Kind::ShaAes || device.kind == Kind::Md5Des) {
            sameEngine += separator + device.label;
            separator = ", ";
        }
    }
    EXPECT_EQ(lines[devices_.size()], sameEngine);
    // 150 answered + 60 failed = 210 devices.
    EXPECT_TRUE(std::regex_match(
        lines.back(), std::regex("Total: 210 devices, 150 answered, 60 failed, wall time \\d+ ms")))
        << lines.back();

    // A silent device costs its time-out once (two reads of 1 s each for uptime), and all of
    // them wait at the same time: one after the other, they alone would take 100 s.
    EXPECT_GE(slowestSilent, 1900);
    // The bound allows twice the slowest time-out plus the summed times of all answered devices,
    // far below the cost of waiting on silent devices one by one.
    EXPECT_LT(run.wallMs,
              2.0 * static_cast<double>(slowestSilent) + static_cast<double>(answeringTime));
}

TEST_F(FleetAgentTest, BlocksKeepEachDevicesLinesTogether) {
    // Without --summary each device gets a block of log lines. Without --check, failed devices
    // leave the exit code at 0.
    const Run run = RunList({"uptime"});
    ASSERT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    const std::vector<std::string> lines = SplitLines(run.result.out);

    // Maps each label to its device, so a heading's kind can be found.
    std::map<std::string, const Device*> known;
    for (const Device& device : devices_) {
        known[device.label] = &device;
    }
    // A heading is '== ', the label, ': ' and the status. The timed pattern matches log lines with
    // date, time and elapsed ms: group 1 is the ms and group 2 the message.
    const std::regex heading("== (\\S+): (.*)");
    const std::regex timed(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \((\d+) ms\) : (.*))");
    std::map<std::string, int> seen;
    for (std::size_t i = 0; i < lines.size();) {
        std::smatch m;
        // The output must be nothing but blocks: each scan position has to be a heading, or the
        // test stops there.
        ASSERT_TRUE(std::regex_match(lines[i], m, heading)) << "line " << i << ": " << lines[i];
        const std::string label = m[1];
        ASSERT_TRUE(known.contains(label)) << lines[i];
        ++seen[label];
        EXPECT_EQ(std::string(m[2]), PlanOf(known[label]->kind).status) << label;
        // The block: everything up to the next heading.
        std::size_t end = i + 1;
        // A block runs up to the next line starting with "== " or to the end of the output.
        while (end < lines.size() && !lines[end].starts_with("== ")) {
            ++end;
        }
        const std::vector<std::string> block(lines.begin() + static_cast<long>(i) + 1,
                                             lines.begin() + static_cast<long>(end));
        SCOPED_TRACE(label);
        // The block needs at least the New Test line, some log lines and the two closing blank
        // lines.
        ASSERT_GE(block.size(), 5u);
        EXPECT_EQ(block[0], "----------------------- New Test -----------------------");
        // A second New Test line would mean another device's test got mixed into this block.
        EXPECT_EQ(std::count(block.begin(), block.end(), block[0]), 1);
        int deviceLines = 0;
        long long lastMs = 0;
        bool done = false;
        for (const std::string& line : block) {
            std::smatch t;
            if (!std::regex_match(line, t, timed)) {
                continue;
            }
            // A block of one test: its times only grow.
            const long long ms = std::stoll(t[1]);
            EXPECT_GE(ms, lastMs) << line;
            lastMs = ms;
            // Counted over all timed lines of the block; exactly one Device line is allowed.
            deviceLines += t[2] == "Device: 127.0.0.1" ? 1 : 0;
            done = done || t[2] == "Done";
            // For v2c devices that answered, the uptime line must show the raw ticks followed by a
            // readable form in parentheses.
            if (std::string(t[2]).starts_with("DISMAN-EVENT-MIB::sysUpTimeInstance = ") &&
                known[label]->kind == Kind::Answers) {
                EXPECT_TRUE(std::regex_match(std::string(t[2]), std::regex(".* = \\d+ \\( .* \\)")))
                    << line;
            }
        }
        EXPECT_EQ(deviceLines, 1);
        EXPECT_TRUE(done);
        // Every block ends with two empty lines before the next heading.
        EXPECT_EQ(block[block.size() - 2], "");
        EXPECT_EQ(block.back(), "");
        i = end;
    }
    // Every device got exactly one block.
    EXPECT_EQ(seen.size(), devices_.size());
    for (const auto& [label, count] : seen) {
        EXPECT_EQ(count, 1) << label;
    }
    // The engine shared by the SNMPv3 devices is named beside the blocks.
    EXPECT_NE(run.result.err.find("Same SNMPv3 engine ID 80001F8804"), std::string::npos)
        << run.result.err;
}

TEST_F(FleetAgentTest, OpenMetricsOfOneShardNamesEachOfItsDevicesOnce) {
    // Shard 2 of 3 takes list positions 1, 4, 7, ..., 208, which is 70 of the 210 devices.
    const Run run = RunList({"--shard", "2/3", "--format", "openmetrics", "--check", "uptime"});
    ASSERT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitCode, 3) << run.result.err;
    const std::string& text = run.result.out;
    // The OpenMetrics text must end with the # EOF marker after a line end.
    ASSERT_TRUE(text.ends_with("\n# EOF\n")) << text;
    std::map<std::string, int> up;
    int uptimes = 0;
    // Captures each device's label and its 0 or 1; uptime samples are only counted.
    const std::regex upSample(R"re(snmpwex_device_up\{device="([^"]+)"\} ([01]))re");
    const std::regex uptimeSample(R"(snmpwex_device_uptime_seconds\{device="[^"]+"\} \d+\.\d\d)");
    for (const std::string& line : SplitLines(text)) {
        std::smatch m;
        if (std::regex_match(line, m, upSample)) {
            // emplace fails, and so does the test, for a device named twice in snmpwex_device_up.
            EXPECT_TRUE(up.emplace(m[1], std::stoi(m[2])).second) << line;
        }
        uptimes += std::regex_match(line, uptimeSample) ? 1 : 0;
    }
    int expectedUp = 0;
    ASSERT_EQ(up.size(), devices_.size() / 3);
    // Walks the same positions the shard takes and checks each device's up value against the
    // status its kind must get.
    for (std::size_t i = 1; i < devices_.size(); i += 3) {
        const Device& device = devices_[i];
        ASSERT_TRUE(up.contains(device.label)) << device.label;
        const bool answers = std::string(PlanOf(device.kind).status) == "answered";
        EXPECT_EQ(up[device.label], answers ? 1 : 0) << device.label;
        expectedUp += answers ? 1 : 0;
    }
    // Only devices that answered may carry an uptime sample.
    EXPECT_EQ(uptimes, expectedUp);
    // The run-wide gauges count only the shard's 70 devices.
    EXPECT_NE(text.find("snmpwex_poll_devices " + std::to_string(devices_.size() / 3) + "\n"),
              std::string::npos);
    EXPECT_NE(text.find("snmpwex_poll_answered_devices " + std::to_string(expectedUp) + "\n"),
              std::string::npos);
}

}  // namespace
}  // namespace snmpwex
