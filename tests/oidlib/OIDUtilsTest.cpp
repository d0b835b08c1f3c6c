/*
 * Checks the static helpers of TOIDUtils against TOidData entries in three groups. The first group
 * covers conversions between the unit, value-mode and data-kind enumerations and their texts. The
 * second covers values derived from one entry: unit kind, value mode, result type, channel info,
 * variable name, row identifier, descriptions, equality, source number format and invalid values.
 * The third covers the name-value text form that writes and reads whole entries. Most tests are
 * table-driven: each case sets a few fields on a fresh entry, calls one helper and streams its
 * inputs into the failure message. fullEntry builds one entry with every compared field set, and
 * both the equality test and the round-trip test use it.
 */
#include "oidlib/OIDUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "oidlib/OidData.h"

namespace snmpwex {
namespace {

// ---------------------------------------------------------------------------------------
// Enumeration conversions

TEST(OIDUtilsConversions, UnitKindFromUnitType) {
    // Most unit types map to the kind of the same name. sutBytes and sutNone both give oukNone,
    // and an ordinal outside the enumeration (40) also falls back to oukNone instead of failing.
    const std::pair<TUnitType, TQorUnitKind> cases[] = {
        {sutBytes, oukNone},
        {sutPercent, oukPercent},
        {sutCustom, oukCustom},
        {sutBytesBandwidth, oukBytesBandwidth},
        {sutBytesMemory, oukBytesMemory},
        {sutBytesDisk, oukBytesDisk},
        {sutTemperature, oukTemperature},
        {sutTimeResponse, oukTimeResponse},
        {sutTimeSeconds, oukTimeSeconds},
        {sutIndex, oukIndex},
        {sutCount, oukCount},
        {sutCPU, oukCPU},
        {sutBytesFile, oukBytesFile},
        {sutSpeedDisk, oukSpeedDisk},
        {sutSpeedNet, oukSpeedNet},
        {sutTimeHours, oukTimeHours},
        {sutNone, oukNone},
        {static_cast<TUnitType>(40), oukNone},
    };
    for (const auto& [type, kind] : cases) {
        EXPECT_EQ(TOIDUtils::toQorUnitKind(type), kind) << static_cast<int>(type);
    }
}

// The second argument is the fallback for unmatched text. 'DEGC' and 'degF' both give temperature,
// and 'Count' and 'TimeHours' give their kinds. Lower-case 'count', 'None', the prefixed
// 'oukCount', the partial 'DEG' and empty text all return the fallback oukCPU.
TEST(OIDUtilsConversions, UnitKindFromText) {
    struct Case {
        const char* text;
        TQorUnitKind expected;
    };
    const Case cases[] = {
        {"", oukCPU},        {"DEGC", oukTemperature}, {"degF", oukTemperature},
        {"Count", oukCount}, {"count", oukCPU},        {"TimeHours", oukTimeHours},
        {"None", oukCPU},    {"oukCount", oukCPU},     {"DEG", oukCPU},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TOIDUtils::toQorUnitKind(std::string_view(c.text), oukCPU), c.expected) << c.text;
    }
}

// vmAbsolute and vmDiff map directly. vmString and vmTrap return the passed fallback, which the
// vmString case shows with ovmDifference.
TEST(OIDUtilsConversions, ValueModes) {
    EXPECT_EQ(TOIDUtils::getQorValueMode(vmAbsolute, ovmNone), ovmAbsolute);
    EXPECT_EQ(TOIDUtils::getQorValueMode(vmDiff, ovmNone), ovmDifference);
    EXPECT_EQ(TOIDUtils::getQorValueMode(vmString, ovmDifference), ovmDifference);
    EXPECT_EQ(TOIDUtils::getQorValueMode(vmTrap, ovmNone), ovmNone);

    struct Case {
        const char* text;
        TQorValueMode expected;
    };
    // Only the exact spellings 'Absolute' and 'Difference' match, so lower-case 'absolute' returns
    // the fallback. Counter type names give ovmDifference in either letter case. The other ASN_
    // names tried give ovmAbsolute, and unrelated text such as 'TimeSeconds' returns the fallback.
    const Case cases[] = {
        {"Absolute", ovmAbsolute},
        {"Difference", ovmDifference},
        {"absolute", ovmNone},
        {"None", ovmNone},
        {"", ovmNone},
        {"ASN_COUNTER", ovmDifference},
        {"asn_counter64", ovmDifference},
        {"ASN_GAUGE", ovmAbsolute},
        {"ASN_OCTET_STR", ovmAbsolute},
        {"ASN_UNIVERSAL", ovmAbsolute},
        {"TimeSeconds", ovmNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TOIDUtils::getQorValueMode(std::string_view(c.text), ovmNone), c.expected)
            << c.text;
    }
}

// toStringValue returns the declared identifier, or 'InValid' for an ordinal outside the
// enumeration. getMIBDataKind accepts 'mkTable' or 'Table' in any letter case. Every other text
// tried, including empty text and the plural 'Tables', gives mkDirect.
TEST(OIDUtilsConversions, EnumerationTexts) {
    EXPECT_EQ(TOIDUtils::toStringValue(vmString), "vmString");
    EXPECT_EQ(TOIDUtils::toStringValue(static_cast<TValueMode>(9)), "InValid");
    EXPECT_EQ(TOIDUtils::toStringValue(mkTable), "mkTable");
    EXPECT_EQ(TOIDUtils::toStringValue(static_cast<TMIBDataKind>(2)), "InValid");
    for (const char* text : {"mkTable", "MKTABLE", "Table", "table"}) {
        EXPECT_EQ(TOIDUtils::getMIBDataKind(text), mkTable) << text;
    }
    for (const char* text : {"", "mkDirect", "Tables", "x"}) {
        EXPECT_EQ(TOIDUtils::getMIBDataKind(text), mkDirect) << text;
    }
}

// ---------------------------------------------------------------------------------------
// Derived values

TEST(OIDUtilsDerived, UnitKindOfAnEntry) {
    // A unit source that names a known kind wins over the unit type, so sutBytes with source
    // 'DEGC' reports temperature.
    TOidData e;
    e.unittype = sutBytes;
    e.setUnitSource("DEGC");
    EXPECT_EQ(TOIDUtils::getQorUnitKind(e), oukTemperature);

    // An unrecognised unit source leaves the kind taken from the unit type, here sutSpeedNet.
    TOidData unknownSource;
    unknownSource.unittype = sutSpeedNet;
    unknownSource.setUnitSource("furlongs");
    EXPECT_EQ(TOIDUtils::getQorUnitKind(unknownSource), oukSpeedNet);

    // A transformer decides: a lookup with pairs gives index values; without pairs it
    // keeps the kind it took from the entry's unit type and unit source.
    TOidData lookup;
    lookup.unittype = sutPercent;
    lookup.setUnitSource("DEGC");
    // A reverselookup whose format value carries a name followed by pairs makes the entry report
    // index values, whatever its unit type and source say.
    lookup.formatType = "reverselookup";
    lookup.formatValue = "states|1=up";
    EXPECT_EQ(TOIDUtils::getQorUnitKind(lookup), oukIndex);
    // Once the format value is only a lookup name, setTransformer(nullptr) returns true and the
    // kind falls back to the unit source ('DEGC' gives temperature).
    lookup.formatValue = "states";
    EXPECT_TRUE(TOIDUtils::setTransformer(lookup, nullptr));
    EXPECT_EQ(TOIDUtils::getQorUnitKind(lookup), oukTemperature);
    // With an unknown source as well, only the unit type is left, so sutPercent gives oukPercent.
    lookup.setUnitSource("furlongs");
    TOIDUtils::setTransformer(lookup, nullptr);
    EXPECT_EQ(TOIDUtils::getQorUnitKind(lookup), oukPercent);
    // Passing in a transformer built from the same entry makes setTransformer return false, and
    // getTransformer still yields one afterwards.
    EXPECT_FALSE(TOIDUtils::setTransformer(
        lookup, std::unique_ptr<TDataTransformer>(TOIDUtils::getTransformer(lookup))));
    EXPECT_NE(TOIDUtils::getTransformer(lookup), nullptr);
}

TEST(OIDUtilsDerived, ValueModeOfAnEntry) {
    struct Case {
        TValueMode typ;
        const char* unitNormalized;
        const char* formatType;
        const char* formatValue;
        TQorValueMode expected;
    };
    // typ decides when it is vmAbsolute or vmDiff, even over a contrary unitNormalized. For
    // vmString and vmTrap, unitNormalized is read as mode text, so 'ASN_COUNTER' gives difference.
    // A transformer that has a mode overrides both. A checksum transformer has none, so the
    // decision stays with the unit text.
    const Case cases[] = {
        {vmAbsolute, "", "", "", ovmAbsolute},
        {vmDiff, "Absolute", "", "", ovmDifference},
        {vmString, "", "", "", ovmNone},
        {vmString, "Difference", "", "", ovmDifference},
        {vmTrap, "ASN_COUNTER", "", "", ovmDifference},
        {vmDiff, "", "reverselookup", "s|1=up", ovmAbsolute},  // the transformer's mode
        {vmString, "ASN_GAUGE", "checksum", "", ovmAbsolute},  // transformer without a mode
    };
    for (const Case& c : cases) {
        TOidData e;
        e.typ = c.typ;
        e.unitNormalized = c.unitNormalized;
        e.formatType = c.formatType;
        e.formatValue = c.formatValue;
        EXPECT_EQ(TOIDUtils::getQorValueMode(e), c.expected)
            << static_cast<int>(c.typ) << " " << c.unitNormalized << " " << c.formatType;
    }
}

TEST(OIDUtilsDerived, ResultDataType) {
    struct Case {
        TValueMode typ;
        bool isfloat, is64bit, isunsigned;
        uint16_t expected;
    };
    // A float entry gives 5. For integers, width and signedness pick the code: 64-bit unsigned 21,
    // 64-bit signed 20, 32-bit unsigned 19, 32-bit signed 3. vmString and vmTrap are tried once
    // each and give 256 and 1.
    const Case cases[] = {
        {vmAbsolute, true, true, true, 5},    {vmDiff, false, true, true, 21},
        {vmDiff, false, true, false, 20},     {vmAbsolute, false, false, true, 19},
        {vmAbsolute, false, false, false, 3}, {vmString, true, true, true, 256},
        {vmTrap, false, false, false, 1},
    };
    for (const Case& c : cases) {
        TOidData e;
        e.typ = c.typ;
        e.isfloat = c.isfloat;
        e.is64bit = c.is64bit;
        e.isunsigned = c.isunsigned;
        EXPECT_EQ(TOIDUtils::getResultDataType(e), c.expected) << static_cast<int>(c.typ);
    }
    TOidData withTransformer;
    withTransformer.typ = vmString;
    withTransformer.datatype = "ASN_OCTET_STR";
    withTransformer.formatType = "reverselookup";
    withTransformer.formatValue = "states|1=up";
    // A lookup transformer turns the result into an integer even though the data type is an octet
    // string. getLookupName returns the part of the format value before the bar.
    EXPECT_EQ(TOIDUtils::getResultDataType(withTransformer), THalVarType::hvtInteger);
    EXPECT_EQ(TOIDUtils::getLookupName(withTransformer), "states");
    EXPECT_TRUE(TOIDUtils::hasLookup(withTransformer));
}

TEST(OIDUtilsDerived, ChannelDescription) {
    struct Case {
        const char* label;
        const char* datatype;
        const char* unitNormalized;
        const char* scale;
        bool scalemultiply;
        const char* units;
        TQorUnitKind kind;
        double factor;
        const char* customUnit;
    };
    // Timeticks count hundredths of a second, so scale 1 gives factor 0.01 to seconds. For hours
    // the factor is 1/360000, that is 100 ticks times 3600 seconds. A tick scale of 10 gives 1/10.
    // A non-time unit name such as 'Count' drops the tick conversion: factor 1, kind oukNone, and
    // the units text kept as custom unit.
    const Case cases[] = {
        {"ticks, seconds", "ASN_TIMETICKS", "", "1", false, "", oukTimeSeconds, 0.01, ""},
        {"ticks, named seconds", "ASN_TIMETICKS", "timeseconds", "1", false, "", oukTimeSeconds,
         0.01, ""},
        {"ticks, hours", "ASN_TIMETICKS", "TimeHours", "1", false, "", oukTimeHours, 1.0 / 360000,
         ""},
        {"ticks, own scale", "ASN_TIMETICKS", "", "10", false, "", oukTimeSeconds, 0.1, ""},
        {"ticks, other unit", "ASN_TIMETICKS", "Count", "1", false, "t", oukNone, 1.0, "t"},
        {"multiplied", "ASN_GAUGE", "", " 1024 ", true, "", oukNone, 1024.0, ""},
        {"divided", "ASN_GAUGE", "", "8", false, "", oukNone, 0.125, ""},
        {"zero scale", "ASN_GAUGE", "", "0", false, "", oukNone, 1.0, ""},
        {"no number", "ASN_GAUGE", "", "1.5", false, "", oukNone, 1.0, ""},
        {"custom unit", "ASN_INTEGER", "", "1", false, "rpm", oukCustom, 1.0, "rpm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TOidData e;
        e.indicator = "Fan Speed";
        e.datatype = c.datatype;
        e.unitNormalized = c.unitNormalized;
        e.scale = c.scale;
        e.scalemultiply = c.scalemultiply;
        e.units = c.units;
        auto info = TOIDUtils::getNewChannelInfo(e);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->FName, "Fan Speed");
        EXPECT_EQ(info->UnitInfo().FKind, c.kind);
        EXPECT_DOUBLE_EQ(info->FFactor, c.factor);
        EXPECT_EQ(info->UnitInfo().FCustomUnit, c.customUnit);
        // None of these entries sets limit options, so alerting stays off whatever the datatype
        // and scale are.
        EXPECT_EQ(info->FMode, ovmAbsolute);
        EXPECT_EQ(info->FAlertingMode, occamNone);
        EXPECT_EQ(info->UnitInfo().FSpeedTime, outSecond);  // defaults were applied
    }
}

TEST(OIDUtilsDerived, ChannelLimitsAndLookupFromOptions) {
    TOidData e;
    e.isfloat = true;
    e.lookupname = "states";
    // Limit values that read as integers are copied verbatim, leading blank included (' 80').
    // Non-integer text such as 'abc' becomes empty. Messages are copied as written, including the
    // empty warning message.
    e.setOptions(
        "LimitMaxError=90|LimitMinError=abc|LimitMaxWarning= 80|LimitErrorMsg=too hot|"
        "LimitWarningMsg=");
    auto info = TOIDUtils::getNewChannelInfo(e);
    // One valid limit value is enough to turn on occamLimits.
    EXPECT_EQ(info->FAlertingMode, occamLimits);
    EXPECT_EQ(info->FLimitMaxError, "90");
    EXPECT_EQ(info->FLimitMinError, "");
    EXPECT_EQ(info->FLimitMaxWarning, " 80");
    EXPECT_EQ(info->FLimitMinWarning, "");
    EXPECT_EQ(info->FLimitErrorMsg, "too hot");
    EXPECT_EQ(info->FLimitWarningMsg, "");
    // The float flag and lookup name pass through unchanged from the entry.
    EXPECT_TRUE(info->FFloat);
    EXPECT_EQ(info->FValueLookupName, "states");

    TOidData badLimits;
    // Limit keys are present but none holds a valid integer, so alerting stays occamNone.
    badLimits.setOptions("LimitMaxError=x|LimitMinWarning=");
    EXPECT_EQ(TOIDUtils::getNewChannelInfo(badLimits)->FAlertingMode, occamNone);
}

TEST(OIDUtilsDerived, VariableNames) {
    struct Case {
        const char* minor;
        const char* major;
        const char* label;
        const char* name;
        const char* expected;
    };
    // Minor group, major group and original label are joined with dots, and empty parts are
    // skipped. The entry name stands in only when both major group and label are empty ('A' and
    // 'N' give 'A.N'). A dot already at a joint is not doubled.
    const Case cases[] = {
        {"A", "B", "C", "N", "A.B.C"},  {"", "B", "C", "N", "B.C"},
        {"A", "", "", "N", "A.N"},      {"", "", "", "", ""},
        {"A.", "B", "C", "N", "A.B.C"}, {"A", ".B", "C", "N", "A.B.C"},
    };
    for (const Case& c : cases) {
        TOidData e;
        e.groupminor = c.minor;
        e.groupmajor = c.major;
        e.originalLabel = c.label;
        e.name = c.name;
        EXPECT_EQ(TOIDUtils::getVariableNameExt(e), c.expected)
            << c.minor << "|" << c.major << "|" << c.label;
    }
    // joinElement adds the separator only when the left part does not already end with it, so
    // 'a::' + 'b' stays 'a::b'.
    EXPECT_EQ(TOIDUtils::joinElement("a", "b", "::"), "a::b");
    EXPECT_EQ(TOIDUtils::joinElement("a::", "b", "::"), "a::b");
}

TEST(OIDUtilsDerived, RowIdentifier) {
    struct Case {
        const char* oid;
        const char* originalOID;
        const char* expected;
    };
    // The identifier is whatever follows the original OID plus a dot. It is empty when the OID
    // equals the original, or when the original is only a textual prefix of another column (…1.1
    // against …1.10). It is also empty when the original sits in the middle of the OID, or when
    // there is no original OID.
    const Case cases[] = {
        {"1.3.6.1.2.1.2.2.1.10.3", "1.3.6.1.2.1.2.2.1.10", "3"},
        {"1.3.6.1.2.1.2.2.1.10.3.7", "1.3.6.1.2.1.2.2.1.10", "3.7"},
        {"1.3.6.1.2.1.2.2.1.10", "1.3.6.1.2.1.2.2.1.10", ""},
        {"1.3.6.1.2.1.2.2.1.10.3", "1.3.6.1.2.1.2.2.1.1", ""},  // another column
        {"1.3.2.1.5", "2.1", ""},  // the original OID in the middle is no prefix
        {"1.3.6", "", ""},
    };
    for (const Case& c : cases) {
        TOidData e;
        e.oid = c.oid;
        e.originalOID = c.originalOID;
        EXPECT_EQ(TOIDUtils::getRowIdentifier(e), c.expected) << c.oid << " / " << c.originalOID;
    }
    // Once known, the identifier stays.
    TOidData e;
    e.oid = "1.2.5";
    e.originalOID = "1.2";
    EXPECT_EQ(TOIDUtils::getRowIdentifier(e), "5");
    // The second call returns '5' taken from the first call, not '6'. The result is held in the
    // entry, and the equality test names ident as the row identifier.
    e.oid = "1.2.6";
    EXPECT_EQ(TOIDUtils::getRowIdentifier(e), "5");
}

TEST(OIDUtilsDerived, Descriptions) {
    TOidData e;
    e.originalOID = "1.3.6.1.2.1.2.2.1.10";
    e.originalLabel = "ifInOctets";
    e.indicator = "Traffic In";
    e.lookupname = "ZYQO.StandardLookups.states|zyqo.standardlookups.other";
    e.kind = mkTable;
    e.formatType = "regex";
    e.setOptions("a=1|b=2");

    std::vector<std::string> lines;
    // Describe appends five lines in order. First the OID with '.idx' for a table, then the
    // original label and the indicator. Next the lookup names, with the shared dotted prefix
    // shortened to '*' in either letter case. Last, each of transformer and options wrapped in the
    // given prefix and suffix.
    TOIDUtils::Describe(e, &lines, "[", "]");
    const std::vector<std::string> expected = {"1.3.6.1.2.1.2.2.1.10.idx", "ifInOctets",
                                               "Traffic In", "*.states|*.other",
                                               "[ TransF: regex][Options: a=1|b=2]"};
    EXPECT_EQ(lines, expected);
    TOIDUtils::Describe(e, nullptr, "", "");  // no target: nothing happens

    // With a lookup name set, getDescription shows label(OID/Lkup). Without one it shows the data
    // type before the OID instead.
    EXPECT_EQ(TOIDUtils::getDescription(e), "ifInOctets(1.3.6.1.2.1.2.2.1.10/Lkup)");
    e.datatype = "ASN_COUNTER";
    e.lookupname.clear();
    EXPECT_EQ(TOIDUtils::getDescription(e), "ifInOctets(ASN_COUNTER/1.3.6.1.2.1.2.2.1.10)");

    TOidData scalar;
    scalar.originalOID = "1.3.6.1.2.1.1.3";
    lines.clear();
    // A direct entry with only an original OID gets '.0' appended. It still produces five lines,
    // the last four empty, so callers can rely on the line count.
    TOIDUtils::Describe(scalar, &lines, "", "");
    EXPECT_EQ(lines, (std::vector<std::string>{"1.3.6.1.2.1.1.3.0", "", "", "", ""}));
}

// Every field that isEqual compares is set to a non-default value, so each single change in the
// equality test is detectable. The caller owns the returned entry. The options hold a quoted pair
// containing a bar, which checks quoting in the round trip.
TOidData* fullEntry() {
    auto* e = new TOidData;
    e->name = "Major|Minor|Sub";
    e->oid = "1.3.6.1.4.1.9.1.2";
    e->units = "KB";
    // Larger than 32 bits, so any path that narrows max would lose it.
    e->max = 5000000000;
    e->typ = vmDiff;
    e->indicator = "Ind";
    e->unittype = sutCount;
    e->scale = "8";
    e->scalemultiply = true;
    e->kind = mkTable;
    e->description = "a description";
    e->usegetnext = true;
    e->is64bit = true;
    e->isunsigned = false;
    e->isfloat = true;
    e->lookupname = "states";
    e->originalOID = "1.3.6.1.4.1.9.1";
    e->originalLabel = "label";
    e->tableOID = "1.3.6.1.4.1.9";
    e->displayHint = "1x:";
    e->datatype = "ASN_COUNTER64";
    e->dataSize = 8;
    // A two-token unit source with a bar, whose raw text the round trip must give back whole.
    e->setUnitSource("Count|x");
    e->unitNormalized = "Count";
    e->groupmajor = "Major";
    e->groupminor = "Minor";
    e->groupsub = "2";
    e->formatType = "regex";
    e->formatValue = "[0-9]+";
    e->setOptions("DecimalSeparator=,|\"k=v|w\"");
    e->setInvalidValues("0|-1");
    return e;
}

TEST(OIDUtilsDerived, EqualityComparesTheStoredFields) {
    std::unique_ptr<TOidData> base(fullEntry());
    // A copy takes everything but the data size.
    auto copyOf = [](const TOidData& e) {
        auto copy = std::make_unique<TOidData>(e);
        copy->dataSize = e.dataSize;
        return copy;
    };
    {
        auto copyPtr = copyOf(*base);
        TOidData& copy = *copyPtr;
        EXPECT_TRUE(TOIDUtils::isEqual(*base, copy));
        // Not compared: the original OID and label, the row identifier.
        copy.originalOID = "9";
        copy.originalLabel = "other";
        copy.ident = "7";
        EXPECT_TRUE(TOIDUtils::isEqual(*base, copy));
    }
    // One mutation per compared field, dataSize and the unit source included. Each must make
    // isEqual false in both argument orders, which also checks that the comparison is symmetric.
    const std::vector<std::pair<const char*, std::function<void(TOidData&)>>> changes = {
        {"name", [](TOidData& e) { e.name += "x"; }},
        {"oid", [](TOidData& e) { e.oid += ".1"; }},
        {"units", [](TOidData& e) { e.units = "MB"; }},
        {"max", [](TOidData& e) { e.max = 1; }},
        {"typ", [](TOidData& e) { e.typ = vmAbsolute; }},
        {"indicator", [](TOidData& e) { e.indicator = "ind"; }},
        {"unittype", [](TOidData& e) { e.unittype = sutCPU; }},
        {"scale", [](TOidData& e) { e.scale = "1"; }},
        {"scalemultiply", [](TOidData& e) { e.scalemultiply = false; }},
        {"kind", [](TOidData& e) { e.kind = mkDirect; }},
        {"description", [](TOidData& e) { e.description.clear(); }},
        {"usegetnext", [](TOidData& e) { e.usegetnext = false; }},
        {"is64bit", [](TOidData& e) { e.is64bit = false; }},
        {"isunsigned", [](TOidData& e) { e.isunsigned = true; }},
        {"isfloat", [](TOidData& e) { e.isfloat = false; }},
        {"lookupname", [](TOidData& e) { e.lookupname.clear(); }},
        {"datatype", [](TOidData& e) { e.datatype = "ASN_GAUGE"; }},
        {"dataSize", [](TOidData& e) { e.dataSize = 4; }},
        {"unit source", [](TOidData& e) { e.setUnitSource("Bytes"); }},
        {"unitNormalized", [](TOidData& e) { e.unitNormalized.clear(); }},
        {"groupmajor", [](TOidData& e) { e.groupmajor = "M"; }},
        {"groupminor", [](TOidData& e) { e.groupminor = "M"; }},
        {"groupsub", [](TOidData& e) { e.groupsub = "3"; }},
        {"formatType", [](TOidData& e) { e.formatType = "checksum"; }},
        {"formatValue", [](TOidData& e) { e.formatValue = "x"; }},
        {"tableOID", [](TOidData& e) { e.tableOID = "1"; }},
        {"displayHint", [](TOidData& e) { e.displayHint.clear(); }},
        {"options", [](TOidData& e) { e.setOptions("DecimalSeparator=."); }},
        {"invalid values", [](TOidData& e) { e.setInvalidValues("0"); }},
    };
    for (const auto& [label, change] : changes) {
        auto copyPtr = copyOf(*base);
        TOidData& copy = *copyPtr;
        change(copy);
        EXPECT_FALSE(TOIDUtils::isEqual(*base, copy)) << label;
        EXPECT_FALSE(TOIDUtils::isEqual(copy, *base)) << label;
    }
}

TEST(OIDUtilsDerived, SourceNumberFormatFromOptions) {
    TOidData plain;
    // Without options no source format exists and a null pointer comes back.
    EXPECT_EQ(TOIDUtils::getFmtSpec(plain, "UnitSource"), nullptr);

    struct Case {
        const char* options;
        char thousand;
        char decimal;
    };
    // Both separator keys match in any letter case, and each takes the first non-blank character
    // of its value (' .' gives '.'). Empty, blank or missing values keep the defaults ',' and '.'.
    const Case cases[] = {
        {"ThousandSeparator= .|DecimalSeparator=,", '.', ','},
        {"decimalseparator=;x", ',', ';'},
        {"ThousandSeparator=|DecimalSeparator=  ", ',', '.'},  // empty keeps the default
        {"Other=1", ',', '.'},
    };
    for (const Case& c : cases) {
        TOidData e;
        e.setOptions(c.options);
        const TFormatSettings* fmt = TOIDUtils::getFmtSpec(e, "UnitSource");
        ASSERT_NE(fmt, nullptr) << c.options;
        EXPECT_EQ(fmt->ThousandSeparator, c.thousand) << c.options;
        EXPECT_EQ(fmt->DecimalSeparator, c.decimal) << c.options;
        // The returned pointer is the one the entry holds in fSrcFmtSettings, so it lives as long
        // as the entry.
        EXPECT_EQ(fmt, e.fSrcFmtSettings.get());
    }
}

TEST(OIDUtilsDerived, InvalidValuesSuppressValues) {
    TOidData e;
    e.datatype = "ASN_INTEGER";
    // The constraint list is only built once invalid values are set. '0|-1' becomes one
    // constraint, and a second request returns the same list.
    EXPECT_EQ(TOIDUtils::GetConstraints(e), nullptr);
    e.setInvalidValues("0|-1");
    TOIDDataConstraintList* list = TOIDUtils::GetConstraints(e);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(TOIDUtils::GetConstraints(e), list);  // built once

    struct Case {
        int32_t value;
        bool invalid;
    };
    // Only the listed integers 0 and -1 are flagged. Neighbours such as 1 and -2 pass.
    for (const Case c : {Case{0, true}, Case{-1, true}, Case{1, false}, Case{-2, false}}) {
        TOIDValue v;
        v.dataValue().setInteger(c.value);
        EXPECT_EQ(TOIDUtils::IsInvalidValue(e, &v), c.invalid) << c.value;
    }
    // A null value reports false instead of being looked at.
    EXPECT_FALSE(TOIDUtils::IsInvalidValue(e, nullptr));

    TOidData none;
    TOIDValue zero;
    zero.dataValue().setInteger(0);
    // An entry without invalid values flags nothing, not even zero.
    EXPECT_FALSE(TOIDUtils::IsInvalidValue(none, &zero));
}

// ---------------------------------------------------------------------------------------
// Name-value form

TEST(OIDUtilsNameValue, WritesPairsInOrder) {
    TOidData e;
    e.name = "Uptime";
    e.oid = "1.3.6.1.2.1.1.3.0";
    std::string text;
    TOIDUtils::SaveToNameValuePairs(e, text, '|', '=');
    // For an entry with only name and OID set, the text holds these sixteen pairs in fixed order.
    // Enumerations are written as ordinals and flags as 0 or -1, so a fresh entry has scale '1'
    // and isunsigned true.
    EXPECT_EQ(text,
              "Name=Uptime|OID=1.3.6.1.2.1.1.3.0|Units=|Max=0|Type=0|Indicator=|UnitType=0|"
              "Scale=1|ScaleMultiply=0|Kind=0|UseGetNext=0|Is64bit=0|IsUnsigned=-1|IsFloat=0|"
              "DataSize=0|Descr=");

    // The text is appended to what the string already holds, and both separators come from the
    // caller.
    std::string appended = "prefix;";
    TOIDUtils::SaveToNameValuePairs(e, appended, ';', ':');
    EXPECT_EQ(appended.rfind("prefix;Name:Uptime;OID:1.3.6.1.2.1.1.3.0;Units:;", 0), 0u)
        << appended;
}

TEST(OIDUtilsNameValue, RoundTripKeepsEveryComparedField) {
    std::unique_ptr<TOidData> original(fullEntry());
    // Each separator set must survive values that contain its own characters. The name and the
    // unit source hold '|', and the options hold '=' and a quoted bar.
    for (const auto& [major, minor] : {std::pair{'|', '='}, std::pair{';', ':'}}) {
        std::string text;
        TOIDUtils::SaveToNameValuePairs(*original, text, major, minor);
        auto back = TOIDUtils::create(text, major, minor);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(TOIDUtils::isEqual(*original, *back)) << text;
        EXPECT_EQ(back->name, original->name);
        // 5000000000 must come back intact, so max is read at 64-bit width.
        EXPECT_EQ(back->max, 5000000000);
        EXPECT_EQ(back->getOptions(), original->getOptions());
        EXPECT_EQ(back->getUnitSourceRaw(), "Count|x");
        EXPECT_EQ(back->originalOID, original->originalOID);
    }
}

TEST(OIDUtilsNameValue, ReaderRules) {
    // Keys in any letter case; invalid flags and numbers keep their values; an unknown type
    // ordinal keeps vmAbsolute; the completion step runs.
    auto e = TOIDUtils::create(
        "NAME=Sys|oid=1.3.6.1.2.1.1.3.0|max=x|type=7|isunsigned=maybe|isfloat=TRUE|"
        "unittype=sutCustom|kind=mkDirect|junk|Descr=d",
        '|', '=');
    EXPECT_EQ(e->name, "Sys");
    EXPECT_EQ(e->max, 0);
    EXPECT_EQ(e->typ, vmAbsolute);
    EXPECT_TRUE(e->isunsigned);
    EXPECT_TRUE(e->isfloat);
    EXPECT_EQ(e->unittype, sutCustom);
    EXPECT_EQ(e->units, "#");                        // completion: custom unit mark
    EXPECT_EQ(e->originalOID, "1.3.6.1.2.1.1.3.0");  // completion: from the OID
    EXPECT_EQ(e->groupmajor, "Sys");
    EXPECT_EQ(e->description, "d");

    // kind accepts its exact name or an in-range ordinal ('1' gives mkTable). Other names
    // ('table') and out-of-range ordinals throw a conversion error. A key given twice, even in
    // another letter case, throws a dictionary error.
    EXPECT_EQ(TOIDUtils::create("kind=1|name=T|oid=1.2.3.4", '|', '=')->kind, mkTable);
    EXPECT_THROW(TOIDUtils::create("kind=table|name=T", '|', '='), TOidDataConvertException);
    EXPECT_THROW(TOIDUtils::create("kind=5|name=T", '|', '='), TOidDataConvertException);
    EXPECT_THROW(TOIDUtils::create("name=a|Name=b", '|', '='), THalDictionaryException);
}

TEST(OIDUtilsNameValue, ListReader) {
    // Keys are the eName attribute names, matched in any letter case. Values are ordinals and
    // flags: eType 1 gives vmDiff, eUnitType 3 gives sutBytesBandwidth, and -1 is true.
    std::vector<std::string> items = {"eOID=1.3.6.1.2.1.2.2.1.10.1",
                                      "ENAME=In",
                                      "eMax=-5",
                                      "eType=1",
                                      "eUnitType=3",
                                      "eScaleMultiply=-1",
                                      "eKind=MKTABLE",
                                      "eIsUnsigned=0",
                                      "eDataType=ASN_COUNTER"};
    TOidData e;
    TOIDUtils::LoadFromNameValuePairs(e, items);
    EXPECT_EQ(e.oid, "1.3.6.1.2.1.2.2.1.10.1");
    EXPECT_EQ(e.name, "In");
    EXPECT_EQ(e.max, -5);
    EXPECT_EQ(e.typ, vmDiff);
    EXPECT_EQ(e.unittype, sutBytesBandwidth);
    EXPECT_TRUE(e.scalemultiply);
    EXPECT_EQ(e.kind, mkTable);
    EXPECT_FALSE(e.isunsigned);
    // Nine items are far below the transfer size, so the extended group, eDataType among it, is
    // not read.
    EXPECT_EQ(e.datatype, "");  // extended items only in a full list

    // A full list reads the extended items; a bad data size is an error.
    std::vector<std::string> full = items;
    // Filler items with unknown keys pad the list to getTransferSize (33), which makes the reader
    // take the extended items too.
    while (full.size() < static_cast<size_t>(TOidData::getTransferSize())) {
        full.push_back("unused=" + std::to_string(full.size()));
    }
    TOidData f;
    TOIDUtils::LoadFromNameValuePairs(f, full);
    EXPECT_EQ(f.datatype, "ASN_COUNTER");
    // Once the list is full, the extended items are parsed, and a non-numeric eDataSize throws a
    // conversion error.
    full.push_back("eDataSize=big");
    TOidData g;
    EXPECT_THROW(TOIDUtils::LoadFromNameValuePairs(g, full), TOidDataConvertException);

    TOidData h;
    // The string overload splits on the given separator, and double quotes keep the ';' inside
    // 'a;b'. A max of 2^32 is not accepted here, so the field keeps its default.
    TOIDUtils::LoadFromNameValuePairs(h, "eOID=1.2.3;\"eName=a;b\";eMax=4294967296", ';');
    EXPECT_EQ(h.oid, "1.2.3");
    EXPECT_EQ(h.name, "a;b");
    EXPECT_EQ(h.max, 0);  // beyond 32 bits: kept
}

}  // namespace
}  // namespace snmpwex
