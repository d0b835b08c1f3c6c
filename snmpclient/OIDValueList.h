// Collections of OID values: TOIDValueList, the ordered list indexed by name and OID that
// requests work on, and TOIDValueVector, a plain ordered collection that gathers values from
// several lists.
//
// Ownership is tracked per value. A value the collection created, received as a
// std::unique_ptr, cloned, or received by raw pointer while OwnsObjects is set, is owned and
// freed with the collection. A value added "as the same object" from another collection, or
// by raw pointer while OwnsObjects is clear, is only referred to: its owner must keep it alive
// as long as this collection uses it. So one value can sit in several collections without
// being freed twice.
#pragma once

#include <cstdint>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "snmpclient/OIDValue.h"

namespace snmpwex {

// Raised for a name that a list does not hold ("Item not found").
class TOIDValueListException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

namespace detail {

struct TOIDValueSlot {
    TOIDValue* value = nullptr;
    bool owned = false;
};

// Iterates over the values of a collection, yielding TOIDValue&.
class TOIDValueIterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = TOIDValue;
    using difference_type = std::ptrdiff_t;
    using pointer = TOIDValue*;
    using reference = TOIDValue&;

    TOIDValueIterator() = default;
    explicit TOIDValueIterator(std::vector<TOIDValueSlot>::const_iterator it) : fit(it) {}
    reference operator*() const { return *fit->value; }
    pointer operator->() const { return fit->value; }
    TOIDValueIterator& operator++() {
        ++fit;
        return *this;
    }
    TOIDValueIterator operator++(int) {
        TOIDValueIterator old = *this;
        ++fit;
        return old;
    }
    bool operator==(const TOIDValueIterator&) const = default;

  private:
    std::vector<TOIDValueSlot>::const_iterator fit;
};

}  // namespace detail

class TOIDValueVector;

class TOIDValueList {
  public:
    TOIDValueList() = default;
    ~TOIDValueList();
    TOIDValueList(const TOIDValueList&) = delete;
    TOIDValueList& operator=(const TOIDValueList&) = delete;

    // Empties the list (freeing the values it owns) and its index.
    void Clear();

    int Count() const { return static_cast<int>(FInternalList.size()); }
    // Shrinking frees the trailing values the list owns and forgets their names; growing
    // appends new empty values that have no name in the index.
    void SetCount(int aCount);
    // Whether values handed in by raw pointer are taken over (true for a new list).
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool aOwns) { FOwnsObjects = aOwns; }

    // If aName is registered, the registered value takes over aOIDvalue's content
    // (Assign, not data only) and aOIDvalue is freed; otherwise aOIDvalue is appended and
    // aName registered with its position, and its OID too when that differs from the name
    // and is free. Returns the value that now holds the content.
    TOIDValue* Add(const std::string& aName, std::unique_ptr<TOIDValue> aOIDvalue);
    TOIDValue* Add(std::unique_ptr<TOIDValue> aOIDvalue);
    // As above by raw pointer: taken over (and freed when merged) when OwnsObjects is set,
    // only referred to otherwise. Null is ignored and gives null.
    TOIDValue* Add(const std::string& aName, TOIDValue* aOIDvalue);
    TOIDValue* Add(TOIDValue* aOIDvalue);
    // Adds every value of aOIDvalues, as clones or as the same (referred-to) objects.
    void Add(const TOIDValueList& aOIDvalues, bool aCloneItems);
    TOIDValue* AddOid(const std::string& aName, const std::string& aOid, int32_t aChannel,
                      TOIDValueSigned aSigned);
    // The OID serves as name; ovsGlobal.
    TOIDValue* AddOid(const std::string& aOid, int32_t aChannel);

    // Removes aValue from the list without freeing it and forgets its keys; the values
    // behind it move down. Returns aValue, or null when the list does not hold it. When the
    // list owned it, the caller now does.
    TOIDValue* Extract(TOIDValue* aValue);

    // Position of a name or OID; false and -1 when unknown.
    bool Find(const std::string& aName, int& aIndex) const;
    bool FindOid(const std::string& aOid, int& aIndex) const { return Find(aOid, aIndex); }
    // Found and the value's result is 0.
    bool FindAndCheckSuccess(const std::string& aName, int& aIndex) const;

    // std::out_of_range for an index outside 0..Count-1.
    TOIDValue* GetItem(int aIndex) const;
    // Replaces the value at aIndex (freeing the old one when owned); the old value's index
    // entries are dropped and the new value's name and OID registered where they are free.
    void SetItem(int aIndex, TOIDValue* aValue);
    void SetItem(int aIndex, std::unique_ptr<TOIDValue> aValue);
    TOIDValue* operator[](int aIndex) const { return GetItem(aIndex); }

    // TOIDValueListException "Item not found" for an unknown name.
    TOIDValue* GetItemByName(const std::string& aName) const;
    void SetItemByName(const std::string& aName, TOIDValue* aValue);
    // 2 when the name is unknown; otherwise aRet := the value and its result.
    int32_t TryGetItemByName(const std::string& aName, TOIDValue*& aRet) const;
    // getStringOldSchool of a known value whose result is 0; empty otherwise.
    std::string GetValue(const std::string& aName) const;
    // "name=oid" of every value in order, joined by ", ".
    std::string CommaText() const;

    detail::TOIDValueIterator begin() const {
        return detail::TOIDValueIterator(FInternalList.begin());
    }
    detail::TOIDValueIterator end() const { return detail::TOIDValueIterator(FInternalList.end()); }

  private:
    friend class TOIDValueVector;

    TOIDValue* addSlot(const std::string& aName, TOIDValue* aValue, bool aOwned);
    void registerKeys(const TOIDValue& aValue, int aIndex);
    void unregisterKeysAt(int aIndex);
    void replaceSlot(int aIndex, TOIDValue* aValue, bool aOwned);
    detail::TOIDValueSlot extractAt(int aIndex);
    void checkIndex(int aIndex) const;

    std::vector<detail::TOIDValueSlot> FInternalList;
    std::unordered_map<std::string, int32_t> FItemIndex;
    bool FOwnsObjects = true;
};

class TOIDValueVector {
  public:
    TOIDValueVector() = default;
    ~TOIDValueVector();
    TOIDValueVector(const TOIDValueVector&) = delete;
    TOIDValueVector& operator=(const TOIDValueVector&) = delete;

    // Moves every value of aOIDvalues here, front first, until the list is empty; what the
    // list owned the vector now owns.
    void ExtractFrom(TOIDValueList& aOIDvalues);
    // Appends every value of aoidvalues, as owned clones or as the same (referred-to) objects.
    void add(const TOIDValueList& aoidvalues, bool aCloneItems);
    void add(const TOIDValueVector& aoidvalues, bool aCloneItems);
    TOIDValue* add(std::unique_ptr<TOIDValue> aValue);

    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    // std::out_of_range for an index outside 0..Count-1.
    TOIDValue* GetItem(int aIndex) const;
    TOIDValue* operator[](int aIndex) const { return GetItem(aIndex); }

    detail::TOIDValueIterator begin() const { return detail::TOIDValueIterator(FItems.begin()); }
    detail::TOIDValueIterator end() const { return detail::TOIDValueIterator(FItems.end()); }

  private:
    void append(const detail::TOIDValueSlot& aSlot, bool aCloneItems);

    std::vector<detail::TOIDValueSlot> FItems;
};

}  // namespace snmpwex
