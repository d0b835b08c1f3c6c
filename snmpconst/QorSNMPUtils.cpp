/*
 * Translates between SNMP codes and text: ASN type bytes to and from their names, MIB type words
 * to type bytes, result codes to names, and display-hint texts to and from DisplayHintType. The
 * name lookups use one set of tables, built once on first use from the constant arrays below;
 * Initialize can build them ahead of time. Both code-to-name functions first try the shared ranges
 * in commonCodeName and differ only in the codes outside them. The rest picks the more severe of
 * two result codes, builds a format pattern for a hint and takes one part out of an OID text.
 */
#include "snmpconst/QorSNMPUtils.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "snmpconst/SnmpResultCodes.h"
#include "snmpconst/SnmpTypeCodes.h"
#include "snmpconst/StandardLookupTables.h"
#include "values/TextCase.h"
#include "values/TextTrim.h"
#include "values/ValueErrors.h"

namespace snmpwex {

namespace {

// Sized so that every uint8_t code except 255 indexes names directly; GetSNMPDataTypeString
// rejects 255 and negative codes before indexing.
constexpr std::size_t kTypeNameSlots = 255;  // codes 0..254; 255 has no slot
constexpr std::string_view kUndefinedType = "UNDEFINED";

// One name-to-code pair; the same rows fill both directions of TTypeTables.
struct TTypeName {
    std::string_view name;
    std::uint8_t code;
};

// Registration order matters: where several names share a code, the name registered last
// is the one shown for it.
constexpr std::array<TTypeName, 46> kTypeNames{{
    {"ASN_APPLICATION", kAsnApplication},
    {"ASN_APP_COUNTER64", kAsnCounter64},
    {"ASN_APP_FLOAT", kAsnFloat},
    {"ASN_APP_DOUBLE", kAsnDouble},
    {"ASN_APP_I64", kAsnInteger64},
    {"ASN_APP_U64", kAsnUnsigned64},
    {"ASN_BIT8", kAsnBit8},
    {"ASN_BIT_STR", kAsnBitString},
    {"ASN_BOOLEAN", kAsnBoolean},
    {"ASN_CONSTRUCTOR", kAsnConstructor},
    {"ASN_CONTEXT", kAsnContext},
    {"ASN_COUNTER", kAsnCounter32},
    {"ASN_COUNTER64", kAsnCounter64},
    {"ASN_DOUBLE", kAsnDouble},
    {"ASN_EXTENSION_ID", kAsnExtensionId},
    {"ASN_FLOAT", kAsnFloat},
    {"ASN_GAUGE", kAsnGauge32},
    {"ASN_INTEGER", kAsnInteger},
    {"ASN_INTEGER64", kAsnInteger64},
    {"ASN_IPADDRESS", kAsnIpAddress},
    {"ASN_LONG_LEN", kAsnLongLength},
    {"ASN_NULL", kAsnNull},
    {"ASN_NSAP", kAsnNsap},
    {"ASN_OBJECT_ID", kAsnObjectId},
    {"ASN_OCTET_STR", kAsnOctetString},
    {"ASN_OPAQUE", kAsnOpaque},
    {"ASN_OPAQUE_TAG1", kAsnOpaqueTag1},
    {"ASN_OPAQUE_TAG2", kAsnOpaqueTag2},
    {"ASN_OPAQUE_TAG2U", kAsnOpaqueTag2U},
    {"ASN_OPAQUE_I64", kAsnOpaqueInteger64},
    {"ASN_OPAQUE_U64", kAsnOpaqueUnsigned64},
    {"ASN_OPAQUE_FLOAT", kAsnOpaqueFloat},
    {"ASN_OPAQUE_DOUBLE", kAsnOpaqueDouble},
    {"ASN_OPAQUE_COUNTER64", kAsnOpaqueCounter64},
    {"ASN_PRIVATE", kAsnPrivate},
    {"ASN_PRIMITIVE", kAsnPrimitive},
    {"ASN_SEQUENCE", kAsnSequence},
    {"ASN_SET", kAsnSet},
    {"ASN_TIMETICKS", kAsnTimeTicks},
    {"ASN_UNIVERSAL", kAsnUniversal},
    {"ASN_UNSIGNED", kAsnUnsigned32},
    {"ASN_UINTEGER", kAsnUInteger32},
    {"ASN_UNSIGNED64", kAsnUnsigned64},
    {"SNMP_EXCEPTION_NOSUCHOBJECT", kAsnNoSuchObject},
    {"SNMP_EXCEPTION_NOSUCHINSTANCE", kAsnNoSuchInstance},
    {"SNMP_EXCEPTION_ENDOFMIBVIEW", kAsnEndOfMibView},
}};

// Lower-case MIB type words. Several spellings share one code, for example integer and integer32
// both give kAsnInteger.
constexpr std::array<TTypeName, 28> kMIBTypes{{
    {"integer", kAsnInteger},
    {"uinteger", kAsnUnsigned32},
    {"integer32", kAsnInteger},
    {"integer64", kAsnInteger64},
    {"unsigned32", kAsnUnsigned32},
    {"unsigned64", kAsnUnsigned64},
    {"counter", kAsnCounter32},
    {"counter32", kAsnCounter32},
    {"counter64", kAsnCounter64},
    {"gauge", kAsnGauge32},
    {"gauge32", kAsnGauge32},
    {"gauge64", kAsnGauge32},
    {"octet", kAsnOctetString},
    {"printablestring", kAsnOctetString},
    {"displaystring", kAsnOctetString},
    {"real", kAsnFloat},
    {"timetick", kAsnTimeTicks},
    {"boolean", kAsnBoolean},
    {"bits", kAsnBitString},
    {"ip_address", kAsnIpAddress},
    {"bit_string", kAsnBitString},
    {"null", kAsnNull},
    {"opaque", kAsnOpaque},
    {"opaque_float", kAsnOpaqueFloat},
    {"opaque_double", kAsnOpaqueDouble},
    {"opaque_i64", kAsnOpaqueInteger64},
    {"opaque_u64", kAsnOpaqueUnsigned64},
    {"nsap", kAsnNsap},
}};

// Error statuses 0..17 of a response.
constexpr std::array<std::string_view, 18> kErrorStatusNames{{
    "SNMP_ERR_NOERROR",
    "SNMP_ERR_TOOBIG",
    "SNMP_ERR_NOSUCHNAME",
    "SNMP_ERR_BADVALUE",
    "SNMP_ERR_READONLY",
    "SNMP_ERR_GENERR",
    "SNMP_ERR_NOACCESS",
    "SNMP_ERR_WRONGTYPE",
    "SNMP_ERR_WRONGLENGTH",
    "SNMP_ERR_WRONGENCODING",
    "SNMP_ERR_WRONGVALUE",
    "SNMP_ERR_NOCREATION",
    "SNMP_ERR_INCONSISTENTVALUE",
    "SNMP_ERR_RESOURCEUNAVAILABLE",
    "SNMP_ERR_COMMITFAILED",
    "SNMP_ERR_UNDOFAILED",
    "SNMP_ERR_AUTHORIZATIONERROR",
    "SNMP_ERR_NOTWRITABLE",
}};

// Exceptions in a response, reported as 222..224.
constexpr std::array<std::string_view, 3> kExceptionNames{{
    "SNMP_ERR_NOSUCHOBJECT",
    "SNMP_ERR_NOSUCHINSTANCE",
    "SNMP_ERR_ENDOFMIBVIEW",
}};

// The client's own codes -2010..-2004.
constexpr std::array<std::string_view, 7> kClientErrorNames{{
    "SNMPERR_GENERATEPRIV",
    "SNMPERR_GENERATEAUTH",
    "SNMPERR_EXCEPTION",
    "SNMPERR_CONVERTOID",
    "SNMPERR_OPENSESSION",
    "SNMPERR_CREATINGPDU",
    "SNMPERR_ADDOID",
}};

// Net-SNMP's library error numbers -1..-65, in that order.
constexpr std::array<std::string_view, 65> kNetSNMPErrorNames{{
    "SNMPERR_GENERR",
    "SNMPERR_BAD_LOCPORT",
    "SNMPERR_BAD_ADDRESS",
    "SNMPERR_BAD_SESSION",
    "SNMPERR_TOO_LONG",
    "SNMPERR_NO_SOCKET",
    "SNMPERR_V2_IN_V1",
    "SNMPERR_V1_IN_V2",
    "SNMPERR_BAD_REPEATERS",
    "SNMPERR_BAD_REPETITIONS",
    "SNMPERR_BAD_ASN1_BUILD",
    "SNMPERR_BAD_SENDTO",
    "SNMPERR_BAD_PARSE",
    "SNMPERR_BAD_VERSION",
    "SNMPERR_BAD_SRC_PARTY",
    "SNMPERR_BAD_DST_PARTY",
    "SNMPERR_BAD_CONTEXT",
    "SNMPERR_BAD_COMMUNITY",
    "SNMPERR_NOAUTH_DESPRIV",
    "SNMPERR_BAD_ACL",
    "SNMPERR_BAD_PARTY",
    "SNMPERR_ABORT",
    "SNMPERR_UNKNOWN_PDU",
    "SNMPERR_SESSTIMEOUT",
    "SNMPERR_BAD_RECVFROM",
    "SNMPERR_BAD_ENG_ID",
    "SNMPERR_BAD_SEC_NAME",
    "SNMPERR_BAD_SEC_LEVEL",
    "SNMPERR_ASN_PARSE_ERR",
    "SNMPERR_UNKNOWN_SEC_MODEL",
    "SNMPERR_INVALID_MSG",
    "SNMPERR_UNKNOWN_ENG_ID",
    "SNMPERR_UNKNOWN_USER_NAME",
    "SNMPERR_UNSUPPORTED_SEC_LEVEL",
    "SNMPERR_AUTHENTICATION_FAILURE",
    "SNMPERR_NOT_IN_TIME_WINDOW",
    "SNMPERR_DECRYPTION_ERR",
    "SNMPERR_SC_GENERAL_FAILURE",
    "SNMPERR_SC_NOT_CONFIGURED",
    "SNMPERR_KT_NOT_AVAILABLE",
    "SNMPERR_UNKNOWN_REPORT",
    "SNMPERR_USM_GENERICERROR",
    "SNMPERR_USM_UNKNOWNSECURITYNAME",
    "SNMPERR_USM_UNSUPPORTEDSECURITYLEVEL",
    "SNMPERR_USM_ENCRYPTIONERROR",
    "SNMPERR_USM_AUTHENTICATIONFAILURE",
    "SNMPERR_USM_PARSEERROR",
    "SNMPERR_USM_UNKNOWNENGINEID",
    "SNMPERR_USM_NOTINTIMEWINDOW",
    "SNMPERR_USM_DECRYPTIONERROR",
    "SNMPERR_NOMIB",
    "SNMPERR_RANGE",
    "SNMPERR_MAX_SUBID",
    "SNMPERR_BAD_SUBID",
    "SNMPERR_LONG_OID",
    "SNMPERR_BAD_NAME",
    "SNMPERR_VALUE",
    "SNMPERR_UNKNOWN_OBJID",
    "SNMPERR_NULL_PDU",
    "SNMPERR_NO_VARS",
    "SNMPERR_VAR_TYPE",
    "SNMPERR_MALLOC",
    "SNMPERR_KRB5",
    "SNMPERR_PROTOCOL",
    "SNMPERR_OID_NONINCREASING",
}};

// Display-hint texts as written in MIB DISPLAY-HINT clauses.
constexpr std::string_view kHintString = "255a";
constexpr std::string_view kHintMac = "1x:";
constexpr std::string_view kHintIPv4 = "1d.1d.1d.1d";
constexpr std::string_view kHintIPv6 = "2x:2x:2x:2x:2x:2x:2x:2x";
// The zoned forms are the plain address hints plus a %4d zone suffix. fromDisplayHintString
// compares whole texts, so each one is matched as a hint of its own.
constexpr std::string_view kHintIPv4z = "1d.1d.1d.1d%4d";
constexpr std::string_view kHintIPv6z = "2x:2x:2x:2x:2x:2x:2x:2x%4d";
constexpr std::string_view kHintOID = "4d.";
constexpr std::string_view kHintDecString = "1d.";

// Lookup tables built from kTypeNames and kMIBTypes: names maps a code to its text, and the two
// maps go from text to code. The std::less<> comparator lets find take a string_view without
// building a string.
struct TTypeTables {
    std::array<std::string, kTypeNameSlots> names;
    std::map<std::string, std::uint8_t, std::less<>> codeByName;     // upper-case names
    std::map<std::string, std::uint8_t, std::less<>> codeByMIBWord;  // lower-case words

    TTypeTables() {
        // Filled first so that every code no row registers reads as UNDEFINED. The loop then
        // overwrites, so where rows share a code (ASN_APP_FLOAT and ASN_FLOAT, for example) the
        // later row's name is the one kept.
        names.fill(std::string(kUndefinedType));
        for (const TTypeName& t : kTypeNames) {
            names[t.code] = std::string(t.name);
            // emplace keeps the first row if a name repeats.
            codeByName.emplace(std::string(t.name), t.code);
        }
        for (const TTypeName& t : kMIBTypes) {
            // As above, a repeated word would keep its first code.
            codeByMIBWord.emplace(std::string(t.name), t.code);
        }
    }
};

const TTypeTables& typeTables() {
    // Built once, on the first call from any function here. C++ runs that construction only once
    // even when first calls happen at the same time, and every later call shares the same tables.
    static const TTypeTables tables;
    return tables;
}

// The common part of both code-to-text functions; nullptr when the code has no text there.
const std::string_view* commonCodeName(std::int32_t code) {
    // Error statuses index the array by the code itself. The exception and client ranges subtract
    // their first code, so kSNMPResultGeneratePriv maps to index 0 and kSNMPResultAddOid to index
    // 6.
    if (code >= kSNMPResultSuccess && code <= kSNMPResultLastErrorStatus) {
        return &kErrorStatusNames[static_cast<std::size_t>(code)];
    }
    if (code >= kSNMPResultNoSuchObject && code <= kSNMPResultEndOfMibView) {
        return &kExceptionNames[static_cast<std::size_t>(code - kSNMPResultNoSuchObject)];
    }
    if (code >= kSNMPResultGeneratePriv && code <= kSNMPResultAddOid) {
        return &kClientErrorNames[static_cast<std::size_t>(code - kSNMPResultGeneratePriv)];
    }
    if (code == kSNMPResultOtherOid) {
        // Static, so the pointer returned stays valid after the call; the arrays above are static
        // for the same reason.
        static constexpr std::string_view kOtherOid = "SNMPERR_OTHEROID";
        return &kOtherOid;
    }
    if (code == kSNMPResultStopped) {
        static constexpr std::string_view kStopped = "SNMPERR_STOPPED";
        return &kStopped;
    }
    return nullptr;
}

std::string repeatJoined(std::string_view item, int count, std::string_view separator) {
    // A count below 1 still gives one item: ("%2X", 3, ":") gives %2X:%2X:%2X, and a count of 0
    // gives %2X.
    const int n = count < 1 ? 1 : count;
    std::string r;
    r.reserve(static_cast<std::size_t>(n) * (item.size() + separator.size()));
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            r += separator;
        }
        r += item;
    }
    return r;
}

}  // namespace

void TQorSNMPUtils::Initialize() {
    // Builds the type tables now rather than at the first lookup, and calls
    // StandardLookupTables(). Lookups also work without this call.
    typeTables();
    StandardLookupTables();
}

std::string TQorSNMPUtils::GetSNMPDataTypeString(int aIndex) {
    // The range is checked before names is indexed. 255 and negative codes throw TValueRangeError,
    // while an in-range code with no registered name returns UNDEFINED.
    if (aIndex < 0 || aIndex >= static_cast<int>(kTypeNameSlots)) {
        throw TValueRangeError("SNMP data type code " + std::to_string(aIndex) +
                               " is out of range 0..254");
    }
    return typeTables().names[static_cast<std::size_t>(aIndex)];
}

std::string TQorSNMPUtils::toASNTypeString(int val) {
    return GetSNMPDataTypeString(val);
}

std::uint8_t TQorSNMPUtils::fromASNTypeString(std::string_view val) {
    const auto& dict = typeTables().codeByName;
    // Surrounding blanks and letter case are ignored, so " asn_integer " finds ASN_INTEGER. An
    // unknown name gives 0.
    auto it = dict.find(AsciiUpperText(TrimText(val)));
    return it == dict.end() ? 0 : it->second;
}

std::uint8_t TQorSNMPUtils::convertMIBTypeToASNType(std::string_view typestring) {
    // Unlike fromASNTypeString, the word is only lower-cased and not trimmed: "Counter32" finds
    // counter32, but " counter32" gives 0.
    if (typestring.empty()) {
        return 0;
    }
    const auto& dict = typeTables().codeByMIBWord;
    auto it = dict.find(AsciiLowerText(typestring));
    return it == dict.end() ? 0 : it->second;
}

std::string TQorSNMPUtils::convertMIBTypeToASNTypeString(std::string_view typestring) {
    const std::uint8_t code = convertMIBTypeToASNType(typestring);
    // Code 0 means no match, so it gives an empty string and not the name stored for code 0.
    return code == 0 ? std::string() : GetSNMPDataTypeString(code);
}

std::uint16_t TQorSNMPUtils::toVariantType(int val) {
    // The numbers returned are variant type codes. All type bytes in one case group share a code,
    // and any type not listed, for example kAsnNull or kAsnOpaqueFloat, falls to default.
    switch (val) {
        case kAsnBoolean:
            return 17;  // unsigned 8-bit
        case kAsnInteger:
        case kAsnContext:  // the byte noSuchObject shares
            return 3;      // signed 32-bit
        case kAsnBitString:
        case kAsnObjectId:
        case kAsnSequence:
        case kAsnSet:
        case kAsnExtensionId:
        case kAsnOpaqueTag2:
        case kAsnIpAddress:
        case kAsnOpaque:
        case kAsnOpaqueTag1:
            return 8209;  // byte array
        case kAsnOctetString:
            return 8193;  // string
        case kAsnCounter32:
        case kAsnGauge32:
        case kAsnTimeTicks:
        case kAsnUInteger32:
            return 19;  // unsigned 32-bit
        case kAsnCounter64:
        case kAsnUnsigned64:
            return 21;  // unsigned 64-bit
        case kAsnFloat:
            return 4;  // single
        case kAsnDouble:
            return 5;  // double
        case kAsnInteger64:
            return 20;  // signed 64-bit
        default:
            return 1;  // null
    }
}

bool TQorSNMPUtils::IsSNMPDataTypeNumeric(int aVal) {
    // Counts kAsnBitString, kAsnNull and kAsnOpaque as numeric, but not kAsnTimeTicks and none of
    // the kAsnOpaque-prefixed subtypes.
    switch (aVal) {
        case kAsnBoolean:
        case kAsnInteger:
        case kAsnBitString:
        case kAsnNull:
        case kAsnCounter32:
        case kAsnGauge32:
        case kAsnOpaque:
        case kAsnCounter64:
        case kAsnUInteger32:
        case kAsnFloat:
        case kAsnDouble:
        case kAsnInteger64:
        case kAsnUnsigned64:
            return true;
        default:
            return false;
    }
}

bool TQorSNMPUtils::IsSNMPDataTypeFloat(int aVal) {
    // The plain and the opaque-wrapped float and double types all count. kAsnFloat counts here but
    // not in IsSNMPDataType64Bit.
    return aVal == kAsnFloat || aVal == kAsnDouble || aVal == kAsnOpaqueFloat ||
           aVal == kAsnOpaqueDouble;
}

bool TQorSNMPUtils::IsSNMPDataType64Bit(int aVal) {
    // Double counts as 64-bit together with the 64-bit integer and counter types, in both plain
    // and opaque form.
    switch (aVal) {
        case kAsnCounter64:
        case kAsnDouble:
        case kAsnInteger64:
        case kAsnUnsigned64:
        case kAsnOpaqueCounter64:
        case kAsnOpaqueDouble:
        case kAsnOpaqueInteger64:
        case kAsnOpaqueUnsigned64:
            return true;
        default:
            return false;
    }
}

std::string TQorSNMPUtils::ConvertNetSNMPToASNType(std::string_view tname) {
    std::string word = AsciiUpperText(tname);
    // Whole-word matches come first, so STRING and BITS are caught before the suffix rule below.
    if (word == "HEX-STRING" || word == "STRING" || word == "NETWORK ADDRESS") {
        return "ASN_OCTET_STR";
    }
    if (word == "OID") {
        return "ASN_OBJECT_ID";
    }
    if (word == "IPADDRESS") {
        return "ASN_IPADDRESS";
    }
    if (word == "BIT-STRING" || word == "BITS") {
        return "ASN_BIT_STR";
    }
    // Only a trailing 32 is removed: COUNTER32 gives ASN_COUNTER, COUNTER64 stays ASN_COUNTER64,
    // and INTEGER gives ASN_INTEGER. The result is not checked against kTypeNames.
    if (word.size() >= 2 && word.compare(word.size() - 2, 2, "32") == 0) {
        word.resize(word.size() - 2);
    }
    return "ASN_" + word;
}

std::string TQorSNMPUtils::GetSNMPErrorCodeString(std::int32_t code) {
    // Checked before commonCodeName, so this code gets its readable text even if one of the shared
    // ranges covers it.
    if (code == kSNMPResultNoSuchName) {
        return "No Such Name";
    }
    if (const std::string_view* name = commonCodeName(code)) {
        return std::string(*name);
    }
    if (code == kSNMPResultUnknownType) {
        return "SNMPERR_UNKNOWNDATATYPE";
    }
    // Indexed from the generic end. With that end at -1, as the array's comment gives, code -3 is
    // index 2 (SNMPERR_BAD_ADDRESS) and -65 is the last entry.
    if (code >= kSNMPResultNetSnmpLast && code <= kSNMPResultNetSnmpGeneric) {
        return std::string(
            kNetSNMPErrorNames[static_cast<std::size_t>(kSNMPResultNetSnmpGeneric - code)]);
    }
    // A code outside every range keeps its decimal number in the text.
    return "Unknown Error [" + std::to_string(code) + "]";
}

std::string TQorSNMPUtils::ConvertNetSNMPReturnToString(std::int32_t code) {
    // Shares the common ranges with GetSNMPErrorCodeString but has no No Such Name text and no
    // Net-SNMP library names. The common ranges are tried before the switch, so they win if a
    // switch code lies inside one.
    if (const std::string_view* name = commonCodeName(code)) {
        return std::string(*name);
    }
    switch (code) {
        case kSNMPResultNoSession:
            return "SNMPERR_NOSESSION";
        case kSNMPResultTimeout:
            return "SNMPERR_TIMEOUT";
        case kSNMPResultNoVariable:
            return "SNMPERR_NOVAR";
        case kSNMPResultUnknownType:
            return "SNMPERR_UNKNOWNDATATYPE";
        default:
            return "Unknown SNMP ERR(" + std::to_string(code) + ")";
    }
}

std::int32_t TQorSNMPUtils::GetMostSevereSNMPErrorCode(std::int32_t aErrCodeA,
                                                       std::int32_t aErrCodeB) {
    // 64-bit magnitudes: the absolute value of INT32_MIN does not fit 32 bits.
    const std::int64_t a = std::llabs(static_cast<std::int64_t>(aErrCodeA));
    const std::int64_t b = std::llabs(static_cast<std::int64_t>(aErrCodeB));
    // The larger magnitude wins whatever its sign, and a tie keeps aErrCodeA: (-2004, 223) gives
    // -2004, and (5, -5) gives 5.
    return b > a ? aErrCodeB : aErrCodeA;
}

DisplayHintType TQorSNMPUtils::fromDisplayHintString(std::string_view val) {
    // Exact comparison in which case and blanks count, so "1X:" or "1x: " give SNMPDHUnknown.
    if (val == kHintIPv4) {
        return DisplayHintType::SNMPIPv4;
    }
    if (val == kHintMac) {
        return DisplayHintType::SNMPMac;
    }
    if (val == kHintIPv6) {
        return DisplayHintType::SNMPIPv6;
    }
    if (val == kHintIPv4z) {
        return DisplayHintType::SNMPIPv4z;
    }
    if (val == kHintIPv6z) {
        return DisplayHintType::SNMPIPv6z;
    }
    if (val == kHintOID) {
        return DisplayHintType::SNMPOID;
    }
    if (val == kHintDecString) {
        return DisplayHintType::SNMPDecString;
    }
    // "255a" is deliberately not read back: plain text is the default anyway.
    return DisplayHintType::SNMPDHUnknown;
}

std::string TQorSNMPUtils::toDisplayHintString(DisplayHintType val) {
    // This is not the inverse of fromDisplayHintString. SNMPString gives 255a, which reads back as
    // SNMPDHUnknown, while SNMPDHUnknown, SNMPStringNoNull and SNMPHexString give an empty string.
    switch (val) {
        case DisplayHintType::SNMPString:
            return std::string(kHintString);
        case DisplayHintType::SNMPMac:
            return std::string(kHintMac);
        case DisplayHintType::SNMPIPv4:
            return std::string(kHintIPv4);
        case DisplayHintType::SNMPIPv6:
            return std::string(kHintIPv6);
        case DisplayHintType::SNMPIPv4z:
            return std::string(kHintIPv4z);
        case DisplayHintType::SNMPIPv6z:
            return std::string(kHintIPv6z);
        case DisplayHintType::SNMPOID:
            return std::string(kHintOID);
        case DisplayHintType::SNMPDecString:
            return std::string(kHintDecString);
        default:
            return std::string();
    }
}

std::string TQorSNMPUtils::toFormatString(DisplayHintType aVal, int aLength,
                                          std::string_view aSeparator) {
    // aLength and aSeparator shape only the hex and decimal patterns, for example (SNMPHexString,
    // 3, " ") gives %2X %2X %2X. The other listed hints return fixed patterns, and unlisted ones,
    // SNMPString among them, give %s.
    switch (aVal) {
        case DisplayHintType::SNMPHexString:
            return repeatJoined("%2X", aLength, aSeparator);
        case DisplayHintType::SNMPDecString:
            return repeatJoined("%d", aLength, aSeparator);
        case DisplayHintType::SNMPMac:
            return "%2X:%2X:%2X:%2X:%2X:%2X";
        case DisplayHintType::SNMPIPv4:
            return "%d.%d.%d.%d";
        case DisplayHintType::SNMPIPv6:
            return "%x:%x:%x:%x:%x:%x:%x:%x";
        case DisplayHintType::SNMPIPv4z:
            return "%d.%d.%d.%d%%4d";
        case DisplayHintType::SNMPIPv6z:
            return "%x:%x:%x:%x:%x:%x:%x:%x%%4d";
        case DisplayHintType::SNMPOID:
            return "%%4d";
        default:
            return "%s";
    }
}

DisplayHintType TQorSNMPUtils::Coalesce(DisplayHintType aValA, DisplayHintType aValB) {
    // Picks the first hint that is set; two unknown hints give SNMPDHUnknown.
    return aValA == DisplayHintType::SNMPDHUnknown ? aValB : aValA;
}

std::string TQorSNMPUtils::getOIDEntryIndex(std::string_view aOID, int entryIdx,
                                            std::string_view aSep) {
    // An entry index of 0 selects nothing. Positive indices count from 1 at the start, and
    // negative ones count from -1 at the end.
    if (aOID.empty() || entryIdx == 0) {
        return std::string();
    }
    std::vector<std::string_view> parts;
    // With no separator the whole OID is the only part, so only 1 and -1 return it.
    if (aSep.empty()) {
        parts.push_back(aOID);
    } else {
        std::size_t start = 0;
        for (;;) {
            const std::size_t pos = aOID.find(aSep, start);
            if (pos == std::string_view::npos) {
                // Empty parts are kept: ".1.3" splits into "", "1" and "3", and "1.3." ends with
                // an empty part.
                parts.push_back(aOID.substr(start));
                break;
            }
            parts.push_back(aOID.substr(start, pos - start));
            // Steps over the whole separator, so separators longer than one character split
            // correctly.
            start = pos + aSep.size();
        }
    }
    const auto count = static_cast<std::int64_t>(parts.size());
    // 64-bit arithmetic keeps count + entryIdx from wrapping for any int. For example
    // ("1.3.6.1.4", -2, ".") has count 5 and pos 3, and gives "1"; an index of 2 gives "3".
    const std::int64_t pos =
        entryIdx > 0 ? static_cast<std::int64_t>(entryIdx) - 1 : count + entryIdx;
    // Indices past either end, such as 6 or -6 for five parts, give an empty string.
    if (pos < 0 || pos >= count) {
        return std::string();
    }
    return std::string(parts[static_cast<std::size_t>(pos)]);
}

}  // namespace snmpwex
