// Property map: named settings and result tables that travel between the window, the checks
// and the SNMP client. Every value is text; typed access converts on the fly. Each property
// is a small table of strings, so one type holds a single setting, a list or a table.
//
// Keys are stored in lower case (ASCII letters only are folded). The map and every property
// carry their own reader-writer lock; GetItem never creates two properties for one key.
//
// Encrypted values (ppfEncrypted) are enciphered only in the XML form, see HalCipher.h for
// the cipher and the setting that holds its pass phrase.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <pugixml.hpp>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/HalStream.h"

namespace snmpwex {

class THalProperty;
template <class T>
class THalBasePropertyMap;
class THalPropertyMap;

// Every error of the property map (index out of bounds, text that is no number, malformed
// XML or wire data). The message is the full text callers show.
class THalPropertyException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum THalPropertyFlag : std::uint8_t {
    ppfEncrypted,
    ppfInherited,
    ppfEmpty,
    ppfDontSave,
    ppfRevert,
    ppfNotInBundle,
};
inline constexpr int kHalPropertyFlagCount = 6;

// Set of THalPropertyFlag; bit i stands for flag i (the wire form sends these bits).
class THalPropertyFlagSet {
  public:
    constexpr THalPropertyFlagSet() = default;
    constexpr THalPropertyFlagSet(std::initializer_list<THalPropertyFlag> aFlags) {
        for (auto f : aFlags)
            FBits |= Bit(f);
    }
    static constexpr THalPropertyFlagSet FromBits(std::uint32_t aBits) {
        THalPropertyFlagSet s;
        s.FBits = aBits & ((1u << kHalPropertyFlagCount) - 1);
        return s;
    }
    constexpr bool Contains(THalPropertyFlag f) const { return (FBits & Bit(f)) != 0; }
    constexpr void Include(THalPropertyFlag f) { FBits |= Bit(f); }
    constexpr void Exclude(THalPropertyFlag f) { FBits &= ~Bit(f); }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr std::uint32_t Bits() const { return FBits; }
    constexpr bool operator==(const THalPropertyFlagSet&) const = default;

  private:
    static constexpr std::uint32_t Bit(THalPropertyFlag f) { return 1u << static_cast<int>(f); }
    std::uint32_t FBits = 0;
};

// The flag's XML element name: its name without "ppf", in lower case ("dontsave").
std::string HalPropertyFlagName(THalPropertyFlag aFlag);

// A table of strings: FRowCount rows of exactly FColCount cells. Not locked on its own: the
// owning property's operations lock; code that reaches the list through DataList() or
// LookupList() runs unlocked.
class THalInternalList {
  public:
    explicit THalInternalList(THalProperty* aOwner = nullptr, std::int32_t aColCount = 1,
                              bool aIsLookupList = false);

    THalInternalList(const THalInternalList&) = delete;
    THalInternalList& operator=(const THalInternalList&) = delete;

    // Copies rows, columns and cells (not the owner, not the lookup flag); the change mark
    // is copied too.
    void AssignFrom(const THalInternalList& aSource);

    std::int32_t RowCount() const { return FRowCount; }
    std::int32_t ColCount() const { return FColCount; }
    bool Changed() const { return FFChanged; }
    void SetChanged(bool aValue) { FFChanged = aValue && !FIsLookupList; }
    bool IsLookupList() const { return FIsLookupList; }
    bool DebugEnabled() const { return FDebugEnabled; }
    void SetDebugEnabled(bool aValue) { FDebugEnabled = aValue; }
    THalProperty* Owner() const { return FOwner; }

    // Cell access. Reading any row of a list without rows gives "" (0, false); reading
    // column 1 of a one-column list first adds the second column. Writing row 0 or -1 of a
    // list without rows adds a row; writing column 1 of a one-column list adds a column.
    // Everything else outside the table raises THalPropertyException.
    std::string GetData(std::int32_t aRow, std::int32_t aCol);
    void SetData(std::int32_t aRow, std::int32_t aCol, std::string_view aValue);

    std::string GetValues(std::int32_t aRow) const;
    void SetValues(std::int32_t aRow, std::string_view aValue);
    // Column 1, or column 0 when the list has one column.
    std::string GetDescriptions(std::int32_t aRow) const;
    void SetDescriptions(std::int32_t aRow, std::string_view aValue);
    // "12 ms" -> 12, "1,000" -> 1000; raises for texts left without a number.
    std::int64_t GetIntegers(std::int32_t aRow) const;
    void SetIntegers(std::int32_t aRow, std::int64_t aValue);
    long double GetFloats(std::int32_t aRow) const;
    void SetFloats(std::int32_t aRow, long double aValue);
    // Rewrites "-1" and "true" to "1" and other non-true texts to "0".
    bool GetBooleans(std::int32_t aRow);
    void SetBooleans(std::int32_t aRow, bool aValue);
    // A whole row.
    std::vector<std::string> GetLine(std::int32_t aRow) const;
    void SetLine(std::int32_t aRow, const std::vector<std::string>& aCells);

    // Appends an empty row; returns its index.
    std::int32_t AddRow();
    void AddColumns(std::int32_t aCount);
    // Moves the following rows up; marks the list changed.
    void Delete(std::int32_t aRow);
    // Removes all rows, keeps the column count.
    void Clear();
    // Grows the table (never shrinks) so that it has at least the given size.
    void EnsureSize(std::int32_t aRows, std::int32_t aCols);
    // True when every cell is empty (also when there are no rows).
    bool AllCellsEmpty() const;

  private:
    friend class THalProperty;
    [[noreturn]] void Fail(std::string_view aWhat) const;
    std::string NamePart() const;
    void MarkUsed();
    void StoreCell(std::int32_t aRow, std::int32_t aCol, std::string_view aValue);
    // Applies the write rules (add a row, add a column) after checking that the write fits;
    // returns the row to write to.
    std::int32_t PrepareWrite(std::int32_t aRow, std::int32_t aCol, std::string_view aOp);
    void CheckReadRow(std::int32_t aRow, std::string_view aOp) const;

    std::vector<std::vector<std::string>> FData;
    std::int32_t FRowCount = 0;
    std::int32_t FColCount = 1;
    bool FFChanged = false;
    THalProperty* FOwner = nullptr;
    bool FIsLookupList = false;
    bool FDebugEnabled = false;
};

// One entry of the map: a value list, a lookup list of selectable rows, flags and the
// unused mark. All operations take the property's lock.
class THalProperty {
  public:
    THalProperty();
    // Deep copy of both lists, the flags and the unused mark.
    explicit THalProperty(const THalProperty& aSource);
    THalProperty& operator=(const THalProperty&) = delete;
    ~THalProperty();

    void Assign(const THalProperty& aSource);

    // Row 0.
    std::string AsString() const;
    void SetAsString(std::string_view aValue);
    std::string AsValue() const;
    void SetAsValue(std::string_view aValue);
    std::string AsDescription() const;
    void SetAsDescription(std::string_view aValue);
    std::int64_t AsInteger() const;
    void SetAsInteger(std::int64_t aValue);
    long double AsFloat() const;
    void SetAsFloat(long double aValue);
    bool AsBoolean();
    void SetAsBoolean(bool aValue);
    // The value as stored; SetAsPassword also marks the property ppfEncrypted so that the
    // XML form enciphers it.
    std::string AsPassword() const;
    void SetAsPassword(std::string_view aValue);
    // Two-column lists as a JSON object {column 0: column 1}.
    nlohmann::json AsJson() const;
    void SetAsJson(const nlohmann::json& aValue);

    // Per row (and cell for Data).
    std::string Strings(std::int32_t aRow) const;
    void SetStrings(std::int32_t aRow, std::string_view aValue);
    std::string Values(std::int32_t aRow) const;
    void SetValues(std::int32_t aRow, std::string_view aValue);
    std::string Descriptions(std::int32_t aRow) const;
    void SetDescriptions(std::int32_t aRow, std::string_view aValue);
    std::int64_t Integers(std::int32_t aRow) const;
    void SetIntegers(std::int32_t aRow, std::int64_t aValue);
    long double Floats(std::int32_t aRow) const;
    void SetFloats(std::int32_t aRow, long double aValue);
    bool Booleans(std::int32_t aRow);
    void SetBooleans(std::int32_t aRow, bool aValue);
    std::string Data(std::int32_t aRow, std::int32_t aCol);
    void SetData(std::int32_t aRow, std::int32_t aCol, std::string_view aValue);

    // Table shape. AddColumn(s) widen the value and the lookup list alike.
    std::int32_t AddRow();
    void AddColumn();
    void AddColumns(std::int32_t aCount);
    void DeleteRow(std::int32_t aRow);
    // Removes all rows of the value and the lookup list.
    void Clear();

    std::int32_t RowCount() const;
    std::int32_t ColCount() const;
    std::int32_t MaxRowNum() const { return RowCount() - 1; }
    std::int32_t MaxColNum() const { return ColCount() - 1; }

    // Unlocked access to the lists (see THalInternalList).
    THalInternalList& DataList() { return *FData; }
    const THalInternalList& DataList() const { return *FData; }
    THalInternalList& LookupList() { return *FLookup; }
    const THalInternalList& LookupList() const { return *FLookup; }

    bool HasNoData() const;
    bool IsSingleValue() const;
    bool IsEmpty() const { return FlagSet().Contains(ppfEmpty); }
    THalPropertyFlagSet FlagSet() const;
    void SetFlagSet(THalPropertyFlagSet aFlags);
    void IncludeFlag(THalPropertyFlag aFlag);
    void ExcludeFlag(THalPropertyFlag aFlag);
    bool Changed() const;
    void SetChanged(bool aValue);
    bool Unused() const;
    void SetUnused(bool aValue);
    bool DebugEnabled() const;
    void SetDebugEnabled(bool aValue);

    // Every row's value followed by "\n"; writing splits at line ends (CR, LF, CR LF).
    std::string Text() const;
    void SetText(std::string_view aText);

    // The key under which the map holds it (empty for a free-standing property).
    std::string Name() const;
    // The map that holds it through SetItem, or null.
    THalBasePropertyMap<THalProperty>* Owner() const;

    // XML form of the property in aNode (see THalPropertyMap). aProvider names an outside
    // cipher service; none is registered here, so the built-in cipher always runs.
    void LoadFromXML(const pugi::xml_node& aNode);
    void SaveToXML(pugi::xml_node aNode, std::string_view aProvider = {}) const;

    // Wire form: single-value byte, value (or both lists), flag bits.
    void IOWrite(THalStreamWriter& aStream) const;
    void IORead(THalStreamReader& aStream);
    std::int64_t IOSize() const;

  private:
    friend class THalInternalList;
    template <class T>
    friend class THalBasePropertyMap;
    friend class THalPropertyMap;

    void SetOwnerAndName(THalBasePropertyMap<THalProperty>* aOwner, std::string aName);
    bool HasNoDataUnlocked() const;
    bool IsSingleValueUnlocked() const;
    void ClearUnlocked();

    std::unique_ptr<THalInternalList> FData;
    std::unique_ptr<THalInternalList> FLookup;
    THalPropertyFlagSet FFlagSet;
    bool FUnused = true;
    bool FDebugEnabled = false;
    mutable std::shared_mutex FLock;
    THalBasePropertyMap<THalProperty>* FOwner = nullptr;
    std::string FName;
};

// The dictionary from lower-case key to property, with its lock and the bound position.
// The map owns its properties.
template <class T>
class THalBasePropertyMap {
  public:
    THalBasePropertyMap();
    virtual ~THalBasePropertyMap();
    THalBasePropertyMap(const THalBasePropertyMap&) = delete;
    THalBasePropertyMap& operator=(const THalBasePropertyMap&) = delete;

    // The property under the lower-cased name, created (empty, unused) when missing. The
    // reference stays valid until the entry is deleted, replaced or cleared.
    T& GetItem(std::string_view aName);
    T& operator[](std::string_view aName) { return GetItem(aName); }
    // Stores aProperty under the lower-cased name, freeing the one it replaces; the map
    // becomes its owner.
    T& SetItem(std::string_view aName, std::unique_ptr<T> aProperty);
    bool Exists(std::string_view aName) const;
    // Removes the key exactly as given (callers pass lower-case keys); missing keys are
    // ignored.
    void Delete(std::string_view aKey);
    void Clear();
    std::int32_t Count() const;
    // The i-th key and property in enumeration order (which carries no meaning).
    std::string GetNameByIndex(std::int32_t aIndex) const;
    T& GetProperties(std::int32_t aIndex) const;
    // All keys, in enumeration order.
    std::vector<std::string> Keys() const;

    // Binds the position integer, which stays owned by the caller.
    void InitPosition(std::int32_t* aAddress) { FPosition = aAddress; }
    // Reads 0 and ignores writes while no integer is bound.
    std::int32_t Position() const { return FPosition ? *FPosition : 0; }
    void SetPosition(std::int32_t aValue) {
        if (FPosition)
            *FPosition = aValue;
    }

    // After this the map takes no map lock (the properties keep theirs).
    void DisableInternalLocking() { FLockingEnabled = false; }
    bool LockingEnabled() const { return FLockingEnabled; }
    std::int32_t InternalFlag() const { return FInternalFlag; }
    void SetInternalFlag(std::int32_t aValue) { FInternalFlag = aValue; }
    bool DebugEnabled() const { return FDebugEnabled; }
    void SetDebugEnabled(bool aValue) { FDebugEnabled = aValue; }

    static std::string LowerKey(std::string_view aName);

  protected:
    using TDict = std::unordered_map<std::string, std::unique_ptr<T>>;

    // RAII guards that honour DisableInternalLocking.
    class TReadGuard {
      public:
        explicit TReadGuard(const THalBasePropertyMap& aMap);
        ~TReadGuard();
        TReadGuard(const TReadGuard&) = delete;
        TReadGuard& operator=(const TReadGuard&) = delete;

      private:
        const THalBasePropertyMap& FMap;
        bool FLocked;
    };
    class TWriteGuard {
      public:
        explicit TWriteGuard(THalBasePropertyMap& aMap);
        ~TWriteGuard();
        TWriteGuard(const TWriteGuard&) = delete;
        TWriteGuard& operator=(const TWriteGuard&) = delete;

      private:
        THalBasePropertyMap& FMap;
        bool FLocked;
    };

    // Unlocked helpers for derived maps that already hold the lock.
    T& SetItemUnlocked(std::string key, std::unique_ptr<T> aProperty);
    void ClearUnlocked();
    typename TDict::const_iterator IteratorAt(std::int32_t aIndex, std::string_view aOp) const;
    virtual std::string ClassName() const { return "THalBasePropertyMap"; }

    TDict FData;
    mutable std::shared_mutex FLock;
    bool FLockingEnabled = true;
    std::int32_t FInternalFlag = 0;
    bool FDebugEnabled = false;
    std::int32_t* FPosition = nullptr;
    std::uint8_t FClearCounter = 0;
    std::uint8_t FDeleteCounter = 0;
};

extern template class THalBasePropertyMap<THalProperty>;

class THalPropertyMap : public THalBasePropertyMap<THalProperty> {
  public:
    THalPropertyMap() = default;

    // Clear, then a deep copy of every entry of aSource.
    void Assign(const THalPropertyMap& aSource);
    // Deep copy of every entry of aSource, replacing entries with the same key.
    void Merge(const THalPropertyMap& aSource);
    // Deep copy into aTarget of every used, not inherited entry whose key aTarget lacks.
    // Raises when aTarget is null.
    void CopyNonInheritedTo(THalPropertyMap* aTarget) const;

    // True when any property's value list is marked changed.
    bool Changed() const;
    void SetUnchanged();
    // "key:value" per changed property joined by " | "; encrypted values show "*********".
    std::string GetChanges() const;

    // XML: one child element per entry, named by its key. Saving leaves out unused entries,
    // entries without data, ppfDontSave, keys in aSkipList (any letter case), empty keys and,
    // for the provider "Mask", ppfNotInBundle. Loading clears the map first. Parse documents
    // with pugi::parse_ws_pcdata_single (on top of the defaults) so that values made of
    // blanks only survive the round trip.
    void LoadFromXml(const pugi::xml_node& aNode);
    void SaveToXml(pugi::xml_node aNode, const std::vector<std::string>& aSkipList = {},
                   std::string_view aProvider = {}) const;

    // Wire form: entry count, then key and property per entry. IORead clears the map first.
    void IOWrite(THalStreamWriter& aStream) const;
    void IORead(THalStreamReader& aStream);
    // At least the number of bytes IOWrite produces.
    std::int64_t IOSize() const;

  protected:
    std::string ClassName() const override { return "THalPropertyMap"; }
};

}  // namespace snmpwex
