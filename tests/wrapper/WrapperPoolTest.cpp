// The pool of library copies, driven through the exported interface only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <net-snmp/library/default_store.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "tests/wrapper/WrapperTestSupport.h"
#include "wrapper/HalvernSNMPWrapper.h"

namespace fs = std::filesystem;
using namespace wrappertest;

namespace {

class WrapperPool : public ::testing::Test {
  protected:
    // FreeSNMP runs after every test so the next one starts with no pool. A second call after a
    // test's own FreeSNMP is accepted, as FreeSnmpLeavesNoPool shows.
    void TearDown() override { FreeSNMP(); }

    // limit caps the copies per security id. For id 0 the shared instance counts, so init(2)
    // leaves it only one exclusive copy.
    int32_t init(int32_t limit) {
        return InitSNMP(u16(snmpLibrary()).c_str(), u16(temp.prefix()).c_str(), limit);
    }
    // Copy files are numbered from 1: snmp1.so backs the shared index 0, and index n is backed by
    // snmp(n+1).so.
    fs::path copyFile(int number) const {
        return temp.path() / ("snmp" + std::to_string(number) + ".so");
    }

    TempFolder temp;
};

TEST_F(WrapperPool, HandsOutIndexesAndTakesThemBack) {
    ASSERT_EQ(init(100), 0);
    // Only the shared copy is made at start; exclusive copies are made when first asked for.
    EXPECT_TRUE(fs::exists(copyFile(1)));
    EXPECT_FALSE(fs::exists(copyFile(2)));

    EXPECT_EQ(StartSession3(false, false, 0), 0) << "shared instance";
    EXPECT_EQ(StartSession3(true, false, 0), 1);
    EXPECT_TRUE(fs::exists(copyFile(2)));
    EXPECT_EQ(StartSession3(true, false, 0), 2);

    // A given-back index is reused before a new one. A new copy here would have been snmp4.so,
    // since snmp1 to snmp3 already exist.
    EndSession(1);
    EXPECT_EQ(StartSession3(true, false, 0), 1) << "a freed instance is handed out again";
    EXPECT_FALSE(fs::exists(copyFile(4))) << "without making a new copy";

    EndSession(0);
    EndSession(1);
    EndSession(2);
    // With 1 and 2 free again, the older entry points hand out 1 and 2 first and then the new
    // index 3.
    EXPECT_EQ(StartSession2(true, false), 1) << "instance 0 stays in use after EndSession(0)";
    EXPECT_EQ(StartSession(true), 2);
    EXPECT_EQ(StartSession(true), 3);
}

// Net-SNMP's log messages (here its complaint about a short pass phrase) go to the sink, or
// nowhere without one; never to the program's standard error.
std::vector<std::string> gLogged;

TEST_F(WrapperPool, LogMessagesGoToTheSinkOrNowhere) {
    // Derives a key through instance 0 from a five-letter phrase, which the library refuses and
    // logs about.
    const auto shortPassPhrase = [] {
        static const oid kMd5[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 2};
        const std::string phrase = "short";
        u_char key[64];
        size_t length = sizeof key;
        return hsw_generate_Ku(0, kMd5, 10, reinterpret_cast<const u_char*>(phrase.data()),
                               phrase.size(), key, &length);
    };
    // Standard error goes into a file for the test.
    const fs::path errFile = temp.path() / "stderr";
    // stderr is flushed before and after the redirection, so no buffered output lands in the wrong
    // file.
    std::fflush(stderr);
    const int savedErr = ::dup(STDERR_FILENO);
    const int errFd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(errFd, 0);
    ::dup2(errFd, STDERR_FILENO);
    ::close(errFd);

    gLogged.clear();
    SetLogSink([](int, const char* aMessage) { gLogged.emplace_back(aMessage); });
    // Results are kept in variables and asserted only after standard error is restored, so the
    // test framework's own messages reach the real stream.
    const bool started = init(100) == 0;
    const int withSink = started ? shortPassPhrase() : 0;
    // The messages are copied before FreeSNMP, so anything logged during the unload stays out of
    // the check.
    const std::vector<std::string> logged = gLogged;
    FreeSNMP();
    SetLogSink(nullptr);
    const bool restarted = init(100) == 0;
    const int withoutSink = restarted ? shortPassPhrase() : 0;

    std::fflush(stderr);
    ::dup2(savedErr, STDERR_FILENO);
    ::close(savedErr);
    ASSERT_TRUE(started && restarted);
    EXPECT_NE(withSink, SNMPERR_SUCCESS);
    EXPECT_NE(withoutSink, SNMPERR_SUCCESS);
    bool complained = false;
    for (const std::string& line : logged) {
        complained = complained || line.find("passphrase") != std::string::npos;
    }
    EXPECT_TRUE(complained) << ::testing::PrintToString(logged);
    std::ifstream in(errFile);
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Neither pool wrote to standard error: with a sink the complaint went there, and without one
    // it went nowhere.
    EXPECT_EQ(err, "");
}

TEST_F(WrapperPool, EachCopyKeepsItsOwnState) {
    ASSERT_EQ(init(100), 0);
    // Security ids 11 and 12 receive the first two exclusive indexes, backed by snmp2.so and
    // snmp3.so.
    const int32_t a = StartSession3(true, false, 11);
    const int32_t b = StartSession3(true, false, 12);
    ASSERT_EQ(a, 1);
    ASSERT_EQ(b, 2);

    EXPECT_EQ(hsw_netsnmp_ds_set_string(a, NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_SECNAME, "alice"),
              SNMPERR_SUCCESS);
    EXPECT_EQ(hsw_netsnmp_ds_set_string(b, NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_SECNAME, "bob"),
              SNMPERR_SUCCESS);

    // Reading each copy's own data store shows that each setter reached only the selected copy and
    // that the shared copy stayed empty.
    const LoadedCopy shared(copyFile(1)), first(copyFile(2)), second(copyFile(3));
    ASSERT_TRUE(shared.loaded() && first.loaded() && second.loaded());
    EXPECT_EQ(first.libraryString(NETSNMP_DS_LIB_SECNAME), "alice");
    EXPECT_EQ(second.libraryString(NETSNMP_DS_LIB_SECNAME), "bob");
    EXPECT_EQ(shared.libraryString(NETSNMP_DS_LIB_SECNAME), "");

    // Every copy keeps its persistent files in a folder named after the copy.
    for (int n = 1; n <= 3; ++n) {
        const LoadedCopy copy(copyFile(n));
        // The persistent folder is the prefix followed by the copy's file stem, for example prefix
        // + "snmp2" for index 1.
        EXPECT_EQ(copy.libraryString(NETSNMP_DS_LIB_PERSISTENT_DIR),
                  temp.prefix() + "snmp" + std::to_string(n));
    }
}

TEST_F(WrapperPool, PassThroughsReachTheSelectedCopy) {
    ASSERT_EQ(init(100), 0);
    oid name[MAX_OID_LEN];
    size_t length = MAX_OID_LEN;
    // read_objid returns 1 on success. The OID has nine sub-identifiers, and the last two are 3
    // and 0.
    ASSERT_EQ(hsw_read_objid(0, ".1.3.6.1.2.1.1.3.0", name, &length), 1);
    ASSERT_EQ(length, 9u);
    EXPECT_EQ(name[8], 0u);
    EXPECT_EQ(name[7], 3u);

    netsnmp_pdu* pdu = hsw_snmp_pdu_create(0, SNMP_MSG_GET);
    ASSERT_NE(pdu, nullptr);
    EXPECT_EQ(pdu->command, SNMP_MSG_GET);
    EXPECT_NE(hsw_snmp_add_null_var(0, pdu, name, length), nullptr);
    ASSERT_NE(pdu->variables, nullptr);
    EXPECT_EQ(pdu->variables->name_length, length);
    hsw_snmp_free_pdu(0, pdu);

    // Key from pass phrase: the published SNMPv3 test vector for MD5 and "maplesyrup".
    const oid md5[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 2};
    const char* phrase = "maplesyrup";
    u_char key[64];  // Net-SNMP insists on room for a full hash block
    size_t keyLength = sizeof key;
    // keyLength goes in as the buffer size and comes back as the key length: 16 bytes for MD5.
    ASSERT_EQ(
        hsw_generate_Ku(0, md5, 10, reinterpret_cast<const u_char*>(phrase), 10, key, &keyLength),
        SNMPERR_SUCCESS);
    ASSERT_EQ(keyLength, 16u);
    const u_char expected[16] = {0x9f, 0xaf, 0x32, 0x83, 0x88, 0x4e, 0x92, 0x83,
                                 0x4e, 0xbc, 0x98, 0x47, 0xd8, 0xed, 0xd9, 0x63};
    // The derived key is compared byte for byte with the known result.
    EXPECT_EQ(std::memcmp(key, expected, 16), 0);
}

TEST_F(WrapperPool, ReloadGivesAFreshCopyAndKeepsUseAndSecurityId) {
    ASSERT_EQ(init(100), 0);
    // Security id 7 takes index 1 and sets a context string in that copy before giving it back.
    const int32_t held = StartSession3(true, false, 7);
    ASSERT_EQ(held, 1);
    ASSERT_EQ(hsw_netsnmp_ds_set_string(held, NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_CONTEXT,
                                        "before-reload"),
              SNMPERR_SUCCESS);
    EndSession(held);

    // Index 1 is free but bound to id 7, so a reload request from id 8 gets the new index 2
    // instead.
    EXPECT_EQ(StartSession3(true, true, 8), 2) << "another security id never gets it";
    EXPECT_EQ(StartSession3(true, true, 7), held) << "the security id survives the reload";
    {
        // The reloaded copy of index 1, snmp2.so, has lost the context string but keeps its
        // persistent folder.
        const LoadedCopy copy(copyFile(held + 1));
        ASSERT_TRUE(copy.loaded());
        EXPECT_EQ(copy.libraryString(NETSNMP_DS_LIB_CONTEXT), "");
        EXPECT_EQ(copy.libraryString(NETSNMP_DS_LIB_PERSISTENT_DIR),
                  temp.prefix() + "snmp" + std::to_string(held + 1));
    }
    // Index 1 is still held after the reload, so id 7's next request receives the new index 3.
    EXPECT_EQ(StartSession3(true, false, 7), 3) << "the reloaded instance is still in use";
}

TEST_F(WrapperPool, SlotLeftEmptyByAFailedReloadIsNeverHandedOutEmpty) {
    ASSERT_EQ(init(100), 0);
    const int32_t held = StartSession3(true, false, 9);
    ASSERT_EQ(held, 1);
    EndSession(held);
    const fs::path file = copyFile(held + 1);
    const fs::path aside = temp.path() / "aside.so";
    // Moving snmp2.so away makes any load of index 1's copy fail with ENOENT.
    fs::rename(file, aside);

    // The reload fails: the slot is refused with the cause, with and without a reload asked.
    for (const bool reload : {true, false, false}) {
        SCOPED_TRACE(reload ? "reload" : "no reload");
        EXPECT_EQ(StartSession3(true, reload, 9), -ENOENT);
        EXPECT_FALSE(LoadedCopy(file).loaded());
    }

    // Once the copy is back, a request without reload loads it before handing it out, and
    // calls through it reach a library.
    fs::rename(aside, file);
    // Once the file is back, id 9 receives index 1 again, now loaded, and calls through it work.
    ASSERT_EQ(StartSession3(true, false, 9), held);
    EXPECT_TRUE(LoadedCopy(file).loaded());
    oid name[MAX_OID_LEN];
    size_t length = MAX_OID_LEN;
    EXPECT_EQ(hsw_read_objid(held, ".1.3.6.1.2.1.1.3.0", name, &length), 1);
    EXPECT_EQ(length, 9u);
    netsnmp_pdu* pdu = hsw_snmp_pdu_create(held, SNMP_MSG_GET);
    ASSERT_NE(pdu, nullptr);
    hsw_snmp_free_pdu(held, pdu);
}

TEST_F(WrapperPool, LimitAppliesPerSecurityId) {
    ASSERT_EQ(init(2), 0);
    ASSERT_EQ(StartSession3(true, false, 0), 1) << "security id 0 now has its two copies";
    // Id 5 is not limited by id 0's count; it receives indexes 2 and 3 of its own.
    EXPECT_EQ(StartSession3(true, false, 5), 2);
    EXPECT_EQ(StartSession3(true, false, 5), 3) << "security id 5 gets two copies of its own";

    // Both copies of security id 5 are in use: the next request waits for one of them.
    std::atomic<bool> ended{false};
    // The other thread gives index 2 back after 300 ms. It sets ended first, so the main thread
    // can tell whether its request returned before or after the give-back.
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ended = true;
        EndSession(2);
    });
    // This request blocks until a copy of id 5 is free, because a third copy would pass the limit
    // of 2.
    const int32_t got = StartSession3(true, false, 5);
    const bool endedBefore = ended;
    other.join();
    EXPECT_EQ(got, 2);
    EXPECT_TRUE(endedBefore) << "handed out only after it was given back";
    // snmp5.so would back index 4, the next new index.
    EXPECT_FALSE(fs::exists(copyFile(5))) << "no third copy for security id 5";
}

TEST_F(WrapperPool, WaitingCallerGetsAnInstanceGivenBackByAnotherThread) {
    ASSERT_EQ(init(2), 0);
    ASSERT_EQ(StartSession2(true, false), 1);
    std::atomic<bool> ended{false};
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ended = true;
        EndSession(1);
    });
    // With a limit of 2, this second exclusive request waits until the other thread gives index 1
    // back, and then receives that same index.
    const int32_t got = StartSession2(true, false);
    const bool endedBefore = ended;
    other.join();
    EXPECT_EQ(got, 1);
    EXPECT_TRUE(endedBefore);
}

TEST_F(WrapperPool, FreeSnmpLeavesNoPool) {
    ASSERT_EQ(init(100), 0);
    ASSERT_EQ(StartSession3(true, false, 0), 1);
    FreeSNMP();
    // After FreeSNMP, every way of asking for a session returns HSW_NO_POOL, and pass-throughs
    // answer their failure value.
    EXPECT_EQ(StartSession(false), HSW_NO_POOL);
    EXPECT_EQ(StartSession2(true, false), HSW_NO_POOL);
    EXPECT_EQ(StartSession3(true, false, 0), HSW_NO_POOL);
    EXPECT_EQ(StartSession3(false, false, 0), HSW_NO_POOL);
    EXPECT_EQ(hsw_snmp_pdu_create(0, SNMP_MSG_GET), nullptr);
    // Giving back an index of the freed pool and calling FreeSNMP a second time are both accepted
    // without effect.
    EndSession(1);
    FreeSNMP();

    ASSERT_EQ(init(100), 0) << "the wrapper starts again after a free";
    EXPECT_EQ(StartSession3(true, false, 0), 1);
}

// A copy's persistent folder is thrown away with the temporary folder: neither a reload nor the
// final unload writes Net-SNMP's persistent state into it.
TEST_F(WrapperPool, CopiesSaveNoPersistentState) {
    ASSERT_EQ(init(100), 0);
    const int32_t held = StartSession3(true, false, 0);
    ASSERT_EQ(held, 1);
    EndSession(held);
    // Index 1 is reloaded once, so snmp2.so is unloaded twice: once by the reload and once by
    // FreeSNMP.
    ASSERT_EQ(StartSession3(true, true, 0), held);
    EndSession(held);
    FreeSNMP();
    for (const char* copy : {"snmp1", "snmp2"}) {
        EXPECT_TRUE(fs::is_directory(temp.path() / copy)) << copy;
        // Net-SNMP names its persistent file after the application type given to init_snmp, which
        // is zyqo for these copies.
        EXPECT_FALSE(fs::exists(temp.path() / copy / "zyqo.conf")) << copy;
    }
}

// A library file that cannot be used leaves no pool behind, and the code tells why.
TEST_F(WrapperPool, UnusableLibraryFileGivesItsCodeAndNoPool) {
    const fs::path text = temp.path() / "notalibrary.so";
    // A plain text file with a .so name, for the case of a file that is not a shared object.
    std::ofstream(text) << "this is not a shared object\n";
    const fs::path folder = temp.path() / "nested";
    // nested is a real folder given without a trailing separator. The prefix must be refused, and
    // no nestedsnmp1.so may appear beside it.
    fs::create_directory(folder);

    const struct {
        const char* what;
        std::string source;
        std::string prefix;
        int32_t expected;
    } cases[] = {
        {"missing file", (temp.path() / "absent.so").string(), temp.prefix(), -ENOENT},
        {"not a shared object", text.string(), temp.prefix(), -ENOEXEC},
        {"source is a folder", temp.path().string(), temp.prefix(), -EINVAL},
        {"prefix folder missing", snmpLibrary(), temp.prefix() + "absent/", -ENOENT},
        {"prefix without separator", snmpLibrary(), folder.string(), -EINVAL},
        {"empty source", "", temp.prefix(), -EINVAL},
        {"empty prefix", snmpLibrary(), "", -EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each refused InitSNMP returns a negative errno and leaves no pool, so StartSession3
        // answers HSW_NO_POOL.
        EXPECT_EQ(InitSNMP(u16(c.source).c_str(), u16(c.prefix).c_str(), 100), c.expected);
        EXPECT_EQ(StartSession3(false, false, 0), HSW_NO_POOL);
    }
    EXPECT_FALSE(fs::exists(temp.path() / "nestedsnmp1.so"));
    EXPECT_EQ(InitSNMP(nullptr, u16(temp.prefix()).c_str(), 100), -EINVAL);
    EXPECT_EQ(InitSNMP(u16(snmpLibrary()).c_str(), nullptr, 100), -EINVAL);
    EXPECT_EQ(init(0), -EINVAL);
    // A high surrogate followed by a non-surrogate is not valid UTF-16, so the path cannot be
    // converted and is refused.
    const char16_t lonelySurrogate[] = {u'/', 0xD800, u'x', 0};
    EXPECT_EQ(InitSNMP(lonelySurrogate, u16(temp.prefix()).c_str(), 100), -EINVAL);
    EXPECT_EQ(StartSession3(false, false, 0), HSW_NO_POOL);
}

TEST_F(WrapperPool, IndexesOutsideThePoolAreHarmless) {
    ASSERT_EQ(init(100), 0);
    // None of these indexes was handed out. Each call must answer its failure value and leave the
    // pool as it was.
    for (const int32_t index : {-1, 1, 99, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(index);
        EndSession(index);
        EXPECT_EQ(hsw_snmp_pdu_create(index, SNMP_MSG_GET), nullptr);
        oid name[MAX_OID_LEN];
        size_t length = MAX_OID_LEN;
        EXPECT_EQ(hsw_read_objid(index, ".1.3", name, &length), 0);
        EXPECT_EQ(hsw_snmp_sess_open(index, nullptr), nullptr);
        // response and text start out pointing at a live variable, so the test can see the calls
        // set them to null.
        netsnmp_pdu* response = reinterpret_cast<netsnmp_pdu*>(&length);
        EXPECT_EQ(hsw_snmp_sess_synch_response(index, nullptr, nullptr, &response), STAT_ERROR);
        EXPECT_EQ(response, nullptr);
        int sysErr = -1, snmpErr = -1;
        char* text = reinterpret_cast<char*>(&length);
        hsw_snmp_sess_error(index, nullptr, &sysErr, &snmpErr, &text);
        EXPECT_EQ(text, nullptr);
        EXPECT_EQ(hsw_netsnmp_ds_set_boolean(index, 0, 0, 1), SNMPERR_GENERR);
        hsw_snmp_free_pdu(index, nullptr);
        hsw_netsnmp_free(index, nullptr);
    }
    EXPECT_EQ(StartSession3(true, false, 0), 1) << "the pool is unchanged";
}

}  // namespace
