// Opens the Net-SNMP sessions of the next requests on a helper thread while the current request
// waits for its answer, and closes finished sessions there. A walk sends one request per
// variable, each on a fresh session; this way it pays for a session's socket set-up and
// tear-down in time it spends waiting for the agent anyway.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace snmpwex {

// A session open on a library instance that the holder has taken from the wrapper's pool.
struct TOpenedSession {
    std::int32_t Index = -1;
    void* Handle = nullptr;
};

class TSessionReadAhead {
  public:
    // Runs on the helper thread: takes an instance, opens a session on it. A failed open gives
    // the instance back itself and answers a session without handle.
    using TOpenFunction = std::function<TOpenedSession()>;

    // Sessions kept open ahead. The helper is woken to open more only once the stock is down
    // to kRefillBelow, so that a walk wakes it every few requests, not at every one.
    static constexpr std::size_t kReady = 4;
    static constexpr std::size_t kRefillBelow = 2;
    // Finished sessions waiting to be closed. From kCloseFirstAt on the helper is woken and
    // closes before it opens; from kCloseHereAt on (the helper is starved of CPU) the caller
    // closes its session itself. A walk faster than the helper never piles up sockets.
    static constexpr std::size_t kCloseFirstAt = kReady;
    static constexpr std::size_t kCloseHereAt = 2 * kReady;
    // Sessions held at most: those ready, those waiting to be closed, one being opened and the
    // caller's own.
    static constexpr std::size_t kMostHeld = kReady + kCloseHereAt + 2;

    TSessionReadAhead() = default;
    // Ends the helper thread after it has closed every session still held here.
    ~TSessionReadAhead();
    TSessionReadAhead(const TSessionReadAhead&) = delete;
    TSessionReadAhead& operator=(const TSessionReadAhead&) = delete;

    // Keeps sessions opened with aOpen ready. Once sessions are being kept ready, later calls
    // only top the stock up and leave their aOpen unused: DiscardAll first to open another
    // kind of session. Starts the helper thread the first time; throws std::system_error if it
    // cannot.
    void KeepReady(TOpenFunction aOpen);
    // A session opened ahead, waiting for an open under way; none when none is open or coming
    // (also after an open failed: the helper then rests until the next KeepReady).
    std::optional<TOpenedSession> TakeNext();
    // Closes every session opened ahead and stops opening more.
    void DiscardAll();
    // Closes a session and gives its instance back, on the helper thread when it next runs.
    void Close(TOpenedSession aSession);

  private:
    void Run();
    void WakeHelper(std::unique_lock<std::mutex>& aLock);

    std::mutex FLock;
    std::condition_variable FWork;    // the helper waits for something to do
    std::condition_variable FOpened;  // takers wait for an open to end
    std::thread FThread;
    std::optional<TOpenFunction> FOpen;  // how sessions are opened ahead; none: open none
    std::size_t FGeneration = 0;         // counts KeepReady/DiscardAll: tells stale opens apart
    bool FOpening = false;
    bool FHelperIdle = false;
    std::deque<TOpenedSession> FReady;
    std::deque<TOpenedSession> FToClose;
    bool FQuit = false;
};

// Closes a session and gives its instance back at once (on the calling thread).
void CloseOpenedSession(const TOpenedSession& aSession);

}  // namespace snmpwex
