// Copies of different security ids keep their SNMPv3 users apart, shown against the real
// agent: a wrong pass phrase on one copy neither succeeds from the other copy's cached keys
// nor spoils that copy.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/SnmpAgent.h"
#include "tests/wrapper/WrapperTestSupport.h"
#include "wrapper/HalvernSNMPWrapper.h"

// After the wrapper header, which brings Net-SNMP's configuration header first.
#include <net-snmp/library/snmp.h>

using namespace wrappertest;
using snmpwex::test::kUserSha;

namespace {

// usmHMACSHA1AuthProtocol; the library's own array lives in the copies, out of reach.
const oid kShaAuth[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 3};
// The number of sub-identifiers in kShaAuth, here 10.
constexpr size_t kShaAuthLength = sizeof kShaAuth / sizeof kShaAuth[0];

struct Outcome {
    // Starts as STAT_ERROR, so an early return after a failed key or open reports a failure.
    int status = STAT_ERROR;
    int snmpError = 0;
    u_char type = 0;
};

// One authenticated GET of sysUpTime.0 through the copy at index.
Outcome getUptime(int32_t index, const std::string& peer, const std::string& user,
                  const std::string& passPhrase) {
    Outcome outcome;
    netsnmp_session session;
    // The copy at index fills in its defaults for the session; the fields set below then override
    // them.
    hsw_snmp_sess_init(index, &session);
    // The local strings give the session non-const char pointers that stay valid until the session
    // is closed at the end of this function.
    std::string peerName = peer;
    std::string securityName = user;
    session.peername = peerName.data();
    session.version = SNMP_VERSION_3;
    session.retries = 0;
    // The timeout is in microseconds (2 s) and there are no retries, so a rejected request fails
    // quickly.
    session.timeout = 2000000;
    session.securityName = securityName.data();
    session.securityNameLen = securityName.size();
    session.securityLevel = SNMP_SEC_LEVEL_AUTHNOPRIV;
    session.securityAuthProto = const_cast<oid*>(kShaAuth);
    session.securityAuthProtoLen = kShaAuthLength;
    // securityAuthKeyLen holds the buffer size going in and the length of the generated key coming
    // out.
    session.securityAuthKeyLen = USM_AUTH_KU_LEN;
    // The key is derived through the same copy that opens the session, so each copy holds only its
    // own keys.
    if (hsw_generate_Ku(index, kShaAuth, kShaAuthLength,
                        reinterpret_cast<const u_char*>(passPhrase.data()), passPhrase.size(),
                        session.securityAuthKey, &session.securityAuthKeyLen) != SNMPERR_SUCCESS) {
        ADD_FAILURE() << "generate_Ku failed";
        return outcome;
    }
    void* handle = hsw_snmp_sess_open(index, &session);
    if (handle == nullptr) {
        ADD_FAILURE() << "snmp_sess_open failed";
        return outcome;
    }
    netsnmp_pdu* request = hsw_snmp_pdu_create(index, SNMP_MSG_GET);
    oid name[MAX_OID_LEN];
    size_t length = MAX_OID_LEN;
    hsw_read_objid(index, ".1.3.6.1.2.1.1.3.0", name, &length);
    hsw_snmp_add_null_var(index, request, name, length);
    netsnmp_pdu* response = nullptr;
    outcome.status = hsw_snmp_sess_synch_response(index, handle, request, &response);
    // type is read only from a successful response that carries a variable; otherwise it stays 0.
    if (outcome.status == STAT_SUCCESS && response != nullptr && response->variables != nullptr) {
        outcome.type = response->variables->type;
    }
    int systemError = 0;
    char* text = nullptr;
    // The error is fetched after the exchange, and its text is freed through the same copy that
    // allocated it.
    hsw_snmp_sess_error(index, handle, &systemError, &outcome.snmpError, &text);
    hsw_netsnmp_free(index, text);
    if (response != nullptr) {
        hsw_snmp_free_pdu(index, response);
    }
    hsw_snmp_sess_close(index, handle);
    return outcome;
}

class WrapperIsolation : public snmpwex::test::SnmpAgentFixture {
  protected:
    void TearDown() override { FreeSNMP(); }
    TempFolder temp;
};

TEST_F(WrapperIsolation, WrongPassPhraseOnAnotherCopyFailsAndLeavesTheFirstAlone) {
    ASSERT_EQ(InitSNMP(u16(snmpLibrary()).c_str(), u16(temp.prefix()).c_str(), 100), 0);
    const std::string peer = agent().peer();
    const std::string user(kUserSha.name);
    const std::string right(kUserSha.authPass);

    // Security ids 1 and 2 must receive two different exclusive copies, which the asserts below
    // check.
    const int32_t first = StartSession3(true, false, 1);
    const int32_t second = StartSession3(true, false, 2);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    ASSERT_NE(first, second);

    const Outcome good = getUptime(first, peer, user, right);
    EXPECT_EQ(good.status, STAT_SUCCESS) << "snmp error " << good.snmpError;
    EXPECT_EQ(good.type, ASN_TIMETICKS);

    // The second copy's request with a wrong phrase must be refused by the agent as an
    // authentication failure.
    const Outcome wrong = getUptime(second, peer, user, "not-the-pass-phrase");
    EXPECT_EQ(wrong.status, STAT_ERROR);
    EXPECT_EQ(wrong.snmpError, SNMPERR_AUTHENTICATION_FAILURE);

    // Repeating the good request on the first copy shows that the failure on the second copy left
    // the first copy's user intact.
    const Outcome again = getUptime(first, peer, user, right);
    EXPECT_EQ(again.status, STAT_SUCCESS) << "snmp error " << again.snmpError;
    EXPECT_EQ(again.type, ASN_TIMETICKS);
}

}  // namespace
