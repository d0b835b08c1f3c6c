// The entries of the window's "SNMP Version:" list and the command line's --version, in list
// order. A version's position is the number the settings file keeps under "version".
#pragma once

#include <array>
#include <string_view>

namespace snmpwex {

// svNone when nothing is selected (a settings file with a position beyond the list).
enum class TSnmpVersionChoice { svV1, svV2c, svV3, svNone };

struct TVersionChoiceEntry {
    TSnmpVersionChoice choice;
    std::string_view label;    // the list entry and the test's version line, e.g. "SNMP v2c"
    std::string_view cliWord;  // the command line's word, e.g. "2c"
};

inline constexpr std::array<TVersionChoiceEntry, 3> kVersionChoices{{
    {TSnmpVersionChoice::svV1, "SNMP v1", "1"},
    {TSnmpVersionChoice::svV2c, "SNMP v2c", "2c"},
    {TSnmpVersionChoice::svV3, "SNMP v3", "3"},
}};

// The version at a list position; svNone beyond the list.
TSnmpVersionChoice VersionChoiceAt(long long aPosition);
// The list position of a version; -1 (no selection) for svNone.
int VersionPosition(TSnmpVersionChoice aVersion);

}  // namespace snmpwex
