#pragma once
// Helpers of the SNMP check tests: the SNMP library started once per test process, settings
// maps for one read, and a small scripted device that answers GET and GET-NEXT from a table.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/HalProperty.h"
#include "framework/QorMessages.h"
#include "tests/support/ScriptedResponder.h"

namespace snmpwex::test {

// Starts the SNMP library as the program does (data and persistent folders in a fresh
// temporary folder, halvernsnmp.so beside the test binary) and stops it after the last test.
class SnmpLibraryEnvironment : public ::testing::Environment {
  public:
    void SetUp() override;
    void TearDown() override;
    static const std::filesystem::path& Root();
};

// Settings of one v2c read of aOid from 127.0.0.1:aPort with a one-second time-out and one
// attempt.
void FillReadSettings(THalPropertyMap& aMap, std::uint16_t aPort, const std::string& aCommunity,
                      const std::string& aOid, const std::string& aType);

// A device on the scripted responder: GET answers the table's binding for the OID
// (noSuchObject when absent), GET-NEXT the first binding after it in OID order
// (endOfMibView after the last). OIDs in `silent` are never answered.
class TableDevice {
  public:
    TableDevice();

    void Set(const VarBind& aBinding);
    void Remove(const std::string& aOid);
    void SetSilent(const std::string& aOid, bool aSilent);
    // GET requests received for aOid (GET-NEXT requests are not counted).
    std::size_t GetCount(const std::string& aOid) const;

    ScriptedResponder& Responder() { return FResponder; }
    std::uint16_t Port() const { return FResponder.port(); }

  private:
    Reply Answer(const SnmpRequest& aRequest);

    mutable std::mutex FLock;
    std::map<std::vector<std::uint32_t>, VarBind> FTable;
    std::map<std::string, bool> FSilent;
    ScriptedResponder FResponder;
};

// The arcs of a dotted OID (a leading "." is ignored).
std::vector<std::uint32_t> OidArcs(const std::string& aOid);

// Record fields compared in tests, without the time stamp.
struct RecordView {
    std::uint16_t Event;
    std::int32_t ChannelID;
    std::int64_t ValueI;
    bool operator==(const RecordView&) const = default;
};
std::vector<RecordView> Records(const TQorCheckResultMessage& aMessage);
void PrintTo(const RecordView& aRecord, std::ostream* aOut);

}  // namespace snmpwex::test
