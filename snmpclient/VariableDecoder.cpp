/*
 * Turns a Net-SNMP variable binding into a THalVariant and a log text, and renders stored octet
 * values as text by display hint. DecodeVariable switches on the ASN type, reads the value bytes
 * through memcpy helpers (so no alignment is assumed), substitutes marker values for buffers too
 * short to hold a number, and returns a result code that is success, a length or type error, or
 * one of the three exception codes. The params record supplies the float format and, when asked,
 * receives the log text. OID values are stored as 32-bit words, which OidBytesToText reads back;
 * FormatByDisplayHint, DeviceText and RemoveNullChars work on stored bytes afterwards.
 */
#include "snmpclient/VariableDecoder.h"

#include <arpa/inet.h>

// Net-SNMP's headers need its configuration header first.
#include <net-snmp/net-snmp-config.h>

#include <net-snmp/library/asn1.h>
#include <net-snmp/library/snmp.h>
#include <net-snmp/library/snmp_impl.h>
#include <net-snmp/types.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "snmpconst/QorSNMPUtils.h"
#include "snmpconst/SnmpResultCodes.h"
#include "values/HalByteHelper.h"

namespace snmpwex {

// Resets the flags and the message but keeps fmt, so the format settings survive a clear.
void TSNMPVariableHelperParams::clearRec() {
    targetSigned = false;
    wantMessage = false;
    delNullBytesFomString = false;
    msgStr.clear();
}

// Self-assignment returns early, so msgStr is never assigned from itself.
void TSNMPVariableHelperParams::Assign(const TSNMPVariableHelperParams& src) {
    if (&src == this) {
        return;
    }
    fmt = src.fmt;
    targetSigned = src.targetSigned;
    wantMessage = src.wantMessage;
    delNullBytesFomString = src.delNullBytesFomString;
    msgStr = src.msgStr;
}

// Clears msgStr, so a message from an earlier decode cannot linger when the new one is not wanted.
void TSNMPVariableHelperParams::initRec(const TFormatSettings& tfmt, bool tgtSigned, bool wantMsg,
                                        bool delNullBytes) {
    fmt = tfmt;
    targetSigned = tgtSigned;
    wantMessage = wantMsg;
    delNullBytesFomString = delNullBytes;
    msgStr.clear();
}

namespace {

// Copies exactly sizeof(T) bytes; the caller must already know that many are there.
template <typename T>
T readRaw(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Net-SNMP keeps 32-bit values in a C long (8 bytes on LP64). Reading that long keeps the
// value right on either byte order; shorter buffers fall back to their first 4 bytes.
uint32_t read32(const uint8_t* p, size_t len) {
    // A long holding -5 reads as 0xFFFFFFFFFFFFFFFB; the cast keeps the low 32 bits, 0xFFFFFFFB,
    // which as int32 is -5 again.
    if (len >= sizeof(long)) {
        return static_cast<uint32_t>(readRaw<unsigned long>(p));
    }
    return readRaw<uint32_t>(p);
}

// Net-SNMP keeps 64-bit values as struct counter64, a high and a low word of which only the
// low 32 bits are used. An 8-byte buffer carries the same two words as 32-bit integers.
bool read64(const uint8_t* p, size_t len, uint64_t& out) {
    // Each word is masked to 32 bits; high 1 and low 2 give 4294967298.
    if (len == sizeof(struct counter64)) {
        const auto c = readRaw<struct counter64>(p);
        out = (static_cast<uint64_t>(c.high & 0xFFFFFFFFUL) << 32) | (c.low & 0xFFFFFFFFUL);
        return true;
    }
    // This layout puts the high word first in memory; the counter64 size is checked first, so
    // where both sizes are equal the struct reading wins.
    if (len == 2 * sizeof(uint32_t)) {
        const auto high = readRaw<uint32_t>(p);
        const auto low = readRaw<uint32_t>(p + sizeof(uint32_t));
        out = (static_cast<uint64_t>(high) << 32) | low;
        return true;
    }
    return false;
}

std::string typeName(uint8_t type) {
    // Type 255 gets a fixed text instead of the utilities' lookup.
    return type == 255 ? std::string("UNDEFINED") : TQorSNMPUtils::GetSNMPDataTypeString(type);
}

void storeBytes(THalVariant& target, const uint8_t* p, size_t len) {
    // An empty buffer, including a null data pointer, stores an empty string rather than passing a
    // pointer with length 0.
    if (len == 0) {
        target.setString(std::string());
    } else {
        target.setPAnsiCharLen(reinterpret_cast<const char*>(p), len);
    }
}

std::string ipv6Text(const uint8_t* bytes) {
    char buf[INET6_ADDRSTRLEN] = {};
    // Reads 16 bytes; callers check the length first. A failed conversion gives an empty text.
    if (inet_ntop(AF_INET6, bytes, buf, sizeof buf) == nullptr) {
        return {};
    }
    return buf;
}

// The zone index of an InetAddress*z value: 4 bytes in network order ("%4d").
std::string zoneText(const uint8_t* bytes) {
    // Bytes 00 00 00 03 give "%3".
    const uint32_t zone = (static_cast<uint32_t>(bytes[0]) << 24) |
                          (static_cast<uint32_t>(bytes[1]) << 16) |
                          (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
    return "%" + std::to_string(zone);
}

}  // namespace

int32_t DecodeVariable(const variable_list* variable, THalVariant& target,
                       TSNMPVariableHelperParams& params, uint8_t& varDataType,
                       DisplayHintType& varDisplayHint) {
    // Only a missing variable throws; every bad value returns a result code instead.
    if (variable == nullptr) {
        throw std::invalid_argument("DecodeVariable: no variable");
    }
    const uint8_t type = variable->type;
    varDataType = type;
    const uint8_t* data = variable->val.string;
    // A null data pointer counts as zero length, so every branch below takes its short-buffer
    // path.
    const size_t len = data != nullptr ? variable->val_len : 0;

    std::string msg;
    int32_t result = kSNMPResultSuccess;
    switch (type) {
        case ASN_INTEGER: {
            // Under 4 bytes yields INT32_MAX as a marker while the result stays success.
            const int32_t v =
                len >= sizeof(int32_t) ? static_cast<int32_t>(read32(data, len)) : INT32_MAX;
            target.setInteger(v);
            msg = " ASN_INTEGER: " + std::to_string(v);
            break;
        }
        case ASN_BIT_STR:
        case ASN_OCTET_STR:
        case ASN_OPAQUE:
        case ASN_NSAP:
            storeBytes(target, data, len);
            msg = " ASN_OCTET_STR: ";
            break;
        case ASN_NULL:
            target.setString("NULL");
            msg = " ASN_NULL";
            break;
        case ASN_OBJECT_ID: {
            // Each sub-identifier is narrowed to 32 bits and trailing bytes short of a whole oid
            // are dropped; 72 bytes of 8-byte oids give 9 words, 36 stored bytes.
            const size_t count = len / sizeof(oid);
            std::vector<uint32_t> words(count);
            for (size_t i = 0; i < count; ++i) {
                words[i] = static_cast<uint32_t>(readRaw<oid>(data + i * sizeof(oid)));
            }
            const size_t bytes = count * sizeof(uint32_t);
            const auto* wordBytes = reinterpret_cast<const uint8_t*>(words.data());
            storeBytes(target, wordBytes, bytes);
            // The OID hint is set only when no bytes were dropped and the variant holds every
            // word; otherwise varDisplayHint keeps its incoming value.
            if (len % sizeof(oid) == 0 && static_cast<size_t>(target.getEntryCount()) == bytes) {
                varDisplayHint = DisplayHintType::SNMPOID;
            }
            msg = " ASN_OBJECT_ID: " + OidBytesToText(wordBytes, bytes);
            break;
        }
        case ASN_IPADDRESS:
            storeBytes(target, data, len);
            msg = " ASN_IPADDRESS: ";
            break;
        case ASN_COUNTER:
        case ASN_GAUGE:
        case ASN_TIMETICKS:
        case ASN_UINTEGER: {
            // Under 4 bytes yields UINT32_MAX as a marker with a success result.
            const uint32_t v = len >= sizeof(uint32_t) ? read32(data, len) : UINT32_MAX;
            target.setUInteger(v);
            msg = " " + typeName(type) + ": " + std::to_string(v);
            break;
        }
        case ASN_COUNTER64:
        case ASN_UNSIGNED64:
        case ASN_OPAQUE_COUNTER64:
        case ASN_OPAQUE_U64: {
            // The full unsigned range is valid data: a counter at or beyond 2^63 is stored as
            // it is.
            uint64_t v = 0;
            const std::string head = " " + typeName(type) + "[" + std::to_string(len) + "]: ";
            // A 4-byte buffer is taken as a plain 32-bit value, zero-extended.
            if (len == sizeof(uint32_t)) {
                v = readRaw<uint32_t>(data);
            } else if (!read64(data, len, v)) {
                msg = head + "wrong length";
                result = kSNMPResultUnknownType;
                break;
            }
            target.setUInt64(v);
            msg = head + std::to_string(v);
            break;
        }
        case ASN_FLOAT:
        case ASN_OPAQUE_FLOAT:
            // A length mismatch leaves target unchanged; the same holds for the double and 64-bit
            // signed branches.
            if (len != sizeof(float)) {
                msg = " ASN_FLOAT: wrong length " + std::to_string(len);
                result = kSNMPResultWrongLength;
                break;
            }
            target.setFloat(readRaw<float>(data));
            msg = " ASN_FLOAT: " + FloatToText(readRaw<float>(data), params.fmt);
            break;
        case ASN_DOUBLE:
        case ASN_OPAQUE_DOUBLE:
            if (len != sizeof(double)) {
                msg = " ASN_DOUBLE: wrong length " + std::to_string(len);
                result = kSNMPResultWrongLength;
                break;
            }
            target.setDouble(readRaw<double>(data));
            msg = " ASN_DOUBLE: " + FloatToText(readRaw<double>(data), params.fmt);
            break;
        case ASN_INTEGER64:
        case ASN_OPAQUE_I64: {
            // Net-SNMP stores signed 64-bit values in the same two-word record as unsigned
            // ones, the high word carrying the sign.
            uint64_t bits = 0;
            if (!read64(data, len, bits)) {
                msg = " ASN_INTEGER64/OPAQUE_I64: wrong length " + std::to_string(len);
                result = kSNMPResultWrongLength;
                break;
            }
            // The bits are reinterpreted as two's complement: high and low words both 0xFFFFFFFF
            // give -1.
            const auto v = static_cast<int64_t>(bits);
            target.setInt64(v);
            msg = " ASN_INTEGER64/OPAQUE_I64: " + std::to_string(v);
            break;
        }
        case SNMP_NOSUCHOBJECT:
            // The three exception types all store "#N" and differ only in message and result code.
            target.setString("#N");
            msg = " SNMP_ERR_NOSUCHOBJECT";
            result = kSNMPResultNoSuchObject;
            break;
        case SNMP_NOSUCHINSTANCE:
            target.setString("#N");
            msg = " SNMP_ERR_NOSUCHINSTANCE";
            result = kSNMPResultNoSuchInstance;
            break;
        case SNMP_ENDOFMIBVIEW:
            target.setString("#N");
            msg = " SNMP_ERR_ENDOFMIBVIEW";
            result = kSNMPResultEndOfMibView;
            break;
        default:
            // The text carries the unknown-type code and the raw type number, as "#N<code>
            // <type>".
            target.setString("#N" + std::to_string(kSNMPResultUnknownType) + " " +
                             std::to_string(type));
            msg = " SNMPERR_UNKNOWNDATATYPE";
            result = kSNMPResultUnknownType;
            break;
    }
    // Without wantMessage, msgStr keeps whatever it held before.
    if (params.wantMessage) {
        params.msgStr = msg;
    }
    return result;
}

std::string FormatByDisplayHint(const uint8_t* bytes, size_t length, DisplayHintType hint) {
    if (bytes == nullptr || length == 0) {
        return {};
    }
    using enum DisplayHintType;
    // Guessing happens only for an unknown hint with non-printable bytes: 4 bytes read as IPv4, 6
    // or 8 as MAC, 16 as IPv6; other lengths, and printable values, fall through to the raw text.
    if (hint == SNMPDHUnknown && ByteHelper::ContainsNonPrintable(bytes, length)) {
        if (length == 4) {
            hint = SNMPIPv4;
        } else if (length == 6 || length == 8) {
            hint = SNMPMac;
        } else if (length == 16) {
            hint = SNMPIPv6;
        }
    }
    switch (hint) {
        case SNMPHexString:
            return ByteHelper::getByteHexString(bytes, length, " ", false, false);
        case SNMPMac:
            return ByteHelper::getByteHexString(bytes, length, ":", false, false);
        case SNMPIPv4:
            // Every byte, also beyond the fourth: a longer value is shown whole, not cut.
            return length >= 4 ? ByteHelper::getByteDecString(bytes, length, ".") : std::string();
        case SNMPIPv6:
            // Shorter than 16 bytes gives an empty text; bytes past 16 are ignored.
            return length >= 16 ? ipv6Text(bytes) : std::string();
        case SNMPIPv4z:
            return length >= 8 ? ByteHelper::getByteDecString(bytes, 4, ".") + zoneText(bytes + 4)
                               : std::string();
        case SNMPIPv6z:
            // Sixteen address bytes then the four-byte zone, 20 in all.
            return length >= 20 ? ipv6Text(bytes) + zoneText(bytes + 16) : std::string();
        case SNMPDecString:
            return ByteHelper::getByteDecString(bytes, length, ".");
        case SNMPStringNoNull:
            return RemoveNullChars(std::string(reinterpret_cast<const char*>(bytes), length));
        case SNMPDHUnknown:
        case SNMPString:
        case SNMPOID:
        default:
            return std::string(reinterpret_cast<const char*>(bytes), length);
    }
}

std::string DeviceText(std::string_view aBytes) {
    // Valid UTF-8 passes unchanged; only other bytes are formatted, chosen by length alone without
    // the printable check, with hex for any length not listed.
    if (ByteHelper::IsValidUtf8(aBytes)) {
        return std::string(aBytes);
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(aBytes.data());
    switch (aBytes.size()) {
        case 4:
            return FormatByDisplayHint(bytes, aBytes.size(), DisplayHintType::SNMPIPv4);
        case 6:
        case 8:
            return FormatByDisplayHint(bytes, aBytes.size(), DisplayHintType::SNMPMac);
        case 16:
            return FormatByDisplayHint(bytes, aBytes.size(), DisplayHintType::SNMPIPv6);
        default:
            return FormatByDisplayHint(bytes, aBytes.size(), DisplayHintType::SNMPHexString);
    }
}

std::string OidBytesToText(const uint8_t* bytes, size_t length) {
    // Fewer than 4 bytes give an empty text; trailing bytes short of a word are ignored. Words 1,
    // 3, 6 give "1.3.6".
    if (bytes == nullptr || length < sizeof(uint32_t)) {
        return {};
    }
    std::string text;
    const size_t count = length / sizeof(uint32_t);
    text.reserve(count * 4);
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) {
            text += '.';
        }
        text += std::to_string(readRaw<uint32_t>(bytes + i * sizeof(uint32_t)));
    }
    return text;
}

// Removes every NUL, embedded ones too, not only trailing ones.
std::string RemoveNullChars(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\0') {
            out += c;
        }
    }
    return out;
}

}  // namespace snmpwex
