/*
 * Keeps TOIDValue pointers in slots, each of which records whether that position owns, and must
 * delete, its object. TOIDValueList adds a map from names and OIDs to slot indexes: adding under a
 * known name merges into the registered object instead of adding a slot, and removing a slot
 * shifts the later indexes down by one. The helpers keep at most one owning slot per object within
 * one container, so an object held at several positions is deleted once, and ownership passes to a
 * remaining position when one is given up. TOIDValueVector keeps slots without keys and can take
 * over a list's slots whole through ExtractFrom.
 */
#include "snmpclient/OIDValueList.h"

#include <algorithm>

namespace snmpwex {

namespace {

// Unowned slots are only references; the object they point to is left alone.
void release(const detail::TOIDValueSlot& aSlot) {
    if (aSlot.owned) {
        delete aSlot.value;
    }
}

// Hands ownership of aValue to a position that already holds it. False when none does.
bool adoptHere(std::vector<detail::TOIDValueSlot>& aSlots, const TOIDValue* aValue) {
    for (auto& slot : aSlots) {
        if (slot.value == aValue) {
            slot.owned = true;
            return true;
        }
    }
    return false;
}

// Appends aValue. A value is owned by one position at most: when it is already held, that
// position takes over the ownership and the new position only refers to it.
void pushSlot(std::vector<detail::TOIDValueSlot>& aSlots, TOIDValue* aValue, bool aOwned) {
    // If aOwned is false, adoptHere is never evaluated, so an unowned reference leaves the
    // existing ownership as it was.
    const bool owned = aOwned && !adoptHere(aSlots, aValue);
    aSlots.push_back({aValue, owned});
}

}  // namespace

// --- TOIDValueList -------------------------------------------------------------------------

TOIDValueList::~TOIDValueList() {
    Clear();
}

void TOIDValueList::Clear() {
    // The slots are swapped out first, so the list and its key map are already empty when any
    // delete runs.
    std::vector<detail::TOIDValueSlot> slots;
    slots.swap(FInternalList);
    FItemIndex.clear();
    for (const auto& slot : slots) {
        release(slot);
    }
}

// Shrinking removes slots from the end and frees what they owned; growing appends owned default
// values without keys, so new items are reachable only by index.
void TOIDValueList::SetCount(int aCount) {
    if (aCount < 0) {
        throw std::out_of_range("TOIDValueList: negative count " + std::to_string(aCount));
    }
    while (Count() > aCount) {
        release(extractAt(Count() - 1));
    }
    while (Count() < aCount) {
        FInternalList.push_back({new TOIDValue(), true});
    }
}

TOIDValue* TOIDValueList::addSlot(const std::string& aName, TOIDValue* aValue, bool aOwned) {
    const auto found = FItemIndex.find(aName);
    // Only aName is looked up: on a hit the registered object takes all of aValue's fields and
    // stays where it is, and no slot is added, e.g. adding an owned copy of "sysName" a second
    // time updates the first object and deletes the copy.
    if (found != FItemIndex.end()) {
        TOIDValue* registered = FInternalList[found->second].value;
        registered->Assign(*aValue, false);
        // The merged object is given up, unless it is still held here at another position.
        if (aOwned && aValue != registered && !adoptHere(FInternalList, aValue)) {
            delete aValue;
        }
        return registered;
    }
    // The new slot's index is the count before the push.
    const int index = Count();
    pushSlot(FInternalList, aValue, aOwned);
    // emplace keeps an existing key, so an OID already mapped to another slot still points there.
    FItemIndex.emplace(aName, index);
    // The OID becomes a second key unless it equals the name; AddOid with only an OID therefore
    // registers a single key.
    if (aValue->oid() != aName) {
        FItemIndex.emplace(aValue->oid(), index);
    }
    return aValue;
}

TOIDValue* TOIDValueList::Add(const std::string& aName, std::unique_ptr<TOIDValue> aOIDvalue) {
    if (!aOIDvalue) {
        return nullptr;
    }
    // The unique_ptr overloads always pass ownership, whatever FOwnsObjects says.
    return addSlot(aName, aOIDvalue.release(), true);
}

TOIDValue* TOIDValueList::Add(std::unique_ptr<TOIDValue> aOIDvalue) {
    if (!aOIDvalue) {
        return nullptr;
    }
    // The name is copied first because the moved object may be merged and deleted.
    const std::string name = aOIDvalue->name();
    return Add(name, std::move(aOIDvalue));
}

TOIDValue* TOIDValueList::Add(const std::string& aName, TOIDValue* aOIDvalue) {
    if (aOIDvalue == nullptr) {
        return nullptr;
    }
    // The raw-pointer overloads own the object only when FOwnsObjects is set.
    return addSlot(aName, aOIDvalue, FOwnsObjects);
}

TOIDValue* TOIDValueList::Add(TOIDValue* aOIDvalue) {
    if (aOIDvalue == nullptr) {
        return nullptr;
    }
    const std::string name = aOIDvalue->name();
    return Add(name, aOIDvalue);
}

void TOIDValueList::Add(const TOIDValueList& aOIDvalues, bool aCloneItems) {
    // A snapshot, so that a list can be added to itself.
    const std::vector<detail::TOIDValueSlot> source = aOIDvalues.FInternalList;
    for (const auto& slot : source) {
        const std::string name = slot.value->name();
        // Clones are owned, while plain references are not, so the source keeps ownership; either
        // way, a name already present merges into the existing object, and a merged clone is
        // deleted.
        if (aCloneItems) {
            addSlot(name, slot.value->Clone().release(), true);
        } else {
            addSlot(name, slot.value, false);
        }
    }
}

TOIDValue* TOIDValueList::AddOid(const std::string& aName, const std::string& aOid,
                                 int32_t aChannel, TOIDValueSigned aSigned) {
    auto value = std::make_unique<TOIDValue>(aName, aOid, aChannel);
    value->setSigned(aSigned);
    return Add(aName, std::move(value));
}

TOIDValue* TOIDValueList::AddOid(const std::string& aOid, int32_t aChannel) {
    return AddOid(aOid, aOid, aChannel, ovsGlobal);
}

void TOIDValueList::unregisterKeysAt(int aIndex) {
    // A linear scan over every key, since a slot may be registered under several keys.
    for (auto it = FItemIndex.begin(); it != FItemIndex.end();) {
        if (it->second == aIndex) {
            it = FItemIndex.erase(it);
        } else {
            ++it;
        }
    }
}

void TOIDValueList::registerKeys(const TOIDValue& aValue, int aIndex) {
    FItemIndex.emplace(aValue.name(), aIndex);
    FItemIndex.emplace(aValue.oid(), aIndex);
}

// The keys are dropped and the later indexes shifted before the erase; the slot is returned with
// its ownership flag, so the caller decides whether to delete.
detail::TOIDValueSlot TOIDValueList::extractAt(int aIndex) {
    const detail::TOIDValueSlot slot = FInternalList[aIndex];
    unregisterKeysAt(aIndex);
    for (auto& entry : FItemIndex) {
        if (entry.second > aIndex) {
            --entry.second;
        }
    }
    FInternalList.erase(FInternalList.begin() + aIndex);
    return slot;
}

TOIDValue* TOIDValueList::Extract(TOIDValue* aValue) {
    const auto it =
        std::find_if(FInternalList.begin(), FInternalList.end(),
                     [aValue](const detail::TOIDValueSlot& s) { return s.value == aValue; });
    if (aValue == nullptr || it == FInternalList.end()) {
        return nullptr;
    }
    // Only the first slot holding aValue is removed, and the object comes back undeleted.
    return extractAt(static_cast<int>(it - FInternalList.begin())).value;
}

bool TOIDValueList::Find(const std::string& aName, int& aIndex) const {
    const auto found = FItemIndex.find(aName);
    if (found == FItemIndex.end()) {
        aIndex = -1;
        return false;
    }
    aIndex = found->second;
    return true;
}

bool TOIDValueList::FindAndCheckSuccess(const std::string& aName, int& aIndex) const {
    // True only when the key is present and the stored result is 0.
    return Find(aName, aIndex) && FInternalList[aIndex].value->snmpresult() == 0;
}

void TOIDValueList::checkIndex(int aIndex) const {
    if (aIndex < 0 || aIndex >= Count()) {
        throw std::out_of_range("TOIDValueList: index " + std::to_string(aIndex) +
                                " out of range 0.." + std::to_string(Count() - 1));
    }
}

TOIDValue* TOIDValueList::GetItem(int aIndex) const {
    checkIndex(aIndex);
    return FInternalList[aIndex].value;
}

void TOIDValueList::replaceSlot(int aIndex, TOIDValue* aValue, bool aOwned) {
    checkIndex(aIndex);
    const detail::TOIDValueSlot old = FInternalList[aIndex];
    unregisterKeysAt(aIndex);
    // The keys are dropped even when the same object is set again, and then registered anew, so
    // setting a renamed object at its own index re-keys it.
    if (old.value != aValue) {
        FInternalList[aIndex] = {nullptr, false};
        const bool owned = aOwned && !adoptHere(FInternalList, aValue);
        // Ownership of aValue goes to an earlier position that already holds it; otherwise this
        // slot owns it when aOwned is set.
        FInternalList[aIndex] = {aValue, owned};
        // The old object is freed unless it lives on at another position, which then owns it.
        if (old.owned && !adoptHere(FInternalList, old.value)) {
            delete old.value;
        }
    }
    // The keys come from aValue's current name and OID; emplace leaves a key that another slot
    // already holds pointing there.
    registerKeys(*aValue, aIndex);
}

void TOIDValueList::SetItem(int aIndex, TOIDValue* aValue) {
    if (aValue == nullptr) {
        throw std::invalid_argument("TOIDValueList: no value");
    }
    replaceSlot(aIndex, aValue, FOwnsObjects);
}

void TOIDValueList::SetItem(int aIndex, std::unique_ptr<TOIDValue> aValue) {
    if (!aValue) {
        throw std::invalid_argument("TOIDValueList: no value");
    }
    // Checking before release means a bad index throws while aValue still owns the object, which
    // then frees it.
    checkIndex(aIndex);
    replaceSlot(aIndex, aValue.release(), true);
}

TOIDValue* TOIDValueList::GetItemByName(const std::string& aName) const {
    int index = -1;
    if (!Find(aName, index)) {
        throw TOIDValueListException("Item not found");
    }
    return FInternalList[index].value;
}

void TOIDValueList::SetItemByName(const std::string& aName, TOIDValue* aValue) {
    int index = -1;
    if (!Find(aName, index)) {
        throw TOIDValueListException("Item not found");
    }
    SetItem(index, aValue);
}

int32_t TOIDValueList::TryGetItemByName(const std::string& aName, TOIDValue*& aRet) const {
    int index = -1;
    if (!Find(aName, index)) {
        // 2 signals a missing name and leaves aRet untouched; a found entry returns its own SNMP
        // result, 0 on success.
        return 2;
    }
    aRet = FInternalList[index].value;
    return aRet->snmpresult();
}

std::string TOIDValueList::GetValue(const std::string& aName) const {
    int index = -1;
    // Missing and failed entries both give empty text.
    if (!FindAndCheckSuccess(aName, index)) {
        return {};
    }
    return FInternalList[index].value->getStringOldSchool();
}

std::string TOIDValueList::CommaText() const {
    // E.g. "sysName=1.3.6.1.2.1.1.5.0, ifDescr.1=1.3.6.1.2.1.2.2.1.2.1", in slot order.
    std::string text;
    for (const auto& slot : FInternalList) {
        if (!text.empty()) {
            text += ", ";
        }
        text += slot.value->name() + "=" + slot.value->oid();
    }
    return text;
}

// --- TOIDValueVector -----------------------------------------------------------------------

TOIDValueVector::~TOIDValueVector() {
    Clear();
}

void TOIDValueVector::Clear() {
    std::vector<detail::TOIDValueSlot> items;
    items.swap(FItems);
    for (const auto& slot : items) {
        release(slot);
    }
}

// The list ends with no slots and no keys; each slot keeps its flag unless the vector already
// holds that object, in which case pushSlot moves ownership to the existing position.
void TOIDValueVector::ExtractFrom(TOIDValueList& aOIDvalues) {
    std::vector<detail::TOIDValueSlot> moved;
    moved.swap(aOIDvalues.FInternalList);
    aOIDvalues.FItemIndex.clear();
    for (const auto& slot : moved) {
        pushSlot(FItems, slot.value, slot.owned);
    }
}

// A clone is owned; otherwise the vector only refers to the object and its source keeps ownership.
// Unlike pushSlot, no ownership check is made here.
void TOIDValueVector::append(const detail::TOIDValueSlot& aSlot, bool aCloneItems) {
    if (aCloneItems) {
        FItems.push_back({aSlot.value->Clone().release(), true});
    } else {
        FItems.push_back({aSlot.value, false});
    }
}

void TOIDValueVector::add(const TOIDValueList& aoidvalues, bool aCloneItems) {
    for (const auto& slot : aoidvalues.FInternalList) {
        append(slot, aCloneItems);
    }
}

void TOIDValueVector::add(const TOIDValueVector& aoidvalues, bool aCloneItems) {
    // Iterating over a copy lets a vector be added to itself, since push_back may reallocate
    // FItems during the loop.
    const std::vector<detail::TOIDValueSlot> source = aoidvalues.FItems;
    for (const auto& slot : source) {
        append(slot, aCloneItems);
    }
}

TOIDValue* TOIDValueVector::add(std::unique_ptr<TOIDValue> aValue) {
    if (!aValue) {
        return nullptr;
    }
    // The vector takes ownership of the released object and returns it.
    FItems.push_back({aValue.release(), true});
    return FItems.back().value;
}

TOIDValue* TOIDValueVector::GetItem(int aIndex) const {
    if (aIndex < 0 || aIndex >= Count()) {
        throw std::out_of_range("TOIDValueVector: index " + std::to_string(aIndex) +
                                " out of range 0.." + std::to_string(Count() - 1));
    }
    return FItems[aIndex].value;
}

}  // namespace snmpwex
