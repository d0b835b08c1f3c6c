#pragma once
// Minimal BER encoder/decoder for SNMP v1/v2c messages, used only by the test support code.
//
// Encoding helpers return complete TLVs unless their name ends in "Content". Values are kept as
// raw content bytes so that tests can build any value a sane agent would never send (a Counter64
// of 6 bytes, an IpAddress of 3, an unknown tag). Decoding throws BerError on malformed input and
// never reads beyond the span it was given.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace snmpwex::test::ber {

using Bytes = std::vector<std::uint8_t>;

class BerError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Universal, application and context tags used by SNMP.
namespace tag {
inline constexpr std::uint8_t kInteger = 0x02;
inline constexpr std::uint8_t kBitString = 0x03;
inline constexpr std::uint8_t kOctetString = 0x04;
inline constexpr std::uint8_t kNull = 0x05;
inline constexpr std::uint8_t kObjectId = 0x06;
inline constexpr std::uint8_t kSequence = 0x30;
inline constexpr std::uint8_t kIpAddress = 0x40;
inline constexpr std::uint8_t kCounter32 = 0x41;
inline constexpr std::uint8_t kGauge32 = 0x42;
inline constexpr std::uint8_t kTimeTicks = 0x43;
inline constexpr std::uint8_t kOpaque = 0x44;
inline constexpr std::uint8_t kNsapAddress = 0x45;
inline constexpr std::uint8_t kCounter64 = 0x46;
inline constexpr std::uint8_t kUInteger32 = 0x47;
inline constexpr std::uint8_t kFloat = 0x48;
inline constexpr std::uint8_t kDouble = 0x49;
inline constexpr std::uint8_t kInteger64 = 0x4A;
inline constexpr std::uint8_t kUnsigned64 = 0x4B;
// Types carried inside an Opaque: the first content byte 0x9F, then one of these tags.
inline constexpr std::uint8_t kOpaqueTagPrefix = 0x9F;
inline constexpr std::uint8_t kOpaqueCounter64 = 0x76;
inline constexpr std::uint8_t kOpaqueFloat = 0x78;
inline constexpr std::uint8_t kOpaqueDouble = 0x79;
inline constexpr std::uint8_t kOpaqueInteger64 = 0x7A;
inline constexpr std::uint8_t kOpaqueUnsigned64 = 0x7B;
// SNMPv2 exceptions in a variable binding.
inline constexpr std::uint8_t kNoSuchObject = 0x80;
inline constexpr std::uint8_t kNoSuchInstance = 0x81;
inline constexpr std::uint8_t kEndOfMibView = 0x82;
// PDU types.
inline constexpr std::uint8_t kGetRequest = 0xA0;
inline constexpr std::uint8_t kGetNextRequest = 0xA1;
inline constexpr std::uint8_t kResponse = 0xA2;
inline constexpr std::uint8_t kSetRequest = 0xA3;
inline constexpr std::uint8_t kGetBulkRequest = 0xA5;
}  // namespace tag

// --- encoding ---
Bytes encodeLength(std::size_t length);
Bytes tlv(std::uint8_t tag, std::span<const std::uint8_t> content);
// Shortest two's-complement content of a signed number.
Bytes integerContent(std::int64_t value);
// Shortest content of an unsigned number (a leading 0 when the top bit is set).
Bytes unsignedContent(std::uint64_t value);
// Content of a dotted OID ("1.3.6.1.2.1.1.3.0", a leading dot allowed). Throws BerError on text
// that is no OID.
Bytes oidContent(std::string_view dotted);

Bytes integer(std::int64_t value, std::uint8_t tag = tag::kInteger);
Bytes unsignedNumber(std::uint64_t value, std::uint8_t tag);
Bytes octetString(std::string_view text);
Bytes null();
Bytes objectId(std::string_view dotted);
Bytes sequence(std::span<const Bytes> items, std::uint8_t tag = tag::kSequence);
// An Opaque that wraps one of the kOpaque* types with the given inner content.
Bytes opaqueWrapped(std::uint8_t innerTag, std::span<const std::uint8_t> innerContent);

// --- decoding ---
struct Tlv {
    std::uint8_t tag = 0;
    std::span<const std::uint8_t> content;
};

// Reads consecutive TLVs from a span.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}
    bool atEnd() const { return pos_ >= data_.size(); }
    Tlv next();
    // next() that also checks the tag.
    Tlv expect(std::uint8_t tag);
    std::int64_t readInteger(std::uint8_t tag = tag::kInteger);
    std::string readOctetString();
    std::string readObjectId();

  private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

std::int64_t decodeInteger(std::span<const std::uint8_t> content);
std::uint64_t decodeUnsigned(std::span<const std::uint8_t> content);
// Dotted text without a leading dot.
std::string decodeObjectId(std::span<const std::uint8_t> content);

std::string toHex(std::span<const std::uint8_t> bytes);

}  // namespace snmpwex::test::ber
