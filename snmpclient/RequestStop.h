// Stop for the requests of one thread. A test installs the query it answers Stop with for as
// long as it runs; every request the thread sends meanwhile asks it while waiting for an
// answer, and a request made after Stop is not sent at all. Requests end with
// kSNMPResultStopped then.
#pragma once

#include <functional>

namespace snmpwex {

class TRequestStopScope {
  public:
    // aStopped is asked from this thread only, every few tens of milliseconds while a request
    // waits; it must be cheap.
    explicit TRequestStopScope(std::function<bool()> aStopped);
    // Puts back the query of the scope around this one (none outside every scope).
    ~TRequestStopScope();
    TRequestStopScope(const TRequestStopScope&) = delete;
    TRequestStopScope& operator=(const TRequestStopScope&) = delete;

  private:
    std::function<bool()> FStopped;
    const std::function<bool()>* FOuter;
};

// Whether this thread runs under a stop query.
bool HasRequestStop();
// Whether this thread's stop query asks to stop; false outside every scope.
bool RequestStopAsked();
// RequestStopAsked for the wrapper's C interface (the context is unused).
int AskRequestStop(void* aUnused);

}  // namespace snmpwex
