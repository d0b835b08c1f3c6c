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
        FPendingOpen.reset();
        if (FReady) {
            FToClose.push_back(*FReady);
            FReady.reset();
        }
    }
    FWork.notify_one();
    if (FThread.joinable()) {
        FThread.join();
    }
}

void TSessionReadAhead::EnsureThread() {
    if (!FThread.joinable()) {
        FThread = std::thread([this] { Run(); });
    }
}

void TSessionReadAhead::OpenNext(TOpenFunction aOpen) {
    {
        const std::lock_guard lock(FLock);
        EnsureThread();
        if (FReady) {
            FToClose.push_back(*FReady);
            FReady.reset();
        }
        FPendingOpen = std::move(aOpen);
    }
    FWork.notify_one();
}

std::optional<TOpenedSession> TSessionReadAhead::TakeNext() {
    std::unique_lock lock(FLock);
    FOpened.wait(lock, [this] { return !FOpening && !FPendingOpen; });
    std::optional<TOpenedSession> session = FReady;
    FReady.reset();
    return session;
}

void TSessionReadAhead::DiscardNext() {
    if (std::optional<TOpenedSession> session = TakeNext()) {
        Close(*session);
    }
}

void TSessionReadAhead::Close(TOpenedSession aSession) {
    {
        const std::lock_guard lock(FLock);
        // Not worth a wake-up of its own: the helper closes it after its next open, at the
        // latest when it ends.
        if (FThread.joinable() && !FQuit) {
            FToClose.push_back(aSession);
            return;
        }
    }
    CloseOpenedSession(aSession);
}

void TSessionReadAhead::Run() {
    std::unique_lock lock(FLock);
    for (;;) {
        FWork.wait(lock, [this] { return FQuit || FPendingOpen || !FToClose.empty(); });
        // An open comes first: the next request may already wait for it.
        if (FPendingOpen) {
            TOpenFunction open = std::move(*FPendingOpen);
            FPendingOpen.reset();
            FOpening = true;
            lock.unlock();
            TOpenedSession opened;
            try {
                opened = open();
            } catch (...) {
                // Nothing was opened: the request that asks for it opens its own session and
                // reports whatever goes wrong there.
                opened = TOpenedSession{};
            }
            lock.lock();
            FOpening = false;
            if (opened.Handle != nullptr) {
                // Asked for again meanwhile, or no longer wanted: the newer request wins.
                if (FPendingOpen || FQuit) {
                    FToClose.push_back(opened);
                } else {
                    FReady = opened;
                }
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
    }
}

}  // namespace snmpwex
