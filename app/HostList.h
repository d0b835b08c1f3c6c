// The list of devices that one request runs against: one device a line, "address[:port]"
// (an IPv6 address in brackets when a port follows), optionally followed by that device's own
// settings as KEY=VALUE words. '#' starts a comment; blank lines are skipped. Pass phrases are
// never part of it: the list is a plain file that is copied, versioned and shown around.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/RunnerSettings.h"

namespace snmpwex {

// One device of the list and the settings its line gives; what it leaves out comes from the
// command line.
struct THostEntry {
    // Line number in the list, from 1.
    int line = 0;
    // The address word as written ("192.0.2.1:1161", "[2001:db8::1]:161"): the device's name
    // in every output.
    std::string label;
    std::string address;
    std::optional<std::uint16_t> port;
    std::optional<TSnmpVersionChoice> version;
    std::optional<std::string> community;
    std::optional<std::string> user;
    std::optional<TAuthChoice> auth;
    std::optional<TPrivChoice> priv;
};

// A line that is not a device: its number and what is wrong with it.
struct THostListError {
    int line = 0;
    std::string message;
    // "line 7: unknown setting 'colour'"
    std::string Text() const;
};

using THostListResult = std::variant<std::vector<THostEntry>, THostListError>;

// The devices of a whole list, in list order; the first malformed line ends the parse.
THostListResult ParseHostList(std::string_view aText);

// The line's device, nothing for a blank or comment line, or the error (without line number
// in it; aLine only fills THostEntry::line).
std::variant<std::monostate, THostEntry, std::string> ParseHostLine(std::string_view aLine,
                                                                    int aLineNumber);

// The devices of shard aIndex (from 1) of aCount: every aCount-th device starting with the
// aIndex-th, so that aCount machines together poll each device of the list once.
std::vector<THostEntry> ShardOf(const std::vector<THostEntry>& aEntries, std::size_t aIndex,
                                std::size_t aCount);

// The command line's settings that the devices of a list start from.
struct TDeviceDefaults {
    TRunnerSettings settings;
    // Whether --auth / --priv were given: SNMPv3 devices then run with authentication
    // (privacy) unless their line names its own algorithm anyway.
    bool auth = false;
    bool priv = false;
};

// One device's settings, and which SNMPv3 pass phrases of its user it needs.
struct TDeviceSetup {
    TRunnerSettings settings;
    bool needsAuthPass = false;
    bool needsPrivPass = false;
};

// The settings of one device: the defaults with the line's settings over them. A user= without
// version= means SNMPv3. The pass phrases are left empty: the caller fills in those of the
// device's user. An error text when the line's settings contradict each other or the version
// they run with (a community for SNMPv3, a user or an algorithm for v1 and v2c, privacy
// without authentication).
std::variant<TDeviceSetup, std::string> DeviceSettings(const TDeviceDefaults& aDefaults,
                                                       const THostEntry& aEntry);

}  // namespace snmpwex
