/*
 * Serialises a TQorData record into its fixed 28-byte little-endian form and back (8+4+4+2+2+8
 * bytes). Write and Read walk the fields in the same order through a shared position counter,
 * which Put and Get advance by each field's size. The double Time travels as its raw 64-bit
 * pattern, so Read restores it bit for bit.
 */
#include "framework/QorData.h"

#include <type_traits>

namespace snmpwex {

namespace {
template <class T>
void Put(TQorData::TBytes& aBytes, std::size_t& aPos, T aValue) {
    using U = std::make_unsigned_t<T>;
    // Converting to the unsigned type first keeps the right shifts well-defined for negative
    // values. For example, int32 -1 is written as FF FF FF FF.
    const U u = static_cast<U>(aValue);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        aBytes[aPos++] = static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF);
    }
}

template <class T>
T Get(const TQorData::TBytes& aBytes, std::size_t& aPos) {
    using U = std::make_unsigned_t<T>;
    U u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        // Byte i lands at bit 8*i, lowest byte first. The final cast back to T restores the sign
        // of negative values.
        u |= static_cast<U>(static_cast<U>(aBytes[aPos++]) << (8 * i));
    }
    return static_cast<T>(u);
}
}  // namespace

TQorData::TBytes TQorData::Write() const {
    TBytes bytes{};
    std::size_t pos = 0;
    Put(bytes, pos, std::bit_cast<std::int64_t>(Time));
    Put(bytes, pos, SensorID);
    Put(bytes, pos, ChannelID);
    Put(bytes, pos, Flags);
    Put(bytes, pos, Event);
    Put(bytes, pos, ValueI);
    return bytes;
}

TQorData TQorData::Read(const TBytes& aBytes) {
    TQorData d;
    std::size_t pos = 0;
    d.Time = std::bit_cast<double>(Get<std::int64_t>(aBytes, pos));
    d.SensorID = Get<std::int32_t>(aBytes, pos);
    d.ChannelID = Get<std::int32_t>(aBytes, pos);
    d.Flags = Get<std::uint16_t>(aBytes, pos);
    d.Event = Get<std::uint16_t>(aBytes, pos);
    d.ValueI = Get<std::int64_t>(aBytes, pos);
    return d;
}

}  // namespace snmpwex
