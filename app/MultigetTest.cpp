/*
 * Runs the multiget test against one interface index. MultigetRounds builds a list of OID sets.
 * multigetTest first reads one OID alone, then sends each round as one multi-OID request, and
 * every OID becomes a value record plus an info line. RunMultigetTestRequest takes the index from
 * the settings' spin value through MultigetIndexOf and RequestInterfaceIndex, and stops when that
 * gives none. The runner's single-get setting is overridden before the client is configured, so
 * each round goes out as one request.
 */
#include "app/MultigetTest.h"

#include <array>
#include <cmath>
#include <memory>

#include "app/HostResolution.h"
#include "app/InterfaceNames.h"
#include "app/RequestKinds.h"
#include "app/ResultRecord.h"
#include "app/Runner.h"
#include "snmpclient/SNMPNet.h"
#include "snmpclient/SnmpKeys.h"
#include "snmpclient/VariableDecoder.h"
#include "values/FormatSettings.h"

namespace snmpwex {

namespace {

// The multiget test's base OIDs: the interface index is appended.
constexpr std::array<const char*, 5> kMultigetBase = {
    "1.3.6.1.2.1.2.2.1.10.", "1.3.6.1.2.1.2.2.1.3.", "1.3.6.1.2.1.2.2.1.8.", "1.3.6.1.2.1.2.2.1.5.",
    "1.3.6.1.2.1.31.1.1.1.18."};

// ifTable columns of "All counter data", in request order.
constexpr std::array<int, 11> kCounterColumns = {10, 16, 11, 17, 12, 18, 14, 20, 13, 19, 15};

}  // namespace

// Builds thirteen rounds: 1 to 5 base OIDs in forward order; 1 to 5 taken from the end backwards,
// the first of them under the reverse heading; positions 0 and 4 together; positions 0..2 three
// times over; and the counter columns plus one more OID. Example: for index 7, reverse round 2
// holds base positions 4 then 3, each ending in ".7".
std::vector<TMultigetRound> MultigetRounds(std::int64_t aIndex) {
    const std::string n = std::to_string(aIndex);
    auto base = [&n](int aPosition) {
        return kMultigetBase[static_cast<std::size_t>(aPosition)] + n;
    };
    std::vector<TMultigetRound> rounds;
    for (int k = 1; k <= 5; ++k) {
        TMultigetRound round{std::to_string(k) + " OIDs", {}, ""};
        for (int position = 0; position < k; ++position) {
            round.oids.push_back(base(position));
        }
        rounds.push_back(std::move(round));
    }
    for (int k = 1; k <= 5; ++k) {
        TMultigetRound round{std::to_string(k) + " OIDs", {}, ""};
        if (k == 1) {
            round.heading = "Reverse order *****************";
        }
        for (int position = 4; position >= 5 - k; --position) {
            round.oids.push_back(base(position));
        }
        rounds.push_back(std::move(round));
    }
    rounds.push_back({"OIDs 0+4", {base(0), base(4)}, ""});
    TMultigetRound repeated{"OIDs 3*0..2", {}, ""};
    for (int times = 0; times < 3; ++times) {
        for (int position = 0; position <= 2; ++position) {
            repeated.oids.push_back(base(position));
        }
    }
    rounds.push_back(std::move(repeated));
    TMultigetRound counters{"All counter data", {}, ""};
    for (const int column : kCounterColumns) {
        counters.oids.push_back("1.3.6.1.2.1.2.2.1." + std::to_string(column) + "." + n);
    }
    // Added after the eleven interface columns; it carries no interface index.
    counters.oids.push_back("1.3.6.1.2.1.1.3.0");
    rounds.push_back(std::move(counters));
    return rounds;
}

namespace {

// One OID of a round as a value record: the round's title in front; the list read hands out
// values without their types.
TResultRecord MultigetRecord(const std::string& aRound, const std::string& aOid,
                             const std::string& aResult, const std::string& aValue) {
    TResultRecord record(TRecordKind::rkValue);
    record.Text("round", aRound).Text("oid", aOid).Null("type").Text("value", aValue).Null("hex");
    // error_code is a JSON number only when the result parses as an integer; otherwise, e.g. an
    // empty string for a missing result, it stays text.
    if (ParseInt64(aResult)) {
        record.Number("error_code", aResult);
    } else {
        record.Text("error_code", aResult);
    }
    record.Null("error");
    return record;
}

}  // namespace

void multigetTest(TRunner& aRunner, std::int64_t aIndex) {
    auto net = std::make_unique<TSNMPNet>();
    net->SetOnInfo([&aRunner](const std::string& aLine) { aRunner.info(aLine); });
    // The test is about the agent's answer to several OIDs in one request: a checked "Single
    // Get" would split every round into one request per OID.
    aRunner.OverrideSetting(kKeyUseSingleGet, false);
    const TRunnerSettings& settings = aRunner.Settings();
    ApplyLocalIpChoice(*net, settings.localIp);
    net->DoConfig(ResolveHost(settings.address, settings.ipv6), aRunner.Data());

    const std::vector<TMultigetRound> rounds = MultigetRounds(aIndex);
    aRunner.info("Single Get counter " + std::to_string(aIndex));
    std::string value;
    // Reads the first round's only OID alone before the rounds start; its code and value are
    // logged and recorded under "Single Get".
    const std::int32_t single = net->Get(rounds.front().oids.front(), value, true);
    aRunner.EndIfStopped();
    if (single != 0) {
        aRunner.NoteFailedRead();
    }
    aRunner.Host().Record(
        MultigetRecord("Single Get", rounds.front().oids.front(), std::to_string(single), value));
    aRunner.info("Result: " + std::to_string(single) + ":" + value);
    aRunner.info("");
    aRunner.info("Multiget Test on counter " + std::to_string(aIndex));

    for (const TMultigetRound& round : rounds) {
        if (!round.heading.empty()) {
            aRunner.info("");
            aRunner.info(round.heading);
        }
        aRunner.info("");
        aRunner.info(round.title);
        std::vector<std::string> values;
        std::vector<std::string> results;
        const std::int32_t code = net->Get(round.oids, values, results, true, false, false);
        aRunner.EndIfStopped();
        if (code != 0) {
            aRunner.NoteFailedRead();
        }
        aRunner.info("Result: " + std::to_string(code));
        for (std::size_t i = 0; i < round.oids.size(); ++i) {
            // The client may return fewer results or values than OIDs; missing ones become empty
            // strings, so every OID still gets a record and a log line.
            const std::string result = i < results.size() ? results[i] : std::string();
            // The record keeps the raw value, while the log line shows it through DeviceText.
            const std::string text = i < values.size() ? DeviceText(values[i]) : std::string();
            aRunner.Host().Record(MultigetRecord(round.title, round.oids[i], result,
                                                 i < values.size() ? values[i] : std::string()));
            aRunner.info(round.oids[i] + ": " + result + " / " + text);
        }
    }
}

// NaN gives 0, values at or beyond ±4294967295 are clamped there, and the rest are truncated
// toward zero, e.g. 3.9 gives 3 and -2.5 gives -2.
std::int64_t MultigetIndexOf(double aSpinValue) {
    if (std::isnan(aSpinValue)) {
        return 0;
    }
    // The spin field holds an interface index; anything beyond 32 bits is no index of a
    // device and is held at the limits rather than overflowing the conversion.
    constexpr double kLimit = 4294967295.0;
    if (aSpinValue >= kLimit) {
        return static_cast<std::int64_t>(kLimit);
    }
    if (aSpinValue <= -kLimit) {
        return -static_cast<std::int64_t>(kLimit);
    }
    return static_cast<std::int64_t>(std::trunc(aSpinValue));
}

void RunMultigetTestRequest(TRunner& aRunner) {
    const std::optional<std::int64_t> index =
        RequestInterfaceIndex(aRunner, MultigetIndexOf(aRunner.Settings().multigetIndex));
    if (!index) {
        return;
    }
    aRunner.info("Multiget Test " + std::to_string(*index));
    multigetTest(aRunner, *index);
}

}  // namespace snmpwex
