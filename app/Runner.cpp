#include "app/Runner.h"

#include <netdb.h>
#include <sys/socket.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/InterfaceScan.h"
#include "app/MessageText.h"
#include "app/OidLibScan.h"
#include "app/PacketLog.h"
#include "app/RunnerText.h"
#include "app/ScriptRunner.h"
#include "checks/QorCheckSNMP.h"
#include "framework/PlatformPaths.h"
#include "framework/QorExceptions.h"
#include "framework/QorMessages.h"
#include "snmpclient/OIDValue.h"
#include "snmpclient/OIDValueList.h"
#include "snmpclient/SNMPNet.h"
#include "values/FormatSettings.h"
#include "values/TextTrim.h"

#ifndef SNMPWEX_VERSION_TEXT
#define SNMPWEX_VERSION_TEXT "0.0.0"
#endif

namespace snmpwex {

namespace {

constexpr const char* kNewTestLine = "----------------------- New Test -----------------------";

std::string Trimmed(const std::string& aText) {
    return std::string(TrimText(aText));
}

// A spin field's value as the window uses it: truncated toward zero, clamped to 64 bits.
std::int64_t SpinValue(double aValue) {
    if (std::isnan(aValue)) {
        return 0;
    }
    constexpr double kLimit = 9.2e18;
    if (aValue >= kLimit) {
        return static_cast<std::int64_t>(kLimit);
    }
    if (aValue <= -kLimit) {
        return -static_cast<std::int64_t>(kLimit);
    }
    return static_cast<std::int64_t>(std::trunc(aValue));
}

// A 32-bit signed decimal value text, 0 for anything else.
std::int32_t Int32OrZero(const std::string& aText) {
    const std::optional<std::int64_t> value = ParseInt64(aText);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<std::int32_t>(*value);
}

std::string UptimeDurationPart(const std::string& aValue) {
    return " ( " + durationText(Int32OrZero(aValue) / 100) + " )";
}

// Clears a flag when its scope ends, however it ends.
class TFlagGuard {
  public:
    explicit TFlagGuard(bool& aFlag) : FFlag(aFlag) { FFlag = true; }
    ~TFlagGuard() { FFlag = false; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

  private:
    bool& FFlag;
};

}  // namespace

const char* SnmpVersionText(TSnmpVersionChoice aVersion) {
    switch (aVersion) {
        case TSnmpVersionChoice::svV1:
            return "SNMP v1";
        case TSnmpVersionChoice::svV2c:
            return "SNMP v2c";
        case TSnmpVersionChoice::svV3:
            return "SNMP v3";
    }
    return "SNMP v1";
}

std::string DefaultRunnerCaption() {
    return std::string("Halvern Wexbench - ") + SNMPWEX_VERSION_TEXT;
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
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, length);
}

// --- runner ----------------------------------------------------------------------------------

TRunner::TRunner(IRunnerHost& aHost, IRunnerClock* aClock)
    : FHost(aHost), FClock(aClock), FCaption(DefaultRunnerCaption()) {
    if (FClock == nullptr) {
        FOwnClock = std::make_unique<TSystemRunnerClock>();
        FClock = FOwnClock.get();
    }
    fData.InitPosition(&position);
    RegisterBuiltInRequests();
    FReadHooks = TPacketLog::Hooks(std::make_shared<TPacketLog>());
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

void TRunner::RegisterBuiltInRequests() {
    for (const TRequestKind kind : {TRequestKind::rkUptime, TRequestKind::rkCounter32,
                                    TRequestKind::rkCounter64, TRequestKind::rkCustomOid}) {
        RegisterRequest(kind, [](TRunner& aRunner) { aRunner.singleRead(); });
    }
    RegisterRequest(TRequestKind::rkWalk, [](TRunner& aRunner) {
        const std::string field = aRunner.settings().walkOid;
        const std::string root = Trimmed(field);
        if (root.empty()) {
            aRunner.showError("Empty OID", "Please enter a valid OID in 'Walk'.");
            return;
        }
        aRunner.info("Walk " + field);
        aRunner.walk(root);
    });
    RegisterRequest(TRequestKind::rkScript, [](TRunner& aRunner) { scanScript(aRunner); });
    RegisterRequest(TRequestKind::rkScanInterfaces, [](TRunner& aRunner) {
        aRunner.info("Scaninterfaces");
        scanInterfaces(aRunner);
    });
    RegisterRequest(TRequestKind::rkMultigetTest, [](TRunner& aRunner) {
        const std::int64_t index = multigetIndexOf(aRunner.settings().multigetIndex);
        aRunner.info("Multiget Test " + std::to_string(index));
        multigetTest(aRunner, index);
    });
    RegisterRequest(TRequestKind::rkOidLib, [](TRunner& aRunner) {
        aRunner.info("Scan OIDLIB " + aRunner.settings().oidLibFile);
        scanOidLib(aRunner, aRunner.settings().oidLibFile);
    });
}

double TRunner::elapsedMs() {
    return FClock->ElapsedMs();
}

void TRunner::info(const std::string& s) {
    const double elapsed = std::round(elapsedMs() - starttick);
    const long long ms = static_cast<long long>(elapsed);
    FHost.AppendTimedLine(FClock->LocalDateTime() + " (" + std::to_string(ms) + " ms) : " + s);
}

void TRunner::plain(const std::string& s) {
    FHost.AppendPlainLine(s);
}

void TRunner::showError(const std::string& aTitle, const std::string& aText) {
    FErrorShown = true;
    FHost.ShowError(aTitle, aText);
}

void TRunner::reportStartupResult(std::int32_t aResult) {
    if (aResult != 0) {
        showError("snmpwex", "Could not start SNMP, system error code: " +
                                 std::to_string(-static_cast<std::int64_t>(aResult)));
    }
}

std::string TRunner::HeaderLine() const {
    if (FSettings.localIp == kLocalIpAny) {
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
    std::string raised;
    bool running = false;
    try {
        if (Trimmed(FSettings.address).empty()) {
            showError("Empty device address", "Please enter a valid address in 'Device IP'.");
        } else {
            running = true;
            FHost.RunningChanged(true);
            starttick = elapsedMs();
            plain(kNewTestLine);
            plain(HeaderLine());
            info("Device: " + FSettings.address);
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
    stopPressed = false;
    if (running) {
        FHost.RunningChanged(false);
    }
    if (!raised.empty()) {
        showError("snmpwex", raised);
    }
    return FErrorShown;
}

void TRunner::fillSettings() {
    fData.Clear();
    fData["reload"].SetAsBoolean(snmpv3changed);
    snmpv3changed = false;
    if (FSettings.ipv6) {
        fData["hostv6"].SetAsString(FSettings.address);
    } else {
        fData["host"].SetAsString(FSettings.address);
    }
    fData["snmpport"].SetAsInteger(SpinValue(FSettings.port));
    fData["uptimecount"].SetAsInteger(0);
    fData["lastuptime"].SetAsInteger(0);
    fData["snmpv3boot"].SetAsInteger(1);
    fData["timeout"].SetAsInteger(SpinValue(FSettings.timeout));
    if (!FSettings.context.empty()) {
        fData["snmpcontext"].SetAsString(FSettings.context);
    }
    info(SnmpVersionText(FSettings.version));
    switch (FSettings.version) {
        case TSnmpVersionChoice::svV1:
            fData["snmpversion"].SetAsString("V1");
            fData["snmpcommv1"].SetAsString(FSettings.community);
            break;
        case TSnmpVersionChoice::svV2c:
            fData["snmpversion"].SetAsString("V2");
            fData["snmpcommv2"].SetAsString(FSettings.community);
            break;
        case TSnmpVersionChoice::svV3:
            fData["snmpversion"].SetAsString("V3");
            fData["snmpuser"].SetAsString(FSettings.community);
            fData["snmpauthpass"].SetAsString(FSettings.authPass);
            fData["snmpauthmode"].SetAsString(FSettings.authSha ? "authpHMACSHA96"
                                                                : "authpHMACMD596");
            fData["snmpencmode"].SetAsString(FSettings.privAes ? "AESPrivProtocol"
                                                               : "DESPrivProtocol");
            fData["snmpencpass"].SetAsString(FSettings.privPass);
            break;
    }
    fData["force32bit"].SetAsBoolean(FSettings.force32bit);
    if (FSettings.slow) {
        fData["snmpdelay"].SetAsInteger(100);
    }
    fData["unsigned"].SetAsBoolean(!FSettings.isSigned);
    fData["usesingleget"].SetAsBoolean(FSettings.singleGet);
    fData["usegetnext"].SetAsBoolean(FSettings.useGetNext);
}

std::string TRunner::readOid(const std::string& aOid) {
    fData["lastmsg"].SetAsString("");
    fData["oid"].SetAsString(aOid);
    switch (FSettings.readAs) {
        case TReadAs::raString:
        case TReadAs::raHexBytes:
            fData["snmptype"].SetAsString("string");
            break;
        case TReadAs::raInteger:
            fData["snmptype"].SetAsString("integer");
            break;
        case TReadAs::raFloat:
            fData["snmptype"].SetAsString("float");
            break;
        case TReadAs::raNone:
            break;
    }
    auto check = std::make_unique<TQorCheckSNMPCustom>();
    if (FSettings.ipv6) {
        fData["ipversion"].SetAsInteger(1);
    }
    if (FSettings.localIp != kLocalIpAny) {
        check->SetLocalIp(FSettings.localIp);
    }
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

    const std::int64_t datatype = fData["datatype"].AsInteger();
    if (datatype < 0 || datatype > 255) {
        throw std::out_of_range("Range check error: data type " + std::to_string(datatype));
    }
    info("SNMP Datatype: " +
         TSNMPObject::SnmpDatatypeToString(static_cast<std::uint8_t>(datatype)));

    const std::string& msg = message->FMsg;
    const std::string suffix = msg.empty() ? std::string() : " (" + MessageDisplayText(msg) + ")";
    const TQorData first = message->FData.empty() ? TQorData{} : message->FData.front();
    switch (FSettings.readAs) {
        case TReadAs::raInteger:
            return std::to_string(first.ValueI) + suffix;
        case TReadAs::raFloat:
            return FloatToText(first.ValueF(), DefaultFormatSettings()) + suffix;
        case TReadAs::raHexBytes:
            return hexBytes(msg);
        case TReadAs::raString:
        case TReadAs::raNone:
            break;
    }
    return MessageDisplayText(msg);
}

void TRunner::singleRead() {
    struct TReadPlan {
        std::string title;
        std::string firstOid, firstLabel;
        std::string secondOid, secondLabel;
        bool uptime = false;
    };
    TReadPlan plan;
    switch (FSettings.request) {
        case TRequestKind::rkUptime:
            plan = {"Uptime",
                    "1.3.6.1.2.1.1.3.0",
                    "DISMAN-EVENT-MIB::sysUpTimeInstance = ",
                    "1.3.6.1.2.1.25.1.1.0",
                    "HOST-RESOURCES-MIB::hrSystemUptime.0 = ",
                    true};
            break;
        case TRequestKind::rkCounter32: {
            const std::string n = std::to_string(SpinValue(FSettings.counter32Index));
            plan = {"32Bit Counter", "1.3.6.1.2.1.2.2.1.10." + n,
                    "In: ",          "1.3.6.1.2.1.2.2.1.16." + n,
                    "Out: ",         false};
            break;
        }
        case TRequestKind::rkCounter64: {
            const std::string n = std::to_string(SpinValue(FSettings.counter64Index));
            plan = {"64Bit Counter", "1.3.6.1.2.1.31.1.1.1.6." + n,
                    "In: ",          "1.3.6.1.2.1.31.1.1.1.10." + n,
                    "Out: ",         false};
            break;
        }
        default:
            plan = {"Custom OID " + FSettings.customOid,
                    Trimmed(FSettings.customOid),
                    "Value: ",
                    "",
                    "",
                    false};
            break;
    }

    info(plan.title);
    if (FSettings.request == TRequestKind::rkCounter64 &&
        FSettings.version == TSnmpVersionChoice::svV1) {
        const std::string stars(51, '*');
        info(stars);
        info("Warning: 64 Bit Counters require at least SNMP V2c!");
        info(stars);
    }
    if (FSettings.request == TRequestKind::rkCustomOid && plan.firstOid.empty()) {
        showError("Empty OID", "Please enter a valid OID in 'Custom OID'.");
        return;
    }

    std::string value = readOid(plan.firstOid);
    info("-------");
    if (!plan.secondOid.empty()) {
        info(plan.firstLabel + value + (plan.uptime ? UptimeDurationPart(value) : std::string()));
        value = readOid(plan.secondOid);
        info(plan.secondLabel + value + (plan.uptime ? UptimeDurationPart(value) : std::string()));
    } else {
        info("Value: " + value);
    }
    info("Done");
    plain("");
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

void TRunner::ApplyLocalIp(TSNMPNet& aNet) const {
    if (FSettings.localIp != kLocalIpAny) {
        aNet.SetLocalIp(FSettings.localIp);
    }
}

void TRunner::PumpEvents() {
    FHost.ProcessEvents();
    if (FHost.StopRequested()) {
        stopPressed = true;
    }
}

namespace {

// Whether aOid lies inside the subtree aRoot: the root's arcs followed by at least one more.
// A plain text prefix would take 1.3.6.1.2.1.25 for a member of 1.3.6.1.2.1.2.
bool InSubtree(const std::string& aRoot, const std::string& aOid) {
    return aOid.size() > aRoot.size() + 1 && aOid.starts_with(aRoot) && aOid[aRoot.size()] == '.';
}

}  // namespace

void TRunner::walk(const std::string& aRoot) {
    TFlagGuard running(walkRunning);
    auto net = std::make_unique<TSNMPNet>();
    fData["usesingleget"].SetAsBoolean(false);
    fData["retrysnmp"].SetAsBoolean(true);
    ApplyLocalIp(*net);
    std::string current = aRoot;
    net->DoConfig(resolveHost(), fData);

    std::string value;
    std::string previous;
    std::int32_t code = net->GetNext(current, value, true, true);
    // A Stop press that came before this walk (an earlier walk of the same test) ends it at
    // once, as does one that comes during a request.
    if (FHost.StopRequested()) {
        stopPressed = true;
    }
    while (code == 0 && InSubtree(aRoot, current) && current != previous && !stopPressed) {
        PumpEvents();
        std::string line = current + " = \"" + value + "\"";
        if (!hideDataType()) {
            line += " [" + TSNMPObject::SnmpDatatypeToString(net->getvartype()) + "]";
        }
        info(line);
        value.clear();
        previous = current;
        code = net->GetNext(current, value, true, true);
        if (FHost.StopRequested()) {
            stopPressed = true;
        }
    }
    if (stopPressed) {
        info("Walk canceled by user");
    }
    if (code == 223) {
        info("End of MIB subtree.");
    } else if (code != 0) {
        info("Error: " + std::to_string(code));
    }
}

void TRunner::multiGet(const std::vector<std::string>& aOids) {
    auto net = std::make_unique<TSNMPNet>();
    net->SetOnInfo([this](const std::string& aLine) { info(aLine); });
    ApplyLocalIp(*net);
    net->DoConfig(resolveHost(), fData);
    TOIDValueList list;
    for (const std::string& oid : aOids) {
        list.Add(oid, std::make_unique<TOIDValue>(oid, oid, -1));
    }
    const std::int32_t code = net->Get(list, true);
    if (code == 223) {
        info("End of MIB subtree.");
    } else if (code != 0) {
        info("Get OID list returns: " + std::to_string(code));
    } else {
        for (const std::string& oid : aOids) {
            const TOIDValue* entry = list.GetItemByName(oid);
            if (entry == nullptr) {
                continue;
            }
            info(entry->oid() + ": Result= " + std::to_string(entry->snmpresult()) +
                 " Value=" + entry->getStringOldSchool());
        }
    }
}

}  // namespace snmpwex
