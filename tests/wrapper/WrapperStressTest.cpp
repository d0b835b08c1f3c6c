// Many threads take and give back exclusive instances at once; no instance may ever have
// two holders. Runs under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "tests/wrapper/WrapperTestSupport.h"
#include "wrapper/HalvernSNMPWrapper.h"

using namespace wrappertest;

TEST(WrapperStress, EightThreadsNeverShareAnInstance) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 40;
    constexpr int kLimit = 3;  // per security id: forces waiting and reuse
    TempFolder temp;
    ASSERT_EQ(InitSNMP(u16(snmpLibrary()).c_str(), u16(temp.prefix()).c_str(), kLimit), 0);

    std::array<std::atomic<int>, 64> holder{};
    for (auto& h : holder) {
        h = -1;
    }
    std::atomic<int> doubleHandouts{0}, failures{0}, wrongCopy{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const int32_t securityid = t % 2 == 0 ? 0 : 9;
            for (int round = 0; round < kRounds; ++round) {
                const bool reload = round % 10 == 0;
                const int32_t index = StartSession3(true, reload, securityid);
                if (index <= 0 || index >= static_cast<int32_t>(holder.size())) {
                    ++failures;
                    continue;
                }
                int expected = -1;
                if (!holder[static_cast<size_t>(index)].compare_exchange_strong(expected, t)) {
                    ++doubleHandouts;
                }
                // Use the instance while holding it.
                netsnmp_pdu* pdu = hsw_snmp_pdu_create(index, SNMP_MSG_GET);
                if (pdu == nullptr) {
                    ++wrongCopy;
                } else {
                    hsw_snmp_free_pdu(index, pdu);
                }
                std::this_thread::yield();
                expected = t;
                if (!holder[static_cast<size_t>(index)].compare_exchange_strong(expected, -1)) {
                    ++doubleHandouts;
                }
                EndSession(index);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(doubleHandouts, 0);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(wrongCopy, 0);
    // Security id 0 has instance 0 and at most two more; id 9 at most three.
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "snmp7.so"));
    FreeSNMP();
}
