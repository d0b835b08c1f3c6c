// The tester's test run without a window: validation, header lines, settings map, dispatch
// to the request kinds (RequestKinds.h), progress and event pumping. The reads that several
// kinds share live in files of their own (OidRead.h, Walk.h, OidListRead.h) and are reached
// through the runner. A host (the window, the command-line front end) shows the lines, errors
// and progress; Stop reaches the running test through the runner's stop signal, from any
// thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/RunnerHost.h"
#include "app/RunnerSettings.h"
#include "app/StampingHost.h"
#include "app/StopSignal.h"
#include "app/TrafficRate.h"
#include "framework/HalProperty.h"
#include "snmpconst/SnmpResultCodes.h"

namespace snmpwex {

// "Halvern Wexbench - " + version, the caption the header line starts with.
std::string DefaultRunnerCaption();

// The program's version number ("0.1.0").
std::string ProgramVersion();

// Raised to end the running test once Stop was pressed: the runner catches it and logs "Test
// canceled by user", unless the request kind logged a cancel line of its own (reported).
// Deliberately no std::exception: handlers that log and go on after an error must not take
// it for one.
struct TTestStopped {
    bool reported = false;
};

class TRunner;
// One request kind: everything of its branch of the test run, title line included.
using TRequestHandler = std::function<void(TRunner& aRunner)>;

// A MIB name's numeric OID, nothing for a name no MIB knows (TMibNames::Numeric).
using TOidResolver = std::function<std::optional<std::string>(const std::string& aName)>;

// Hooks around every single read; a host that offers the raw packet log installs
// TPacketLog::Hooks here.
struct TReadHooks {
    std::function<void(TRunner& aRunner)> before;
    std::function<void(TRunner& aRunner)> after;
    // The read raised instead of returning (the error goes on to the caller).
    std::function<void(TRunner& aRunner)> failed;
};

class TRunner {
  public:
    // How often long requests hand the host a chance to pump events and show progress.
    static constexpr std::chrono::milliseconds kEventInterval{20};
    // The result of a failed read whose code nobody passed on.
    static constexpr std::int32_t kUnknownReadFailure = kSNMPResultException;

    // Starts with every built-in request kind and no read hooks. The clock defaults to the
    // system clock; host and clock must outlive the runner.
    explicit TRunner(IRunnerHost& aHost, IRunnerClock* aClock = nullptr);
    ~TRunner();
    TRunner(const TRunner&) = delete;
    TRunner& operator=(const TRunner&) = delete;

    // Runs one test with these control values. True when it ended with an error that the
    // window shows in a message box (empty address or OID, a raised error).
    bool work(const TRunnerSettings& aSettings);
    // Whether a read of the last test failed (time-out, authentication, missing object, error
    // status): a single read, a walk that ended on an error, a list read or a scan's read.
    bool HadFailedRead() const { return FFailedReads > 0; }
    // Counts a failed read of the running test; request kinds that read on their own call it.
    // aResult is the read's result code when the caller knows it.
    void NoteFailedRead(std::int32_t aResult = kUnknownReadFailure) {
        if (FFailedReads++ == 0) {
            FFirstFailure = aResult;
        }
    }
    // The result code of the first failed read of the last test; 0 when none failed. Hosts
    // that sort devices by how they answered (time-out, authentication) read it.
    std::int32_t FirstReadFailure() const { return FFailedReads > 0 ? FFirstFailure : 0; }
    // True from the start to the end of work(); safe from any thread.
    bool IsRunning() const { return FRunning.load(); }

    // Adds or replaces the branch of a request kind.
    void RegisterRequest(TRequestKind aKind, TRequestHandler aHandler);
    bool HasRequest(TRequestKind aKind) const;
    // A host that offers fewer request kinds takes the others away.
    void RemoveRequest(TRequestKind aKind);
    // Hooks around every single read (none by default).
    void SetReadHooks(TReadHooks aHooks) { FReadHooks = std::move(aHooks); }
    // MIB names in OID fields and script lines (none by default: every text goes to the read
    // as it is).
    void SetOidResolver(TOidResolver aResolver) { FOidResolver = std::move(aResolver); }
    // The OID to read for an OID field's text: a numeric OID as it is; a MIB name as its
    // numeric OID, with a line that shows what the name became. An unknown name logs the
    // conversion error line naming it and comes back unchanged, for the read to fail on.
    std::string ResolveOid(const std::string& aText);

    // One timed line: local date and time, " (", milliseconds since the test started,
    // " ms) : ", the text.
    void info(const std::string& s);
    void plain(const std::string& s);
    // Shows an error dialog through the host and marks the test as ended with an error.
    void showError(const std::string& aTitle, const std::string& aText);

    // Clears fData and fills it from the settings of the running test.
    void fillSettings();
    // A request kind (or the walk) that needs another value in the map than fillSettings()
    // put there sets it here, never through Data(): a search for this name finds every such
    // change. The value holds for the rest of the running test; the next test starts from the
    // controls again.
    void OverrideSetting(std::string_view aKey, bool aValue);
    void OverrideIntegerSetting(std::string_view aKey, std::int64_t aValue);
    // A whole table (the OID library's entries) in place of the entry under aKey: the entry,
    // cleared, for the caller to fill in place.
    THalProperty& OverrideTable(std::string_view aKey);

    // Reads one OID with the SNMP check and returns its display text by "Read As:"
    // (OidRead.h), through the read hooks.
    std::string readOid(const std::string& aOid);
    // Walks below aRoot (Walk.h), marked as the running walk while it lasts.
    void walk(const std::string& aRoot);
    // Reads the OIDs in one request, one timed line per OID (OidListRead.h).
    void multiGet(const std::vector<std::string>& aOids);
    bool hideDataType() const { return FSettings.hideDataType; }

    // The scans' progress callback: a plain line of local date and time, a blank and the
    // text; the host gets it as progress and a chance to pump events.
    void scanProgress(const std::string& aText);
    // The scans' step in percent, shown by the host beside the last progress text.
    void ScanPercent(int aPercent);
    // Hands the host its event pump, at most once per kEventInterval.
    void PumpEvents();
    // The walk's count so far and its time as progress: for the first variable, then once per
    // kEventInterval, and at the end (aFinal).
    void WalkProgress(std::int64_t aVariables, double aStartedMs, bool aFinal);

    double elapsedMs();
    // The local date and time as the timed lines show it.
    std::string LocalDateTime() { return FClock->LocalDateTime(); }

    // The Stop button. Safe from any thread; lives until the end of the running test. It
    // ends the test within a fraction of a second: a request in flight is given up, waits (a
    // script's sleep) end early, and the reads raise TTestStopped.
    void RequestStop() noexcept { FStop.Request(); }
    bool StopRequested() const noexcept { return FStop.IsRequested(); }
    // Raises TTestStopped when Stop was pressed: the test ends here.
    void EndIfStopped() const;
    // For hosts that must raise Stop from a signal handler.
    TStopSignal& Stop() noexcept { return FStop; }
    bool IsWalkRunning() const { return walkRunning.load(); }
    // An SNMPv3 credential control was touched; handed to the next test as "reload". Safe
    // from any thread.
    void SetSnmpv3Changed() { snmpv3changed.store(true); }

    // Reports a failed start of the SNMP library once: "Could not start SNMP, system error
    // code: " and the negated result. Nothing for 0.
    void ReportStartupResult(std::int32_t aResult);

    // The settings of the running test, its property map and the host. Checks and sessions
    // work on the map; a request kind changes its values through OverrideSetting.
    const TRunnerSettings& Settings() const { return FSettings; }
    THalPropertyMap& Data() { return fData; }
    // The host stamps every record with the test's time, device and request.
    IRunnerHost& Host() { return FStampingHost; }

    void SetCaption(std::string aCaption) { FCaption = std::move(aCaption); }

    // The traffic rates of repeated counter reads; they live from one test to the next.
    TTrafficRateMeter& TrafficRates() { return FTrafficRates; }

  private:
    std::string HeaderLine() const;
    TResultRecord RecordStamp(TRecordKind aKind);
    void RecordOutcome(bool aStopped, bool aRan);

    IRunnerHost& FHost;
    TStampingHost FStampingHost;
    std::unique_ptr<IRunnerClock> FOwnClock;
    IRunnerClock* FClock;
    std::map<TRequestKind, TRequestHandler> FRequests;
    TReadHooks FReadHooks;
    TOidResolver FOidResolver;
    std::string FCaption;
    TRunnerSettings FSettings;
    bool FErrorShown = false;
    int FFailedReads = 0;
    std::int32_t FFirstFailure = 0;
    std::atomic<bool> FRunning{false};
    TStopSignal FStop;
    std::chrono::steady_clock::time_point FLastPump{};
    TRunnerProgress FScanProgress;
    TTrafficRateMeter FTrafficRates;

    THalPropertyMap fData;
    std::int32_t position = 0;
    double starttick = 0;
    std::atomic<bool> walkRunning{false};
    std::atomic<bool> snmpv3changed{false};
};

}  // namespace snmpwex
