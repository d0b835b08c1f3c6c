#pragma once
// SimulatedDevice: a deterministic SNMP v1/v2c device on 127.0.0.1, built on ScriptedResponder.
// It serves a static table (OID -> typed value) and answers GET, GETNEXT and GETBULK the way a
// standards-following agent does, so that tests get exact, repeatable transcripts for cases a
// real agent on this machine cannot be made to show (a v1-only device, missing counters, odd
// interface tables, a device that stops answering).
//
//   SimulatedDevice device;                          // bound to 127.0.0.1:<free port>
//   device.setSystem(12345);                         // sysDescr, sysObjectID, sysUpTime, sysName
//   device.addInterfaces(SimulatedDevice::makeInterfaces(3));
//   device.set(VarBind::integer("1.3.6.1.4.1.99999.1.0", 7));
//   device.options().v1Only = true;                  // switches, see DeviceOptions
//   ... point the client at device.host() / device.port() ...
//   device.requestCount();                           // requests received (answered or not)
//
// Answers (RFC 1157 for v1, RFC 3416 for v2c):
// - GET: the stored value. A missing OID is, for v1, the error noSuchName(2) with the error
//   index of the first missing variable and the request's variables echoed; for v2c the
//   exception noSuchInstance when a stored OID lies below the missing OID's parent (the column
//   exists, the row does not), else noSuchObject.
// - GETNEXT: the first stored OID after the requested one. Past the end: v1 noSuchName with
//   the error index, v2c endOfMibView for that variable.
// - GETBULK (v2c only; as a v1 message it is not answered): non-repeaters get one next value,
//   the other variables max-repetitions next values each, interleaved row by row; a variable
//   that ran past the end gets endOfMibView and stays there.
// - Counter64 values do not exist for v1 requests (a v1 message cannot carry them): GET
//   answers noSuchName and GETNEXT skips them, as Net-SNMP's agent does.
// - A request whose community differs from DeviceOptions::community is not answered.
//
// The table may be changed while the device runs; every request sees one consistent state.
// The destructor stops the responder (within about 100 ms).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/ScriptedResponder.h"

namespace snmpwex::test {

// Well-known OIDs of the simulated system and interface groups (no trailing dot).
namespace simoid {
inline constexpr std::string_view kSysDescr = "1.3.6.1.2.1.1.1.0";
inline constexpr std::string_view kSysObjectId = "1.3.6.1.2.1.1.2.0";
inline constexpr std::string_view kSysUpTime = "1.3.6.1.2.1.1.3.0";
inline constexpr std::string_view kSysName = "1.3.6.1.2.1.1.5.0";
inline constexpr std::string_view kIfNumber = "1.3.6.1.2.1.2.1.0";
inline constexpr std::string_view kIfEntry = "1.3.6.1.2.1.2.2.1";      // ifTable columns below
inline constexpr std::string_view kIfXEntry = "1.3.6.1.2.1.31.1.1.1";  // ifXTable columns below
// Column numbers of ifEntry.
inline constexpr int kIfIndex = 1, kIfDescr = 2, kIfType = 3, kIfMtu = 4, kIfSpeed = 5,
                     kIfPhysAddress = 6, kIfAdminStatus = 7, kIfOperStatus = 8, kIfInOctets = 10,
                     kIfInDiscards = 13, kIfInErrors = 14, kIfOutOctets = 16, kIfOutDiscards = 19,
                     kIfOutErrors = 20;
// Column numbers of ifXEntry.
inline constexpr int kIfName = 1, kIfHCInOctets = 6, kIfHCOutOctets = 10, kIfHighSpeed = 15,
                     kIfAlias = 18;
// "<entry>.<column>.<index>"
std::string ifColumn(int column, std::uint32_t index);
std::string ifXColumn(int column, std::uint32_t index);
}  // namespace simoid

// One interface of the interface-table builder. A std::nullopt leaves that object out of the
// table (the device does not have it for this interface).
struct SimInterface {
    std::uint32_t index = 1;
    std::string descr;      // ifDescr
    std::int32_t type = 6;  // ifType (6 = ethernetCsmacd)
    std::int32_t mtu = 1500;
    std::uint32_t speed = 1000000000;  // ifSpeed, bit/s
    std::string physAddress = std::string("\x00\x11\x22\x33\x44\x00", 6);
    std::int32_t adminStatus = 1;
    std::int32_t operStatus = 1;
    std::optional<std::uint32_t> inOctets = 1000;   // ifInOctets (32-bit)
    std::optional<std::uint32_t> outOctets = 2000;  // ifOutOctets (32-bit)
    // Error and discard counters; absent unless set, so that tables of existing tests stay as
    // they are.
    std::optional<std::uint32_t> inDiscards;   // ifInDiscards
    std::optional<std::uint32_t> inErrors;     // ifInErrors
    std::optional<std::uint32_t> outDiscards;  // ifOutDiscards
    std::optional<std::uint32_t> outErrors;    // ifOutErrors
    // The ifXTable row (ifName, ifHC*, ifHighSpeed, ifAlias) exists at all.
    bool hasIfXEntry = true;
    std::optional<std::string> name;                    // ifName
    std::optional<std::uint64_t> hcInOctets = 100000;   // ifHCInOctets (64-bit)
    std::optional<std::uint64_t> hcOutOctets = 200000;  // ifHCOutOctets (64-bit)
    std::optional<std::uint32_t> highSpeed = 1000;      // ifHighSpeed, Mbit/s
    std::optional<std::string> alias;                   // ifAlias

    // Per-interface options of the builder.
    SimInterface& without64Bit();  // no ifHCInOctets / ifHCOutOctets
    SimInterface& only64BitIn();   // ifHCInOctets only
    SimInterface& only64BitOut();  // ifHCOutOctets only
    SimInterface& zeroCounters();  // every present counter 0
    SimInterface& withAlias(std::string text);
    SimInterface& v1Only();  // no ifXTable row
};

struct DeviceOptions {
    // Answers only v1 messages; v2c requests get no answer (a device that speaks v1 only).
    bool v1Only = false;
    // When > 0: a request with more variables than this is refused with tooBig(1) (v1: the
    // variables echoed; v2c: an empty variable list), and a GETBULK answer is cut to this many.
    std::size_t maxVarbinds = 0;
    // Answers nothing at all.
    bool silent = false;
    // A GETNEXT (or GETBULK repetition) from this OID answers this same OID again.
    std::optional<std::string> stuckOid;
    // Only requests with this community are answered; empty: any community.
    std::string community;
    // Every answer waits this long first, as over a network path with this round-trip time
    // (benchmarks of request counts; tests keep it 0).
    std::chrono::microseconds answerDelay{0};
};

class SimulatedDevice {
  public:
    SimulatedDevice();
    ~SimulatedDevice() = default;
    SimulatedDevice(const SimulatedDevice&) = delete;
    SimulatedDevice& operator=(const SimulatedDevice&) = delete;

    std::uint16_t port() const { return responder_.port(); }
    std::string host() const { return responder_.host(); }
    std::string peer() const { return responder_.peer(); }

    // Stores (or replaces) one value; the OID text is checked (BerError for no OID).
    void set(VarBind value);
    void remove(std::string_view oid);
    // Removes every stored OID at or below `root`.
    void removeSubtree(std::string_view root);
    void clear();
    std::optional<VarBind> get(std::string_view oid) const;
    std::size_t size() const;

    // sysDescr "snmpwex simulated device", sysObjectID, sysUpTime (TimeTicks), sysName.
    void setSystem(std::uint32_t upTime = 360000, std::string_view name = "simdevice");
    // ifNumber (= interfaces.size()), the ifTable rows and, per interface with hasIfXEntry,
    // the ifXTable row. Replaces rows of the same index.
    void addInterfaces(const std::vector<SimInterface>& interfaces);
    // `count` interfaces with indexes 1..count: ifDescr "eth<i>", ifName "e<i>", non-zero
    // 32- and 64-bit counters, 1 Gbit/s, up, no alias.
    static std::vector<SimInterface> makeInterfaces(std::size_t count);

    // Switches; change them between requests (they are read under the device's lock).
    void setOptions(DeviceOptions options);
    DeviceOptions options() const;

    // Requests received (answered or not), by PDU type, and all of them.
    std::size_t requestCount() const { return responder_.requestCount(); }
    std::size_t requestCount(std::uint8_t pduType) const;
    std::vector<SnmpRequest> requests() const { return responder_.requests(); }
    std::vector<std::string> scriptErrors() const { return responder_.scriptErrors(); }

  private:
    using Key = std::vector<std::uint32_t>;
    static Key keyOf(std::string_view oid);

    Reply answer(const SnmpRequest& request);
    // The first stored entry after `key` visible to this version, or end().
    std::map<Key, VarBind>::const_iterator nextAfter(const Key& key, bool v1) const;
    bool visible(const VarBind& value, bool v1) const;

    mutable std::mutex mutex_;
    std::map<Key, VarBind> table_;
    DeviceOptions options_;
    std::map<std::uint8_t, std::size_t> counts_;
    ScriptedResponder responder_;  // last: its thread uses the members above
};

}  // namespace snmpwex::test
