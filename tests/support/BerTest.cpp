// The BER helpers against hand-assembled encodings (X.690 rules), and the decoder against
// malformed input.

#include <gtest/gtest.h>

#include "tests/support/Ber.h"
#include "tests/support/ScriptedResponder.h"

namespace snmpwex::test {
namespace {

using ber::Bytes;

struct IntegerCase {
    std::int64_t value;
    Bytes content;
};

TEST(BerEncoding, IntegersUseTheShortestTwosComplement) {
    const IntegerCase cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x00, 0x80}},
        {256, {0x01, 0x00}},
        {-1, {0xFF}},
        {-128, {0x80}},
        {-129, {0xFF, 0x7F}},
        {2147483647, {0x7F, 0xFF, 0xFF, 0xFF}},
        {-2147483648LL, {0x80, 0x00, 0x00, 0x00}},
        {INT64_MIN, {0x80, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ber::integerContent(c.value), c.content);
        EXPECT_EQ(ber::decodeInteger(c.content), c.value);
    }
}

TEST(BerEncoding, UnsignedNumbersGetALeadingZeroWhenTheTopBitIsSet) {
    EXPECT_EQ(ber::unsignedContent(0), (Bytes{0x00}));
    EXPECT_EQ(ber::unsignedContent(255), (Bytes{0x00, 0xFF}));
    EXPECT_EQ(ber::unsignedContent(4294967295U), (Bytes{0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(ber::unsignedContent(1ULL << 63), (Bytes{0x00, 0x80, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ber::decodeUnsigned(ber::unsignedContent(UINT64_MAX)), UINT64_MAX);
}

TEST(BerEncoding, LengthsAboveOneTwentySevenUseTheLongForm) {
    EXPECT_EQ(ber::encodeLength(0), (Bytes{0x00}));
    EXPECT_EQ(ber::encodeLength(127), (Bytes{0x7F}));
    EXPECT_EQ(ber::encodeLength(128), (Bytes{0x81, 0x80}));
    EXPECT_EQ(ber::encodeLength(256), (Bytes{0x82, 0x01, 0x00}));
    Bytes big(300, 0xAB);
    const Bytes encoded = ber::tlv(ber::tag::kOctetString, big);
    EXPECT_EQ(Bytes(encoded.begin(), encoded.begin() + 4), (Bytes{0x04, 0x82, 0x01, 0x2C}));
    ber::Reader reader(encoded);
    EXPECT_EQ(reader.next().content.size(), 300U);
    EXPECT_TRUE(reader.atEnd());
}

TEST(BerEncoding, ObjectIdentifiersRoundTrip) {
    EXPECT_EQ(ber::objectId("1.3.6.1.2.1.1.3.0"),
              (Bytes{0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x03, 0x00}));
    EXPECT_EQ(ber::oidContent(".1.3.6.1.4.1.4294967295"),
              (Bytes{0x2B, 0x06, 0x01, 0x04, 0x01, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}));
    EXPECT_EQ(ber::oidContent("2.999.3"), (Bytes{0x88, 0x37, 0x03}));
    for (const char* oid : {"1.3.6.1.2.1.2.2.1.10.1", "0.0", "2.999.3", "1.3.6.1.4.1.4294967295"}) {
        EXPECT_EQ(ber::decodeObjectId(ber::oidContent(oid)), oid);
    }
    for (const char* bad : {"", "1", "1.3.", "1..3", "1.x.3", "3.1", "1.40", "1.3.4294967296"}) {
        EXPECT_THROW(ber::oidContent(bad), ber::BerError) << bad;
    }
}

TEST(BerEncoding, OpaqueWrapsTheInnerTypeAfterTheExtensionPrefix) {
    EXPECT_EQ(ber::opaqueWrapped(ber::tag::kOpaqueFloat, Bytes{0x3F, 0x80, 0x00, 0x00}),
              (Bytes{0x44, 0x07, 0x9F, 0x78, 0x04, 0x3F, 0x80, 0x00, 0x00}));
}

TEST(BerDecoding, MalformedInputThrowsInsteadOfReadingPastTheEnd) {
    const Bytes cases[] = {
        {},                           // nothing
        {0x02},                       // no length
        {0x02, 0x05, 0x01},           // length beyond the data
        {0x04, 0x80},                 // indefinite length
        {0x04, 0x85, 1, 2, 3, 4, 5},  // length field longer than allowed
        {0x04, 0x82, 0x01},           // length field cut short
        {0x1F, 0x01, 0x00},           // multi-byte tag
    };
    for (const auto& c : cases) {
        ber::Reader reader(c);
        EXPECT_THROW(reader.next(), ber::BerError) << ber::toHex(c);
    }
    EXPECT_THROW(ber::decodeObjectId(Bytes{0x2B, 0x86}), ber::BerError);
    EXPECT_THROW(ber::decodeInteger(Bytes{}), ber::BerError);
    EXPECT_THROW(ber::decodeInteger(Bytes(9, 0x01)), ber::BerError);
}

// A v2c GET of sysUpTime.0 as Net-SNMP's snmpget sends it (community "public", request-id
// 0x1234), assembled by hand.
const Bytes kGetRequest = {0x30, 0x27, 0x02, 0x01, 0x01, 0x04, 0x06, 'p',  'u',  'b',  'l',
                           'i',  'c',  0xA0, 0x1A, 0x02, 0x02, 0x12, 0x34, 0x02, 0x01, 0x00,
                           0x02, 0x01, 0x00, 0x30, 0x0E, 0x30, 0x0C, 0x06, 0x08, 0x2B, 0x06,
                           0x01, 0x02, 0x01, 0x01, 0x03, 0x00, 0x05, 0x00};

TEST(SnmpMessages, ParsesAGetRequest) {
    SnmpRequest r = parseRequest(kGetRequest);
    EXPECT_EQ(r.version, 1);
    EXPECT_EQ(r.community, "public");
    EXPECT_EQ(r.pduType, ber::tag::kGetRequest);
    EXPECT_EQ(r.requestId, 0x1234);
    EXPECT_EQ(r.oids, std::vector<std::string>{"1.3.6.1.2.1.1.3.0"});
}

TEST(SnmpMessages, EncodesAResponseByteForByte) {
    Bytes expected = kGetRequest;
    expected[13] = 0xA2;                   // Response PDU
    expected.resize(expected.size() - 2);  // value NULL -> TimeTicks 0x0102
    expected.insert(expected.end(), {0x43, 0x02, 0x01, 0x02});
    expected[1] += 2;
    expected[14] += 2;
    expected[26] += 2;
    expected[28] += 2;
    EXPECT_EQ(encodeMessage(1, "public", ber::tag::kResponse, 0x1234, 0, 0,
                            {VarBind::timeTicks("1.3.6.1.2.1.1.3.0", 0x0102)}),
              expected);
}

TEST(SnmpMessages, RejectsWhatIsNoV1OrV2cRequest) {
    const Bytes v3 = ber::sequence(std::vector<Bytes>{ber::integer(3), ber::octetString("x")});
    const Bytes truncated(kGetRequest.begin(), kGetRequest.end() - 1);
    Bytes notAPdu = kGetRequest;
    notAPdu[13] = 0x30;
    for (const Bytes& packet : {v3, truncated, notAPdu}) {
        EXPECT_THROW(parseRequest(packet), ber::BerError) << ber::toHex(packet);
    }
}

}  // namespace
}  // namespace snmpwex::test
