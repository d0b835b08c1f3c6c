// OID texts: dotted OIDs compared arc by arc (the walks' order check), split into subtree and
// row index, joined with an index, taken apart by position; texts with bracketed OID and
// setting variables resolved (no device: the OID variables stay as written); and an OID
// library entry read from its name-value text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "checks/OidSubtree.h"
#include "checks/ResolveOidInString.h"
#include "checks/SnmpUtil.h"
#include "framework/HalProperty.h"
#include "oidlib/OIDUtils.h"
#include "oidlib/OidData.h"
#include "snmpconst/QorSNMPUtils.h"

namespace {

using namespace snmpwex;

int Sign(int aValue) {
    return (aValue > 0) - (aValue < 0);
}

bool IsDotted(const std::string& aText) {
    return aText.find_first_not_of("0123456789.") == std::string::npos;
}

// A walk stops when a returned OID does not come after the one before: on the dotted numeric
// OIDs a walk sees the comparison must be an order, or a walk could go round in circles or stop
// early. (Texts with letters in an arc are compared as texts there, which is no order together
// with numbers; no walked OID holds letters.)
void CheckOrder(const std::string& aA, const std::string& aB, const std::string& aC) {
    const int ab = SnmpUtil::CompareOids(aA, aB);
    if (SnmpUtil::CompareOids(aA, aA) != 0 || Sign(ab) != -Sign(SnmpUtil::CompareOids(aB, aA))) {
        __builtin_trap();
    }
    if (!IsDotted(aA) || !IsDotted(aB) || !IsDotted(aC)) {
        return;
    }
    const int bc = SnmpUtil::CompareOids(aB, aC);
    if (ab <= 0 && bc <= 0 && Sign(SnmpUtil::CompareOids(aA, aC)) != (ab < 0 || bc < 0 ? -1 : 0)) {
        __builtin_trap();
    }
}

std::string_view WithoutLeadingDot(std::string_view aText) {
    return aText.starts_with('.') ? aText.substr(1) : aText;
}

// The suffix of an OID below a root is what follows the root and its dot.
void CheckSubtree(const std::string& aOid, const std::string& aRoot) {
    const std::string_view suffix = SubtreeSuffix(aOid, aRoot);
    if (suffix.empty() != !IsInSubtree(aOid, aRoot)) {
        __builtin_trap();
    }
    if (!suffix.empty()) {
        std::string_view root = WithoutLeadingDot(aRoot);
        if (root.ends_with('.')) {
            root.remove_suffix(1);
        }
        if (std::string(root) + "." + std::string(suffix) != WithoutLeadingDot(aOid)) {
            __builtin_trap();
        }
    }
    (void)SnmpUtil::getRowIndexFromColOID(aOid, aRoot);
    (void)SnmpUtil::AddIdentToOID(aRoot, aOid);
    (void)SnmpUtil::getTableOIDInstance(aRoot, aOid);
    (void)SnmpUtil::getTableOIDInstance(aRoot, aOid, aRoot);
}

void ResolveVariables(std::string aText, const std::string& aSuffix, bool aDeleteMissing) {
    THalPropertyMap data;
    data["host"].SetAsString("192.0.2.1");
    data["tableoid"].SetData(0, 0, "1.3.6.1.2.1.2.2");
    data["tableoid"].SetData(0, 1, "ifTable");
    data["ident"].SetAsString("7");
    data["authpass"].SetAsString("secret");
    TResolveOidInString resolver;
    (void)resolver.resolveVariables(aText, data, aDeleteMissing, aSuffix, nullptr, nullptr,
                                    nullptr);
}

void ReadEntry(const std::string& aText, char aMajor, char aMinor) {
    std::unique_ptr<TOidData> entry;
    try {
        entry = TOIDUtils::create(aText, aMajor, aMinor);
    } catch (const THalDictionaryException&) {
        return;  // a key given twice
    } catch (const TOidDataException&) {
        return;  // a value that does not fit its key
    }
    (void)TOIDUtils::getRowIdentifier(*entry);
    (void)TOIDUtils::getVariableNameExt(*entry);
    std::string saved;
    TOIDUtils::SaveToNameValuePairs(*entry, saved, aMajor, aMinor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    FuzzedDataProvider input(aData, aSize);
    const std::string a = input.ConsumeRandomLengthString(256);
    const std::string b = input.ConsumeRandomLengthString(256);
    const std::string c = input.ConsumeRandomLengthString(256);
    const int index = input.ConsumeIntegralInRange<int>(-40, 40);
    const bool deleteMissing = input.ConsumeBool();
    const auto major = input.ConsumeIntegral<char>();
    const auto minor = input.ConsumeIntegral<char>();
    const std::string text = input.ConsumeRemainingBytesAsString();

    CheckOrder(a, b, c);
    CheckSubtree(a, b);
    (void)TQorSNMPUtils::getOIDEntryIndex(a, index, ".");
    (void)TQorSNMPUtils::getOIDEntryIndex(a, index, b);
    ResolveVariables(text, a, deleteMissing);
    ReadEntry(text, major, minor);
    return 0;
}
