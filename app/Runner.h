// The tester's test run without a window: validation, header lines, settings map, dispatch
// to the request kinds and the request kinds themselves. A host (the window, the
// command-line front end) shows the lines and errors and reports Stop presses.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/RunnerHost.h"
#include "app/RunnerSettings.h"
#include "framework/HalIP.h"
#include "framework/HalProperty.h"

namespace snmpwex {

class TSNMPNet;

// "Halvern Wexbench - " + version, the caption the header line starts with.
std::string DefaultRunnerCaption();

class TRunner;
// One request kind: everything of its branch of the test run, title line included.
using TRequestHandler = std::function<void(TRunner& aRunner)>;

// Hooks around every single read (the raw packet log attaches here).
struct TReadHooks {
    std::function<void(TRunner& aRunner)> before;
    std::function<void(TRunner& aRunner)> after;
    // The read raised instead of returning (the error goes on to the caller).
    std::function<void(TRunner& aRunner)> failed;
};

class TRunner {
  public:
    // The clock defaults to the system clock; host and clock must outlive the runner.
    explicit TRunner(IRunnerHost& aHost, IRunnerClock* aClock = nullptr);
    ~TRunner();
    TRunner(const TRunner&) = delete;
    TRunner& operator=(const TRunner&) = delete;

    // Runs one test with these control values. True when it ended with an error that the
    // window shows in a message box (empty address or OID, a raised error).
    bool work(const TRunnerSettings& aSettings);

    // Adds or replaces the branch of a request kind.
    void RegisterRequest(TRequestKind aKind, TRequestHandler aHandler);
    bool HasRequest(TRequestKind aKind) const;
    // A host that offers fewer request kinds takes the others away.
    void RemoveRequest(TRequestKind aKind);

    // One timed line: local date and time, " (", milliseconds since the test started,
    // " ms) : ", the text.
    void info(const std::string& s);
    void plain(const std::string& s);
    // Shows an error dialog through the host and marks the test as ended with an error.
    void showError(const std::string& aTitle, const std::string& aText);

    // Clears fData and fills it from the settings of the running test.
    void fillSettings();
    // Reads one OID with the SNMP check and returns its display text by "Read As:".
    std::string readOid(const std::string& aOid);
    // Walks below aRoot with get-next requests, one timed line per variable.
    void walk(const std::string& aRoot);
    // Reads the OIDs in one request, one timed line per OID.
    void multiGet(const std::vector<std::string>& aOids);
    // The device address as IPv6 when "v6" is checked, else as IPv4. Raises
    // TResolveException when it does not resolve.
    THalIP resolveHost() const;
    bool hideDataType() const { return FSettings.hideDataType; }

    double elapsedMs();
    // The local date and time as the timed lines show it.
    std::string localDateTime() { return FClock->LocalDateTime(); }

    // The Stop button: read by the walk; cleared at the end of every test.
    void pressStop() { stopPressed = true; }
    bool isStopPressed() const { return stopPressed; }
    bool isWalkRunning() const { return walkRunning; }
    // An SNMPv3 credential control was touched; handed to the next test as "reload".
    void setSnmpv3Changed() { snmpv3changed = true; }

    // Reports a failed start of the SNMP library once: "Could not start SNMP, system error
    // code: " and the negated result. Nothing for 0.
    void reportStartupResult(std::int32_t aResult);

    // The settings of the running test, its property map and the host.
    const TRunnerSettings& settings() const { return FSettings; }
    THalPropertyMap& data() { return fData; }
    IRunnerHost& host() { return FHost; }

    void setCaption(std::string aCaption) { FCaption = std::move(aCaption); }
    void setReadHooks(TReadHooks aHooks) { FReadHooks = std::move(aHooks); }

    // The single-value reads: uptime, counters, custom OID.
    void singleRead();

  private:
    void RegisterBuiltInRequests();
    std::string HeaderLine() const;
    // Pumps the host's events and takes over a Stop press.
    void PumpEvents();
    // Gives the client the selected local address (nothing for "Any").
    void ApplyLocalIp(TSNMPNet& aNet) const;

    IRunnerHost& FHost;
    std::unique_ptr<IRunnerClock> FOwnClock;
    IRunnerClock* FClock;
    std::map<TRequestKind, TRequestHandler> FRequests;
    TReadHooks FReadHooks;
    std::string FCaption;
    TRunnerSettings FSettings;
    bool FErrorShown = false;

    THalPropertyMap fData;
    std::int32_t position = 0;
    double starttick = 0;
    bool stopPressed = false;
    bool walkRunning = false;
    bool snmpv3changed = false;
};

}  // namespace snmpwex
