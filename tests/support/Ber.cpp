/*
 * Builds and parses BER encodings of the kind SNMP messages use, for tests that need to build or
 * inspect raw bytes. The encoders produce content bytes (integers, unsigned numbers, OIDs), and
 * tlv() wraps that content with a tag and a definite length; sequence() and opaqueWrapped() nest
 * already-built TLVs. Reader walks a span one TLV at a time, handing out content as subspans of
 * the caller's buffer, which must therefore outlive every Tlv it returns. The decode* functions
 * turn that content back into numbers and dotted OID text, throwing BerError on malformed input.
 */
#include "tests/support/Ber.h"

#include <charconv>
#include <limits>

namespace snmpwex::test::ber {

namespace {

void append(Bytes& to, std::span<const std::uint8_t> from) {
    to.insert(to.end(), from.begin(), from.end());
}

// Base-128 digits of one OID sub-identifier, high bit set on all but the last.
void appendSubId(Bytes& to, std::uint64_t value) {
    // Ten base-128 digits are enough for any 64-bit value, since 10 × 7 ≥ 64. Digits are collected
    // from least significant up and emitted in reverse.
    std::uint8_t digits[10];
    int n = 0;
    // do/while so that 0 still yields one digit, the byte 0x00.
    do {
        digits[n++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    // Every digit but the last gets the continuation bit; for example, 840 = 6 × 128 + 72 gives
    // 0x86 0x48.
    while (n > 1) {
        to.push_back(static_cast<std::uint8_t>(digits[--n] | 0x80));
    }
    to.push_back(digits[0]);
}

}  // namespace

Bytes encodeLength(std::size_t length) {
    // Short form for lengths up to 127; longer ones use 0x80 | byte count, then big-endian bytes,
    // so 300 becomes 0x82 0x01 0x2C.
    if (length < 0x80) {
        return {static_cast<std::uint8_t>(length)};
    }
    Bytes digits;
    for (std::size_t rest = length; rest != 0; rest >>= 8) {
        digits.insert(digits.begin(), static_cast<std::uint8_t>(rest & 0xFF));
    }
    Bytes out{static_cast<std::uint8_t>(0x80 | digits.size())};
    append(out, digits);
    return out;
}

Bytes tlv(std::uint8_t tagByte, std::span<const std::uint8_t> content) {
    Bytes out{tagByte};
    append(out, encodeLength(content.size()));
    append(out, content);
    return out;
}

Bytes integerContent(std::int64_t value) {
    Bytes out;
    auto bits = static_cast<std::uint64_t>(value);
    // Starts from all eight big-endian bytes of the two's-complement value and trims below.
    for (int i = 7; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    // Drop leading bytes that only repeat the sign of the next one.
    std::size_t skip = 0;
    // A byte may go only when the next byte's top bit already shows the same sign. So 128 keeps
    // 0x00 0x80, -1 becomes 0xFF, and -129 becomes 0xFF 0x7F.
    while (skip + 1 < out.size() && ((out[skip] == 0x00 && (out[skip + 1] & 0x80) == 0) ||
                                     (out[skip] == 0xFF && (out[skip + 1] & 0x80) != 0))) {
        ++skip;
    }
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(skip));
    return out;
}

Bytes unsignedContent(std::uint64_t value) {
    Bytes out;
    for (int i = 7; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    std::size_t skip = 0;
    // Stops one short of the end, so 0 keeps a single 0x00 byte.
    while (skip + 1 < out.size() && out[skip] == 0) {
        ++skip;
    }
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(skip));
    // A set top bit would read back as negative, so a 0x00 is prepended; 0x80 becomes 0x00 0x80,
    // and the 64-bit maximum takes nine bytes.
    if (out.front() & 0x80) {
        out.insert(out.begin(), 0x00);
    }
    return out;
}

Bytes oidContent(std::string_view dotted) {
    if (!dotted.empty() && dotted.front() == '.') {
        dotted.remove_prefix(1);
    }
    std::vector<std::uint64_t> ids;
    while (!dotted.empty()) {
        auto dot = dotted.find('.');
        auto part = dotted.substr(0, dot);
        // Each arc is parsed as 32-bit, so a larger arc makes from_chars fail and throws, as do
        // empty parts such as "1..3" and any non-digit text.
        std::uint32_t id = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), id);
        if (part.empty() || ec != std::errc{} || end != part.data() + part.size()) {
            throw BerError("not an OID: " + std::string(dotted));
        }
        ids.push_back(id);
        if (dot == std::string_view::npos) {
            break;
        }
        dotted.remove_prefix(dot + 1);
        if (dotted.empty()) {
            throw BerError("OID ends with a dot");
        }
    }
    // The first two arcs share one sub-identifier (X × 40 + Y), so Y must be below 40 unless X is
    // 2; an empty or one-arc text also lands here.
    if (ids.size() < 2 || ids[0] > 2 || (ids[0] < 2 && ids[1] >= 40)) {
        throw BerError("OID needs two valid leading arcs");
    }
    Bytes out;
    // For example, "1.3" becomes 43, encoded as 0x2B.
    appendSubId(out, ids[0] * 40 + ids[1]);
    for (std::size_t i = 2; i < ids.size(); ++i) {
        appendSubId(out, ids[i]);
    }
    return out;
}

Bytes integer(std::int64_t value, std::uint8_t tagByte) {
    return tlv(tagByte, integerContent(value));
}

Bytes unsignedNumber(std::uint64_t value, std::uint8_t tagByte) {
    return tlv(tagByte, unsignedContent(value));
}

Bytes octetString(std::string_view text) {
    Bytes content(text.begin(), text.end());
    return tlv(tag::kOctetString, content);
}

Bytes null() {
    return {tag::kNull, 0x00};
}

Bytes objectId(std::string_view dotted) {
    return tlv(tag::kObjectId, oidContent(dotted));
}

Bytes sequence(std::span<const Bytes> items, std::uint8_t tagByte) {
    Bytes content;
    for (const auto& item : items) {
        append(content, item);
    }
    return tlv(tagByte, content);
}

Bytes opaqueWrapped(std::uint8_t innerTag, std::span<const std::uint8_t> innerContent) {
    Bytes inner{tag::kOpaqueTagPrefix, innerTag};
    append(inner, encodeLength(innerContent.size()));
    append(inner, innerContent);
    return tlv(tag::kOpaque, inner);
}

Tlv Reader::next() {
    // A TLV needs at least a tag byte and a length byte.
    if (pos_ + 2 > data_.size()) {
        throw BerError("truncated TLV header");
    }
    Tlv out;
    out.tag = data_[pos_++];
    // The low five bits all set would mean a multi-byte tag, which this reader does not take.
    if ((out.tag & 0x1F) == 0x1F) {
        throw BerError("multi-byte tags are not used by SNMP");
    }
    std::size_t length = data_[pos_++];
    if (length & 0x80) {
        std::size_t count = length & 0x7F;
        if (count == 0) {
            throw BerError("indefinite length");
        }
        // At most four length bytes, and they must all be present before being read.
        if (count > 4 || pos_ + count > data_.size()) {
            throw BerError("bad length field");
        }
        length = 0;
        for (std::size_t i = 0; i < count; ++i) {
            length = (length << 8) | data_[pos_++];
        }
    }
    // pos_ is never past the end here, so the subtraction cannot wrap.
    if (length > data_.size() - pos_) {
        throw BerError("length beyond the data");
    }
    // A view into data_, not a copy.
    out.content = data_.subspan(pos_, length);
    pos_ += length;
    return out;
}

Tlv Reader::expect(std::uint8_t tagByte) {
    Tlv t = next();
    if (t.tag != tagByte) {
        throw BerError("unexpected tag 0x" + toHex(std::span(&t.tag, 1)) + ", wanted 0x" +
                       toHex(std::span(&tagByte, 1)));
    }
    return t;
}

std::int64_t Reader::readInteger(std::uint8_t tagByte) {
    return decodeInteger(expect(tagByte).content);
}

std::string Reader::readOctetString() {
    auto content = expect(tag::kOctetString).content;
    return std::string(content.begin(), content.end());
}

std::string Reader::readObjectId() {
    return decodeObjectId(expect(tag::kObjectId).content);
}

std::int64_t decodeInteger(std::span<const std::uint8_t> content) {
    if (content.empty() || content.size() > 8) {
        throw BerError("INTEGER of " + std::to_string(content.size()) + " bytes");
    }
    // Sign extension: starting from all ones when the first byte is negative makes {0xFF, 0x7F}
    // decode to -129.
    std::uint64_t bits = (content[0] & 0x80) ? std::numeric_limits<std::uint64_t>::max() : 0;
    for (auto byte : content) {
        bits = (bits << 8) | byte;
    }
    return static_cast<std::int64_t>(bits);
}

std::uint64_t decodeUnsigned(std::span<const std::uint8_t> content) {
    // Nine bytes are allowed only when the first is the 0x00 that unsignedContent adds for values
    // with the top bit set.
    if (content.empty() || content.size() > 9 || (content.size() == 9 && content[0] != 0)) {
        throw BerError("unsigned number of " + std::to_string(content.size()) + " bytes");
    }
    std::uint64_t value = 0;
    for (auto byte : content) {
        value = (value << 8) | byte;
    }
    return value;
}

std::string decodeObjectId(std::span<const std::uint8_t> content) {
    if (content.empty()) {
        throw BerError("empty OID");
    }
    std::vector<std::uint64_t> ids;
    std::uint64_t current = 0;
    int digits = 0;
    for (auto byte : content) {
        // Ten base-128 digits cover a 64-bit sub-identifier; more are rejected.
        if (++digits > 10) {
            throw BerError("OID sub-identifier too long");
        }
        current = (current << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0) {
            ids.push_back(current);
            current = 0;
            digits = 0;
        }
    }
    // A final byte with the continuation bit set leaves digits nonzero. Passing this check on
    // non-empty content means at least one sub-identifier was read, so ids[0] exists.
    if (digits != 0) {
        throw BerError("OID ends inside a sub-identifier");
    }
    std::uint64_t first = ids[0];
    // Values from 80 up belong to arc 2, so 43 gives "1.3" and 180 gives "2.100".
    std::string out = first < 80 ? std::to_string(first / 40) + "." + std::to_string(first % 40)
                                 : "2." + std::to_string(first - 80);
    for (std::size_t i = 1; i < ids.size(); ++i) {
        out += "." + std::to_string(ids[i]);
    }
    return out;
}

std::string toHex(std::span<const std::uint8_t> bytes) {
    // Lower-case digits with bytes separated by spaces, so {0x30, 0x0A} gives "30 0a".
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) {
            out += ' ';
        }
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

}  // namespace snmpwex::test::ber
