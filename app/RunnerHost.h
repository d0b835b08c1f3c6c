// What the test runner needs from the program that shows its output: the window and the
// command-line front end each implement this, so both print the same lines for one request.
// The runner calls every method on the thread that runs the test.
#pragma once

#include <string>

#include "app/ResultRecord.h"

namespace snmpwex {

// Where a long request stands: a scan's step (percent known) or a walk's count so far.
struct TRunnerProgress {
    // 0 to 100, or -1 when the end is not known (a walk).
    int percent = -1;
    // One line for a status bar ("Walk: 1234 variables, 2.5 s").
    std::string text;
};

class IRunnerHost {
  public:
    virtual ~IRunnerHost() = default;

    // A line that the runner has already prefixed with date, time and elapsed milliseconds.
    virtual void AppendTimedLine(const std::string& aLine) = 0;
    // A line appended exactly as given.
    virtual void AppendPlainLine(const std::string& aLine) = 0;
    // An error dialog with one OK button; the call returns when the user has seen it.
    virtual void ShowError(const std::string& aTitle, const std::string& aText) = 0;
    // Lets a host that runs tests on its own event loop handle what is pending. The runner
    // calls it at most once per TRunner::kEventInterval, from long requests only.
    virtual void ProcessEvents() {}
    // Progress of a scan or a walk, at most once per TRunner::kEventInterval for a walk.
    virtual void Progress(const TRunnerProgress& aProgress) { (void)aProgress; }
    // The runner is about to wait (a script's sleep): a host that holds lines back hands them
    // on now.
    virtual void FlushOutput() {}
    // The runner moves between idle and running (the window turns Start into Stop).
    virtual void RunningChanged(bool aRunning) { (void)aRunning; }
    // A result as data, beside the log lines that show it; hosts that only show the log
    // ignore it.
    virtual void Record(const TResultRecord& aRecord) { (void)aRecord; }
    // False for a host that does nothing with records: the runner then builds none (a walk
    // would otherwise build and time-stamp one per variable for nothing).
    virtual bool WantsRecords() const { return true; }
};

// Time source of the log lines; tests replace it to get fixed prefixes.
class IRunnerClock {
  public:
    virtual ~IRunnerClock() = default;
    // Milliseconds since some fixed point (only differences are used).
    virtual double ElapsedMs() = 0;
    // The current local date and time as the timed lines show it.
    virtual std::string LocalDateTime() = 0;
    // The current time for machine-readable output: RFC 3339 with milliseconds and the local
    // zone's offset ("2026-12-14T10:43:07.123+01:00").
    virtual std::string Rfc3339Time();
};

// Steady clock and local time "YYYY-MM-DD HH:MM:SS".
class TSystemRunnerClock : public IRunnerClock {
  public:
    TSystemRunnerClock();
    double ElapsedMs() override;
    std::string LocalDateTime() override;

  private:
    long long FCreated;
};

}  // namespace snmpwex
