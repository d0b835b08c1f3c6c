// The framework's process-wide clock. Every result record is stamped from it. Tests can fix
// it or give it a clock of their own.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <shared_mutex>
#include <string>

namespace snmpwex {

// Days since 1899-12-30 00:00, the fraction being the time of day.
using TDateTime = double;

inline constexpr TDateTime kUnixEpochAsDateTime = 25569.0;
inline constexpr double kMsPerDay = 86400000.0;

TDateTime DateTimeFromTimePoint(std::chrono::system_clock::time_point aTime);
std::chrono::system_clock::time_point TimePointFromDateTime(TDateTime aTime);

// Milliseconds of the monotonic clock (never goes back).
std::int64_t MonotonicMs();

// The local date and time now as "YYYY-MM-DD hh:mm:ss", the time stamp of log lines.
std::string LocalDateTimeText();

class TQorTime {
  public:
    using TClock = std::function<std::chrono::system_clock::time_point()>;

    TQorTime();

    // The current UTC time: the system clock, or with the internal clock the time stored by
    // SetTime plus the monotonic time elapsed since.
    TDateTime NowUTC() const;

    bool UseInternalClock() const;
    void SetUseInternalClock(bool aValue);
    // Stores the UTC time the internal clock continues from.
    void SetTime(TDateTime aUtc);

    // Replaces the system clock (tests); an empty function restores it.
    void SetClock(TClock aClock);
    // Makes NowUTC answer aUtc until the clock is replaced again (tests).
    void FixTime(TDateTime aUtc);

  private:
    mutable std::shared_mutex FLock;
    TClock FClock;
    std::optional<TDateTime> FFixedTime;
    bool FUseInternalClock = false;
    TDateTime FStoredTime = 0;
    std::int64_t FStoredAtMs = 0;
};

// The process-wide clock, created on first use. A failure to create it is raised with the
// text "Init QorTime: " in front.
TQorTime& QorTime();

}  // namespace snmpwex
