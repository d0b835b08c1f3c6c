#include "framework/QorDebugSwitches.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string>

namespace snmpwex {

namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::optional<std::int64_t> ParseInteger(std::string_view aText) {
    std::int64_t value = 0;
    const char* first = aText.data();
    const char* last = aText.data() + aText.size();
    if (first != last && *first == '+') {
        ++first;
    }
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last || first == last) {
        return std::nullopt;
    }
    return value;
}

std::string_view Trimmed(std::string_view aText) {
    while (!aText.empty() && std::isspace(static_cast<unsigned char>(aText.front()))) {
        aText.remove_prefix(1);
    }
    while (!aText.empty() && std::isspace(static_cast<unsigned char>(aText.back()))) {
        aText.remove_suffix(1);
    }
    return aText;
}

bool EnvBoolean(const char* aName) {
    const char* text = std::getenv(aName);
    return text != nullptr && TryParseBooleanText(Trimmed(text)).value_or(false);
}

std::atomic<int>& ResendOverride() {
    static std::atomic<int> value{-1};  // -1: none, else 0/1
    return value;
}

}  // namespace

std::optional<bool> TryParseBooleanText(std::string_view aText) {
    if (EqualsIgnoreCase(aText, "true")) {
        return true;
    }
    if (EqualsIgnoreCase(aText, "false")) {
        return false;
    }
    if (const auto n = ParseInteger(aText)) {
        return *n != 0;
    }
    return std::nullopt;
}

bool DebugResendMessage() {
    const int forced = ResendOverride().load();
    if (forced >= 0) {
        return forced == 1;
    }
    static const bool fromEnvironment = EnvBoolean("SNMPWEX_DEBUG_RESENDMESSAGE");
    return fromEnvironment;
}

void SetDebugResendMessage(bool aValue) {
    ResendOverride() = aValue ? 1 : 0;
}

std::int64_t DebugSnmpSwitch() {
    static const std::int64_t value = [] {
        const char* text = std::getenv("SNMPWEX_DEBUG_SNMP");
        return text == nullptr ? 0 : ParseInteger(Trimmed(text)).value_or(0);
    }();
    return value;
}

bool DebugBufferSwitch() {
    static const bool value = EnvBoolean("SNMPWEX_DEBUG_BUFFER");
    return value;
}

}  // namespace snmpwex
