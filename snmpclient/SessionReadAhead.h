// Opens the Net-SNMP session of the next request on a helper thread while the current request
// waits for its answer, and closes finished sessions there. A walk sends one request per
// variable, each on a fresh session; this way it pays for a session's socket set-up and
// tear-down in time it spends waiting for the agent anyway.
#pragma once

#include <condition_variable>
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

    TSessionReadAhead() = default;
    // Ends the helper thread after it has closed every session still held here.
    ~TSessionReadAhead();
    TSessionReadAhead(const TSessionReadAhead&) = delete;
    TSessionReadAhead& operator=(const TSessionReadAhead&) = delete;

    // Starts opening one session with aOpen; a session opened before and not taken is closed.
    void OpenNext(TOpenFunction aOpen);
    // The session of the last OpenNext, once its open has ended; none when nothing was asked
    // for or the open failed.
    std::optional<TOpenedSession> TakeNext();
    // Drops the session of the last OpenNext without using it.
    void DiscardNext();
    // Closes a session and gives its instance back, on the helper thread after its next open.
    void Close(TOpenedSession aSession);

  private:
    void Run();
    void EnsureThread();

    std::mutex FLock;
    std::condition_variable FWork;    // the helper waits for something to do
    std::condition_variable FOpened;  // takers wait for an open to end
    std::thread FThread;
    std::optional<TOpenFunction> FPendingOpen;  // asked for, not yet started
    bool FOpening = false;
    std::optional<TOpenedSession> FReady;  // opened, not yet taken
    std::deque<TOpenedSession> FToClose;
    bool FQuit = false;
};

// Closes a session and gives its instance back at once (on the calling thread).
void CloseOpenedSession(const TOpenedSession& aSession);

}  // namespace snmpwex
