// The interface scan: walks a device's interface table, tests the traffic counters of every
// interface, reads its type, status, speed and alias, builds a display name from a template,
// and lists every interface with usable counters in the result table "metaresult" (ten
// columns, see TQorCheckPortscan::MetaWork). Every step is reported as a progress line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "checks/QorCheckMetaSNMP.h"

namespace snmpwex {

class TOIDValueList;

using TScanprogress = std::function<void(const std::string& msg)>;

namespace portscan {
// Columns and entries of the standard interfaces MIB; an interface's OID is the column, "."
// and the interface index.
inline constexpr const char* kSysUpTime = "1.3.6.1.2.1.1.3.0";
inline constexpr const char* kIfNumber = "1.3.6.1.2.1.2.1.0";
inline constexpr const char* kIfEntry = "1.3.6.1.2.1.2.2.1";
inline constexpr const char* kIfXEntry = "1.3.6.1.2.1.31.1.1.1";
inline constexpr const char* kIfDescr = "1.3.6.1.2.1.2.2.1.2";
inline constexpr const char* kIfType = "1.3.6.1.2.1.2.2.1.3";
inline constexpr const char* kIfSpeed = "1.3.6.1.2.1.2.2.1.5";
inline constexpr const char* kIfOperStatus = "1.3.6.1.2.1.2.2.1.8";
inline constexpr const char* kIfInOctets = "1.3.6.1.2.1.2.2.1.10";
inline constexpr const char* kIfOutOctets = "1.3.6.1.2.1.2.2.1.16";
inline constexpr const char* kIfName = "1.3.6.1.2.1.31.1.1.1.1";
inline constexpr const char* kIfHCInOctets = "1.3.6.1.2.1.31.1.1.1.6";
inline constexpr const char* kIfHCOutOctets = "1.3.6.1.2.1.31.1.1.1.10";
inline constexpr const char* kIfHighSpeed = "1.3.6.1.2.1.31.1.1.1.15";
inline constexpr const char* kIfAlias = "1.3.6.1.2.1.31.1.1.1.18";

inline constexpr const char* kDefaultTemplate = "([port]) [ifalias] [ifsensor]";
inline constexpr const char* kSensorWord = "Traffic";
// Error code of a failed scan in the result message.
inline constexpr std::int32_t kScanFailed = 106;
}  // namespace portscan

class TQorCheckPortscan : public TQorCheckMetaSNMP {
  public:
    TQorCheckPortscan() = default;

    std::unique_ptr<TQorCheck> Create() const override;

    // The scan. Incomplete settings, a device address that does not resolve and a client
    // configuration that fails leave as exceptions with the message untouched. Any failure
    // after that sets the message's error code 106, clears its map and puts the failure text
    // into its text: "#O244" when the device does not answer, "#N<result>" for a failed walk
    // step, "#O49" when no interface was accepted. A scan cut short by Stop or by the row
    // limit (every get-next answer counts as a row) goes on as if the table ended there.
    //
    // Columns of "metaresult", one row per accepted interface in walk order:
    //   0 index, or index ":" name source text   5 "1" 64-bit counters used, "0" 32-bit
    //   1 display name from the template          6 name source text (empty: unreadable)
    //   2 ifOperStatus (0 outside 0..7)           7 speed in bit/s
    //   3 speed text (formatSpeed)                8 counter mask used: 1 in, 2 out, 3 both
    //   4 ifType (0 outside 0..196)               9 "2" with a non-empty ifAlias, else "1"
    void MetaWork(THalPropertyMap& Data, TQorMetaCheckResultMessage& ResultMsg) override;

    const TScanprogress& OnScanProgress() const { return FScanProgress; }
    void SetOnScanProgress(TScanprogress aValue) { FScanProgress = std::move(aValue); }
    // Hands one progress line to the progress callback, when one is set.
    void Info(const std::string& msg);

    // The display name of the current interface from aTemplate (tokens in square brackets:
    // port, ifalias, ifdescr, ifname, ifspeed, ifsensor, an OID; a template without "[" is an
    // OID). OIDs it needs that aList does not hold yet are entered into aList with an empty
    // value, for the caller to read and call again. aDiag receives the diagnostic lines, each
    // led by CR LF.
    std::string buildPortName(const std::string& aTemplate, const std::string& aIndex, bool aUses64,
                              TOIDValueList* aList, const std::string& aSensor, std::string& aDiag);
    // The value of aList's entry aKey (or aOid): trimmed, "<" and ">" as "[" and "]", empty
    // when its read failed. An unknown entry is added and answers empty; an entry under aKey
    // with another OID is read directly. Raises std::invalid_argument "oidlist required"
    // without a list.
    std::string lookupPortValue(const std::string& aKey, const std::string& aOid,
                                TOIDValueList* aList);
    // Whether the device has ifName, decided once per scan: from aList's "ifname" entry when it
    // holds one, else by reading ifName of aIndex (which then joins aList as "ifname").
    bool probeIfName(const std::string& aIndex, TOIDValueList* aList);

    // A speed in bit/s as "<n> KBit/s", "<n> MBit/s" or "<n> GBit/s" (truncated); empty for 0
    // or less.
    static std::string formatSpeed(std::int64_t aSpeed);

  private:
    enum class TIfNameProbe { NotProbed, Present, Absent };

    struct TScanSettings {
        bool Force32 = false;
        bool SingleGet = false;
        bool UsedPortsOnly = false;
        std::string PortTemplate = portscan::kDefaultTemplate;
        std::int64_t PortUpdateOid = 10;
        std::int64_t PortStart = 0;
        std::int64_t PortEnd = 0;
        std::int64_t Delay = 0;
    };

    TScanSettings ReadScanSettings(THalPropertyMap& Data) const;
    void Scan(TQorMetaCheckResultMessage& ResultMsg);
    bool test64Bit();
    void ProcessInterface(THalProperty& aTable, const std::string& aOid, std::int32_t aWalkResult,
                          const std::string& aWalkValue);

    TScanprogress FScanProgress;

    // State of one scan.
    TScanSettings FSettings;
    bool FStop = false;
    bool FUse64 = false;
    std::string FWalkColumn;
    std::int64_t FIfCount = -1;
    std::int32_t FRow = 0;
    std::int32_t FMatched = 0;
    TIfNameProbe FIfNameProbe = TIfNameProbe::NotProbed;
    // The interface being processed.
    std::string FDescription;
    bool FHasAlias = false;
};

}  // namespace snmpwex
