// Many runners at once in one process (TFleetRun) against the real agent and silent ports:
// each device's result, its lines held together, SNMPv3 devices of two credential sets on the
// wrapper pool at once, and Stop. Part of the ThreadSanitizer run.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/FleetRun.h"
#include "snmpconst/SnmpResultCodes.h"
#include "tests/app/RunnerTestSupport.h"
#include "tests/support/SilentUdpPort.h"
#include "tests/support/SnmpAgent.h"
#include "tests/wrapper/HandOutWatch.h"

namespace snmpwex {
namespace {

using namespace std::chrono_literals;

// Registers the shared runner library environment with GoogleTest during static initialisation;
// the bool only exists so that the lambda runs once, before any test starts.
const bool gLibrary = [] {
    ::testing::AddGlobalTestEnvironment(new test::RunnerLibraryEnvironment);
    return true;
}();

// Binding to port 0 lets the system pick a free loopback UDP port, getsockname reads back the
// number it chose, and the socket is closed again so the agent can bind that port itself.
std::uint16_t FreeUdpPort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Builds uptime-request settings for an SNMPv3 user; the user name travels in the community field,
// and the auth and priv choices are taken from the caller rather than from the user.
TRunnerSettings V3Settings(std::uint16_t aPort, const test::V3User& aUser, TAuthChoice aAuth,
                           TPrivChoice aPriv) {
    TRunnerSettings s = test::LoopbackSettings(aPort, "", TRequestKind::rkUptime);
    s.version = TSnmpVersionChoice::svV3;
    s.community = std::string(aUser.name);
    s.auth = aAuth;
    s.authPass = std::string(aUser.authPass);
    s.priv = aPriv;
    s.privPass = std::string(aUser.privPass);
    return s;
}

// Collects the results; fails when two of them are handed on at once.
struct Collector {
    // Number of Done callbacks running right now; a value above one would mean two results were
    // handed on at the same time.
    std::atomic<int> inside{0};
    // Counts the calls that entered while another call was still inside.
    std::atomic<int> overlaps{0};
    std::mutex lock;
    std::map<std::string, TDeviceResult> results;

    TFleetRun::TDeviceDone Done() {
        return [this](TDeviceResult&& aResult) {
            // fetch_add returns the count before this call, so anything other than 0 means another
            // callback was already running.
            if (inside.fetch_add(1) != 0) {
                ++overlaps;
            }
            // Long enough for another worker to arrive meanwhile if calls could overlap.
            std::this_thread::sleep_for(1ms);
            {
                const std::lock_guard guard(lock);
                // Results are keyed by label, so every device in a run needs its own label or a
                // later result replaces an earlier one.
                results[aResult.label] = std::move(aResult);
            }
            inside.fetch_sub(1);
        };
    }
};

TEST(FleetRunAgent, RunsDevicesOfEveryKindAtOnceEachWithItsOwnResult) {
    std::vector<std::uint16_t> agentPorts;
    test::AgentOptions options;
    // One port per device: five rounds of three kinds use fifteen ports, and each port becomes an
    // extra agentaddress line so that a single agent listens on all of them.
    for (int i = 0; i < 15; ++i) {
        agentPorts.push_back(FreeUdpPort());
        options.extraConfig.push_back("agentaddress udp:127.0.0.1:" +
                                      std::to_string(agentPorts.back()));
    }
    const test::SnmpAgent agent(options);
    std::vector<std::unique_ptr<test::SilentUdpPort>> silent;
    for (int i = 0; i < 3; ++i) {
        silent.push_back(std::make_unique<test::SilentUdpPort>());
    }

    std::vector<TFleetDevice> devices;
    std::map<std::string, TDeviceStatus> expected;
    const auto add = [&](TRunnerSettings aSettings, TDeviceStatus aStatus) {
        // The label is the loopback address plus the device's port, which keeps labels unique
        // because every agent device and every silent port gets a different port.
        const std::string label = "127.0.0.1:" + std::to_string(SpinValue(aSettings.port));
        devices.push_back({label, std::move(aSettings)});
        expected[label] = aStatus;
    };
    // Advances by three each round, so after five rounds it reaches 15, the size of agentPorts.
    std::size_t port = 0;
    for (int i = 0; i < 5; ++i) {
        add(test::LoopbackSettings(agentPorts[port++], std::string(test::kCommunity),
                                   TRequestKind::rkUptime),
            TDeviceStatus::dsAnswered);
        add(V3Settings(agentPorts[port++], test::kUserShaAes, TAuthChoice::acSHA,
                       TPrivChoice::pcAES),
            TDeviceStatus::dsAnswered);
        add(V3Settings(agentPorts[port++], test::kUserMd5Des, TAuthChoice::acMD5,
                       TPrivChoice::pcDES),
            TDeviceStatus::dsAnswered);
    }
    // The silent ports never answer, so each of these three devices is expected to time out.
    for (const auto& s : silent) {
        add(test::LoopbackSettings(s->port(), std::string(test::kCommunity),
                                   TRequestKind::rkUptime),
            TDeviceStatus::dsTimeout);
    }
    // Reuses agentPorts[0] under its own label, so it cannot clash with the v1/v2 device on that
    // port. The wrong SHA pass phrase and empty priv pass should end in an auth failure, for 19
    // devices in all.
    TRunnerSettings wrongPass =
        V3Settings(agentPorts[0], test::kUserSha, TAuthChoice::acSHA, TPrivChoice::pcDES);
    wrongPass.authPass = "not-the-sha-pass-phrase";
    wrongPass.privPass.clear();
    devices.push_back({"wrong-pass", wrongPass});
    expected["wrong-pass"] = TDeviceStatus::dsAuthFailure;

    // The hand-out counters are compared before and after the run, so only what this run does is
    // checked.
    const wrappertest::THandOutCounts before = wrappertest::HandOutCounts();
    Collector collector;
    // Three tests of one credential set at once at most, as the pool's limit would be.
    TFleetRun run(8, collector.Done(), 3);
    const TStopSignal stop;
    run.Run(devices, stop);
    // At least one test held the gate, and the cap of three was never exceeded.
    EXPECT_GE(run.Gate().MostAtOnce(), 1);
    EXPECT_LE(run.Gate().MostAtOnce(), 3);
    const wrappertest::THandOutCounts after = wrappertest::HandOutCounts();

    EXPECT_EQ(collector.overlaps.load(), 0);
    // Every device, including the timeouts and the auth failure, must deliver exactly one result.
    ASSERT_EQ(collector.results.size(), devices.size());
    // The expected v3 engine ID is this fixed prefix followed by the agent's engine ID bytes as
    // two-digit uppercase hex; for example, a byte 0x0A adds "0A".
    std::string engineId = "80001F8804";
    for (const unsigned char c : agent.engineId()) {
        char hex[3];
        // hex holds the two digits plus the terminating NUL.
        std::snprintf(hex, sizeof hex, "%02X", c);
        engineId += hex;
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const TFleetDevice& device = devices[i];
        SCOPED_TRACE(device.label);
        const TDeviceResult& r = collector.results[device.label];
        // position reports the device's index in the input vector, even though results arrive in
        // any order.
        EXPECT_EQ(r.position, i);
        EXPECT_EQ(r.status, expected[device.label]) << r.failure;
        // One test's lines: one header, one device line, the closing blank line last.
        EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(),
                             "----------------------- New Test -----------------------"),
                  1);
        EXPECT_EQ(
            std::count_if(r.lines.begin(), r.lines.end(),
                          [](const std::string& l) { return l.ends_with(" : Device: 127.0.0.1"); }),
            1);
        ASSERT_FALSE(r.lines.empty());
        EXPECT_EQ(r.lines.back(), "");
        EXPECT_TRUE(r.errors.empty());
        ASSERT_FALSE(r.records.empty());
        EXPECT_EQ(r.records.back().kind, TRecordKind::rkRow);
        // The last record is a row whose device field carries the label, which ties the record
        // back to its device.
        EXPECT_EQ(r.records.back().Find("device")->text, device.label);
        if (r.status == TDeviceStatus::dsAnswered) {
            // sysUpTime and hrSystemUptime, as numbers.
            ASSERT_EQ(r.values.size(), 2u);
            EXPECT_GT(std::stoll(r.values[0]), 0);
            // Only v3 devices report the engine ID; v1/v2 answers leave it empty.
            EXPECT_EQ(r.engineId,
                      device.settings.version == TSnmpVersionChoice::svV3 ? engineId : "");
        } else {
            EXPECT_TRUE(r.values.empty());
            EXPECT_EQ(r.engineId, "");
        }
    }
    // Two credential sets at once on the pool: an instance never has two holders and never
    // serves another set than its own.
    EXPECT_GT(after.handOuts, before.handOuts);
    EXPECT_EQ(after.secondHolders, before.secondHolders);
    EXPECT_EQ(after.foreignSecurityIds, before.foreignSecurityIds);
}

// Reads four OIDs of different value kinds and checks that the stored value is byte for byte the
// text after the log line's marker.
TEST(FleetRunAgent, TheValueOfAGetIsTheOneItsLogLineShows) {
    const test::SnmpAgent agent;
    // Text, a number, and bytes that are no text (shown in hexadecimal, never as they came).
    const std::string oids[] = {"1.3.6.1.2.1.1.5.0", "1.3.6.1.4.1.99999.1.1.0",
                                "1.3.6.1.4.1.99999.2.7.0", "1.3.6.1.4.1.99999.2.8.0"};
    std::vector<TFleetDevice> devices;
    for (const std::string& oid : oids) {
        TRunnerSettings s = test::LoopbackSettings(agent.port(), std::string(test::kCommunity),
                                                   TRequestKind::rkCustomOid);
        s.customOid = oid;
        devices.push_back({oid, s});
    }
    Collector collector;
    // No per-credential limit is given here, as all four devices share one community.
    TFleetRun run(4, collector.Done());
    run.Run(devices, TStopSignal{});
    ASSERT_EQ(collector.results.size(), devices.size());
    for (const std::string& oid : oids) {
        SCOPED_TRACE(oid);
        const TDeviceResult& r = collector.results[oid];
        EXPECT_EQ(r.status, TDeviceStatus::dsAnswered);
        ASSERT_EQ(r.values.size(), 1u);
        const auto shown = std::find_if(r.lines.begin(), r.lines.end(), [](const std::string& l) {
            return l.find(" : Value: ") != std::string::npos;
        });
        ASSERT_NE(shown, r.lines.end());
        // 10 is the length of " : Value: ", so substr takes exactly the text that follows it.
        EXPECT_EQ(shown->substr(shown->find(" : Value: ") + 10), r.values[0]);
    }
    EXPECT_EQ(collector.results["1.3.6.1.2.1.1.5.0"].values[0], test::kSysName);
    EXPECT_EQ(collector.results["1.3.6.1.4.1.99999.1.1.0"].values[0], "-42");
}

// Twelve silent devices with a 30 s timeout run three at a time, and a second thread presses Stop
// after 300 ms, while the first three are still waiting.
TEST(FleetRunAgent, StopEndsTheRunningTestsAndStartsNoOther) {
    std::vector<std::unique_ptr<test::SilentUdpPort>> silent;
    std::vector<TFleetDevice> devices;
    for (int i = 0; i < 12; ++i) {
        silent.push_back(std::make_unique<test::SilentUdpPort>());
        TRunnerSettings s = test::LoopbackSettings(
            silent.back()->port(), std::string(test::kCommunity), TRequestKind::rkUptime);
        // A 30 s timeout is far longer than the 10 s bound below, so finishing in time proves the
        // waits were cut short.
        s.timeout = 30;
        devices.push_back({"silent-" + std::to_string(i), s});
    }
    Collector collector;
    TFleetRun run(3, collector.Done());
    TStopSignal stop;
    std::thread presser([&] {
        std::this_thread::sleep_for(300ms);
        stop.Request();
    });
    const auto started = std::chrono::steady_clock::now();
    run.Run(devices, stop);
    const auto took = std::chrono::steady_clock::now() - started;
    presser.join();
    // The three tests that waited were given up; nobody waited out 30 s.
    EXPECT_LT(took, 10s);
    // Only the three tests under way when Stop came report a result; the other nine are never
    // started.
    EXPECT_EQ(collector.results.size(), 3u);
    for (const auto& [label, result] : collector.results) {
        // A stopped test reports a general error whose failure text is the stopped result code.
        EXPECT_EQ(result.status, TDeviceStatus::dsOtherError) << label;
        EXPECT_EQ(result.failure, kSNMPResultStopped) << label;
    }
}

}  // namespace
}  // namespace snmpwex
