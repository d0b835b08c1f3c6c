#include "app/StopSignal.h"

#include <algorithm>
#include <thread>

namespace snmpwex {

// Polls in short steps: a signal handler can only store the flag, it cannot notify a waiter.
bool TStopSignal::WaitFor(std::chrono::milliseconds aTime) const {
    constexpr std::chrono::milliseconds kStep{10};
    const auto until = std::chrono::steady_clock::now() + aTime;
    while (!IsRequested()) {
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            return true;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, kStep));
    }
    return false;
}

}  // namespace snmpwex
