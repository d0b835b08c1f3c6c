// The framework's debug switches, read once from the environment at first use:
// SNMPWEX_DEBUG_SNMP (integer), SNMPWEX_DEBUG_RESENDMESSAGE and SNMPWEX_DEBUG_BUFFER
// (Booleans as ParseBooleanText reads them, values/BooleanText.h). Blanks and control
// characters around a value are ignored; a missing or unreadable variable leaves the switch
// off.
#pragma once

#include <cstdint>

namespace snmpwex {

// The "ResendMessage" switch: when on, SendMsgOnce delivers every text, also repeated ones.
bool DebugResendMessage();
// Overrides the switch for the rest of the process (tests).
void SetDebugResendMessage(bool aValue);

// The "snmp" switch (bit 0: SNMP log file, further bits for the checks' own diagnostics).
std::int64_t DebugSnmpSwitch();
// The "buffer" switch.
bool DebugBufferSwitch();

}  // namespace snmpwex
