// The Stop button of the running test: set from any thread (the window's, a signal handler),
// read and waited on by the thread that runs the test.
#pragma once

#include <atomic>
#include <chrono>

namespace snmpwex {

class TStopSignal {
  public:
    // Safe from any thread and from a signal handler (one lock-free store).
    void Request() noexcept { FRequested.store(true, std::memory_order_relaxed); }
    bool IsRequested() const noexcept { return FRequested.load(std::memory_order_relaxed); }
    void Clear() noexcept { FRequested.store(false, std::memory_order_relaxed); }

    // Waits aTime, or less when Stop is requested meanwhile; false when it was.
    bool WaitFor(std::chrono::milliseconds aTime) const;

  private:
    static_assert(std::atomic<bool>::is_always_lock_free, "Request() runs in signal handlers");
    std::atomic<bool> FRequested{false};
};

}  // namespace snmpwex
