/*
 * Sets up the check tests: a global test environment makes a temporary folder with data and
 * persist subfolders, starts the SNMP library from halvernsnmp.so beside the test executable, and
 * afterwards stops it and deletes the folder. TableDevice serves a locked table of bindings
 * through a scripted responder, keyed by numeric OID arcs so that ordering follows arcs rather
 * than text. Records and PrintTo reduce check result messages to comparable, printable views.
 */
#include "tests/checks/CheckTestSupport.h"

#include <stdlib.h>

#include <sstream>
#include <stdexcept>

#include "snmpclient/SnmpLibraryStartup.h"

namespace snmpwex::test {

namespace {

std::filesystem::path gRoot;

}  // namespace

void SnmpLibraryEnvironment::SetUp() {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern has to be a writable buffer
    // that ends in exactly those six characters.
    std::string pattern = (std::filesystem::temp_directory_path() / "snmpwex-checks-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    // Kept for TearDown and Root(); it stays empty if SetUp threw before this line.
    gRoot = pattern;
    TSNMPLibraryLocations locations;
    locations.dataFolder = gRoot / "data";
    locations.persistFolder = gRoot / "persist";
    // /proc/self/exe names the running test binary, so the library is loaded from the binary's own
    // folder.
    locations.source =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "halvernsnmp.so";
    std::filesystem::create_directories(locations.dataFolder);
    std::filesystem::create_directories(locations.persistFolder);
    // A failed ASSERT in a void function only returns from SetUp.
    ASSERT_EQ(StartSNMPLibrary(locations), 0) << "the SNMP library did not start";
}

void SnmpLibraryEnvironment::TearDown() {
    StopSNMPLibrary();
    std::error_code ignored;
    // The error_code overload reports a failed removal instead of throwing, so teardown always
    // finishes.
    std::filesystem::remove_all(gRoot, ignored);
}

const std::filesystem::path& SnmpLibraryEnvironment::Root() {
    return gRoot;
}

void FillReadSettings(THalPropertyMap& aMap, std::uint16_t aPort, const std::string& aCommunity,
                      const std::string& aOid, const std::string& aType) {
    aMap["host"].SetAsString("127.0.0.1");
    aMap["snmpport"].SetAsInteger(aPort);
    aMap["timeout"].SetAsInteger(1);
    aMap["snmpversion"].SetAsString("V2");
    aMap["snmpcommv2"].SetAsString(aCommunity);
    aMap["oid"].SetAsString(aOid);
    aMap["snmptype"].SetAsString(aType);
}

// A leading dot is dropped, so ".1.3.6" gives {1,3,6}; an empty arc such as "1..3" makes stoul
// throw.
std::vector<std::uint32_t> OidArcs(const std::string& aOid) {
    std::vector<std::uint32_t> arcs;
    std::stringstream in(aOid.starts_with(".") ? aOid.substr(1) : aOid);
    std::string part;
    while (std::getline(in, part, '.')) {
        arcs.push_back(static_cast<std::uint32_t>(std::stoul(part)));
    }
    return arcs;
}

TableDevice::TableDevice() : FResponder([this](const SnmpRequest& r) { return Answer(r); }) {}

void TableDevice::Set(const VarBind& aBinding) {
    std::lock_guard guard(FLock);
    FTable.insert_or_assign(OidArcs(aBinding.oid), aBinding);
}

void TableDevice::Remove(const std::string& aOid) {
    std::lock_guard guard(FLock);
    FTable.erase(OidArcs(aOid));
}

void TableDevice::SetSilent(const std::string& aOid, bool aSilent) {
    std::lock_guard guard(FLock);
    FSilent[aOid] = aSilent;
}

// Only GET requests carrying exactly this one OID string are counted.
std::size_t TableDevice::GetCount(const std::string& aOid) const {
    std::size_t count = 0;
    for (const SnmpRequest& request : FResponder.requests()) {
        if (request.pduType == ber::tag::kGetRequest && request.oids.size() == 1 &&
            request.oids.front() == aOid) {
            ++count;
        }
    }
    return count;
}

Reply TableDevice::Answer(const SnmpRequest& aRequest) {
    std::lock_guard guard(FLock);
    std::vector<VarBind> bindings;
    for (const std::string& oid : aRequest.oids) {
        // operator[] inserts false for unseen OIDs; one silent OID drops the whole request.
        if (FSilent[oid]) {
            return Reply::drop();
        }
        const std::vector<std::uint32_t> arcs = OidArcs(oid);
        if (aRequest.pduType == ber::tag::kGetNextRequest) {
            // upper_bound finds the first arcs strictly after the asked OID, so 1.3.6.1.2 moves
            // past itself, and past the last entry gives endOfMibView.
            const auto next = FTable.upper_bound(arcs);
            bindings.push_back(next == FTable.end() ? VarBind::endOfMibView(oid) : next->second);
        } else {
            const auto found = FTable.find(arcs);
            bindings.push_back(found == FTable.end() ? VarBind::noSuchObject(oid) : found->second);
        }
    }
    return Reply::values(std::move(bindings));
}

std::vector<RecordView> Records(const TQorCheckResultMessage& aMessage) {
    std::vector<RecordView> records;
    for (const TQorData& record : aMessage.FData) {
        records.push_back({record.Event, record.ChannelID, record.ValueI});
    }
    return records;
}

void PrintTo(const RecordView& aRecord, std::ostream* aOut) {
    *aOut << "{Event " << aRecord.Event << ", Ch " << aRecord.ChannelID << ", ValueI "
          << aRecord.ValueI << "}";
}

}  // namespace snmpwex::test
