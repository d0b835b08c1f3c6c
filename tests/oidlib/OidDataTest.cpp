// OID entry: enumeration names, the library-file element, the completion step, data types,
// the prop-row form, options and invalid values.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "framework/HalProperty.h"
#include "oidlib/OidData.h"
#include "tests/oidlib/OidTestSupport.h"

namespace snmpwex {
namespace {

// --- Enumeration names ------------------------------------------------------------------------

TEST(HalEnum, AttributeNamesOrdinalsAndVariableNames) {
    // ValueName returns the declared identifier, and VariableName drops the leading 'e'.
    EXPECT_EQ(TOidDataAttributesEnum.ValueName(eOID), "eOID");
    EXPECT_EQ(TOidDataAttributesEnum.VariableName(eOriginalOID), "OriginalOID");
    EXPECT_EQ(TOidDataAttributesEnum.VariableName(eLKUPYYYY), "LKUPYYYY");
    EXPECT_EQ(TOidDataAttributesEnum.VariableName(eLastOrInvalid), "LastOrInvalid");
    // The transfer size is one more than eOptions' ordinal, and Count is one more again.
    EXPECT_EQ(TOidDataAttributesEnum.Ordinal(eOptions), 32);
    EXPECT_EQ(TOidData::getTransferSize(), 33);
    EXPECT_EQ(TOidDataAttributesEnum.Count(), 34);
    // Every value name is "e" + its variable name, in declared order.
    for (int i = 0; i < TOidDataAttributesEnum.Count(); ++i) {
        const auto v = static_cast<TOidDataAttributes>(i);
        EXPECT_EQ("e" + TOidDataAttributesEnum.VariableName(v),
                  std::string(TOidDataAttributesEnum.ValueName(v)));
    }
}

TEST(HalEnum, PrefixAndSuffixCutByLengthOnly) {
    // The prefix characters are not compared, only counted.
    const THalEnum<TValueMode> byTwo("xx");
    // 'xx' cuts two characters from 'vmDiff' although they differ from 'vm'.
    EXPECT_EQ(byTwo.VariableName(vmDiff), "Diff");
    const THalEnum<TMIBDataKind> tooLong("prefix-longer-than-name");
    // A prefix longer than the name leaves the whole name.
    EXPECT_EQ(tooLong.VariableName(mkTable), "mkTable");
    const THalEnum<TMIBDataKind> withSuffix("mk", "le");
    // The suffix 'le' is cut by length from 'mkTable', giving 'Tab'. FromVariableName matches
    // case-sensitively, so 'tab' finds nothing.
    EXPECT_EQ(withSuffix.VariableName(mkTable), "Tab");
    EXPECT_EQ(withSuffix.FromVariableName("Tab"), mkTable);
    EXPECT_FALSE(withSuffix.FromVariableName("tab").has_value());
    // ValueName is static and returns empty text for an ordinal outside the enumeration.
    EXPECT_EQ(THalEnum<TUnitType>::ValueName(static_cast<TUnitType>(200)), "");
}

TEST(HalEnumExt, ReadsExactNameOrDecimalOrdinal) {
    struct Case {
        const char* text;
        std::optional<TUnitType> expected;
    };
    // TryParse accepts the exact identifier or a plain decimal ordinal within range (0 to 16,
    // where 16 is sutNone). It rejects other letter cases, blanks on either side, leading zeros,
    // negatives, 17, empty text and the name without its prefix.
    const Case cases[] = {
        {"sutCustom", sutCustom},
        {"2", sutCustom},
        {"16", sutNone},
        {"0", sutBytes},
        {"sutcustom", {}},
        {"SUTCUSTOM", {}},
        {" 2", {}},
        {"2 ", {}},
        {"17", {}},
        {"-1", {}},
        {"02", {}},
        {"", {}},
        {"Custom", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(THalEnumExt<TUnitType>::TryParse(c.text), c.expected);
    }
}

// --- Library-file element ------------------------------------------------------------------------

const char* const kBasic16 =
    "<name>n</name><lookupname/><oid>1.3.6.1.2.1.1.3.0</oid><type/><kind/><unittype>sutCount</"
    "unittype>"
    "<units>u</units><indicator/><scale>1</scale><multiply/><usegetnext/><is64bit/>"
    "<isunsigned/><isfloat/><max/><description/>";

// Wraps the children in an <entry> element, parses it, and loads a fresh entry from that element
// for the caller to own.
std::unique_ptr<TOidData> LoadEntry(const std::string& aInner) {
    pugi::xml_document doc;
    const std::string text = "<entry>" + aInner + "</entry>";
    EXPECT_TRUE(doc.load_string(text.c_str())) << text;
    auto e = std::make_unique<TOidData>();
    e->loadfromxml(doc.first_child());
    return e;
}

TEST(OidDataXml, ChildCountDecidesWhichGroupsAreRead) {
    // Group A is DataType .. GroupSub, group B OriginalOID .. Options. Missing basic
    // children count as present.
    std::string basic15 = kBasic16;
    // Cuts the text from the description element to the end, leaving fifteen basic children.
    basic15.erase(basic15.find("<description/>"));
    struct Case {
        std::string inner;
        bool groupA;
        bool groupB;
    };
    // Read as counts: 16 basic children read neither group, and 17 still read none. 18 read group
    // A, and 19 or more read group B too. Unknown elements add to the count, and so do basic names
    // absent from the element.
    const Case cases[] = {
        {kBasic16, false, false},
        {std::string(kBasic16) + "<DataType>ASN_GAUGE</DataType>", false, false},
        {std::string(kBasic16) + "<DataType>ASN_GAUGE</DataType><OriginalOID>9.9</OriginalOID>",
         true, false},
        {basic15 + "<DataType>ASN_GAUGE</DataType><OriginalOID>9.9</OriginalOID>", true, false},
        {std::string(kBasic16) + "<DataType>ASN_GAUGE</DataType><OriginalOID>9.9</OriginalOID><x/>",
         true, true},
        // Only two children, yet 14 missing basic names count: 16 + 2 = 18.
        {"<DataType>ASN_GAUGE</DataType><OriginalOID>9.9</OriginalOID>", true, false},
        // Unknown elements count as children too.
        {std::string(kBasic16) +
             "<a/><b/><DataType>ASN_GAUGE</DataType><OriginalOID>9.9</OriginalOID>",
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inner);
        const auto holder = LoadEntry(c.inner);
        const TOidData& e = *holder;
        // Group A unread leaves datatype at its empty default.
        EXPECT_EQ(e.datatype, c.groupA ? "ASN_GAUGE" : "");
        // Without group B the completion step fills originalOID from oid.
        EXPECT_EQ(e.originalOID, c.groupB ? "9.9" : e.oid);
    }
}

TEST(OidDataXml, OldSixteenElementEntryLoads) {
    // Only the sixteen basic elements are present. The completion step still title-cases the
    // indicator and copies oid into originalOID. It takes the group major from the name and the
    // group sub from the arc before '.0'.
    const auto holder = LoadEntry(
        "<name>Uptime</name><lookupname>lk</lookupname><oid>1.3.6.1.2.1.1.3.0</oid>"
        "<type>vmAbsolute</type><kind>mkDirect</kind><unittype>sutTimeSeconds</unittype>"
        "<units>s</units><indicator>up time</indicator><scale>100</scale><multiply>no</multiply>"
        "<usegetnext>no</usegetnext><is64bit>no</is64bit><isunsigned>yes</isunsigned>"
        "<isfloat>no</isfloat><max>0</max><description>d</description>");
    const TOidData& e = *holder;
    EXPECT_EQ(e.name, "Uptime");
    EXPECT_EQ(e.lookupname, "lk");
    EXPECT_EQ(e.unittype, sutTimeSeconds);
    EXPECT_EQ(e.indicator, "Up Time");
    EXPECT_EQ(e.originalOID, "1.3.6.1.2.1.1.3.0");
    EXPECT_EQ(e.groupmajor, "Uptime");
    EXPECT_EQ(e.groupsub, "3");
    // Group A and group B fields stay at their defaults: no data type, size 0, no options and no
    // unit source.
    EXPECT_EQ(e.datatype, "");
    EXPECT_EQ(e.dataSize, 0);
    EXPECT_FALSE(e.hasOptions());
    EXPECT_EQ(e.getUnitSourceRaw(), "");
}

TEST(OidDataXml, ElementNamesIgnoreCaseAndFirstOneCounts) {
    // 'NAME' and 'Oid' match in any letter case. The later 'name' and 'OID' elements are ignored,
    // so the first occurrence wins.
    const auto holder = LoadEntry(
        "<NAME>first</NAME><name>second</name><Oid>1.2.3</Oid>"
        "<OID>9.9.9</OID><unittype>sutNone</unittype>");
    const TOidData& e = *holder;
    EXPECT_EQ(e.name, "first");
    EXPECT_EQ(e.oid, "1.2.3");
}

TEST(OidDataXml, FlagAndEnumerationTexts) {
    struct Case {
        std::string inner;
        bool multiply;
        bool isunsigned;
        TValueMode typ;
        TMIBDataKind kind;
    };
    // multiply is true only for 'yes' in any letter case, so 'true' and '1' read false. isunsigned
    // stays true when absent or empty. Non-empty text is true only for 'yes', so '1' gives false.
    // type and kind take full names in any letter case. 'bogus' and 'table' keep vmAbsolute and
    // mkDirect.
    const Case cases[] = {
        {"<multiply>YES</multiply>", true, true, vmAbsolute, mkDirect},
        {"<multiply>true</multiply>", false, true, vmAbsolute, mkDirect},
        {"<multiply>1</multiply>", false, true, vmAbsolute, mkDirect},
        {"<isunsigned></isunsigned>", false, true, vmAbsolute, mkDirect},
        {"<isunsigned>no</isunsigned>", false, false, vmAbsolute, mkDirect},
        {"<isunsigned>Yes</isunsigned>", false, true, vmAbsolute, mkDirect},
        {"<isunsigned>1</isunsigned>", false, false, vmAbsolute, mkDirect},
        {"<type>VMSTRING</type><kind>MKtable</kind>", false, true, vmString, mkTable},
        {"<type>bogus</type><kind>table</kind>", false, true, vmAbsolute, mkDirect},
        {"<type>vmTrap</type><kind>mkDirect</kind>", false, true, vmTrap, mkDirect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inner);
        const auto holder = LoadEntry("<name>n</name><oid>1.2.3.4</oid>" + c.inner);
        const TOidData& e = *holder;
        EXPECT_EQ(e.scalemultiply, c.multiply);
        EXPECT_EQ(e.isunsigned, c.isunsigned);
        EXPECT_EQ(e.typ, c.typ);
        EXPECT_EQ(e.kind, c.kind);
    }
}

TEST(OidDataXml, MaxReadsSixtyFourBitsAndFallsBackToZero) {
    // max is read as a signed 64-bit integer. Empty text, non-numeric text, trailing junk and
    // values beyond 64 bits all become 0 instead of failing.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"", 0},
        {"abc", 0},
        {"12x", 0},
        {"-5", -5},
        {"5000000000", 5000000000LL},
        {"99999999999999999999", 0},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(LoadEntry(std::string("<name>n</name><max>") + text + "</max>")->max, expected);
    }
}

TEST(OidDataXml, ByteUnitRule) {
    struct Case {
        const char* unittype;
        const char* scale;
        const char* multiply;
        const char* units;
        const char* expUnits;
        const char* expScale;
        bool expMultiply;
    };
    // With multiply off, a sutBytes entry whose scale is exactly 1024, 1048576 or 1073741824
    // becomes KB, MB or GB. Its scale becomes 1 and multiply turns on. Any other sutBytes entry
    // gets units 'Bytes', replacing what was there. The unit type is read as exact name or
    // ordinal, so '0' is sutBytes.
    const Case cases[] = {
        {"sutBytes", "1024", "no", "x", "KB", "1", true},
        {"sutBytes", "1048576", "no", "", "MB", "1", true},
        {"0", "1073741824", "no", "", "GB", "1", true},
        {"sutBytes", "10", "no", "x", "Bytes", "10", false},
        {"sutBytes", "abc", "yes", "", "Bytes", "abc", true},
        {"sutBytes", "1", "no", "KB", "Bytes", "1", false},
        // An unknown unit type keeps the new entry's sutBytes and gets the rule.
        {"SUTBYTES", "1024", "no", "", "KB", "1", true},
        {"nonsense", "7", "no", "", "Bytes", "7", false},
        // Already converted (as the writer stores it): the unit stays.
        {"sutBytes", "1", "yes", "MB", "MB", "1", true},
        // Other unit types are left alone.
        {"sutCount", "1024", "no", "x", "x", "1024", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unittype) + " " + c.scale);
        const auto holder =
            LoadEntry(std::string("<name>n</name><oid>1.2.3</oid><unittype>") + c.unittype +
                      "</unittype><scale>" + c.scale + "</scale><multiply>" + c.multiply +
                      "</multiply><units>" + c.units + "</units>");
        const TOidData& e = *holder;
        // Units, scale and multiply are checked together, since the rule rewrites all three at
        // once.
        EXPECT_EQ(e.units, c.expUnits);
        EXPECT_EQ(e.scale, c.expScale);
        EXPECT_EQ(e.scalemultiply, c.expMultiply);
    }
}

TEST(OidDataXml, InvalidDataSizeNamesElementAndEntry) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(("<entry>" + std::string(kBasic16) +
                                 "<DataType>ASN_GAUGE</DataType><DataSize>x1</DataSize></entry>")
                                    .c_str()));
    TOidData e;
    try {
        e.loadfromxml(doc.first_child());
        FAIL() << "no error";
    } catch (const TOidDataException& ex) {
        // The message names the element and the entry name.
        EXPECT_STREQ(ex.what(),
                     "Load XML failed on (DataSize of n), 'x1' is not a valid integer value");
    }
    // Filled as far as it got.
    EXPECT_EQ(e.datatype, "ASN_GAUGE");
    EXPECT_EQ(e.oid, "1.3.6.1.2.1.1.3.0");

    // DataSize must be a plain 32-bit signed integer. Overflow, decimals and a leading blank all
    // throw, while the minimum -2147483648 is accepted.
    for (const char* bad : {"2147483648", "1.5", " 1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(
            LoadEntry(std::string(kBasic16) + "<DataType/><DataSize>" + bad + "</DataSize>"),
            TOidDataException);
    }
    EXPECT_EQ(
        LoadEntry(std::string(kBasic16) + "<DataType/><DataSize>-2147483648</DataSize>")->dataSize,
        -2147483648LL);
}

TEST(OidDataXml, WriterEmitsAll31ChildrenInOrderAndReusesExisting) {
    auto e = test::MakeRichEntry("A|B|C", "1.3.6.1.2.1.2.2.1.10.3");
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("entry");
    node.append_child("SCALE").text().set("old");
    // An existing child matched in any letter case is reused in place. 'SCALE' keeps its position
    // and name and receives '8'. The remaining children are appended in fixed order, for 31 in
    // total.
    e->savetoxml(node);
    std::vector<std::string> names;
    for (pugi::xml_node c : node.children())
        names.emplace_back(c.name());
    const std::vector<std::string> expected = {
        "SCALE",        "name",        "lookupname", "oid",         "type",        "kind",
        "unittype",     "units",       "indicator",  "multiply",    "max",         "usegetnext",
        "is64bit",      "isunsigned",  "isfloat",    "description", "OriginalOID", "OriginalLabel",
        "TableOID",     "DisplayHint", "DataType",   "DataSize",    "UnitSource",  "UnitNormalized",
        "GroupMajor",   "GroupMinor",  "GroupSub",   "FormatType",  "FormatValue", "Options",
        "InvalidValues"};
    EXPECT_EQ(names, expected);
    EXPECT_STREQ(node.child("SCALE").text().get(), "8");
    // Enumerations are written by name, and flags as yes or no, unlike the ordinals and -1/0 of
    // the row and name-value forms.
    EXPECT_STREQ(node.child("type").text().get(), "vmDiff");
    EXPECT_STREQ(node.child("unittype").text().get(), "sutCount");
    EXPECT_STREQ(node.child("multiply").text().get(), "yes");
    EXPECT_STREQ(node.child("isunsigned").text().get(), "no");
    EXPECT_STREQ(node.child("max").text().get(), "5000000000");
    EXPECT_STREQ(node.child("UnitSource").text().get(), "Count|Bytes");

    TOidData back;
    back.loadfromxml(node);
    // Loading runs the completion step, so the source gets it too before stored fields are
    // compared.
    e->setCalculatedValues();
    test::ExpectSameStoredFields(*e, back);
}

// --- Completion step --------------------------------------------------------------------------

TEST(OidDataCompletion, DerivesGroupsAndTableOid) {
    struct Case {
        const char* label;
        std::string name;
        std::string oid;
        TMIBDataKind kind;
        std::string tableOID;
        std::string groupsub;
        std::string expMajor, expMinor, expSub, expTableOID;
    };
    // Major and minor come from the first two bar-separated name parts. The sub is kept when
    // already set. Otherwise it is the third name part when that is a number other than -1.
    // Failing that, it is the last OID arc, or the arc before a trailing '.0'.
    const Case cases[] = {
        {"table column", "In", "1.3.6.1.2.1.2.2.1.10", mkTable, "", "", "In", "", "10",
         "1.3.6.1.2.1.2.2"},
        {"scalar .0", "Up", "1.3.6.1.2.1.1.3.0", mkDirect, "", "", "Up", "", "3", ""},
        {"scalar not .0", "Up", "1.3.6.1.2.1.1.3.5", mkDirect, "", "", "Up", "", "5", ""},
        {"three parts, word sub", "A|B|C", "1.3.6.1.4.1.9.7", mkDirect, "", "", "A", "B", "7", ""},
        {"three parts, number sub", "A|B|12", "1.3.6.1.4.1.9.7", mkDirect, "", "", "A", "B", "12",
         ""},
        {"three parts, -1 sub", "A|B|-1", "1.3.6.1.4.1.9.7", mkDirect, "", "", "A", "B", "7", ""},
        {"set groupsub kept", "A|B|C", "1.3.6.7", mkDirect, "", "42", "A", "B", "42", ""},
        {"table prefix kept", "T", "1.3.6.1.2.1.2.2.1.10.4", mkTable, "1.3.6.1.2.1.2.2", "", "T",
         "", "4", "1.3.6.1.2.1.2.2"},
        {"table not a prefix", "T", "1.3.6.1.2.1.2.2.1.10", mkTable, "9.9", "", "T", "", "10",
         "1.3.6.1.2.1.2.2"},
        {"more than three parts", "A|B|C|D", "1.2.3", mkDirect, "", "", "A", "B", "3", ""},
        // Mends: the open entries complete without an error.
        {"empty name", "", "1.3.6.1.2.1.1.3.0", mkDirect, "", "", "", "", "3", ""},
        {"two-part name", "A|B", "1.3.6.1.2.1.1.5.0", mkDirect, "", "", "A", "B", "5", ""},
        {"empty oid", "A", "", mkDirect, "", "", "A", "", "", ""},
        {"empty oid table", "A", "", mkTable, "", "", "A", "", "", ""},
        {"one-arc table oid", "A", "5", mkTable, "", "", "A", "", "5", ""},
        {"two-arc table oid", "A", "1.5", mkTable, "", "", "A", "", "5", ""},
        {"scalar oid 0", "A", "0", mkDirect, "", "", "A", "", "0", ""},
        {"trailing dot", "A", "1.3.", mkDirect, "", "", "A", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TOidData e;
        e.name = c.name;
        e.oid = c.oid;
        e.kind = c.kind;
        e.tableOID = c.tableOID;
        e.groupsub = c.groupsub;
        ASSERT_NO_THROW(e.setCalculatedValues());
        EXPECT_EQ(e.groupmajor, c.expMajor);
        EXPECT_EQ(e.groupminor, c.expMinor);
        EXPECT_EQ(e.groupsub, c.expSub);
        EXPECT_EQ(e.tableOID, c.expTableOID);
        // originalOID is always filled from oid, even when oid is empty.
        EXPECT_EQ(e.originalOID, c.oid);
    }
}

TEST(OidDataCompletion, OpenEntriesLoadFromXmlAndRows) {
    // Empty, partial or odd names and OIDs must load from XML without throwing.
    for (const char* inner : {"<name/><oid/>", "<name>A|B</name><oid>0</oid>",
                              "<name>|</name><oid>7</oid><kind>mkTable</kind>"}) {
        SCOPED_TRACE(inner);
        EXPECT_NO_THROW(LoadEntry(inner));
    }
    // An 18-wide basic row with only the numeric columns filled. The three name columns are joined
    // with bars, so empty parts read back as '||'.
    std::vector<std::string> row(18);
    row[eType] = "0";
    row[eKind] = "1";
    row[eMax] = "0";
    for (int c : {eScaleMultiply, eUseGetNext, eIs64bit, eIsUnsigned, eIsFloat})
        row[static_cast<std::size_t>(c)] = "0";
    TOidData e;
    EXPECT_NO_THROW(e.ReadFromPropRow(row));
    EXPECT_EQ(e.name, "||");
}

TEST(OidDataCompletion, OneNamePartAlwaysSetsMajorAndOthersOnlyWhenEmpty) {
    TOidData e;
    e.name = "Solo";
    e.groupmajor = "Old";
    // A one-part name always overwrites groupmajor, here 'Old' with 'Solo'.
    e.setCalculatedValues();
    EXPECT_EQ(e.groupmajor, "Solo");

    TOidData f;
    f.name = "A|B|C";
    f.oid = "1.2.3.0";
    f.groupmajor = "M";
    f.groupminor = "N";
    // A three-part name fills major and minor only when they are empty, so 'M' and 'N' survive.
    f.setCalculatedValues();
    EXPECT_EQ(f.groupmajor, "M");
    EXPECT_EQ(f.groupminor, "N");
}

TEST(OidDataCompletion, IndicatorTitleCaseAndDefaultUnits) {
    // Title case raises the first letter of the text and each letter after a blank, and leaves
    // other letters alone. A tab does not start a new word. A multi-byte UTF-8 character at a word
    // start is left unchanged, and the next ASCII word is still capitalised.
    const std::pair<const char*, const char*> titles[] = {
        {"in octets per second", "In Octets Per Second"},
        {"  two  blanks", "  Two  Blanks"},
        {"tab\tsep", "Tab\tsep"},
        {"\xC3\xA9t\xC3\xA9 x", "\xC3\xA9t\xC3\xA9 X"},
        {"", ""},
        {"ALREADY Up", "ALREADY Up"},
    };
    for (const auto& [in, out] : titles) {
        TOidData e;
        e.indicator = in;
        e.setCalculatedValues();
        EXPECT_EQ(e.indicator, out);
    }
    struct UnitCase {
        TUnitType type;
        const char* units;
        const char* expected;
    };
    // Empty units get '%' for sutPercent and '#' for sutCustom. Set units, and other unit types,
    // keep what they have.
    for (const UnitCase& c : {UnitCase{sutPercent, "", "%"}, UnitCase{sutPercent, "pc", "pc"},
                              UnitCase{sutCustom, "", "#"}, UnitCase{sutCustom, "rpm", "rpm"},
                              UnitCase{sutCount, "", ""}}) {
        TOidData e;
        e.unittype = c.type;
        e.units = c.units;
        e.setCalculatedValues();
        EXPECT_EQ(e.units, c.expected);
    }
}

// --- Data type ------------------------------------------------------------------------------

TEST(OidDataType, EffectsPerType) {
    // Each ASN type sets mode, signedness, width and float flag, plus a default unit source where
    // one applies. Flags a type does not set keep their start values (BIT_STR stays 64-bit).
    // Counters give vmDiff, while gauges and unsigned give vmAbsolute, and the rest keep vmString.
    // An object ID also sets display hint '4d.'. Unknown names and IP addresses get unit source
    // 'None'.
    struct Case {
        const char* dtyp;
        TValueMode typ;
        bool isunsigned, is64bit, isfloat;
        const char* unitSource;
        const char* displayHint;
    };
    // Start: vmString, signed, 64-bit, not float, no unit source, hint "h".
    const Case cases[] = {
        {"ASN_INTEGER", vmString, false, false, false, "", "h"},
        {"ASN_BIT_STR", vmString, false, true, false, "", "h"},
        {"ASN_OCTET_STR", vmString, false, true, false, "", "h"},
        {"ASN_OBJECT_ID", vmString, false, true, false, "OID", "4d."},
        {"ASN_COUNTER", vmDiff, true, false, false, "Count", "h"},
        {"ASN_GAUGE", vmAbsolute, true, false, false, "Count", "h"},
        {"ASN_UNSIGNED", vmAbsolute, true, false, false, "Count", "h"},
        {"ASN_TIMETICKS", vmString, false, true, false, "TimeTicks", "h"},
        {"ASN_COUNTER64", vmDiff, true, true, false, "Count", "h"},
        {"ASN_UINTEGER", vmString, true, false, false, "", "h"},
        {"ASN_FLOAT", vmString, false, true, true, "float", "h"},
        {"ASN_OPAQUE_FLOAT", vmString, false, true, true, "float", "h"},
        {"ASN_DOUBLE", vmString, false, true, true, "double", "h"},
        {"ASN_OPAQUE_DOUBLE", vmString, false, true, true, "double", "h"},
        {"ASN_INTEGER64", vmString, false, true, false, "", "h"},
        {"ASN_UNSIGNED64", vmString, true, true, false, "", "h"},
        {"ASN_IPADDRESS", vmString, false, true, false, "None", "h"},
        {"NO_SUCH_TYPE", vmString, false, true, false, "None", "h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dtyp);
        TOidData e;
        e.typ = vmString;
        e.isunsigned = false;
        e.is64bit = true;
        e.displayHint = "h";
        e.unittype = sutTemperature;
        // setDataType returns the entry's unit type, and leaves that type unchanged.
        EXPECT_EQ(e.setDataType(c.dtyp), sutTemperature);
        EXPECT_EQ(e.datatype, c.dtyp);
        EXPECT_EQ(e.typ, c.typ);
        EXPECT_EQ(e.isunsigned, c.isunsigned);
        EXPECT_EQ(e.is64bit, c.is64bit);
        EXPECT_EQ(e.isfloat, c.isfloat);
        EXPECT_EQ(e.getUnitSource(), c.unitSource);
        EXPECT_EQ(e.displayHint, c.displayHint);
        EXPECT_EQ(e.unittype, sutTemperature);
    }
}

TEST(OidDataType, KeepsExistingTypeAndUnitSource) {
    TOidData e;
    e.setDataType("ASN_COUNTER");
    EXPECT_EQ(e.getUnitSource(), "Count");
    // A repeated call with the same name does not reapply its flags.
    e.isunsigned = false;  // a second call with the same name changes nothing
    e.setDataType("ASN_COUNTER");
    EXPECT_FALSE(e.isunsigned);
    e.isunsigned = true;
    // Integer, octet string, gauge and uinteger names do not replace a counter, and their mode and
    // flags are not applied either.
    for (const char* weaker : {"ASN_INTEGER", "ASN_OCTET_STR", "ASN_GAUGE", "ASN_UINTEGER"}) {
        e.setDataType(weaker);
        EXPECT_EQ(e.datatype, "ASN_COUNTER") << weaker;
        EXPECT_TRUE(e.isunsigned);
        EXPECT_EQ(e.typ, vmAbsolute);
    }
    // A stronger type replaces it; the unit source default does not override a set one.
    e.setDataType("ASN_COUNTER64");
    // The counter default 'Count' is already set, so replacing the type does not change it.
    EXPECT_EQ(e.datatype, "ASN_COUNTER64");
    EXPECT_TRUE(e.is64bit);
    EXPECT_EQ(e.getUnitSource(), "Count");
    // vmAbsolute stays under counter mode.
    EXPECT_EQ(e.typ, vmAbsolute);

    // A trap entry moves to difference mode under a counter type, whereas vmAbsolute stays.
    TOidData trap;
    trap.typ = vmTrap;
    trap.setDataType("ASN_COUNTER64");
    EXPECT_EQ(trap.typ, vmDiff);

    // With display hint '1x:', an octet string replaces the set unit source 'Bytes' with 'None'.
    TOidData hex;
    hex.displayHint = "1x:";
    hex.setUnitSource("Bytes");
    hex.setDataType("ASN_OCTET_STR");
    EXPECT_EQ(hex.getUnitSource(), "None");
}

TEST(OidDataType, TimeTicksScale) {
    // Default scale 1 plus timeticks becomes scale 100, divided, with normalized unit TimeSeconds,
    // even though multiply was on.
    TOidData one;
    one.scalemultiply = true;
    one.setDataType("ASN_TIMETICKS");
    EXPECT_EQ(one.scale, "100");
    EXPECT_FALSE(one.scalemultiply);
    EXPECT_EQ(one.unitNormalized, "TimeSeconds");
    EXPECT_EQ(one.getUnitSource(), "TimeTicks");

    // A non-default scale keeps both scale and multiply, and no normalized unit is set, so the
    // entry's own scale stays in charge.
    TOidData ten;
    ten.scale = "10";
    ten.scalemultiply = true;
    ten.setDataType("ASN_TIMETICKS");
    EXPECT_EQ(ten.scale, "10");
    EXPECT_TRUE(ten.scalemultiply);
    EXPECT_EQ(ten.unitNormalized, "");
    EXPECT_EQ(ten.datatype, "ASN_TIMETICKS");
    EXPECT_EQ(ten.getUnitSource(), "TimeTicks");
}

// --- Prop-row form --------------------------------------------------------------------------

std::vector<std::string> WrittenRow(TOidData& e, std::size_t aWidth) {
    // The row must be pre-sized. SaveToPropRow writes by column index and throws for a width it
    // does not support.
    std::vector<std::string> row(aWidth);
    e.SaveToPropRow(row);
    return row;
}

TEST(OidDataRows, FullRowRoundTripAppendsTwoBars) {
    auto e = test::MakeRichEntry("Traffic", "1.3.6.1.2.1.31.1.1.1.6.2");
    // A 33-column row carries every attribute. Enumerations go in as ordinals and flags as -1 or
    // 0. The whole name goes into eName, so the eLKUP columns stay empty.
    const std::vector<std::string> row = WrittenRow(*e, 33);
    EXPECT_EQ(row[eName], "Traffic");
    EXPECT_EQ(row[eLKUPXXX], "");
    EXPECT_EQ(row[eMax], "5000000000");
    EXPECT_EQ(row[eType], "1");
    EXPECT_EQ(row[eUnitType], "10");
    EXPECT_EQ(row[eScaleMultiply], "-1");
    EXPECT_EQ(row[eIsUnsigned], "0");
    EXPECT_EQ(row[eOptions], e->getOptions());

    TOidData back;
    back.ReadFromPropRow(row);
    // Reading joins the three name columns with bars, so two bars are appended to the name.
    EXPECT_EQ(back.name, "Traffic||");
    // Restored so the appended bars do not fail the stored-field comparison.
    back.name = e->name;
    test::ExpectSameStoredFields(*e, back);
}

TEST(OidDataRows, BasicRowCarriesOnlyBasicGroup) {
    auto e = test::MakeRichEntry("Basic", "1.3.6.1.2.1.1.3.0");
    // Widths 18 and 29 both carry only the basic columns, and every later column is left empty.
    for (std::size_t width : {18u, 29u}) {
        SCOPED_TRACE(width);
        const std::vector<std::string> row = WrittenRow(*e, width);
        for (std::size_t i = 18; i < width; ++i)
            EXPECT_EQ(row[i], "") << i;
        TOidData back;
        back.ReadFromPropRow(row);
        EXPECT_EQ(back.oid, e->oid);
        EXPECT_EQ(back.max, e->max);
        // No extended columns means no data type and no options. The completion step takes
        // originalOID from oid.
        EXPECT_EQ(back.datatype, "");
        EXPECT_FALSE(back.hasOptions());
        EXPECT_EQ(back.originalOID, e->oid);
    }
}

TEST(OidDataRows, SaveRunsCompletionAfterWriting) {
    TOidData e;
    e.name = "x";
    e.oid = "1.2.3.0";
    // The row receives the fields as they were before completion. Completion then updates only the
    // entry, filling originalOID and groupsub.
    const std::vector<std::string> row = WrittenRow(e, 33);
    EXPECT_EQ(row[eOriginalOID], "");
    EXPECT_EQ(row[eGroupSub], "");
    EXPECT_EQ(e.originalOID, "1.2.3.0");
    EXPECT_EQ(e.groupsub, "3");
}

TEST(OidDataRows, BadWidthIsAnIndexErrorAndChangesNothing) {
    // Short rows and widths 30 to 32 are rejected. Both directions throw before touching the entry
    // or the row.
    for (std::size_t width : {0u, 17u, 30u, 31u, 32u}) {
        SCOPED_TRACE(width);
        std::vector<std::string> row(width, "7");
        TOidData e;
        EXPECT_THROW(e.ReadFromPropRow(row), TOidDataIndexException);
        EXPECT_EQ(e.oid, "");
        EXPECT_THROW(e.SaveToPropRow(row), TOidDataIndexException);
        EXPECT_EQ(row, std::vector<std::string>(width, "7"));
    }
}

TEST(OidDataRows, ConversionsAndTheirMessages) {
    TOidData base;
    base.name = "n";
    base.oid = "1.2.3";
    const std::vector<std::string> good = WrittenRow(base, 33);

    struct Case {
        int column;
        const char* text;
        const char* message;  // null: accepted
    };
    // Booleans accept TRUE, false and any number, nonzero meaning true, but reject 'yes', empty
    // text and a leading blank. max is 64-bit signed, and dataSize must fit 32 bits. type must be
    // ordinal 0 to 3 and kind 0 or 1. An unknown unit-type text does not fail.
    const Case cases[] = {
        {eScaleMultiply, "yes", "'yes' is not a valid boolean value"},
        {eUseGetNext, "", "'' is not a valid boolean value"},
        {eIs64bit, " 1", "' 1' is not a valid boolean value"},
        {eIsUnsigned, "TRUE", nullptr},
        {eIsFloat, "false", nullptr},
        {eIsFloat, "2", nullptr},
        {eIsFloat, "0.5", nullptr},
        {eMax, "12a", "'12a' is not a valid integer value"},
        {eMax, "", "'' is not a valid integer value"},
        {eMax, "-9000000000", nullptr},
        {eType, "x", "'x' is not a valid integer value"},
        {eType, "4", "'4' is not a valid TValueMode ordinal"},
        {eType, "3", nullptr},
        {eKind, "2", "'2' is not a valid TMIBDataKind ordinal"},
        {eKind, "mkTable", "'mkTable' is not a valid integer value"},
        {eDataSize, "1e3", "'1e3' is not a valid integer value"},
        {eDataSize, "4294967296", "'4294967296' is not a valid integer value"},
        {eUnitType, "bogus", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + " '" + c.text + "'");
        std::vector<std::string> row = good;
        row[static_cast<std::size_t>(c.column)] = c.text;
        TOidData e;
        if (c.message) {
            try {
                e.ReadFromPropRow(row);
                ADD_FAILURE() << "no error";
            } catch (const TOidDataConvertException& ex) {
                EXPECT_STREQ(ex.what(), c.message);
            }
        } else {
            EXPECT_NO_THROW(e.ReadFromPropRow(row));
        }
    }

    // These accepted values combined: '0.5' reads as true, and 'sutPercent' is taken by name. The
    // completion step then supplies units '%'.
    std::vector<std::string> row = good;
    row[eIsUnsigned] = "TRUE";
    row[eIsFloat] = "0.5";
    row[eMax] = "-9000000000";
    row[eUnitType] = "sutPercent";
    TOidData e;
    e.ReadFromPropRow(row);
    EXPECT_TRUE(e.isunsigned);
    EXPECT_TRUE(e.isfloat);
    EXPECT_EQ(e.max, -9000000000LL);
    EXPECT_EQ(e.unittype, sutPercent);
    EXPECT_EQ(e.units, "%");
}

TEST(OidDataRows, NameColumnsAndGroupColumns) {
    std::vector<std::string> row(33);
    row[eOID] = "1.3.6.1.2.1.2.2.1.10.5";
    row[eName] = "Major";
    row[eLKUPXXX] = "Minor";
    row[eLKUPYYYY] = "Sub";
    row[eMax] = "0";
    row[eType] = "0";
    row[eKind] = "1";
    row[eDataSize] = "0";
    for (int c : {eScaleMultiply, eUseGetNext, eIs64bit, eIsUnsigned, eIsFloat})
        row[static_cast<std::size_t>(c)] = "0";
    row[eGroupMajor] = "GM";
    row[eGroupMinor] = "Gm";
    // 'A=2' repeats 'a' in another letter case, so options stop after 'a=1'.
    row[eOptions] = "a=1|A=2";
    row[eInvalidValues] = "0|-1";
    TOidData e;
    e.ReadFromPropRow(row);
    EXPECT_EQ(e.name, "Major|Minor|Sub");
    EXPECT_EQ(e.groupmajor, "GM");
    EXPECT_EQ(e.groupminor, "Minor");  // column 27 only fills an empty minor group
    EXPECT_EQ(e.groupsub, "5");        // "Sub" is no number: derived from the OID
    // kind '1' is mkTable, so tableOID is the OID minus its last two arcs.
    EXPECT_EQ(e.tableOID, "1.3.6.1.2.1.2.2.1");
    EXPECT_EQ(e.getOptions(), "a=1");
    EXPECT_EQ(e.getInvalidValues(), "0|-1");
}

TEST(OidDataRows, PropertyRowsMustExist) {
    THalProperty prop;
    prop.AddColumns(32);
    prop.AddRow();
    TOidData e;
    e.name = "p";
    e.oid = "1.2";
    // The property overloads address one row of a THalProperty.
    e.SaveToPropRow(prop, 0);
    EXPECT_EQ(prop.Data(0, eName), "p");
    // A row index past the existing rows throws a property error in both directions.
    EXPECT_THROW(e.SaveToPropRow(prop, 1), THalPropertyException);
    TOidData back;
    back.ReadFromPropRow(prop, 0);
    EXPECT_EQ(back.name, "p||");
    EXPECT_THROW(back.ReadFromPropRow(prop, 3), THalPropertyException);
}

// --- Options, unit source, invalid values, assign ---------------------------------------------

TEST(OidDataOptions, ParsingRules) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Pairs split on '|' and '='. Empty items are skipped, and items without '=' are dropped. A
    // second '=' cuts the value ('a=1=2' keeps 'a=1'). Reading stops at a key repeated in any
    // letter case. Blanks and an empty key are kept. Double quotes protect separators, and a
    // doubled quote reads as one.
    const Case cases[] = {
        {"a=1|b=2", "a=1|b=2"},
        {"a=1|A=2|c=3", "a=1"},  // a repeated key ends the reading
        {"a=1||b=2", "a=1|b=2"},
        {"noeq|b=2", "b=2"},
        {"a=1=2|b", "a=1"},
        {" a = 1 ", " a = 1 "},
        {"\"q=x|y\"|r=1", "\"q=x|y\"|r=1"},
        {"\"k=say \"\"hi\"\"\"", "k=say \"hi\""},
        {"=v", "=v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TOidData e;
        e.setOptions(c.text);
        ASSERT_TRUE(e.hasOptions());
        // On writing, only items that contain a separator are quoted, which is why 'k=say "hi"'
        // comes out unquoted.
        EXPECT_EQ(e.getOptions(), c.expected);
        // What getOptions writes reads back to the same pairs.
        TOidData again;
        again.setOptions(e.getOptions());
        EXPECT_EQ(again.Options()->Items(), e.Options()->Items());
    }
    TOidData e;
    // Empty text neither creates options nor clears existing ones.
    e.setOptions("");
    EXPECT_FALSE(e.hasOptions());
    e.setOptions("x=1");
    e.setOptions("");
    EXPECT_EQ(e.getOptions(), "x=1");
    // Both getOptions and setOptions take other separators, and the stored pairs do not depend on
    // them.
    EXPECT_EQ(e.getOptions(';', ':'), "x:1");
    e.setOptions("y:2;z:3", ';', ':');
    EXPECT_EQ(e.getOptions(), "y=2|z=3");
}

TEST(OidDataUnitSource, Tokens) {
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    // Text containing '|' splits on bars, and text without one splits on blanks and tabs. Tokens
    // are trimmed, and empty tokens between or after bars are kept. getUnitSource returns the
    // first token.
    const Case cases[] = {
        {"Count", {"Count"}},        {"a|b", {"a", "b"}}, {" a | b ", {"a", "b"}},
        {"a b\tc", {"a", "b", "c"}}, {"a|", {"a", ""}},   {"a||b", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TOidData e;
        e.setUnitSource("old");
        e.setUnitSource(c.text);
        EXPECT_EQ(e.fUnitSourceList, c.tokens);
        EXPECT_EQ(e.getUnitSource(), c.tokens.front());
    }
    TOidData e;
    // Empty text leaves the previous unit source untouched.
    e.setUnitSource("keep|me");
    e.setUnitSource("");
    EXPECT_EQ(e.getUnitSourceRaw(), "keep|me");
}

TEST(OidDataAssign, CopiesStoredFieldsAndMergesOptions) {
    auto src = test::MakeRichEntry("S|T|U", "1.2.3.4");
    src->originalOID = "1.2.3";
    src->ident = "id";
    src->suffix = "sfx";
    src->hostalias = "h";
    // Copy construction copies the stored fields together with suffix and hostalias, but not
    // ident.
    TOidData copy(*src);
    test::ExpectSameStoredFields(*src, copy);
    EXPECT_EQ(copy.ident, "");
    EXPECT_EQ(copy.suffix, "sfx");
    EXPECT_EQ(copy.hostalias, "h");

    TOidData target;
    target.setInvalidValues("5");
    target.setUnitSource("Keep");
    TOidData empty;
    // assign from an empty entry keeps the target's invalid values and unit source.
    target.assign(empty);
    EXPECT_EQ(target.getInvalidValues(), "5");
    EXPECT_EQ(target.getUnitSource(), "Keep");

    TOidData clash;
    // Options are merged on assign. A key that matches one of the source's keys in another letter
    // case throws a dictionary error.
    clash.setOptions("LIMITMAXERROR=1");
    EXPECT_THROW(clash.assign(*src), THalDictionaryException);
}

TEST(OidDataNames, Parts) {
    TOidData e;
    // A fresh entry has no name parts, and reading any index gives empty text.
    EXPECT_TRUE(e.getNameArr().empty());
    EXPECT_EQ(e.getNameElem(0), "");
    e.name = "a||c|";
    // getNameArr splits on '|' and keeps empty parts, trailing ones included.
    EXPECT_EQ(e.getNameArr(), (std::vector<std::string>{"a", "", "c", ""}));
    EXPECT_EQ(e.getNameElem(2), "c");
    // Indexes past the end, and negative ones, return empty text instead of failing.
    EXPECT_EQ(e.getNameElem(4), "");
    EXPECT_EQ(e.getNameElem(-1), "");
}

}  // namespace
}  // namespace snmpwex
