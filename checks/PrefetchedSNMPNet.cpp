#include "checks/PrefetchedSNMPNet.h"

#include <algorithm>
#include <optional>

#include "checks/OidSubtree.h"
#include "snmpclient/OIDValue.h"
#include "snmpclient/OIDValueList.h"
#include "snmpclient/QorSNMPException.h"
#include "snmpconst/SnmpResultCodes.h"

namespace snmpwex {

namespace {

// The arcs of a dotted OID; nothing for text that is no OID.
std::optional<std::vector<std::uint32_t>> ArcsOf(std::string_view aOid) {
    std::vector<std::uint32_t> arcs;
    if (!aOid.empty() && aOid.front() == '.') {
        aOid.remove_prefix(1);
    }
    if (aOid.empty()) {
        return std::nullopt;
    }
    std::uint64_t arc = 0;
    bool digits = false;
    for (const char c : aOid) {
        if (c == '.') {
            if (!digits) {
                return std::nullopt;
            }
            arcs.push_back(static_cast<std::uint32_t>(arc));
            arc = 0;
            digits = false;
        } else if (c >= '0' && c <= '9') {
            arc = arc * 10 + static_cast<std::uint64_t>(c - '0');
            if (arc > 0xFFFFFFFFu) {
                return std::nullopt;
            }
            digits = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits) {
        return std::nullopt;
    }
    arcs.push_back(static_cast<std::uint32_t>(arc));
    return arcs;
}

bool Below(const std::vector<std::uint32_t>& aArcs, const std::vector<std::uint32_t>& aRoot) {
    return aArcs.size() > aRoot.size() && std::equal(aRoot.begin(), aRoot.end(), aArcs.begin());
}

}  // namespace

TPrefetchedSNMPNet::TPrefetchedSNMPNet() = default;
TPrefetchedSNMPNet::~TPrefetchedSNMPNet() = default;

void TPrefetchedSNMPNet::ClearPrefetched() {
    FKept.clear();
    FComplete.clear();
    FAnswered = 0;
}

std::size_t TPrefetchedSNMPNet::Prefetch(const std::vector<std::string>& aSubtrees,
                                         std::int32_t aRepetitions) {
    // GETBULK needs SNMP v2c or v3.
    if (GetConfig().Version == snmpverV1) {
        return 0;
    }
    FPrefetching = true;
    try {
        for (const std::string& root : aSubtrees) {
            if (!PrefetchSubtree(root, std::max<std::int32_t>(1, aRepetitions))) {
                break;
            }
        }
    } catch (...) {
        FPrefetching = false;
        throw;
    }
    FPrefetching = false;
    return FKept.size();
}

bool TPrefetchedSNMPNet::PrefetchSubtree(const std::string& aRoot, std::int32_t aRepetitions) {
    const std::optional<TArcs> root = ArcsOf(aRoot);
    if (!root) {
        return true;
    }
    std::string current = aRoot;
    // Bounded: every request moves on by at least one variable of a finite subtree, and a
    // device that answers the same OID again raises through the client's sanity check.
    for (;;) {
        TOIDValueList answers;
        answers.AddOid(current, current, -1, ovsGlobal);
        std::int32_t result = 0;
        try {
            result = GetNext(answers, aRepetitions, 0, true, true);
        } catch (const TQorSNMPException&) {
            return false;
        }
        if (result != 0 || answers.Count() == 0) {
            return false;
        }
        for (int i = 0; i < answers.Count(); ++i) {
            const TOIDValue& answer = *answers.GetItem(i);
            const std::optional<TArcs> arcs = ArcsOf(answer.oid());
            // The end of the MIB, an exception or a variable past the subtree: read to its end.
            if (!arcs || answer.snmpresult() != 0 || !Below(*arcs, *root)) {
                FComplete.push_back(*root);
                return true;
            }
            // An answer that does not move on would keep the walk here.
            if (answer.oid() == current) {
                return false;
            }
            auto kept = std::make_unique<TOIDValue>(answer.oid(), answer.oid(), -1);
            kept->Assign(answer, true);
            FKept[*arcs] = std::move(kept);
            current = answer.oid();
        }
    }
}

const TOIDValue* TPrefetchedSNMPNet::Kept(const std::string& aOid) const {
    const std::optional<TArcs> arcs = ArcsOf(aOid);
    if (!arcs) {
        return nullptr;
    }
    const auto it = FKept.find(*arcs);
    return it == FKept.end() ? nullptr : it->second.get();
}

const TOIDValue* TPrefetchedSNMPNet::KeptAfter(const std::string& aOid) const {
    const std::optional<TArcs> arcs = ArcsOf(aOid);
    if (!arcs) {
        return nullptr;
    }
    for (const TArcs& root : FComplete) {
        // The next variable lies in the subtree only when the asked OID is at or below its
        // root; from the root itself the next is its first variable.
        const bool inSubtree = *arcs == root || Below(*arcs, root);
        if (!inSubtree) {
            continue;
        }
        const auto next = FKept.upper_bound(*arcs);
        if (next != FKept.end() && Below(next->first, root)) {
            return next->second.get();
        }
        // Past the last variable of the subtree: the device knows what follows.
        return nullptr;
    }
    return nullptr;
}

std::int32_t TPrefetchedSNMPNet::DoRequest(TOIDValueList& aList, std::uint8_t aPduType,
                                           bool aSigned, std::int32_t aMaxRepetitions,
                                           std::int32_t aNonRepeaters) {
    const bool answerable =
        !FPrefetching && !FKept.empty() && aList.Count() > 0 &&
        (aPduType == kSNMPMsgGet || (aPduType == kSNMPMsgGetNext && aList.Count() == 1));
    if (answerable) {
        std::vector<const TOIDValue*> found;
        for (int i = 0; i < aList.Count(); ++i) {
            const std::string& oid = aList.GetItem(i)->oid();
            const TOIDValue* kept = aPduType == kSNMPMsgGet ? Kept(oid) : KeptAfter(oid);
            if (kept == nullptr) {
                break;
            }
            found.push_back(kept);
        }
        if (static_cast<int>(found.size()) == aList.Count()) {
            for (int i = 0; i < aList.Count(); ++i) {
                aList.GetItem(i)->Assign(*found[static_cast<std::size_t>(i)], true);
            }
            ++FAnswered;
            return kSNMPResultSuccess;
        }
    }
    return TSNMPNet::DoRequest(aList, aPduType, aSigned, aMaxRepetitions, aNonRepeaters);
}

}  // namespace snmpwex
