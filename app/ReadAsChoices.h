// The entries of the window's "Read As:" list and the command line's --read-as, in list order.
#pragma once

#include <array>
#include <string_view>

#include "checks/CheckKeys.h"

namespace snmpwex {

// raNone when nothing is selected.
enum class TReadAs { raNone = -1, raString = 0, raInteger = 1, raFloat = 2, raHexBytes = 3 };

struct TReadAsEntry {
    TReadAs choice;
    std::string_view label;    // the list entry, e.g. "Hex Bytes"
    std::string_view cliWord;  // the command line's word, e.g. "hex"
    const char* checkType;     // the type the SNMP check reads the value as
};

inline constexpr std::array<TReadAsEntry, 4> kReadAsChoices{{
    {TReadAs::raString, "String", "string", kSnmpTypeString},
    {TReadAs::raInteger, "Integer", "integer", kSnmpTypeInteger},
    {TReadAs::raFloat, "Float", "float", kSnmpTypeFloat},
    {TReadAs::raHexBytes, "Hex Bytes", "hex", kSnmpTypeString},
}};

// The reading at a list position; raNone beyond the list.
TReadAs ReadAsAt(long long aPosition);

}  // namespace snmpwex
