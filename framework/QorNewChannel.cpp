/*
 * Implements copying of a new-channel description and its conversion to and from a text of CR
 * LF-joined lines. Copies go through operator=, which copies the owned unit's content with Assign,
 * so no two objects share it. SetAsText parses into a copy and assigns it only at the end. An
 * invalid text therefore throws std::invalid_argument and leaves the object unchanged, and
 * optional trailing lines that are missing keep their current values.
 */
#include "framework/QorNewChannel.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

#include "framework/TextLines.h"

namespace snmpwex {

namespace {

std::optional<std::int64_t> ToInt(const std::string& aText) {
    std::int64_t value = 0;
    const char* first = aText.data();
    const char* last = first + aText.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // Accepts only a complete decimal integer. Empty text, a trailing character as in "12a", a
    // leading blank, a plus sign or overflow all give nullopt.
    if (ec != std::errc() || ptr != last || first == last) {
        return std::nullopt;
    }
    return value;
}

// Used for the mandatory numeric lines; the exception text names the field that failed.
std::int64_t RequireInt(const std::string& aText, const char* aWhat) {
    const auto value = ToInt(aText);
    if (!value) {
        throw std::invalid_argument("TQorNewChannelInfo.AsText: '" + aText +
                                    "' is not a valid integer value (" + aWhat + ")");
    }
    return *value;
}

// For example, 1 gives "1" and 0.1 gives "0.1".
std::string FactorText(double aValue) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", aValue);
    return buf;
}

}  // namespace

// The constructors here create FUnitInfo first, because the other members dereference it without
// checking.
TQorNewChannelInfo::TQorNewChannelInfo() : FUnitInfo(std::make_unique<TQorUnit>()) {}

TQorNewChannelInfo::TQorNewChannelInfo(std::string aName) : TQorNewChannelInfo() {
    FName = std::move(aName);
}

// Delegating first allocates FUnitInfo, which operator= then fills through Assign.
TQorNewChannelInfo::TQorNewChannelInfo(const TQorNewChannelInfo& aSource) : TQorNewChannelInfo() {
    *this = aSource;
}

TQorNewChannelInfo& TQorNewChannelInfo::operator=(const TQorNewChannelInfo& aSource) {
    if (this == &aSource) {
        return *this;
    }
    FName = aSource.FName;
    FInternalName = aSource.FInternalName;
    FMode = aSource.FMode;
    // Assign copies the unit's content into this object's existing unit, so each instance keeps
    // its own.
    FUnitInfo->Assign(*aSource.FUnitInfo);
    FSum = aSource.FSum;
    FShowInChart = aSource.FShowInChart;
    FShowInTable = aSource.FShowInTable;
    FFloat = aSource.FFloat;
    FDecimalmode = aSource.FDecimalmode;
    FDecimaldigits = aSource.FDecimaldigits;
    FAlertingMode = aSource.FAlertingMode;
    FLimitMinWarning = aSource.FLimitMinWarning;
    FLimitMaxWarning = aSource.FLimitMaxWarning;
    FLimitMinError = aSource.FLimitMinError;
    FLimitMaxError = aSource.FLimitMaxError;
    FLimitErrorMsg = aSource.FLimitErrorMsg;
    FLimitWarningMsg = aSource.FLimitWarningMsg;
    FValueLookupName = aSource.FValueLookupName;
    FFactor = aSource.FFactor;
    return *this;
}

void TQorNewChannelInfo::SetCustomUnits(const std::string& aCustomUnit, bool aClearIfSet) {
    // A non-empty unit sets the kind to custom. An empty one with aClearIfSet replaces an existing
    // custom text by "#". In every other case nothing changes.
    if (!aCustomUnit.empty()) {
        FUnitInfo->FKind = oukCustom;
        FUnitInfo->FCustomUnit = aCustomUnit;
    } else if (aClearIfSet && FUnitInfo->FKind == oukCustom && !FUnitInfo->FCustomUnit.empty()) {
        FUnitInfo->FCustomUnit = "#";
    }
}

std::string TQorNewChannelInfo::AsText() const {
    // Enums and booleans are written as their integer values; for example, true becomes "1".
    const auto n = [](auto v) { return std::to_string(static_cast<std::int64_t>(v)); };
    // The position of each entry is the text format, and SetAsText reads the same positions, so
    // both must change together. Alerting is written as "1" only for occamLimits.
    const std::vector<std::string> lines = {
        FName,
        n(FMode),
        n(FUnitInfo->FKind),
        FUnitInfo->FCustomUnit,
        n(FUnitInfo->FSpeedSize),
        n(FUnitInfo->FSpeedTime),
        n(FUnitInfo->FVolumeSize),
        n(FSum),
        n(FShowInChart),
        n(FShowInTable),
        n(FFloat),
        n(FDecimalmode),
        FAlertingMode == occamLimits ? "1" : "0",
        FLimitMinWarning,
        FLimitMaxWarning,
        FLimitMinError,
        FLimitMaxError,
        FLimitErrorMsg,
        FLimitWarningMsg,
        FValueLookupName,
        FactorText(FFactor),
        FInternalName,
        n(FDecimaldigits),
    };
    // Lines are joined by CR LF, with no line break after the last one.
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text += "\r\n";
        }
        text += lines[i];
    }
    return text;
}

void TQorNewChannelInfo::SetAsText(const std::string& aText) {
    const auto lines = SplitLines(aText);
    constexpr std::size_t kRequired = 19;  // up to the warning message
    if (lines.size() < kRequired) {
        throw std::invalid_argument("TQorNewChannelInfo.AsText: " + std::to_string(kRequired) +
                                    " lines needed, " + std::to_string(lines.size()) + " given");
    }
    // Parse everything first so that a failure leaves the object as it was.
    TQorNewChannelInfo next(*this);
    next.FName = lines[0];
    next.FMode = static_cast<TQorValueMode>(RequireInt(lines[1], "mode"));
    next.FUnitInfo->FKind = static_cast<TQorUnitKind>(RequireInt(lines[2], "unit kind"));
    next.FUnitInfo->FCustomUnit = lines[3];
    next.FUnitInfo->FSpeedSize = static_cast<TQorUnitSize>(RequireInt(lines[4], "speed size"));
    next.FUnitInfo->FSpeedTime = static_cast<TQorUnitTime>(RequireInt(lines[5], "speed time"));
    next.FUnitInfo->FVolumeSize = static_cast<TQorUnitSize>(RequireInt(lines[6], "volume size"));
    next.FSum = RequireInt(lines[7], "sum") != 0;
    next.FShowInChart = RequireInt(lines[8], "show in chart") != 0;
    next.FShowInTable = RequireInt(lines[9], "show in table") != 0;
    next.FFloat = RequireInt(lines[10], "float") != 0;
    // Unlike the other numbers, an unreadable decimal mode does not raise; it becomes -1.
    next.FDecimalmode = static_cast<std::int32_t>(ToInt(lines[11]).value_or(-1));
    // Only the exact text "1" selects limits. Any other text, such as "2" or " 1", means none.
    next.FAlertingMode = lines[12] == "1" ? occamLimits : occamNone;
    next.FLimitMinWarning = lines[13];
    next.FLimitMaxWarning = lines[14];
    next.FLimitMinError = lines[15];
    next.FLimitMaxError = lines[16];
    next.FLimitErrorMsg = lines[17];
    next.FLimitWarningMsg = lines[18];
    if (lines.size() > 19) {
        next.FValueLookupName = lines[19];
    }
    if (lines.size() > 20) {
        double factor = 0;
        const std::string& t = lines[20];
        // The factor must be a complete floating-point number. For example, "1,5" stops at the
        // comma and raises, and so does an empty line.
        const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), factor);
        if (ec != std::errc() || ptr != t.data() + t.size() || t.empty()) {
            throw std::invalid_argument("TQorNewChannelInfo.AsText: '" + t +
                                        "' is not a valid floating point value (factor)");
        }
        next.FFactor = factor;
    }
    if (lines.size() > 21) {
        next.FInternalName = lines[21];
    }
    // Unreadable digits become 0 instead of raising. The final assignment below commits all parsed
    // values at once.
    if (lines.size() > 22) {
        next.FDecimaldigits = static_cast<std::int32_t>(ToInt(lines[22]).value_or(0));
    }
    *this = next;
}

}  // namespace snmpwex
