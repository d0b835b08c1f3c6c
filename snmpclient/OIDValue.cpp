/*
 * Implements TOIDValue, one request/response entry: the naming fields, the SNMP result and type
 * byte, a display hint, and a heap-held THalVariant for the data. The constructors and Init reset
 * every field to its default, and copying goes through Assign, which writes the source's content
 * into this object's own variant rather than taking its pointer. The readers choose by the type
 * byte: byte strings are formatted by display hint, an IpAddress always as IPv4, the three
 * exception types as fixed "#N" texts, and a BIT STRING is read as a number from its bits.
 */
#include "snmpclient/OIDValue.h"

#include "snmpclient/VariableDecoder.h"
#include "snmpconst/QorSNMPUtils.h"
#include "snmpconst/SnmpTypeCodes.h"

namespace snmpwex {

namespace {

// A BIT STRING reads as a number from its first 8 bytes (64 SMI bits).
constexpr uint32_t kBitStringBits = 64;

}  // namespace

std::string SNMPTypeName(uint8_t aType) {
    // 255 is answered here without the lookup; every other byte goes to GetSNMPDataTypeString.
    return aType == 255 ? std::string("UNDEFINED") : TQorSNMPUtils::GetSNMPDataTypeString(aType);
}

// The variant is allocated here, so fVarData is never null for a constructed value.
TOIDValue::TOIDValue() : fVarData(std::make_unique<THalVariant>()) {}

TOIDValue::TOIDValue(const std::string& aName, const std::string& aOid, int32_t aChannel)
    : TOIDValue() {
    Init(aName, aOid, aChannel);
}

// Delegating first creates the variant that Assign then writes into; dataOnly false copies name,
// channel and signedness too.
TOIDValue::TOIDValue(const TOIDValue& tocpy) : TOIDValue() {
    Assign(tocpy, false);
}

TOIDValue& TOIDValue::operator=(const TOIDValue& src) {
    Assign(src, false);
    return *this;
}

TOIDValue::~TOIDValue() = default;

// make_unique<TOIDValue> always creates a plain TOIDValue through the copy constructor.
std::unique_ptr<TOIDValue> TOIDValue::Clone() const {
    return std::make_unique<TOIDValue>(*this);
}

void TOIDValue::Init() {
    fname.clear();
    foid.clear();
    fsnmpresult = 0;
    fchannel = -99;
    fsigned = ovsGlobal;
    fdatatype = 0;
    fDisplayHint = DisplayHintType::SNMPDHUnknown;
    // A fresh variant replaces the old one instead of clearing it in place.
    fVarData = std::make_unique<THalVariant>();
    fVarDataTransformed = false;
}

void TOIDValue::Init(const std::string& aName, const std::string& aOid, int32_t aChannel) {
    Init();
    fname = aName;
    foid = aOid;
    fchannel = aChannel;
}

void TOIDValue::Assign(const TOIDValue& src, bool dataOnly) {
    // Self-assignment does nothing, which also keeps operator= and the self-add in TOIDValueList
    // harmless.
    if (&src == this) {
        return;
    }
    if (!dataOnly) {
        fname = src.fname;
        fchannel = src.fchannel;
        fsigned = src.fsigned;
    }
    fDisplayHint = src.fDisplayHint;
    // The OID is copied even with dataOnly, so only the target's name, channel and signedness
    // survive a data-only assign.
    foid = src.foid;
    fsnmpresult = src.fsnmpresult;
    fdatatype = src.fdatatype;
    fVarData->Assign(*src.fVarData);
    fVarDataTransformed = src.fVarDataTransformed;
}

void TOIDValue::setDisplayHint(const std::string& val) {
    fDisplayHint = TQorSNMPUtils::fromDisplayHintString(val);
}

std::string TOIDValue::getString(DisplayHintType aDisplayHint) const {
    const uint8_t* bytes = fVarData->getDataPointer();
    const size_t length = fVarData->dataByteLength();
    switch (fdatatype) {
        case kAsnBitString:
        case kAsnOctetString:
        case kAsnOpaque:
        case kAsnNsap:
            // SNMPString gives the variant's own text; any other hint formats the raw bytes.
            if (aDisplayHint == DisplayHintType::SNMPString) {
                return fVarData->getString();
            }
            return FormatByDisplayHint(bytes, length, aDisplayHint);
        case kAsnNull:
            return "NULL";
        case kAsnObjectId:
            // OBJECT IDENTIFIER values are rendered from their bytes whatever the hint.
            return OidBytesToText(bytes, length);
        case kAsnIpAddress:
            // An IpAddress ignores aDisplayHint and is always formatted as IPv4.
            return FormatByDisplayHint(bytes, length, DisplayHintType::SNMPIPv4);
        case kAsnNoSuchObject:
            return "#N SNMP_EXCEPTION_NOSUCHOBJECT";
        case kAsnNoSuchInstance:
            return "#N SNMP_EXCEPTION_NOSUCHINSTANCE";
        case kAsnEndOfMibView:
            return "#N SNMP_EXCEPTION_ENDOFMIBVIEW";
        default:
            // Numbers and other types use the variant's text, and the hint is ignored.
            return fVarData->getString();
    }
}

void TOIDValue::setString(const std::string& val) {
    fVarData->setString(val);
}

uint64_t TOIDValue::getUInt64(uint64_t aDefVal) const {
    if (fdatatype == kAsnBitString) {
        // A BIT STRING goes through the variant's bit-string reinterpretation over kBitStringBits;
        // any other type converts normally, with aDefVal as the fallback.
        return fVarData->reInterpretBitStrAsUInt64(kBitStringBits, 0, aDefVal);
    }
    return fVarData->getUInt64(aDefVal);
}

int64_t TOIDValue::getInt64(int64_t aDefVal) const {
    if (fdatatype == kAsnBitString) {
        // The unsigned 64-bit pattern is cast to signed, so a BIT STRING whose top bit is set
        // reads as negative; the default passes through the same casts.
        return static_cast<int64_t>(
            fVarData->reInterpretBitStrAsUInt64(kBitStringBits, 0, static_cast<uint64_t>(aDefVal)));
    }
    return fVarData->getInt64(aDefVal);
}

double TOIDValue::getDouble(TFormatSettingsPtr aFmt, double aDefVal) const {
    if (fdatatype == kAsnBitString) {
        // For a BIT STRING, aFmt and aDefVal are ignored and getUInt64's default is used; going
        // through int64_t turns a pattern with the top bit set into a negative double.
        return static_cast<double>(static_cast<int64_t>(getUInt64()));
    }
    return fVarData->getDouble(aFmt, aDefVal);
}

double TOIDValue::getDouble(TFormatSettingsPtr aFmt) const {
    if (fdatatype == kAsnBitString) {
        return static_cast<double>(static_cast<int64_t>(getUInt64()));
    }
    return fVarData->getDouble(aFmt);
}

std::string TOIDValue::getDataTypeDesc() const {
    return SNMPTypeName(fdatatype);
}

std::string TOIDValue::getNameDescriptor(bool addOID) const {
    // E.g. name "sysName" and OID "1.3.6.1.2.1.1.5.0" with addOID give
    // "sysName[1.3.6.1.2.1.1.5.0]".
    return addOID ? fname + "[" + foid + "]" : fname;
}

std::string TOIDValue::descriptorSuffix(bool addName, bool addOID) const {
    // A leading space comes only with the name: addName gives " name[oid]" or " name", addOID
    // alone gives "[oid]", and neither gives an empty string.
    if (addName) {
        return " " + getNameDescriptor(addOID);
    }
    return addOID ? "[" + foid + "]" : std::string();
}

// E.g. "\"router1\" [<type name>] sysName" with addName and without addOID; the text is always the
// SNMPString form.
std::string TOIDValue::getValueWithDescriptor(bool addName, bool addOID) const {
    return "\"" + getStringOldSchool() + "\" [" + SNMPTypeName(fdatatype) + "]" +
           descriptorSuffix(addName, addOID);
}

std::string TOIDValue::getSNMPResultDesc(bool addName, bool addOID) const {
    return TQorSNMPUtils::GetSNMPErrorCodeString(fsnmpresult) + descriptorSuffix(addName, addOID);
}

// Appends to what aTarget already holds, using the SNMPString text and naming the type twice.
bool TOIDValue::DumpValue(std::string* aTarget) const {
    if (aTarget == nullptr) {
        return false;
    }
    *aTarget += "TOidValue: \"" + getStringOldSchool() + "\" [" + SNMPTypeName(fdatatype) + "] " +
                fname + "[" + foid + "]; {" + TQorSNMPUtils::GetSNMPErrorCodeString(fsnmpresult) +
                ", " + SNMPTypeName(fdatatype) + "}";
    return true;
}

std::string TOIDValue::DumpValue() const {
    std::string text;
    return DumpValue(&text) ? text : std::string("Invalid");
}

}  // namespace snmpwex
