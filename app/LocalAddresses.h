#pragma once

#include <string>
#include <vector>

namespace snmpwex {

// The computer's IPv4 addresses outside loopback, in interface order, each once: the
// entries of the "Local IP:" list after "Any".
std::vector<std::string> LocalIPv4Addresses();

}  // namespace snmpwex
