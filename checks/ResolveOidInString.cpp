#include "checks/ResolveOidInString.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "framework/HalProperty.h"
#include "snmpclient/OIDValue.h"
#include "snmpclient/OIDValueList.h"
#include "snmpclient/SNMPObject.h"
#include "values/FormatSettings.h"
#include "values/TextCase.h"
#include "values/TextSplit.h"

namespace snmpwex {

namespace {

// Stands in for any setting whose key holds "pass" or "auth".
constexpr const char* kRestricted = "**Restricted**";

// Joins at most aCount parts with dots: {"1","2","3"} with 2 gives "1.2".
std::string Join(const std::vector<std::string>& aParts, std::size_t aCount) {
    std::string text;
    for (std::size_t i = 0; i < aCount && i < aParts.size(); ++i) {
        text += (i == 0 ? "" : ".") + aParts[i];
    }
    return text;
}

// A modifier's count: 1 when it is empty or no positive number.
std::size_t ModifierCount(const std::string& aText) {
    // A missing or non-positive count means 1, so "-" alone drops one component.
    const auto n = ParseInt64(aText);
    return n && *n > 0 ? static_cast<std::size_t>(*n) : 1;
}

// The position of the "[" of the last variable: a "[" whose next bracket is a "]".
std::size_t LastVariable(const std::string& aText) {
    // Finds the innermost variable of the last nesting: in "[a[b]c]" it is "[b]". The pos == 0
    // test keeps pos - 1 from wrapping around.
    for (std::size_t pos = aText.rfind('['); pos != std::string::npos;
         pos = pos == 0 ? std::string::npos : aText.rfind('[', pos - 1)) {
        const std::size_t next = aText.find_first_of("[]", pos + 1);
        if (next != std::string::npos && aText[next] == ']') {
            return pos;
        }
    }
    return std::string::npos;
}

// Values read from a device may hold their own variable more than once, so that each round
// multiplies the text; it may grow by this much over the text given, no more.
constexpr std::size_t kMaxResolvedGrowth = 64 * 1024;

// aText with every occurrence of aWhat replaced by aWith, built in one pass (replacing in place
// moves the rest of the text once per occurrence).
std::string ReplacedAll(const std::string& aText, const std::string& aWhat,
                        const std::string& aWith) {
    // aWhat must not be empty, or the loop never advances; resolveVariables always passes at least
    // two bracket characters.
    std::string result;
    std::size_t from = 0;
    for (std::size_t pos = aText.find(aWhat); pos != std::string::npos;
         pos = aText.find(aWhat, from)) {
        result.append(aText, from, pos - from).append(aWith);
        from = pos + aWhat.size();
    }
    return result.append(aText, from);
}

}  // namespace

std::unique_ptr<TOIDValueList> TResolveOidInString::CreateOidList(const std::string& aOid,
                                                                  const std::string& aSuffix) {
    auto list = std::make_unique<TOIDValueList>();
    std::string oid = aOid;
    // "5" and ".5" both give aOid followed by ".5".
    if (!aSuffix.empty()) {
        oid += (aSuffix.front() == '.' ? "" : ".") + aSuffix;
    }
    list->AddOid(oid, -1);
    return list;
}

std::int32_t TResolveOidInString::resolveVariables(std::string& srcString, THalPropertyMap& Data,
                                                   bool aDelMissingVarsFromStr,
                                                   const std::string& suffix,
                                                   const TOIDValueList* valueDict,
                                                   TSNMPObject* aSNMPObject, THalSensorLog* aLog) {
    Data.SetPosition(801);
    std::int32_t replaced = 0;
    // Every variable of the text takes one round; values read from a device may hold
    // brackets, and without this bound a value that names itself would grow the text and
    // query the device for ever.
    const auto rounds = std::count(srcString.begin(), srcString.end(), '[');
    const std::size_t maxSize = srcString.size() + kMaxResolvedGrowth;
    for (std::ptrdiff_t round = 0; round < rounds; ++round) {
        const std::size_t open = LastVariable(srcString);
        if (open == std::string::npos) {
            break;
        }
        const std::size_t close = srcString.find(']', open);
        const std::string bracketed = srcString.substr(open, close - open + 1);
        const std::string variable = bracketed.substr(1, bracketed.size() - 2);
        Data.SetPosition(810);
        std::optional<std::string> value =
            Resolve(variable, Data, aDelMissingVarsFromStr, suffix, valueDict, aSNMPObject, aLog);
        // An unresolved variable ends all resolving, so variables left of it stay in the text.
        if (!value) {
            break;
        }
        // NUL bytes from device values are removed before the value enters the text.
        value->erase(std::remove(value->begin(), value->end(), '\0'), value->end());
        // A value equal to its own bracketed form would change nothing and be picked again.
        if (*value == bracketed) {
            break;
        }
        std::string resolved = ReplacedAll(srcString, bracketed, *value);
        // Past the limit the round is dropped and the text stays as before it.
        if (resolved.size() > maxSize) {
            break;
        }
        srcString = std::move(resolved);
        ++replaced;
    }
    Data.SetPosition(860);
    // With missing variables deleted, the count is not reported and 0 is answered.
    return aDelMissingVarsFromStr ? 0 : replaced;
}

std::optional<std::string> TResolveOidInString::Resolve(const std::string& aVariable,
                                                        THalPropertyMap& Data, bool aDelMissing,
                                                        const std::string& aSuffix,
                                                        const TOIDValueList* aValueDict,
                                                        TSNMPObject* aSNMPObject,
                                                        THalSensorLog* aLog) {
    // The first part is the name; among the others only "displayhint=..." (key in any case) is
    // used, as in "[1.3.6.1.2.1.2.2.1.2|DisplayHint=255a]".
    std::vector<std::string> parts = SplitAtEvery(aVariable, '|');
    std::string name = parts.front();
    std::string displayHint;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::size_t eq = parts[i].find('=');
        if (eq != std::string::npos && LocaleLowerText(parts[i].substr(0, eq)) == "displayhint") {
            displayHint = parts[i].substr(eq + 1);
        }
    }

    // Answers the suffix as given, before any modifier applies.
    if (LocaleLowerText(name) == "index") {
        return aSuffix;
    }
    if (aValueDict != nullptr) {
        int position = -1;
        // Looked up by name, then by name plus suffix unless the suffix is empty or "0".
        if (aValueDict->Find(name, position) ||
            (!aSuffix.empty() && aSuffix != "0" &&
             aValueDict->Find(name + "." + aSuffix, position))) {
            return aValueDict->GetItem(position)->getString();
        }
    }

    // Suffix modifiers: "-n" drops the last n components, "+n" keeps the first n.
    std::vector<std::string> components =
        aSuffix.empty() ? std::vector<std::string>() : SplitAtEvery(aSuffix, '.');
    const std::size_t plus = name.find('+');
    const std::size_t minus = name.find('-');
    if (minus != std::string::npos) {
        const std::size_t end =
            plus != std::string::npos && plus > minus ? plus : std::string::npos;
        const std::size_t n =
            ModifierCount(name.substr(minus + 1, end == std::string::npos ? end : end - minus - 1));
        components.resize(components.size() > n ? components.size() - n : 0);
    }
    if (plus != std::string::npos) {
        const std::size_t end =
            minus != std::string::npos && minus > plus ? minus : std::string::npos;
        const std::size_t n =
            ModifierCount(name.substr(plus + 1, end == std::string::npos ? end : end - plus - 1));
        components.resize(std::min(components.size(), n));
    }
    // With neither modifier both positions are npos and the whole name stays.
    name = name.substr(0, std::min(plus, minus));
    const std::string suffix = Join(components, components.size());

    if (name.starts_with("1.3.6.1")) {
        if (aSNMPObject != nullptr) {
            Data.SetPosition(830);
            std::unique_ptr<TOIDValueList> list = CreateOidList(name, suffix);
            if (!displayHint.empty()) {
                for (int i = 0; i < list->Count(); ++i) {
                    list->GetItem(i)->setDisplayHint(displayHint);
                }
            }
            // The result of Get is not checked; each value's own snmpresult decides, and the first
            // good one is answered with trailing blanks cut.
            aSNMPObject->Get(*list, true);
            for (int i = 0; i < list->Count(); ++i) {
                const TOIDValue& value = *list->GetItem(i);
                if (value.snmpresult() == 0) {
                    std::string text = value.getString();
                    while (!text.empty() && text.back() == ' ') {
                        text.pop_back();
                    }
                    return text;
                }
            }
        }
        // No client or no good value: an empty string when missing variables are deleted, else
        // nullopt, which stops resolving.
        return aDelMissing ? std::optional<std::string>(std::string()) : std::nullopt;
    }

    Data.SetPosition(840);
    std::string key = name;
    std::string selector;
    // Only ".value" survives as selector; "ident.foo" looks up "ident" with no selector.
    if (const std::size_t dot = key.find('.'); dot != std::string::npos) {
        selector = LocaleLowerText(key.substr(dot + 1)) == "value" ? "value" : "";
        key.erase(dot);
    }
    if (LocaleLowerText(key) == "tablename") {
        key = "tableoid";
        selector = "description";
    } else if (LocaleLowerText(key) == "rowidentifier") {
        key = "ident";
    }
    const std::string lowerKey = LocaleLowerText(key);
    // Checked in lower case after the aliases, so "SNMPPass" and "AuthKey" are masked.
    if (lowerKey.find("pass") != std::string::npos || lowerKey.find("auth") != std::string::npos) {
        return std::string(kRestricted);
    }
    if (key.empty() || !Data.Exists(key)) {
        if (aLog != nullptr && aLog->Enabled) {
            aLog->Lines.push_back("resolveVariables not replaced variable = " + name + " = " +
                                  aVariable);
        }
        return std::nullopt;
    }
    THalProperty& property = Data.GetItem(key);
    // An empty setting resolves to the variable's name, so "[foo]" becomes "foo".
    if (property.AsString().empty()) {
        return name;
    }
    // The description is only used for "tablename" and only when the property has at least two
    // columns; otherwise the plain text is answered.
    if (property.ColCount() >= 2 && selector == "description") {
        return property.AsDescription();
    }
    return property.AsString();
}

}  // namespace snmpwex
