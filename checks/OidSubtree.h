// Subtree membership of OIDs given as dotted text.
#pragma once

#include <string_view>

namespace snmpwex {

// Whether aOid lies below aRoot: aRoot followed by "." and at least one more arc. A plain
// text prefix is not enough ("1.3.6.1.2.1.31.1.1.1.60" is not below
// "1.3.6.1.2.1.31.1.1.1.6"), and the root itself is not below itself. A leading "." on
// either side is ignored, as is a trailing "." on aRoot; an empty root contains nothing.
bool IsInSubtree(std::string_view aOid, std::string_view aRoot);

// The arcs of aOid after aRoot and its "." ("7" for 1.3.6.1.2.1.2.2.1.2.7 below
// 1.3.6.1.2.1.2.2.1.2); empty when aOid is not below aRoot.
std::string_view SubtreeSuffix(std::string_view aOid, std::string_view aRoot);

}  // namespace snmpwex
