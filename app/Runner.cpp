#include "app/Runner.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/MessageText.h"
#include "app/RequestKinds.h"
#include "app/RunnerText.h"
#include "app/SecurityChoices.h"
#include "app/WalkSources.h"
#include "checks/CheckKeys.h"
#include "checks/QorCheckSNMP.h"
#include "checks/SnmpUtil.h"
#include "framework/FrameworkKeys.h"
#include "framework/PlatformPaths.h"
#include "framework/QorExceptions.h"
#include "framework/QorMessages.h"
#include "framework/QorTime.h"
#include "snmpclient/OIDValue.h"
#include "snmpclient/OIDValueList.h"
#include "snmpclient/SNMPNet.h"
#include "snmpclient/SnmpKeys.h"
#include "snmpconst/SnmpResultCodes.h"
#include "values/FormatSettings.h"
#include "values/TextTrim.h"

#ifndef SNMPWEX_VERSION_TEXT
#define SNMPWEX_VERSION_TEXT "0.0.0"
#endif

namespace snmpwex {

namespace {

constexpr const char* kNewTestLine = "----------------------- New Test -----------------------";

// Clears a flag when its scope ends, however it ends.
class TFlagGuard {
  public:
    explicit TFlagGuard(std::atomic<bool>& aFlag) : FFlag(aFlag) { FFlag = true; }
    ~TFlagGuard() { FFlag = false; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

  private:
    std::atomic<bool>& FFlag;
};

// Whether the check reported the read as failed (its records carry an error event instead of
// a value).
bool ReadFailed(const TQorCheckResultMessage& aMessage) {
    return std::any_of(aMessage.FData.begin(), aMessage.FData.end(), [](const TQorData& aRecord) {
        return aRecord.Event == qeError || aRecord.Event == qeWorkException ||
               aRecord.Event == qeSocketError || aRecord.Event == qeBlocked;
    });
}

}  // namespace

std::string ProgramVersion() {
    return SNMPWEX_VERSION_TEXT;
}

std::string DefaultRunnerCaption() {
    return "Halvern Wexbench - " + ProgramVersion();
}

// --- clock -----------------------------------------------------------------------------------

namespace {
long long SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

TSystemRunnerClock::TSystemRunnerClock() : FCreated(SteadyNowNs()) {}

double TSystemRunnerClock::ElapsedMs() {
    return static_cast<double>(SteadyNowNs() - FCreated) / 1e6;
}

std::string TSystemRunnerClock::LocalDateTime() {
    return LocalDateTimeText();
}

// --- runner ----------------------------------------------------------------------------------

TRunner::TRunner(IRunnerHost& aHost, IRunnerClock* aClock)
    : FHost(aHost), FClock(aClock), FCaption(DefaultRunnerCaption()) {
    if (FClock == nullptr) {
        FOwnClock = std::make_unique<TSystemRunnerClock>();
        FClock = FOwnClock.get();
    }
    fData.InitPosition(&position);
    FRequests = BuiltInRequestKinds();
}

TRunner::~TRunner() = default;

void TRunner::RegisterRequest(TRequestKind aKind, TRequestHandler aHandler) {
    FRequests[aKind] = std::move(aHandler);
}

bool TRunner::HasRequest(TRequestKind aKind) const {
    return FRequests.contains(aKind);
}

void TRunner::RemoveRequest(TRequestKind aKind) {
    FRequests.erase(aKind);
}

double TRunner::elapsedMs() {
    return FClock->ElapsedMs();
}

void TRunner::info(const std::string& s) {
    const double elapsed = std::round(elapsedMs() - starttick);
    const long long ms = static_cast<long long>(elapsed);
    FHost.AppendTimedLine(FClock->LocalDateTime() + " (" + std::to_string(ms) +
                          " ms) : " + PrintableLogText(s));
}

void TRunner::plain(const std::string& s) {
    FHost.AppendPlainLine(PrintableLogText(s));
}

void TRunner::showError(const std::string& aTitle, const std::string& aText) {
    FErrorShown = true;
    FHost.ShowError(aTitle, aText);
}

void TRunner::ReportStartupResult(std::int32_t aResult) {
    if (aResult != 0) {
        showError("snmpwex", "Could not start SNMP, system error code: " +
                                 std::to_string(-static_cast<std::int64_t>(aResult)));
    }
}

std::string TRunner::HeaderLine() const {
    if (!FSettings.BindsLocalIp()) {
        std::string list;
        for (const std::string& ip : FSettings.localIps) {
            if (!list.empty()) {
                list += ", ";
            }
            list += ip;
        }
        return FCaption + " Computername: " + ComputerName() + " Interface: (" + list + ")";
    }
    return FCaption + " Computername: " + ComputerName() + " Interface: " + FSettings.localIp;
}

bool TRunner::work(const TRunnerSettings& aSettings) {
    FSettings = aSettings;
    FErrorShown = false;
    FFailedReads = 0;
    std::string raised;
    bool running = false;
    try {
        if (Trimmed(FSettings.address).empty()) {
            showError("Empty device address", "Please enter a valid address in 'Device IP'.");
        } else {
            running = true;
            FRunning = true;
            FLastPump = std::chrono::steady_clock::now();
            FScanProgress = TRunnerProgress{0, ""};
            FHost.RunningChanged(true);
            starttick = elapsedMs();
            plain(kNewTestLine);
            plain(HeaderLine());
            info("Device: " + FSettings.address);
            // Every request kind reads the address from here on: blanks around it would
            // reach name resolution in some and not in others.
            FSettings.address = Trimmed(FSettings.address);
            fillSettings();
            const auto it = FRequests.find(FSettings.request);
            if (it == FRequests.end()) {
                throw std::logic_error("This request kind is not available in this program.");
            }
            it->second(*this);
        }
    } catch (const std::exception& e) {
        raised = e.what();
        if (raised.empty()) {
            raised = "Unknown error";
        }
    } catch (...) {
        raised = "Unknown error";
    }
    plain("");
    FStop.Clear();
    if (running) {
        FRunning = false;
        FHost.RunningChanged(false);
    }
    if (!raised.empty()) {
        showError("snmpwex", raised);
    }
    return FErrorShown;
}

void TRunner::fillSettings() {
    fData.Clear();
    fData[kKeyReload].SetAsBoolean(snmpv3changed.exchange(false));
    if (FSettings.ipv6) {
        fData[kKeyHostV6].SetAsString(FSettings.address);
    } else {
        fData[kKeyHost].SetAsString(FSettings.address);
    }
    fData[kKeySnmpPort].SetAsInteger(SpinValue(FSettings.port));
    fData[kKeyUptimeCount].SetAsInteger(0);
    fData[kKeyLastUptime].SetAsInteger(0);
    fData[kKeySnmpV3Boot].SetAsInteger(1);
    fData[kKeyTimeout].SetAsInteger(SpinValue(FSettings.timeout));
    if (!FSettings.context.empty()) {
        fData[kKeySnmpContext].SetAsString(FSettings.context);
    }
    info(SnmpVersionText(FSettings.version));
    switch (FSettings.version) {
        case TSnmpVersionChoice::svV1:
            fData[kKeySnmpVersion].SetAsString(kSnmpVersionV1);
            fData[kKeySnmpCommunityV1].SetAsString(FSettings.community);
            break;
        case TSnmpVersionChoice::svV2c:
            fData[kKeySnmpVersion].SetAsString(kSnmpVersionV2);
            fData[kKeySnmpCommunityV2].SetAsString(FSettings.community);
            break;
        case TSnmpVersionChoice::svNone:
            break;
        case TSnmpVersionChoice::svV3:
            fData[kKeySnmpVersion].SetAsString(kSnmpVersionV3);
            fData[kKeySnmpUser].SetAsString(FSettings.community);
            fData[kKeySnmpAuthPass].SetAsString(FSettings.authPass);
            fData[kKeySnmpAuthMode].SetAsString(
                std::string(AuthProtocolName(AuthChoiceEntry(FSettings.auth).protocol)));
            fData[kKeySnmpEncMode].SetAsString(
                std::string(EncodeProtocolName(PrivChoiceEntry(FSettings.priv).protocol)));
            fData[kKeySnmpEncPass].SetAsString(FSettings.privPass);
            break;
    }
    fData[kKeyForce32Bit].SetAsBoolean(FSettings.force32bit);
    if (FSettings.slow) {
        fData[kKeySnmpDelay].SetAsInteger(100);
    }
    fData[kKeyUnsigned].SetAsBoolean(!FSettings.isSigned);
    fData[kKeyUseSingleGet].SetAsBoolean(FSettings.singleGet);
    fData[kKeyUseGetNext].SetAsBoolean(FSettings.useGetNext);
}

std::string TRunner::readOid(const std::string& aOid) {
    fData[kKeyLastMsg].SetAsString("");
    fData[kKeyOid].SetAsString(aOid);
    switch (FSettings.readAs) {
        case TReadAs::raString:
        case TReadAs::raHexBytes:
            fData[kKeySnmpType].SetAsString(kSnmpTypeString);
            break;
        case TReadAs::raInteger:
            fData[kKeySnmpType].SetAsString(kSnmpTypeInteger);
            break;
        case TReadAs::raFloat:
            fData[kKeySnmpType].SetAsString(kSnmpTypeFloat);
            break;
        case TReadAs::raNone:
            break;
    }
    auto check = std::make_unique<TQorCheckSNMPCustom>();
    if (FSettings.ipv6) {
        fData[kKeyIpVersion].SetAsInteger(1);
    }
    ApplyLocalIpChoice(*check, FSettings.localIp);
    if (FReadHooks.before) {
        FReadHooks.before(*this);
    }
    auto message = std::make_unique<TQorCheckResultMessage>();
    try {
        check->Work(fData, *message);
    } catch (...) {
        if (FReadHooks.failed) {
            FReadHooks.failed(*this);
        }
        throw;
    }
    if (FReadHooks.after) {
        FReadHooks.after(*this);
    }

    const std::int64_t datatype = fData[kKeyDataType].AsInteger();
    if (datatype < 0 || datatype > 255) {
        throw std::out_of_range("Range check error: data type " + std::to_string(datatype));
    }
    info("SNMP Datatype: " +
         TSNMPObject::SnmpDatatypeToString(static_cast<std::uint8_t>(datatype)));
    if (fData.Exists(kKeyUptimeNote)) {
        info(fData[kKeyUptimeNote].AsString());
        fData.Delete(kKeyUptimeNote);
    }

    const std::string& msg = message->FMsg;
    if (ReadFailed(*message)) {
        NoteFailedRead();
        // The record holds the error number, not a value: whatever "Read As:" asks for, the
        // failure is shown as the failure it is.
        return MessageDisplayText(msg);
    }
    const std::string suffix = msg.empty() ? std::string() : " (" + MessageDisplayText(msg) + ")";
    const TQorData first = message->FData.empty() ? TQorData{} : message->FData.front();
    switch (FSettings.readAs) {
        case TReadAs::raInteger:
            return std::to_string(first.ValueI) + suffix;
        case TReadAs::raFloat:
            return FloatToText(first.ValueF(), DefaultFormatSettings()) + suffix;
        case TReadAs::raHexBytes:
            return HexBytes(msg);
        case TReadAs::raString:
        case TReadAs::raNone:
            break;
    }
    return MessageDisplayText(msg);
}

// --- walk and list read ----------------------------------------------------------------------

THalIP TRunner::resolveHost() const {
    const std::string host = Trimmed(FSettings.address);
    addrinfo hints{};
    hints.ai_family = FSettings.ipv6 ? AF_INET6 : AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;
    errno = 0;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &result);
    if (rc != 0) {
        throw TResolveException::FromGaiError(rc, errno, host);
    }
    std::optional<THalIP> ip;
    for (addrinfo* a = result; a != nullptr && !ip; a = a->ai_next) {
        ip = THalIP::FromSockaddr(a->ai_addr);
    }
    ::freeaddrinfo(result);
    if (!ip) {
        throw TResolveException::FromGaiError(EAI_NONAME, 0, host);
    }
    return *ip;
}

// A walk asks for this once per variable; nothing needs events more often than a person
// would notice, and a host's pump may cost a system call.
void TRunner::PumpEvents() {
    const auto now = std::chrono::steady_clock::now();
    if (now - FLastPump < kEventInterval) {
        return;
    }
    FLastPump = now;
    FHost.ProcessEvents();
}

void TRunner::scanProgress(const std::string& aText) {
    plain(LocalDateTime() + " " + aText);
    FScanProgress.text = aText;
    FHost.Progress(FScanProgress);
    FLastPump = std::chrono::steady_clock::now();
    FHost.ProcessEvents();
}

void TRunner::ScanPercent(int aPercent) {
    FScanProgress.percent = aPercent;
    FHost.Progress(FScanProgress);
}

void TRunner::WalkProgress(std::int64_t aVariables, double aStartedMs, bool aFinal) {
    const auto now = std::chrono::steady_clock::now();
    if (!aFinal && aVariables > 1 && now - FLastPump < kEventInterval) {
        return;
    }
    char text[96];
    std::snprintf(text, sizeof text, "Walk: %lld %s, %.1f s", static_cast<long long>(aVariables),
                  aVariables == 1 ? "variable" : "variables", (elapsedMs() - aStartedMs) / 1000);
    FHost.Progress({-1, text});
    if (!aFinal) {
        PumpEvents();
    }
}

namespace {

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
            return std::make_unique<TGetBulkWalkSource>(aNet, aRoot, settings.walkBulkRepetitions);
        }
        aRunner.info("GetBulk needs SNMP v2c or v3: walking with GetNext");
    }
    return std::make_unique<TGetNextWalkSource>(aNet, aRoot);
}

}  // namespace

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

}  // namespace

void TRunner::walk(const std::string& aRoot) {
    TFlagGuard running(walkRunning);
    const std::string root = NumericWalkRoot(aRoot);
    if (root.empty()) {
        NoteFailedRead();
        info(*WalkEndLine(kSNMPResultConvertOid) + ": " + aRoot);
        return;
    }
    auto net = std::make_unique<TSNMPNet>();
    fData[kKeyUseSingleGet].SetAsBoolean(false);
    fData[kKeyRetrySnmp].SetAsBoolean(true);
    ApplyLocalIpChoice(*net, FSettings.localIp);
    net->DoConfig(resolveHost(), fData);
    const std::unique_ptr<TWalkSource> source = ChooseWalkSource(*this, *net, root);

    TWalkVariable current;
    std::string previous;
    const double started = elapsedMs();
    std::int64_t variables = 0;
    std::int32_t code = source->Next(current);
    // A Stop press that came before this walk (an earlier walk of the same test) ends it at
    // once, as does one that comes during a request.
    while (code == kSNMPResultSuccess && InSubtree(root, current.oid) &&
           Follows(previous, current.oid) && !StopRequested()) {
        WalkProgress(++variables, started, false);
        std::string line = current.oid + " = \"" + current.value + "\"";
        if (!hideDataType()) {
            line += " [" + TSNMPObject::SnmpDatatypeToString(current.type) + "]";
        }
        info(line);
        previous = current.oid;
        // Stop pressed while the line was shown: the next variable, or the request for it,
        // would only be thrown away.
        if (StopRequested()) {
            break;
        }
        code = source->Next(current);
    }
    WalkProgress(variables, started, true);
    if (StopRequested()) {
        info("Walk canceled by user");
    } else if (code == kSNMPResultSuccess && InSubtree(root, current.oid) &&
               !Follows(previous, current.oid)) {
        // An agent that goes back would have the walk run in a circle.
        NoteFailedRead();
        info("Error: GetNext returned an OID that does not follow the last one: " + current.oid +
             " after " + previous + ", Please contact device manufacturer for support");
        return;
    }
    if (const std::optional<std::string> end = WalkEndLine(code)) {
        // noSuchInstance reads as the end of the subtree, not as a failure.
        if (code != kSNMPResultNoSuchInstance) {
            NoteFailedRead();
        }
        info(*end);
    } else if (variables == 0 && !StopRequested()) {
        info("No variable found in the subtree " + root);
    }
}

void TRunner::multiGet(const std::vector<std::string>& aOids) {
    auto net = std::make_unique<TSNMPNet>();
    net->SetOnInfo([this](const std::string& aLine) { info(aLine); });
    ApplyLocalIpChoice(*net, FSettings.localIp);
    net->DoConfig(resolveHost(), fData);
    TOIDValueList list;
    for (const std::string& oid : aOids) {
        list.Add(oid, std::make_unique<TOIDValue>(oid, oid, -1));
    }
    const std::int32_t code = net->Get(list, true);
    // When the agent answered variable by variable (all fine, or some missing), every OID
    // shows what it got. A request that failed as a whole has nothing per OID to show; so has
    // noSuchName, whose answer carries the request's variables back without values.
    const bool answeredPerVariable =
        code == kSNMPResultSuccess ||
        (code >= kSNMPResultNoSuchObject && code <= kSNMPResultEndOfMibView);
    if (answeredPerVariable) {
        for (const std::string& oid : aOids) {
            const TOIDValue* entry = list.GetItemByName(oid);
            if (entry == nullptr) {
                continue;
            }
            const std::int32_t result = entry->snmpresult();
            info(entry->oid() + ": Result= " + std::to_string(result) + " Value=" +
                 (result == kSNMPResultSuccess ? entry->getStringOldSchool()
                                               : SnmpResultDisplayText(result)));
        }
    }
    if (code != kSNMPResultSuccess) {
        NoteFailedRead();
    }
    if (code == kSNMPResultNoSuchInstance) {
        info("End of MIB subtree.");
    } else if (code != kSNMPResultSuccess) {
        info("Get OID list returns: " + SnmpResultDisplayText(code));
    }
}

}  // namespace snmpwex
