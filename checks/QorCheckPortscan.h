// The interface scan: walks a device's interface table, tests the traffic counters of every
// interface, reads its type, status, speed and alias, builds a display name from a template,
// and lists every interface with usable counters in the result table "metaresult" (columns
// portscan::kColumnIndex to kColumnAliasFlag). Every step is reported as a progress line.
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
// The ifSpeed of an interface faster than 4,294,967,295 bit/s (IF-MIB).
inline constexpr std::int64_t kSaturatedIfSpeed = 4294967295;
inline constexpr const char* kIfAlias = "1.3.6.1.2.1.31.1.1.1.18";

// Columns of "metaresult", one row per accepted interface in walk order.
// The interface index, or index ":" name source text when that text is not empty.
inline constexpr std::int32_t kColumnIndex = 0;
// The display name built from the template.
inline constexpr std::int32_t kColumnDisplayName = 1;
// ifOperStatus; 0 outside 0..7.
inline constexpr std::int32_t kColumnOperStatus = 2;
// The speed as formatSpeed shows it.
inline constexpr std::int32_t kColumnSpeedText = 3;
// ifType; 0 outside 0..196.
inline constexpr std::int32_t kColumnIfType = 4;
// "1" when the 64-bit counters are used, "0" for the 32-bit ones.
inline constexpr std::int32_t kColumnUses64 = 5;
// The text of the name source; empty when it could not be read.
inline constexpr std::int32_t kColumnNameSourceText = 6;
// The speed in bit/s.
inline constexpr std::int32_t kColumnSpeed = 7;
// The counters used, as a mask of kCounterIn and kCounterOut.
inline constexpr std::int32_t kColumnCounterMask = 8;
// "2" when the interface has a non-empty ifAlias, else "1".
inline constexpr std::int32_t kColumnAliasFlag = 9;
inline constexpr std::int32_t kColumnCount = 10;

// Bits of the counter mask: which of an interface's octet counters could be read.
inline constexpr int kCounterIn = 1;
inline constexpr int kCounterOut = 2;
inline constexpr int kCounterBoth = kCounterIn | kCounterOut;

// Values of the setting "portupdateoid": the object whose text is the name source of an
// interface. Any other value leaves the interface without one.
inline constexpr std::int64_t kNameSourceAlias = 0;
inline constexpr std::int64_t kNameSourceDescr = 1;
inline constexpr std::int64_t kNameSourceIfName = 3;
// ifAlias when the interface has a non-empty one, else ifDescr.
inline constexpr std::int64_t kNameSourceAliasElseDescr = 10;

inline constexpr const char* kDefaultTemplate = "([port]) [ifalias] [ifsensor]";
inline constexpr const char* kSensorWord = "Traffic";
// Error code of a failed scan in the result message.
inline constexpr std::int32_t kScanFailed = 106;
}  // namespace portscan

class TPrefetchedSNMPNet;

class TQorCheckPortscan : public TQorCheckMetaSNMP {
  public:
    TQorCheckPortscan();

    std::unique_ptr<TQorCheck> Create() const override;

    // The scan. Incomplete settings, a device address that does not resolve and a client
    // configuration that fails leave as exceptions with the message untouched. Any failure
    // after that sets the message's error code 106, clears its map and puts the failure text
    // into its text: "#O244" when the device does not answer, "#N<result>" for a failed walk
    // step, "#O49" when no interface was accepted. A scan cut short by Stop or by the row
    // limit (every get-next answer counts as a row) goes on as if the table ended there.
    // The columns of "metaresult" are portscan::kColumnIndex to kColumnAliasFlag.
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
        std::int64_t NameSource = portscan::kNameSourceAliasElseDescr;
        std::int64_t PortStart = 0;
        std::int64_t PortEnd = 0;
        std::int64_t Delay = 0;
        // Read the tables ahead with GETBULK (kKeyScanBulk); the progress lines stay the same.
        bool Bulk = false;
        std::int64_t BulkRepetitions = 25;
    };

    // What the reads of one width of an interface's octet counters found.
    struct TCounterReads {
        int Mask = 0;  // portscan::kCounterIn and kCounterOut of the counters that answered
        bool AllZero = true;
    };
    // The counters an interface is listed with; none when neither width answered.
    struct TCounterChoice {
        bool HasCounters = false;
        bool Uses64 = false;
        bool AllZero = false;
        int Mask = 0;
    };

    TScanSettings ReadScanSettings(THalPropertyMap& Data) const;
    void Scan(TQorMetaCheckResultMessage& ResultMsg);
    bool test64Bit();

    // One interface of the walk: fills its row of aTable, then keeps the row or leaves it to
    // the next interface. Its steps follow in the order they run; moving one changes the order
    // of the scan's requests and progress lines.
    void ProcessInterface(THalProperty& aTable, const std::string& aOid, std::int32_t aWalkResult,
                          const std::string& aWalkValue);
    void ReportInterfaceProgress();
    void StartRow(THalProperty& aTable, const std::string& aIndex);
    void ReadCounters(const std::string& aIndex, TCounterReads& aReads64, TCounterReads& aReads32);
    void ReadCounter(const char* aColumn, const char* aLabel, const std::string& aIndex, int aBit,
                     TCounterReads& aReads);
    static TCounterChoice ChooseCounters(const TCounterReads& aReads64,
                                         const TCounterReads& aReads32);
    void ReadDetails(THalProperty& aTable, const std::string& aIndex, bool aUses64);
    // An interface's speed in bit/s from its ifHighSpeed (aUses64) or ifSpeed value aRaw.
    std::int64_t SpeedInBits(const std::string& aIndex, bool aUses64, std::int64_t aRaw);
    void ReadAlias(THalProperty& aTable, const std::string& aIndex);
    void ReadName(THalProperty& aTable, const std::string& aIndex, bool aUses64);
    void WriteNameSource(THalProperty& aTable, const TOIDValueList& aValues,
                         const std::string& aSourceKey);
    void AddOrSkipRow(THalProperty& aTable, const std::string& aIndex,
                      const TCounterChoice& aCounters);

    // Reads the tables the walk and the interfaces need ahead, when the settings ask for it.
    void PrefetchTables();

    TScanprogress FScanProgress;
    // FSNMPObject, as the client that can read ahead.
    TPrefetchedSNMPNet* FPrefetching = nullptr;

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
