// Interfaces by name: a name the user knows the interface by (ifName "Gi1/0/1", ifDescr
// "GigabitEthernet1/0/1", an ifAlias) resolves to its index through the device's interface
// tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace snmpwex {

class TSNMPObject;
class TRunner;

// The names of one interface as the device tells them.
struct TInterfaceNames {
    std::string index;
    std::string name;         // ifName
    std::string description;  // ifDescr
    std::string alias;        // ifAlias
};

// The names of every interface: the columns ifName, ifDescr and ifAlias walked with GET-NEXT,
// or with GETBULK of aBulkRepetitions variables when that is above 0. Interfaces in index
// order.
std::vector<TInterfaceNames> ReadInterfaceNames(TSNMPObject& aNet, std::int32_t aBulkRepetitions);

// The index of the one interface whose ifName, ifDescr or ifAlias is aName; exactly as
// written first, else ignoring letter case. Otherwise the error text, which lists the
// interfaces it could mean: all that match when several do, else those whose names contain
// aName, else all (at most kMaxNameCandidates of them).
struct TNameResolution {
    std::string index;
    std::string error;
};
inline constexpr std::size_t kMaxNameCandidates = 20;
TNameResolution ResolveInterfaceName(const std::vector<TInterfaceNames>& aInterfaces,
                                     const std::string& aName);

// The interface index a counter read or multiget test of the running test asks for: the
// settings' interface name resolved on the device (with a timed line that tells the index)
// when one is given, else aIndex. Nothing when the name does not resolve: the error dialog
// has been shown and the request ends.
std::optional<std::int64_t> RequestInterfaceIndex(TRunner& aRunner, std::int64_t aIndex);

}  // namespace snmpwex
