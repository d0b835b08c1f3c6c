// The one place where the window's controls become the runner's settings of a test.
#pragma once

#include "app/RepeatRules.h"
#include "app/RunnerSettings.h"
#include "app/window/FormControls.h"

namespace snmpwex::window {

class TRunnerSettingsReader {
  public:
    explicit TRunnerSettingsReader(const TFormControls& aControls) : FControls(aControls) {}

    TRunnerSettings Read() const;
    // "Repeat every" and its seconds.
    TRepeatSetting Repeat() const;

  private:
    TRequestKind Request() const;

    const TFormControls& FControls;
};

}  // namespace snmpwex::window
