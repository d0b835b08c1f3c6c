#pragma once
// SnmpAgent: Net-SNMP's real agent (/usr/sbin/snmpd) for tests, on loopback.
//
//   SnmpAgent agent;                       // throws std::runtime_error if it cannot start
//   agent.port();                          // its UDP port on 127.0.0.1 and [::1]
//   agent.peer(Transport::Ipv6);           // "udp6:[::1]:<port>"
//   agent.snmpget(Credentials::v3(kUserShaAes), {"1.3.6.1.2.1.1.3.0"}, {"-Oqv"});
//
// Each agent runs in the foreground (-f) with a configuration generated into a fresh folder
// (/tmp/snmpwex-agent-XXXXXX, removed by the destructor unless SNMPWEX_KEEP_AGENT_DIR is set):
// -C so it reads no other configuration, no MIB files (-m "" and MIBS=), its own persistent
// folder (SNMP_PERSISTENT_DIR), its log in "snmpd.log" of that folder. It listens on a free port
// of 127.0.0.1 and [::1] in 20000-31999 (another port is tried when a parallel test takes it
// first), and the constructor returns once a v2c GET of sysUpTime.0 and snmpEngineID.0 is
// answered with this agent's own engine ID (engineId()), bounded by AgentOptions::startTimeout.
// AgentOptions::extraConfig lines are appended to the generated snmpd.conf. The agent keeps the
// test's user (it is given no agentuser) and writes nothing outside its folder.
// The destructor sends SIGTERM and, after 5 s, SIGKILL. The agent is killed as well when the
// thread that created it ends, so create it on a thread that outlives it (gtest's main thread).
// Several agents may run at once, in one process or in parallel tests.
//
// snmpget/snmpgetnext/snmpwalk/runTool run Net-SNMP's command-line tools against the agent and
// capture their output (runSnmpTool does the same against any peer, e.g. a ScriptedResponder).
//
// Access (read-only, whole tree; nothing is writable):
//   v1, v2c  community kCommunity                      -> default context
//   v1, v2c  community kContextCommunity               -> context kContext
//   v3       every user of kV3Users and algorithmUsers() at its own level
//                                                      -> default context and kContext
//            (a user is refused below its level; pass phrases are all >= 8 characters)
// Context kContext holds only the system group 1.3.6.1.2.1.1 (forwarded by the agent to itself),
// so 1.3.6.1.2.1.2.1.0 (ifNumber) is noSuchObject there but present in the default context. An
// unknown context is not answered (time-out).
//
// Fixed values (see kFixedValues for the exact list):
//   1.3.6.1.2.1.1.4.0 / .5.0 / .6.0   sysContact / sysName / sysLocation = kSysContact, ...
//   1.3.6.1.2.1.1.1.0                 sysDescr = kSysDescr
//   1.3.6.1.4.1.99999.1.<n>.0         INTEGER, OCTET STRING, OID, Counter32, Gauge32, TimeTicks
//                                     ("override" lines)
//   1.3.6.1.4.1.99999.2.<n>.0         ("pass_persist", a small awk program in the folder)
//                                     Counter64 (2^64-1, 2^63, 2^63-1, 2^32, 0), IpAddress,
//                                     binary OCTET STRINGs (6-byte MAC-like, 4-byte address-like)
//   1.3.6.1.4.1.99999.3.<n>           INTEGER n for n = 1..kRowCount (for long list requests)
// SNMPv1 cannot carry Counter64: over v1 the agent answers noSuchName for them and skips them
// in a walk.
// The rest of the tree is whatever snmpd reports about this machine (interfaces, host
// resources, ...); only its shape, not its values, is stable.

#include <sys/types.h>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/Process.h"

namespace snmpwex::test {

enum class SnmpVersion { V1, V2c, V3 };
enum class AuthProtocol { None, MD5, SHA, SHA224, SHA256, SHA384, SHA512 };
// AES192C / AES256C: AES-192 / AES-256 with the other key extension ("AES-192-C" in Net-SNMP).
enum class PrivProtocol { None, DES, AES, AES192, AES256, AES192C, AES256C };
inline constexpr std::array<AuthProtocol, 6> kAuthProtocols{
    AuthProtocol::MD5,    AuthProtocol::SHA,    AuthProtocol::SHA224,
    AuthProtocol::SHA256, AuthProtocol::SHA384, AuthProtocol::SHA512};
inline constexpr std::array<PrivProtocol, 6> kPrivProtocols{
    PrivProtocol::DES,    PrivProtocol::AES,     PrivProtocol::AES192,
    PrivProtocol::AES256, PrivProtocol::AES192C, PrivProtocol::AES256C};
// Net-SNMP's names, as its tools and snmpd.conf take them ("SHA-512", "AES-256-C"; empty for
// None).
std::string_view authName(AuthProtocol protocol);
std::string_view privName(PrivProtocol protocol);
enum class Transport { Ipv4, Ipv6 };

struct V3User {
    std::string_view name;
    AuthProtocol auth = AuthProtocol::None;
    std::string_view authPass;  // empty with AuthProtocol::None
    PrivProtocol priv = PrivProtocol::None;
    std::string_view privPass;  // empty with PrivProtocol::None
    // "noAuthNoPriv", "authNoPriv" or "authPriv"
    std::string_view level() const;
};

inline constexpr std::string_view kCommunity = "public-test";
inline constexpr std::string_view kContextCommunity = "public-ctx";
inline constexpr std::string_view kContext = "wexctx";

inline constexpr V3User kUserNoAuth{"wex-noauth", AuthProtocol::None, "", PrivProtocol::None, ""};
inline constexpr V3User kUserMd5{"wex-md5", AuthProtocol::MD5, "md5-auth-pass", PrivProtocol::None,
                                 ""};
inline constexpr V3User kUserSha{"wex-sha", AuthProtocol::SHA, "sha-auth-pass", PrivProtocol::None,
                                 ""};
inline constexpr V3User kUserMd5Des{"wex-md5-des", AuthProtocol::MD5, "md5des-auth-pass",
                                    PrivProtocol::DES, "md5des-priv-pass"};
inline constexpr V3User kUserMd5Aes{"wex-md5-aes", AuthProtocol::MD5, "md5aes-auth-pass",
                                    PrivProtocol::AES, "md5aes-priv-pass"};
inline constexpr V3User kUserShaDes{"wex-sha-des", AuthProtocol::SHA, "shades-auth-pass",
                                    PrivProtocol::DES, "shades-priv-pass"};
inline constexpr V3User kUserShaAes{"wex-sha-aes", AuthProtocol::SHA, "shaaes-auth-pass",
                                    PrivProtocol::AES, "shaaes-priv-pass"};
inline constexpr std::array<V3User, 7> kV3Users{kUserNoAuth, kUserMd5,    kUserSha,   kUserMd5Des,
                                                kUserMd5Aes, kUserShaDes, kUserShaAes};
// One more user for every authentication protocol alone and for every pair of kAuthProtocols
// and kPrivProtocols, e.g. "wex-alg-sha512-aes256c" with the pass phrases
// "sha512-aes256c-auth" and "sha512-aes256c-priv". The agent knows them as well.
const std::vector<V3User>& algorithmUsers();
const V3User& algorithmUser(AuthProtocol auth, PrivProtocol priv = PrivProtocol::None);

inline constexpr std::string_view kSysUpTime = "1.3.6.1.2.1.1.3.0";
inline constexpr std::string_view kSysDescr = "snmpwex test agent";
inline constexpr std::string_view kSysContact = "snmpwex-contact@example.invalid";
inline constexpr std::string_view kSysName = "snmpwex-agent";
inline constexpr std::string_view kSysLocation = "snmpwex test rack 1";
// The OID of a value that exists in the default context but not in kContext.
inline constexpr std::string_view kOutsideContextOid = "1.3.6.1.2.1.2.1.0";

// A fixed value of the agent: its OID, the ASN.1 tag the agent answers with, and how
// `snmpget -On` shows it: "." + oid + " = " + toolType + ": " + toolValue.
struct FixedValue {
    std::string_view oid;
    std::uint8_t type;
    std::string_view toolType;
    std::string_view toolValue;
};
inline constexpr std::array<FixedValue, 18> kFixedValues{{
    {"1.3.6.1.2.1.1.1.0", 0x04, "STRING", "\"snmpwex test agent\""},
    {"1.3.6.1.2.1.1.4.0", 0x04, "STRING", "\"snmpwex-contact@example.invalid\""},
    {"1.3.6.1.2.1.1.5.0", 0x04, "STRING", "\"snmpwex-agent\""},
    {"1.3.6.1.2.1.1.6.0", 0x04, "STRING", "\"snmpwex test rack 1\""},
    {"1.3.6.1.4.1.99999.1.1.0", 0x02, "INTEGER", "-42"},
    {"1.3.6.1.4.1.99999.1.2.0", 0x04, "STRING", "\"fixed string value\""},
    {"1.3.6.1.4.1.99999.1.3.0", 0x06, "OID", ".1.3.6.1.4.1.99999.42"},
    {"1.3.6.1.4.1.99999.1.4.0", 0x41, "Counter32", "4294967295"},
    {"1.3.6.1.4.1.99999.1.5.0", 0x42, "Gauge32", "42"},
    {"1.3.6.1.4.1.99999.1.6.0", 0x43, "Timeticks", "(360000) 1:00:00.00"},
    {"1.3.6.1.4.1.99999.2.1.0", 0x46, "Counter64", "18446744073709551615"},
    {"1.3.6.1.4.1.99999.2.2.0", 0x46, "Counter64", "9223372036854775808"},
    {"1.3.6.1.4.1.99999.2.3.0", 0x46, "Counter64", "9223372036854775807"},
    {"1.3.6.1.4.1.99999.2.4.0", 0x46, "Counter64", "4294967296"},
    {"1.3.6.1.4.1.99999.2.5.0", 0x46, "Counter64", "0"},
    {"1.3.6.1.4.1.99999.2.6.0", 0x40, "IpAddress", "10.0.0.1"},
    {"1.3.6.1.4.1.99999.2.7.0", 0x04, "Hex-STRING", "00 11 22 33 44 55"},
    {"1.3.6.1.4.1.99999.2.8.0", 0x04, "Hex-STRING", "0A 00 00 01"},
}};
// 1.3.6.1.4.1.99999.3.<n> = INTEGER n for n in 1..kRowCount.
inline constexpr std::string_view kRowsOid = "1.3.6.1.4.1.99999.3";
inline constexpr int kRowCount = 60;

// What a request sends: version and community, or a v3 user; optionally a context.
struct Credentials {
    SnmpVersion version = SnmpVersion::V2c;
    std::string community;
    std::string user;
    AuthProtocol auth = AuthProtocol::None;
    std::string authPass;
    PrivProtocol priv = PrivProtocol::None;
    std::string privPass;
    std::string context;

    static Credentials v1(std::string_view community = kCommunity);
    static Credentials v2c(std::string_view community = kCommunity);
    static Credentials v3(const V3User& user, std::string_view context = {});
    // The Net-SNMP command-line options for these credentials (-v, -c / -u -l -a -A -x -X, -n).
    std::vector<std::string> toolArgs() const;
    // Short readable name for test output, e.g. "v3-wex-sha-aes".
    std::string describe() const;
};
// Test output shows credentials by describe().
void PrintTo(const Credentials& credentials, std::ostream* out);

// Runs a Net-SNMP command-line tool ("snmpget", "snmpgetnext", "snmpwalk", "snmpbulkget", ...)
// as: tool, credentials, `options`, `peer` (e.g. "127.0.0.1:16100"), `operands` (OIDs). MIBS is
// empty, no configuration file is read and the tool's persistent folder lies below `scratch`
// (default: <temp>/snmpwex-tools). Output is captured; the tool is killed after `timeout`.
ProcessResult runSnmpTool(std::string_view tool, const Credentials& credentials,
                          const std::string& peer, const std::vector<std::string>& options,
                          const std::vector<std::string>& operands,
                          std::chrono::milliseconds timeout = std::chrono::seconds(30),
                          const std::filesystem::path& scratch = {});

struct AgentOptions {
    // Appended to the generated snmpd.conf (e.g. "override 1.3.6.1.4.1.99999.9.0 integer 7").
    std::vector<std::string> extraConfig;
    bool ipv6 = true;
    std::chrono::milliseconds startTimeout{10000};
    // The engine's boot count (snmpEngineBoots) when set: the agent starts as if it had booted
    // that often. 2147483647 is the limit at which an engine refuses every authenticated
    // request as not in its time window.
    std::optional<std::uint32_t> engineBoots = std::nullopt;
};

class SnmpAgent {
  public:
    explicit SnmpAgent(AgentOptions options = {});
    ~SnmpAgent();
    SnmpAgent(const SnmpAgent&) = delete;
    SnmpAgent& operator=(const SnmpAgent&) = delete;

    std::uint16_t port() const { return port_; }
    // "127.0.0.1" or "::1"
    static std::string_view address(Transport transport);
    // Peer text of Net-SNMP: "127.0.0.1:<port>" or "udp6:[::1]:<port>".
    std::string peer(Transport transport = Transport::Ipv4) const;
    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path configFile() const { return folder_ / "snmpd.conf"; }
    std::filesystem::path logFile() const { return folder_ / "snmpd.log"; }
    std::string log() const;
    pid_t pid() const { return pid_; }
    // The agent's engine ID as text (its snmpEngineID is 80 00 1F 88 04 followed by it).
    const std::string& engineId() const { return engineId_; }
    // Whether the agent process is still alive.
    bool running() const;

    // runSnmpTool against this agent.
    ProcessResult runTool(std::string_view tool, const Credentials& credentials,
                          const std::vector<std::string>& options,
                          const std::vector<std::string>& operands,
                          Transport transport = Transport::Ipv4,
                          std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
    ProcessResult snmpget(const Credentials& credentials, const std::vector<std::string>& oids,
                          const std::vector<std::string>& options = {},
                          Transport transport = Transport::Ipv4) const;
    ProcessResult snmpgetnext(const Credentials& credentials, const std::vector<std::string>& oids,
                              const std::vector<std::string>& options = {},
                              Transport transport = Transport::Ipv4) const;
    ProcessResult snmpwalk(const Credentials& credentials, const std::string& oid,
                           const std::vector<std::string>& options = {},
                           Transport transport = Transport::Ipv4) const;

  private:
    bool tryStart(const AgentOptions& options, std::string& why);
    void writeConfig(const AgentOptions& options) const;
    void writeEngineBoots(std::uint32_t boots) const;
    bool answers(Transport transport) const;
    void stop();

    std::filesystem::path folder_;
    std::string engineId_;
    std::uint16_t port_ = 0;
    pid_t pid_ = -1;
};

// gtest fixture sharing one agent among the tests of a suite:
//   class MyTest : public SnmpAgentFixture {};
//   TEST_F(MyTest, Reads) { agent().snmpget(...); }
// A failed start fails every test of the suite with the agent's log.
class SnmpAgentFixture : public ::testing::Test {
  public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

  protected:
    void SetUp() override;
    static SnmpAgent& agent();
};

}  // namespace snmpwex::test
