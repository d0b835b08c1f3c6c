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
    FAnswerMissing = false;
}

std::size_t TPrefetchedSNMPNet::Prefetch(const std::vector<std::string>& aSubtrees,
                                         std::int32_t aRepetitions) {
    for (const std::string& root : aSubtrees) {
        if (!PrefetchColumns({root}, aRepetitions)) {
            break;
        }
    }
    return FKept.size();
}

bool TPrefetchedSNMPNet::PrefetchColumns(const std::vector<std::string>& aColumns,
                                         std::int32_t aRepetitions) {
    // GETBULK needs SNMP v2c or v3.
    if (GetConfig().Version == snmpverV1 || aColumns.empty()) {
        return false;
    }
    FPrefetching = true;
    bool complete = false;
    try {
        complete = WalkTogether(aColumns, std::max<std::int32_t>(1, aRepetitions));
    } catch (...) {
        FPrefetching = false;
        throw;
    }
    FPrefetching = false;
    return complete;
}

bool TPrefetchedSNMPNet::WalkTogether(const std::vector<std::string>& aRoots,
                                      std::int32_t aRepetitions) {
    std::vector<TColumn> columns;
    for (const std::string& root : aRoots) {
        if (const std::optional<TArcs> arcs = ArcsOf(root)) {
            columns.push_back({*arcs, root, false});
        }
    }
    // Bounded: every round moves every column on by at least one variable of a finite table or
    // ends it, and a device whose answers do not move on ends the walk.
    for (;;) {
        std::vector<TColumn*> active;
        TOIDValueList answers;
        for (TColumn& column : columns) {
            if (!column.done) {
                active.push_back(&column);
                answers.AddOid(column.next, column.next, -1, ovsGlobal);
            }
        }
        if (active.empty()) {
            return true;
        }
        std::int32_t result = 0;
        try {
            result = GetNext(answers, aRepetitions, 0, true, true);
        } catch (const TQorSNMPException&) {
            return false;
        }
        if (result != 0 || answers.Count() == 0) {
            return false;
        }
        // The client renames the first value asked for to the first answer and appends the
        // others after the values asked for, merging answers of the same OID: a column that ran
        // past its end into the next one answers the next one's rows. So the answers are taken
        // by where they lie, not by their place in the answer.
        const int asked = static_cast<int>(active.size());
        std::vector<const TOIDValue*> received;
        for (int i = 0; i < answers.Count(); ++i) {
            if (i == 0 || i >= asked) {
                received.push_back(answers.GetItem(i));
            }
        }
        for (TColumn* column : active) {
            if (!TakeAnswers(*column, received)) {
                return false;
            }
        }
    }
}

bool TPrefetchedSNMPNet::TakeAnswers(TColumn& aColumn,
                                     const std::vector<const TOIDValue*>& aReceived) {
    const std::optional<TArcs> start = ArcsOf(aColumn.next);
    std::optional<TArcs> last;
    for (const TOIDValue* answer : aReceived) {
        const std::optional<TArcs> arcs = ArcsOf(answer->oid());
        if (!arcs || answer->snmpresult() != 0 || !Below(*arcs, aColumn.root) ||
            (start && *arcs <= *start)) {
            continue;
        }
        Keep(*arcs, *answer);
        if (!last || *arcs > *last) {
            last = arcs;
            aColumn.next = answer->oid();
        }
    }
    if (last) {
        return true;
    }
    // Nothing new of this column: it ended, or the answer was cut short before its rows. One
    // GET-NEXT tells which.
    TOIDValue next(aColumn.next, aColumn.next, -1);
    std::int32_t result = 0;
    try {
        result = GetNext(next, true, true);
    } catch (const TQorSNMPException&) {
        return false;
    }
    if (result != 0) {
        return false;
    }
    const std::optional<TArcs> arcs = ArcsOf(next.oid());
    if (arcs && next.snmpresult() == 0 && Below(*arcs, aColumn.root) &&
        (!start || *arcs > *start)) {
        Keep(*arcs, next);
        aColumn.next = next.oid();
    } else {
        aColumn.done = true;
        FComplete.push_back(aColumn.root);
    }
    return true;
}

void TPrefetchedSNMPNet::Keep(const TArcs& aArcs, const TOIDValue& aAnswer) {
    auto kept = std::make_unique<TOIDValue>(aAnswer.oid(), aAnswer.oid(), -1);
    kept->Assign(aAnswer, true);
    FKept[aArcs] = std::move(kept);
}

TPrefetchedSNMPNet::TFound TPrefetchedSNMPNet::Kept(const std::string& aOid) const {
    const std::optional<TArcs> arcs = ArcsOf(aOid);
    if (!arcs) {
        return {};
    }
    const auto it = FKept.find(*arcs);
    if (it != FKept.end()) {
        return {it->second.get(), false};
    }
    return {nullptr, FAnswerMissing && InComplete(*arcs)};
}

bool TPrefetchedSNMPNet::InComplete(const TArcs& aArcs) const {
    return std::any_of(FComplete.begin(), FComplete.end(),
                       [&aArcs](const TArcs& aRoot) { return Below(aArcs, aRoot); });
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
        std::vector<TFound> found;
        for (int i = 0; i < aList.Count(); ++i) {
            const std::string& oid = aList.GetItem(i)->oid();
            const TFound kept = aPduType == kSNMPMsgGet ? Kept(oid) : TFound{KeptAfter(oid), false};
            if (kept.value == nullptr && !kept.missing) {
                break;
            }
            found.push_back(kept);
        }
        if (static_cast<int>(found.size()) == aList.Count()) {
            for (int i = 0; i < aList.Count(); ++i) {
                TOIDValue& target = *aList.GetItem(i);
                const TFound& kept = found[static_cast<std::size_t>(i)];
                if (kept.value != nullptr) {
                    target.Assign(*kept.value, true);
                } else {
                    target.setString("");
                    target.setSnmpresult(kSNMPResultNoSuchInstance);
                }
            }
            ++FAnswered;
            return kSNMPResultSuccess;
        }
    }
    return TSNMPNet::DoRequest(aList, aPduType, aSigned, aMaxRepetitions, aNonRepeaters);
}

}  // namespace snmpwex
