/*
 * Reads the debug switches from environment variables. Each is cached in a function-local static
 * at its first call, so later changes to the environment are not seen. Only the resend switch can
 * be overridden at run time, through an atomic that takes precedence over the cached environment
 * value.
 */
#include "framework/QorDebugSwitches.h"

#include <atomic>
#include <cstdlib>

#include "values/BooleanText.h"
#include "values/FormatSettings.h"
#include "values/TextTrim.h"

namespace snmpwex {

namespace {

bool EnvBoolean(const char* aName) {
    const char* text = std::getenv(aName);
    // An unset variable, or a text that ParseBooleanText cannot read, counts as false.
    return text != nullptr && ParseBooleanText(TrimText(text)).value_or(false);
}

std::atomic<int>& ResendOverride() {
    static std::atomic<int> value{-1};  // -1: none, else 0/1
    return value;
}

}  // namespace

bool DebugResendMessage() {
    // The override is checked before the cached value, so SetDebugResendMessage still takes effect
    // after the switch was first read.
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
        // Text that is not an integer gives 0, which means every bit is off.
        return text == nullptr ? 0 : ParseInt64(TrimText(text)).value_or(0);
    }();
    return value;
}

bool DebugBufferSwitch() {
    static const bool value = EnvBoolean("SNMPWEX_DEBUG_BUFFER");
    return value;
}

}  // namespace snmpwex
