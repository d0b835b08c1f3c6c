// Clients on several threads at once, each with its own TSNMPNet: v1/v2c requests share
// library instance 0, SNMPv3 requests wait for an exclusive instance of their security id.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "snmpclient/OIDValue.h"
#include "snmpclient/SNMPNet.h"
#include "tests/snmpclient/SessionTestSupport.h"
#include "tests/support/ScriptedResponder.h"

namespace snmpwex::test {
namespace {

// The environment is registered during static initialization, so the wrapper library is started
// before the first test and freed after the last one. The pointer is kept only to force that
// registration.
[[maybe_unused]] ::testing::Environment* const kWrapper =
    ::testing::AddGlobalTestEnvironment(new WrapperLibraryEnvironment);

constexpr int kThreads = 4;
constexpr int kRequestsPerThread = 25;

Reply EchoLastSubId(const SnmpRequest& aRequest) {
    std::vector<VarBind> binds;
    for (const std::string& oid : aRequest.oids) {
        binds.push_back(VarBind::integer(oid, std::stoi(oid.substr(oid.rfind('.') + 1))));
    }
    return Reply::values(binds);
}

TEST(SNMPSessionThreads, ParallelClientsGetTheirOwnAnswers) {
    ScriptedResponder responder(EchoLastSubId);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            auto net = MakeClient(Credentials::v2c("public"), responder.port());
            for (int i = 0; i < kRequestsPerThread; ++i) {
                // Every request is unique across threads as long as i stays below 1000. For
                // example, thread 2, request 13 gives 2013. An answer delivered to another
                // client's request would then show the wrong number.
                const int expected = t * 1000 + i;
                TOIDValue value("v", "1.3.6.1.9." + std::to_string(expected), 0);
                if (net->Get(value, false) != 0 ||
                    value.getStringOldSchool() != std::to_string(expected)) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    // The responder must see each request exactly once: 4 threads × 25 requests = 100.
    EXPECT_EQ(responder.requestCount(), static_cast<std::size_t>(kThreads * kRequestsPerThread));
}

}  // namespace
}  // namespace snmpwex::test
