// One entry of an OID library: an OID offered for probing, with its display name, how its
// value is read, scaled and shown, its unit, an optional value lookup and the bookkeeping
// fields for grouping and table handling.
//
// An entry travels in three forms: the library-file element (loadfromxml / savetoxml), the
// prop-row form (one row of a property table, ReadFromPropRow / SaveToPropRow) and the
// name-value form. Every reader ends with the completion step (setCalculatedValues).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/HalProperty.h"
#include "oidlib/HalEnums.h"
#include "snmpclient/OIDDataConstraint.h"
#include "values/FormatSettings.h"

namespace snmpwex {

class TDataTransformer;  // oidlib/DataTransformer.h

// --- Enumerations ---------------------------------------------------------------------------

enum TValueMode : std::uint8_t { vmAbsolute, vmDiff, vmString, vmTrap };

enum TMIBDataKind : std::uint8_t { mkDirect, mkTable };

enum TUnitType : std::uint8_t {
    sutBytes,
    sutPercent,
    sutCustom,
    sutBytesBandwidth,
    sutBytesMemory,
    sutBytesDisk,
    sutTemperature,
    sutTimeResponse,
    sutTimeSeconds,
    sutIndex,
    sutCount,
    sutCPU,
    sutBytesFile,
    sutSpeedDisk,
    sutSpeedNet,
    sutTimeHours,
    sutNone,
};

// The attributes of an entry. The ordinal is the column of the prop-row form; the variable
// name (value name without "e") is the element name of the newer library-file elements.
enum TOidDataAttributes : std::uint8_t {
    eOID,
    eName,
    eLKUPXXX,
    eLKUPYYYY,
    eUnits,
    eMax,
    eType,
    eIndicator,
    eUnitType,
    eScale,
    eScaleMultiply,
    eKind,
    eDescr,
    eUseGetNext,
    eIs64bit,
    eIsUnsigned,
    eIsFloat,
    eLookupName,
    eOriginalOID,
    eOriginalLabel,
    eTableOID,
    eDisplayHint,
    eDataType,
    eDataSize,
    eUnitSource,
    eUnitNormalized,
    eGroupMajor,
    eGroupMinor,
    eGroupSub,
    eFormatType,
    eFormatValue,
    eInvalidValues,
    eOptions,
    eLastOrInvalid,
};

template <>
struct THalEnumNames<TValueMode> {
    static constexpr std::array<std::string_view, 4> kNames = {"vmAbsolute", "vmDiff", "vmString",
                                                               "vmTrap"};
};
template <>
struct THalEnumNames<TMIBDataKind> {
    static constexpr std::array<std::string_view, 2> kNames = {"mkDirect", "mkTable"};
};
template <>
struct THalEnumNames<TUnitType> {
    static constexpr std::array<std::string_view, 17> kNames = {
        "sutBytes",     "sutPercent",     "sutCustom",       "sutBytesBandwidth", "sutBytesMemory",
        "sutBytesDisk", "sutTemperature", "sutTimeResponse", "sutTimeSeconds",    "sutIndex",
        "sutCount",     "sutCPU",         "sutBytesFile",    "sutSpeedDisk",      "sutSpeedNet",
        "sutTimeHours", "sutNone"};
};
template <>
struct THalEnumNames<TOidDataAttributes> {
    static constexpr std::array<std::string_view, 34> kNames = {
        "eOID",          "eName",           "eLKUPXXX",
        "eLKUPYYYY",     "eUnits",          "eMax",
        "eType",         "eIndicator",      "eUnitType",
        "eScale",        "eScaleMultiply",  "eKind",
        "eDescr",        "eUseGetNext",     "eIs64bit",
        "eIsUnsigned",   "eIsFloat",        "eLookupName",
        "eOriginalOID",  "eOriginalLabel",  "eTableOID",
        "eDisplayHint",  "eDataType",       "eDataSize",
        "eUnitSource",   "eUnitNormalized", "eGroupMajor",
        "eGroupMinor",   "eGroupSub",       "eFormatType",
        "eFormatValue",  "eInvalidValues",  "eOptions",
        "eLastOrInvalid"};
};

// The attribute names with the prefix "e": VariableName(eOriginalOID) is "OriginalOID".
inline const THalEnumExt<TOidDataAttributes> TOidDataAttributesEnum{"e", ""};

// --- Errors ---------------------------------------------------------------------------------

// An entry element, a row or a name-value text could not be read. The message is the full
// text shown to the user ("Load XML failed on (DataSize of X), 'abc' is not a valid integer
// value").
class TOidDataException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A cell that is no Boolean or no integer: "'%s' is not a valid boolean value" and
// "'%s' is not a valid integer value".
class TOidDataConvertException : public TOidDataException {
  public:
    using TOidDataException::TOidDataException;
};

// A row with a column count the prop-row form cannot use (fewer than 18, or 30 to 32).
class TOidDataIndexException : public TOidDataException {
  public:
    using TOidDataException::TOidDataException;
};

// A key added twice to an option dictionary: "Duplicates not allowed".
class THalDictionaryException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// --- Option dictionary ----------------------------------------------------------------------

// String-to-string dictionary whose keys compare without regard to ASCII case; keys are kept
// as given, pairs in the order they were added.
class THalDictionaryModifyString2String {
  public:
    using TPair = std::pair<std::string, std::string>;

    // THalDictionaryException "Duplicates not allowed" when the key is present.
    void Add(std::string_view aKey, std::string_view aValue);
    // Adds or replaces.
    void SetValue(std::string_view aKey, std::string_view aValue);
    bool ContainsKey(std::string_view aKey) const;
    // Null when absent; valid until the dictionary changes.
    const std::string* Find(std::string_view aKey) const;
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    const std::vector<TPair>& Items() const { return FItems; }
    bool operator==(const THalDictionaryModifyString2String&) const = default;

  private:
    std::vector<TPair> FItems;
};

// --- Entry ----------------------------------------------------------------------------------

class TOidData {
  public:
    static constexpr char kMajorSep = '|';
    static constexpr char kMinorSep = '=';

    TOidData();
    // A new entry, then assign(val).
    explicit TOidData(const TOidData& val);
    TOidData& operator=(const TOidData&) = delete;
    virtual ~TOidData();

    // Copies every stored field but ident, the constraints, the transformer and the format
    // settings. An empty unit source or empty invalid values of the source leave the
    // target's as they are; options are added to the target's (THalDictionaryException on a
    // key the target already has).
    void assign(const TOidData& source);

    // Library-file element. loadfromxml raises TOidDataException ("Load XML failed on (...")
    // for a DataSize text that is no integer; the entry stays as far as it was filled.
    void loadfromxml(const pugi::xml_node& node);
    // Sets the text of all 31 children, creating the missing ones, in the file's order.
    void savetoxml(pugi::xml_node node) const;

    // Prop-row form: a row of at least 18 cells; cells 18..32 are used when the row has more
    // than 29. Conversion errors raise TOidDataConvertException, a row of the wrong width
    // TOidDataIndexException (before anything is changed).
    void ReadFromPropRow(const std::vector<std::string>& row);
    void ReadFromPropRow(const THalProperty& prop, std::int32_t Row);
    // Writes into the row as it is (its width decides the groups), then runs the completion
    // step; the row keeps the values from before it.
    void SaveToPropRow(std::vector<std::string>& row);
    // Row Row of Prop must exist (the property's out-of-bounds error otherwise).
    void SaveToPropRow(THalProperty& Prop, std::int32_t Row);
    // Columns of the full prop-row form: 33.
    static int getTransferSize() { return static_cast<int>(eLastOrInvalid); }

    // Sets datatype and the fields that follow from an SNMP data type name; returns
    // unittype (never changed here).
    TUnitType setDataType(std::string_view dtyp);
    // The completion step. Never raises: an entry without name parts, with too few name
    // parts, with an empty OID or with too few arcs keeps the group fields it cannot derive
    // (see the definition for the exact rules).
    void setCalculatedValues();

    // name split at every "|" (empty parts kept; an empty name gives no parts).
    std::vector<std::string> getNameArr() const;
    // Part aElement (0-based) of getNameArr, empty when there is none.
    std::string getNameElem(int aElement) const;
    bool isTableEntry() const { return kind == mkTable; }

    // Unit source: tokens; the text form joins them with "|".
    std::string getUnitSource() const;
    std::string getUnitSourceRaw() const;
    // Nothing for an empty text; otherwise the tokens of the text, split at "|" and at runs
    // of blanks or control characters.
    void setUnitSource(std::string_view aVal);
    const std::vector<std::string>& UnitSourceList() const { return fUnitSourceList; }

    bool hasOptions() const { return fOptions != nullptr; }
    // The pairs as key, minor separator, value, joined by the major separator. A pair that
    // holds the major separator or starts with a double quote is written in double quotes
    // ("" for a quote inside) so that setOptions reads it back unchanged.
    std::string getOptions(char aMajorSep = kMajorSep, char aMinorSep = kMinorSep) const;
    // Nothing for an empty text; otherwise empties the dictionary (creating it if needed) and
    // adds the pairs of the text; a repeated key (any letter case) ends the reading there.
    void setOptions(std::string_view aVal, char aMajorSep = kMajorSep, char aMinorSep = kMinorSep);
    const THalDictionaryModifyString2String* Options() const { return fOptions.get(); }

    bool HasInvalidValues() const { return !fInvalidValues.empty(); }
    std::string getInvalidValues(char aMajorSep = kMajorSep) const;
    // Keeps the stored text when aVal is empty.
    void setInvalidValues(std::string_view aVal, char aMajorSep = kMajorSep);

    // Orderings for sorting a library (negative, zero, positive).
    static int compareDefault(const TOidData& Left, const TOidData& Right);
    static int compareExt(const TOidData& Left, const TOidData& Right);
    static int compareExtStringFirst(const TOidData& Left, const TOidData& Right);

    // Derived values (unit kind, value mode, channel description, equality, name-value
    // form, ...) are in OIDUtils.h; they build fTransformation, fConstraints and
    // fSrcFmtSettings on first use.

    // --- Fields (declared order) ------------------------------------------------------------

    std::string name;
    std::string oid;
    std::string units;
    std::int64_t max = 0;
    TValueMode typ = vmAbsolute;
    std::string indicator;
    TUnitType unittype = sutBytes;
    std::string scale = "1";
    bool scalemultiply = false;
    TMIBDataKind kind = mkDirect;
    std::string description;
    bool usegetnext = false;
    bool is64bit = false;
    bool isunsigned = true;
    bool isfloat = false;
    std::string lookupname;
    std::string originalOID;
    std::string originalLabel;
    std::string tableOID;
    std::string displayHint;
    std::string datatype;
    std::int32_t dataSize = 0;
    std::vector<std::string> fUnitSourceList;
    std::string unitNormalized;
    std::string groupmajor;
    std::string groupminor;
    std::string groupsub;
    std::string formatType;
    std::string fInvalidValues;
    std::unique_ptr<TOIDDataConstraintList> fConstraints;
    std::unique_ptr<THalDictionaryModifyString2String> fOptions;
    std::string formatValue;
    std::string ident;
    std::string suffix;
    std::string intname;
    std::string device;
    std::string status;
    std::string hostalias;
    std::unique_ptr<TDataTransformer> fTransformation;
    std::unique_ptr<TFormatSettings> fSrcFmtSettings;
};

// Texts of the enumerations as the library file writes them.
std::string_view ValueModeName(TValueMode aVal);
std::string_view MIBDataKindName(TMIBDataKind aVal);
std::string_view UnitTypeName(TUnitType aVal);

}  // namespace snmpwex
