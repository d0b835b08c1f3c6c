// The full wait of a caller that never gets an instance (about 15 seconds).
#include <gtest/gtest.h>

#include <chrono>

#include "tests/wrapper/WrapperTestSupport.h"
#include "wrapper/HalvernSNMPWrapper.h"

using namespace wrappertest;

TEST(WrapperPoolWait, GivesUpAfterAllAttemptsWhenTheLimitIsReached) {
    TempFolder temp;
    ASSERT_EQ(InitSNMP(u16(snmpLibrary()).c_str(), u16(temp.prefix()).c_str(), 2), 0);
    ASSERT_EQ(StartSession2(true, false), 1);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(StartSession2(true, false), HSW_NO_FREE_INSTANCE);
    const auto waited = std::chrono::steady_clock::now() - start;
    // 151 attempts with 100 ms between them.
    EXPECT_GE(waited, std::chrono::milliseconds(150 * 100));
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "snmp3.so"));
    FreeSNMP();
}
