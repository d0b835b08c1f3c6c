// The framework's debug switches, read once from the environment at first use:
// SNMPWEX_DEBUG_SNMP (integer), SNMPWEX_DEBUG_RESENDMESSAGE and SNMPWEX_DEBUG_BUFFER
// (Booleans). A missing or unreadable variable leaves the switch off.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace snmpwex {

// "true"/"false" in any letter case, or an integer where 0 means false; nothing otherwise.
std::optional<bool> TryParseBooleanText(std::string_view aText);

// The "ResendMessage" switch: when on, SendMsgOnce delivers every text, also repeated ones.
bool DebugResendMessage();
// Overrides the switch for the rest of the process (tests).
void SetDebugResendMessage(bool aValue);

// The "snmp" switch (bit 0: SNMP log file, further bits for the checks' own diagnostics).
std::int64_t DebugSnmpSwitch();
// The "buffer" switch.
bool DebugBufferSwitch();

}  // namespace snmpwex
