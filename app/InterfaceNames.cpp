/*
 * Finds an interface's index from a name the user gives. ReadInterfaceNames walks the ifName,
 * ifDescr and ifAlias columns into one entry per index. ResolveInterfaceName looks the name up in
 * those entries. When the name does not fit exactly one interface, it builds an error that lists
 * candidates through Described and CandidateList. RequestInterfaceIndex joins both on a session
 * set up for the running test and reports the outcome through the runner.
 */
#include "app/InterfaceNames.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "app/Runner.h"
#include "app/TestClient.h"
#include "app/WalkSources.h"
#include "checks/OidSubtree.h"
#include "checks/QorCheckPortscan.h"
#include "snmpclient/SNMPNet.h"
#include "snmpclient/VariableDecoder.h"
#include "values/FormatSettings.h"
#include "values/TextTrim.h"

namespace snmpwex {

namespace {

// Keeps the walk of one column bounded even on a device whose table never ends.
constexpr std::size_t kMaxInterfaces = 100000;

std::string Lower(std::string aText) {
    std::transform(aText.begin(), aText.end(), aText.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return aText;
}

// Walks one column; aStore receives index and text of every row.
template <class TStore>
void WalkColumn(TSNMPObject& aNet, const char* aColumn, std::int32_t aBulkRepetitions,
                TStore aStore) {
    std::unique_ptr<TWalkSource> source;
    // GETBULK is used only when repetitions are asked for and the session allows it; the callback
    // given to the bulk source discards its text.
    if (aBulkRepetitions > 0 && TGetBulkWalkSource::Possible(aNet)) {
        source = std::make_unique<TGetBulkWalkSource>(aNet, aColumn, aBulkRepetitions,
                                                      [](const std::string&) {});
    } else {
        source = std::make_unique<TGetNextWalkSource>(aNet, aColumn);
    }
    // The walk stops at the first failed read, at the first OID outside the column, or after
    // kMaxInterfaces rows; the rows read until then are kept.
    for (std::size_t rows = 0; rows < kMaxInterfaces; ++rows) {
        TWalkVariable variable;
        if (source->Next(variable) != 0 || !IsInSubtree(variable.oid, aColumn)) {
            return;
        }
        aStore(std::string(SubtreeSuffix(variable.oid, aColumn)),
               Trimmed(DeviceText(variable.value)));
    }
}

// Example: "3 (ifName 'Gi1/0/1', ifDescr 'GigabitEthernet1/0/1')". Empty names are left out, so an
// interface with none gives "3 ()".
std::string Described(const TInterfaceNames& aInterface) {
    std::string text = aInterface.index + " (";
    std::string names;
    for (const auto& [label, value] :
         {std::pair{"ifName", &aInterface.name}, std::pair{"ifDescr", &aInterface.description},
          std::pair{"ifAlias", &aInterface.alias}}) {
        if (!value->empty()) {
            names += (names.empty() ? "" : ", ") + std::string(label) + " '" + *value + "'";
        }
    }
    return text + names + ")";
}

std::string CandidateList(const std::vector<const TInterfaceNames*>& aCandidates) {
    std::string text;
    for (std::size_t i = 0; i < aCandidates.size() && i < kMaxNameCandidates; ++i) {
        text += (i == 0 ? "" : "; ") + Described(*aCandidates[i]);
    }
    // Example: 25 candidates show the first 20, then "; and 5 more".
    if (aCandidates.size() > kMaxNameCandidates) {
        text += "; and " + std::to_string(aCandidates.size() - kMaxNameCandidates) + " more";
    }
    return text;
}

}  // namespace

std::vector<TInterfaceNames> ReadInterfaceNames(TSNMPObject& aNet, std::int32_t aBulkRepetitions) {
    using namespace portscan;
    // Ordered by index as a number, as the device lists them.
    std::map<std::pair<std::uint64_t, std::string>, TInterfaceNames> byIndex;
    const auto entry = [&byIndex](const std::string& aIndex) -> TInterfaceNames& {
        // The key is the index as a number and then as text, so "10" sorts after "2", and an index
        // that is no unsigned number sorts after all numeric ones. All three walks fill the same
        // entry, so an interface missing from a column keeps an empty text there.
        TInterfaceNames& names = byIndex[{ParseUInt64(aIndex).value_or(UINT64_MAX), aIndex}];
        names.index = aIndex;
        return names;
    };
    WalkColumn(aNet, kIfName, aBulkRepetitions,
               [&](const std::string& i, const std::string& t) { entry(i).name = t; });
    WalkColumn(aNet, kIfDescr, aBulkRepetitions,
               [&](const std::string& i, const std::string& t) { entry(i).description = t; });
    WalkColumn(aNet, kIfAlias, aBulkRepetitions,
               [&](const std::string& i, const std::string& t) { entry(i).alias = t; });
    std::vector<TInterfaceNames> interfaces;
    for (auto& [key, names] : byIndex) {
        interfaces.push_back(std::move(names));
    }
    return interfaces;
}

TNameResolution ResolveInterfaceName(const std::vector<TInterfaceNames>& aInterfaces,
                                     const std::string& aName) {
    const auto matching = [&](auto aSame) {
        std::vector<const TInterfaceNames*> found;
        for (const TInterfaceNames& i : aInterfaces) {
            if (aSame(i.name) || aSame(i.description) || aSame(i.alias)) {
                found.push_back(&i);
            }
        }
        return found;
    };
    const std::string lower = Lower(aName);
    // Exact matches come first; case is ignored only when none is found. Empty names never match.
    std::vector<const TInterfaceNames*> found =
        matching([&](const std::string& aText) { return !aText.empty() && aText == aName; });
    if (found.empty()) {
        found = matching(
            [&](const std::string& aText) { return !aText.empty() && Lower(aText) == lower; });
    }
    if (found.size() == 1) {
        return {found.front()->index, ""};
    }
    if (found.size() > 1) {
        return {"", "The interface name '" + aName + "' fits " + std::to_string(found.size()) +
                        " interfaces: " + CandidateList(found)};
    }
    // With no match at all, interfaces whose names contain aName, ignoring case, become the
    // suggestions. An empty aName matches none, so all interfaces are listed then.
    std::vector<const TInterfaceNames*> similar = matching([&](const std::string& aText) {
        return !lower.empty() && Lower(aText).find(lower) != std::string::npos;
    });
    if (similar.empty()) {
        for (const TInterfaceNames& i : aInterfaces) {
            similar.push_back(&i);
        }
    }
    if (similar.empty()) {
        return {"", "No interface is named '" + aName + "': the device lists no interfaces"};
    }
    return {"",
            "No interface is named '" + aName + "'; " +
                (similar.size() == aInterfaces.size() ? "the interfaces are: " : "did you mean: ") +
                CandidateList(similar)};
}

}  // namespace snmpwex

namespace snmpwex {

std::optional<std::int64_t> RequestInterfaceIndex(TRunner& aRunner, std::int64_t aIndex) {
    const TRunnerSettings& settings = aRunner.Settings();
    // Without an interface name the given index is returned as it is and the device is not asked.
    if (settings.interfaceName.empty()) {
        return aIndex;
    }
    TSNMPNet net;
    net.KeepSession(true);
    ConfigureForTest(aRunner, net);
    const std::vector<TInterfaceNames> interfaces =
        ReadInterfaceNames(net, settings.walkBulk ? settings.walkBulkRepetitions : 0);
    aRunner.EndIfStopped();
    const TNameResolution resolved = ResolveInterfaceName(interfaces, settings.interfaceName);
    const std::optional<std::int64_t> index = ParseInt64(resolved.index);
    // An index that does not parse as a signed 64-bit number is reported like a failed lookup;
    // either way the error is shown and nothing is returned.
    if (!resolved.error.empty() || !index) {
        aRunner.showError("Unknown interface",
                          resolved.error.empty()
                              ? "The interface index '" + resolved.index + "' is no number"
                              : resolved.error);
        return std::nullopt;
    }
    aRunner.info("Interface '" + settings.interfaceName + "' is index " + resolved.index);
    return *index;
}

}  // namespace snmpwex
