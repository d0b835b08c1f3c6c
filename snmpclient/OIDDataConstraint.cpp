/*
 * Implements value constraints: a base that only records a TConstraintType, a template over four
 * integer widths that parses a list of numbers into a sorted vector and reports its type when a
 * TOIDValue's number is in that list, and an owning list of constraints. ConstraintFactory picks
 * the width from a THalVarType code, and the list's ASN-name overload first maps the name to such
 * a code. A check reads the value twice with different defaults, so a value that fails to convert
 * never matches.
 */
#include "snmpclient/OIDDataConstraint.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "snmpconst/QorSNMPUtils.h"
#include "values/FormatSettings.h"
#include "values/HalVariant.h"
#include "values/TextTrim.h"
#include "values/ValueErrors.h"

namespace snmpwex {

// --- TOIDDataConstraint --------------------------------------------------------------------

TOIDDataConstraint::TOIDDataConstraint(TConstraintType aType, const std::string& aValue) {
    // Not virtual dispatch here: a derived class parses its values in its own constructor.
    TOIDDataConstraint::setConstraint(aType, aValue);
}

TOIDDataConstraint::~TOIDDataConstraint() = default;

void TOIDDataConstraint::setConstraint(TConstraintType aType, const std::string& /*aValue*/) {
    FConstrantType = aType;
}

TConstraintType TOIDDataConstraint::CheckConstraint(const TOIDValue* /*aOIDvalue*/) const {
    return eNone;
}

std::string TOIDDataConstraint::getDescription() const {
    return FConstrantType == eSuppression ? "Suppression" : "None";
}

std::unique_ptr<TOIDDataConstraint> TOIDDataConstraint::ConstraintFactory(
    TConstraintType aType, uint16_t vtype, const std::string& aValue) {
    // ',' is passed as the separator; each typed constructor also splits at '|'.
    constexpr char kSep = ',';
    // Codes other than the four integer types give null, which Add refuses, so AddConstraint then
    // adds nothing.
    switch (vtype) {
        case THalVarType::hvtInteger:
            return std::make_unique<TOIDValueConstraintInteger>(aType, aValue, kSep);
        case THalVarType::hvtUInteger:
            return std::make_unique<TOIDValueConstraintUInteger>(aType, aValue, kSep);
        case THalVarType::hvtInt64:
            return std::make_unique<TOIDValueConstraintInt64>(aType, aValue, kSep);
        case THalVarType::hvtUInt64:
            return std::make_unique<TOIDValueConstraintUInt64>(aType, aValue, kSep);
        default:
            return nullptr;
    }
}

// --- Typed constraints ---------------------------------------------------------------------

namespace {

// Gives each width its description infix and its reader; the 32-bit readers use the variant's
// getters, while the 64-bit ones go through TOIDValue so that a BIT STRING is read from its bits.
template <typename T>
struct ConstraintTraits;

template <>
struct ConstraintTraits<int32_t> {
    static constexpr const char* infix = " in Int(";
    static int32_t read(const TOIDValue& v, int32_t def) { return v.dataValue().getInteger(def); }
};

template <>
struct ConstraintTraits<uint32_t> {
    static constexpr const char* infix = " in UInt(";
    static uint32_t read(const TOIDValue& v, uint32_t def) {
        return v.dataValue().getUInteger(def);
    }
};

template <>
struct ConstraintTraits<int64_t> {
    static constexpr const char* infix = " in Int64(";
    static int64_t read(const TOIDValue& v, int64_t def) { return v.getInt64(def); }
};

template <>
struct ConstraintTraits<uint64_t> {
    static constexpr const char* infix = " in UInt64(";
    static uint64_t read(const TOIDValue& v, uint64_t def) { return v.getUInt64(def); }
};

// Signed types parse as int64 and must fit T's range, so "3000000000" fails for int32_t. Unsigned
// types reject any item that starts with '-', whatever ParseUInt64 does with it, before testing
// the range.
template <typename T>
T parseItem(std::string_view item) {
    bool ok = false;
    T value{};
    if constexpr (std::is_signed_v<T>) {
        if (const auto parsed = ParseInt64(item); parsed.has_value() &&
                                                  *parsed >= std::numeric_limits<T>::min() &&
                                                  *parsed <= std::numeric_limits<T>::max()) {
            value = static_cast<T>(*parsed);
            ok = true;
        }
    } else {
        if (const auto parsed = ParseUInt64(item); !item.starts_with('-') && parsed.has_value() &&
                                                   *parsed <= std::numeric_limits<T>::max()) {
            value = static_cast<T>(*parsed);
            ok = true;
        }
    }
    // Throwing here aborts the whole constructor, so one bad item means no constraint is created
    // at all.
    if (!ok) {
        throw TValueConversionError("'" + std::string(item) + "' is not a valid " +
                                    (std::is_signed_v<T> ? "signed " : "unsigned ") +
                                    std::to_string(sizeof(T) * 8) + "-bit integer");
    }
    return value;
}

// Reads the value as T. A value that does not convert gives the getter's default, so two
// different defaults tell a real value from a failed conversion.
template <typename T>
bool readValue(const TOIDValue& aValue, T& aOut) {
    try {
        const T first = ConstraintTraits<T>::read(aValue, T{0});
        // E.g. a value that converts to 7 reads 7 both times and is accepted; one that does not
        // convert reads 0 and then 1 and is rejected.
        const T second = ConstraintTraits<T>::read(aValue, T{1});
        if (first != second) {
            return false;
        }
        aOut = first;
        return true;
    } catch (const TValueError&) {
        return false;
    }
}

}  // namespace

template <typename T>
TOIDValueConstraint<T>::TOIDValueConstraint(TConstraintType aType, const std::string& aValue,
                                            char aValueSep)
    : TOIDDataConstraint(aType, aValue) {
    // The base constructor has already stored the type; this loop fills fValues.
    std::string_view rest(aValue);
    while (true) {
        // Both aValueSep and '|' end an item, e.g. "1, 5|9," gives "1", "5" and "9", plus a
        // trailing empty item that is skipped.
        const size_t cut = rest.find_first_of(std::string{aValueSep, '|'});
        const std::string_view item = TrimText(rest.substr(0, cut));
        if (!item.empty()) {
            fValues.push_back(parseItem<T>(item));
        }
        if (cut == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(cut + 1);
    }
    // Sorting serves binary_search in CheckConstraint and the ascending output of getDescription;
    // duplicates are kept.
    std::sort(fValues.begin(), fValues.end());
}

template <typename T>
TConstraintType TOIDValueConstraint<T>::CheckConstraint(const TOIDValue* aOIDvalue) const {
    T value{};
    // A null value, or one that does not convert to T, never matches.
    if (aOIDvalue == nullptr || !readValue(*aOIDvalue, value)) {
        return eNone;
    }
    return std::binary_search(fValues.begin(), fValues.end(), value) ? FConstrantType : eNone;
}

template <typename T>
std::string TOIDValueConstraint<T>::getDescription() const {
    // E.g. a suppression built from "5,1" over int32_t describes itself as "Suppression in
    // Int(1,5)".
    std::string text = TOIDDataConstraint::getDescription() + ConstraintTraits<T>::infix;
    for (size_t i = 0; i < fValues.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += std::to_string(fValues[i]);
    }
    return text + ")";
}

// These explicit instantiations back the extern template declarations in the header, so other
// files link against them.
template class TOIDValueConstraint<int32_t>;
template class TOIDValueConstraint<uint32_t>;
template class TOIDValueConstraint<int64_t>;
template class TOIDValueConstraint<uint64_t>;

// --- TOIDDataConstraintList ----------------------------------------------------------------

TOIDDataConstraint* TOIDDataConstraintList::Add(std::unique_ptr<TOIDDataConstraint> aConstraint) {
    // Null from the factory is not stored, and callers get null back.
    if (!aConstraint) {
        return nullptr;
    }
    FItems.push_back(std::move(aConstraint));
    return FItems.back().get();
}

TOIDDataConstraint* TOIDDataConstraintList::AddConstraint(uint16_t aVariantDataType,
                                                          TConstraintType aConstrType,
                                                          const std::string& aValue) {
    // Only an empty string is refused here; a value made only of blanks or separators still
    // creates a constraint with no numbers, which never matches.
    if (aValue.empty()) {
        return nullptr;
    }
    return Add(TOIDDataConstraint::ConstraintFactory(aConstrType, aVariantDataType, aValue));
}

TOIDDataConstraint* TOIDDataConstraintList::AddConstraint(const std::string& aASNDataType,
                                                          TConstraintType aConstrType,
                                                          const std::string& aValue) {
    if (aASNDataType.empty()) {
        return nullptr;
    }
    // The ASN name is mapped in two steps, to a type byte and then to a variant code, and from
    // there takes the same path as the numeric overload.
    const uint16_t vtype =
        TQorSNMPUtils::toVariantType(TQorSNMPUtils::fromASNTypeString(aASNDataType));
    return AddConstraint(vtype, aConstrType, aValue);
}

TOIDDataConstraint* TOIDDataConstraintList::GetItem(int aIndex) const {
    // On an empty list the message reads "out of range 0..-1".
    if (aIndex < 0 || aIndex >= Count()) {
        throw std::out_of_range("TOIDDataConstraintList: index " + std::to_string(aIndex) +
                                " out of range 0.." + std::to_string(Count() - 1));
    }
    return FItems[aIndex].get();
}

}  // namespace snmpwex
