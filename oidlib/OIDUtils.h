// Values an OID library entry derives for the check framework: unit kind, value mode, result
// type, channel description, variable names, row identifier, descriptions, equality, source
// number format, constraints and the name-value text form; and the conversions between the
// library's enumerations and the framework's.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/QorNewChannel.h"
#include "framework/QorUnit.h"
#include "oidlib/DataTransformer.h"
#include "oidlib/HalEnums.h"
#include "oidlib/OidData.h"
#include "snmpclient/OIDDataConstraint.h"
#include "snmpclient/OIDValue.h"
#include "values/FormatSettings.h"

namespace snmpwex {

template <>
struct THalEnumNames<TQorUnitKind> {
    static constexpr std::array<std::string_view, 16> kNames = {
        "oukNone",        "oukBytesBandwidth", "oukBytesMemory",  "oukBytesDisk",
        "oukTemperature", "oukPercent",        "oukTimeResponse", "oukTimeSeconds",
        "oukCustom",      "oukIndex",          "oukCount",        "oukCPU",
        "oukBytesFile",   "oukSpeedDisk",      "oukSpeedNet",     "oukTimeHours"};
};

template <>
struct THalEnumNames<TQorValueMode> {
    static constexpr std::array<std::string_view, 3> kNames = {"ovmNone", "ovmAbsolute",
                                                               "ovmDifference"};
};

// Case-insensitive text dictionary of the name-value form.
using TOidNameValueDict = std::map<std::string, std::string, TCaseInsensitiveLess>;

class TOIDUtils {
  public:
    TOIDUtils() = delete;

    // --- Enumeration conversions ------------------------------------------------------

    // The value name, "InValid" for a value outside the enumeration.
    static std::string toStringValue(TValueMode val);
    static std::string toStringValue(TMIBDataKind val);
    // mkTable for "mkTable" or "Table" in any letter case, else mkDirect.
    static TMIBDataKind getMIBDataKind(std::string_view aVal);
    // vmAbsolute -> ovmAbsolute, vmDiff -> ovmDifference, any other mode aDefault.
    static TQorValueMode getQorValueMode(TValueMode val, TQorValueMode aDefault);
    // "Absolute"/"Difference" name a mode; otherwise the text as an SNMP type name gives
    // ovmDifference for counters, ovmAbsolute for any other known type, else aDefault.
    static TQorValueMode getQorValueMode(std::string_view val, TQorValueMode aDefault);
    // sutPercent -> oukPercent, sutCustom -> oukCustom, sutX -> oukX when there is one,
    // else oukNone.
    static TQorUnitKind toQorUnitKind(TUnitType aVal);
    // Empty -> aDefault; DEGC/DEGF (any case) -> oukTemperature; X -> oukX (exact, not
    // oukNone); anything else aDefault.
    static TQorUnitKind toQorUnitKind(std::string_view val, TQorUnitKind aDefault);
    // The entry's kind after its transformer and unit source.
    static TQorUnitKind toQorUnitKind(TOidData& val);

    // --- Transformer of an entry -----------------------------------------------------

    // The entry's transformer, built by the factory on the first call that finds one.
    static TDataTransformer* getTransformer(TOidData& aEntry);
    // Replaces the transformer; false when aTrans already is the entry's transformer.
    static bool setTransformer(TOidData& aEntry, std::unique_ptr<TDataTransformer> aTrans);
    static bool hasTransformer(TOidData& aEntry) { return getTransformer(aEntry) != nullptr; }

    // --- Derived values of an entry ---------------------------------------------------

    static TQorUnitKind getQorUnitKind(TOidData& aEntry) { return toQorUnitKind(aEntry); }
    static TQorValueMode getQorValueMode(TOidData& aEntry);
    // Variant type code of the value after the transformer.
    static uint16_t getResultDataType(TOidData& aEntry);
    static std::string getUnits(TOidData& aEntry);
    static std::string getLookupName(TOidData& aEntry);
    static bool hasLookup(TOidData& aEntry) { return !getLookupName(aEntry).empty(); }
    static const std::string& getUnitNormalized(const TOidData& aEntry) {
        return aEntry.unitNormalized;
    }
    // A ready channel description, owned by the caller.
    static std::unique_ptr<TQorNewChannelInfo> getNewChannelInfo(TOidData& aEntry);

    // originalLabel, or name when there is none.
    static std::string getVariableName(const TOidData& aEntry);
    // groupminor.groupmajor.variable name, empty parts left out.
    static std::string getVariableNameExt(const TOidData& aEntry);
    // aA and aB joined by aSep, the separator not doubled and left out beside empty parts.
    static std::string joinElement(std::string_view aA, std::string_view aB, std::string_view aSep);
    // The OID arcs after originalOID (a table row's index); cached in the entry's ident.
    static std::string getRowIdentifier(TOidData& aEntry);

    // Five lines: OID with ".idx"/".0", label, indicator, lookup, transformer and options.
    static void Describe(const TOidData& aEntry, std::vector<std::string>* aTarget,
                         std::string_view aPrefix, std::string_view aSuffix);
    static std::string getDescription(const TOidData& aEntry);
    static bool isEqual(const TOidData& aEntry, const TOidData& other);

    // The option of that key (any letter case); empty when absent. aPrefix is unused: keys
    // are looked up as given.
    static std::string getOption(const TOidData& aEntry, std::string_view aKey,
                                 std::string_view aPrefix = {});
    // The source number format: the default format with the first character of the trimmed
    // options ThousandSeparator and DecimalSeparator, when given. Null for an entry without
    // options. The entry owns the record; each call replaces the previous one.
    static const TFormatSettings* getFmtSpec(TOidData& aEntry, std::string_view prefix);
    // The same format as a value, leaving the entry alone (safe while other threads read
    // the entry).
    static std::optional<TFormatSettings> buildFmtSpec(const TOidData& aEntry,
                                                       std::string_view prefix);

    // Built from the invalid values on first use; null without invalid values.
    static TOIDDataConstraintList* GetConstraints(TOidData& aEntry);
    static bool IsInvalidValue(TOidData& aEntry, const TOIDValue* aOIDValue);

    // --- Name-value text form --------------------------------------------------------

    // A new entry read from pairs key<minor>value separated by majorDelim. Raises for a
    // repeated key and for an invalid "kind".
    static std::unique_ptr<TOidData> create(std::string_view propertystring, char majorDelim,
                                            char minorDelim);
    static void LoadFromNameValuePairs(TOidData& aEntry, const TOidNameValueDict& strdict);
    // Items "eOID=..." etc.; with getTransferSize items the extended attributes too.
    static void LoadFromNameValuePairs(TOidData& aEntry, const std::vector<std::string>& strlist);
    static void LoadFromNameValuePairs(TOidData& aEntry, std::string_view propertystring,
                                       char delimiter);
    // Appends the entry's pairs to propertystring.
    static void SaveToNameValuePairs(const TOidData& aEntry, std::string& propertystring,
                                     char Majdelimiter, char Mindelimiter);
};

}  // namespace snmpwex
