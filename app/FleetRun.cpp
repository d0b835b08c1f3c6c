/*
 * Runs one test per device on a pool of worker threads and reports each device's outcome through
 * the done callback. Each worker owns a TRunner whose TDeviceCapture host collects lines, errors
 * and records into the current TDeviceResult, and whose read hooks collect the values read.
 * Workers take device indexes from a shared atomic counter. A TCredentialGate caps how many SNMPv3
 * tests with the same credentials run at once. The calling thread watches the stop signal and
 * passes a stop to every live runner.
 */
#include "app/FleetRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <set>
#include <thread>
#include <utility>

#include "app/EngineIdText.h"
#include "app/HostResolution.h"
#include "app/Runner.h"
#include "app/RunnerHost.h"
#include "app/RunnerText.h"
#include "checks/CheckKeys.h"
#include "snmpclient/SNMPSessionCache.h"
#include "snmpclient/SnmpLibraryStartup.h"
#include "snmpclient/VariableDecoder.h"

namespace snmpwex {

namespace {

using Clock = std::chrono::steady_clock;

// How often the calling thread looks at the stop signal while the workers run.
constexpr std::chrono::milliseconds kStopPoll{20};

// Net-SNMP's error numbers of an SNMPv3 request that the device refused for its credentials:
// an unknown user, a wrong digest (authentication pass phrase), a message it could not decrypt
// (privacy pass phrase), in the library's two spellings.
constexpr std::int32_t kAuthFailures[] = {
    -33,  // SNMPERR_UNKNOWN_USER_NAME
    -35,  // SNMPERR_AUTHENTICATION_FAILURE
    -37,  // SNMPERR_DECRYPTION_ERR
    -43,  // SNMPERR_USM_UNKNOWNSECURITYNAME
    -46,  // SNMPERR_USM_AUTHENTICATIONFAILURE
    -50,  // SNMPERR_USM_DECRYPTIONERROR
};
// DeviceStatusOf treats this code, as well as kSNMPResultTimeout, as a timeout.
constexpr std::int32_t kNetSnmpTimeout = -24;

// Holds a device's lines, errors and records until its test ends.
class TDeviceCapture : public IRunnerHost {
  public:
    // Timed and plain lines land in the same list, in the order they are written.
    void AppendTimedLine(const std::string& aLine) override { FResult->lines.push_back(aLine); }
    void AppendPlainLine(const std::string& aLine) override { FResult->lines.push_back(aLine); }
    void ShowError(const std::string& aTitle, const std::string& aText) override {
        FResult->errors.push_back(aTitle + ": " + aText);
    }
    void Record(const TResultRecord& aRecord) override { FResult->records.push_back(aRecord); }

    // Call this before each test, because the capture writes into whichever result it was last
    // pointed at.
    void CaptureInto(TDeviceResult& aResult) { FResult = &aResult; }

  private:
    TDeviceResult* FResult = nullptr;
};

// The peer text the SNMP client files a device's engine IDs under.
std::string EnginePeer(const TRunnerSettings& aSettings) {
    const THalIP ip = ResolveHost(aSettings.address, aSettings.ipv6);
    const std::string port = std::to_string(SpinValue(aSettings.port));
    if (ip.IsIPv6) {
        // IPv6 peers are filed as "udp6:[address]:port" and IPv4 peers as "address:port".
        return "udp6:[" + ip.ToString() + "]:" + port;
    }
    return ip.ToString() + ":" + port;
}

std::string AnsweredEngineId(const TRunnerSettings& aSettings) {
    try {
        // An ID is returned only when the client has engine IDs filed under this peer; otherwise
        // the result stays empty.
        if (const auto ids = LookupEngineIds(EnginePeer(aSettings))) {
            return EngineIdHex({ids->SecurityEngineId.begin(), ids->SecurityEngineId.end()});
        }
    } catch (const std::exception&) {
        // A name that no longer resolves: the engine ID stays unknown.
    }
    return {};
}

// The values a test read, taken around every single read: the check stores a value it read
// under "lastvalue", and only then.
TReadHooks ValueHooks(std::vector<std::string>*& aTarget) {
    TReadHooks hooks;
    // Clearing the key first means that a read which stores no value adds none, instead of
    // repeating the previous one.
    hooks.before = [](TRunner& aRunner) { aRunner.Data().Delete(kKeyLastValue); };
    // aTarget is captured by reference, so the worker can point the hooks at each device's values,
    // or at nothing between tests.
    hooks.after = [&aTarget](TRunner& aRunner) {
        if (aTarget != nullptr && aRunner.Data().Exists(kKeyLastValue)) {
            aTarget->push_back(
                PrintableLogText(DeviceText(aRunner.Data()[kKeyLastValue].AsString())));
        }
    };
    return hooks;
}

bool IsSingleRead(TRequestKind aKind) {
    return aKind == TRequestKind::rkUptime || aKind == TRequestKind::rkCounter32 ||
           aKind == TRequestKind::rkCounter64 || aKind == TRequestKind::rkCustomOid;
}

}  // namespace

int V3TestsPerCredentialSet() {
    // This is one fewer than kSNMPLibraryCopiesPerSecurityId.
    return kSNMPLibraryCopiesPerSecurityId - 1;
}

bool TCredentialGate::Enter(const std::string& aKey, const TStopSignal& aStop) {
    std::unique_lock lock(FLock);
    // Waits while the key is at its limit, waking on a Leave or every 20 ms to check for a stop. A
    // stop returns false without taking a place.
    while (FInFlight[aKey] >= FLimit) {
        if (aStop.IsRequested()) {
            return false;
        }
        FFreed.wait_for(lock, kStopPoll);
    }
    // FMost keeps the highest count that any key has reached.
    FMost = std::max(FMost, ++FInFlight[aKey]);
    return true;
}

void TCredentialGate::Leave(const std::string& aKey) {
    {
        const std::lock_guard lock(FLock);
        // A key whose count drops to zero is erased, so the map holds only credential sets in use.
        if (--FInFlight[aKey] == 0) {
            FInFlight.erase(aKey);
        }
    }
    // The notify comes after the lock is released, and each woken waiter rechecks its own key.
    FFreed.notify_all();
}

int TCredentialGate::MostAtOnce() const {
    const std::lock_guard lock(FLock);
    return FMost;
}

std::string CredentialSetKey(const TRunnerSettings& aSettings) {
    if (aSettings.version != TSnmpVersionChoice::svV3) {
        // An empty key means that the device bypasses the gate.
        return {};
    }
    std::string key;
    for (const std::string* text :
         {&aSettings.community, &aSettings.authPass, &aSettings.privPass, &aSettings.context}) {
        // Each text gets its length as a prefix, so fields cannot run together: "ab" then "c"
        // gives "2:ab|1:c|", while "a" then "bc" gives "1:a|2:bc|". The address is not in the key,
        // so devices with the same credentials share one limit.
        key += std::to_string(text->size()) + ":" + *text + "|";
    }
    return key + std::to_string(static_cast<int>(aSettings.auth)) + "|" +
           std::to_string(static_cast<int>(aSettings.priv));
}

std::string_view DeviceStatusText(TDeviceStatus aStatus) {
    switch (aStatus) {
        case TDeviceStatus::dsAnswered:
            return "answered";
        case TDeviceStatus::dsTimeout:
            return "timeout";
        case TDeviceStatus::dsAuthFailure:
            return "auth failure";
        case TDeviceStatus::dsOtherError:
            break;
    }
    return "other error";
}

TDeviceStatus DeviceStatusOf(std::int32_t aFailure, bool aTestError) {
    // The order of checks matters. A timeout or authentication code wins over the test's error
    // flag; any other nonzero code, or a test error, gives other error. Only code 0 with no test
    // error counts as answered.
    if (aFailure == kSNMPResultTimeout || aFailure == kNetSnmpTimeout) {
        return TDeviceStatus::dsTimeout;
    }
    if (std::find(std::begin(kAuthFailures), std::end(kAuthFailures), aFailure) !=
        std::end(kAuthFailures)) {
        return TDeviceStatus::dsAuthFailure;
    }
    if (aFailure != 0 || aTestError) {
        return TDeviceStatus::dsOtherError;
    }
    return TDeviceStatus::dsAnswered;
}

TResultRecord DeviceRecord(const TDeviceResult& aResult) {
    TResultRecord record(TRecordKind::rkRow);
    record.Text("device", aResult.label);
    record.Text("status", std::string(DeviceStatusText(aResult.status)));
    record.Number("elapsed_ms", std::to_string(std::llround(aResult.elapsedMs)));
    // Every device's record has the same keys, so that a CSV table of devices has one header.
    if (!aResult.values.empty()) {
        record.Text("value", aResult.values.front());
    } else {
        record.Null("value");
    }
    if (!aResult.engineId.empty()) {
        record.Text("engine_id", aResult.engineId);
    } else {
        record.Null("engine_id");
    }
    return record;
}

TFleetRun::TFleetRun(int aParallel, TDeviceDone aDone, int aV3PerCredentialSet)
    : FParallel(std::clamp(aParallel, 1, kMaxFleetParallel)),
      FDone(std::move(aDone)),
      FGate(std::max(aV3PerCredentialSet, 1)) {}

void TFleetRun::Run(const std::vector<TFleetDevice>& aDevices, const TStopSignal& aStop) {
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> running{0};
    std::mutex runnersLock;
    std::set<TRunner*> runners;
    bool stopped = false;

    const auto work = [&] {
        std::vector<std::string>* values = nullptr;
        TDeviceCapture host;
        TRunner runner(host);
        runner.SetReadHooks(ValueHooks(values));
        {
            const std::lock_guard lock(runnersLock);
            runners.insert(&runner);
        }
        // next++ hands each index to exactly one worker. A worker stops taking devices when the
        // indexes run out or a stop is requested.
        for (std::size_t i = next++; i < aDevices.size() && !aStop.IsRequested(); i = next++) {
            const TFleetDevice& device = aDevices[i];
            const std::string credentials = CredentialSetKey(device.settings);
            // Entering the gate fails only on a stop, and that ends this worker.
            if (!credentials.empty() && !FGate.Enter(credentials, aStop)) {
                break;
            }
            TDeviceResult result;
            result.position = i;
            result.label = device.label;
            host.CaptureInto(result);
            // The single reads have values to show; a scan's or a script's reads are steps.
            values = IsSingleRead(device.settings.request) ? &result.values : nullptr;
            const Clock::time_point started = Clock::now();
            const bool testError = runner.work(device.settings);
            result.elapsedMs =
                std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            values = nullptr;
            if (!credentials.empty()) {
                // The gate place is given back as soon as the test ends, before the engine ID
                // lookup.
                FGate.Leave(credentials);
            }
            result.failure = runner.FirstReadFailure();
            result.status = DeviceStatusOf(result.failure, testError);
            if (result.status == TDeviceStatus::dsAnswered &&
                device.settings.version == TSnmpVersionChoice::svV3) {
                // Only answered SNMPv3 tests look up an engine ID.
                result.engineId = AnsweredEngineId(device.settings);
            }
            result.records.push_back(DeviceRecord(result));
            // FDone is called under FDoneLock, so its calls never overlap.
            const std::lock_guard lock(FDoneLock);
            FDone(std::move(result));
        }
        const std::lock_guard lock(runnersLock);
        // The runner is removed under the lock before it is destroyed, so the watching thread
        // calls only runners that are still alive.
        runners.erase(&runner);
    };

    const std::size_t workers =
        std::min<std::size_t>(static_cast<std::size_t>(FParallel), aDevices.size());
    std::vector<std::thread> threads;
    threads.reserve(workers);
    running = workers;
    for (std::size_t w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            work();
            --running;
        });
    }
    // Stop reaches the runners from here: a signal handler can only set the one flag.
    while (running.load() > 0) {
        // Until WaitFor returns false, the loop waits on the signal itself. After that it sleeps
        // between passes and keeps passing the stop on, so runners that register later get it too.
        if (!stopped && !aStop.WaitFor(kStopPoll)) {
            stopped = true;
        } else if (stopped) {
            std::this_thread::sleep_for(kStopPoll);
        }
        if (stopped) {
            const std::lock_guard lock(runnersLock);
            for (TRunner* runner : runners) {
                runner->RequestStop();
            }
        }
    }
    // Once running has reached zero, every worker has left its loop, and join reclaims the
    // threads.
    for (std::thread& thread : threads) {
        thread.join();
    }
}

}  // namespace snmpwex
