// Decoding of Net-SNMP variable records. The records are filled the way Net-SNMP's response
// parser fills them on this platform: 32-bit numbers in a C long, 64-bit numbers in a
// struct counter64, OIDs as arrays of oid, floats and doubles as themselves.
#include <gtest/gtest.h>

#include <net-snmp/net-snmp-config.h>

#include <net-snmp/library/asn1.h>
#include <net-snmp/library/snmp.h>
#include <net-snmp/library/snmp_impl.h>
#include <net-snmp/types.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "snmpclient/VariableDecoder.h"

namespace snmpwex {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the object's bytes in host byte order and width, so the value buffers match the
// host-native layout that Net-SNMP's parser leaves in a variable record.
template <typename T>
Bytes rawBytes(const T& v) {
    Bytes b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}

// The width is that of a C long, so rows built here always carry sizeof(long) bytes and never just
// 4.
Bytes longBytes(long v) {
    return rawBytes(v);
}
// The width is that of a C unsigned long, like the 32-bit unsigned values that Net-SNMP stores.
Bytes ulongBytes(unsigned long v) {
    return rawBytes(v);
}
// Each half sits in its own unsigned long field of struct counter64. The table's messages report
// 16 bytes for these rows, so the decoder sees the whole struct, padding and all.
Bytes counter64Bytes(unsigned long high, unsigned long low) {
    // Value-initialised, so any bytes beyond high and low are zero before the struct is copied
    // out.
    struct counter64 c {};
    c.high = high;
    c.low = low;
    return rawBytes(c);
}
// Two packed 32-bit words, high first, 8 bytes in all. This is the second layout that the 64-bit
// rows accept besides struct counter64.
Bytes wordsBytes(uint32_t high, uint32_t low) {
    Bytes b = rawBytes(high);
    const Bytes l = rawBytes(low);
    b.insert(b.end(), l.begin(), l.end());
    return b;
}
// Each sub-identifier takes sizeof(oid) bytes. The decoder has to narrow these to the 4-byte form
// that the OID tests expect.
Bytes oidBytes(std::initializer_list<oid> subids) {
    Bytes b;
    for (oid s : subids) {
        const Bytes one = rawBytes(s);
        b.insert(b.end(), one.begin(), one.end());
    }
    return b;
}
// Takes the characters only, with no terminating NUL, so val_len equals the text length.
Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A variable record that owns its value memory: short values in the record's own buffer,
// longer ones on the heap, as Net-SNMP does.
class VarRecord {
  public:
    // The heap fallback is counted in whole unsigned longs and rounded up by one. For example, 28
    // bytes with an 8-byte long give 28/8+1 = 4 words, which is 32 bytes. That is always enough
    // room, never empty, and aligned for reads as long, oid or counter64.
    VarRecord(uint8_t type, const Bytes& value) : fheap(value.size() / sizeof(long) + 1) {
        // Zeroes every other field of the record, including its pointers, so the decoder only sees
        // type, val and val_len set.
        std::memset(&fvar, 0, sizeof fvar);
        fvar.type = type;
        // Values that fit in the record's own buf stay inside the record. Longer ones go to fheap.
        u_char* target =
            value.size() <= sizeof fvar.buf ? fvar.buf : reinterpret_cast<u_char*>(fheap.data());
        // Skips the copy for an empty value, because value.data() may then be a null pointer that
        // memcpy must not get.
        if (!value.empty()) {
            std::memcpy(target, value.data(), value.size());
        }
        // val is a union, so the decoder reads this same address through whichever member fits the
        // type, for example val.integer, val.counter64 or val.objid.
        fvar.val.string = target;
        fvar.val_len = value.size();
    }
    // Copying is deleted because val.string may point into fvar.buf. A copy would keep pointing at
    // the original's buffer.
    VarRecord(const VarRecord&) = delete;
    VarRecord& operator=(const VarRecord&) = delete;

    netsnmp_variable_list* get() { return &fvar; }

  private:
    netsnmp_variable_list fvar;
    std::vector<unsigned long> fheap;
};

// Sentinel placed in the target before decoding. Rows whose varType is nullopt prove the decoder
// left the target alone.
constexpr const char* kUntouched = "untouched";

struct DecodeCase {
    const char* label;
    uint8_t type;
    Bytes value;
    // The value DecodeVariable must return: 0 on success, otherwise an error code such as -1001.
    int32_t result;
    // Variant type code afterwards; nullopt: the variant must still hold kUntouched.
    std::optional<uint16_t> varType;
    // Expected target.getString() after decoding. It is only checked when varType is set.
    std::string varText;
    // The exact msgStr expected afterwards, which replaces the "previous" text set by the test.
    std::string msg;
};

std::vector<DecodeCase> decodeCases() {
    // 2^64-1, the largest unsigned 64-bit value, which has to survive intact.
    const std::string maxU64 = "18446744073709551615";
    // Worked numbers from the 64-bit rows: counter64Bytes(1, 2) gives 1·2^32 + 2 = 4294967298.
    // wordsBytes(0x80000000, 5) gives 2^63 + 5 = 9223372036854775813. The signed row (0xFFFFFFFF,
    // 0xFFFFFFFE) gives all ones except the last bit, which is -2. Lengths that fit no accepted
    // layout return an error, name the length in the message and leave the target untouched. -1001
    // matches SNMPERR_UNKNOWNDATATYPE, and the 28- and 60-byte strings expect a different variant
    // code than the short ones.
    return {
        // INTEGER: a C long; fewer than 4 bytes give the maximum.
        {"integer negative", ASN_INTEGER, longBytes(-5), 0, 3, "-5", " ASN_INTEGER: -5"},
        {"integer max", ASN_INTEGER, longBytes(2147483647), 0, 3, "2147483647",
         " ASN_INTEGER: 2147483647"},
        {"integer min", ASN_INTEGER, longBytes(-2147483647L - 1), 0, 3, "-2147483648",
         " ASN_INTEGER: -2147483648"},
        {"integer 4 bytes", ASN_INTEGER, rawBytes<int32_t>(-7), 0, 3, "-7", " ASN_INTEGER: -7"},
        {"integer 2 bytes", ASN_INTEGER, Bytes{1, 2}, 0, 3, "2147483647",
         " ASN_INTEGER: 2147483647"},
        {"integer 0 bytes", ASN_INTEGER, Bytes{}, 0, 3, "2147483647", " ASN_INTEGER: 2147483647"},
        // 32-bit unsigned types: a C unsigned long; fewer than 4 bytes give the maximum.
        {"counter32", ASN_COUNTER, ulongBytes(4294967295UL), 0, 19, "4294967295",
         " ASN_COUNTER: 4294967295"},
        {"counter32 0 bytes", ASN_COUNTER, Bytes{}, 0, 19, "4294967295",
         " ASN_COUNTER: 4294967295"},
        {"gauge32", ASN_GAUGE, ulongBytes(1000), 0, 19, "1000", " ASN_UNSIGNED: 1000"},
        {"gauge32 3 bytes", ASN_GAUGE, Bytes{1, 2, 3}, 0, 19, "4294967295",
         " ASN_UNSIGNED: 4294967295"},
        {"timeticks", ASN_TIMETICKS, ulongBytes(12345), 0, 19, "12345", " ASN_TIMETICKS: 12345"},
        {"uinteger32 4 bytes", ASN_UINTEGER, rawBytes<uint32_t>(7), 0, 19, "7", " ASN_UINTEGER: 7"},
        {"timeticks 1 byte", ASN_TIMETICKS, Bytes{9}, 0, 19, "4294967295",
         " ASN_TIMETICKS: 4294967295"},
        // Unsigned 64-bit types: struct counter64, two 32-bit words, or one 32-bit word.
        {"counter64", ASN_COUNTER64, counter64Bytes(1, 2), 0, 21, "4294967298",
         " ASN_COUNTER64[16]: 4294967298"},
        {"counter64 2^63", ASN_COUNTER64, counter64Bytes(0x80000000UL, 0), 0, 21,
         "9223372036854775808", " ASN_COUNTER64[16]: 9223372036854775808"},
        {"counter64 max", ASN_COUNTER64, counter64Bytes(0xFFFFFFFFUL, 0xFFFFFFFFUL), 0, 21, maxU64,
         " ASN_COUNTER64[16]: " + maxU64},
        {"counter64 two words", ASN_COUNTER64, wordsBytes(0x80000000U, 5), 0, 21,
         "9223372036854775813", " ASN_COUNTER64[8]: 9223372036854775813"},
        {"counter64 4 bytes", ASN_COUNTER64, rawBytes<uint32_t>(4000000000U), 0, 21, "4000000000",
         " ASN_COUNTER64[4]: 4000000000"},
        {"counter64 6 bytes", ASN_COUNTER64, Bytes{1, 2, 3, 4, 5, 6}, -1001, std::nullopt, "",
         " ASN_COUNTER64[6]: wrong length"},
        {"counter64 0 bytes", ASN_COUNTER64, Bytes{}, -1001, std::nullopt, "",
         " ASN_COUNTER64[0]: wrong length"},
        {"unsigned64", ASN_UNSIGNED64, counter64Bytes(0xFFFFFFFFUL, 0), 0, 21,
         "18446744069414584320", " ASN_UNSIGNED64[16]: 18446744069414584320"},
        {"opaque counter64", ASN_OPAQUE_COUNTER64, counter64Bytes(0, 9), 0, 21, "9",
         " ASN_OPAQUE_COUNTER64[16]: 9"},
        {"opaque u64 2^63", ASN_OPAQUE_U64, counter64Bytes(0x80000000UL, 1), 0, 21,
         "9223372036854775809", " ASN_OPAQUE_U64[16]: 9223372036854775809"},
        {"opaque u64 12 bytes", ASN_OPAQUE_U64, Bytes(12, 1), -1001, std::nullopt, "",
         " ASN_OPAQUE_U64[12]: wrong length"},
        // Floats and doubles: exactly their own width.
        {"float", ASN_OPAQUE_FLOAT, rawBytes(1.5f), 0, 4, "1.5", " ASN_FLOAT: 1.5"},
        {"app float", ASN_FLOAT, rawBytes(-0.25f), 0, 4, "-0.25", " ASN_FLOAT: -0.25"},
        {"float 8 bytes", ASN_OPAQUE_FLOAT, rawBytes(1.5), 8, std::nullopt, "",
         " ASN_FLOAT: wrong length 8"},
        {"float 0 bytes", ASN_FLOAT, Bytes{}, 8, std::nullopt, "", " ASN_FLOAT: wrong length 0"},
        {"double", ASN_OPAQUE_DOUBLE, rawBytes(2.25), 0, 5, "2.25", " ASN_DOUBLE: 2.25"},
        {"app double", ASN_DOUBLE, rawBytes(-1e300), 0, 5, "-1E300", " ASN_DOUBLE: -1E300"},
        {"double 4 bytes", ASN_OPAQUE_DOUBLE, rawBytes(2.25f), 8, std::nullopt, "",
         " ASN_DOUBLE: wrong length 4"},
        {"double 16 bytes", ASN_DOUBLE, Bytes(16, 0), 8, std::nullopt, "",
         " ASN_DOUBLE: wrong length 16"},
        {"float 5 bytes", ASN_FLOAT, Bytes(5, 0), 8, std::nullopt, "",
         " ASN_FLOAT: wrong length 5"},
        // Signed 64-bit: struct counter64 with the sign in the high word.
        {"i64 negative", ASN_OPAQUE_I64, counter64Bytes(0xFFFFFFFFUL, 0xFFFFFFFEUL), 0, 20, "-2",
         " ASN_INTEGER64/OPAQUE_I64: -2"},
        {"i64 positive", ASN_INTEGER64, counter64Bytes(2, 3), 0, 20, "8589934595",
         " ASN_INTEGER64/OPAQUE_I64: 8589934595"},
        {"i64 min", ASN_OPAQUE_I64, counter64Bytes(0x80000000UL, 0), 0, 20, "-9223372036854775808",
         " ASN_INTEGER64/OPAQUE_I64: -9223372036854775808"},
        {"i64 two words", ASN_OPAQUE_I64, wordsBytes(0xFFFFFFFFU, 0xFFFFFFFFU), 0, 20, "-1",
         " ASN_INTEGER64/OPAQUE_I64: -1"},
        {"i64 4 bytes", ASN_OPAQUE_I64, Bytes{1, 2, 3, 4}, 8, std::nullopt, "",
         " ASN_INTEGER64/OPAQUE_I64: wrong length 4"},
        {"i64 0 bytes", ASN_INTEGER64, Bytes{}, 8, std::nullopt, "",
         " ASN_INTEGER64/OPAQUE_I64: wrong length 0"},
        {"i64 17 bytes", ASN_INTEGER64, Bytes(17, 0), 8, std::nullopt, "",
         " ASN_INTEGER64/OPAQUE_I64: wrong length 17"},
        // Byte strings keep every byte.
        {"octet string", ASN_OCTET_STR, text("abc"), 0, 8193, "abc", " ASN_OCTET_STR: "},
        {"octet string with NUL", ASN_OCTET_STR, Bytes{'a', 0, 'b'}, 0, 8193,
         std::string("a\0b", 3), " ASN_OCTET_STR: "},
        {"octet string long", ASN_OCTET_STR, text("a long text of 28 characters"), 0, 256,
         "a long text of 28 characters", " ASN_OCTET_STR: "},
        {"octet string 60 bytes", ASN_OCTET_STR, text(std::string(60, 'x')), 0, 256,
         std::string(60, 'x'), " ASN_OCTET_STR: "},
        {"octet string empty", ASN_OCTET_STR, Bytes{}, 0, 8193, "", " ASN_OCTET_STR: "},
        {"bit string", ASN_BIT_STR, Bytes{0x80, 0x01}, 0, 8193, "\x80\x01", " ASN_OCTET_STR: "},
        {"opaque", ASN_OPAQUE, Bytes{0x9F, 0x78, 0x04}, 0, 8193, "\x9F\x78\x04",
         " ASN_OCTET_STR: "},
        {"nsap", ASN_NSAP, text("nsap"), 0, 8193, "nsap", " ASN_OCTET_STR: "},
        {"ip address", ASN_IPADDRESS, Bytes{192, 168, 0, 1}, 0, 8193,
         std::string("\xC0\xA8\x00\x01", 4), " ASN_IPADDRESS: "},
        {"ip address 3 bytes", ASN_IPADDRESS, Bytes{10, 0, 1}, 0, 8193,
         std::string("\x0a\x00\x01", 3), " ASN_IPADDRESS: "},
        {"null", ASN_NULL, Bytes{}, 0, 8193, "NULL", " ASN_NULL"},
        {"null with stray bytes", ASN_NULL, Bytes{1, 2}, 0, 8193, "NULL", " ASN_NULL"},
        // SNMP exceptions and unknown types.
        {"no such object", SNMP_NOSUCHOBJECT, Bytes{}, 222, 8193, "#N", " SNMP_ERR_NOSUCHOBJECT"},
        {"no such instance", SNMP_NOSUCHINSTANCE, Bytes{}, 223, 8193, "#N",
         " SNMP_ERR_NOSUCHINSTANCE"},
        {"end of mib view", SNMP_ENDOFMIBVIEW, Bytes{}, 224, 8193, "#N", " SNMP_ERR_ENDOFMIBVIEW"},
        {"unknown 0x99", 0x99, Bytes{1, 2}, -1001, 256, "#N-1001 153", " SNMPERR_UNKNOWNDATATYPE"},
        {"boolean is unknown", ASN_BOOLEAN, longBytes(1), -1001, 256, "#N-1001 1",
         " SNMPERR_UNKNOWNDATATYPE"},
        {"type 255", 0xFF, Bytes{}, -1001, 256, "#N-1001 255", " SNMPERR_UNKNOWNDATATYPE"},
    };
}

// gtest calls this to print a parameter in failure output. It prints only the label, so Bytes
// vectors are never dumped.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.label;
}

class DecodeVariableTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeVariableTable, StoresValueResultTypeAndMessage) {
    const DecodeCase& c = GetParam();
    // The record is filled with exactly the row's type and value bytes.
    VarRecord record(c.type, c.value);
    THalVariant target;
    // Presets the sentinel so that a row which must not store anything can be checked.
    target.setString(kUntouched);
    TSNMPVariableHelperParams params;
    // Following the RecordOperations test, this leaves targetSigned false and wantMessage true, so
    // every row produces a message.
    params.initRec(DefaultFormatSettings(), false, true, false);
    // Set after initRec, which empties msgStr. The expected messages never contain "previous", so
    // decoding must replace the text rather than append to it.
    params.msgStr = "previous";
    // Starts at 0, so the check below proves the decoder writes the record's type.
    uint8_t dataType = 0;
    // Preset to a hint that no row's type produces, so any change made by a non-OID type would
    // show.
    DisplayHintType hint = DisplayHintType::SNMPMac;

    EXPECT_EQ(DecodeVariable(record.get(), target, params, dataType, hint), c.result);

    // dataType must echo the record's type for every row, unknown types and failures included.
    EXPECT_EQ(dataType, c.type);
    EXPECT_EQ(hint, DisplayHintType::SNMPMac) << "only OIDs change the display hint";
    EXPECT_EQ(params.msgStr, c.msg);
    // A set varType means success, so both the variant type code and the stored text are compared.
    if (c.varType.has_value()) {
        EXPECT_EQ(target.asVarType(), *c.varType);
        EXPECT_EQ(target.getString(), c.varText);
    } else {
        // Failing rows must leave the preset sentinel in place.
        EXPECT_EQ(target.getString(), kUntouched);
    }
}

// The name generator turns each label into a test name.
INSTANTIATE_TEST_SUITE_P(AllTypeRows, DecodeVariableTable, ::testing::ValuesIn(decodeCases()),
                         [](const ::testing::TestParamInfo<DecodeCase>& aInfo) {
                             std::string name = aInfo.param.label;
                             for (char& ch : name) {
                                 // gtest names allow only letters, digits and underscores, so each
                                 // other character becomes '_'. For example, "counter64 2^63"
                                 // becomes "counter64_2_63". Labels must still differ after this
                                 // mapping.
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

// Covers counter64 values with the top bit set, which a signed 64-bit path would get wrong.
TEST(DecodeVariable, Counter64AtOrAbove2To63KeepsEveryBit) {
    struct Row {
        unsigned long high, low;
        uint64_t expected;
    };
    // The three rows set only the top bit, a mixed pattern and all ones. Each expected value is
    // high·2^32 + low.
    for (const Row& r : {Row{0x80000000UL, 0, 0x8000000000000000ULL},
                         Row{0xDEADBEEFUL, 0x01234567UL, 0xDEADBEEF01234567ULL},
                         Row{0xFFFFFFFFUL, 0xFFFFFFFFUL, 0xFFFFFFFFFFFFFFFFULL}}) {
        VarRecord record(ASN_COUNTER64, counter64Bytes(r.high, r.low));
        THalVariant target;
        TSNMPVariableHelperParams params;
        uint8_t dataType = 0;
        DisplayHintType hint = DisplayHintType::SNMPDHUnknown;
        // EXPECT_EQ is wrapped so that a throwing decoder stops the test for this row instead of
        // being silently ignored.
        ASSERT_NO_THROW(EXPECT_EQ(DecodeVariable(record.get(), target, params, dataType, hint), 0));
        EXPECT_EQ(target.getUInt64(), r.expected);
        // The signed reading must be the two's-complement view of the same bits. For example, all
        // ones reads as -1.
        EXPECT_EQ(target.getInt64(0), static_cast<int64_t>(r.expected)) << "taken bit for bit";
    }
}

// Every sub-identifier must be stored as 4 bytes, whatever sizeof(oid) is. The display hint must
// become SNMPOID.
TEST(DecodeVariable, ObjectIdentifierStoresFourBytesPerSubIdentifier) {
    struct Row {
        Bytes value;
        std::string text;
        bool hinted;
    };
    const std::vector<Row> rows = {
        {oidBytes({1, 3, 6, 1, 2, 1, 1, 3, 0}), "1.3.6.1.2.1.1.3.0", true},
        {oidBytes({1, 3, 6, 1, 4, 1, 4294967295UL}), "1.3.6.1.4.1.4294967295", true},
        {oidBytes({0, 0}), "0.0", true},
        // A long OID lives outside the record's own buffer.
        {oidBytes({1, 3, 6, 1, 4, 1, 8072, 3, 2, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
         "1.3.6.1.4.1.8072.3.2.10.1.2.3.4.5.6.7.8.9.10", true},
    };
    for (const Row& r : rows) {
        VarRecord record(ASN_OBJECT_ID, r.value);
        THalVariant target;
        TSNMPVariableHelperParams params;
        // Only the message flag is switched on, so msgStr can be checked for the dotted OID text.
        params.wantMessage = true;
        uint8_t dataType = 0;
        DisplayHintType hint = DisplayHintType::SNMPDHUnknown;
        EXPECT_EQ(DecodeVariable(record.get(), target, params, dataType, hint), 0);
        EXPECT_EQ(dataType, ASN_OBJECT_ID);
        EXPECT_EQ(hint, DisplayHintType::SNMPOID);
        // Counts the whole sub-identifiers in the input, whose width is sizeof(oid).
        const size_t subids = r.value.size() / sizeof(oid);
        // The stored entry count is subids·4. For example, 9 sub-identifiers store 36 bytes.
        ASSERT_EQ(static_cast<size_t>(target.getEntryCount()), subids * 4);
        EXPECT_EQ(OidBytesToText(target.getDataPointer(), subids * 4), r.text);
        EXPECT_EQ(params.msgStr, " ASN_OBJECT_ID: " + r.text);
    }
}

// The value is three full sub-identifiers plus one stray byte, so its length is not a multiple of
// sizeof(oid).
TEST(DecodeVariable, ObjectIdentifierWithPartialSubIdentifierKeepsTheHint) {
    Bytes value = oidBytes({1, 3, 6});
    value.push_back(7);
    VarRecord record(ASN_OBJECT_ID, value);
    THalVariant target;
    TSNMPVariableHelperParams params;
    uint8_t dataType = 0;
    DisplayHintType hint = DisplayHintType::SNMPString;
    // This still succeeds, but the hint stays as it was instead of becoming SNMPOID.
    EXPECT_EQ(DecodeVariable(record.get(), target, params, dataType, hint), 0);
    EXPECT_EQ(hint, DisplayHintType::SNMPString);
    // The three whole sub-identifiers still occupy the first 12 bytes. The stray byte is dropped.
    EXPECT_EQ(OidBytesToText(target.getDataPointer(), 12), "1.3.6");
}

// Message texts for floats and doubles use the decimal separator from the params' format settings.
TEST(DecodeVariable, FloatsInMessagesUseTheFormatSettings) {
    TFormatSettings comma;
    comma.DecimalSeparator = ',';
    struct Row {
        uint8_t type;
        Bytes value;
        std::string msg;
    };
    for (const Row& r : {Row{ASN_OPAQUE_FLOAT, rawBytes(1.5f), " ASN_FLOAT: 1,5"},
                         Row{ASN_OPAQUE_DOUBLE, rawBytes(-2.75), " ASN_DOUBLE: -2,75"}}) {
        VarRecord record(r.type, r.value);
        THalVariant target;
        TSNMPVariableHelperParams params;
        // Passes the comma settings, with every flag set so that messages are written.
        params.initRec(comma, true, true, true);
        uint8_t dataType = 0;
        DisplayHintType hint = DisplayHintType::SNMPDHUnknown;
        EXPECT_EQ(DecodeVariable(record.get(), target, params, dataType, hint), 0);
        EXPECT_EQ(params.msgStr, r.msg);
    }
}

// Default-constructed params write no message, so msgStr keeps whatever it held.
TEST(DecodeVariable, WithoutWantMessageTheMessageStaysAsItWas) {
    VarRecord record(ASN_INTEGER, longBytes(42));
    THalVariant target;
    TSNMPVariableHelperParams params;
    params.msgStr = "earlier";
    uint8_t dataType = 0;
    DisplayHintType hint = DisplayHintType::SNMPDHUnknown;
    EXPECT_EQ(DecodeVariable(record.get(), target, params, dataType, hint), 0);
    // The integer value is still stored even though no message is written.
    EXPECT_EQ(target.getInteger(), 42);
    EXPECT_EQ(params.msgStr, "earlier");
}

// Nulls val.string while val_len stays 8. The results match the 0-byte rows of the table, so the
// length is ignored when the pointer is missing.
TEST(DecodeVariable, MissingValuePointerReadsAsNoBytes) {
    struct Row {
        uint8_t type;
        int32_t result;
        std::string text;
    };
    // INTEGER and COUNTER give their maximum, a string gives empty text, and float and counter64
    // fail and leave the sentinel.
    for (const Row& r : {Row{ASN_INTEGER, 0, "2147483647"}, Row{ASN_COUNTER, 0, "4294967295"},
                         Row{ASN_OCTET_STR, 0, ""}, Row{ASN_FLOAT, 8, kUntouched},
                         Row{ASN_COUNTER64, -1001, kUntouched}}) {
        VarRecord record(r.type, Bytes{1, 2, 3, 4, 5, 6, 7, 8});
        record.get()->val.string = nullptr;
        THalVariant target;
        target.setString(kUntouched);
        TSNMPVariableHelperParams params;
        uint8_t dataType = 0;
        DisplayHintType hint = DisplayHintType::SNMPDHUnknown;
        EXPECT_EQ(DecodeVariable(record.get(), target, params, dataType, hint), r.result);
        EXPECT_EQ(target.getString(), r.text);
    }
}

TEST(DecodeVariable, NoVariableIsAnError) {
    THalVariant target;
    TSNMPVariableHelperParams params;
    uint8_t dataType = 0;
    DisplayHintType hint = DisplayHintType::SNMPDHUnknown;
    // A null record pointer throws std::invalid_argument instead of returning an error code.
    EXPECT_THROW(DecodeVariable(nullptr, target, params, dataType, hint), std::invalid_argument);
}

// Covers the record helpers. initRec sets the format, the three flags and an empty message. Assign
// copies everything, msgStr included. clearRec resets the flags and the message.
TEST(TSNMPVariableHelperParams, RecordOperations) {
    TFormatSettings comma;
    comma.DecimalSeparator = ',';
    TSNMPVariableHelperParams p;
    // The flag arguments are targetSigned, wantMessage and delNullBytesFomString, in that order.
    // The checks at 397 and 398 fix that order.
    p.initRec(comma, true, true, true);
    p.msgStr = "text";
    EXPECT_EQ(p.fmt.DecimalSeparator, ',');
    EXPECT_TRUE(p.targetSigned && p.wantMessage && p.delNullBytesFomString);

    TSNMPVariableHelperParams copy;
    copy.Assign(p);
    EXPECT_EQ(copy.fmt, comma);
    EXPECT_TRUE(copy.targetSigned && copy.wantMessage && copy.delNullBytesFomString);
    EXPECT_EQ(copy.msgStr, "text");

    p.clearRec();
    EXPECT_FALSE(p.targetSigned || p.wantMessage || p.delNullBytesFomString);
    EXPECT_EQ(p.msgStr, "");

    copy.initRec(DefaultFormatSettings(), false, true, false);
    EXPECT_EQ(copy.msgStr, "") << "initRec empties the message";
    EXPECT_FALSE(copy.targetSigned);
    EXPECT_TRUE(copy.wantMessage);
}

// --- Rendering --------------------------------------------------------------------------

struct HintCase {
    const char* label;
    Bytes bytes;
    DisplayHintType hint;
    std::string expected;
};

// In the SNMPDHUnknown rows, 4 bytes read as IPv4 unless all printable, 6 or 8 read as MAC, and 16
// read as compressed IPv6. Other lengths come back as raw bytes.
TEST(FormatByDisplayHint, RendersByHint) {
    using enum DisplayHintType;
    const Bytes v6 = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
    // fe80 followed by zeros and a final 1, which compresses to "fe80::1".
    const Bytes linkLocal = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
    Bytes v6z = linkLocal;
    // Appends four zone bytes, making 20. The expected "%2" shows the zone is read as a big-endian
    // 32-bit number.
    v6z.insert(v6z.end(), {0, 0, 0, 2});
    const std::vector<HintCase> cases = {
        {"auto ipv4", {10, 0, 0, 1}, SNMPDHUnknown, "10.0.0.1"},
        {"string keeps NULs", {10, 0, 0, 1}, SNMPString, std::string("\x0a\0\0\x01", 4)},
        {"auto printable stays text", {'a', 'b', 'c', 'd'}, SNMPDHUnknown, "abcd"},
        {"auto mac 6", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, SNMPDHUnknown, "00:1A:2B:3C:4D:5E"},
        {"auto mac 8", {1, 2, 3, 4, 5, 6, 7, 8}, SNMPDHUnknown, "01:02:03:04:05:06:07:08"},
        {"auto ipv6", linkLocal, SNMPDHUnknown, "fe80::1"},
        {"auto other length stays text",
         {1, 2, 3, 4, 5},
         SNMPDHUnknown,
         std::string("\x01\x02\x03\x04\x05", 5)},
        {"hex", {0x00, 0x1A, 0xF3}, SNMPHexString, "00 1A F3"},
        {"mac", {0x00, 0x1A, 0xF3}, SNMPMac, "00:1A:F3"},
        {"ipv4", {192, 168, 0, 1}, SNMPIPv4, "192.168.0.1"},
        {"ipv4 3 bytes", {192, 168, 0}, SNMPIPv4, ""},
        // every byte, also beyond the fourth
        {"ipv4 longer", {1, 2, 3, 4, 5, 6}, SNMPIPv4, "1.2.3.4.5.6"},
        {"ipv6", v6, SNMPIPv6, "2001:db8::1"},
        {"ipv6 15 bytes", Bytes(v6.begin(), v6.end() - 1), SNMPIPv6, ""},
        {"ipv4z", {192, 168, 0, 1, 0, 0, 0, 3}, SNMPIPv4z, "192.168.0.1%3"},
        {"ipv4z 7 bytes", {192, 168, 0, 1, 0, 0, 0}, SNMPIPv4z, ""},
        {"ipv6z", v6z, SNMPIPv6z, "fe80::1%2"},
        {"ipv6z 19 bytes", Bytes(v6z.begin(), v6z.end() - 1), SNMPIPv6z, ""},
        {"dec", {1, 2, 255}, SNMPDecString, "1.2.255"},
        {"string no null", {'a', 0, 'b', 0}, SNMPStringNoNull, "ab"},
        {"oid hint is text", {'x', 'y'}, SNMPOID, "xy"},
    };
    // Each row's label is attached to its failure output, because the rows share one test.
    for (const HintCase& c : cases) {
        EXPECT_EQ(FormatByDisplayHint(c.bytes.data(), c.bytes.size(), c.hint), c.expected)
            << c.label;
    }
}

// A null pointer with a nonzero length and a zero length with a valid pointer both give empty text
// for every hint tried.
TEST(FormatByDisplayHint, EmptyInputGivesEmptyText) {
    const uint8_t one = 7;
    for (auto hint : {DisplayHintType::SNMPDHUnknown, DisplayHintType::SNMPHexString,
                      DisplayHintType::SNMPIPv4, DisplayHintType::SNMPDecString}) {
        EXPECT_EQ(FormatByDisplayHint(nullptr, 4, hint), "");
        EXPECT_EQ(FormatByDisplayHint(&one, 0, hint), "");
    }
}

// Sub-identifiers are read as native unsigned 32-bit words. Only whole 4-byte words count, so 15
// bytes give three numbers and 3 bytes give none.
TEST(OidBytesToText, ReadsUnsigned32BitWords) {
    struct Row {
        std::vector<uint32_t> words;
        size_t length;  // bytes handed over
        std::string expected;
    };
    const std::vector<Row> rows = {
        {{1, 3, 6, 1}, 16, "1.3.6.1"},
        {{1, 3, 6, 1}, 15, "1.3.6"},
        {{1, 3, 6, 1}, 3, ""},
        {{1, 3, 6, 1}, 0, ""},
        {{5}, 4, "5"},
        {{1, 0x80000000U, 4294967295U}, 12, "1.2147483648.4294967295"},
    };
    for (const Row& r : rows) {
        // The words are handed over in host byte order, the same order the decoder stores them in.
        EXPECT_EQ(OidBytesToText(reinterpret_cast<const uint8_t*>(r.words.data()), r.length),
                  r.expected);
    }
    // A null pointer gives empty text whatever the length.
    EXPECT_EQ(OidBytesToText(nullptr, 8), "");
}

// Removes every NUL, not only trailing ones. An input of only NULs becomes empty.
TEST(RemoveNullChars, DropsEveryNul) {
    struct Row {
        std::string in, out;
    };
    for (const Row& r : {Row{std::string("a\0b\0", 4), "ab"}, Row{std::string("\0\0", 2), ""},
                         Row{"plain", "plain"}, Row{"", ""}}) {
        EXPECT_EQ(RemoveNullChars(r.in), r.out);
    }
}

}  // namespace
}  // namespace snmpwex
