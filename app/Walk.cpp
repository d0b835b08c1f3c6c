#include "app/Walk.h"

#include <cstdint>
#include <memory>
#include <optional>

#include "app/HostResolution.h"
#include "app/MessageText.h"
#include "app/Runner.h"
#include "app/RunnerText.h"
#include "app/ValueRecords.h"
#include "app/WalkSources.h"
#include "checks/SnmpUtil.h"
#include "snmpclient/LocalIpChoice.h"
#include "snmpclient/SNMPNet.h"
#include "snmpclient/SnmpKeys.h"
#include "snmpclient/VariableDecoder.h"
#include "snmpconst/SnmpResultCodes.h"

namespace snmpwex {

namespace {

// A walk root is a dotted numeric OID; a leading dot names the same OID. Empty when the text is
// no such OID (a MIB name, "iso.3.6.1", letters), which the walk refuses instead of walking
// nothing.
std::string NumericWalkRoot(const std::string& aRoot) {
    const std::string root = aRoot.starts_with('.') ? aRoot.substr(1) : aRoot;
    bool arcStart = true;
    for (const char c : root) {
        if (c == '.') {
            if (arcStart) {
                return {};
            }
            arcStart = true;
        } else if (c >= '0' && c <= '9') {
            arcStart = false;
        } else {
            return {};
        }
    }
    return arcStart ? std::string() : root;
}

// Whether aOid lies inside the subtree aRoot: the root's arcs followed by at least one more.
// A plain text prefix would take 1.3.6.1.2.1.25 for a member of 1.3.6.1.2.1.2.
bool InSubtree(const std::string& aRoot, const std::string& aOid) {
    return aOid.size() > aRoot.size() + 1 && aOid.starts_with(aRoot) && aOid[aRoot.size()] == '.';
}

// Whether a walk's next OID comes after the one before, arc by arc: an agent that goes back
// (or stands still) would walk in a circle.
bool Follows(const std::string& aPrevious, const std::string& aOid) {
    return aPrevious.empty() || SnmpUtil::CompareOids(aPrevious, aOid) < 0;
}

// GETBULK when the walk asks for it and the session can carry it, else GET-NEXT.
std::unique_ptr<TWalkSource> ChooseWalkSource(TRunner& aRunner, TSNMPObject& aNet,
                                              const std::string& aRoot) {
    const TRunnerSettings& settings = aRunner.Settings();
    if (settings.walkBulk) {
        if (TGetBulkWalkSource::Possible(aNet)) {
            return std::make_unique<TGetBulkWalkSource>(
                aNet, aRoot, settings.walkBulkRepetitions,
                [&aRunner](const std::string& aLine) { aRunner.info(aLine); });
        }
        aRunner.info("GetBulk needs SNMP v2c or v3: walking with GetNext");
    }
    return std::make_unique<TGetNextWalkSource>(aNet, aRoot);
}

}  // namespace

void Walk(TRunner& aRunner, const std::string& aRoot) {
    const std::string root = NumericWalkRoot(aRoot);
    if (root.empty()) {
        aRunner.NoteFailedRead();
        aRunner.Host().Record(FailedReadRecord(aRoot, kSNMPResultConvertOid,
                                               SnmpResultDisplayText(kSNMPResultConvertOid)));
        aRunner.info(*WalkEndLine(kSNMPResultConvertOid) + ": " + aRoot);
        return;
    }
    const TRunnerSettings& settings = aRunner.Settings();
    auto net = std::make_unique<TSNMPNet>();
    // A walk sends many requests, and one lost answer would end it halfway: its requests go
    // out again when no answer comes. Both values hold for the rest of the test, so a script's
    // reads after a walk run with them as well.
    aRunner.OverrideSetting(kKeyUseSingleGet, false);
    aRunner.OverrideSetting(kKeyRetrySnmp, true);
    ApplyLocalIpChoice(*net, settings.localIp);
    net->DoConfig(ResolveHost(settings.address, settings.ipv6), aRunner.Data());
    // All of the walk's requests go out on one session: opening one per variable would cost
    // more than the exchange itself.
    net->KeepSession(true);
    const std::unique_ptr<TWalkSource> source = ChooseWalkSource(aRunner, *net, root);

    TWalkVariable current;
    std::string previous;
    const double started = aRunner.elapsedMs();
    std::int64_t variables = 0;
    std::int32_t code = source->Next(current);
    // A Stop press that came before this walk (an earlier walk of the same test) ends it at
    // once, as does one that comes during a request.
    while (code == kSNMPResultSuccess && InSubtree(root, current.oid) &&
           Follows(previous, current.oid) && !aRunner.StopRequested()) {
        aRunner.WalkProgress(++variables, started, false);
        std::string line = current.oid + " = \"" + DeviceText(current.value) + "\"";
        if (!aRunner.hideDataType()) {
            line += " [" + TSNMPObject::SnmpDatatypeToString(current.type) + "]";
        }
        aRunner.info(line);
        if (aRunner.Host().WantsRecords()) {
            aRunner.Host().Record(ValueRecord(current.oid, current.type, current.value));
        }
        previous = current.oid;
        // Stop pressed while the line was shown: the next variable, or the request for it,
        // would only be thrown away.
        if (aRunner.StopRequested()) {
            break;
        }
        code = source->Next(current);
    }
    aRunner.WalkProgress(variables, started, true);
    if (aRunner.StopRequested()) {
        aRunner.info("Walk canceled by user");
    } else if (code == kSNMPResultSuccess && InSubtree(root, current.oid) &&
               !Follows(previous, current.oid)) {
        // An agent that goes back would have the walk run in a circle.
        aRunner.NoteFailedRead();
        aRunner.Host().Record(EventRecord(
            "walk_error", "GetNext returned an OID that does not follow the last one: " +
                              current.oid + " after " + previous));
        aRunner.info(
            "Error: GetNext returned an OID that does not follow the last one: " + current.oid +
            " after " + previous + ", Please contact device manufacturer for support");
        return;
    }
    // A request that Stop gave up has no end of its own to tell.
    if (const std::optional<std::string> end =
            code == kSNMPResultStopped ? std::nullopt : WalkEndLine(code)) {
        // noSuchInstance reads as the end of the subtree, not as a failure.
        if (code != kSNMPResultNoSuchInstance) {
            aRunner.NoteFailedRead();
            aRunner.Host().Record(
                ErrorEventRecord("walk_error", code, SnmpResultDisplayText(code)));
        }
        aRunner.info(*end);
    } else if (variables == 0 && !aRunner.StopRequested()) {
        aRunner.info("No variable found in the subtree " + root);
    }
}

}  // namespace snmpwex
