/*
 * Parses threshold range text into a TPluginRange and tests values against it. Parse strips an
 * optional "@", then reads either a single end or a start:end pair and keeps the original text for
 * the performance data; Alerts checks the inclusive bounds and inverts the answer unless "@" was
 * given.
 */
#include "app/PluginRange.h"

#include <charconv>
#include <cmath>

namespace snmpwex {

namespace {

// A decimal number filling all of aText ("-1.5", "10"); nothing for anything else.
std::optional<double> Number(std::string_view aText) {
    // A leading "+" is refused here, and an empty text never reaches from_chars.
    if (aText.empty() || aText.front() == '+') {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] =
        std::from_chars(aText.data(), aText.data() + aText.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != aText.data() + aText.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<TPluginRange> TPluginRange::Parse(std::string_view aText) {
    TPluginRange range;
    range.text = std::string(aText);
    std::string_view text = aText;
    if (text.starts_with('@')) {
        range.inside = true;
        text.remove_prefix(1);
    }
    // A bare "@" or an empty text is no range.
    if (text.empty()) {
        return std::nullopt;
    }
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        const std::optional<double> end = Number(text);
        if (!end) {
            return std::nullopt;
        }
        // A single number sets only the end, and start stays 0, so "10" means 0 to 10.
        range.end = *end;
    } else {
        const std::string_view start = text.substr(0, colon);
        const std::string_view end = text.substr(colon + 1);
        if (start == "~") {
            range.startInfinite = true;
        } else if (!start.empty()) {
            const std::optional<double> value = Number(start);
            if (!value) {
                return std::nullopt;
            }
            range.start = *value;
        }
        if (end.empty()) {
            range.endInfinite = true;
        } else {
            const std::optional<double> value = Number(end);
            if (!value) {
                return std::nullopt;
            }
            range.end = *value;
        }
    }
    // An inverted range such as "10:5" is refused; when either side is infinite the comparison is
    // skipped.
    if (!range.startInfinite && !range.endInfinite && range.start > range.end) {
        return std::nullopt;
    }
    return range;
}

bool TPluginRange::Alerts(double aValue) const {
    // With "10:20", both 10 and 20 are within and 25 alerts; with "@10:20", 15 alerts and 25 does
    // not.
    const bool aboveStart = startInfinite || aValue >= start;
    const bool belowEnd = endInfinite || aValue <= end;
    const bool within = aboveStart && belowEnd;
    return inside ? within : !within;
}

}  // namespace snmpwex
