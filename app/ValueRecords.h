// The records of values read: what a single read, a walk line and a list read hand the host
// beside their log lines. Every value record carries the same keys (oid, type, value, hex,
// error_code, error), so a table of them needs one header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/ResultRecord.h"

namespace snmpwex {

// The SMI name of a variable's type byte ("INTEGER", "OCTET STRING", "Counter64", ...); the
// hexadecimal byte for a type without one ("0x9F").
std::string SmiTypeName(std::uint8_t aType);

// Whether values of this type are numbers (integers, counters, gauges, time ticks).
bool IsNumericType(std::uint8_t aType);

// A value read: its OID, type byte and value as the client decoded it (bytes for strings,
// decimal digits for numbers, dotted text for OIDs and addresses).
TResultRecord ValueRecord(std::string_view aOid, std::uint8_t aType, std::string_view aValue);

// A read of aOid that failed with this result code and display text.
TResultRecord FailedReadRecord(std::string_view aOid, std::int64_t aCode, std::string_view aText);

// Something that happened that is no value: "event" names it, "message" tells it.
TResultRecord EventRecord(std::string_view aEvent, std::string_view aText);
// An error that is no failed read of one OID: "event", "error_code" and "error".
TResultRecord ErrorEventRecord(std::string_view aEvent, std::int64_t aCode, std::string_view aText);

}  // namespace snmpwex
