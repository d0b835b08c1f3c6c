// Names of enumeration values: the declared name ("eOID"), the variable name (the declared
// name without a fixed-length prefix and suffix, "OID") and the ordinal, plus a lookup from
// text back to the value.
//
// C++ has no reflection, so every enumeration used here provides its declared names in
// order through a specialisation of THalEnumNames:
//
//     template <> struct THalEnumNames<TValueMode> {
//         static constexpr std::array<std::string_view, 4> kNames = {"vmAbsolute", ...};
//     };
//
// The enumeration's values must be numbered 0, 1, 2, ... in declared order.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "values/TextCase.h"

namespace snmpwex {

template <class E>
struct THalEnumNames;  // specialised per enumeration: static constexpr std::array kNames

template <class E>
class THalEnum {
  public:
    // Only the lengths of prefix and suffix matter: that many characters are cut off a value
    // name (when it is longer than the prefix) to give its variable name.
    explicit THalEnum(std::string_view aPrefix = {}, std::string_view aSuffix = {})
        : FPrefixLen(aPrefix.size()), FSuffixLen(aSuffix.size()) {}

    static constexpr int Count() { return static_cast<int>(THalEnumNames<E>::kNames.size()); }
    static constexpr int Ordinal(E aValue) { return static_cast<int>(aValue); }
    static constexpr bool IsValid(int aOrdinal) { return aOrdinal >= 0 && aOrdinal < Count(); }
    static std::optional<E> FromOrdinal(int aOrdinal) {
        if (!IsValid(aOrdinal))
            return std::nullopt;
        return static_cast<E>(aOrdinal);
    }

    // The declared name; empty for a value outside the enumeration.
    static std::string_view ValueName(E aValue) {
        const int i = Ordinal(aValue);
        return IsValid(i) ? THalEnumNames<E>::kNames[static_cast<std::size_t>(i)]
                          : std::string_view{};
    }

    std::string VariableName(E aValue) const {
        std::string_view n = ValueName(aValue);
        if (n.size() > FPrefixLen)
            n.remove_prefix(FPrefixLen);
        if (n.size() > FSuffixLen)
            n.remove_suffix(FSuffixLen);
        else if (FSuffixLen > 0)
            n = {};
        return std::string(n);
    }

    // The value whose declared name equals aName without regard to ASCII case.
    static std::optional<E> FromNameNoCase(std::string_view aName) {
        for (int i = 0; i < Count(); ++i) {
            if (EqualsNoCase(THalEnumNames<E>::kNames[static_cast<std::size_t>(i)], aName))
                return static_cast<E>(i);
        }
        return std::nullopt;
    }

    // The value whose variable name equals aName exactly (for THalEnum("ovm"): "Absolute").
    std::optional<E> FromVariableName(std::string_view aName) const {
        for (int i = 0; i < Count(); ++i) {
            if (VariableName(static_cast<E>(i)) == aName)
                return static_cast<E>(i);
        }
        return std::nullopt;
    }

  private:
    std::size_t FPrefixLen;
    std::size_t FSuffixLen;
};

// Adds a case-sensitive lookup from the declared name and from the decimal ordinal to the
// value. The table is built once per enumeration type, on first use (thread-safe).
template <class E>
class THalEnumExt : public THalEnum<E> {
  public:
    using THalEnum<E>::THalEnum;

    // "sutCustom" or "2" give sutCustom; anything else (other letter case, blanks, an
    // ordinal outside the enumeration) gives nothing.
    static std::optional<E> TryParse(std::string_view aText) {
        const auto& dict = dictionary();
        auto it = dict.find(aText);
        if (it == dict.end())
            return std::nullopt;
        return it->second;
    }

  private:
    struct THash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    using TDict = std::unordered_map<std::string, E, THash, std::equal_to<>>;

    static const TDict& dictionary() {
        static const TDict dict = [] {
            TDict d;
            for (int i = 0; i < THalEnum<E>::Count(); ++i) {
                const E v = static_cast<E>(i);
                d.emplace(std::string(THalEnum<E>::ValueName(v)), v);
                d.emplace(std::to_string(i), v);
            }
            return d;
        }();
        return dict;
    }
};

}  // namespace snmpwex
