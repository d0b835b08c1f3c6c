// Turns one variable of a Net-SNMP response into a typed THalVariant and a per-value result
// code, and renders stored byte strings as text under a display hint. Values are kept in their
// binary form; text is produced only when a value is shown, so that one stored value can be
// shown under different display hints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "snmpconst/DisplayHintType.h"
#include "values/FormatSettings.h"
#include "values/HalVariant.h"

// Net-SNMP's variable record (netsnmp_variable_list). Only the implementation reads its
// layout, so callers need not pull in Net-SNMP's headers.
struct variable_list;

namespace snmpwex {

// Settings and diagnostic output of one DecodeVariable call.
struct TSNMPVariableHelperParams {
    TFormatSettings fmt;        // writes floating-point numbers into msgStr
    bool targetSigned = false;  // carried for the caller; the decoding does not consult it
    bool wantMessage = false;   // when set, DecodeVariable leaves a diagnostic text in msgStr
    bool delNullBytesFomString = false;  // carried for the caller; not consulted here
    std::string msgStr;  // diagnostic text of the last decoding (replaced, not appended)

    // The three flags false and msgStr empty; fmt is kept.
    void clearRec();
    void Assign(const TSNMPVariableHelperParams& src);
    void initRec(const TFormatSettings& tfmt, bool tgtSigned, bool wantMsg, bool delNullBytes);
};

// Decodes variable into target and returns the per-value result: 0, 8 (a float or signed
// 64-bit value of the wrong length; target untouched), -1001 (unknown type, or an unsigned
// 64-bit value of an unusable length), 222/223/224 (noSuchObject, noSuchInstance,
// endOfMibView). varDataType always receives the variable's type byte; varDisplayHint becomes
// SNMPOID for an OBJECT IDENTIFIER whose sub-identifiers were all stored and is left alone
// otherwise. An OBJECT IDENTIFIER is stored as 4 bytes (one unsigned 32-bit word in machine
// order) per sub-identifier, whatever width Net-SNMP's oid type has on this platform.
// Throws std::invalid_argument when variable is null.
int32_t DecodeVariable(const variable_list* variable, THalVariant& target,
                       TSNMPVariableHelperParams& params, uint8_t& varDataType,
                       DisplayHintType& varDisplayHint);

// Renders length bytes under hint. With SNMPDHUnknown, bytes holding a control character are
// shown as an IPv4 address (4 bytes), MAC address (6 or 8 bytes) or IPv6 address (16 bytes).
std::string FormatByDisplayHint(const uint8_t* bytes, size_t length, DisplayHintType hint);

// A device's string value as a person is shown it: well-formed UTF-8 text as it is; any other
// value as its bytes, never a byte replaced or dropped: IPv4 form for 4 bytes, MAC form for 6
// and 8, IPv6 for 16 (the automatic display hint), else hexadecimal bytes separated by blanks.
std::string DeviceText(std::string_view aBytes);

// Reads length div 4 unsigned 32-bit sub-identifiers in machine order and joins them in
// decimal with "."; empty for fewer than 4 bytes.
std::string OidBytesToText(const uint8_t* bytes, size_t length);

// text without its NUL characters.
std::string RemoveNullChars(const std::string& text);

}  // namespace snmpwex
