// The command-line host of the runner: log lines to standard output as they are written,
// error dialogs to standard error. Ctrl-C reaches the runner's stop signal directly (main.cpp).
#pragma once

#include <ostream>

#include "app/RunnerHost.h"

namespace snmpwex::cli {

class TCliHost : public IRunnerHost {
  public:
    TCliHost(std::ostream& aOut, std::ostream& aErr);

    void AppendTimedLine(const std::string& aLine) override;
    void AppendPlainLine(const std::string& aLine) override;
    void ShowError(const std::string& aTitle, const std::string& aText) override;
    void ProcessEvents() override;

  private:
    std::ostream& FOut;
    std::ostream& FErr;
};

}  // namespace snmpwex::cli
