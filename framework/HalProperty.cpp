/*
 * Keeps named settings as small text tables and stores them as XML or as a binary stream.
 * THalInternalList holds rows of text cells, grows by fixed rules on writes and marks itself
 * changed on real changes. THalProperty pairs a data list with a lookup list under one
 * shared_mutex and reads or writes typed values through cell [0][0]. THalBasePropertyMap owns
 * properties by lowered name with optional locking, and THalPropertyMap copies, merges, reports
 * changes and loads or saves whole maps. Every load builds its result aside and swaps it in under
 * the write lock.
 */
#include "framework/HalProperty.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "framework/HalCipher.h"
#include "framework/TextLines.h"
#include "values/TextCase.h"
#include "values/TextTrim.h"

namespace snmpwex {

namespace {

// Limits for tables read from outside (XML attributes, wire counts): a cell index beyond them
// is treated as a malformed document rather than an allocation request.
constexpr std::int32_t kMaxLoadRows = 1 << 20;
constexpr std::int32_t kMaxLoadCols = 1 << 12;
// A table read from XML is filled from row 0 and column 0 up to the highest indexes its cells
// name. A document lists the cells it holds (a saved table leaves out only empty ones), so a
// table far larger than its cells is a crafted one that would only fill memory: it may have at
// most this many cells per listed cell, plus kLoadCellAllowance (the rule OID library files are
// held to).
constexpr std::int64_t kLoadCellsPerListedCell = 4;
constexpr std::int64_t kLoadCellAllowance = 4096;

constexpr const char* kListClass = "THalInternalList";
constexpr const char* kPropertyClass = "THalProperty";
// Shown instead of an encrypted value by GetChanges.
constexpr const char* kMaskedValue = "*********";
// A single encrypted text equal to this is loaded as it is, not deciphered.
constexpr const char* kUndecipheredMark = "*****";

// The index with the highest valid index in parentheses: index 5 of a three-row list gives "5(2)",
// and any index of an empty list gives "n(-1)".
std::string IndexText(std::int32_t aIndex, std::int32_t aHighest) {
    return std::to_string(aIndex) + "(" + std::to_string(aHighest) + ")";
}

// Integer reading: the first integer of the text, an optional sign directly before its
// first digit and the digits that follow without a break; whatever comes after it is ignored,
// so "12 ms" is 12, "1.5" is 1 and "0x1F" is 0. Digits behind another character are never
// joined to it ("1,000" is 1). Text before the number is skipped ("port 0161" is 161), which
// keeps every text that once read as a number readable. No digit at all, or a number beyond
// 64 bits, gives nullopt.
std::optional<std::int64_t> ParseLeadingInteger(std::string_view aText) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t first = 0;
    while (first < aText.size() && !isDigit(aText[first]))
        ++first;
    if (first == aText.size())
        return std::nullopt;
    std::size_t last = first;
    while (last < aText.size() && isDigit(aText[last]))
        ++last;
    // Only a "-" touching the first digit counts, so "x-12" is -12 while "- 12" is 12.
    const bool negative = first > 0 && aText[first - 1] == '-';
    // The sign goes into the parsed text so that the most negative value still fits.
    const std::size_t begin = negative ? first - 1 : first;
    std::int64_t v = 0;
    const char* end = aText.data() + last;
    auto [ptr, ec] = std::from_chars(aText.data() + begin, end, v);
    // A value beyond 64 bits makes from_chars report out of range, which gives nullopt rather than
    // a clipped number.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return v;
}

// What FormatFloat writes for the values without digits.
constexpr std::string_view kNaNText = "NAN";
constexpr std::string_view kInfText = "INF";

// Float reading with "." as decimal separator and an optional exponent; blanks around the
// number are allowed, thousands separators and hex forms are not. Of the values without
// digits exactly the texts that FormatFloat writes ("NAN", "INF", "-INF") are read.
std::optional<long double> ParseFloatText(std::string_view aText) {
    aText = TrimText(aText, TBlankSet::SpaceOrTab);
    if (aText == kNaNText)
        return std::numeric_limits<long double>::quiet_NaN();
    if (aText == kInfText)
        return std::numeric_limits<long double>::infinity();
    // Only "-INF" is read with a sign; "+INF" and "-NAN" fall through to the digit check and fail.
    if (aText.size() == kInfText.size() + 1 && aText.front() == '-' && aText.substr(1) == kInfText)
        return -std::numeric_limits<long double>::infinity();
    bool negative = false;
    // The sign is taken off here because from_chars rejects a leading "+"; it is put back on the
    // result.
    if (!aText.empty() && (aText.front() == '+' || aText.front() == '-')) {
        negative = aText.front() == '-';
        aText.remove_prefix(1);
    }
    // The first character must be a digit or ".", so "e5" is rejected.
    if (aText.empty() || !(aText.front() == '.' || (aText.front() >= '0' && aText.front() <= '9')))
        return std::nullopt;
    for (char c : aText)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
            return std::nullopt;
    long double v = 0;
    const char* end = aText.data() + aText.size();
    // The whole text must parse: "1.2.3" or "1e" stops early and gives nullopt.
    auto [ptr, ec] = std::from_chars(aText.data(), end, v, std::chars_format::general);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return negative ? -v : v;
}

// Up to 15 significant digits, "." as decimal separator, fixed notation while the value has at
// most 15 integer digits and is not below 1E-5, else "1.5E20" / "1E-7".
std::string FormatFloat(long double aValue) {
    if (std::isnan(aValue))
        return std::string(kNaNText);
    if (std::isinf(aValue))
        return aValue < 0 ? "-" + std::string(kInfText) : std::string(kInfText);
    if (aValue == 0)
        return "0";
    char buf[64];
    // "%.14Le" gives one digit before the point and 14 after, which is 15 significant digits,
    // followed by the exponent after "e"; the parts are taken apart below.
    std::snprintf(buf, sizeof buf, "%.14Le", aValue);
    std::string_view s(buf);
    std::string result;
    if (s.front() == '-') {
        result += '-';
        s.remove_prefix(1);
    }
    const auto ePos = s.find('e');
    std::string digits;
    for (char c : s.substr(0, ePos))
        if (c != '.')
            digits += c;
    int exponent = 0;
    std::from_chars(s.data() + ePos + (s[ePos + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
    // Trailing zeros are dropped, so 1234.5 leaves digits "12345" with exponent 3.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    // 1.5E20 has exponent 20 and 1E-6 has exponent -6, so both are written in E form; 1E-5 still
    // gives "0.00001".
    if (exponent >= 15 || exponent < -5) {
        result += digits[0];
        if (digits.size() > 1)
            result += "." + digits.substr(1);
        result += "E" + std::to_string(exponent);
    } else if (exponent >= 0) {
        // For 1234.5 there are 4 integer digits, so the result is "1234" + "." + "5"; 100 gives
        // digits "1", padded to "100".
        const auto intDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            result += digits + std::string(intDigits - digits.size(), '0');
        } else {
            result += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
        }
    } else {
        // 0.00012 has exponent -4, so three zeros follow "0.", then "12".
        result += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    return result;
}

// A NUL would end the message text early; it is shown as "\0".
std::string ShowNul(std::string_view aText) {
    std::string out;
    for (char c : aText)
        out += c == '\0' ? std::string("\\0") : std::string(1, c);
    return out;
}

// The Boolean a text means, and the text a read rewrites it to (nullopt: left as it is).
struct TBoolReading {
    bool value;
    std::optional<std::string_view> rewrite;
};

// Examples: "0" is false; "-1" and "True" are true and rewritten to "1"; "5" or "5 s" are true and
// kept; "", "false" and "-5" are false and rewritten to "0".
TBoolReading ReadBoolean(std::string_view aText) {
    if (aText == "0")
        return {false, std::nullopt};
    if (aText == "-1")
        return {true, "1"};
    const auto n = ParseLeadingInteger(aText);
    if (n && *n > 0)
        return {true, std::nullopt};
    if (EqualsNoCase(aText, "true"))
        return {true, "1"};
    return {false, "0"};
}

// Counts 8 bytes for the row and column counts and, for each cell, 4 bytes plus 2 per UTF-16 unit
// of its text.
std::int64_t ListWireSize(const std::vector<std::vector<std::string>>& aRows) {
    std::int64_t size = 8;
    for (const auto& row : aRows)
        for (const auto& cell : row)
            size += 4 + 2 * static_cast<std::int64_t>(Utf16Length(cell));
    return size;
}

// Reads a "row"/"col" attribute: missing or not a number counts as 0.
std::int64_t CellIndexAttribute(const pugi::xml_node& aCell, const char* aName) {
    const pugi::xml_attribute attr = aCell.attribute(aName);
    if (!attr)
        return 0;
    std::string_view text = attr.value();
    std::int64_t v = 0;
    // A "+" or blank before the digits, or anything after them, makes the attribute 0; a negative
    // number stays negative, and the caller rejects it.
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size())
        return 0;
    return v;
}

}  // namespace

// These names are written as flag elements and matched, ignoring case, when flags are read back; a
// value outside the enum gives an empty name.
std::string HalPropertyFlagName(THalPropertyFlag aFlag) {
    switch (aFlag) {
        case ppfEncrypted:
            return "encrypted";
        case ppfInherited:
            return "inherited";
        case ppfEmpty:
            return "empty";
        case ppfDontSave:
            return "dontsave";
        case ppfRevert:
            return "revert";
        case ppfNotInBundle:
            return "notinbundle";
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// THalInternalList

THalInternalList::THalInternalList(THalProperty* aOwner, std::int32_t aColCount, bool aIsLookupList)
    : FColCount(std::max<std::int32_t>(aColCount, 0)),
      FOwner(aOwner),
      FIsLookupList(aIsLookupList) {}

// Copies the cells and the shape only; the owner, list kind and debug setting stay. A lookup list
// never takes over the changed mark.
void THalInternalList::AssignFrom(const THalInternalList& aSource) {
    if (&aSource == this)
        return;
    FData = aSource.FData;
    FRowCount = aSource.FRowCount;
    FColCount = aSource.FColCount;
    FFChanged = aSource.FFChanged && !FIsLookupList;
}

// A list's messages name the property only when that property sits in a map.
std::string THalInternalList::NamePart() const {
    if (FOwner && FOwner->FOwner)
        return "Property \"" + FOwner->FName + "\": ";
    return {};
}

void THalInternalList::Fail(std::string_view aWhat) const {
    throw THalPropertyException(NamePart() + kListClass + std::string(aWhat));
}

// Every write, even one that stores the same text, clears the owning property's Unused mark, so
// the property counts as used.
void THalInternalList::MarkUsed() {
    if (FOwner)
        FOwner->FUnused = false;
}

// Precondition: the row and column exist. The changed mark is set only when the text differs, and
// never on a lookup list.
void THalInternalList::StoreCell(std::int32_t aRow, std::int32_t aCol, std::string_view aValue) {
    MarkUsed();
    std::string& cell = FData[static_cast<std::size_t>(aRow)][static_cast<std::size_t>(aCol)];
    if (cell == aValue)
        return;
    cell.assign(aValue);
    if (!FIsLookupList)
        FFChanged = true;
}

// Writing grows a list in two cases only: an empty list gets its first row when row 0 or -1 is
// written, and a one-column list gets a second column when column 1 is written. Both checks run
// before anything grows, so a rejected write leaves the shape as it was. Example: SetValues(-1,
// "x") on an empty list writes row 0, and SetValues(3, "x") fails with "3(-1)".
std::int32_t THalInternalList::PrepareWrite(std::int32_t aRow, std::int32_t aCol,
                                            std::string_view aOp) {
    const bool addRow = FRowCount == 0 && (aRow == 0 || aRow == -1);
    if (addRow)
        aRow = 0;
    const bool addCol = aCol == 1 && FColCount == 1;
    const std::int32_t rows = addRow ? 1 : FRowCount;
    const std::int32_t cols = addCol ? 2 : FColCount;
    if (aRow < 0 || aRow >= rows)
        Fail(std::string(aOp) + IndexText(aRow, FRowCount - 1));
    if (aCol < 0 || aCol >= cols)
        Fail(".SetData: Col index out of bounds: " + IndexText(aCol, FColCount - 1));
    if (addRow)
        FData.emplace_back(static_cast<std::size_t>(FColCount)), FRowCount = 1;
    if (addCol) {
        for (auto& row : FData)
            row.resize(2);
        FColCount = 2;
    }
    return aRow;
}

void THalInternalList::CheckReadRow(std::int32_t aRow, std::string_view aOp) const {
    if (aRow < 0 || aRow >= FRowCount)
        Fail(std::string(aOp) + IndexText(aRow, FRowCount - 1));
}

// Reading column 1 of a one-column list widens it to two columns even though nothing is written.
// An empty list gives an empty text for any indexes.
std::string THalInternalList::GetData(std::int32_t aRow, std::int32_t aCol) {
    if (aCol == 1 && FColCount == 1) {
        for (auto& row : FData)
            row.resize(2);
        FColCount = 2;
    }
    if (FRowCount == 0)
        return {};
    CheckReadRow(aRow, ".GetData: Row index out of bounds: ");
    if (aCol < 0 || aCol >= FColCount) {
        // The error text carries cell [0][0] as a hint to which list failed.
        const std::string first = FColCount > 0 ? FData[0][0] : std::string();
        Fail(".GetData: Col index out of bounds: " + std::to_string(aCol) + "(" +
             std::to_string(FColCount - 1) + "-" + first + ")");
    }
    return FData[static_cast<std::size_t>(aRow)][static_cast<std::size_t>(aCol)];
}

void THalInternalList::SetData(std::int32_t aRow, std::int32_t aCol, std::string_view aValue) {
    aRow = PrepareWrite(aRow, aCol, ".SetData: Row index out of bounds: ");
    StoreCell(aRow, aCol, aValue);
}

// An empty list, or a list without columns, gives an empty text for any row instead of failing.
std::string THalInternalList::GetValues(std::int32_t aRow) const {
    if (FRowCount == 0)
        return {};
    CheckReadRow(aRow, ".GetValues: List index out of bounds: ");
    if (FColCount == 0)
        return {};
    return FData[static_cast<std::size_t>(aRow)][0];
}

void THalInternalList::SetValues(std::int32_t aRow, std::string_view aValue) {
    aRow = PrepareWrite(aRow, 0, ".SetValues: List index out of bounds: ");
    StoreCell(aRow, 0, aValue);
}

// Returns column 1 when it exists, else column 0, so a one-column list returns its value as the
// description.
std::string THalInternalList::GetDescriptions(std::int32_t aRow) const {
    if (FRowCount == 0)
        return {};
    CheckReadRow(aRow, ".GetDescriptions: List index out of bounds: ");
    if (FColCount == 0)
        return {};
    return FData[static_cast<std::size_t>(aRow)][FColCount > 1 ? 1 : 0];
}

void THalInternalList::SetDescriptions(std::int32_t aRow, std::string_view aValue) {
    aRow = PrepareWrite(aRow, 1, ".SetDescriptions: List index out of bounds: ");
    StoreCell(aRow, 1, aValue);
}

// Empty text is 0. Otherwise the leading-integer rules apply, so "12 ms" gives 12, and a text
// without any digit fails.
std::int64_t THalInternalList::GetIntegers(std::int32_t aRow) const {
    const std::string text = GetValues(aRow);
    if (text.empty())
        return 0;
    const auto v = ParseLeadingInteger(text);
    if (!v)
        Fail(".GetIntegers: Invalid integer value: \"" + text + "\"");
    return *v;
}

void THalInternalList::SetIntegers(std::int32_t aRow, std::int64_t aValue) {
    SetValues(aRow, std::to_string(aValue));
}

// Empty text is 0, while "1,5" and "0x10" fail.
long double THalInternalList::GetFloats(std::int32_t aRow) const {
    const std::string text = GetValues(aRow);
    if (text.empty())
        return 0;
    const auto v = ParseFloatText(text);
    if (!v)
        Fail(".GetFloats: Invalid float value: \"" + text + "\"");
    return *v;
}

void THalInternalList::SetFloats(std::int32_t aRow, long double aValue) {
    SetValues(aRow, FormatFloat(aValue));
}

// Not const because reading normalizes the stored text: "true" becomes "1", and since the text
// changed, the list is marked changed.
bool THalInternalList::GetBooleans(std::int32_t aRow) {
    if (FRowCount == 0)
        return false;
    CheckReadRow(aRow, ".GetValues: List index out of bounds: ");
    if (FColCount == 0)
        return false;
    const TBoolReading r = ReadBoolean(FData[static_cast<std::size_t>(aRow)][0]);
    if (r.rewrite)
        StoreCell(aRow, 0, *r.rewrite);
    return r.value;
}

// A stored text that already means aValue is kept, so "5" stays for true and no change is marked;
// an empty cell is always written.
void THalInternalList::SetBooleans(std::int32_t aRow, bool aValue) {
    aRow = PrepareWrite(aRow, 0, ".SetBooleans: List index out of bounds: ");
    const std::string& current = FData[static_cast<std::size_t>(aRow)][0];
    if (!current.empty() && ReadBoolean(current).value == aValue) {
        MarkUsed();
        return;
    }
    StoreCell(aRow, 0, aValue ? "1" : "0");
}

// An empty list gives one empty text per column instead of failing.
std::vector<std::string> THalInternalList::GetLine(std::int32_t aRow) const {
    if (FRowCount == 0)
        return std::vector<std::string>(static_cast<std::size_t>(FColCount));
    CheckReadRow(aRow, ".GetLine: Line index out of bounds: ");
    return FData[static_cast<std::size_t>(aRow)];
}

// Widens the list to the line's length; a shorter line leaves the remaining cells as they were.
void THalInternalList::SetLine(std::int32_t aRow, const std::vector<std::string>& aCells) {
    aRow = PrepareWrite(aRow, 0, ".SetLine: Line index out of bounds: ");
    EnsureSize(0, static_cast<std::int32_t>(aCells.size()));
    for (std::size_t c = 0; c < aCells.size(); ++c)
        StoreCell(aRow, static_cast<std::int32_t>(c), aCells[c]);
    MarkUsed();
}

// Returns the new row's index. The row's empty cells do not mark the list changed, but storing
// into them later does.
std::int32_t THalInternalList::AddRow() {
    FData.emplace_back(static_cast<std::size_t>(FColCount));
    MarkUsed();
    return FRowCount++;
}

// A count of zero or less changes nothing.
void THalInternalList::AddColumns(std::int32_t aCount) {
    if (aCount <= 0)
        return;
    FColCount += aCount;
    for (auto& row : FData)
        row.resize(static_cast<std::size_t>(FColCount));
    MarkUsed();
}

void THalInternalList::Delete(std::int32_t aRow) {
    if (aRow < 0 || aRow >= FRowCount)
        Fail(".Delete: index out of bounds (" + std::to_string(FRowCount - 1) + ")");
    FData.erase(FData.begin() + aRow);
    --FRowCount;
    if (!FIsLookupList)
        FFChanged = true;
    MarkUsed();
}

// The rows go and the column count stays; an already empty list is not marked changed.
void THalInternalList::Clear() {
    if (FRowCount > 0 && !FIsLookupList)
        FFChanged = true;
    FData.clear();
    FRowCount = 0;
}

// Only grows, never shrinks, and marks nothing; it is used to fill lists that are swapped in
// later.
void THalInternalList::EnsureSize(std::int32_t aRows, std::int32_t aCols) {
    if (aCols > FColCount) {
        FColCount = aCols;
        for (auto& row : FData)
            row.resize(static_cast<std::size_t>(FColCount));
    }
    while (FRowCount < aRows) {
        FData.emplace_back(static_cast<std::size_t>(FColCount));
        ++FRowCount;
    }
}

// Also true for a list without rows.
bool THalInternalList::AllCellsEmpty() const {
    for (const auto& row : FData)
        for (const auto& cell : row)
            if (!cell.empty())
                return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// THalProperty

using TReadLock = std::shared_lock<std::shared_mutex>;
using TWriteLock = std::unique_lock<std::shared_mutex>;

// Both lists start with one column; the lookup list never marks changes.
THalProperty::THalProperty()
    : FData(std::make_unique<THalInternalList>(this, 1, false)),
      FLookup(std::make_unique<THalInternalList>(this, 1, true)) {}

// The name, owner and debug setting are not copied, so a copy has an empty name and no owner until
// they are set.
THalProperty::THalProperty(const THalProperty& aSource) : THalProperty() {
    TReadLock lock(aSource.FLock);
    FData->AssignFrom(*aSource.FData);
    FLookup->AssignFrom(*aSource.FLookup);
    FFlagSet = aSource.FFlagSet;
    FUnused = aSource.FUnused;
}

THalProperty::~THalProperty() = default;

// This property's name and owner stay.
void THalProperty::Assign(const THalProperty& aSource) {
    if (&aSource == this)
        return;
    // Copy out under the source's lock first, so that two properties assigned to each other
    // from two threads never wait on each other.
    const THalProperty copy(aSource);
    TWriteLock lock(FLock);
    FData->AssignFrom(*copy.FData);
    FLookup->AssignFrom(*copy.FLookup);
    FFlagSet = copy.FFlagSet;
    FUnused = copy.FUnused;
}

std::string THalProperty::AsString() const {
    TReadLock lock(FLock);
    return FData->GetValues(0);
}

// The list is cleared first, so the property holds one row; the lookup list and the column count
// stay. Clearing a list that has rows marks it changed, so setting the same value again still
// counts as a change.
void THalProperty::SetAsString(std::string_view aValue) {
    TWriteLock lock(FLock);
    FData->Clear();
    FData->SetValues(0, aValue);
}

std::string THalProperty::AsValue() const {
    return AsString();
}
void THalProperty::SetAsValue(std::string_view aValue) {
    SetAsString(aValue);
}

// Column 1 of row 0, or the value itself when there is only one column.
std::string THalProperty::AsDescription() const {
    TReadLock lock(FLock);
    return FData->GetDescriptions(0);
}

// Unlike the value setters, this does not clear, so other rows stay; a one-column list grows a
// second column.
void THalProperty::SetAsDescription(std::string_view aValue) {
    TWriteLock lock(FLock);
    FData->SetDescriptions(0, aValue);
}

std::int64_t THalProperty::AsInteger() const {
    TReadLock lock(FLock);
    return FData->GetIntegers(0);
}

void THalProperty::SetAsInteger(std::int64_t aValue) {
    TWriteLock lock(FLock);
    FData->Clear();
    FData->SetIntegers(0, aValue);
}

long double THalProperty::AsFloat() const {
    TReadLock lock(FLock);
    return FData->GetFloats(0);
}

void THalProperty::SetAsFloat(long double aValue) {
    TWriteLock lock(FLock);
    FData->Clear();
    FData->SetFloats(0, aValue);
}

bool THalProperty::AsBoolean() {
    return Booleans(0);
}

void THalProperty::SetAsBoolean(bool aValue) {
    TWriteLock lock(FLock);
    FData->Clear();
    FData->SetBooleans(0, aValue);
}

// The plain text; it is enciphered only when saved as XML.
std::string THalProperty::AsPassword() const {
    return AsString();
}

// The encrypted flag is what makes SaveToXML encipher the cells.
void THalProperty::SetAsPassword(std::string_view aValue) {
    TWriteLock lock(FLock);
    FFlagSet.Include(ppfEncrypted);
    FUnused = false;
    FData->Clear();
    FData->SetValues(0, aValue);
}

// Column 0 gives the names and column 1 the values, always as JSON strings. A later row with the
// same name overwrites an earlier one, and no rows give an empty object.
nlohmann::json THalProperty::AsJson() const {
    TReadLock lock(FLock);
    nlohmann::json result = nlohmann::json::object();
    if (FData->FRowCount == 0)
        return result;
    if (FData->FColCount != 2)
        throw THalPropertyException("GetAsJson only implemented for simple dictionary");
    for (const auto& row : FData->FData)
        result[row[0]] = row[1];
    return result;
}

// The type check comes before the lock, so a wrong argument changes nothing. Non-string members
// are stored as their JSON text (5 becomes "5", true becomes "true"), and columns beyond two stay.
void THalProperty::SetAsJson(const nlohmann::json& aValue) {
    if (!aValue.is_object())
        throw THalPropertyException(std::string(kPropertyClass) +
                                    ".SetAsJson: a JSON object is required");
    TWriteLock lock(FLock);
    FData->Clear();
    if (FData->FColCount < 2)
        FData->EnsureSize(0, 2);
    FUnused = false;
    for (const auto& [name, value] : aValue.items()) {
        const std::int32_t row = FData->AddRow();
        FData->StoreCell(row, 0, name);
        FData->StoreCell(row, 1, value.is_string() ? value.get<std::string>() : value.dump());
    }
}

std::string THalProperty::Strings(std::int32_t aRow) const {
    return Values(aRow);
}
void THalProperty::SetStrings(std::int32_t aRow, std::string_view aValue) {
    SetValues(aRow, aValue);
}

std::string THalProperty::Values(std::int32_t aRow) const {
    TReadLock lock(FLock);
    return FData->GetValues(aRow);
}

void THalProperty::SetValues(std::int32_t aRow, std::string_view aValue) {
    TWriteLock lock(FLock);
    FData->SetValues(aRow, aValue);
}

std::string THalProperty::Descriptions(std::int32_t aRow) const {
    TReadLock lock(FLock);
    return FData->GetDescriptions(aRow);
}

void THalProperty::SetDescriptions(std::int32_t aRow, std::string_view aValue) {
    TWriteLock lock(FLock);
    FData->SetDescriptions(aRow, aValue);
}

std::int64_t THalProperty::Integers(std::int32_t aRow) const {
    TReadLock lock(FLock);
    return FData->GetIntegers(aRow);
}

void THalProperty::SetIntegers(std::int32_t aRow, std::int64_t aValue) {
    TWriteLock lock(FLock);
    FData->SetIntegers(aRow, aValue);
}

long double THalProperty::Floats(std::int32_t aRow) const {
    TReadLock lock(FLock);
    return FData->GetFloats(aRow);
}

void THalProperty::SetFloats(std::int32_t aRow, long double aValue) {
    TWriteLock lock(FLock);
    FData->SetFloats(aRow, aValue);
}

bool THalProperty::Booleans(std::int32_t aRow) {
    // Reading may rewrite the text ("true" -> "1"), so it takes the lock for writing.
    TWriteLock lock(FLock);
    return FData->GetBooleans(aRow);
}

void THalProperty::SetBooleans(std::int32_t aRow, bool aValue) {
    TWriteLock lock(FLock);
    FData->SetBooleans(aRow, aValue);
}

std::string THalProperty::Data(std::int32_t aRow, std::int32_t aCol) {
    {
        TReadLock lock(FLock);
        // Every other read is served under the read lock.
        if (!(aCol == 1 && FData->FColCount == 1))
            return FData->GetData(aRow, aCol);
    }
    // Reading column 1 of a one-column table widens it: that is a change of shape.
    TWriteLock lock(FLock);
    return FData->GetData(aRow, aCol);
}

void THalProperty::SetData(std::int32_t aRow, std::int32_t aCol, std::string_view aValue) {
    TWriteLock lock(FLock);
    FData->SetData(aRow, aCol, aValue);
}

std::int32_t THalProperty::AddRow() {
    TWriteLock lock(FLock);
    return FData->AddRow();
}

void THalProperty::AddColumn() {
    AddColumns(1);
}

// Both lists grow together, so the lookup list keeps the data list's width.
void THalProperty::AddColumns(std::int32_t aCount) {
    TWriteLock lock(FLock);
    FData->AddColumns(aCount);
    FLookup->AddColumns(aCount);
}

void THalProperty::DeleteRow(std::int32_t aRow) {
    TWriteLock lock(FLock);
    FData->Delete(aRow);
}

// The caller holds the write lock.
void THalProperty::ClearUnlocked() {
    FData->Clear();
    FLookup->Clear();
}

void THalProperty::Clear() {
    TWriteLock lock(FLock);
    ClearUnlocked();
}

std::int32_t THalProperty::RowCount() const {
    TReadLock lock(FLock);
    return FData->FRowCount;
}

std::int32_t THalProperty::ColCount() const {
    TReadLock lock(FLock);
    return FData->FColCount;
}

// An unused property has no data whatever its cells hold. Any flag counts as data even when every
// cell is empty, so a property that only carries flags is still saved.
bool THalProperty::HasNoDataUnlocked() const {
    if (FUnused)
        return true;
    if (!FFlagSet.Empty())
        return false;
    return FData->AllCellsEmpty();
}

bool THalProperty::HasNoData() const {
    TReadLock lock(FLock);
    return HasNoDataUnlocked();
}

// Exactly one row, at most one column and no lookup rows; only then does IOWrite use the compact
// form.
bool THalProperty::IsSingleValueUnlocked() const {
    return FData->FRowCount == 1 && FData->FColCount <= 1 && FLookup->FRowCount == 0;
}

bool THalProperty::IsSingleValue() const {
    TReadLock lock(FLock);
    return IsSingleValueUnlocked();
}

THalPropertyFlagSet THalProperty::FlagSet() const {
    TReadLock lock(FLock);
    return FFlagSet;
}

void THalProperty::SetFlagSet(THalPropertyFlagSet aFlags) {
    TWriteLock lock(FLock);
    FFlagSet = aFlags;
    FUnused = false;
}

void THalProperty::IncludeFlag(THalPropertyFlag aFlag) {
    TWriteLock lock(FLock);
    FFlagSet.Include(aFlag);
    FUnused = false;
}

void THalProperty::ExcludeFlag(THalPropertyFlag aFlag) {
    TWriteLock lock(FLock);
    FFlagSet.Exclude(aFlag);
    FUnused = false;
}

bool THalProperty::Changed() const {
    TReadLock lock(FLock);
    return FData->FFChanged;
}

// Only the data list carries the changed mark.
void THalProperty::SetChanged(bool aValue) {
    TWriteLock lock(FLock);
    FData->SetChanged(aValue);
}

bool THalProperty::Unused() const {
    TReadLock lock(FLock);
    return FUnused;
}

void THalProperty::SetUnused(bool aValue) {
    TWriteLock lock(FLock);
    FUnused = aValue;
}

bool THalProperty::DebugEnabled() const {
    TReadLock lock(FLock);
    return FDebugEnabled;
}

void THalProperty::SetDebugEnabled(bool aValue) {
    TWriteLock lock(FLock);
    FDebugEnabled = aValue;
    FData->SetDebugEnabled(aValue);
    FLookup->SetDebugEnabled(aValue);
}

// Column 0 of each row followed by "\n": rows "a" and "b" give "a\nb\n", and no rows give an empty
// text.
std::string THalProperty::Text() const {
    TReadLock lock(FLock);
    std::string text;
    for (std::int32_t r = 0; r < FData->FRowCount; ++r)
        text += FData->GetValues(r) + "\n";
    return text;
}

// The lines are split before locking. With the same number of lines the rows are overwritten in
// place, so only lines that differ mark a change. With a different number the property is rebuilt,
// which also empties the lookup list.
void THalProperty::SetText(std::string_view aText) {
    const std::vector<std::string_view> lines = SplitLineViews(aText);

    TWriteLock lock(FLock);
    FUnused = false;
    if (static_cast<std::size_t>(FData->FRowCount) != lines.size()) {
        ClearUnlocked();
        for (auto line : lines)
            FData->StoreCell(FData->AddRow(), 0, line);
    } else {
        for (std::size_t r = 0; r < lines.size(); ++r)
            FData->SetValues(static_cast<std::int32_t>(r), lines[r]);
    }
}

std::string THalProperty::Name() const {
    TReadLock lock(FLock);
    return FName;
}

THalBasePropertyMap<THalProperty>* THalProperty::Owner() const {
    TReadLock lock(FLock);
    return FOwner;
}

void THalProperty::SetOwnerAndName(THalBasePropertyMap<THalProperty>* aOwner, std::string aName) {
    TWriteLock lock(FLock);
    FOwner = aOwner;
    FName = std::move(aName);
}

// Reads either the single-text form or the cell form that SaveToXML writes. Flags are read first
// because the encrypted flag decides whether each text is deciphered; flag names match ignoring
// case, and unknown ones are ignored. The lookup list is not touched.
void THalProperty::LoadFromXML(const pugi::xml_node& aNode) {
    const std::string nodeName = aNode.name();
    auto wrongStructure = [&](std::string_view aSubNode) {
        std::string msg =
            std::string(kPropertyClass) + ".LoadFromXML: Wrong XML structure in Node: " + nodeName;
        if (!aSubNode.empty())
            msg += ", SubNode: " + std::string(aSubNode);
        return THalPropertyException(msg);
    };
    auto decipher = [&](std::string_view aText) {
        try {
            return THalCipher::Decipher(aText);
        } catch (const THalCipherException& e) {
            throw THalPropertyException(std::string(kPropertyClass) +
                                        ".LoadFromXML: Cannot decipher the value in Node: " +
                                        nodeName + " (" + e.what() + ")");
        }
    };

    // Built aside and swapped in at the end, so a malformed element leaves the property as
    // it was.
    THalPropertyFlagSet flags;
    for (const pugi::xml_node& flagNode : aNode.child("flags").children()) {
        if (flagNode.type() != pugi::node_element)
            continue;
        for (int f = 0; f < kHalPropertyFlagCount; ++f) {
            const auto flag = static_cast<THalPropertyFlag>(f);
            if (EqualsNoCase(flagNode.name(), HalPropertyFlagName(flag)))
                flags.Include(flag);
        }
    }
    const bool encrypted = flags.Contains(ppfEncrypted);

    // A list without an owner, so filling it marks nothing. It starts from the current column
    // count and grows to the extent of the cells.
    THalInternalList list(nullptr, 1, false);
    {
        TReadLock lock(FLock);
        list.FColCount = FData->FColCount;
    }
    // Any child element, even a lone flags element, selects the cell form, so a node with flags
    // and no cells loads as no rows.
    const bool hasElements = aNode.find_child([](const pugi::xml_node& n) {
        return n.type() == pugi::node_element;
    }) != pugi::xml_node();
    if (hasElements) {
        const auto cells = aNode.children("cell");
        // Example: 10 listed cells allow 4 * 10 + 4096 = 4136 cells in all, so a cell at row 5000,
        // column 0 already needs 5001, and the document is rejected.
        const std::int64_t maxCells =
            kLoadCellsPerListedCell * std::distance(cells.begin(), cells.end()) +
            kLoadCellAllowance;
        for (const pugi::xml_node& cell : cells) {
            // Missing attributes read as 0. This matches SaveToXML, which writes "row" only for
            // tables with several rows and "col" only for tables with several columns.
            const std::int64_t row = CellIndexAttribute(cell, "row");
            const std::int64_t col = CellIndexAttribute(cell, "col");
            if (row < 0 || col < 0 || row >= kMaxLoadRows || col >= kMaxLoadCols ||
                std::max<std::int64_t>(list.RowCount(), row + 1) *
                        std::max<std::int64_t>(list.ColCount(), col + 1) >
                    maxCells)
                throw wrongStructure("cell");
            list.EnsureSize(static_cast<std::int32_t>(row) + 1, static_cast<std::int32_t>(col) + 1);
            const std::string_view text = cell.text().get();
            list.FData[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] =
                encrypted ? decipher(text) : std::string(text);
        }
    } else {
        const std::string_view text = aNode.text().get();
        list.EnsureSize(1, 0);
        // An encrypted single text equal to the mark is taken as it is.
        list.FData[0][0] =
            encrypted && text != kUndecipheredMark ? decipher(text) : std::string(text);
    }

    // Cells, shape and flags are replaced, and the result counts as unchanged and used.
    TWriteLock lock(FLock);
    FFlagSet = flags;
    FData->FData = std::move(list.FData);
    FData->FRowCount = list.FRowCount;
    FData->FColCount = list.FColCount;
    FData->FFChanged = false;
    FUnused = false;
}

// The lookup list and the provider name play no part here.
void THalProperty::SaveToXML(pugi::xml_node aNode, std::string_view /*aProvider*/) const {
    TReadLock lock(FLock);
    if (!FFlagSet.Empty()) {
        pugi::xml_node flagsNode = aNode.append_child("flags");
        for (int f = 0; f < kHalPropertyFlagCount; ++f) {
            const auto flag = static_cast<THalPropertyFlag>(f);
            if (FFlagSet.Contains(flag))
                flagsNode.append_child(HalPropertyFlagName(flag).c_str());
        }
    }
    const THalInternalList& list = *FData;
    // Any flag forces the cell form, so an encrypted value always goes through the cipher. Without
    // flags, a single cell, or none, is written as the node's text.
    if (list.FRowCount <= 1 && list.FColCount <= 1 && FFlagSet.Empty()) {
        const std::string value =
            list.FRowCount == 1 && list.FColCount == 1 ? list.FData[0][0] : std::string();
        aNode.text().set(value.c_str());
        return;
    }
    const bool encrypted = FFlagSet.Contains(ppfEncrypted);
    for (std::int32_t r = 0; r < list.FRowCount; ++r) {
        for (std::int32_t c = 0; c < list.FColCount; ++c) {
            const std::string& text =
                list.FData[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            // Empty cells are left out; loading fills them back in as empty.
            if (text.empty())
                continue;
            pugi::xml_node cell = aNode.append_child("cell");
            if (list.FRowCount > 1)
                cell.append_attribute("row").set_value(r);
            if (list.FColCount > 1)
                cell.append_attribute("col").set_value(c);
            cell.text().set(encrypted ? THalCipher::Encipher(text).c_str() : text.c_str());
        }
    }
}

namespace {

// Writes the row count, the column count, then every cell row by row.
void WriteList(THalStreamWriter& aStream, const THalInternalList& aList) {
    aStream.WriteInt32(aList.RowCount());
    aStream.WriteInt32(aList.ColCount());
    for (std::int32_t r = 0; r < aList.RowCount(); ++r)
        for (const auto& cell : aList.GetLine(r))
            aStream.WriteText(cell);
}

struct TWireList {
    std::vector<std::vector<std::string>> rows;
    std::int32_t cols = 1;
};

// Example: 1000 rows of 10 columns need at least 40000 remaining bytes.
TWireList ReadList(THalStreamReader& aStream) {
    TWireList list;
    const std::int32_t rows = aStream.ReadInt32();
    list.cols = aStream.ReadInt32();
    // Every cell takes at least its 4-byte length, so larger counts cannot be genuine.
    if (rows < 0 || list.cols < 1 || list.cols > kMaxLoadCols ||
        static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(list.cols) * 4 >
            aStream.Remaining())
        throw THalPropertyException(std::string(kPropertyClass) + ".IORead: invalid table size " +
                                    std::to_string(rows) + " x " + std::to_string(list.cols));
    list.rows.resize(static_cast<std::size_t>(rows));
    for (auto& row : list.rows) {
        row.reserve(static_cast<std::size_t>(list.cols));
        for (std::int32_t c = 0; c < list.cols; ++c)
            row.push_back(aStream.ReadText());
    }
    return list;
}

}  // namespace

// Writes a kind byte (1 for single, 0 for table), then the value or both lists, then the flag
// bits. The name, the changed mark and Unused are not written.
void THalProperty::IOWrite(THalStreamWriter& aStream) const {
    TReadLock lock(FLock);
    const bool single = IsSingleValueUnlocked();
    aStream.WriteByte(single ? 1 : 0);
    if (single) {
        aStream.WriteText(FData->FData[0][0]);
    } else {
        WriteList(aStream, *FData);
        WriteList(aStream, *FLookup);
    }
    aStream.WriteInt32(static_cast<std::int32_t>(FFlagSet.Bits()));
}

// Everything is read before the lock is taken, so a short or malformed stream throws and leaves
// the property as it was. The single form gives one one-column row and an empty lookup list. The
// changed mark is left alone.
void THalProperty::IORead(THalStreamReader& aStream) {
    const std::uint8_t single = aStream.ReadByte();
    TWireList data;
    TWireList lookup;
    if (single == 1) {
        data.rows.push_back({aStream.ReadText()});
    } else if (single == 0) {
        data = ReadList(aStream);
        lookup = ReadList(aStream);
    } else {
        throw THalPropertyException(std::string(kPropertyClass) + ".IORead: invalid value kind " +
                                    std::to_string(single));
    }
    const auto flags =
        THalPropertyFlagSet::FromBits(static_cast<std::uint32_t>(aStream.ReadInt32()));

    TWriteLock lock(FLock);
    FData->FRowCount = static_cast<std::int32_t>(data.rows.size());
    FData->FColCount = data.cols;
    FData->FData = std::move(data.rows);
    FLookup->FRowCount = static_cast<std::int32_t>(lookup.rows.size());
    FLookup->FColCount = lookup.cols;
    FLookup->FData = std::move(lookup.rows);
    FFlagSet = flags;
    FUnused = false;
}

// Makes the same choice of form as IOWrite.
std::int64_t THalProperty::IOSize() const {
    TReadLock lock(FLock);
    if (IsSingleValueUnlocked())
        return 10 + 2 * static_cast<std::int64_t>(Utf16Length(FData->FData[0][0]));
    return 6 + ListWireSize(FData->FData) + ListWireSize(FLookup->FData);
}

// ---------------------------------------------------------------------------------------------
// THalBasePropertyMap

template <class T>
THalBasePropertyMap<T>::THalBasePropertyMap() = default;

template <class T>
THalBasePropertyMap<T>::~THalBasePropertyMap() = default;

// Locking can be switched off per map. The flag is read once here, so the destructor unlocks
// exactly what was locked.
template <class T>
THalBasePropertyMap<T>::TReadGuard::TReadGuard(const THalBasePropertyMap& aMap)
    : FMap(aMap), FLocked(aMap.FLockingEnabled) {
    if (FLocked)
        FMap.FLock.lock_shared();
}

template <class T>
THalBasePropertyMap<T>::TReadGuard::~TReadGuard() {
    if (FLocked)
        FMap.FLock.unlock_shared();
}

template <class T>
THalBasePropertyMap<T>::TWriteGuard::TWriteGuard(THalBasePropertyMap& aMap)
    : FMap(aMap), FLocked(aMap.FLockingEnabled) {
    if (FLocked)
        FMap.FLock.lock();
}

template <class T>
THalBasePropertyMap<T>::TWriteGuard::~TWriteGuard() {
    if (FLocked)
        FMap.FLock.unlock();
}

// Keys are stored lowered, so "Host" and "host" name the same entry.
template <class T>
std::string THalBasePropertyMap<T>::LowerKey(std::string_view aName) {
    return AsciiLowerText(aName);
}

// A missing entry is created. The first look runs under the read lock; when it misses, try_emplace
// under the write lock finds any entry another thread added in between instead of replacing it.
// The returned reference stays valid until the entry is removed or replaced.
template <class T>
T& THalBasePropertyMap<T>::GetItem(std::string_view aName) {
    const std::string key = LowerKey(aName);
    {
        TReadGuard lock(*this);
        if (auto it = FData.find(key); it != FData.end())
            return *it->second;
    }
    TWriteGuard lock(*this);
    auto [it, inserted] = FData.try_emplace(key);
    if (inserted) {
        it->second = std::make_unique<T>();
        it->second->FName = key;
    }
    return *it->second;
}

// The caller holds the write lock. Storing the pointer the slot already holds drops the extra
// ownership instead of freeing the property; any other property in the slot is destroyed.
template <class T>
T& THalBasePropertyMap<T>::SetItemUnlocked(std::string aKey, std::unique_ptr<T> aProperty) {
    aProperty->SetOwnerAndName(this, aKey);
    auto& slot = FData[std::move(aKey)];
    if (slot.get() == aProperty.get()) {
        (void)aProperty.release();
    } else {
        slot = std::move(aProperty);
    }
    return *slot;
}

template <class T>
T& THalBasePropertyMap<T>::SetItem(std::string_view aName, std::unique_ptr<T> aProperty) {
    if (!aProperty)
        throw THalPropertyException(ClassName() + ".SetItem: property needs to be assigned");
    TWriteGuard lock(*this);
    return SetItemUnlocked(LowerKey(aName), std::move(aProperty));
}

template <class T>
bool THalBasePropertyMap<T>::Exists(std::string_view aName) const {
    const std::string key = LowerKey(aName);
    TReadGuard lock(*this);
    return FData.find(key) != FData.end();
}

template <class T>
void THalBasePropertyMap<T>::Delete(std::string_view aKey) {
    std::unique_ptr<T> removed;  // freed after the lock is released
    TWriteGuard lock(*this);
    auto it = FData.find(std::string(aKey));
    if (it == FData.end())
        return;
    removed = std::move(it->second);
    FData.erase(it);
    // Every 251st deletion rehashes to the fewest buckets that fit, giving back memory of a map
    // that has shrunk.
    if (++FDeleteCounter >= 251) {
        FDeleteCounter = 0;
        FData.rehash(0);
    }
}

// clear keeps the bucket array; every 101st clear swaps in a new map to give that memory back.
template <class T>
void THalBasePropertyMap<T>::ClearUnlocked() {
    FData.clear();
    if (++FClearCounter >= 101) {
        FClearCounter = 0;
        TDict().swap(FData);
    }
}

template <class T>
void THalBasePropertyMap<T>::Clear() {
    TWriteGuard lock(*this);
    ClearUnlocked();
}

template <class T>
std::int32_t THalBasePropertyMap<T>::Count() const {
    TReadGuard lock(*this);
    return static_cast<std::int32_t>(FData.size());
}

// Positions follow the unordered map's iteration order, which inserts and rehashing change, so an
// index only means something while the map is unchanged. Reaching it walks aIndex entries.
template <class T>
typename THalBasePropertyMap<T>::TDict::const_iterator THalBasePropertyMap<T>::IteratorAt(
    std::int32_t aIndex, std::string_view aOp) const {
    const auto count = static_cast<std::int32_t>(FData.size());
    if (aIndex < 0 || aIndex >= count)
        throw THalPropertyException(ClassName() + std::string(aOp) + std::to_string(aIndex) + "(" +
                                    std::to_string(count) + ")");
    return std::next(FData.begin(), aIndex);
}

template <class T>
std::string THalBasePropertyMap<T>::GetNameByIndex(std::int32_t aIndex) const {
    TReadGuard lock(*this);
    return IteratorAt(aIndex, ".getNameByIndex: index out of bounds: ")->first;
}

// The reference outlives the guard.
template <class T>
T& THalBasePropertyMap<T>::GetProperties(std::int32_t aIndex) const {
    TReadGuard lock(*this);
    return *IteratorAt(aIndex, ".GetProperties: Map key out of bounds: ")->second;
}

template <class T>
std::vector<std::string> THalBasePropertyMap<T>::Keys() const {
    TReadGuard lock(*this);
    std::vector<std::string> keys;
    keys.reserve(FData.size());
    for (const auto& entry : FData)
        keys.push_back(entry.first);
    return keys;
}

// The template's members are defined in this file, so the one instantiation in use is made here.
template class THalBasePropertyMap<THalProperty>;

// ---------------------------------------------------------------------------------------------
// THalPropertyMap

namespace {
using TEntryCopies = std::vector<std::pair<std::string, std::unique_ptr<THalProperty>>>;
}

// Copies are taken under the source's read lock and stored under this map's write lock, never
// holding both, so two maps assigned to each other from two threads do not deadlock. Each copy
// gets this map as its owner.
void THalPropertyMap::Assign(const THalPropertyMap& aSource) {
    if (&aSource == this)
        return;
    TEntryCopies copies;
    {
        TReadGuard lock(aSource);
        for (const auto& [key, prop] : aSource.FData)
            copies.emplace_back(key, std::make_unique<THalProperty>(*prop));
    }
    TWriteGuard lock(*this);
    ClearUnlocked();
    for (auto& [key, prop] : copies)
        SetItemUnlocked(key, std::move(prop));
}

// Entries with the same name are replaced by copies, and the others stay.
void THalPropertyMap::Merge(const THalPropertyMap& aSource) {
    if (&aSource == this)
        return;
    TEntryCopies copies;
    {
        TReadGuard lock(aSource);
        for (const auto& [key, prop] : aSource.FData)
            copies.emplace_back(key, std::make_unique<THalProperty>(*prop));
    }
    TWriteGuard lock(*this);
    for (auto& [key, prop] : copies)
        SetItemUnlocked(key, std::move(prop));
}

// Unused and inherited properties are skipped, and a name the target already holds keeps the
// target's property.
void THalPropertyMap::CopyNonInheritedTo(THalPropertyMap* aTarget) const {
    if (!aTarget)
        throw THalPropertyException(
            "THalPropertyMap.CopyNonInherited: Target needs to be assigned)");
    if (aTarget == this)
        return;
    TEntryCopies copies;
    {
        TReadGuard lock(*this);
        for (const auto& [key, prop] : FData) {
            if (prop->Unused() || prop->FlagSet().Contains(ppfInherited))
                continue;
            copies.emplace_back(key, std::make_unique<THalProperty>(*prop));
        }
    }
    TWriteGuard lock(*aTarget);
    for (auto& [key, prop] : copies)
        if (aTarget->FData.find(key) == aTarget->FData.end())
            aTarget->SetItemUnlocked(key, std::move(prop));
}

bool THalPropertyMap::Changed() const {
    TReadGuard lock(*this);
    return std::any_of(FData.begin(), FData.end(),
                       [](const auto& entry) { return entry.second->Changed(); });
}

// The map's read lock is enough because no entry is added or removed; each property takes its own
// write lock.
void THalPropertyMap::SetUnchanged() {
    TReadGuard lock(*this);
    for (const auto& entry : FData)
        entry.second->SetChanged(false);
}

// Changed entries as "key:value", joined by " | " in map order, with encrypted values masked, e.g.
// "port:161 | password:*********".
std::string THalPropertyMap::GetChanges() const {
    TReadGuard lock(*this);
    std::string result;
    for (const auto& [key, prop] : FData) {
        if (!prop->Changed())
            continue;
        if (!result.empty())
            result += " | ";
        result +=
            key + ":" +
            (prop->FlagSet().Contains(ppfEncrypted) ? std::string(kMaskedValue) : prop->AsString());
    }
    return result;
}

// Element names become lowered keys; when two elements lower to the same key, the later one wins.
void THalPropertyMap::LoadFromXml(const pugi::xml_node& aNode) {
    // Loaded aside and swapped in, so a malformed element leaves the map as it was.
    TDict loaded;
    for (const pugi::xml_node& child : aNode.children()) {
        if (child.type() != pugi::node_element)
            continue;
        std::string key = LowerKey(child.name());
        auto prop = std::make_unique<THalProperty>();
        prop->FName = key;
        prop->LoadFromXML(child);
        loaded[std::move(key)] = std::move(prop);
    }
    TWriteGuard lock(*this);
    ClearUnlocked();
    FData.swap(loaded);
}

// A key containing a NUL stops the save, and the nodes already appended stay. Skipped are empty
// keys, unused properties, those without data, dontsave ones, notinbundle ones when the provider
// is "Mask", and names on aSkipList, which are compared ignoring case.
void THalPropertyMap::SaveToXml(pugi::xml_node aNode, const std::vector<std::string>& aSkipList,
                                std::string_view aProvider) const {
    TReadGuard lock(*this);
    for (const auto& [key, prop] : FData) {
        if (key.find('\0') != std::string::npos)
            throw THalPropertyException(
                "Error while saving to XML: PropertyMap name with null-bytes: " + ShowNul(key));
        if (key.empty() || prop->Unused() || prop->HasNoData())
            continue;
        const THalPropertyFlagSet flags = prop->FlagSet();
        if (flags.Contains(ppfDontSave))
            continue;
        if (flags.Contains(ppfNotInBundle) && aProvider == "Mask")
            continue;
        if (std::any_of(aSkipList.begin(), aSkipList.end(),
                        [&name = key](const std::string& s) { return EqualsNoCase(s, name); }))
            continue;
        prop->SaveToXML(aNode.append_child(key.c_str()), aProvider);
    }
}

// Writes the entry count, then the key and the property for each entry, in map order.
void THalPropertyMap::IOWrite(THalStreamWriter& aStream) const {
    TReadGuard lock(*this);
    aStream.WriteInt32(static_cast<std::int32_t>(FData.size()));
    for (const auto& [key, prop] : FData) {
        aStream.WriteText(key);
        prop->IOWrite(aStream);
    }
}

// Example: a count of 1000 needs at least 13000 remaining bytes. Stream errors become
// THalPropertyException. The map is replaced only after every entry has been read, and a repeated
// key keeps the later property.
void THalPropertyMap::IORead(THalStreamReader& aStream) {
    TEntryCopies entries;
    try {
        const std::int32_t count = aStream.ReadInt32();
        // An entry takes at least 13 bytes (key length, kind byte, value length, flags).
        if (count < 0 || static_cast<std::uint64_t>(count) * 13 > aStream.Remaining())
            throw THalPropertyException("THalPropertyMap.IORead: invalid entry count " +
                                        std::to_string(count));
        entries.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            std::string key = LowerKey(aStream.ReadText());
            auto prop = std::make_unique<THalProperty>();
            prop->IORead(aStream);
            entries.emplace_back(std::move(key), std::move(prop));
        }
    } catch (const THalStreamException& e) {
        throw THalPropertyException(std::string("THalPropertyMap.IORead: ") + e.what());
    }
    TWriteGuard lock(*this);
    ClearUnlocked();
    for (auto& [key, prop] : entries)
        SetItemUnlocked(std::move(key), std::move(prop));
}

// Counts 4 bytes for the entry count and, for each entry, 4 bytes plus 2 per UTF-16 unit of the
// key, plus the property's own size.
std::int64_t THalPropertyMap::IOSize() const {
    TReadGuard lock(*this);
    std::int64_t size = 4;
    for (const auto& [key, prop] : FData)
        size += 4 + 2 * static_cast<std::int64_t>(Utf16Length(key)) + prop->IOSize();
    return size;
}

}  // namespace snmpwex
