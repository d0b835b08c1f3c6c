// Result record of a check: what was measured, when, and as which kind of record.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "framework/QorTime.h"

namespace snmpwex {

// Record kinds (Event) that the checks write. 100 to 199 are errors.
enum : std::uint16_t {
    qeRestarted = 3,        // the device restarted since the last read
    qeError = 102,          // error result; ValueI = error id
    qeWorkException = 103,  // unexpected exception during work
    qeSocketError = 104,    // socket error; ValueI = socket error number
    qeBlocked = 108,        // the sensor is blocked
    qeCounter = 201,        // counter value ("diff"); ValueI
    qeInteger = 202,        // integer or string value; ValueI
    qeFloat = 203,          // float value; ValueF
    qeTextChanged = 303,    // the value text changed since the last read
    qeWaitResponse = 403,   // the check waits for a response
};

// One result record. ValueI and ValueF share the same 8 bytes; which view applies follows
// from Event. The serialised form is 28 bytes (see Write/Read).
struct TQorData {
    TDateTime Time = 0;  // UTC
    std::int32_t SensorID = 0;
    std::int32_t ChannelID = 0;
    std::uint16_t Flags = 0;
    std::uint16_t Event = 0;
    std::int64_t ValueI = 0;

    double ValueF() const { return std::bit_cast<double>(ValueI); }
    void SetValueF(double aValue) { ValueI = std::bit_cast<std::int64_t>(aValue); }

    static constexpr std::size_t kSerialSize = 28;
    using TBytes = std::array<std::uint8_t, kSerialSize>;
    // Little-endian, fields in declared order, no padding.
    TBytes Write() const;
    static TQorData Read(const TBytes& aBytes);

    bool operator==(const TQorData&) const = default;
};

using TQorDataArray = std::vector<TQorData>;

}  // namespace snmpwex
