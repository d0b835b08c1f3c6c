/*
 * Strips a leading dot from both sides and a trailing dot from the root, then compares as text;
 * membership is a non-empty suffix.
 */
#include "checks/OidSubtree.h"

namespace snmpwex {

namespace {

std::string_view withoutLeadingDot(std::string_view aText) {
    if (!aText.empty() && aText.front() == '.') {
        aText.remove_prefix(1);
    }
    return aText;
}

}  // namespace

std::string_view SubtreeSuffix(std::string_view aOid, std::string_view aRoot) {
    aOid = withoutLeadingDot(aOid);
    aRoot = withoutLeadingDot(aRoot);
    if (!aRoot.empty() && aRoot.back() == '.') {
        aRoot.remove_suffix(1);
    }
    // Needs the root, a dot and at least one more character: root "1.3.6.1.6" rejects
    // "1.3.6.1.60", whose tenth character is "0", not ".".
    if (aRoot.empty() || aOid.size() < aRoot.size() + 2 || !aOid.starts_with(aRoot) ||
        aOid[aRoot.size()] != '.') {
        return {};
    }
    return aOid.substr(aRoot.size() + 1);
}

bool IsInSubtree(std::string_view aOid, std::string_view aRoot) {
    return !SubtreeSuffix(aOid, aRoot).empty();
}

}  // namespace snmpwex
