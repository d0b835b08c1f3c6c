// Eight SNMPv3 users read at once through one wrapper pool, the way the runner makes a single
// read (one SNMP check per read, the client below it, the pool below that), against the real
// agent for a bounded time: 60 s, or SNMPWEX_LOAD_TEST_SECONDS. Each thread is its own user
// with its own algorithms; two of them give a wrong authentication pass phrase.
//
// The pool's hand-outs are watched at the wrapper's exports (tests/wrapper/HandOutWatch.h).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "checks/QorCheckSNMP.h"
#include "framework/QorData.h"
#include "tests/checks/CheckTestSupport.h"
#include "tests/snmpclient/SessionTestSupport.h"
#include "tests/support/SnmpAgent.h"
#include "tests/wrapper/HandOutWatch.h"

namespace snmpwex::test {
namespace {

[[maybe_unused]] ::testing::Environment* const kLibrary =
    ::testing::AddGlobalTestEnvironment(new SnmpLibraryEnvironment);

// Net-SNMP's error number of an SNMPv3 request refused for a wrong authentication key.
constexpr std::int64_t kAuthenticationFailure = -35;
constexpr int kRowsPerReader = 7;

std::chrono::seconds LoadDuration() {
    if (const char* text = std::getenv("SNMPWEX_LOAD_TEST_SECONDS")) {
        const int seconds = std::atoi(text);
        if (seconds > 0) {
            return std::chrono::seconds(seconds);
        }
    }
    return std::chrono::seconds(60);
}

struct TReader {
    V3User user;
    bool wrongPassPhrase = false;
};

std::vector<TReader> Readers() {
    return {
        {kUserMd5},
        {kUserSha, true},
        {kUserMd5Des},
        {kUserShaAes},
        {algorithmUser(AuthProtocol::SHA224, PrivProtocol::AES192)},
        {algorithmUser(AuthProtocol::SHA256, PrivProtocol::AES256C)},
        {algorithmUser(AuthProtocol::SHA384, PrivProtocol::DES), true},
        {algorithmUser(AuthProtocol::SHA512, PrivProtocol::AES256)},
    };
}

struct TReaderCount {
    long reads = 0;
    long rightValues = 0;
    long refusals = 0;
    long wrongOutcomes = 0;
};

class ManyUsersOnePool : public SnmpAgentFixture {
  protected:
    // Notes the first few wrong outcomes for the failure message.
    void NoteWrongOutcome(const std::string& aText) {
        const std::lock_guard lock(FNotesLock);
        if (FNotes.size() < 20) {
            FNotes.push_back(aText);
        }
    }

    std::string Notes() {
        const std::lock_guard lock(FNotesLock);
        std::string text;
        for (const std::string& note : FNotes) {
            text += note + "\n";
        }
        return text;
    }

    // Reads its own rows of the agent until the deadline, one fresh check per read as the
    // runner makes it; row n holds INTEGER n, so an answer meant for another thread shows.
    TReaderCount ReadUntil(const TReader& aReader, int aThread,
                           std::chrono::steady_clock::time_point aDeadline) {
        Credentials credentials = Credentials::v3(aReader.user);
        if (aReader.wrongPassPhrase) {
            credentials.authPass = "not-" + credentials.authPass;
        }
        THalPropertyMap data;
        FillSettings(data, credentials, agent().port());
        data["host"].SetAsString("127.0.0.1");
        data["snmptype"].SetAsString("integer");
        TReaderCount count;
        while (std::chrono::steady_clock::now() < aDeadline) {
            const int row =
                aThread * kRowsPerReader + static_cast<int>(count.reads % kRowsPerReader) + 1;
            data["oid"].SetAsString(std::string(kRowsOid) + "." + std::to_string(row));
            data.Delete("lastmsg");
            TQorCheckSNMPCustom check;
            TQorCheckResultMessage message;
            check.Work(data, message);
            ++count.reads;
            const std::vector<RecordView> records = Records(message);
            const std::vector<RecordView> expected =
                aReader.wrongPassPhrase
                    ? std::vector<RecordView>{{qeError, -1, kAuthenticationFailure}}
                    : std::vector<RecordView>{{qeInteger, 0, row}};
            // The uptime read beside the value is an answer as well: only a right user gets it.
            const bool uptimeRight =
                aReader.wrongPassPhrase ? message.FUptime == 0 : message.FUptime > 0;
            if (records != expected || !uptimeRight) {
                ++count.wrongOutcomes;
                std::string seen;
                for (const RecordView& record : records) {
                    seen += " {" + std::to_string(record.Event) + ", " +
                            std::to_string(record.ChannelID) + ", " +
                            std::to_string(record.ValueI) + "}";
                }
                NoteWrongOutcome(std::string(aReader.user.name) +
                                 (aReader.wrongPassPhrase ? " (wrong pass phrase)" : "") + " row " +
                                 std::to_string(row) + ":" + seen + " uptime " +
                                 std::to_string(message.FUptime) + " message \"" + message.FMsg +
                                 "\"");
            } else if (aReader.wrongPassPhrase) {
                ++count.refusals;
            } else {
                ++count.rightValues;
            }
        }
        return count;
    }

  private:
    std::mutex FNotesLock;
    std::vector<std::string> FNotes;
};

TEST_F(ManyUsersOnePool, EightUsersTwoWithWrongPassPhrasesNeverMixUp) {
    const std::vector<TReader> readers = Readers();
    ASSERT_EQ(readers.size(), 8u);
    const wrappertest::THandOutCounts before = wrappertest::HandOutCounts();
    const auto deadline = std::chrono::steady_clock::now() + LoadDuration();
    std::vector<TReaderCount> counts(readers.size());
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < readers.size(); ++t) {
        threads.emplace_back(
            [&, t] { counts[t] = ReadUntil(readers[t], static_cast<int>(t), deadline); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    long reads = 0;
    for (std::size_t t = 0; t < readers.size(); ++t) {
        const TReaderCount& c = counts[t];
        reads += c.reads;
        std::cout << "[ reads    ] " << readers[t].user.name
                  << (readers[t].wrongPassPhrase ? " (wrong pass phrase)" : "") << ": " << c.reads
                  << " reads, " << c.rightValues << " right values, " << c.refusals << " refusals, "
                  << c.wrongOutcomes << " wrong outcomes\n";
        EXPECT_GT(c.reads, 0) << readers[t].user.name;
        EXPECT_EQ(c.wrongOutcomes, 0) << readers[t].user.name;
    }
    const wrappertest::THandOutCounts after = wrappertest::HandOutCounts();
    const long handOuts = after.handOuts - before.handOuts;
    std::cout << "[ reads    ] all: " << reads << " reads in " << LoadDuration().count() << " s, "
              << handOuts << " exclusive instances handed out" << std::endl;
    EXPECT_TRUE(Notes().empty()) << Notes();
    // Every read takes an exclusive instance at least once (SNMPv3); the watch saw them all.
    EXPECT_GE(handOuts, reads);
    EXPECT_EQ(after.secondHolders, 0);
    EXPECT_EQ(after.releasesWithoutHolder, 0);
    EXPECT_EQ(after.foreignSecurityIds, 0);
    EXPECT_EQ(after.outOfRange, 0);
}

}  // namespace
}  // namespace snmpwex::test
