/*
 * Puts StartSession3 and EndSession into the test binary. Each forwards to the wrapper library's
 * own definition, found with dlsym(RTLD_NEXT) on the first call, and reports what it saw to one
 * process-wide TWatch. The watch keeps, for each exclusive index, whether it is held and which
 * security id first took it. All of its counters and slot flags are atomics, so calls from several
 * threads are tallied without a lock, and HandOutCounts reads the totals.
 */
#include "tests/wrapper/HandOutWatch.h"

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "wrapper/HalvernSNMPWrapper.h"

namespace {

// Indexes 0 to 255 are tracked. Larger ones, and negative ones once cast to size_t, only raise
// outOfRange.
constexpr std::size_t kSlots = 256;
constexpr int kNoSecurityId = -1;

struct TWatch {
    std::array<std::atomic<bool>, kSlots> held{};
    std::array<std::atomic<int>, kSlots> securityId{};
    std::atomic<long> handOuts{0};
    std::atomic<long> secondHolders{0};
    std::atomic<long> releasesWithoutHolder{0};
    std::atomic<long> foreignSecurityIds{0};
    std::atomic<long> outOfRange{0};
    std::atomic<long> reloadRequests{0};

    TWatch() {
        for (std::atomic<int>& id : securityId) {
            id = kNoSecurityId;
        }
    }

    void HandedOut(std::int32_t aIndex, std::int32_t aSecurityId) {
        if (static_cast<std::size_t>(aIndex) >= kSlots) {
            ++outOfRange;
            return;
        }
        ++handOuts;
        if (held[static_cast<std::size_t>(aIndex)].exchange(true)) {
            ++secondHolders;
        }
        int expected = kNoSecurityId;
        std::atomic<int>& owner = securityId[static_cast<std::size_t>(aIndex)];
        // The first hand-out of a slot claims it for its security id. A later hand-out counts as
        // foreign only when the slot belongs to a different id: slot 1 taken first by id 7 and
        // later by id 8 adds one.
        if (!owner.compare_exchange_strong(expected, aSecurityId) && expected != aSecurityId) {
            ++foreignSecurityIds;
        }
    }

    void GivenBack(std::int32_t aIndex) {
        if (static_cast<std::size_t>(aIndex) >= kSlots) {
            ++outOfRange;
            return;
        }
        // exchange(false) frees the slot and reports, in one step, whether it was held.
        if (!held[static_cast<std::size_t>(aIndex)].exchange(false)) {
            ++releasesWithoutHolder;
        }
    }
};

TWatch& Watch() {
    // The watch is a function-local static, built on its first use.
    static TWatch watch;
    return watch;
}

// The wrapper library's own definition, the next one after this binary's.
template <typename F>
F LibraryFunction(const char* aName) {
    void* symbol = dlsym(RTLD_NEXT, aName);
    if (symbol == nullptr) {
        std::abort();
    }
    return reinterpret_cast<F>(symbol);
}

}  // namespace

extern "C" {

int32_t StartSession3(int32_t exclusive, int32_t reload, int32_t securityid) {
    static const auto library =
        LibraryFunction<int32_t (*)(int32_t, int32_t, int32_t)>("StartSession3");
    // Only the low byte of reload is tested, so a reload value of 256 counts as no reload.
    if ((reload & 0xFF) != 0) {
        ++Watch().reloadRequests;
    }
    const int32_t index = library(exclusive, reload, securityid);
    // Index 0 is the shared instance and negative results are failures, so only positive indexes
    // are recorded.
    if (index > 0) {
        Watch().HandedOut(index, securityid);
    }
    return index;
}

void EndSession(int32_t index) {
    static const auto library = LibraryFunction<void (*)(int32_t)>("EndSession");
    // Marked free before the pool frees it: from then on another thread may be handed it.
    if (index > 0) {
        Watch().GivenBack(index);
    }
    library(index);
}

}  // extern "C"

namespace wrappertest {

THandOutCounts HandOutCounts() {
    TWatch& watch = Watch();
    THandOutCounts counts;
    counts.handOuts = watch.handOuts.load();
    counts.secondHolders = watch.secondHolders.load();
    counts.releasesWithoutHolder = watch.releasesWithoutHolder.load();
    counts.foreignSecurityIds = watch.foreignSecurityIds.load();
    counts.outOfRange = watch.outOfRange.load();
    counts.reloadRequests = watch.reloadRequests.load();
    return counts;
}

}  // namespace wrappertest
