/*
 * Value records are built by chaining Text, Number and Null calls on one TResultRecord, so each
 * record sets its keys in a fixed order whether the read worked or failed. The helpers decide how
 * a value is written: a numeric type whose text is a plain decimal integer goes in as a number,
 * anything else as text. Byte-valued types also get a hex rendering. Event records carry only
 * their own keys.
 */
#include "app/ValueRecords.h"

#include <cstdio>

#include "app/RunnerText.h"
#include "snmpconst/SnmpTypeCodes.h"

namespace snmpwex {

namespace {

// A decimal integer as the client writes numbers: an optional minus and digits.
bool IsDecimalInteger(std::string_view aText) {
    // An optional leading minus is skipped, so an empty text or "-" alone leaves pos at the end
    // and is refused. Example: "-12" passes; "+3", "1.5" and "12 " fail.
    std::size_t pos = aText.starts_with('-') ? 1 : 0;
    if (pos >= aText.size()) {
        return false;
    }
    for (; pos < aText.size(); ++pos) {
        if (aText[pos] < '0' || aText[pos] > '9') {
            return false;
        }
    }
    return true;
}

// Only these types carry raw bytes, so only their values get a "hex" field.
bool IsStringType(std::uint8_t aType) {
    return aType == kAsnOctetString || aType == kAsnOpaque || aType == kAsnBitString ||
           aType == kAsnNsap;
}

}  // namespace

std::string SmiTypeName(std::uint8_t aType) {
    switch (aType) {
        case kAsnBoolean:
            return "BOOLEAN";
        case kAsnInteger:
            return "INTEGER";
        case kAsnBitString:
            return "BITS";
        case kAsnOctetString:
            return "OCTET STRING";
        case kAsnNull:
            return "NULL";
        case kAsnObjectId:
            return "OBJECT IDENTIFIER";
        case kAsnIpAddress:
            return "IpAddress";
        case kAsnCounter32:
            return "Counter32";
        case kAsnGauge32:
            return "Gauge32";
        case kAsnTimeTicks:
            return "TimeTicks";
        case kAsnOpaque:
            return "Opaque";
        case kAsnNsap:
            return "NsapAddress";
        // Each opaque-wrapped type shares the name of its plain type, so both read alike in a
        // table.
        case kAsnCounter64:
        case kAsnOpaqueCounter64:
            return "Counter64";
        case kAsnUInteger32:
            return "UInteger32";
        case kAsnFloat:
        case kAsnOpaqueFloat:
            return "Float";
        case kAsnDouble:
        case kAsnOpaqueDouble:
            return "Double";
        case kAsnInteger64:
        case kAsnOpaqueInteger64:
            return "Integer64";
        case kAsnUnsigned64:
        case kAsnOpaqueUnsigned64:
            return "Unsigned64";
        case kAsnNoSuchObject:
            return "noSuchObject";
        case kAsnNoSuchInstance:
            return "noSuchInstance";
        case kAsnEndOfMibView:
            return "endOfMibView";
        default:
            break;
    }
    // The buffer of 8 holds "0x", two hex digits and the terminator; a byte never needs more than
    // two digits. Example: 159 gives "0x9F".
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(aType));
    return text;
}

// Float, Double and BOOLEAN are not listed, so their values always stay text.
bool IsNumericType(std::uint8_t aType) {
    switch (aType) {
        case kAsnInteger:
        case kAsnCounter32:
        case kAsnGauge32:
        case kAsnTimeTicks:
        case kAsnCounter64:
        case kAsnOpaqueCounter64:
        case kAsnUInteger32:
        case kAsnInteger64:
        case kAsnOpaqueInteger64:
        case kAsnUnsigned64:
        case kAsnOpaqueUnsigned64:
            return true;
        default:
            return false;
    }
}

TResultRecord ValueRecord(std::string_view aOid, std::uint8_t aType, std::string_view aValue) {
    TResultRecord record(TRecordKind::rkValue);
    record.Text("oid", std::string(aOid)).Text("type", SmiTypeName(aType));
    // Both tests must hold: a Counter32 decoded as "12" becomes a number, while a numeric type
    // whose text holds any other character stays text.
    if (IsNumericType(aType) && IsDecimalInteger(aValue)) {
        record.Number("value", std::string(aValue));
    } else {
        record.Text("value", std::string(aValue));
    }
    // Non-string types still get the key, set to null, so every value record keeps the same keys.
    if (IsStringType(aType)) {
        record.Text("hex", HexBytes(aValue));
    } else {
        record.Null("hex");
    }
    // The error keys are present but null, matching the keys FailedReadRecord sets.
    record.Null("error_code").Null("error");
    return record;
}

// A failed read has no type, value or hex; to_string writes the code as decimal digits, keeping
// the minus of a negative code.
TResultRecord FailedReadRecord(std::string_view aOid, std::int64_t aCode, std::string_view aText) {
    TResultRecord record(TRecordKind::rkValue);
    record.Text("oid", std::string(aOid))
        .Null("type")
        .Null("value")
        .Null("hex")
        .Number("error_code", std::to_string(aCode))
        .Text("error", std::string(aText));
    return record;
}

TResultRecord EventRecord(std::string_view aEvent, std::string_view aText) {
    TResultRecord record(TRecordKind::rkEvent);
    record.Text("event", std::string(aEvent)).Text("message", std::string(aText));
    return record;
}

TResultRecord ErrorEventRecord(std::string_view aEvent, std::int64_t aCode,
                               std::string_view aText) {
    TResultRecord record(TRecordKind::rkEvent);
    record.Text("event", std::string(aEvent))
        .Number("error_code", std::to_string(aCode))
        .Text("error", std::string(aText));
    return record;
}

}  // namespace snmpwex
