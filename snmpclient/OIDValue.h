// One OID as the SNMP client exchanges it with its callers: what to request (name, OID,
// channel, signedness) and, after a request, the returned value with its SNMP type, display
// hint and per-value result code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "snmpconst/DisplayHintType.h"
#include "values/FormatSettings.h"
#include "values/HalVariant.h"

namespace snmpwex {

// Whether a list request treats a value as signed; ovsGlobal follows the request's own flag.
enum TOIDValueSigned : uint8_t { ovsGlobal, ovsUnsigned, ovsSigned };

class TOIDValue {
  public:
    // channel -99, ovsGlobal, result 0, data type 0, SNMPDHUnknown, an empty variant.
    TOIDValue();
    TOIDValue(const std::string& aName, const std::string& aOid, int32_t aChannel);
    // A full copy (name, channel and signedness included).
    TOIDValue(const TOIDValue& tocpy);
    TOIDValue& operator=(const TOIDValue& src);
    virtual ~TOIDValue();

    // A new value created from this one.
    virtual std::unique_ptr<TOIDValue> Clone() const;

    void Init();
    void Init(const std::string& aName, const std::string& aOid, int32_t aChannel);
    // Unless dataOnly, copies name, channel and signedness; always copies display hint, OID,
    // result, data type, the variant's content and the transformed flag.
    void Assign(const TOIDValue& src, bool dataOnly);

    const std::string& name() const { return fname; }
    void setName(const std::string& v) { fname = v; }
    const std::string& oid() const { return foid; }
    void setOid(const std::string& v) { foid = v; }
    int32_t snmpresult() const { return fsnmpresult; }
    void setSnmpresult(int32_t v) { fsnmpresult = v; }
    int32_t channel() const { return fchannel; }
    void setChannel(int32_t v) { fchannel = v; }
    TOIDValueSigned Signed() const { return fsigned; }
    void setSigned(TOIDValueSigned v) { fsigned = v; }
    uint8_t dataType() const { return fdatatype; }
    void setDataType(uint8_t v) { fdatatype = v; }
    DisplayHintType displayHint() const { return fDisplayHint; }
    void setDisplayHint(DisplayHintType v) { fDisplayHint = v; }
    // The hint named by a MIB DISPLAY-HINT text (SNMPDHUnknown for an unknown text).
    void setDisplayHint(const std::string& val);
    THalVariant& dataValue() { return *fVarData; }
    const THalVariant& dataValue() const { return *fVarData; }
    // Where the response decoding stores the value.
    THalVariant* getHalVariantPtr() { return fVarData.get(); }
    bool varDataTransformed() const { return fVarDataTransformed; }
    void setVarDataTransformed(bool v) { fVarDataTransformed = v; }

    // The value as text under aDisplayHint, chosen by the SNMP data type.
    std::string getString(DisplayHintType aDisplayHint) const;
    // getString under the value's own display hint.
    std::string getString() const { return getString(fDisplayHint); }
    // getString under SNMPString: byte strings as their bytes.
    std::string getStringOldSchool() const { return getString(DisplayHintType::SNMPString); }
    void setString(const std::string& val);
    std::string value() const { return getStringOldSchool(); }
    void setValue(const std::string& val) { setString(val); }

    // A BIT STRING reads its first 8 bytes as SMI bits; other values convert the variant.
    // TValueRangeError when the stored number does not fit.
    uint64_t getUInt64(uint64_t aDefVal = UINT64_MAX) const;
    int64_t getInt64(int64_t aDefVal = INT64_MAX) const;
    uint64_t asUInt64() const { return getUInt64(); }
    int64_t asInt64() const { return getInt64(); }
    double getDouble(TFormatSettingsPtr aFmt, double aDefVal) const;
    double getDouble(TFormatSettingsPtr aFmt) const;

    // Type name of dataType ("ASN_INTEGER", ...).
    std::string getDataTypeDesc() const;
    // name, followed by "[" + oid + "]" when addOID.
    std::string getNameDescriptor(bool addOID) const;
    // "\"<text>\" [<type name>]" followed by the name/OID suffix.
    std::string getValueWithDescriptor(bool addName, bool addOID) const;
    // Error-code text of snmpresult followed by the name/OID suffix.
    std::string getSNMPResultDesc(bool addName, bool addOID) const;
    // Appends "TOidValue: ..." to aTarget; false without a target.
    bool DumpValue(std::string* aTarget) const;
    // The "TOidValue: ..." text.
    std::string DumpValue() const;

  private:
    std::string descriptorSuffix(bool addName, bool addOID) const;

    std::string fname;
    std::string foid;
    int32_t fsnmpresult = 0;
    int32_t fchannel = -99;
    TOIDValueSigned fsigned = ovsGlobal;
    uint8_t fdatatype = 0;
    DisplayHintType fDisplayHint = DisplayHintType::SNMPDHUnknown;
    std::unique_ptr<THalVariant> fVarData;
    bool fVarDataTransformed = false;
};

// The type name of an SNMP type byte; "UNDEFINED" also for 255, which has no name slot.
std::string SNMPTypeName(uint8_t aType);

}  // namespace snmpwex
