#include "snmpclient/SessionReadAhead.h"

#include <utility>

#include "wrapper/HalvernSNMPWrapper.h"

namespace snmpwex {

void CloseOpenedSession(const TOpenedSession& aSession) {
    if (aSession.Handle != nullptr) {
        hsw_snmp_sess_close(aSession.Index, aSession.Handle);
    }
    if (aSession.Index >= 0) {
        EndSession(aSession.Index);
    }
}

TSessionReadAhead::~TSessionReadAhead() {
    {
        const std::lock_guard lock(FLock);
        FQuit = true;
        FOpen.reset();
        FToClose.insert(FToClose.end(), FReady.begin(), FReady.end());
        FReady.clear();
    }
    FWork.notify_one();
    if (FThread.joinable()) {
        FThread.join();
    }
}

void TSessionReadAhead::WakeHelper(std::unique_lock<std::mutex>& aLock) {
    if (!FHelperIdle) {
        return;  // busy: it looks for more work before it rests
    }
    FHelperIdle = false;
    aLock.unlock();
    FWork.notify_one();
    aLock.lock();
}

void TSessionReadAhead::KeepReady(TOpenFunction aOpen) {
    std::unique_lock lock(FLock);
    if (!FThread.joinable()) {
        FThread = std::thread([this] { Run(); });
    }
    if (!FOpen) {
        FOpen = std::move(aOpen);
        ++FGeneration;
        WakeHelper(lock);
    } else if (FReady.size() < kRefillBelow) {
        WakeHelper(lock);
    }
}

std::optional<TOpenedSession> TSessionReadAhead::TakeNext() {
    std::unique_lock lock(FLock);
    FOpened.wait(lock, [this] { return !FReady.empty() || !FOpening; });
    if (FReady.empty()) {
        return std::nullopt;
    }
    const TOpenedSession session = FReady.front();
    FReady.pop_front();
    if (FOpen && FReady.size() < kRefillBelow) {
        WakeHelper(lock);
    }
    return session;
}

void TSessionReadAhead::DiscardAll() {
    std::unique_lock lock(FLock);
    FOpen.reset();
    ++FGeneration;
    FToClose.insert(FToClose.end(), FReady.begin(), FReady.end());
    FReady.clear();
    // An open under way ends up closed: its generation is gone.
    if (!FToClose.empty()) {
        WakeHelper(lock);
    }
}

void TSessionReadAhead::Close(TOpenedSession aSession) {
    {
        std::unique_lock lock(FLock);
        // A few wait for the helper's next round; more wake it, and a helper that falls far
        // behind leaves the closing to the caller.
        if (FThread.joinable() && !FQuit && FToClose.size() < kCloseHereAt) {
            FToClose.push_back(aSession);
            if (FToClose.size() >= kCloseFirstAt) {
                WakeHelper(lock);
            }
            return;
        }
    }
    CloseOpenedSession(aSession);
}

void TSessionReadAhead::Run() {
    std::unique_lock lock(FLock);
    for (;;) {
        // Opens come first, the next request may already wait for one, unless finished
        // sessions pile up.
        if (FOpen && FReady.size() < kReady && FToClose.size() < kCloseFirstAt && !FQuit) {
            const TOpenFunction open = *FOpen;
            const std::size_t generation = FGeneration;
            FOpening = true;
            lock.unlock();
            TOpenedSession opened;
            try {
                opened = open();
            } catch (...) {
                // Nothing was opened: the request that needs a session opens its own and
                // reports whatever goes wrong there.
                opened = TOpenedSession{};
            }
            lock.lock();
            FOpening = false;
            if (opened.Handle == nullptr) {
                // Rest until asked again rather than fail over and over.
                if (generation == FGeneration) {
                    FOpen.reset();
                }
            } else if (generation != FGeneration || FQuit) {
                FToClose.push_back(opened);
            } else {
                FReady.push_back(opened);
            }
            lock.unlock();
            FOpened.notify_all();
            lock.lock();
            continue;
        }
        if (!FToClose.empty()) {
            const TOpenedSession session = FToClose.front();
            FToClose.pop_front();
            lock.unlock();
            CloseOpenedSession(session);
            lock.lock();
            continue;
        }
        if (FQuit) {
            return;
        }
        FHelperIdle = true;
        FWork.wait(lock, [this] { return !FHelperIdle || FQuit; });
        FHelperIdle = false;
    }
}

}  // namespace snmpwex
