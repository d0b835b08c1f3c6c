// The command-line host of the runner: log lines to standard output as they are written,
// error dialogs to standard error, Ctrl-C as the Stop button.
#pragma once

#include <atomic>
#include <chrono>
#include <ostream>

#include "app/RunnerHost.h"

namespace snmpwex::cli {

class TCliHost : public IRunnerHost {
  public:
    // aStop is set from outside (a signal handler) when the user asks to stop.
    TCliHost(std::ostream& aOut, std::ostream& aErr, const std::atomic<bool>& aStop);

    void AppendTimedLine(const std::string& aLine) override;
    void AppendPlainLine(const std::string& aLine) override;
    void ShowError(const std::string& aTitle, const std::string& aText) override;
    void ProcessEvents() override;
    bool StopRequested() override;

  private:
    std::ostream& FOut;
    std::ostream& FErr;
    const std::atomic<bool>& FStop;
    static constexpr std::chrono::milliseconds kEventInterval{20};
    std::chrono::steady_clock::time_point FLastEvents{};
};

}  // namespace snmpwex::cli
