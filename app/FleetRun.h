// One request against many devices at once: a fixed number of worker threads, each with a
// runner of its own, takes the devices of a list one after another. A device's log lines and
// records are held back until its test ends and then handed on whole, so that the lines of two
// devices never mix; a device that does not answer costs its time-out once, beside the others.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/ResultRecord.h"
#include "app/RunnerSettings.h"
#include "app/StopSignal.h"

namespace snmpwex {

// The most requests in flight at once that a run takes; the default.
inline constexpr int kMaxFleetParallel = 1000;
inline constexpr int kDefaultFleetParallel = 32;

// How a device's test went, by its first failed read.
enum class TDeviceStatus { dsAnswered, dsTimeout, dsAuthFailure, dsOtherError };

// "answered", "timeout", "auth failure", "other error".
std::string_view DeviceStatusText(TDeviceStatus aStatus);
// The status of a test whose first failed read gave aFailure (0: none failed); a test that
// ended with an error of its own (an address that does not resolve) is an other error.
TDeviceStatus DeviceStatusOf(std::int32_t aFailure, bool aTestError);

struct TFleetDevice {
    // How the device is named in every output (the list's address word).
    std::string label;
    TRunnerSettings settings;
};

struct TDeviceResult {
    // Position in the device list, from 0.
    std::size_t position = 0;
    std::string label;
    TDeviceStatus status = TDeviceStatus::dsOtherError;
    // The result code of the first failed read; 0 when none failed.
    std::int32_t failure = 0;
    double elapsedMs = 0;
    // The values a single read (uptime, counters, get) read, in the order read (uptime: sysUpTime,
    // then hrSystemUptime; counters: in, then out; get: the one value) as the log line shows a
    // string read: text as the device sent it, control characters as escapes, bytes that are no
    // UTF-8 text in hexadecimal.
    std::vector<std::string> values;
    // The SNMPv3 engine ID the device answered with, in hexadecimal; empty for v1 and v2c and
    // when it did not answer.
    std::string engineId;
    // The test's log lines and error texts ("title: text"), in the order written.
    std::vector<std::string> lines;
    std::vector<std::string> errors;
    // The test's records, and last the device's own row (device, status, elapsed_ms, value,
    // engine_id).
    std::vector<TResultRecord> records;
};

// The device's row: kind rkRow, fields device, status, elapsed_ms, value (the first value
// read; null when there is none) and engine_id (null when not known).
TResultRecord DeviceRecord(const TDeviceResult& aResult);

// SNMPv3 tests of one credential set at once, at most: each holds one library copy of its set
// while it reads, and the pool has kSNMPLibraryCopiesPerSecurityId of them per set (one fewer
// for the set that shares its security id with the always-used instance 0). Beyond that a test
// waits here, for as long as it takes, instead of in the pool, which gives up after 15 s.
int V3TestsPerCredentialSet();

// Admits at most aLimit tests per key at once (an SNMPv3 credential set); the others wait.
class TCredentialGate {
  public:
    explicit TCredentialGate(int aLimit) : FLimit(aLimit) {}
    // Waits for a place of aKey; false, without one, once aStop was requested.
    bool Enter(const std::string& aKey, const TStopSignal& aStop);
    void Leave(const std::string& aKey);
    // The most tests that held a place of one key at once so far.
    int MostAtOnce() const;

  private:
    const int FLimit;
    mutable std::mutex FLock;
    std::condition_variable FFreed;
    std::map<std::string, int> FInFlight;
    int FMost = 0;
};

// The key that tells one SNMPv3 credential set from another (user, algorithms, pass phrases,
// context; each text length-prefixed); empty for v1 and v2c, which share instance 0.
std::string CredentialSetKey(const TRunnerSettings& aSettings);

class TFleetRun {
  public:
    // aDone is called once per device that ran, as soon as its test ended, from the worker
    // thread that ran it; never two calls at once.
    using TDeviceDone = std::function<void(TDeviceResult&& aResult)>;

    // aParallel is clamped to 1 ... kMaxFleetParallel; aV3PerCredentialSet bounds the tests of
    // one SNMPv3 credential set at once.
    TFleetRun(int aParallel, TDeviceDone aDone,
              int aV3PerCredentialSet = V3TestsPerCredentialSet());

    // Runs the request of each device's settings against it, at most aParallel at once, and
    // returns when all are done. Stop ends the tests that run (they report their cancel line)
    // and starts no further one. Runs on the calling thread and aParallel workers.
    void Run(const std::vector<TFleetDevice>& aDevices, const TStopSignal& aStop);

    const TCredentialGate& Gate() const { return FGate; }

  private:
    const int FParallel;
    TDeviceDone FDone;
    std::mutex FDoneLock;
    TCredentialGate FGate;
};

}  // namespace snmpwex
