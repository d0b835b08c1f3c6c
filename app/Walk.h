// The walk below one OID: the "Walk:" request kind's read and the script's walk lines. It
// decides where the walk ends and shows the variables; WalkSources.h hands them out.
#pragma once

#include <string>

namespace snmpwex {

class TRunner;

// Walks below aRoot (a dotted numeric OID) with GET-NEXT requests, or GETBULK with "Walk with
// GetBulk" on v2c and v3: one timed line per variable, the walk's progress to the host, and a
// closing line for an error, a cancel or an empty subtree. Reached through TRunner::walk.
void Walk(TRunner& aRunner, const std::string& aRoot);

}  // namespace snmpwex
