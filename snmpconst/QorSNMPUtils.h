// Names of SNMP data types, MIB type words, result codes and display hints, and the standard
// lookup tables of the HOST-RESOURCES-MIB and the LAN Manager service states.
//
// All operations are static. The tables behind them are built once, on first use (or by
// Initialize), safely when several threads get there at the same time, and are never changed
// afterwards, so every operation may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "snmpconst/DeviceTypes.h"
#include "snmpconst/DisplayHintType.h"

namespace snmpwex {

class TQorSNMPUtils {
  public:
    TQorSNMPUtils() = delete;

    // Builds every table now instead of on first use. Idempotent and thread-safe.
    static void Initialize();

    // --- ASN.1 type codes -------------------------------------------------------------

    // The registered name of a type code 0..254 ("ASN_INTEGER", "ASN_UNSIGNED", ...), or
    // "UNDEFINED" for a code without a name. A code outside 0..254 (255 included) is a range
    // error: it throws TValueRangeError (values/ValueErrors.h) naming the code.
    static std::string GetSNMPDataTypeString(int aIndex);
    // Same as GetSNMPDataTypeString.
    static std::string toASNTypeString(int val);
    // The code of a registered type name, compared after trimming and upper-casing (so
    // " asn_gauge" gives 66); 0 for an unknown name.
    static std::uint8_t fromASNTypeString(std::string_view val);

    // The code of a MIB type word ("Counter64" gives 70), compared in lower case; 0 for an
    // empty or unknown word.
    static std::uint8_t convertMIBTypeToASNType(std::string_view typestring);
    // The registered name of convertMIBTypeToASNType(typestring); empty when that is 0.
    static std::string convertMIBTypeToASNTypeString(std::string_view typestring);

    // The variant type code a value of this type is stored as (e.g. 2 -> 3, 4 -> 8193,
    // 70 -> 21); 1 for any code without a mapping.
    static std::uint16_t toVariantType(int val);
    static bool IsSNMPDataTypeNumeric(int aVal);
    static bool IsSNMPDataTypeFloat(int aVal);
    static bool IsSNMPDataType64Bit(int aVal);

    // A type word as Net-SNMP prints it ("Counter32", "Hex-STRING") turned into a type name
    // ("ASN_COUNTER", "ASN_OCTET_STR").
    static std::string ConvertNetSNMPToASNType(std::string_view tname);

    // --- Result codes ------------------------------------------------------------------

    // Text of a result code; "Unknown Error [<code>]" for a code without one.
    static std::string GetSNMPErrorCodeString(std::int32_t code);
    // Text of a Net-SNMP return code; "Unknown SNMP ERR(<code>)" for a code without one.
    static std::string ConvertNetSNMPReturnToString(std::int32_t code);
    // The code with the larger absolute value; aErrCodeA on a tie.
    static std::int32_t GetMostSevereSNMPErrorCode(std::int32_t aErrCodeA, std::int32_t aErrCodeB);

    // --- Display hints -----------------------------------------------------------------

    // The hint named by a MIB DISPLAY-HINT text, compared exactly; SNMPDHUnknown otherwise.
    static DisplayHintType fromDisplayHintString(std::string_view val);
    // The DISPLAY-HINT text of a hint; empty for hints without one.
    static std::string toDisplayHintString(DisplayHintType val);
    // A printf-style pattern for a hint; for SNMPHexString and SNMPDecString one item per
    // byte (aLength items, at least one) joined by aSeparator.
    static std::string toFormatString(DisplayHintType aVal, int aLength,
                                      std::string_view aSeparator);
    // aValA unless it is SNMPDHUnknown, then aValB.
    static DisplayHintType Coalesce(DisplayHintType aValA, DisplayHintType aValB);

    // --- Texts -------------------------------------------------------------------------

    // One element of aOID split at aSep: entryIdx 1 is the first, -1 the last. An empty
    // aOID, an index of 0 or one outside the elements gives an empty text. An empty aSep
    // leaves aOID as one element.
    static std::string getOIDEntryIndex(std::string_view aOID, int entryIdx, std::string_view aSep);

    // --- Standard lookup tables ----------------------------------------------------------

    // Names of the lookup groups accepted by getLookupEntry (compared exactly).
    static constexpr std::string_view kAutonomousType = "SNMP-MIBII-AUTONOMOUSTYPE";
    static constexpr std::string_view kSWRunType = "HOST_RESOURCES_MIB_SWRUNTYPE";
    static constexpr std::string_view kDeviceStatus = "HOST_RESOURCES_MIB_HRDEVSTAT";
    static constexpr std::string_view kSWRunStatus = "HOST_RESOURCES_MIB_SWRUNSTAT";
    static constexpr std::string_view kSvcOperState = "SNMP_LOOKUP_LANMAN2_SVC_OPERSTATE";
    static constexpr std::string_view kSvcInstState = "SNMP_LOOKUP_LANMAN2_SVC_INSTSTATE";
    static constexpr std::string_view kSvcCanPause = "SNMP_LOOKUP_LANMAN2_SVC_CANPAUSE";

    // The entry stored under key in the group devtype, or nullptr when the group or the key
    // is unknown. The entry lives as long as the program.
    static const TDeviceTypes* getLookupEntry(std::string_view devtype, std::string_view key);
    // The whole dictionary of a group, or nullptr for an unknown group.
    static const TDeviceTypesStringKeyObjectDictionary* GetLookupDictionary(
        std::string_view devtype);
};

}  // namespace snmpwex
