/*
 * Derives channel settings from OID library entries and converts entries to and from delimited
 * name=value texts. Unit kind, value mode, result type, units and lookup name come from the
 * entry's transformer when one can be built, and from the entry's own fields otherwise.
 * getTransformer builds the transformer on first use and stores it in the entry, so even the query
 * methods change the entry. getNewChannelInfo combines these derived values with scale, time-tick
 * units and limit options into one channel description. SaveToNameValuePairs writes each attribute
 * under its variable name, quoting pairs so that the SplitDelimitedText call in create or
 * LoadFromNameValuePairs gives them back whole.
 */
#include "oidlib/OIDUtils.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "snmpconst/QorSNMPUtils.h"
#include "snmpconst/SnmpTypeCodes.h"
#include "values/BooleanText.h"
#include "values/TextCase.h"
#include "values/TextTrim.h"

namespace snmpwex {

namespace {

// Only the prefix length matters: three characters are cut from each declared name, so oukPercent
// has the variable name "Percent". The empty suffix cuts nothing.
const THalEnumExt<TQorUnitKind> kUnitKindEnum{"ouk", ""};
const THalEnumExt<TQorValueMode> kValueModeEnum{"ovm", ""};

// Compares only the first aPrefix.size() characters of aText, so an empty prefix matches any text.
bool startsWithNoCase(std::string_view aText, std::string_view aPrefix) {
    return aText.size() >= aPrefix.size() && EqualsNoCase(aText.substr(0, aPrefix.size()), aPrefix);
}

// Every occurrence of aFrom (any letter case) replaced by aTo.
std::string replaceAllNoCase(std::string_view aText, std::string_view aFrom, std::string_view aTo) {
    // An empty search text would match at every position without moving forward, so the text is
    // returned as it is.
    if (aFrom.empty()) {
        return std::string(aText);
    }
    std::string out;
    size_t i = 0;
    // Scans left to right and skips a whole match after replacing it, so inserted text is never
    // scanned again; replacing "ab" with "x" in "ABab c" gives "xx c".
    while (i < aText.size()) {
        if (startsWithNoCase(aText.substr(i), aFrom)) {
            out += aTo;
            i += aFrom.size();
        } else {
            out += aText[i++];
        }
    }
    return out;
}

// The key under which an attribute is written by SaveToNameValuePairs and looked up by the
// dictionary loader, so both use the same spelling.
std::string variableName(TOidDataAttributes aAttr) {
    return TOidDataAttributesEnum.VariableName(aAttr);
}

// A decimal integer after optional leading blanks.
std::optional<int64_t> parseIntText(std::string_view aText) {
    // Only spaces are skipped here; whether other characters are accepted is left to ParseInt64.
    while (!aText.empty() && aText.front() == ' ') {
        aText.remove_prefix(1);
    }
    return ParseInt64(aText);
}

// Text that is not a recognised boolean leaves the field unchanged, so it keeps its earlier value.
void readBool(std::string_view aText, bool& aField) {
    if (const auto v = ParseBooleanText(aText)) {
        aField = *v;
    }
}

// TryParse takes only the exact declared name ("sutCustom") or the decimal ordinal ("2"); anything
// else keeps the field.
void readUnitType(std::string_view aText, TUnitType& aField) {
    if (const auto v = THalEnumExt<TUnitType>::TryParse(aText)) {
        aField = *v;
    }
}

// Takes only a decimal ordinal inside [0, Count()): for a four-value enumeration "3" sets the
// field, while "4", "-1" or a value name leave it unchanged.
template <typename E>
void readOrdinal(std::string_view aText, E& aField) {
    const auto v = parseIntText(aText);
    if (v && *v >= 0 && *v < THalEnum<E>::Count()) {
        aField = static_cast<E>(*v);
    }
}

[[noreturn]] void throwInvalidInteger(std::string_view aText) {
    throw TOidDataConvertException("'" + std::string(aText) + "' is not a valid integer value");
}

// A 32-bit number, sign-extended; other text keeps the field.
void readMax(std::string_view aText, int64_t& aField) {
    const auto v = parseIntText(aText);
    // "-5" gives -5, while "4294967296" lies outside the 32-bit range and leaves the field
    // unchanged.
    if (v && std::in_range<int32_t>(*v)) {
        aField = *v;
    }
}

// A pair written so that the reader's split gives it back whole: quoted when it holds the
// major delimiter or starts with a quote.
std::string quotePair(const std::string& aPair, char aMajor) {
    // A pair without the major delimiter that does not start with a quote is written bare. With
    // ',' as delimiter, descr=a,b is written inside double quotes, because a bare pair would be
    // split apart.
    if (aPair.find(aMajor) == std::string::npos && (aPair.empty() || aPair.front() != '"')) {
        return aPair;
    }
    std::string out = "\"";
    for (char c : aPair) {
        // Each quote is doubled, matching the reader's rule that "" inside a quoted item stands
        // for one quote.
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Enumeration conversions

std::string TOIDUtils::toStringValue(TValueMode val) {
    // ValueName is empty for a value outside the enumeration, which is written as "InValid".
    const std::string_view n = THalEnum<TValueMode>::ValueName(val);
    return n.empty() ? "InValid" : std::string(n);
}

std::string TOIDUtils::toStringValue(TMIBDataKind val) {
    const std::string_view n = THalEnum<TMIBDataKind>::ValueName(val);
    return n.empty() ? "InValid" : std::string(n);
}

// Any text other than "mkTable" or "Table" in any letter case, the empty text included, gives
// mkDirect.
TMIBDataKind TOIDUtils::getMIBDataKind(std::string_view aVal) {
    return (EqualsNoCase(aVal, "mkTable") || EqualsNoCase(aVal, "Table")) ? mkTable : mkDirect;
}

// Only the absolute and difference modes have a channel counterpart; string, trap and any other
// mode give aDefault.
TQorValueMode TOIDUtils::getQorValueMode(TValueMode val, TQorValueMode aDefault) {
    switch (val) {
        case vmAbsolute:
            return ovmAbsolute;
        case vmDiff:
            return ovmDifference;
        default:
            return aDefault;
    }
}

// First tries an exact channel mode variable name such as "Absolute" or "Difference", where
// ovmNone counts as no match. Otherwise the text is read as an ASN type name.
TQorValueMode TOIDUtils::getQorValueMode(std::string_view val, TQorValueMode aDefault) {
    if (!val.empty()) {
        const auto named = kValueModeEnum.FromVariableName(val);
        if (named && *named != ovmNone) {
            return *named;
        }
    }
    const uint8_t code = TQorSNMPUtils::fromASNTypeString(val);
    // A code of 0 means either unknown text or one of the two names whose code is 0 themselves, so
    // the trimmed text decides between the two.
    if (code == 0) {
        // Two registered names have the code 0 themselves.
        const std::string_view name = TrimText(val);
        const bool known =
            EqualsNoCase(name, "ASN_PRIMITIVE") || EqualsNoCase(name, "ASN_UNIVERSAL");
        return known ? ovmAbsolute : aDefault;
    }
    // Counter types give ovmDifference; every other nonzero code gives ovmAbsolute.
    return (code == kAsnCounter32 || code == kAsnCounter64) ? ovmDifference : ovmAbsolute;
}

// Percent and custom map directly. Other unit types map by name: the three-character "sut" prefix
// is cut, and the rest is looked up among channel unit kind names, so sutX gives oukX when such a
// kind exists and oukNone otherwise.
TQorUnitKind TOIDUtils::toQorUnitKind(TUnitType aVal) {
    switch (aVal) {
        case sutPercent:
            return oukPercent;
        case sutCustom:
            return oukCustom;
        default:
            break;
    }
    const std::string variable = THalEnum<TUnitType>("sut").VariableName(aVal);
    return kUnitKindEnum.FromVariableName(variable).value_or(oukNone);
}

TQorUnitKind TOIDUtils::toQorUnitKind(std::string_view val, TQorUnitKind aDefault) {
    if (val.empty()) {
        return aDefault;
    }
    // "DEGC" and "DEGF" in any letter case are checked first; they mean temperature and match no
    // kind name.
    if (EqualsNoCase(val, "DEGC") || EqualsNoCase(val, "DEGF")) {
        return oukTemperature;
    }
    // Otherwise the text must equal a kind's variable name exactly; oukNone counts as no match, so
    // aDefault is returned.
    const auto named = kUnitKindEnum.FromVariableName(val);
    if (named && *named != oukNone) {
        return *named;
    }
    return aDefault;
}

// A transformer's unit kind wins unless it is oukNone. The unit source text is consulted only when
// there is no transformer, and then it refines the kind given by unittype.
TQorUnitKind TOIDUtils::toQorUnitKind(TOidData& val) {
    const TQorUnitKind byType = toQorUnitKind(val.unittype);
    if (const TDataTransformer* trans = getTransformer(val)) {
        return trans->UnitKind() != oukNone ? trans->UnitKind() : byType;
    }
    const std::string source = val.getUnitSource();
    return source.empty() ? byType : toQorUnitKind(source, byType);
}

// ---------------------------------------------------------------------------------------
// Transformer

TDataTransformer* TOIDUtils::getTransformer(TOidData& aEntry) {
    // The transformer is built on the first call and kept in the entry. When the factory returns
    // null (no or unknown formatType, refused parameters), the slot stays empty and the factory
    // runs again on the next call.
    if (!aEntry.fTransformation) {
        aEntry.fTransformation = TDataTransformer::TransformerFactory(&aEntry);
    }
    return aEntry.fTransformation.get();
}

bool TOIDUtils::setTransformer(TOidData& aEntry, std::unique_ptr<TDataTransformer> aTrans) {
    // Two unique_ptrs owning one object would delete it twice, so aTrans gives up the pointer the
    // entry already holds and false reports that nothing changed. A null aTrans clears the
    // transformer and returns true.
    if (aTrans && aTrans.get() == aEntry.fTransformation.get()) {
        (void)aTrans.release();  // the entry already owns it
        return false;
    }
    aEntry.fTransformation = std::move(aTrans);
    return true;
}

// ---------------------------------------------------------------------------------------
// Derived values

TQorValueMode TOIDUtils::getQorValueMode(TOidData& aEntry) {
    // The mode from typ comes first, and a transformer replaces it outright, even with ovmNone.
    // When the result is still ovmNone, unitNormalized is tried as a mode name or ASN type name.
    TQorValueMode mode = getQorValueMode(aEntry.typ, ovmNone);
    if (const TDataTransformer* trans = getTransformer(aEntry)) {
        mode = trans->ValueMode();
    }
    if (mode == ovmNone) {
        mode = getQorValueMode(aEntry.unitNormalized, ovmNone);
    }
    return mode;
}

uint16_t TOIDUtils::getResultDataType(TOidData& aEntry) {
    // A transformer's result type replaces the one derived from the flags. Without one, isfloat
    // wins over is64bit: vmDiff with is64bit and isunsigned gives hvtUInt64, and adding isfloat
    // gives hvtDouble.
    if (const TDataTransformer* trans = getTransformer(aEntry)) {
        return trans->ResultDataType();
    }
    switch (aEntry.typ) {
        case vmAbsolute:
        case vmDiff:
            if (aEntry.isfloat) {
                return THalVarType::hvtDouble;
            }
            if (aEntry.is64bit) {
                return aEntry.isunsigned ? THalVarType::hvtUInt64 : THalVarType::hvtInt64;
            }
            return aEntry.isunsigned ? THalVarType::hvtUInteger : THalVarType::hvtInteger;
        case vmString:
            return THalVarType::hvtHeapString;
        case vmTrap:
        default:
            return 1;  // null
    }
}

// The transformer's custom unit applies only when non-empty; otherwise the entry's units are
// returned.
std::string TOIDUtils::getUnits(TOidData& aEntry) {
    const TDataTransformer* trans = getTransformer(aEntry);
    if (trans != nullptr && !trans->CustomUnit().empty()) {
        return trans->CustomUnit();
    }
    return aEntry.units;
}

// The transformer's lookup name applies only when non-empty; otherwise the entry's own lookup name
// is returned.
std::string TOIDUtils::getLookupName(TOidData& aEntry) {
    const TDataTransformer* trans = getTransformer(aEntry);
    if (trans != nullptr && !trans->LookupName().empty()) {
        return trans->LookupName();
    }
    return aEntry.lookupname;
}

std::unique_ptr<TQorNewChannelInfo> TOIDUtils::getNewChannelInfo(TOidData& aEntry) {
    auto info = std::make_unique<TQorNewChannelInfo>();
    info->FName = aEntry.indicator;
    info->UnitInfo().FKind = getQorUnitKind(aEntry);
    std::string scale = aEntry.scale;

    // Only non-TimeTicks data sets the entry's units as custom units. TimeTicks count hundredths
    // of a second, so a scale of exactly "1" becomes 100 for seconds or 360000 for hours. A
    // TimeTicks entry with any other unitNormalized keeps the kind already set.
    if (TQorSNMPUtils::fromASNTypeString(aEntry.datatype) != kAsnTimeTicks) {
        info->SetCustomUnits(aEntry.units, false);
    } else if (aEntry.unitNormalized.empty() ||
               EqualsNoCase(aEntry.unitNormalized, "TimeSeconds")) {
        info->UnitInfo().FKind = oukTimeSeconds;
        if (scale == "1") {
            scale = "100";
        }
    } else if (EqualsNoCase(aEntry.unitNormalized, "TimeHours")) {
        info->UnitInfo().FKind = oukTimeHours;
        if (scale == "1") {
            scale = "360000";
        }
    }

    info->UnitInfo().SetDefaults();
    info->FMode = getQorValueMode(aEntry);
    info->UnitInfo().FCustomUnit = getUnits(aEntry);
    const uint16_t resultType = getResultDataType(aEntry);
    // FFloat is set only for single and double result types; every integer or string type leaves
    // it false.
    info->FFloat = resultType == THalVarType::hvtSingle || resultType == THalVarType::hvtDouble;
    if (std::string lookup = getLookupName(aEntry); !lookup.empty()) {
        info->FValueLookupName = std::move(lookup);
    }

    // A trimmed scale of "1" means no factor. Unparsable text counts as 1, and a divisor of 0
    // gives 1.0. Scale "100" gives FFactor 0.01, or 100.0 when scalemultiply is set.
    const std::string_view trimmedScale = TrimText(scale);
    if (trimmedScale != "1") {
        const auto parsed = ParseInt64(trimmedScale);
        const int64_t factor = parsed.value_or(1);
        if (factor != 1) {
            if (aEntry.scalemultiply) {
                info->FFactor = static_cast<double>(factor);
            } else {
                info->FFactor = factor == 0 ? 1.0 : 1.0 / static_cast<double>(factor);
            }
        }
    }

    if (aEntry.hasOptions()) {
        // A limit is copied as its untrimmed text only when the trimmed text parses as an integer,
        // and any accepted limit switches alerting to occamLimits. The two messages are taken
        // whenever they are non-empty.
        const std::pair<const char*, std::string TQorNewChannelInfo::*> limits[] = {
            {"LimitMaxError", &TQorNewChannelInfo::FLimitMaxError},
            {"LimitMinError", &TQorNewChannelInfo::FLimitMinError},
            {"LimitMaxWarning", &TQorNewChannelInfo::FLimitMaxWarning},
            {"LimitMinWarning", &TQorNewChannelInfo::FLimitMinWarning},
        };
        for (const auto& [key, field] : limits) {
            const std::string text = getOption(aEntry, key);
            if (!text.empty() && ParseInt64(TrimText(text))) {
                (*info).*field = text;
                info->FAlertingMode = occamLimits;
            }
        }
        if (std::string msg = getOption(aEntry, "LimitErrorMsg"); !msg.empty()) {
            info->FLimitErrorMsg = std::move(msg);
        }
        if (std::string msg = getOption(aEntry, "LimitWarningMsg"); !msg.empty()) {
            info->FLimitWarningMsg = std::move(msg);
        }
    }
    return info;
}

// originalLabel is preferred, and name is used only when the label is empty.
std::string TOIDUtils::getVariableName(const TOidData& aEntry) {
    return aEntry.originalLabel.empty() ? aEntry.name : aEntry.originalLabel;
}

// Joins with at most one separator. ("a.", "b", ".") and ("a", "b", ".") both give "a.b"; when one
// side is empty, the other is returned unchanged.
std::string TOIDUtils::joinElement(std::string_view aA, std::string_view aB,
                                   std::string_view aSep) {
    if (aA.empty()) {
        return std::string(aB);
    }
    if (aB.empty()) {
        return std::string(aA);
    }
    std::string out(aA);
    if (!aA.ends_with(aSep) && !aB.starts_with(aSep)) {
        out += aSep;
    }
    out += aB;
    return out;
}

// The order is minor group, major group, label: minor "if", major "net" and label "inOctets" give
// "if.net.inOctets". Empty groups drop out.
std::string TOIDUtils::getVariableNameExt(const TOidData& aEntry) {
    std::string result;
    result = joinElement(result, aEntry.groupminor, ".");
    result = joinElement(result, aEntry.groupmajor, ".");
    result = joinElement(result, getVariableName(aEntry), ".");
    return result;
}

std::string TOIDUtils::getRowIdentifier(TOidData& aEntry) {
    // ident is derived once and cached, and only when oid extends originalOID. originalOID
    // "1.3.6.1.2.1.2.2.1.10" with oid "1.3.6.1.2.1.2.2.1.10.3" gives ident "3". Without a match
    // ident stays empty and the check runs again on the next call.
    if (aEntry.ident.empty() && aEntry.oid != aEntry.originalOID && !aEntry.originalOID.empty()) {
        // Only a whole-arc prefix counts: "1.3.6.1.2" is not the start of "1.3.6.1.21.5".
        const std::string prefix = aEntry.originalOID + ".";
        if (startsWithNoCase(aEntry.oid, prefix)) {
            aEntry.ident = aEntry.oid.substr(prefix.size());
        }
    }
    return aEntry.ident;
}

void TOIDUtils::Describe(const TOidData& aEntry, std::vector<std::string>* aTarget,
                         std::string_view aPrefix, std::string_view aSuffix) {
    // With a target, appends five lines: the OID with ".idx" for table entries or ".0" otherwise,
    // label, indicator, lookup name with "zyqo.standardlookups." shortened to "*.", and a line
    // with transformer and options that is empty when the entry has neither.
    if (aTarget == nullptr) {
        return;
    }
    aTarget->push_back(aEntry.originalOID + (aEntry.isTableEntry() ? ".idx" : ".0"));
    aTarget->push_back(aEntry.originalLabel);
    aTarget->push_back(aEntry.indicator);
    aTarget->push_back(replaceAllNoCase(aEntry.lookupname, "zyqo.standardlookups.", "*."));
    std::string line;
    if (!aEntry.formatType.empty()) {
        line.append(aPrefix).append(" TransF: ").append(aEntry.formatType).append(aSuffix);
    }
    if (aEntry.hasOptions()) {
        line.append(aPrefix)
            .append("Options: ")
            .append(aEntry.getOptions(TOidData::kMajorSep, TOidData::kMinorSep))
            .append(aSuffix);
    }
    aTarget->push_back(std::move(line));
}

std::string TOIDUtils::getDescription(const TOidData& aEntry) {
    // Label "ifInOctets", datatype "Counter32" and OID "1.3.6.1.2.1.2.2.1.10" with a lookup name
    // give "ifInOctets(Counter32/1.3.6.1.2.1.2.2.1.10/Lkup)".
    std::string out = aEntry.originalLabel + "(";
    if (!aEntry.datatype.empty()) {
        out += aEntry.datatype + "/";
    }
    out += aEntry.originalOID;
    if (!aEntry.lookupname.empty()) {
        out += "/Lkup";
    }
    out += ")";
    return out;
}

bool TOIDUtils::isEqual(const TOidData& a, const TOidData& b) {
    // Compares the stored attributes, with options and invalid values compared as text. Cached
    // transformer, constraints, format settings and ident are left out.
    return a.name == b.name && a.oid == b.oid && a.units == b.units && a.max == b.max &&
           a.typ == b.typ && a.indicator == b.indicator && a.unittype == b.unittype &&
           a.scale == b.scale && a.scalemultiply == b.scalemultiply && a.kind == b.kind &&
           a.description == b.description && a.usegetnext == b.usegetnext &&
           a.is64bit == b.is64bit && a.isunsigned == b.isunsigned && a.isfloat == b.isfloat &&
           a.lookupname == b.lookupname && a.datatype == b.datatype && a.dataSize == b.dataSize &&
           a.getUnitSource() == b.getUnitSource() && a.unitNormalized == b.unitNormalized &&
           a.groupmajor == b.groupmajor && a.groupminor == b.groupminor &&
           a.groupsub == b.groupsub && a.formatType == b.formatType &&
           a.formatValue == b.formatValue && a.tableOID == b.tableOID &&
           a.displayHint == b.displayHint &&
           a.getOptions(TOidData::kMajorSep, TOidData::kMinorSep) ==
               b.getOptions(TOidData::kMajorSep, TOidData::kMinorSep) &&
           a.getInvalidValues() == b.getInvalidValues();
}

std::string TOIDUtils::getOption(const TOidData& aEntry, std::string_view aKey,
                                 std::string_view /*aPrefix*/) {
    // aPrefix is not used. A missing options dictionary and a missing key both give an empty text,
    // so they cannot be told apart from an option with an empty value.
    const THalDictionaryModifyString2String* options = aEntry.Options();
    if (options == nullptr) {
        return {};
    }
    const std::string* value = options->Find(aKey);
    return value != nullptr ? *value : std::string();
}

std::optional<TFormatSettings> TOIDUtils::buildFmtSpec(const TOidData& aEntry,
                                                       std::string_view prefix) {
    // Without options there are no settings. Otherwise the defaults are used, changed only by the
    // first non-blank character of each separator option.
    if (!aEntry.hasOptions()) {
        return std::nullopt;
    }
    TFormatSettings fmt = DefaultFormatSettings();
    const std::string thousand = getOption(aEntry, "ThousandSeparator", prefix);
    if (const std::string_view t = TrimText(thousand); !t.empty()) {
        fmt.ThousandSeparator = t.front();
    }
    const std::string decimal = getOption(aEntry, "DecimalSeparator", prefix);
    if (const std::string_view d = TrimText(decimal); !d.empty()) {
        fmt.DecimalSeparator = d.front();
    }
    return fmt;
}

const TFormatSettings* TOIDUtils::getFmtSpec(TOidData& aEntry, std::string_view prefix) {
    const std::optional<TFormatSettings> fmt = buildFmtSpec(aEntry, prefix);
    if (!fmt) {
        return nullptr;
    }
    // The entry owns the returned settings, and each call with options replaces them with a newly
    // built copy. Without options null is returned and the earlier copy stays in the entry.
    aEntry.fSrcFmtSettings = std::make_unique<TFormatSettings>(*fmt);
    return aEntry.fSrcFmtSettings.get();
}

TOIDDataConstraintList* TOIDUtils::GetConstraints(TOidData& aEntry) {
    // The list is built only when invalid values exist and no list is cached; once built, it is
    // returned as it is on every later call.
    if (!aEntry.fConstraints && aEntry.HasInvalidValues()) {
        // Built aside first: a bad invalid-values text leaves no half-filled list behind.
        auto list = std::make_unique<TOIDDataConstraintList>();
        list->AddConstraint(aEntry.datatype, eSuppression, aEntry.getInvalidValues());
        aEntry.fConstraints = std::move(list);
    }
    return aEntry.fConstraints.get();
}

bool TOIDUtils::IsInvalidValue(TOidData& aEntry, const TOIDValue* aOIDValue) {
    if (aOIDValue == nullptr) {
        return false;
    }
    const TOIDDataConstraintList* constraints = GetConstraints(aEntry);
    if (constraints == nullptr) {
        return false;
    }
    // A value is invalid when any suppression constraint reports suppression for it. A null value,
    // or an entry without invalid values, is never invalid.
    return std::any_of(constraints->begin(), constraints->end(), [&](const auto& c) {
        return c->ConstraintType() == eSuppression && c->CheckConstraint(aOIDValue) == eSuppression;
    });
}

// ---------------------------------------------------------------------------------------
// Name-value form

void TOIDUtils::SaveToNameValuePairs(const TOidData& e, std::string& propertystring,
                                     char Majdelimiter, char Mindelimiter) {
    // Pairs are written in a fixed order, and only the first has no leading delimiter. Core
    // attributes are always written, even when empty; optional texts only when non-empty.
    // Enumerations are written as decimal ordinals and booleans through BooleanText.
    bool first = true;
    auto add = [&](TOidDataAttributes aKey, std::string_view aValue) {
        if (!first) {
            propertystring += Majdelimiter;
        }
        first = false;
        std::string pair = variableName(aKey) + Mindelimiter;
        pair += aValue;
        propertystring += quotePair(pair, Majdelimiter);
    };
    auto addIfSet = [&](TOidDataAttributes aKey, const std::string& aValue) {
        if (!aValue.empty()) {
            add(aKey, aValue);
        }
    };
    add(eName, e.name);
    add(eOID, e.oid);
    add(eUnits, e.units);
    // max is written as its full 64-bit decimal value, which the dictionary loader reads back
    // whole.
    add(eMax, std::to_string(e.max));
    add(eType, std::to_string(static_cast<int>(e.typ)));
    add(eIndicator, e.indicator);
    add(eUnitType, std::to_string(static_cast<int>(e.unittype)));
    add(eScale, e.scale);
    add(eScaleMultiply, BooleanText(e.scalemultiply));
    add(eKind, std::to_string(static_cast<int>(e.kind)));
    add(eUseGetNext, BooleanText(e.usegetnext));
    add(eIs64bit, BooleanText(e.is64bit));
    add(eIsUnsigned, BooleanText(e.isunsigned));
    add(eIsFloat, BooleanText(e.isfloat));
    addIfSet(eLookupName, e.lookupname);
    addIfSet(eOriginalOID, e.originalOID);
    addIfSet(eOriginalLabel, e.originalLabel);
    addIfSet(eTableOID, e.tableOID);
    addIfSet(eDisplayHint, e.displayHint);
    addIfSet(eDataType, e.datatype);
    add(eDataSize, std::to_string(e.dataSize));
    addIfSet(eUnitSource, e.getUnitSourceRaw());
    addIfSet(eUnitNormalized, e.unitNormalized);
    addIfSet(eGroupMajor, e.groupmajor);
    addIfSet(eGroupMinor, e.groupminor);
    addIfSet(eGroupSub, e.groupsub);
    addIfSet(eFormatType, e.formatType);
    addIfSet(eFormatValue, e.formatValue);
    if (e.hasOptions()) {
        add(eOptions, e.getOptions(TOidData::kMajorSep, TOidData::kMinorSep));
    }
    if (e.HasInvalidValues()) {
        add(eInvalidValues, e.getInvalidValues());
    }
    add(eDescr, e.description);
}

std::unique_ptr<TOidData> TOIDUtils::create(std::string_view propertystring, char majorDelim,
                                            char minorDelim) {
    TOidNameValueDict dict;
    // The split honours quotes, so pairs written by quotePair come back whole. Items without
    // minorDelim are skipped, and a repeated key throws THalDictionaryException.
    for (const std::string& pair : SplitDelimitedText(propertystring, majorDelim)) {
        const size_t sep = pair.find(minorDelim);
        if (sep == std::string::npos) {
            continue;
        }
        // The value is everything after the first delimiter, so option and name texts that
        // hold it themselves come back whole.
        std::string key = pair.substr(0, sep);
        if (!dict.emplace(key, pair.substr(sep + 1)).second) {
            throw THalDictionaryException("Duplicates not allowed");
        }
    }
    auto entry = std::make_unique<TOidData>();
    LoadFromNameValuePairs(*entry, dict);
    return entry;
}

void TOIDUtils::LoadFromNameValuePairs(TOidData& e, const TOidNameValueDict& strdict) {
    // A missing key gives empty text, so text fields are overwritten with "" when absent. Numeric,
    // enumeration and flag fields keep their values when absent or unreadable, except kind, which
    // throws.
    auto text = [&](std::string_view aKey) -> std::string {
        const auto it = strdict.find(aKey);
        return it == strdict.end() ? std::string() : it->second;
    };
    auto textAttr = [&](TOidDataAttributes aAttr) { return text(variableName(aAttr)); };

    e.oid = text("oid");
    e.name = text("name");
    e.units = text("units");
    e.indicator = text("indicator");
    e.scale = text("scale");
    e.description = text("descr");
    e.lookupname = text("lookupname");
    e.originalOID = textAttr(eOriginalOID);
    e.originalLabel = textAttr(eOriginalLabel);
    e.tableOID = textAttr(eTableOID);
    e.displayHint = textAttr(eDisplayHint);
    e.datatype = textAttr(eDataType);
    e.unitNormalized = textAttr(eUnitNormalized);
    e.groupmajor = textAttr(eGroupMajor);
    e.groupminor = textAttr(eGroupMinor);
    e.groupsub = textAttr(eGroupSub);
    e.formatType = textAttr(eFormatType);
    e.formatValue = textAttr(eFormatValue);

    if (const std::string v = text("max"); !v.empty()) {
        // The writer puts out the whole 64-bit value, so it is read back whole.
        if (const auto n = parseIntText(v)) {
            e.max = *n;
        }
    }
    if (const std::string v = text("type"); !v.empty()) {
        // type is read only as an ordinal, the form SaveToNameValuePairs writes.
        readOrdinal(v, e.typ);
    }
    if (const std::string v = text("unittype"); !v.empty()) {
        readUnitType(v, e.unittype);
    }
    const std::pair<const char*, bool TOidData::*> flags[] = {
        {"scalemultiply", &TOidData::scalemultiply},
        {"usegetnext", &TOidData::usegetnext},
        {"is64bit", &TOidData::is64bit},
        {"isunsigned", &TOidData::isunsigned},
        {"isfloat", &TOidData::isfloat},
    };
    for (const auto& [key, field] : flags) {
        if (const std::string v = text(key); !v.empty()) {
            readBool(v, e.*field);
        }
    }
    if (const std::string v = text("kind"); !v.empty()) {
        // Only the two exact names are accepted as names. Any other text must be an ordinal inside
        // the enumeration, otherwise TOidDataConvertException is thrown.
        if (v == "mkDirect") {
            e.kind = mkDirect;
        } else if (v == "mkTable") {
            e.kind = mkTable;
        } else {
            const auto n = parseIntText(v);
            if (!n || *n < 0 || *n >= THalEnum<TMIBDataKind>::Count()) {
                throwInvalidInteger(v);
            }
            e.kind = static_cast<TMIBDataKind>(*n);
        }
    }
    // A data size that does not parse or lies outside the 32-bit range is ignored here and leaves
    // the field as it was.
    if (const std::string v = textAttr(eDataSize); !v.empty()) {
        const auto n = parseIntText(v);
        if (n && std::in_range<int32_t>(*n)) {
            e.dataSize = static_cast<int32_t>(*n);
        }
    }
    if (const std::string v = textAttr(eUnitSource); !v.empty()) {
        e.setUnitSource(v);
    }
    if (const std::string v = textAttr(eInvalidValues); !v.empty()) {
        e.setInvalidValues(v);
    }
    if (const std::string v = textAttr(eOptions); !v.empty()) {
        // Options are parsed with the entry's fixed separators, the same ones SaveToNameValuePairs
        // uses to write them.
        e.setOptions(v, TOidData::kMajorSep, TOidData::kMinorSep);
    }
    e.setCalculatedValues();
}

// List items are split at the first '=' and keyed by declared attribute names such as "eOID", not
// by variable names.
void TOIDUtils::LoadFromNameValuePairs(TOidData& e, const std::vector<std::string>& strlist) {
    // Items name=value; the first item of a name counts, as in a name lookup of a list.
    TOidNameValueDict items;
    for (const std::string& item : strlist) {
        const size_t sep = item.find('=');
        if (sep != std::string::npos) {
            items.emplace(item.substr(0, sep), item.substr(sep + 1));
        }
    }
    auto text = [&](TOidDataAttributes aAttr) -> std::string {
        const auto it = items.find(THalEnum<TOidDataAttributes>::ValueName(aAttr));
        return it == items.end() ? std::string() : it->second;
    };

    e.oid = text(eOID);
    e.name = text(eName);
    e.units = text(eUnits);
    e.indicator = text(eIndicator);
    e.scale = text(eScale);
    e.description = text(eDescr);
    e.lookupname = text(eLookupName);
    // Here max is taken only inside the 32-bit range; larger values leave the field unchanged.
    readMax(text(eMax), e.max);
    readOrdinal(text(eType), e.typ);
    if (const std::string v = text(eUnitType); !v.empty()) {
        readUnitType(v, e.unittype);
    }
    readBool(text(eScaleMultiply), e.scalemultiply);
    readBool(text(eUseGetNext), e.usegetnext);
    readBool(text(eIs64bit), e.is64bit);
    readBool(text(eIsUnsigned), e.isunsigned);
    readBool(text(eIsFloat), e.isfloat);
    if (const std::string v = text(eKind); !v.empty()) {
        // kind is matched by declared name in any letter case, and an unknown name gives mkDirect
        // instead of an error.
        e.kind = THalEnum<TMIBDataKind>::FromNameNoCase(v).value_or(mkDirect);
    }

    // Extended attributes are read only from lists with at least the transfer size of items;
    // shorter lists leave them unchanged. Their text fields are overwritten only by non-empty
    // values.
    if (strlist.size() >= static_cast<size_t>(TOidData::getTransferSize())) {
        const std::pair<TOidDataAttributes, std::string TOidData::*> texts[] = {
            {eOriginalOID, &TOidData::originalOID}, {eOriginalLabel, &TOidData::originalLabel},
            {eTableOID, &TOidData::tableOID},       {eDisplayHint, &TOidData::displayHint},
            {eDataType, &TOidData::datatype},       {eUnitNormalized, &TOidData::unitNormalized},
            {eGroupMajor, &TOidData::groupmajor},   {eGroupMinor, &TOidData::groupminor},
            {eGroupSub, &TOidData::groupsub},       {eFormatType, &TOidData::formatType},
            {eFormatValue, &TOidData::formatValue},
        };
        for (const auto& [attr, field] : texts) {
            if (std::string v = text(attr); !v.empty()) {
                e.*field = std::move(v);
            }
        }
        if (const std::string v = text(eDataSize); !v.empty()) {
            const auto n = parseIntText(v);
            // In this branch a data size that is unreadable or outside the 32-bit range throws
            // TOidDataConvertException.
            if (!n || !std::in_range<int32_t>(*n)) {
                throwInvalidInteger(v);
            }
            e.dataSize = static_cast<int32_t>(*n);
        }
        if (const std::string v = text(eUnitSource); !v.empty()) {
            e.setUnitSource(v);
        }
        if (const std::string v = text(eInvalidValues); !v.empty()) {
            e.setInvalidValues(v);
        }
        if (const std::string v = text(eOptions); !v.empty()) {
            e.setOptions(v, TOidData::kMajorSep, TOidData::kMinorSep);
        }
    }
    e.setCalculatedValues();
}

void TOIDUtils::LoadFromNameValuePairs(TOidData& aEntry, std::string_view propertystring,
                                       char delimiter) {
    // The text is split with SplitDelimitedText, so quoted items may hold the delimiter, and the
    // items are then read as name=value lines.
    LoadFromNameValuePairs(aEntry, SplitDelimitedText(propertystring, delimiter));
}

}  // namespace snmpwex
