// Constraints that check a returned value against a set of values, e.g. to suppress values
// that an OID library entry marks as invalid.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "snmpclient/OIDValue.h"

namespace snmpwex {

enum TConstraintType : uint8_t { eNone, eSuppression };

class TOIDDataConstraint {
  public:
    TOIDDataConstraint() = default;
    // The base class stores the type and ignores the value.
    TOIDDataConstraint(TConstraintType aType, const std::string& aValue);
    virtual ~TOIDDataConstraint();
    TOIDDataConstraint(const TOIDDataConstraint&) = delete;
    TOIDDataConstraint& operator=(const TOIDDataConstraint&) = delete;

    virtual void setConstraint(TConstraintType aType, const std::string& aValue);
    TConstraintType ConstraintType() const { return FConstrantType; }

    // The constraint's type when aOIDvalue meets it, eNone otherwise (always eNone here).
    virtual TConstraintType CheckConstraint(const TOIDValue* aOIDvalue) const;
    // The type's name: "None" or "Suppression".
    virtual std::string getDescription() const;

    // The typed constraint for a variant type code (3, 19, 20, 21) over the ','-separated
    // values of aValue; null for any other code. TValueConversionError when a value is no
    // number of the element type.
    static std::unique_ptr<TOIDDataConstraint> ConstraintFactory(TConstraintType aType,
                                                                 uint16_t vtype,
                                                                 const std::string& aValue);

  protected:
    TConstraintType FConstrantType = eNone;
};

// A constraint over a sorted set of numbers of type T. aValue holds the numbers separated by
// aValueSep or by "|" (the separator of invalid values in OID library files); blanks around
// a number and empty items are ignored; every other item must be a number of type T
// (TValueConversionError otherwise).
template <typename T>
class TOIDValueConstraint : public TOIDDataConstraint {
  public:
    TOIDValueConstraint(TConstraintType aType, const std::string& aValue, char aValueSep);

    // The constraint's type when aOIDvalue's value converts to T and is in the set.
    TConstraintType CheckConstraint(const TOIDValue* aOIDvalue) const override;
    // Base description, the type's infix (" in Int(", ...), the numbers ascending joined by
    // "," and ")".
    std::string getDescription() const override;
    const std::vector<T>& values() const { return fValues; }

  private:
    std::vector<T> fValues;
};

extern template class TOIDValueConstraint<int32_t>;
extern template class TOIDValueConstraint<uint32_t>;
extern template class TOIDValueConstraint<int64_t>;
extern template class TOIDValueConstraint<uint64_t>;

class TOIDValueConstraintInteger final : public TOIDValueConstraint<int32_t> {
  public:
    using TOIDValueConstraint<int32_t>::TOIDValueConstraint;
};

class TOIDValueConstraintUInteger final : public TOIDValueConstraint<uint32_t> {
  public:
    using TOIDValueConstraint<uint32_t>::TOIDValueConstraint;
};

class TOIDValueConstraintInt64 final : public TOIDValueConstraint<int64_t> {
  public:
    using TOIDValueConstraint<int64_t>::TOIDValueConstraint;
};

class TOIDValueConstraintUInt64 final : public TOIDValueConstraint<uint64_t> {
  public:
    using TOIDValueConstraint<uint64_t>::TOIDValueConstraint;
};

// An owning list of constraints.
class TOIDDataConstraintList {
  public:
    // Adds the factory's constraint for a variant type code; nothing for an empty aValue or
    // a code without a constraint class. Returns the added constraint or null.
    TOIDDataConstraint* AddConstraint(uint16_t aVariantDataType, TConstraintType aConstrType,
                                      const std::string& aValue);
    // As above with the variant type code of an ASN type name ("ASN_INTEGER", ...); nothing
    // for an empty name.
    TOIDDataConstraint* AddConstraint(const std::string& aASNDataType, TConstraintType aConstrType,
                                      const std::string& aValue);
    TOIDDataConstraint* Add(std::unique_ptr<TOIDDataConstraint> aConstraint);

    int Count() const { return static_cast<int>(FItems.size()); }
    // std::out_of_range for an index outside 0..Count-1.
    TOIDDataConstraint* GetItem(int aIndex) const;
    void Clear() { FItems.clear(); }

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

  private:
    std::vector<std::unique_ptr<TOIDDataConstraint>> FItems;
};

}  // namespace snmpwex
