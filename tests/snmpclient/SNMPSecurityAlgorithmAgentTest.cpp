// SNMPv3 authentication and privacy algorithms of the SNMP client against Net-SNMP's real
// agent: every pair reads, keys come from the matching hash, and a wrong pass phrase or a wrong
// algorithm fails without spoiling the right credentials' next read.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "framework/HalIP.h"
#include "snmpclient/SNMPNet.h"
#include "snmpclient/SNMPSecurity.h"
#include "snmpclient/SNMPSessionCache.h"
#include "snmpconst/SnmpResultCodes.h"
#include "tests/snmpclient/SessionTestSupport.h"
#include "tests/support/SnmpAgent.h"

namespace snmpwex::test {
namespace {

[[maybe_unused]] ::testing::Environment* const kWrapper =
    ::testing::AddGlobalTestEnvironment(new WrapperLibraryEnvironment);

constexpr const char* kSysNameOid = "1.3.6.1.2.1.1.5.0";
constexpr std::int32_t kShortTimeout = 300000;  // microseconds
// Net-SNMP's error numbers of refused requests: the agent's reports usmStatsWrongDigests and
// usmStatsDecryptionErrors.
constexpr std::int32_t kAuthenticationFailure = -35;
constexpr std::int32_t kDecryptionError = -37;
// What the agent logs for a request whose scoped PDU decrypted to no valid PDU. It sends no
// report for it (a wrong AES key still "decrypts"; only a DES message of a length DES cannot
// take is reported), so the client sees a time-out.
constexpr std::string_view kAgentUnreadablePdu = "error parsing ScopedPDU";

std::string NameOf(const V3User& aUser) {
    std::string name(aUser.name);
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

std::size_t Occurrences(const std::string& aText, std::string_view aPart) {
    std::size_t count = 0;
    for (auto pos = aText.find(aPart); pos != std::string::npos;
         pos = aText.find(aPart, pos + aPart.size())) {
        ++count;
    }
    return count;
}

class SNMPSecurityAlgorithmRead : public SnmpAgentFixture,
                                  public ::testing::WithParamInterface<V3User> {};

TEST_P(SNMPSecurityAlgorithmRead, ReadsSysName) {
    auto net = MakeClient(Credentials::v3(GetParam()), agent().port());
    TraceRecorder trace;
    trace.Attach(*net);
    std::string value;
    ASSERT_EQ(net->Get(kSysNameOid, value, false), 0) << trace.Joined();
    EXPECT_EQ(value, kSysName);
}

INSTANTIATE_TEST_SUITE_P(EveryAuthenticationAndPrivacy, SNMPSecurityAlgorithmRead,
                         ::testing::ValuesIn(algorithmUsers()),
                         [](const auto& aInfo) { return NameOf(aInfo.param); });

class SNMPSecurityAlgorithmAgent : public SnmpAgentFixture {
  protected:
    std::string ReadSysName(const Credentials& aCredentials) {
        auto net = MakeClient(aCredentials, agent().port());
        std::string value;
        EXPECT_EQ(net->Get(kSysNameOid, value, false), 0) << aCredentials.describe();
        return value;
    }

    // The result of a read with these credentials; its value must not be the agent's.
    std::int32_t FailedRead(const Credentials& aCredentials) {
        auto net = MakeClient(aCredentials, agent().port());
        SetTimeoutMicroseconds(*net, kShortTimeout);
        std::string value;
        const std::int32_t result = net->Get(kSysNameOid, value, false);
        EXPECT_NE(value, kSysName);
        return result;
    }
};

// A wrong authentication pass phrase or protocol is refused by the agent's digest check; a
// wrong privacy pass phrase or cipher makes a scoped PDU the agent cannot read: refused with a
// decryption report when it cannot even be deciphered, else dropped. Each time the right
// credentials read again afterwards in the same process: nothing the wrong attempt derived or
// cached is taken for theirs.
TEST_F(SNMPSecurityAlgorithmAgent, WrongPassPhraseOrAlgorithmFailsAndTheRightOneStillReads) {
    struct Case {
        const char* name;
        V3User user;
        std::function<void(Credentials&)> spoil;
        std::int32_t result;
    };
    const std::vector<Case> cases{
        {"SHA-512 pass phrase under SHA-256", algorithmUser(AuthProtocol::SHA512),
         [](Credentials& c) { c.auth = AuthProtocol::SHA256; }, kAuthenticationFailure},
        {"SHA-256 pass phrase under SHA-512", algorithmUser(AuthProtocol::SHA256),
         [](Credentials& c) { c.auth = AuthProtocol::SHA512; }, kAuthenticationFailure},
        {"SHA-224 pass phrase under SHA", algorithmUser(AuthProtocol::SHA224, PrivProtocol::AES),
         [](Credentials& c) { c.auth = AuthProtocol::SHA; }, kAuthenticationFailure},
        {"MD5 pass phrase under SHA-384", algorithmUser(AuthProtocol::MD5, PrivProtocol::AES192C),
         [](Credentials& c) { c.auth = AuthProtocol::SHA384; }, kAuthenticationFailure},
        {"wrong SHA-384 pass phrase", algorithmUser(AuthProtocol::SHA384, PrivProtocol::AES256),
         [](Credentials& c) { c.authPass += "x"; }, kAuthenticationFailure},
        {"wrong AES-256 pass phrase", algorithmUser(AuthProtocol::SHA512, PrivProtocol::AES256),
         [](Credentials& c) { c.privPass += "x"; }, kSNMPResultTimeout},
        {"wrong AES-256-C pass phrase", algorithmUser(AuthProtocol::SHA, PrivProtocol::AES256C),
         [](Credentials& c) { c.privPass += "x"; }, kSNMPResultTimeout},
        {"AES-256 key under AES-256-C", algorithmUser(AuthProtocol::MD5, PrivProtocol::AES256),
         [](Credentials& c) { c.priv = PrivProtocol::AES256C; }, kSNMPResultTimeout},
        {"AES-192-C key under AES-192", algorithmUser(AuthProtocol::SHA, PrivProtocol::AES192C),
         [](Credentials& c) { c.priv = PrivProtocol::AES192; }, kSNMPResultTimeout},
        {"AES-256 key under AES-192", algorithmUser(AuthProtocol::SHA256, PrivProtocol::AES256),
         [](Credentials& c) { c.priv = PrivProtocol::AES192; }, kSNMPResultTimeout},
        {"DES user under AES", algorithmUser(AuthProtocol::SHA224, PrivProtocol::DES),
         [](Credentials& c) { c.priv = PrivProtocol::AES; }, kDecryptionError},
        {"wrong DES pass phrase", algorithmUser(AuthProtocol::SHA512, PrivProtocol::DES),
         [](Credentials& c) { c.privPass += "x"; }, kSNMPResultTimeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Credentials right = Credentials::v3(c.user);
        EXPECT_EQ(ReadSysName(right), kSysName);

        Credentials wrong = right;
        c.spoil(wrong);
        const std::size_t unreadable = Occurrences(agent().log(), kAgentUnreadablePdu);
        EXPECT_EQ(FailedRead(wrong), c.result);
        if (c.result == kSNMPResultTimeout) {
            // Dropped for the privacy failure, not for anything else.
            EXPECT_GT(Occurrences(agent().log(), kAgentUnreadablePdu), unreadable);
        }

        EXPECT_EQ(ReadSysName(right), kSysName);
    }
}

// Two users with the same pass phrases under different algorithms are two credential sets: a
// read with one never runs on the library instance (and its cached keys) of the other.
TEST(SNMPSecurityAlgorithmIds, EveryAlgorithmIsItsOwnCredentialSet) {
    TSNMPConfig config;
    config.Version = snmpverV3;
    config.Host = "192.0.2.77";
    config.User = "same-user";
    config.AuthPass = "same-auth-pass";
    config.EncPass = "same-priv-pass";
    std::set<std::int32_t> ids;
    int sets = 0;
    for (std::uint8_t auth = authpHMACMD596; auth <= authpHMAC384SHA512; ++auth) {
        for (std::uint8_t enc = DESPrivProtocol; enc <= AES256CiscoPrivProtocol; ++enc) {
            config.AuthMode = static_cast<TipnsnmpmgrAuthenticationProtocols>(auth);
            config.EncMode = static_cast<TipnsnmpmgrEncodeProtocols>(enc);
            const std::int32_t id = GetSecurityId(config);
            EXPECT_EQ(GetSecurityId(config), id);
            ids.insert(id);
            ++sets;
        }
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(sets));
    EXPECT_EQ(sets, 36);
}

// RFC 3414's password-to-key: the hash of the pass phrase repeated to one megabyte.
std::vector<u_char> ReferenceKu(const EVP_MD* aHash, const std::string& aPassPhrase) {
    constexpr std::size_t kMegabyte = 1048576;
    std::string stream;
    stream.reserve(kMegabyte);
    while (stream.size() < kMegabyte) {
        stream += aPassPhrase;
    }
    stream.resize(kMegabyte);
    std::vector<u_char> digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    EXPECT_EQ(EVP_Digest(stream.data(), stream.size(), digest.data(), &length, aHash, nullptr), 1);
    digest.resize(length);
    return digest;
}

// The key of every authentication protocol is the digest of its own hash, as long as that
// digest; the cache keeps one key per protocol for one pass phrase.
TEST(SNMPSecurityAlgorithmKeys, EachProtocolHashesWithItsOwnDigest) {
    ClearSessionCaches();
    struct Case {
        const char* name;
        std::vector<oid> protocol;
        const EVP_MD* hash;
    };
    const std::vector<Case> cases{
        {"MD5", {1, 3, 6, 1, 6, 3, 10, 1, 1, 2}, EVP_md5()},
        {"SHA", {1, 3, 6, 1, 6, 3, 10, 1, 1, 3}, EVP_sha1()},
        {"SHA-224", {1, 3, 6, 1, 6, 3, 10, 1, 1, 4}, EVP_sha224()},
        {"SHA-256", {1, 3, 6, 1, 6, 3, 10, 1, 1, 5}, EVP_sha256()},
        {"SHA-384", {1, 3, 6, 1, 6, 3, 10, 1, 1, 6}, EVP_sha384()},
        {"SHA-512", {1, 3, 6, 1, 6, 3, 10, 1, 1, 7}, EVP_sha512()},
    };
    const std::string passPhrase = "maplesyrup";
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (round == 0 ? " derived" : " cached"));
            u_char key[USM_AUTH_KU_LEN] = {};
            std::size_t keyLength = sizeof key;
            ASSERT_EQ(CachedGenerateKu(0, c.protocol.data(), c.protocol.size(), passPhrase, key,
                                       &keyLength),
                      0);
            EXPECT_EQ(std::vector<u_char>(key, key + keyLength), ReferenceKu(c.hash, passPhrase));
        }
        EXPECT_EQ(CachedKeyCount(), cases.size());
    }
}

}  // namespace
}  // namespace snmpwex::test
