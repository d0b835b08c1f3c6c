/*
 * Runs one test at a time. work() copies the settings, logs the header, trims the address, fills
 * the property map through fillSettings() and calls the registered branch of the request kind;
 * afterwards it always logs a blank line, clears Stop and sends one outcome record. The shared
 * reads (readOid, walk, multiGet) check the stop signal after each read and raise TTestStopped,
 * which work() catches apart from every other exception. Records go through the stamping host,
 * which starts each with RecordStamp's fields. The progress methods limit the host's event pump to
 * one call per kEventInterval.
 */
#include "app/Runner.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/HostResolution.h"
#include "app/MessageText.h"
#include "app/OidListRead.h"
#include "app/OidRead.h"
#include "app/RequestKindTable.h"
#include "app/RequestKinds.h"
#include "app/RunnerText.h"
#include "app/SecurityChoices.h"
#include "app/ValueRecords.h"
#include "app/Walk.h"
#include "checks/CheckKeys.h"
#include "framework/FrameworkKeys.h"
#include "framework/PlatformPaths.h"
#include "framework/QorTime.h"
#include "snmpclient/MibNames.h"
#include "snmpclient/RequestStop.h"
#include "snmpclient/SNMPConfig.h"
#include "snmpclient/SnmpKeys.h"
#include "snmpconst/SnmpResultCodes.h"
#include "values/TextTrim.h"

#ifndef SNMPWEX_VERSION_TEXT
// The version text when the build defines none.
#define SNMPWEX_VERSION_TEXT "0.0.0"
#endif

namespace snmpwex {

namespace {

constexpr const char* kNewTestLine = "----------------------- New Test -----------------------";
// The cancel line of a request kind without one of its own.
constexpr const char* kTestCanceledLine = "Test canceled by user";

// Clears a flag when its scope ends, however it ends.
class TFlagGuard {
  public:
    // The flag is set for exactly the guard's life, so walkRunning drops back to false even when
    // Walk throws.
    explicit TFlagGuard(std::atomic<bool>& aFlag) : FFlag(aFlag) { FFlag = true; }
    ~TFlagGuard() { FFlag = false; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

  private:
    std::atomic<bool>& FFlag;
};

}  // namespace

std::string ProgramVersion() {
    return SNMPWEX_VERSION_TEXT;
}

std::string DefaultRunnerCaption() {
    return "Halvern Wexbench - " + ProgramVersion();
}

// --- clock -----------------------------------------------------------------------------------

namespace {
// A steady clock, so elapsed times do not jump when the system clock is set.
long long SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

TSystemRunnerClock::TSystemRunnerClock() : FCreated(SteadyNowNs()) {}

double TSystemRunnerClock::ElapsedMs() {
    // Nanoseconds to milliseconds: 1500000 ns since creation gives 1.5.
    return static_cast<double>(SteadyNowNs() - FCreated) / 1e6;
}

std::string TSystemRunnerClock::LocalDateTime() {
    return LocalDateTimeText();
}

// Local time to the millisecond with the UTC offset as ±HH:MM. tm_gmtoff is in seconds east of
// UTC: -16200 s gives -270 min, written as "-04:30". A time before the epoch would give a negative
// remainder, so ms is clamped to 0.
std::string IRunnerClock::Rfc3339Time() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    const long offset = local.tm_gmtoff / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%s.%03lld%c%02ld:%02ld", date, ms < 0 ? 0 : ms,
                  offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
    return text;
}

// --- runner ----------------------------------------------------------------------------------

TRunner::TRunner(IRunnerHost& aHost, IRunnerClock* aClock)
    : FHost(aHost),
      FStampingHost(aHost, [this](TRecordKind aKind) { return RecordStamp(aKind); }),
      FClock(aClock),
      FCaption(DefaultRunnerCaption()) {
    // Without a caller's clock the runner owns a system clock; FClock points at whichever is in
    // use.
    if (FClock == nullptr) {
        FOwnClock = std::make_unique<TSystemRunnerClock>();
        FClock = FOwnClock.get();
    }
    // fData keeps the address of position; both are members, so position lives as long as the map.
    fData.InitPosition(&position);
    // Every row of the table; RegisterRequest and RemoveRequest change the map afterwards.
    FRequests = BuiltInRequestKinds();
}

TRunner::~TRunner() = default;

void TRunner::RegisterRequest(TRequestKind aKind, TRequestHandler aHandler) {
    // operator[] replaces an existing branch of the kind.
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
    // Rounded time since the test's start: starttick 1000.0 and elapsed 1234.6 give "235 ms".
    const double elapsed = std::round(elapsedMs() - starttick);
    const long long ms = static_cast<long long>(elapsed);
    FHost.AppendTimedLine(FClock->LocalDateTime() + " (" + std::to_string(ms) +
                          " ms) : " + PrintableLogText(s));
}

void TRunner::plain(const std::string& s) {
    FHost.AppendPlainLine(PrintableLogText(s));
}

void TRunner::showError(const std::string& aTitle, const std::string& aText) {
    // This flag is work()'s result and makes the outcome record's ok false.
    FErrorShown = true;
    // The event goes through the stamping host so it carries time, device and request; the dialog
    // goes straight to the host.
    FStampingHost.Record(TResultRecord(TRecordKind::rkEvent)
                             .Text("event", "error")
                             .Text("error", aTitle + ": " + aText));
    FHost.ShowError(aTitle, aText);
}

TResultRecord TRunner::RecordStamp(TRecordKind aKind) {
    TResultRecord record(aKind);
    // The address is trimmed here because showError can stamp a record before work() has trimmed
    // it, as on an empty address.
    record.Text("record", std::string(RecordKindWord(aKind)))
        .Text("time", FClock->Rfc3339Time())
        .Text("device", Trimmed(FSettings.address))
        .Text("request", std::string(RequestKindEntry(FSettings.request).cliWord));
    return record;
}

void TRunner::RecordOutcome(bool aStopped, bool aRan) {
    // A test that never started (no address) took no time.
    const double elapsed = aRan ? std::round(elapsedMs() - starttick) : 0;
    TResultRecord outcome(TRecordKind::rkOutcome);
    // ok only when no error dialog was shown, no read failed and Stop did not end the test.
    outcome.Bool("ok", !FErrorShown && FFailedReads == 0 && !aStopped)
        .Number("failed_reads", std::to_string(FFailedReads))
        .Bool("canceled", aStopped)
        .Number("elapsed_ms", std::to_string(static_cast<long long>(elapsed)));
    FStampingHost.Record(outcome);
}

void TRunner::ReportStartupResult(std::int32_t aResult) {
    if (aResult != 0) {
        // The negation runs in 64 bits, so even the lowest int32 result negates without overflow;
        // -5 is shown as 5.
        showError("snmpwex", "Could not start SNMP, system error code: " +
                                 std::to_string(-static_cast<std::int64_t>(aResult)));
    }
}

std::string TRunner::HeaderLine() const {
    // Without a bound local IP the header lists every local IP, comma separated, in parentheses.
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
    // Per-test state is reset first so a previous test's error or failed reads never leak into
    // this one.
    FSettings = aSettings;
    FErrorShown = false;
    FFailedReads = 0;
    std::string raised;
    bool running = false;
    bool stopped = false;
    // Every request this thread sends during the test gives up its wait on Stop.
    const TRequestStopScope requestStop([this] { return FStop.IsRequested(); });
    try {
        // An empty address shows an error without RunningChanged; running stays false, so the
        // outcome records 0 ms.
        if (Trimmed(FSettings.address).empty()) {
            showError("Empty device address", "Please enter a valid address in 'Device IP'.");
        } else {
            running = true;
            FRunning = true;
            // Pumping counts from the test's start, so PumpEvents skips for the first
            // kEventInterval.
            FLastPump = std::chrono::steady_clock::now();
            FScanProgress = TRunnerProgress{0, ""};
            FHost.RunningChanged(true);
            // Taken before the header lines, so every timed line counts from here.
            starttick = elapsedMs();
            plain(kNewTestLine);
            plain(HeaderLine());
            info("Device: " + FSettings.address);
            // Every request kind reads the address from here on: blanks around it would
            // reach name resolution in some and not in others.
            FSettings.address = Trimmed(FSettings.address);
            // An IPv6 address can only be reached over IPv6, whatever the switch says.
            FSettings.ipv6 = FSettings.ipv6 || IsIpv6Literal(FSettings.address);
            // After trimming and the IPv6 choice, so the map gets the address every request kind
            // then reads.
            fillSettings();
            const auto it = FRequests.find(FSettings.request);
            if (it == FRequests.end()) {
                // Caught below and shown as an error dialog like any raised error.
                throw std::logic_error("This request kind is not available in this program.");
            }
            it->second(*this);
        }
    } catch (const TTestStopped& stop) {
        stopped = true;
        if (!stop.reported) {
            info(kTestCanceledLine);
        }
    } catch (const std::exception& e) {
        raised = e.what();
        if (raised.empty()) {
            raised = "Unknown error";
        }
    } catch (...) {
        raised = "Unknown error";
    }
    // Every test's log ends with a blank line, whatever ended it.
    plain("");
    // Stop pressed after the last read's check still counts as canceled; clearing it lets the next
    // test start unstopped.
    stopped = stopped || FStop.IsRequested();
    FStop.Clear();
    // RunningChanged(false) only follows a RunningChanged(true).
    if (running) {
        FRunning = false;
        FHost.RunningChanged(false);
    }
    // The error dialog comes after the host learned the test stopped running.
    if (!raised.empty()) {
        showError("snmpwex", raised);
    }
    RecordOutcome(stopped, running);
    return FErrorShown;
}

void TRunner::fillSettings() {
    fData.Clear();
    // exchange consumes the flag: reload is true only for the first test after a credential
    // change.
    fData[kKeyReload].SetAsBoolean(snmpv3changed.exchange(false));
    // The address goes under one host key, chosen by address family.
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
        // No version: neither version nor credentials go into the map.
        case TSnmpVersionChoice::svNone:
            break;
        case TSnmpVersionChoice::svV3:
            fData[kKeySnmpVersion].SetAsString(kSnmpVersionV3);
            // For SNMPv3 the community field holds the user name.
            fData[kKeySnmpUser].SetAsString(FSettings.community);
            fData[kKeySnmpAuthPass].SetAsString(FSettings.authPass);
            // The auth and privacy choices become protocol names through their choice tables.
            fData[kKeySnmpAuthMode].SetAsString(
                std::string(AuthProtocolName(AuthChoiceEntry(FSettings.auth).protocol)));
            fData[kKeySnmpEncMode].SetAsString(
                std::string(EncodeProtocolName(PrivChoiceEntry(FSettings.priv).protocol)));
            fData[kKeySnmpEncPass].SetAsString(FSettings.privPass);
            break;
    }
    fData[kKeyForce32Bit].SetAsBoolean(FSettings.force32bit);
    // Without slow the delay key is absent from the map.
    if (FSettings.slow) {
        fData[kKeySnmpDelay].SetAsInteger(100);
    }
    // The map's flag is the inverse of the signed choice.
    fData[kKeyUnsigned].SetAsBoolean(!FSettings.isSigned);
    fData[kKeyUseSingleGet].SetAsBoolean(FSettings.singleGet);
    fData[kKeyUseGetNext].SetAsBoolean(FSettings.useGetNext);
}

void TRunner::OverrideSetting(std::string_view aKey, bool aValue) {
    fData[aKey].SetAsBoolean(aValue);
}

void TRunner::OverrideIntegerSetting(std::string_view aKey, std::int64_t aValue) {
    fData[aKey].SetAsInteger(aValue);
}

THalProperty& TRunner::OverrideTable(std::string_view aKey) {
    // operator[] creates the entry when absent; it is cleared either way, for the caller to fill.
    THalProperty& entry = fData[aKey];
    entry.Clear();
    return entry;
}

// --- the reads that several request kinds share ----------------------------------------------

std::string TRunner::readOid(const std::string& aOid) {
    std::string value = ReadOid(*this, FReadHooks, aOid);
    // Checked after the read, so a read that Stop cut short never hands its value on.
    EndIfStopped();
    return value;
}

void TRunner::walk(const std::string& aRoot) {
    {
        // The guard's scope closes before the stop check, so IsWalkRunning is already false when
        // TTestStopped is raised.
        TFlagGuard running(walkRunning);
        Walk(*this, aRoot);
    }
    // The walk logged its own cancel line.
    if (StopRequested()) {
        throw TTestStopped{.reported = true};
    }
}

std::string TRunner::ResolveOid(const std::string& aText) {
    // Without a resolver, for an empty text or a numeric OID, the text goes to the read as it is.
    if (!FOidResolver || aText.empty() || TMibNames::IsNumericOid(aText)) {
        return aText;
    }
    if (const std::optional<std::string> numeric = FOidResolver(aText)) {
        info(aText + " = " + *numeric);
        return *numeric;
    }
    // The unknown name comes back unchanged, for the read to fail on it.
    info(SnmpResultDisplayText(kSNMPResultConvertOid) + ": unknown MIB name " + aText);
    return aText;
}

void TRunner::multiGet(const std::vector<std::string>& aOids) {
    ReadOidList(*this, aOids);
    EndIfStopped();
}

void TRunner::EndIfStopped() const {
    if (StopRequested()) {
        // reported stays false, so work() logs the default cancel line.
        throw TTestStopped{};
    }
}

// --- progress and events ---------------------------------------------------------------------

// A walk asks for this once per variable; nothing needs events more often than a person
// would notice, and a host's pump may cost a system call.
void TRunner::PumpEvents() {
    const auto now = std::chrono::steady_clock::now();
    // Skips unless at least 20 ms passed since the last pump.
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
    // Scan lines always pump and restart the interval, so a PumpEvents right after them skips.
    FLastPump = std::chrono::steady_clock::now();
    FHost.ProcessEvents();
}

void TRunner::ScanPercent(int aPercent) {
    FScanProgress.percent = aPercent;
    // A percent step updates the host's progress without pumping events.
    FHost.Progress(FScanProgress);
}

void TRunner::WalkProgress(std::int64_t aVariables, double aStartedMs, bool aFinal) {
    const auto now = std::chrono::steady_clock::now();
    // Always shown for the final call and for the first variable; otherwise skipped within 20 ms
    // of the last pump.
    if (!aFinal && aVariables > 1 && now - FLastPump < kEventInterval) {
        return;
    }
    char text[96];
    // 250 variables started 2500 ms ago give "Walk: 250 variables, 2.5 s"; one gives "variable".
    std::snprintf(text, sizeof text, "Walk: %lld %s, %.1f s", static_cast<long long>(aVariables),
                  aVariables == 1 ? "variable" : "variables", (elapsedMs() - aStartedMs) / 1000);
    FHost.Progress({-1, text});
    // The final call only shows the count; the walk is over and needs no pump.
    if (!aFinal) {
        PumpEvents();
    }
}

}  // namespace snmpwex
