// What the single reads, the list read and the address check show against a scripted device:
// uptimes beyond 31 bits, failed reads in every "Read As:" mode, the end of the MIB with
// "Use GetNext", list reads with a missing or dotted OID, blanks around the address.
#include <unistd.h>
#include <cstdint>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Runner.h"
#include "tests/app/RunnerTestSupport.h"
#include "tests/support/ScriptedResponder.h"

namespace snmpwex {
namespace {

using test::RecordingHost;
using test::Reply;
using test::ScriptedResponder;
using test::SnmpRequest;
using test::VarBind;

// Registers the library environment once for the whole test binary. Google Test takes ownership of
// the pointer.
[[maybe_unused]] auto* const gLibrary =
    ::testing::AddGlobalTestEnvironment(new test::RunnerLibraryEnvironment);

constexpr const char* kSysUpTime = "1.3.6.1.2.1.1.3.0";
constexpr const char* kHrSystemUptime = "1.3.6.1.2.1.25.1.1.0";
constexpr const char* kSysName = "1.3.6.1.2.1.1.5.0";
constexpr const char* kSysLocation = "1.3.6.1.2.1.1.6.0";
// This OID is never set on the device, so reading it always fails.
constexpr const char* kMissing = "1.3.6.1.2.1.1.99.0";
// The exact text the value line must show when the request gets no answer at all.
constexpr const char* kNoResponseText =
    "No response (check: firewalls, routing, snmp settings of device, IPs, SNMP version, "
    "community, passwords etc) (SNMP error # -2003)";

// A device as an agent of the request's version answers: GET takes every asked OID from the
// values, a missing one is noSuchObject (v2c) or error status noSuchName at its index (v1);
// GETNEXT answers the next OID and, after the last, endOfMibView (v2c) or noSuchName (v1).
class Device {
  public:
    // Values are keyed by numeric arcs, so the order follows arc numbers rather than text.
    // `upper_bound` then gives the true next OID for GETNEXT.
    void Set(const VarBind& aValue) { FValues[test::OidArcs(aValue.oid)] = aValue; }

    Reply Answer(const SnmpRequest& aRequest) const {
        // Version code 0 is SNMPv1, which reports failures for the whole request instead of per
        // variable.
        const bool v1 = aRequest.version == 0;
        std::vector<VarBind> answer;
        for (std::size_t i = 0; i < aRequest.oids.size(); ++i) {
            const std::string& oid = aRequest.oids[i];
            const auto arcs = test::OidArcs(oid);
            // GETNEXT takes the first stored OID strictly after the one asked for. GET needs an
            // exact match.
            const auto it = aRequest.pduType == test::ber::tag::kGetNextRequest
                                ? FValues.upper_bound(arcs)
                                : FValues.find(arcs);
            if (it != FValues.end()) {
                answer.push_back(it->second);
                continue;
            }
            // On v1, the first miss fails the whole reply with error status 2 and a 1-based index.
            // For example, the second of two OIDs missing gives index 2, and every asked OID is
            // echoed back with a null value.
            if (v1) {
                std::vector<VarBind> asked;
                for (const std::string& each : aRequest.oids) {
                    asked.push_back(VarBind::null(each));
                }
                return Reply::error(2, static_cast<std::int64_t>(i) + 1, asked);
            }
            // On v2c, the miss is marked on that variable alone and the other variables keep their
            // values.
            answer.push_back(aRequest.pduType == test::ber::tag::kGetNextRequest
                                 ? VarBind::endOfMibView(oid)
                                 : VarBind::noSuchObject(oid));
        }
        return Reply::values(answer);
    }

  private:
    std::map<std::vector<std::uint32_t>, VarBind> FValues;
};

class ReadResultsTest : public ::testing::Test {
  protected:
    // The handler captures `this`, so values set later in a test, such as uptimes, are seen by
    // every answer that follows.
    void SetUp() override {
        device.Set(VarBind::octets(kSysName, "dev"));
        device.Set(VarBind::octets(kSysLocation, "room"));
        responder.setHandler([this](const SnmpRequest& r) { return device.Answer(r); });
    }

    // Points at the responder's loopback port with community "public" for the given request kind.
    TRunnerSettings Settings(TRequestKind aRequest) const {
        return test::LoopbackSettings(responder.port(), "public", aRequest);
    }

    // The one timed line that starts with aPrefix ("T: Value: "), without the prefix.
    static std::string After(const RecordingHost& aHost, const std::string& aPrefix) {
        // Counts every matching line and fails the test unless there is exactly one. The returned
        // text is the last match.
        std::string found;
        int count = 0;
        for (const std::string& line : aHost.lines) {
            if (line.starts_with(aPrefix)) {
                found = line.substr(aPrefix.size());
                ++count;
            }
        }
        EXPECT_EQ(count, 1) << aPrefix << " in " << ::testing::PrintToString(aHost.lines);
        return found;
    }

    Device device;
    ScriptedResponder responder;
};

struct TReadAsCase {
    TReadAs mode;
    const char* name;
};
// Each `Case::lines` list below is indexed in this order.
const TReadAsCase kReadAsModes[] = {{TReadAs::raString, "String"},
                                    {TReadAs::raInteger, "Integer"},
                                    {TReadAs::raFloat, "Float"},
                                    {TReadAs::raHexBytes, "Hex Bytes"}};

TEST_F(ReadResultsTest, UptimesUpToThe32BitLimitInEveryReadAsMode) {
    struct Case {
        std::uint32_t ticks;
        // By "Read As:" mode, in the order of kReadAsModes: the value text and its duration.
        std::vector<std::string> lines;
    };
    // 2^31 - 1 and 2^31 hundredths are 248.55 days, 4294967295 are 497.1 days. A "Hex Bytes"
    // text starts with the two digits of its first byte, too few hundredths for a second.
    const std::vector<Case> cases{
        {0,
         {"0 ( 0 seconds )", "0 (OK) ( 0 seconds )", "0 (OK) ( 0 seconds )", "30 ( 0 seconds )"}},
        {2147483647,
         {"2147483647 ( 248 days )", "2147483647 (OK) ( 248 days )", "2147483647 (OK) ( 248 days )",
          "32-31-34-37-34-38-33-36-34-37 ( 0 seconds )"}},
        {2147483648,
         {"2147483648 ( 248 days )", "2147483648 (OK) ( 248 days )", "2147483648 (OK) ( 248 days )",
          "32-31-34-37-34-38-33-36-34-38 ( 0 seconds )"}},
        {4294967295,
         {"4294967295 ( 497 days )", "4294967295 (OK) ( 497 days )", "4294967295 (OK) ( 497 days )",
          "34-32-39-34-39-36-37-32-39-35 ( 0 seconds )"}},
    };
    for (const Case& c : cases) {
        // Both uptime OIDs get the same ticks, and both timed lines must show the same text.
        device.Set(VarBind::timeTicks(kSysUpTime, c.ticks));
        device.Set(VarBind::timeTicks(kHrSystemUptime, c.ticks));
        for (std::size_t m = 0; m < std::size(kReadAsModes); ++m) {
            SCOPED_TRACE(std::to_string(c.ticks) + " as " + kReadAsModes[m].name);
            RecordingHost host;
            TRunner runner(host);
            TRunnerSettings s = Settings(TRequestKind::rkUptime);
            s.readAs = kReadAsModes[m].mode;
            // `work` returns false throughout these tests, failed reads included. The outcome of
            // the read is checked through `HadFailedRead`.
            EXPECT_FALSE(runner.work(s));
            EXPECT_EQ(After(host, "T: DISMAN-EVENT-MIB::sysUpTimeInstance = "), c.lines[m]);
            EXPECT_EQ(After(host, "T: HOST-RESOURCES-MIB::hrSystemUptime.0 = "), c.lines[m]);
            EXPECT_FALSE(runner.HadFailedRead());
        }
    }
}

TEST_F(ReadResultsTest, FailedReadsShowTheFailureInEveryReadAsMode) {
    struct Case {
        const char* name;
        TSnmpVersionChoice version;
        bool useGetNext;
        const char* oid;
        // Replaces the device's answers when set.
        std::function<Reply(const SnmpRequest&)> answer;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"no answer", TSnmpVersionChoice::svV2c, false, kSysName,
         [](const SnmpRequest&) { return Reply::drop(); }, kNoResponseText},
        {"noSuchObject", TSnmpVersionChoice::svV2c, false, kMissing, nullptr,
         "No such object (SNMP error # 222)"},
        {"noSuchInstance", TSnmpVersionChoice::svV2c, false, kSysName,
         [this](const SnmpRequest& r) {
             // Only a request whose first OID is sysName gets noSuchInstance. Any other request
             // goes to the normal device.
             return r.oids[0] == kSysName ? Reply::values({VarBind::noSuchInstance(r.oids[0])})
                                          : device.Answer(r);
         },
         "No such instance (SNMP error # 223)"},
        {"noSuchName", TSnmpVersionChoice::svV1, false, kMissing, nullptr,
         "No Such Name (SNMP error # 2)"},
        // The variable still carries a value: it is not joined to the status.
        {"error status with a value", TSnmpVersionChoice::svV2c, false, kSysName,
         [this](const SnmpRequest& r) {
             // Error status 2 at index 1 comes with a Counter64 value attached. The shown text
             // must be the status message, not that number.
             return r.oids[0] == kSysName
                        ? Reply::error(2, 1, {VarBind::counter64(r.oids[0], 1000000000001ULL)})
                        : device.Answer(r);
         },
         "No Such Name (SNMP error # 2)"},
        {"GetNext past the last object v1", TSnmpVersionChoice::svV1, true, kSysLocation, nullptr,
         "End of MIB view (SNMP error # 224)"},
        {"GetNext past the last object v2c", TSnmpVersionChoice::svV2c, true, kSysLocation, nullptr,
         "End of MIB view (SNMP error # 224)"},
    };
    for (const Case& c : cases) {
        // The handler is set again for every case because an earlier case may have replaced it.
        if (c.answer) {
            responder.setHandler(c.answer);
        } else {
            responder.setHandler([this](const SnmpRequest& r) { return device.Answer(r); });
        }
        for (const TReadAsCase& mode : kReadAsModes) {
            SCOPED_TRACE(std::string(c.name) + " as " + mode.name);
            RecordingHost host;
            TRunner runner(host);
            TRunnerSettings s = Settings(TRequestKind::rkCustomOid);
            s.version = c.version;
            s.useGetNext = c.useGetNext;
            s.customOid = c.oid;
            s.readAs = mode.mode;
            EXPECT_FALSE(runner.work(s));
            EXPECT_EQ(After(host, "T: Value: "), c.shown);
            EXPECT_TRUE(runner.HadFailedRead());
        }
    }
}

TEST_F(ReadResultsTest, GetNextInsideTheMibStillReadsTheNextValue) {
    for (const TSnmpVersionChoice version : {TSnmpVersionChoice::svV1, TSnmpVersionChoice::svV2c}) {
        RecordingHost host;
        TRunner runner(host);
        TRunnerSettings s = Settings(TRequestKind::rkCustomOid);
        s.version = version;
        s.useGetNext = true;
        s.customOid = kSysName;
        // GETNEXT from sysName gets the next stored object, sysLocation, whose value is "room", in
        // both versions.
        EXPECT_FALSE(runner.work(s));
        EXPECT_EQ(After(host, "T: Value: "), "room");
        EXPECT_FALSE(runner.HadFailedRead());
    }
}

TEST_F(ReadResultsTest, ListReadShowsEveryOidThenTheListResult) {
    struct Case {
        std::vector<std::string> oids;
        std::vector<std::string> lines;
        bool failed;
        TSnmpVersionChoice version = TSnmpVersionChoice::svV2c;
    };
    // On v2c, each OID gets its own line with its result code, then the list result names the
    // failure. On v1, one error covers the whole request, so only the list line appears. An OID
    // with a leading dot is shown as it was asked.
    const std::vector<Case> cases{
        {{kSysName, kMissing},
         {"T: 1.3.6.1.2.1.1.5.0: Result= 0 Value=dev",
          "T: 1.3.6.1.2.1.1.99.0: Result= 222 Value=No such object (SNMP error # 222)",
          "T: Get OID list returns: No such object (SNMP error # 222)"},
         true},
        // A v1 agent sends the request's variables back without values: nothing per OID.
        {{kSysName, kMissing},
         {"T: Get OID list returns: No Such Name (SNMP error # 2)"},
         true,
         TSnmpVersionChoice::svV1},
        // A leading dot names the same object.
        {{std::string(".") + kSysName, kSysLocation},
         {"T: .1.3.6.1.2.1.1.5.0: Result= 0 Value=dev",
          "T: 1.3.6.1.2.1.1.6.0: Result= 0 Value=room"},
         false},
        {{kSysLocation, std::string(".") + kSysName},
         {"T: 1.3.6.1.2.1.1.6.0: Result= 0 Value=room",
          "T: .1.3.6.1.2.1.1.5.0: Result= 0 Value=dev"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.oids));
        RecordingHost host;
        TRunner runner(host);
        // `multiGet` runs as the script request. The lambda holds `c` by reference, which stays
        // valid for the whole `work` call.
        runner.RegisterRequest(TRequestKind::rkScript, [&c](TRunner& r) { r.multiGet(c.oids); });
        TRunnerSettings s = Settings(TRequestKind::rkScript);
        s.version = c.version;
        EXPECT_FALSE(runner.work(s));
        // The client's own trace lines come in between; the result lines are these.
        std::vector<std::string> lines;
        // Keeps only the per-OID result lines and the final list line, in the order they were
        // logged.
        for (const std::string& line : host.lines) {
            if (line.find(": Result= ") != std::string::npos ||
                line.starts_with("T: Get OID list returns: ")) {
                lines.push_back(line);
            }
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(runner.HadFailedRead(), c.failed);
    }
}

TEST_F(ReadResultsTest, BlanksAroundTheAddressAreIgnoredByEveryRequestKind) {
    device.Set(VarBind::timeTicks(kSysUpTime, 100));
    device.Set(VarBind::timeTicks(kHrSystemUptime, 100));
    for (const char* oid : {"1.3.6.1.2.1.2.2.1.10.1", "1.3.6.1.2.1.2.2.1.16.1",
                            "1.3.6.1.2.1.31.1.1.1.6.1", "1.3.6.1.2.1.31.1.1.1.10.1"}) {
        // Counter columns for interface 1 are set, so the counter requests with index 1 find
        // values.
        device.Set(VarBind::counter32(oid, 7));
    }
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() /
        ("snmpwex-blank-address-" + std::to_string(::getpid()) + ".txt");
    // The script holds one single read and one list read, so the script kind exercises both paths.
    std::ofstream(script) << "get = " << kSysName << "\nmultiget = " << kSysName << ","
                          << kSysLocation << "\n";
    struct Case {
        TRequestKind kind;
        const char* name;
    };
    const Case cases[] = {
        {TRequestKind::rkUptime, "uptime"},
        {TRequestKind::rkCounter32, "counter32"},
        {TRequestKind::rkCounter64, "counter64"},
        {TRequestKind::rkCustomOid, "custom OID"},
        {TRequestKind::rkWalk, "walk"},
        {TRequestKind::rkScript, "script"},
        {TRequestKind::rkMultigetTest, "multiget test"},
    };
    for (const Case& c : cases) {
        for (const char* address : {" 127.0.0.1", "127.0.0.1 ", "\t127.0.0.1 "}) {
            SCOPED_TRACE(std::string(c.name) + " '" + address + "'");
            RecordingHost host;
            TRunner runner(host);
            TRunnerSettings s = Settings(c.kind);
            s.address = address;
            s.customOid = kSysName;
            s.walkOid = "1.3.6.1.2.1.1";
            s.scriptFile = script.string();
            // Index 1 matches the `.1` instances set above.
            s.counter32Index = s.counter64Index = s.multigetIndex = 1;
            // A rise in the request count proves a request reached the device despite the blanks
            // in the address.
            const std::size_t before = responder.requestCount();
            EXPECT_FALSE(runner.work(s));
            EXPECT_TRUE(host.errors.empty()) << ::testing::PrintToString(host.errors);
            EXPECT_GT(responder.requestCount(), before) << ::testing::PrintToString(host.lines);
            // The log shows the address as it was typed.
            EXPECT_EQ(After(host, "T: Device: "), address);
            if (c.kind != TRequestKind::rkMultigetTest) {
                // (the multiget test asks for interface columns the device does not have)
                EXPECT_FALSE(runner.HadFailedRead()) << ::testing::PrintToString(host.lines);
            }
        }
    }
    // Removes the temporary script so repeated runs start clean.
    std::filesystem::remove(script);
}

}  // namespace
}  // namespace snmpwex
