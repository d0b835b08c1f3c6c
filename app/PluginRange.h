// Threshold ranges of the monitoring-plugin mode, in the plugin guidelines' syntax:
// "[@]start:end" with inclusive ends, "start" left out for 0, "~" for minus infinity, "end"
// left out for infinity; "10" is 0:10. A value outside the range alerts; with "@" a value
// inside it does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace snmpwex {

struct TPluginRange {
    double start = 0;
    bool startInfinite = false;
    double end = 0;
    bool endInfinite = false;
    // "@": alert inside the range instead of outside.
    bool inside = false;
    // The range as given, for the performance data.
    std::string text;

    // Nothing for text that is no range (start above end, letters, empty).
    static std::optional<TPluginRange> Parse(std::string_view aText);
    bool Alerts(double aValue) const;
};

}  // namespace snmpwex
