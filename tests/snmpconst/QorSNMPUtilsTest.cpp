/*
 * Checks the static helpers of TQorSNMPUtils against fixed expectation tables. The helpers cover
 * ASN type codes and names, MIB type words, variant type codes and type predicates, SNMP and
 * Net-SNMP result texts, error severity, Net-SNMP type words, display hints with their printf
 * patterns, and picking one OID element. registeredTypeNames() drives both directions of the name
 * tests: code to shown name, and every alias back to its code. Unknown input shows up as 0,
 * "UNDEFINED", "" or a fallback text, except where a code out of range must throw
 * TValueRangeError.
 */
#include "snmpconst/QorSNMPUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "values/ValueErrors.h"

namespace snmpwex {
namespace {

using U = TQorSNMPUtils;

// Every registered type name by code, in registration order: the last one is the name shown.
const std::map<int, std::vector<std::string>>& registeredTypeNames() {
    static const std::map<int, std::vector<std::string>> names{
        {0, {"ASN_PRIMITIVE", "ASN_UNIVERSAL"}},
        {1, {"ASN_BOOLEAN"}},
        {2, {"ASN_INTEGER"}},
        {3, {"ASN_BIT_STR"}},
        {4, {"ASN_OCTET_STR"}},
        {5, {"ASN_NULL"}},
        {6, {"ASN_OBJECT_ID"}},
        {16, {"ASN_SEQUENCE"}},
        {17, {"ASN_SET"}},
        {31, {"ASN_EXTENSION_ID"}},
        {32, {"ASN_CONSTRUCTOR"}},
        {47, {"ASN_OPAQUE_TAG2U"}},
        {48, {"ASN_OPAQUE_TAG2"}},
        {64, {"ASN_APPLICATION", "ASN_IPADDRESS"}},
        {65, {"ASN_COUNTER"}},
        {66, {"ASN_GAUGE", "ASN_UNSIGNED"}},
        {67, {"ASN_TIMETICKS"}},
        {68, {"ASN_OPAQUE"}},
        {69, {"ASN_NSAP"}},
        {70, {"ASN_APP_COUNTER64", "ASN_COUNTER64"}},
        {71, {"ASN_UINTEGER"}},
        {72, {"ASN_APP_FLOAT", "ASN_FLOAT"}},
        {73, {"ASN_APP_DOUBLE", "ASN_DOUBLE"}},
        {74, {"ASN_APP_I64", "ASN_INTEGER64"}},
        {75, {"ASN_APP_U64", "ASN_UNSIGNED64"}},
        {118, {"ASN_OPAQUE_COUNTER64"}},
        {120, {"ASN_OPAQUE_FLOAT"}},
        {121, {"ASN_OPAQUE_DOUBLE"}},
        {122, {"ASN_OPAQUE_I64"}},
        {123, {"ASN_OPAQUE_U64"}},
        {128, {"ASN_BIT8", "ASN_CONTEXT", "ASN_LONG_LEN", "SNMP_EXCEPTION_NOSUCHOBJECT"}},
        {129, {"SNMP_EXCEPTION_NOSUCHINSTANCE"}},
        {130, {"SNMP_EXCEPTION_ENDOFMIBVIEW"}},
        {159, {"ASN_OPAQUE_TAG1"}},
        {192, {"ASN_PRIVATE"}},
    };
    return names;
}

TEST(SnmpTypeNames, EveryCodeShowsItsLastRegisteredNameOrUndefined) {
    const auto& names = registeredTypeNames();
    // Scans codes 0 to 254. Codes from 255 up throw instead, as tested below.
    for (int code = 0; code <= 254; ++code) {
        auto it = names.find(code);
        // Unregistered codes must show "UNDEFINED". For example, 66 must show "ASN_UNSIGNED", and
        // 128 shows "SNMP_EXCEPTION_NOSUCHOBJECT".
        const std::string expected = it == names.end() ? "UNDEFINED" : it->second.back();
        EXPECT_EQ(U::GetSNMPDataTypeString(code), expected) << "code " << code;
        EXPECT_EQ(U::toASNTypeString(code), expected) << "code " << code;
    }
}

TEST(SnmpTypeNames, EveryRegisteredNameGivesItsCodeEvenWhenItsSlotWasTakenOver) {
    for (const auto& [code, list] : registeredTypeNames()) {
        for (const std::string& name : list) {
            // Aliases whose slot shows another name still resolve. For example, "ASN_GAUGE" gives
            // 66 although 66 shows "ASN_UNSIGNED".
            EXPECT_EQ(static_cast<int>(U::fromASNTypeString(name)), code) << name;
        }
    }
}

TEST(SnmpTypeNames, NameLookupTrimsAndIgnoresCaseButKnowsNoOtherNames) {
    struct Case {
        std::string text;
        int code;
    };
    // 0 means not recognised. Whitespace and control characters at both ends are trimmed and case
    // is ignored. Embedded spaces or NULs, extra suffixes, bare words and non-ASCII letters all
    // give 0. So does "UNDEFINED", because it is not registered.
    const std::vector<Case> cases{
        {"asn_gauge", 66},
        {"  Asn_Counter64\t", 70},
        {"\r\nasn_timeticks \n", 67},
        {"snmp_exception_endofmibview", 130},
        {"", 0},
        {"   ", 0},
        {"UNDEFINED", 0},
        {"ASN_GAUGE32", 0},
        {"ASN_ GAUGE", 0},
        {"GAUGE", 0},
        {std::string("ASN_GAUGE\0", 10), 66},  // control characters are trimmed too
        {std::string("ASN_GAU\0GE", 10), 0},
        {"ASN_INTEGER\xc3\xa4", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(U::fromASNTypeString(c.text)), c.code) << '"' << c.text << '"';
    }
}

TEST(SnmpTypeNames, CodeOutsideTheTableIsARangeErrorNamingTheCode) {
    for (int code : {255, 256, -1, INT_MIN, INT_MAX}) {
        // try/catch lets the test check that the message contains the code in decimal. Any other
        // exception type escapes and fails the test.
        try {
            (void)U::GetSNMPDataTypeString(code);
            ADD_FAILURE() << "no error for " << code;
        } catch (const TValueRangeError& e) {
            EXPECT_NE(std::string(e.what()).find(std::to_string(code)), std::string::npos)
                << e.what();
        }
        EXPECT_THROW((void)U::toASNTypeString(code), TValueRangeError) << code;
    }
}

TEST(SnmpMibTypes, WordsMapToTheirCodesInAnyLetterCase) {
    // Keys are lowercase. Some words map to codes one might not guess: "uinteger" and "gauge64"
    // give 66, and "real" gives 72.
    const std::vector<std::pair<std::string, int>> words{
        {"integer", 2},
        {"uinteger", 66},
        {"integer32", 2},
        {"integer64", 74},
        {"unsigned32", 66},
        {"unsigned64", 75},
        {"counter", 65},
        {"counter32", 65},
        {"counter64", 70},
        {"gauge", 66},
        {"gauge32", 66},
        {"gauge64", 66},
        {"octet", 4},
        {"printablestring", 4},
        {"displaystring", 4},
        {"real", 72},
        {"timetick", 67},
        {"boolean", 1},
        {"bits", 3},
        {"ip_address", 64},
        {"bit_string", 3},
        {"null", 5},
        {"opaque", 68},
        {"opaque_float", 120},
        {"opaque_double", 121},
        {"opaque_i64", 122},
        {"opaque_u64", 123},
        {"nsap", 69},
    };
    // Pins the table at 28 words, so an entry dropped from the list is noticed.
    ASSERT_EQ(words.size(), 28u);
    for (const auto& [word, code] : words) {
        EXPECT_EQ(static_cast<int>(U::convertMIBTypeToASNType(word)), code) << word;
        std::string upper = word;
        for (char& ch : upper) {
            // Uppercases ASCII letters only, so the check does not depend on the locale.
            ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
        }
        EXPECT_EQ(static_cast<int>(U::convertMIBTypeToASNType(upper)), code) << upper;
    }
    EXPECT_EQ(U::convertMIBTypeToASNType("Counter64"), 70);
    EXPECT_EQ(U::convertMIBTypeToASNType("DisplayString"), 4);
}

TEST(SnmpMibTypes, UnknownOrEmptyWordsGiveZeroAndNoName) {
    // Matching is exact: there is no trimming, unlike fromASNTypeString. Near misses such as
    // "timeticks" or "ipaddress" fail, while "timetick" and "ip_address" succeed.
    for (const char* word : {"", "uint", "timeticks", " integer", "integer ", "counter 64",
                             "ASN_INTEGER", "ipaddress"}) {
        EXPECT_EQ(U::convertMIBTypeToASNType(word), 0) << '"' << word << '"';
        EXPECT_EQ(U::convertMIBTypeToASNTypeString(word), "") << '"' << word << '"';
    }
}

TEST(SnmpMibTypes, WordToTypeNameUsesTheShownNameOfTheCode) {
    // The word goes to a code and then to that code's shown name. For example, "gauge" gives 66,
    // which shows "ASN_UNSIGNED".
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Counter64", "ASN_COUNTER64"},  {"gauge", "ASN_UNSIGNED"},
        {"ip_address", "ASN_IPADDRESS"}, {"real", "ASN_FLOAT"},
        {"integer64", "ASN_INTEGER64"},  {"opaque_u64", "ASN_OPAQUE_U64"},
        {"octet", "ASN_OCTET_STR"},      {"timetick", "ASN_TIMETICKS"},
    };
    for (const auto& [word, name] : cases) {
        EXPECT_EQ(U::convertMIBTypeToASNTypeString(word), name) << word;
    }
}

TEST(SnmpTypeClasses, VariantTypeAndPredicatesOverEveryCode) {
    // Codes not in this map must give variant type 1.
    const std::map<int, std::uint16_t> variantType{
        {1, 17},    {2, 3},     {128, 3},   {3, 8209},  {6, 8209},  {16, 8209},
        {17, 8209}, {31, 8209}, {48, 8209}, {64, 8209}, {68, 8209}, {159, 8209},
        {4, 8193},  {65, 19},   {66, 19},   {67, 19},   {71, 19},   {70, 21},
        {75, 21},   {72, 4},    {73, 5},    {74, 20},
    };
    // For each code, membership in each of the three sets is what the matching predicate must
    // return. For example, 120 and 121 count as floating but not as numeric.
    const std::set<int> numeric{1, 2, 3, 5, 65, 66, 68, 70, 71, 72, 73, 74, 75};
    const std::set<int> floating{72, 73, 120, 121};
    const std::set<int> wide{70, 73, 74, 75, 118, 121, 122, 123};
    // Codes out of range give the default variant type and false predicates without throwing,
    // unlike the type-name lookups.
    std::vector<int> codes{-1, 256, 1000, INT_MIN, INT_MAX};
    for (int code = 0; code <= 255; ++code) {
        codes.push_back(code);
    }
    for (int code : codes) {
        auto it = variantType.find(code);
        EXPECT_EQ(U::toVariantType(code), it == variantType.end() ? 1 : it->second)
            << "code " << code;
        EXPECT_EQ(U::IsSNMPDataTypeNumeric(code), numeric.count(code) == 1) << "code " << code;
        EXPECT_EQ(U::IsSNMPDataTypeFloat(code), floating.count(code) == 1) << "code " << code;
        EXPECT_EQ(U::IsSNMPDataType64Bit(code), wide.count(code) == 1) << "code " << code;
    }
}

TEST(SnmpResultCodes, ErrorCodeTexts) {
    // Unlisted codes fall back to "Unknown Error [n]". Code 2 has the wording "No Such Name" here,
    // unlike the Net-SNMP return texts.
    const std::vector<std::pair<std::int32_t, std::string>> cases{
        {0, "SNMP_ERR_NOERROR"},
        {1, "SNMP_ERR_TOOBIG"},
        {2, "No Such Name"},
        {3, "SNMP_ERR_BADVALUE"},
        {5, "SNMP_ERR_GENERR"},
        {16, "SNMP_ERR_AUTHORIZATIONERROR"},
        {17, "SNMP_ERR_NOTWRITABLE"},
        {18, "Unknown Error [18]"},
        {221, "Unknown Error [221]"},
        {222, "SNMP_ERR_NOSUCHOBJECT"},
        {223, "SNMP_ERR_NOSUCHINSTANCE"},
        {224, "SNMP_ERR_ENDOFMIBVIEW"},
        {225, "Unknown Error [225]"},
        {-1, "SNMPERR_GENERR"},
        {-2, "SNMPERR_BAD_LOCPORT"},
        {-24, "SNMPERR_SESSTIMEOUT"},
        {-35, "SNMPERR_AUTHENTICATION_FAILURE"},
        {-50, "SNMPERR_USM_DECRYPTIONERROR"},
        {-51, "SNMPERR_NOMIB"},
        {-65, "SNMPERR_OID_NONINCREASING"},
        {-66, "Unknown Error [-66]"},
        {-1000, "Unknown Error [-1000]"},
        {-1001, "SNMPERR_UNKNOWNDATATYPE"},
        {-1002, "Unknown Error [-1002]"},
        {-2003, "Unknown Error [-2003]"},
        {-2004, "SNMPERR_ADDOID"},
        {-2005, "SNMPERR_CREATINGPDU"},
        {-2008, "SNMPERR_EXCEPTION"},
        {-2010, "SNMPERR_GENERATEPRIV"},
        {-2011, "Unknown Error [-2011]"},
        {INT32_MIN, "Unknown Error [-2147483648]"},
        {INT32_MAX, "Unknown Error [2147483647]"},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(U::GetSNMPErrorCodeString(code), text) << "code " << code;
    }
}

TEST(SnmpResultCodes, LibraryErrorNumbersAllHaveDistinctNames) {
    std::set<std::string> seen;
    // Each library code from -1 to -65 has its own SNMPERR_ name. -66 is already unknown in the
    // previous test.
    for (std::int32_t code = -1; code >= -65; --code) {
        const std::string text = U::GetSNMPErrorCodeString(code);
        EXPECT_EQ(text.rfind("SNMPERR_", 0), 0u) << code << ": " << text;
        EXPECT_TRUE(seen.insert(text).second) << "duplicate " << text;
    }
}

TEST(SnmpResultCodes, NetSnmpReturnTexts) {
    // This conversion has its own fallback, "Unknown SNMP ERR(n)", and knows none of the codes
    // from -1 to -24.
    const std::vector<std::pair<std::int32_t, std::string>> cases{
        {0, "SNMP_ERR_NOERROR"},
        {2, "SNMP_ERR_NOSUCHNAME"},
        {17, "SNMP_ERR_NOTWRITABLE"},
        {18, "Unknown SNMP ERR(18)"},
        {222, "SNMP_ERR_NOSUCHOBJECT"},
        {224, "SNMP_ERR_ENDOFMIBVIEW"},
        {-1, "Unknown SNMP ERR(-1)"},
        {-24, "Unknown SNMP ERR(-24)"},
        {-1001, "SNMPERR_UNKNOWNDATATYPE"},
        {-1002, "SNMPERR_NOVAR"},
        {-2003, "SNMPERR_TIMEOUT"},
        {-2004, "SNMPERR_ADDOID"},
        {-2010, "SNMPERR_GENERATEPRIV"},
        {-2011, "SNMPERR_NOSESSION"},
        {-2012, "SNMPERR_OTHEROID"},
        {-2013, "SNMPERR_STOPPED"},
        {-2014, "Unknown SNMP ERR(-2014)"},
        {INT32_MIN, "Unknown SNMP ERR(-2147483648)"},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(U::ConvertNetSNMPReturnToString(code), text) << "code " << code;
    }
}

TEST(SnmpResultCodes, MostSevereCodeHasTheLargerMagnitudeAndTheFirstWinsATie) {
    struct Case {
        std::int32_t a, b, expected;
    };
    // The larger absolute value wins. For example, |-2003| > 5 makes -2003 win either way round.
    // Equal magnitudes such as 2 and -2 keep the first. INT32_MIN beats INT32_MAX because
    // 2147483648 > 2147483647, so the magnitude must not be taken by negating in 32 bits.
    const std::vector<Case> cases{
        {-2003, 5, -2003},
        {5, -2003, -2003},
        {2, -2, 2},
        {-2, 2, -2},
        {0, 0, 0},
        {0, -1, -1},
        {224, 17, 224},
        {INT32_MIN, INT32_MAX, INT32_MIN},
        {INT32_MAX, INT32_MIN, INT32_MIN},
        {INT32_MIN, INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U::GetMostSevereSNMPErrorCode(c.a, c.b), c.expected) << c.a << ", " << c.b;
    }
}

TEST(SnmpTypeWords, NetSnmpTypeWordsBecomeTypeNames) {
    // Special words map to fixed names. Otherwise one "32" is dropped, the rest uppercased and
    // "ASN_" prefixed. That is why "3232" gives "ASN_32" and the empty word gives "ASN_".
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Hex-STRING", "ASN_OCTET_STR"},
        {"STRING", "ASN_OCTET_STR"},
        {"string", "ASN_OCTET_STR"},
        {"Network Address", "ASN_OCTET_STR"},
        {"OID", "ASN_OBJECT_ID"},
        {"IpAddress", "ASN_IPADDRESS"},
        {"BITS", "ASN_BIT_STR"},
        {"Bit-String", "ASN_BIT_STR"},
        {"Counter32", "ASN_COUNTER"},
        {"Gauge32", "ASN_GAUGE"},
        {"Timeticks", "ASN_TIMETICKS"},
        {"Counter64", "ASN_COUNTER64"},
        {"INTEGER", "ASN_INTEGER"},
        {"Opaque", "ASN_OPAQUE"},
        {"UInteger32", "ASN_UINTEGER"},
        {"3232", "ASN_32"},
        {"32", "ASN_"},
        {"", "ASN_"},
    };
    for (const auto& [word, name] : cases) {
        EXPECT_EQ(U::ConvertNetSNMPToASNType(word), name) << '"' << word << '"';
    }
}

TEST(DisplayHints, HintTextsAndTheirReading) {
    struct Case {
        DisplayHintType hint;
        std::string text;
        DisplayHintType readBack;
    };
    using D = DisplayHintType;
    // Reading a hint text back is not always symmetric: "255a" reads back as SNMPDHUnknown.
    // Ordinals without a hint give empty text.
    const std::vector<Case> cases{
        {D::SNMPDHUnknown, "", D::SNMPDHUnknown},
        {D::SNMPString, "255a", D::SNMPDHUnknown},
        {D::SNMPStringNoNull, "", D::SNMPDHUnknown},
        {D::SNMPHexString, "", D::SNMPDHUnknown},
        {D::SNMPMac, "1x:", D::SNMPMac},
        {D::SNMPIPv4, "1d.1d.1d.1d", D::SNMPIPv4},
        {D::SNMPIPv6, "2x:2x:2x:2x:2x:2x:2x:2x", D::SNMPIPv6},
        {D::SNMPIPv4z, "1d.1d.1d.1d%4d", D::SNMPIPv4z},
        {D::SNMPIPv6z, "2x:2x:2x:2x:2x:2x:2x:2x%4d", D::SNMPIPv6z},
        {D::SNMPOID, "4d.", D::SNMPOID},
        {D::SNMPDecString, "1d.", D::SNMPDecString},
        {static_cast<D>(11), "", D::SNMPDHUnknown},
        {static_cast<D>(255), "", D::SNMPDHUnknown},
    };
    for (const Case& c : cases) {
        const int ordinal = static_cast<int>(c.hint);
        EXPECT_EQ(U::toDisplayHintString(c.hint), c.text) << "hint " << ordinal;
        EXPECT_EQ(U::fromDisplayHintString(c.text), c.readBack) << "hint " << ordinal;
    }
    EXPECT_EQ(static_cast<int>(D::SNMPDecString), 10);
}

TEST(DisplayHints, HintTextsAreComparedExactly) {
    // Case, surrounding spaces, shortened and repeated patterns all fail to match.
    for (const char* text :
         {"1X:", " 1x:", "1x: ", "1D.1D.1D.1D", "1d.1d.1d", "4d", "2x:", "255a", "1x:1x:"}) {
        EXPECT_EQ(U::fromDisplayHintString(text), DisplayHintType::SNMPDHUnknown) << text;
    }
}

TEST(DisplayHints, FormatPatterns) {
    struct Case {
        DisplayHintType hint;
        int length;
        std::string separator;
        std::string pattern;
    };
    using D = DisplayHintType;
    // Hex and decimal patterns repeat once per byte, joined by the separator. A length of zero or
    // less still gives one conversion. Mac, IP and OID patterns ignore the length and separator.
    // "%%" is a literal percent sign for a later printf-style pass.
    const std::vector<Case> cases{
        {D::SNMPHexString, 3, " ", "%2X %2X %2X"},
        {D::SNMPHexString, 1, " ", "%2X"},
        {D::SNMPHexString, 0, " ", "%2X"},
        {D::SNMPHexString, -7, ":", "%2X"},
        {D::SNMPHexString, INT_MIN, ":", "%2X"},
        {D::SNMPHexString, 2, "", "%2X%2X"},
        {D::SNMPHexString, 2, ", ", "%2X, %2X"},
        {D::SNMPDecString, 4, ".", "%d.%d.%d.%d"},
        {D::SNMPDecString, 0, ".", "%d"},
        {D::SNMPMac, 9, "-", "%2X:%2X:%2X:%2X:%2X:%2X"},
        {D::SNMPIPv4, 4, "", "%d.%d.%d.%d"},
        {D::SNMPIPv6, 16, "", "%x:%x:%x:%x:%x:%x:%x:%x"},
        {D::SNMPIPv4z, 8, "", "%d.%d.%d.%d%%4d"},
        {D::SNMPIPv6z, 20, "", "%x:%x:%x:%x:%x:%x:%x:%x%%4d"},
        {D::SNMPOID, 8, "", "%%4d"},
        {D::SNMPString, 8, " ", "%s"},
        {D::SNMPStringNoNull, 8, " ", "%s"},
        {D::SNMPDHUnknown, 8, " ", "%s"},
        {static_cast<D>(200), 8, " ", "%s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U::toFormatString(c.hint, c.length, c.separator), c.pattern)
            << "hint " << static_cast<int>(c.hint) << " length " << c.length;
    }
}

TEST(DisplayHints, CoalescePrefersTheFirstKnownHint) {
    using D = DisplayHintType;
    // The first hint is returned unless it is SNMPDHUnknown. Only then is the second returned.
    EXPECT_EQ(U::Coalesce(D::SNMPMac, D::SNMPIPv4), D::SNMPMac);
    EXPECT_EQ(U::Coalesce(D::SNMPDHUnknown, D::SNMPIPv4), D::SNMPIPv4);
    EXPECT_EQ(U::Coalesce(D::SNMPDHUnknown, D::SNMPDHUnknown), D::SNMPDHUnknown);
    EXPECT_EQ(U::Coalesce(D::SNMPString, D::SNMPDHUnknown), D::SNMPString);
}

TEST(OidEntryIndex, SelectsOneElementCountingFromEitherEnd) {
    struct Case {
        std::string text;
        int index;
        std::string separator;
        std::string element;
    };
    // Indices count from 1 at the front and from -1 at the back. Zero or out-of-range indices give
    // empty text, and empty elements count, so "1..3" has "" as element 2. With an empty separator
    // the whole text is element 1. "if:::eth0" is split at its first "::", so element 2 is
    // ":eth0".
    const std::vector<Case> cases{
        {"1.3.6.1.2.1", 2, ".", "3"},
        {"1.3.6.1.2.1", 1, ".", "1"},
        {"1.3.6.1.2.1", 6, ".", "1"},
        {"1.3.6.1.2.1", 7, ".", ""},
        {"1.3.6.1.2.1", -1, ".", "1"},
        {"1.3.6.1.2.1", -2, ".", "2"},
        {"1.3.6.1.2.1", -6, ".", "1"},
        {"1.3.6.1.2.1", -7, ".", ""},
        {"1.3.6.1.2.1", 0, ".", ""},
        {"1.3.6.1.2.1", INT_MAX, ".", ""},
        {"1.3.6.1.2.1", INT_MIN, ".", ""},
        {"", 1, ".", ""},
        {"", -1, ".", ""},
        {"17", 1, ".", "17"},
        {"17", -1, ".", "17"},
        {"17", 2, ".", ""},
        {"1..3", 2, ".", ""},
        {"1..3", 3, ".", "3"},
        {".1.3", 1, ".", ""},
        {".1.3", 2, ".", "1"},
        {"1.3.", -1, ".", ""},
        {"1.3.", -2, ".", "3"},
        {"if::eth0::up", 2, "::", "eth0"},
        {"if::eth0::up", -1, "::", "up"},
        {"if:::eth0", 2, "::", ":eth0"},
        {"1.3.6", 1, "", "1.3.6"},
        {"1.3.6", 2, "", ""},
        {"1.3.6", 1, "/", "1.3.6"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U::getOIDEntryIndex(c.text, c.index, c.separator), c.element)
            << '"' << c.text << "\" index " << c.index << " separator \"" << c.separator << '"';
    }
}

}  // namespace
}  // namespace snmpwex
