#include "framework/QorTime.h"

#include <ctime>
#include <mutex>
#include <stdexcept>

namespace snmpwex {

TDateTime DateTimeFromTimePoint(std::chrono::system_clock::time_point aTime) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(aTime.time_since_epoch()).count();
    return kUnixEpochAsDateTime + static_cast<double>(ms) / kMsPerDay;
}

std::chrono::system_clock::time_point TimePointFromDateTime(TDateTime aTime) {
    const double ms = (aTime - kUnixEpochAsDateTime) * kMsPerDay;
    return std::chrono::system_clock::time_point(
        std::chrono::milliseconds(static_cast<std::int64_t>(ms < 0 ? ms - 0.5 : ms + 0.5)));
}

std::int64_t MonotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string LocalDateTimeText() {
    // A walk logs thousands of lines a second, and the text changes once a second (a change of
    // the local time's offset happens on a whole second too).
    thread_local std::time_t textSecond = -1;
    thread_local std::string text;
    const std::time_t now = std::time(nullptr);
    if (now != textSecond) {
        std::tm local{};
        localtime_r(&now, &local);
        char buffer[32];
        const std::size_t length =
            std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
        text.assign(buffer, length);
        textSecond = now;
    }
    return text;
}

TQorTime::TQorTime() = default;

TDateTime TQorTime::NowUTC() const {
    std::shared_lock lock(FLock);
    if (FUseInternalClock) {
        return FStoredTime + static_cast<double>(MonotonicMs() - FStoredAtMs) / kMsPerDay;
    }
    if (FFixedTime) {
        return *FFixedTime;
    }
    return DateTimeFromTimePoint(FClock ? FClock() : std::chrono::system_clock::now());
}

bool TQorTime::UseInternalClock() const {
    std::shared_lock lock(FLock);
    return FUseInternalClock;
}

void TQorTime::SetUseInternalClock(bool aValue) {
    std::unique_lock lock(FLock);
    if (aValue && !FUseInternalClock && FStoredAtMs == 0) {
        // Without a stored time the internal clock starts from the current time.
        FStoredTime = DateTimeFromTimePoint(FClock ? FClock() : std::chrono::system_clock::now());
        FStoredAtMs = MonotonicMs();
    }
    FUseInternalClock = aValue;
}

void TQorTime::SetTime(TDateTime aUtc) {
    std::unique_lock lock(FLock);
    FStoredTime = aUtc;
    FStoredAtMs = MonotonicMs();
}

void TQorTime::SetClock(TClock aClock) {
    std::unique_lock lock(FLock);
    FClock = std::move(aClock);
    FFixedTime.reset();
}

void TQorTime::FixTime(TDateTime aUtc) {
    std::unique_lock lock(FLock);
    FFixedTime = aUtc;
}

namespace {
TQorTime* CreateQorTime() {
    try {
        return new TQorTime();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Init QorTime: ") + e.what());
    }
}
}  // namespace

TQorTime& QorTime() {
    // Never freed: checks on any thread may consult it until the process ends.
    static TQorTime* instance = CreateQorTime();
    return *instance;
}

}  // namespace snmpwex
