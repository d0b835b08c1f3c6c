// What the test runner needs from the program that shows its output: the window and the
// command-line front end each implement this, so both print the same lines for one request.
#pragma once

#include <string>

namespace snmpwex {

class IRunnerHost {
  public:
    virtual ~IRunnerHost() = default;

    // A line that the runner has already prefixed with date, time and elapsed milliseconds.
    virtual void AppendTimedLine(const std::string& aLine) = 0;
    // A line appended exactly as given.
    virtual void AppendPlainLine(const std::string& aLine) = 0;
    // An error dialog with one OK button; the call returns when the user has seen it.
    virtual void ShowError(const std::string& aTitle, const std::string& aText) = 0;
    // Lets the user interface handle what is pending (a Stop press, the repeat timer).
    virtual void ProcessEvents() = 0;
    // True once the user asked to stop the running test.
    virtual bool StopRequested() = 0;
    // Progress of a scan; hosts without a progress display ignore it.
    virtual void Progress(int aPercent, const std::string& aText) {
        (void)aPercent;
        (void)aText;
    }
    // The runner moves between idle and running (the window turns Start into Stop).
    virtual void RunningChanged(bool aRunning) { (void)aRunning; }
};

// Time source of the log lines; tests replace it to get fixed prefixes.
class IRunnerClock {
  public:
    virtual ~IRunnerClock() = default;
    // Milliseconds since some fixed point (only differences are used).
    virtual double ElapsedMs() = 0;
    // The current local date and time as the timed lines show it.
    virtual std::string LocalDateTime() = 0;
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
