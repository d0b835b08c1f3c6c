// The list read: several OIDs in one GET request, the script's multiget lines.
#pragma once

#include <string>
#include <vector>

namespace snmpwex {

class TRunner;

// Reads aOids in one request: one timed line per OID with its result and value when the agent
// answered variable by variable, and a closing line for a request that did not succeed.
// Reached through TRunner::multiGet.
void ReadOidList(TRunner& aRunner, const std::vector<std::string>& aOids);

}  // namespace snmpwex
