/*
 * Reads and writes one OID library entry in two forms, an XML element and a row of text columns,
 * and keeps the entry's derived fields consistent. Each reader ends with setCalculatedValues,
 * which fills originalOID, capitalises the indicator, fills the groups from the '|'-separated
 * name, and derives groupsub and tableOID from the OID. setDataType adjusts value mode, sign,
 * width and unit source from an SNMP type name. Options are a case-insensitive key list written
 * with quoting; changing options or invalid values drops the entry's cached number format or
 * constraints. Three comparison functions order entries by name, or by group, kind, table and last
 * arc.
 */
#include "oidlib/OidData.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

#include "oidlib/DataTransformer.h"
#include "snmpconst/QorSNMPUtils.h"
#include "snmpconst/SnmpTypeCodes.h"
#include "values/BooleanText.h"
#include "values/FormatSettings.h"
#include "values/TextCase.h"
#include "values/TextSplit.h"
#include "values/TextTrim.h"

namespace snmpwex {

namespace {

// Splits at every separator; a piece that starts with a double quote runs to its closing
// quote ("" inside is one quote) and may hold the separator; text after the closing quote up
// to the next separator belongs to the piece. An empty text gives no pieces.
std::vector<std::string> splitQuoted(std::string_view s, char sep) {
    std::vector<std::string> pieces;
    if (s.empty())
        return pieces;
    std::size_t i = 0;
    while (true) {
        std::string piece;
        // A piece starting with a quote is read to its closing quote. Example: with ',' the text
        // "a,b"x,c (first character a quote) gives the pieces a,bx and c.
        if (i < s.size() && s[i] == '"') {
            ++i;
            while (i < s.size()) {
                if (s[i] == '"') {
                    // Two quotes in a row inside a quoted piece stand for one literal quote.
                    if (i + 1 < s.size() && s[i + 1] == '"') {
                        piece += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                piece += s[i++];
            }
        }
        // If the closing quote is missing, i is already at the end, so the piece keeps everything
        // after the opening quote and splitting stops. A trailing separator gives a last empty
        // piece.
        const std::size_t pos = s.find(sep, i);
        piece.append(s.substr(i, pos == std::string_view::npos ? std::string_view::npos : pos - i));
        pieces.push_back(std::move(piece));
        if (pos == std::string_view::npos)
            return pieces;
        i = pos + 1;
    }
}

// Quotes a piece that holds the separator or starts with a quote, doubling inner quotes, so
// splitQuoted reads the same piece back. Example: k=a;b with ';' becomes "k=a;b" in quotes.
std::string quoteIfNeeded(const std::string& piece, char sep) {
    if (piece.find(sep) == std::string::npos && (piece.empty() || piece[0] != '"'))
        return piece;
    std::string r = "\"";
    for (char c : piece) {
        if (c == '"')
            r += '"';
        r += c;
    }
    r += '"';
    return r;
}

[[noreturn]] void failInteger(std::string_view aText) {
    throw TOidDataConvertException("'" + std::string(aText) + "' is not a valid integer value");
}

// Text outside the 32-bit range raises the same "not a valid integer" error as text that is not a
// number, e.g. 3000000000.
std::int32_t toInt32(std::string_view aText) {
    const auto v = ParseInt64(aText);
    if (!v || *v < std::numeric_limits<std::int32_t>::min() ||
        *v > std::numeric_limits<std::int32_t>::max())
        failInteger(aText);
    return static_cast<std::int32_t>(*v);
}

std::int64_t toInt64(std::string_view aText) {
    const auto v = ParseInt64(aText);
    if (!v)
        failInteger(aText);
    return *v;
}

// Text the boolean parser refuses raises TOidDataConvertException rather than defaulting to false.
bool toBool(std::string_view aText) {
    if (const auto value = ParseBooleanOrFractionText(aText))
        return *value;
    throw TOidDataConvertException("'" + std::string(aText) + "' is not a valid boolean value");
}

// An ordinal column of the row form; an ordinal outside the enumeration is refused rather
// than stored, since no later operation could name or handle it.
template <class E>
E toOrdinal(std::string_view aText, std::string_view aTypeName) {
    const std::int32_t v = toInt32(aText);
    if (!THalEnum<E>::IsValid(v))
        throw TOidDataConvertException("'" + std::string(aText) + "' is not a valid " +
                                       std::string(aTypeName) + " ordinal");
    return static_cast<E>(v);
}

// Library-file element names in the order the writer emits them.
enum TElem : int {
    xName,
    xLookupName,
    xOid,
    xType,
    xKind,
    xUnitType,
    xUnits,
    xIndicator,
    xScale,
    xMultiply,
    xMax,
    xUseGetNext,
    xIs64bit,
    xIsUnsigned,
    xIsFloat,
    xDescription,
    xOriginalOID,
    xOriginalLabel,
    xTableOID,
    xDisplayHint,
    xDataType,
    xDataSize,
    xUnitSource,
    xUnitNormalized,
    xGroupMajor,
    xGroupMinor,
    xGroupSub,
    xFormatType,
    xFormatValue,
    xOptions,
    xInvalidValues,
    xCount
};

// Spellings used when savetoxml has to create a child. Lookups go through lowercased copies in
// elemIndex, so reading ignores letter case.
constexpr std::array<const char*, xCount> kElemNames = {
    "name",         "lookupname",  "oid",      "type",        "kind",        "unittype",
    "units",        "indicator",   "scale",    "multiply",    "max",         "usegetnext",
    "is64bit",      "isunsigned",  "isfloat",  "description", "OriginalOID", "OriginalLabel",
    "TableOID",     "DisplayHint", "DataType", "DataSize",    "UnitSource",  "UnitNormalized",
    "GroupMajor",   "GroupMinor",  "GroupSub", "FormatType",  "FormatValue", "Options",
    "InvalidValues"};

// The first sixteen TElem values. loadfromxml counts each missing one among them as if present
// when deciding which later groups to read.
constexpr int kBasicElemCount = 16;  // xName .. xDescription

// Lowercased element name to TElem index. It is built once, on the first call; initialising a
// function-local static is thread-safe in C++11.
const std::unordered_map<std::string, int>& elemIndex() {
    static const std::unordered_map<std::string, int> index = [] {
        std::unordered_map<std::string, int> m;
        for (int i = 0; i < xCount; ++i)
            m.emplace(AsciiLowerText(kElemNames[static_cast<std::size_t>(i)]), i);
        return m;
    }();
    return index;
}

// Removes every occurrence of aPattern from aText, matching without regard to ASCII case.
std::string removeAllNoCase(const std::string& aText, const std::string& aPattern) {
    if (aPattern.empty())
        return aText;
    const std::string lt = AsciiLowerText(aText);
    const std::string lp = AsciiLowerText(aPattern);
    std::string r;
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = lt.find(lp, pos);
        if (hit == std::string::npos) {
            r.append(aText, pos, std::string::npos);
            return r;
        }
        r.append(aText, pos, hit - pos);
        pos = hit + lp.size();
    }
}

// The last arc of an OID as a decimal integer, -1 when it is not one.
std::int64_t lastArcNumber(const std::string& aOid) {
    const std::size_t dot = aOid.rfind('.');
    const std::string_view last =
        dot == std::string::npos ? std::string_view(aOid) : std::string_view(aOid).substr(dot + 1);
    return ParseInt64(last).value_or(-1);
}

// Reduces a compare result to -1, 0 or 1, so all orderings return only these values.
int sign(int v) {
    return (v > 0) - (v < 0);
}
int cmpText(const std::string& a, const std::string& b) {
    return sign(a.compare(b));
}

}  // namespace

// --- Option dictionary --------------------------------------------------------------------

void THalDictionaryModifyString2String::Add(std::string_view aKey, std::string_view aValue) {
    // Keys are compared ignoring case, so "Unit" after "unit" raises. Items keep insertion order,
    // which getOptions writes out.
    if (ContainsKey(aKey))
        throw THalDictionaryException("Duplicates not allowed");
    FItems.emplace_back(std::string(aKey), std::string(aValue));
}

// Replaces the value of the first key that matches in any case, keeping that key's stored
// spelling; otherwise appends a new pair.
void THalDictionaryModifyString2String::SetValue(std::string_view aKey, std::string_view aValue) {
    for (auto& [k, v] : FItems) {
        if (EqualsNoCase(k, aKey)) {
            v = aValue;
            return;
        }
    }
    FItems.emplace_back(std::string(aKey), std::string(aValue));
}

bool THalDictionaryModifyString2String::ContainsKey(std::string_view aKey) const {
    return Find(aKey) != nullptr;
}

// Linear scan in insertion order; null when no key matches in any case.
const std::string* THalDictionaryModifyString2String::Find(std::string_view aKey) const {
    for (const auto& [k, v] : FItems) {
        if (EqualsNoCase(k, aKey))
            return &v;
    }
    return nullptr;
}

// --- Entry ----------------------------------------------------------------------------------

std::string_view ValueModeName(TValueMode aVal) {
    return THalEnum<TValueMode>::ValueName(aVal);
}
std::string_view MIBDataKindName(TMIBDataKind aVal) {
    return THalEnum<TMIBDataKind>::ValueName(aVal);
}
std::string_view UnitTypeName(TUnitType aVal) {
    return THalEnum<TUnitType>::ValueName(aVal);
}

TOidData::TOidData() = default;

// Members start default-initialised; assign then copies the source field by field.
TOidData::TOidData(const TOidData& val) {
    assign(val);
}

TOidData::~TOidData() = default;

// Without this guard, copying options from itself would Add keys that already exist and raise.
void TOidData::assign(const TOidData& source) {
    if (&source == this)
        return;
    name = source.name;
    oid = source.oid;
    units = source.units;
    max = source.max;
    typ = source.typ;
    indicator = source.indicator;
    unittype = source.unittype;
    scale = source.scale;
    scalemultiply = source.scalemultiply;
    kind = source.kind;
    description = source.description;
    usegetnext = source.usegetnext;
    is64bit = source.is64bit;
    isunsigned = source.isunsigned;
    isfloat = source.isfloat;
    originalOID = source.originalOID;
    originalLabel = source.originalLabel;
    tableOID = source.tableOID;
    displayHint = source.displayHint;
    datatype = source.datatype;
    // Carried too: an entry copied for a scan result keeps what the library file said.
    dataSize = source.dataSize;
    // Passed as '|'-joined text and split again by setUnitSource. An empty source list is ignored
    // there, so this entry then keeps its own unit source.
    setUnitSource(source.getUnitSourceRaw());
    unitNormalized = source.unitNormalized;
    groupmajor = source.groupmajor;
    groupminor = source.groupminor;
    groupsub = source.groupsub;
    formatType = source.formatType;
    formatValue = source.formatValue;
    // With no source dictionary, this entry's options stay as they are. Otherwise each source pair
    // is added through Add, which raises on a key this entry's dictionary already holds.
    if (source.fOptions) {
        if (!fOptions)
            fOptions = std::make_unique<THalDictionaryModifyString2String>();
        for (const auto& [k, v] : source.fOptions->Items())
            fOptions->Add(k, v);
    }
    // An empty source text is ignored by the setter, keeping this entry's invalid values; a
    // non-empty one also drops the cached constraints.
    setInvalidValues(source.fInvalidValues);
    suffix = source.suffix;
    intname = source.intname;
    device = source.device;
    status = source.status;
    hostalias = source.hostalias;
    lookupname = source.lookupname;
}

// --- Library-file element -------------------------------------------------------------------

void TOidData::loadfromxml(const pugi::xml_node& node) {
    // One pass over the children: the first child of each known name (any letter case)
    // counts; the element count decides which groups the element carries.
    std::array<pugi::xml_node, xCount> found{};
    // Counts element children only; text and comment nodes are skipped.
    int childCount = 0;
    const auto& index = elemIndex();
    std::string key;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        ++childCount;
        key.assign(child.name());
        for (char& c : key)
            c = AsciiLower(c);
        const auto it = index.find(key);
        if (it != index.end() && !found[static_cast<std::size_t>(it->second)])
            found[static_cast<std::size_t>(it->second)] = child;
    }
    // Each missing basic element still adds one to the count. Example: 10 of the 16 basic children
    // plus 2 others gives 12 + 6 = 18, which reads the DataType group but not the OriginalOID
    // group.
    for (int i = 0; i < kBasicElemCount; ++i) {
        if (!found[static_cast<std::size_t>(i)])
            ++childCount;
    }
    // A missing child is a null pugixml node whose text reads as empty, so absent elements give
    // empty text rather than failing.
    auto text = [&](TElem e) -> std::string_view {
        return found[static_cast<std::size_t>(e)].text().get();
    };
    auto yes = [&](TElem e) { return EqualsNoCase(text(e), "yes"); };

    name = text(xName);
    // Name of the element being read, used in the error message. A failure before the first step
    // reports it empty.
    std::string last;
    try {
        lookupname = text(xLookupName);
        auto step = [&](TElem e) { last = kElemNames[static_cast<std::size_t>(e)]; };
        step(xOid);
        oid = text(xOid);
        step(xType);
        // An unknown or empty type gives vmAbsolute and an unknown kind gives mkDirect. An unknown
        // unit type keeps the entry's current one.
        typ = THalEnum<TValueMode>::FromNameNoCase(text(xType)).value_or(vmAbsolute);
        step(xKind);
        kind = THalEnum<TMIBDataKind>::FromNameNoCase(text(xKind)).value_or(mkDirect);
        step(xUnitType);
        unittype = THalEnumExt<TUnitType>::TryParse(text(xUnitType)).value_or(unittype);
        step(xUnits);
        units = text(xUnits);
        step(xIndicator);
        indicator = text(xIndicator);
        step(xScale);
        scale = text(xScale);
        step(xMultiply);
        scalemultiply = yes(xMultiply);
        step(xUseGetNext);
        usegetnext = yes(xUseGetNext);
        step(xIs64bit);
        is64bit = yes(xIs64bit);
        step(xIsUnsigned);
        // Missing or empty means unsigned. Any text other than "yes" in any case means signed.
        isunsigned = text(xIsUnsigned).empty() || yes(xIsUnsigned);
        step(xIsFloat);
        isfloat = yes(xIsFloat);
        step(xMax);
        // A maximum that does not parse becomes 0 without raising.
        max = ParseInt64(text(xMax)).value_or(0);
        step(xDescription);
        description = text(xDescription);

        if (childCount > 17) {
            step(xDataType);
            datatype = text(xDataType);
            step(xDataSize);
            // An empty DataSize keeps the current size; non-integer text raises and is wrapped
            // below with the element name.
            if (!text(xDataSize).empty())
                dataSize = toInt32(text(xDataSize));
            step(xUnitSource);
            setUnitSource(text(xUnitSource));
            step(xUnitNormalized);
            unitNormalized = text(xUnitNormalized);
            step(xGroupMajor);
            groupmajor = text(xGroupMajor);
            step(xGroupMinor);
            groupminor = text(xGroupMinor);
            step(xGroupSub);
            groupsub = text(xGroupSub);
        }
        if (childCount > 18) {
            step(xOriginalOID);
            originalOID = text(xOriginalOID);
            step(xOriginalLabel);
            originalLabel = text(xOriginalLabel);
            step(xTableOID);
            tableOID = text(xTableOID);
            step(xDisplayHint);
            displayHint = text(xDisplayHint);
            step(xFormatType);
            formatType = text(xFormatType);
            step(xFormatValue);
            formatValue = text(xFormatValue);
            step(xInvalidValues);
            setInvalidValues(text(xInvalidValues));
            step(xOptions);
            setOptions(text(xOptions));
        }
        // Inside the try, so a failure in the completion step is also reported with the last
        // element read.
        setCalculatedValues();
    } catch (const std::exception& e) {
        throw TOidDataException("Load XML failed on (" + last + " of " + name + "), " + e.what());
    }

    // A byte scale of exactly 1024, 1048576 or 1073741824 becomes the unit KB, MB or GB with scale
    // "1" and multiply on. Example: scale "1048576" gives units "MB". Any other scale, including
    // one that does not parse (read as 1), sets "Bytes".
    if (unittype == sutBytes) {
        const std::int64_t s = ParseInt64(scale).value_or(1);
        const char* unit = s == 1024         ? "KB"
                           : s == 1048576    ? "MB"
                           : s == 1073741824 ? "GB"
                                             : nullptr;
        if (unit) {
            units = unit;
            scale = "1";
            scalemultiply = true;
        } else if (!(s == 1 && scalemultiply &&
                     (units == "KB" || units == "MB" || units == "GB"))) {
            // An entry that this rule has already turned into KB/MB/GB (scale 1, multiply)
            // keeps its unit, so that a library written and read again stays the same.
            units = "Bytes";
        }
    }
}

// Writes every element. An existing child is matched by name in any case, first one only, and its
// text replaced. Missing ones are appended under the spellings in kElemNames; children of other
// names are left untouched.
void TOidData::savetoxml(pugi::xml_node node) const {
    std::array<pugi::xml_node, xCount> found{};
    const auto& index = elemIndex();
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const auto it = index.find(AsciiLowerText(child.name()));
        if (it != index.end() && !found[static_cast<std::size_t>(it->second)])
            found[static_cast<std::size_t>(it->second)] = child;
    }
    auto put = [&](TElem e, std::string_view value) {
        pugi::xml_node& n = found[static_cast<std::size_t>(e)];
        if (!n)
            n = node.append_child(kElemNames[static_cast<std::size_t>(e)]);
        // The text is copied into a std::string because a string_view need not end in a null
        // character, which pugixml requires.
        n.text().set(std::string(value).c_str());
    };
    auto yesno = [](bool b) { return b ? "yes" : "no"; };
    put(xName, name);
    put(xLookupName, lookupname);
    put(xOid, oid);
    // Written as enumeration names, which loadfromxml reads back with FromNameNoCase.
    put(xType, ValueModeName(typ));
    put(xKind, MIBDataKindName(kind));
    put(xUnitType, UnitTypeName(unittype));
    put(xUnits, units);
    put(xIndicator, indicator);
    put(xScale, scale);
    put(xMultiply, yesno(scalemultiply));
    put(xMax, std::to_string(max));
    put(xUseGetNext, yesno(usegetnext));
    put(xIs64bit, yesno(is64bit));
    put(xIsUnsigned, yesno(isunsigned));
    put(xIsFloat, yesno(isfloat));
    put(xDescription, description);
    put(xOriginalOID, originalOID);
    put(xOriginalLabel, originalLabel);
    put(xTableOID, tableOID);
    put(xDisplayHint, displayHint);
    put(xDataType, datatype);
    put(xDataSize, std::to_string(dataSize));
    put(xUnitSource, getUnitSourceRaw());
    put(xUnitNormalized, unitNormalized);
    put(xGroupMajor, groupmajor);
    put(xGroupMinor, groupminor);
    put(xGroupSub, groupsub);
    put(xFormatType, formatType);
    put(xFormatValue, formatValue);
    put(xOptions, getOptions());
    put(xInvalidValues, getInvalidValues());
}

// --- Prop-row form --------------------------------------------------------------------------

namespace {

// Whether the row carries the extended group; raises for widths the form cannot use.
bool checkRowWidth(std::size_t aWidth, std::string_view aOp) {
    // Widths from eLookupName+1 up to eFormatType hold the basic columns. Widths of at least
    // getTransferSize hold the extended ones too. Widths in between, or too short, raise.
    const auto transfer = static_cast<std::size_t>(TOidData::getTransferSize());
    if (aWidth < static_cast<std::size_t>(eLookupName) + 1 ||
        (aWidth > static_cast<std::size_t>(eFormatType) && aWidth < transfer))
        throw TOidDataIndexException(std::string(aOp) + ": a row of " + std::to_string(aWidth) +
                                     " columns cannot hold an OID entry (18 to 29, or at least " +
                                     std::to_string(transfer) + " columns)");
    return aWidth > static_cast<std::size_t>(eFormatType);
}

}  // namespace

void TOidData::ReadFromPropRow(const std::vector<std::string>& row) {
    const bool extended = checkRowWidth(row.size(), "ReadFromPropRow");
    auto cell = [&](TOidDataAttributes a) -> const std::string& {
        return row[static_cast<std::size_t>(a)];
    };
    oid = cell(eOID);
    // The name is built from three cells joined by '|', so setCalculatedValues can split it into
    // groups. Example: "Net", "eth0", "" give "Net|eth0|".
    name = cell(eName) + "|" + cell(eLKUPXXX) + "|" + cell(eLKUPYYYY);
    groupmajor = cell(eName);
    groupminor = cell(eLKUPXXX);
    units = cell(eUnits);
    // Written as 64-bit, so read as 64-bit: a maximum beyond 32 bits must survive the row.
    max = toInt64(cell(eMax));
    // Type and kind are stored as ordinals and raise when out of range. A unit type that does not
    // parse keeps the current one without raising.
    typ = toOrdinal<TValueMode>(cell(eType), "TValueMode");
    indicator = cell(eIndicator);
    unittype = THalEnumExt<TUnitType>::TryParse(cell(eUnitType)).value_or(unittype);
    scale = cell(eScale);
    scalemultiply = toBool(cell(eScaleMultiply));
    kind = toOrdinal<TMIBDataKind>(cell(eKind), "TMIBDataKind");
    description = cell(eDescr);
    usegetnext = toBool(cell(eUseGetNext));
    is64bit = toBool(cell(eIs64bit));
    isunsigned = toBool(cell(eIsUnsigned));
    isfloat = toBool(cell(eIsFloat));
    lookupname = cell(eLookupName);
    if (extended) {
        originalOID = cell(eOriginalOID);
        originalLabel = cell(eOriginalLabel);
        tableOID = cell(eTableOID);
        displayHint = cell(eDisplayHint);
        datatype = cell(eDataType);
        dataSize = toInt32(cell(eDataSize));
        setUnitSource(cell(eUnitSource));
        unitNormalized = cell(eUnitNormalized);
        // The extended group replaces groupmajor only when non-empty, and fills groupminor only
        // when the name cells left it empty.
        if (!cell(eGroupMajor).empty())
            groupmajor = cell(eGroupMajor);
        if (groupminor.empty() && !cell(eGroupMinor).empty())
            groupminor = cell(eGroupMinor);
        groupsub = cell(eGroupSub);
        formatType = cell(eFormatType);
        formatValue = cell(eFormatValue);
        // Empty cells keep the entry's current invalid values and options; the setters would also
        // ignore empty text.
        if (!cell(eInvalidValues).empty())
            setInvalidValues(cell(eInvalidValues));
        if (!cell(eOptions).empty())
            setOptions(cell(eOptions));
    }
    setCalculatedValues();
}

void TOidData::ReadFromPropRow(const THalProperty& prop, std::int32_t Row) {
    ReadFromPropRow(prop.DataList().GetLine(Row));
}

// The row must already have an accepted width; cells past the entry's columns keep their content.
void TOidData::SaveToPropRow(std::vector<std::string>& row) {
    const bool extended = checkRowWidth(row.size(), "SaveToPropRow");
    auto cell = [&](TOidDataAttributes a) -> std::string& {
        return row[static_cast<std::size_t>(a)];
    };
    cell(eOID) = oid;
    cell(eName) = name;
    // Both lookup cells are cleared because the whole '|'-joined name goes into eName.
    cell(eLKUPXXX).clear();
    cell(eLKUPYYYY).clear();
    cell(eUnits) = units;
    cell(eMax) = std::to_string(max);
    // Enumerations are written as ordinals, the form toOrdinal reads back.
    cell(eType) = std::to_string(static_cast<int>(typ));
    cell(eIndicator) = indicator;
    cell(eUnitType) = std::to_string(static_cast<int>(unittype));
    cell(eScale) = scale;
    cell(eScaleMultiply) = BooleanText(scalemultiply);
    cell(eKind) = std::to_string(static_cast<int>(kind));
    cell(eDescr) = description;
    cell(eUseGetNext) = BooleanText(usegetnext);
    cell(eIs64bit) = BooleanText(is64bit);
    cell(eIsUnsigned) = BooleanText(isunsigned);
    cell(eIsFloat) = BooleanText(isfloat);
    cell(eLookupName) = lookupname;
    if (extended) {
        cell(eOriginalOID) = originalOID;
        cell(eOriginalLabel) = originalLabel;
        cell(eTableOID) = tableOID;
        cell(eDisplayHint) = displayHint;
        cell(eDataType) = datatype;
        cell(eDataSize) = std::to_string(dataSize);
        cell(eUnitSource) = getUnitSourceRaw();
        cell(eUnitNormalized) = unitNormalized;
        cell(eGroupMajor) = groupmajor;
        cell(eGroupMinor) = groupminor;
        cell(eGroupSub) = groupsub;
        cell(eFormatType) = formatType;
        cell(eFormatValue) = formatValue;
        cell(eInvalidValues) = getInvalidValues();
        cell(eOptions) = getOptions();
    }
    // Saving also completes the entry's derived fields, so the entry itself may change.
    setCalculatedValues();
}

// An index outside the existing rows raises instead of letting the property add a row.
void TOidData::SaveToPropRow(THalProperty& Prop, std::int32_t Row) {
    // The property would add a first row on its own; an entry goes into an existing row only.
    if (Row < 0 || Row >= Prop.RowCount())
        throw THalPropertyException(
            Prop.Name() + ".SaveToPropRow: Line index out of bounds: " + std::to_string(Row) +
            " (" + std::to_string(Prop.RowCount() - 1) + ")");
    // Reads the line, fills it and writes it back, keeping the columns the entry does not write.
    std::vector<std::string> line = Prop.DataList().GetLine(Row);
    SaveToPropRow(line);
    Prop.DataList().SetLine(Row, line);
}

// --- Data type ------------------------------------------------------------------------------

TUnitType TOidData::setDataType(std::string_view dtyp) {
    // The same type name returns at once, so repeated calls do not reapply the adjustments below.
    if (dtyp == datatype)
        return unittype;
    const std::uint8_t code = TQorSNMPUtils::fromASNTypeString(dtyp);
    // Once a type is set, a later INTEGER, OCTET STRING, Gauge32 or UInteger32 leaves the whole
    // entry as it is, datatype included.
    if (!datatype.empty() && (code == kAsnInteger || code == kAsnOctetString ||
                              code == kAsnGauge32 || code == kAsnUInteger32))
        return unittype;
    datatype = dtyp;
    // Sets the unit source only while its first token is empty, keeping any unit source the
    // library gave.
    auto unitSourceDefault = [&](std::string_view x) {
        if (getUnitSource().empty())
            setUnitSource(x);
    };
    // Counters switch only string or trap modes to difference; an absolute or difference mode
    // stays.
    auto counterMode = [&] {
        if (typ == vmString || typ == vmTrap)
            typ = vmDiff;
    };
    switch (code) {
        case kAsnInteger:
            isunsigned = false;
            is64bit = false;
            break;
        case kAsnBitString:
            break;
        case kAsnOctetString:
            typ = vmString;
            // An octet string shown in hex (hint "1x:") gets unit source "None".
            if (displayHint == "1x:")
                setUnitSource("None");
            break;
        case kAsnObjectId:
            unitSourceDefault("OID");
            typ = vmString;
            displayHint = "4d.";
            break;
        case kAsnCounter32:
            unitSourceDefault("Count");
            counterMode();
            isunsigned = true;
            is64bit = false;
            break;
        case kAsnGauge32:
            unitSourceDefault("Count");
            isunsigned = true;
            is64bit = false;
            typ = vmAbsolute;
            break;
        case kAsnTimeTicks:
            unitSourceDefault("TimeTicks");
            // TimeTicks count hundredths of a second. A scale of "1" becomes scale "100" with
            // multiply off and seconds as the normalised unit; any other scale is kept.
            if (scale == "1") {
                unitNormalized = "TimeSeconds";
                scale = "100";
                scalemultiply = false;
            }
            break;
        case kAsnCounter64:
            unitSourceDefault("Count");
            counterMode();
            isunsigned = true;
            is64bit = true;
            break;
        case kAsnUInteger32:
            isunsigned = true;
            is64bit = false;
            break;
        case kAsnFloat:
        case kAsnOpaqueFloat:
            unitSourceDefault("float");
            isfloat = true;
            break;
        case kAsnDouble:
        case kAsnOpaqueDouble:
            unitSourceDefault("double");
            isfloat = true;
            break;
        case kAsnInteger64:
            isunsigned = false;
            is64bit = true;
            break;
        case kAsnUnsigned64:
            isunsigned = true;
            is64bit = true;
            break;
        // A type name not handled above, including one the converter does not know, sets the unit
        // source to "None" even if one was given.
        default:
            setUnitSource("None");
            break;
    }
    // The unit type itself is never changed here; the caller gets the current one back.
    return unittype;
}

// --- Completion step ------------------------------------------------------------------------

void TOidData::setCalculatedValues() {
    // Entries read without an original OID use their OID.
    if (originalOID.empty())
        originalOID = oid;

    // Upper-cases the first character and each one after a space, leaving the others alone.
    // Example: "bytes in" becomes "Bytes In".
    bool afterBlank = true;
    for (char& c : indicator) {
        if (afterBlank)
            c = AsciiUpper(c);
        afterBlank = c == ' ';
    }

    // A name without parts leaves the groups alone; a name of two parts has no third part
    // for groupsub, which then keeps its value (and is derived from the OID below when
    // empty).
    const std::vector<std::string> parts = getNameArr();
    // A single part always replaces groupmajor. Two or more parts fill only groups that are still
    // empty.
    if (parts.size() == 1) {
        groupmajor = parts[0];
    } else if (parts.size() >= 2) {
        std::array<std::string*, 3> groups = {&groupmajor, &groupminor, &groupsub};
        for (std::size_t i = 0; i < groups.size() && i < parts.size(); ++i) {
            if (groups[i]->empty())
                *groups[i] = parts[i];
        }
    }

    // Only an empty, non-numeric or -1 groupsub is derived. A numeric one such as "5" is kept.
    const auto sub = ParseInt64(groupsub);
    if ((!sub || *sub == -1) && !oid.empty()) {
        // An empty OID has no arcs to derive from: groupsub and tableOID stay as they are.
        const std::vector<std::string> arcs = SplitAtEvery(oid, '.');
        // Example table: OID 1.3.6.1.2.1.2.2.1.10.7 with no matching tableOID gives tableOID
        // 1.3.6.1.2.1.2.2.1 (all but the last two arcs) and groupsub 7. A tableOID that prefixes
        // the OID is kept.
        if (kind == mkTable) {
            if (tableOID.empty() || !oid.starts_with(tableOID)) {
                // Fewer than three arcs leave no table OID above the column and row.
                std::string t;
                for (std::size_t i = 0; i + 2 < arcs.size(); ++i) {
                    if (i > 0)
                        t += '.';
                    t += arcs[i];
                }
                tableOID = std::move(t);
            }
            groupsub = arcs.back();
        } else {
            // A scalar OID of one arc "0" has no arc before it and keeps "0".
            groupsub = arcs.size() >= 2 && arcs.back() == "0" ? arcs[arcs.size() - 2] : arcs.back();
        }
    }

    // Default unit texts apply only while units is empty.
    if (unittype == sutPercent && units.empty())
        units = "%";
    else if (unittype == sutCustom && units.empty())
        units = "#";
}

// --- Names, unit source, options, invalid values ----------------------------------------------

std::vector<std::string> TOidData::getNameArr() const {
    // An empty name gives no parts, so setCalculatedValues leaves the groups alone.
    if (name.empty())
        return {};
    return SplitAtEvery(name, '|');
}

// An index outside the parts gives empty text rather than raising.
std::string TOidData::getNameElem(int aElement) const {
    const std::vector<std::string> parts = getNameArr();
    if (aElement < 0 || static_cast<std::size_t>(aElement) >= parts.size())
        return {};
    return parts[static_cast<std::size_t>(aElement)];
}

// Only the first token, e.g. "Count" for the list Count, KB.
std::string TOidData::getUnitSource() const {
    return fUnitSourceList.empty() ? std::string() : fUnitSourceList.front();
}

// Tokens joined by '|', the form setUnitSource splits again.
std::string TOidData::getUnitSourceRaw() const {
    std::string r;
    for (std::size_t i = 0; i < fUnitSourceList.size(); ++i) {
        if (i > 0)
            r += '|';
        r += fUnitSourceList[i];
    }
    return r;
}

// Each '|' piece is split at blanks into tokens, all in one flat list; a blank-only piece gives
// one empty token. Example: "Count | KB x" gives Count, KB, x, written back as "Count|KB|x". Empty
// text keeps the current list.
void TOidData::setUnitSource(std::string_view aVal) {
    if (aVal.empty())
        return;
    std::vector<std::string> tokens;
    for (const std::string& piece : SplitAtEvery(aVal, '|')) {
        bool any = false;
        std::size_t i = 0;
        while (i < piece.size()) {
            while (i < piece.size() && IsBlank(piece[i]))
                ++i;
            const std::size_t start = i;
            while (i < piece.size() && !IsBlank(piece[i]))
                ++i;
            if (i > start) {
                tokens.push_back(piece.substr(start, i - start));
                any = true;
            }
        }
        if (!any)
            tokens.emplace_back();
    }
    fUnitSourceList = std::move(tokens);
}

// Each pair is key, minor separator, value, quoted when it holds the major separator; pairs keep
// insertion order. No dictionary gives empty text.
std::string TOidData::getOptions(char aMajorSep, char aMinorSep) const {
    std::string r;
    if (!fOptions)
        return r;
    bool first = true;
    for (const auto& [k, v] : fOptions->Items()) {
        if (!first)
            r += aMajorSep;
        first = false;
        r += quoteIfNeeded(k + aMinorSep + v, aMajorSep);
    }
    return r;
}

// Empty text keeps the current options and cached format. Otherwise the dictionary is cleared and
// refilled.
void TOidData::setOptions(std::string_view aVal, char aMajorSep, char aMinorSep) {
    if (aVal.empty())
        return;
    if (!fOptions)
        fOptions = std::make_unique<THalDictionaryModifyString2String>();
    fOptions->Clear();
    for (const std::string& piece : splitQuoted(aVal, aMajorSep)) {
        if (piece.empty())
            continue;
        // Only the first two parts are used: with '=' the piece k=a=b gives key k and value a. A
        // piece without the separator is skipped.
        const std::vector<std::string> kv = SplitAtEvery(piece, aMinorSep);
        if (kv.size() < 2)
            continue;
        // A key seen before, in any case, stops reading; the pieces after it are not loaded.
        if (fOptions->ContainsKey(kv[0]))
            break;
        fOptions->Add(kv[0], kv[1]);
    }
    // Number formats are derived from options on first use.
    fSrcFmtSettings.reset();
}

// The separator is not used; the stored text is returned unchanged.
std::string TOidData::getInvalidValues(char /*aMajorSep*/) const {
    return fInvalidValues;
}

// Empty text keeps the current invalid values and their cached constraints.
void TOidData::setInvalidValues(std::string_view aVal, char /*aMajorSep*/) {
    if (aVal.empty())
        return;
    fInvalidValues = aVal;
    // Constraints are built from the invalid values on first use.
    fConstraints.reset();
}

// --- Orderings --------------------------------------------------------------------------------

int TOidData::compareDefault(const TOidData& Left, const TOidData& Right) {
    // Byte-wise, case-sensitive comparison of the full names.
    return cmpText(Left.name, Right.name);
}

// Compares in this order: groupmajor, then direct before table, and for two tables tableOID. Next
// comes groupminor for non-tables or a row key for tables, then the OID's last arc for tables or
// groupsub otherwise, then the name.
int TOidData::compareExt(const TOidData& Left, const TOidData& Right) {
    if (int r = cmpText(Left.groupmajor, Right.groupmajor))
        return r;
    if (Left.kind != Right.kind)
        return Left.kind == mkDirect ? -1 : 1;
    const bool tables = Left.kind == mkTable && Right.kind == mkTable;
    if (tables) {
        if (int r = cmpText(Left.tableOID, Right.tableOID))
            return r;
    }
    if (!tables) {
        if (int r = cmpText(Left.groupminor, Right.groupminor))
            return r;
    } else {
        // Both sides use ident when either has one, else tableOID when either has one, else the
        // OID with "originalOID." removed. By this point tableOIDs of two tables already compare
        // equal.
        auto key = [&](const TOidData& e) {
            if (!Left.ident.empty() || !Right.ident.empty())
                return e.ident;
            if (!Left.tableOID.empty() || !Right.tableOID.empty())
                return e.tableOID;
            return removeAllNoCase(e.oid, e.originalOID + ".");
        };
        if (int r = cmpText(key(Left), key(Right)))
            return r;
    }
    bool decided = false;
    if (tables) {
        const std::int64_t l = lastArcNumber(Left.oid);
        const std::int64_t r = lastArcNumber(Right.oid);
        // When either last arc is numeric, the numbers decide, and -1 sorts first. Example: arcs 7
        // and 12 give 7 first, where comparing text would put "12" before "7".
        if (l != -1 || r != -1) {
            decided = true;
            if (l != r)
                return l < r ? -1 : 1;
        }
    }
    if (!decided) {
        if (int r = cmpText(Left.groupsub, Right.groupsub))
            return r;
    }
    return compareDefault(Left, Right);
}

// String-valued entries sort before all others; ties fall back to compareExt.
int TOidData::compareExtStringFirst(const TOidData& Left, const TOidData& Right) {
    const bool ls = Left.typ == vmString;
    const bool rs = Right.typ == vmString;
    if (ls != rs)
        return ls ? -1 : 1;
    return compareExt(Left, Right);
}

}  // namespace snmpwex
