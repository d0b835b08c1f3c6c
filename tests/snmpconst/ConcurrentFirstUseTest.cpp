// The tables are built lazily; this process has not touched them before the threads below
// race to use them first.
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "snmpconst/QorSNMPUtils.h"

namespace snmpwex {
namespace {

// Holds what one thread read from each table. The -1 defaults make an unset field visible.
struct Seen {
    std::string typeName;
    int typeCode = -1;
    int mibCode = -1;
    std::string lookupText;
    std::string statusText;
    std::size_t autonomousCount = 0;
};

// Reads from each table once: type name by code, code by name, MIB word, two lookup tables and one
// dictionary size.
Seen useEveryTable() {
    using U = TQorSNMPUtils;
    Seen s;
    s.typeName = U::GetSNMPDataTypeString(66);
    s.typeCode = U::fromASNTypeString("asn_gauge");
    s.mibCode = U::convertMIBTypeToASNType("Counter64");
    const TDeviceTypes* e = U::getLookupEntry(U::kAutonomousType, "1.3.6.1.2.1.25.2.1.4");
    s.lookupText = e == nullptr ? "<none>" : e->fTypeName;
    e = U::getLookupEntry(U::kSWRunStatus, "3");
    s.statusText = e == nullptr ? "<none>" : e->fTypeName;
    const auto* dict = U::GetLookupDictionary(U::kAutonomousType);
    s.autonomousCount = dict == nullptr ? 0 : dict->size();
    return s;
}

// Eight threads race for first use. Each must see the same complete results as a single-threaded
// run would.
TEST(ConcurrentFirstUse, EveryThreadSeesCompleteTables) {
    constexpr int kThreads = 8;
    // Every thread blocks in arrive_and_wait until all eight have arrived, so their first lookups
    // start together.
    std::latch start(kThreads);
    // Sized up front and never grown, so each thread writes only its own slot. No locking is
    // needed, and the vector does not reallocate while threads write.
    std::vector<Seen> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            seen[static_cast<std::size_t>(i)] = useEveryTable();
        });
    }
    // Joining all threads before reading seen orders their writes before the checks.
    for (std::thread& t : threads) {
        t.join();
    }
    for (const Seen& s : seen) {
        EXPECT_EQ(s.typeName, "ASN_UNSIGNED");
        EXPECT_EQ(s.typeCode, 66);
        EXPECT_EQ(s.mibCode, 70);
        EXPECT_EQ(s.lookupText, "FixedDisk");
        EXPECT_EQ(s.statusText, "NotRunnable");
        // 51 is the full size of the autonomous-type dictionary, so a table seen half built would
        // fail here.
        EXPECT_EQ(s.autonomousCount, 51u);
    }
}

}  // namespace
}  // namespace snmpwex
