/*
 * Starts a private snmpd for tests and runs Net-SNMP's command-line tools against it. SnmpAgent
 * makes a temporary folder and writes a configuration there: v1 and v2c communities, a v3 user for
 * each auth and priv pair, a proxied context, and fixed values from overrides and a pass_persist
 * shell script. It then spawns snmpd on a random port and polls it with a hand-built GET until
 * this very agent answers. A start that fails because the port was taken is retried on a new port,
 * up to eight times. SnmpAgentFixture shares one agent across a test suite and fails each test if
 * that agent did not start.
 */
#include "tests/support/SnmpAgent.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iomanip>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/Ber.h"
#include "tests/support/ScriptedResponder.h"

namespace snmpwex::test {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kAgentProgram = "/usr/sbin/snmpd";
// Only starts that fail with "port taken" are retried; any other failure ends the loop at once.
constexpr int kMaxStartAttempts = 8;
// Below the usual ephemeral range (32768-60999), so client sockets of other tests do not take
// the agent's port between the probe and the agent's bind.
constexpr int kPortLow = 20000;
// Exclusive upper bound: pickPort draws from kPortLow to kPortHigh - 1.
constexpr int kPortHigh = 32000;
// Asked for next to sysUpTime, so that answers() can tell this fixture's agent from any other.
constexpr std::string_view kSnmpEngineIdOid = "1.3.6.1.6.3.10.2.1.1.0";

// Socket that closes itself.
struct Fd {
    // -1 means no descriptor; copying is deleted so each descriptor is closed exactly once.
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Loopback of the requested family with the port in network order; len is the size of the matching
// sockaddr type. The result is always true.
bool fillAddress(Transport transport, std::uint16_t port, sockaddr_storage& out, socklen_t& len) {
    out = {};
    if (transport == Transport::Ipv4) {
        auto* a = reinterpret_cast<sockaddr_in*>(&out);
        a->sin_family = AF_INET;
        a->sin_port = htons(port);
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        len = sizeof(sockaddr_in);
    } else {
        auto* a = reinterpret_cast<sockaddr_in6*>(&out);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(port);
        a->sin6_addr = in6addr_loopback;
        len = sizeof(sockaddr_in6);
    }
    return true;
}

// A port counts as free when a bind succeeds; the socket closes on return, releasing the port
// again before the agent binds it. A socket that cannot be created counts as not free.
bool udpPortFree(Transport transport, std::uint16_t port) {
    Fd s(::socket(transport == Transport::Ipv4 ? AF_INET : AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (s.fd < 0) {
        return false;
    }
    sockaddr_storage addr;
    socklen_t len;
    fillAddress(transport, port, addr, len);
    return ::bind(s.fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
}

// The seed mixes random_device, the process id and a per-call counter, so parallel processes and
// repeated calls draw different ports. With IPv6 the port must be free on both families, since the
// agent listens on both.
std::uint16_t pickPort(bool ipv6) {
    static std::atomic<unsigned> counter{0};
    std::mt19937 rng(std::random_device{}() ^ static_cast<unsigned>(::getpid()) ^
                     (counter++ * 7919U));
    std::uniform_int_distribution<int> dist(kPortLow, kPortHigh - 1);
    // After 200 draws that are all taken, the search gives up and throws.
    for (int i = 0; i < 200; ++i) {
        auto port = static_cast<std::uint16_t>(dist(rng));
        if (udpPortFree(Transport::Ipv4, port) && (!ipv6 || udpPortFree(Transport::Ipv6, port))) {
            return port;
        }
    }
    throw std::runtime_error("no free UDP port found for the agent");
}

// Reads the whole file as bytes; used for the agent's log and its stdout file.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The pass_persist program behind the fixed values of 1.3.6.1.4.1.99999.2 and .3, one process
// per subtree (arguments: the subtree served and the row count). It speaks the agent's line
// protocol: "PING" -> "PONG"; "get"/"getnext" and an OID -> OID, type and value lines, or "NONE".
constexpr const char* kValuesScript = R"SH(#!/bin/sh
exec mawk -W interactive -v base="$1" -v rows="$2" '
function cmp(a, b,   na, nb, x, y, i) {
  na = split(a, x, "."); nb = split(b, y, ".")
  for (i = 2; i <= na && i <= nb; i++) {
    if (x[i] + 0 < y[i] + 0) return -1
    if (x[i] + 0 > y[i] + 0) return 1
  }
  return (na < nb) ? -1 : (na > nb) ? 1 : 0
}
function add(oid, type, value) {
  if (index(oid, base ".") == 1) { n++; o[n] = oid; t[n] = type; v[n] = value }
}
BEGIN {
  n = 0
  p = ".1.3.6.1.4.1.99999.2"
  add(p ".1.0", "counter64", "18446744073709551615")
  add(p ".2.0", "counter64", "9223372036854775808")
  add(p ".3.0", "counter64", "9223372036854775807")
  add(p ".4.0", "counter64", "4294967296")
  add(p ".5.0", "counter64", "0")
  add(p ".6.0", "ipaddress", "10.0.0.1")
  add(p ".7.0", "octet", "00 11 22 33 44 55")
  add(p ".8.0", "octet", "0A 00 00 01")
  for (r = 1; r <= rows; r++) add(".1.3.6.1.4.1.99999.3." r, "integer", r)
}
state == "" && $0 == "PING" { print "PONG"; next }
state == "" && ($0 == "get" || $0 == "getnext") { state = $0; next }
state == "" && $0 == "set" { state = "set"; next }
state == "set" { state = "setvalue"; next }
state == "setvalue" { print "not-writable"; state = ""; next }
state == "get" || state == "getnext" {
  found = 0
  for (i = 1; i <= n && !found; i++) {
    c = cmp(o[i], $0)
    if ((state == "get" && c == 0) || (state == "getnext" && c > 0)) {
      print o[i]; print t[i]; print v[i]; found = 1
    }
  }
  if (!found) print "NONE"
  state = ""
}'
)SH";

}  // namespace

// ---- credentials ----

std::string_view authName(AuthProtocol protocol) {
    // These names are what Net-SNMP's -a option and createUser accept; None, like any value
    // outside the enum, yields an empty name.
    switch (protocol) {
        case AuthProtocol::MD5:
            return "MD5";
        case AuthProtocol::SHA:
            return "SHA";
        case AuthProtocol::SHA224:
            return "SHA-224";
        case AuthProtocol::SHA256:
            return "SHA-256";
        case AuthProtocol::SHA384:
            return "SHA-384";
        case AuthProtocol::SHA512:
            return "SHA-512";
        case AuthProtocol::None:
            break;
    }
    return "";
}

std::string_view privName(PrivProtocol protocol) {
    // The names match Net-SNMP's -x option and createUser; None yields an empty name.
    switch (protocol) {
        case PrivProtocol::DES:
            return "DES";
        case PrivProtocol::AES:
            return "AES";
        case PrivProtocol::AES192:
            return "AES-192";
        case PrivProtocol::AES256:
            return "AES-256";
        case PrivProtocol::AES192C:
            return "AES-192-C";
        case PrivProtocol::AES256C:
            return "AES-256-C";
        case PrivProtocol::None:
            break;
    }
    return "";
}

namespace {

// "SHA-512" -> "sha512", "AES-256-C" -> "aes256c".
std::string shortName(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c != '-') {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

// One v3 user for each auth protocol, first without privacy and then with every priv protocol.
// V3User holds string_views, so the texts they point at must live here as long as the users.
struct AlgorithmUserTable {
    // Owns the texts the users' views point at; a deque never moves what it holds.
    std::deque<std::string> texts;
    std::vector<V3User> users;

    // Returns a view of the stored copy, not of the argument.
    std::string_view keep(std::string text) { return texts.emplace_back(std::move(text)); }

    AlgorithmUserTable() {
        for (AuthProtocol auth : kAuthProtocols) {
            add(auth, PrivProtocol::None);
            for (PrivProtocol priv : kPrivProtocols) {
                add(auth, priv);
            }
        }
    }

    // Example: SHA-256 with AES-256-C gives stem "sha256-aes256c", user "wex-alg-sha256-aes256c",
    // auth pass "sha256-aes256c-auth" and priv pass "sha256-aes256c-priv"; without priv the priv
    // pass stays empty.
    void add(AuthProtocol auth, PrivProtocol priv) {
        std::string stem = shortName(authName(auth));
        if (priv != PrivProtocol::None) {
            stem += "-" + shortName(privName(priv));
        }
        V3User user{keep("wex-alg-" + stem), auth, keep(stem + "-auth"), priv, {}};
        if (priv != PrivProtocol::None) {
            user.privPass = keep(stem + "-priv");
        }
        users.push_back(user);
    }
};

const AlgorithmUserTable& algorithmUserTable() {
    // Built on first use and kept until the program ends, so the views handed out never dangle.
    static const AlgorithmUserTable table;
    return table;
}

}  // namespace

const std::vector<V3User>& algorithmUsers() {
    return algorithmUserTable().users;
}

// Linear search over the table; throws invalid_argument when no user was built for the pair.
const V3User& algorithmUser(AuthProtocol auth, PrivProtocol priv) {
    for (const V3User& user : algorithmUsers()) {
        if (user.auth == auth && user.priv == priv) {
            return user;
        }
    }
    throw std::invalid_argument("no algorithm user for this pair");
}

std::string_view V3User::level() const {
    // Without auth the level is noAuthNoPriv whatever priv holds.
    if (auth == AuthProtocol::None) {
        return "noAuthNoPriv";
    }
    return priv == PrivProtocol::None ? "authNoPriv" : "authPriv";
}

Credentials Credentials::v1(std::string_view community) {
    Credentials c;
    c.version = SnmpVersion::V1;
    c.community = community;
    return c;
}

Credentials Credentials::v2c(std::string_view community) {
    // Built from v1 so both share the same defaults; only the version differs.
    Credentials c = v1(community);
    c.version = SnmpVersion::V2c;
    return c;
}

// Copies the user's name, protocols and passwords; the community keeps its default.
Credentials Credentials::v3(const V3User& user, std::string_view context) {
    Credentials c;
    c.version = SnmpVersion::V3;
    c.user = user.name;
    c.auth = user.auth;
    c.authPass = user.authPass;
    c.priv = user.priv;
    c.privPass = user.privPass;
    c.context = context;
    return c;
}

// Example: a SHA user without priv gives "-v 3 -u <name> -l authNoPriv -a SHA -A <pass>"; with
// priv, "-x" and "-X" follow. A non-empty context adds "-n" for every version.
std::vector<std::string> Credentials::toolArgs() const {
    std::vector<std::string> args;
    switch (version) {
        case SnmpVersion::V1:
            args = {"-v", "1", "-c", community};
            break;
        case SnmpVersion::V2c:
            args = {"-v", "2c", "-c", community};
            break;
        case SnmpVersion::V3: {
            args = {"-v", "3", "-u", user};
            if (auth == AuthProtocol::None) {
                args.insert(args.end(), {"-l", "noAuthNoPriv"});
            } else {
                args.insert(args.end(),
                            {"-l", priv == PrivProtocol::None ? "authNoPriv" : "authPriv", "-a",
                             std::string(authName(auth)), "-A", authPass});
                if (priv != PrivProtocol::None) {
                    args.insert(args.end(), {"-x", std::string(privName(priv)), "-X", privPass});
                }
            }
            break;
        }
    }
    if (!context.empty()) {
        args.insert(args.end(), {"-n", context});
    }
    return args;
}

// A short label such as "v2c-<community>" or "v3-<user>", with "-<context>" appended when there is
// one.
std::string Credentials::describe() const {
    std::string out;
    switch (version) {
        case SnmpVersion::V1:
            out = "v1-" + community;
            break;
        case SnmpVersion::V2c:
            out = "v2c-" + community;
            break;
        case SnmpVersion::V3:
            out = "v3-" + user;
            break;
    }
    if (!context.empty()) {
        out += "-" + context;
    }
    return out;
}

// Found by googletest through argument-dependent lookup, so failure messages and test names show
// describe() instead of raw bytes.
void PrintTo(const Credentials& credentials, std::ostream* out) {
    *out << credentials.describe();
}

// The command line is the tool, "-m" with an empty list so no MIB modules load, the credential
// options, the caller's options, the peer and then the operands.
ProcessResult runSnmpTool(std::string_view tool, const Credentials& credentials,
                          const std::string& peer, const std::vector<std::string>& options,
                          const std::vector<std::string>& operands,
                          std::chrono::milliseconds timeout, const std::filesystem::path& scratch) {
    // Without a scratch folder all tools of all processes share one folder under the temp
    // directory.
    std::filesystem::path base =
        scratch.empty() ? std::filesystem::temp_directory_path() / "snmpwex-tools" : scratch;
    std::error_code ec;
    // Errors are ignored through ec; a folder that cannot be made shows up later as a tool
    // failure.
    std::filesystem::create_directories(base / "conf", ec);
    // Created up front so that the tool does not report creating it on stderr.
    std::filesystem::create_directories(base / "persist" / "cert_indexes", ec);
    // Written only once; a parallel writer is harmless because both write the same text and the
    // rename replaces the file whole.
    if (!std::filesystem::exists(base / "conf" / "snmp.conf")) {
        // Tools of parallel tests may share the folder: no state is read from or written to it.
        // Written under a private name and renamed, so no tool ever reads half a file.
        auto temp = base / "conf" / ("snmp.conf." + std::to_string(::getpid()));
        std::ofstream(temp) << "noPersistentLoad yes\nnoPersistentSave yes\n";
        std::filesystem::rename(temp, base / "conf" / "snmp.conf", ec);
    }
    std::vector<std::string> argv{std::string(tool), "-m", ""};
    auto creds = credentials.toolArgs();
    argv.insert(argv.end(), creds.begin(), creds.end());
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(peer);
    argv.insert(argv.end(), operands.begin(), operands.end());
    // MIBS is emptied and SNMPCONFPATH points at the private conf folder, so the user's own
    // configuration and MIBs do not change the output.
    return runProcess(argv,
                      {"MIBS=", "SNMPCONFPATH=" + (base / "conf").string(),
                       "SNMP_PERSISTENT_DIR=" + (base / "persist").string()},
                      timeout);
}

// ---- agent ----

SnmpAgent::SnmpAgent(AgentOptions options) {
    // mkdtemp replaces the six X characters in place, so pattern then holds the folder's real
    // name.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "snmpwex-agent-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create the agent folder: " +
                                 std::string(std::strerror(errno)));
    }
    folder_ = pattern;
    // The engine ID is "wex" plus the six characters mkdtemp chose, so each agent has its own,
    // which answers() checks for.
    engineId_ = "wex" + folder_.filename().string().substr(folder_.filename().string().size() - 6);
    std::filesystem::create_directories(folder_ / "persist" / "cert_indexes");
    {
        // Run through /bin/sh from the configuration, so the script needs no execute bit.
        std::ofstream script(folder_ / "values.sh");
        script << kValuesScript;
    }
    std::string why;
    try {
        for (int attempt = 0; attempt < kMaxStartAttempts; ++attempt) {
            if (tryStart(options, why)) {
                return;
            }
            // rfind at position 0 tests whether why starts with "port taken".
            if (why.rfind("port taken", 0) != 0) {
                break;
            }
        }
    } catch (const std::exception& e) {
        // Exceptions, such as pickPort finding no free port, become the reason in the final error.
        why = e.what();
    }
    // The log is read before stop() and before the folder is removed, so the error message can
    // carry it.
    std::string log = this->log();
    stop();
    if (!std::getenv("SNMPWEX_KEEP_AGENT_DIR")) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    throw std::runtime_error("snmpd did not start: " + why + "\n--- snmpd.log ---\n" + log);
}

SnmpAgent::~SnmpAgent() {
    // The folder stays for inspection when SNMPWEX_KEEP_AGENT_DIR is set.
    stop();
    if (!std::getenv("SNMPWEX_KEEP_AGENT_DIR")) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

void SnmpAgent::stop() {
    // Waits up to five seconds in stopProcess; setting pid_ to -1 makes a second call do nothing.
    if (pid_ > 0) {
        stopProcess(pid_, 5s);
        pid_ = -1;
    }
}

bool SnmpAgent::tryStart(const AgentOptions& options, std::string& why) {
    // Each attempt draws a new port and rewrites the configuration for it; the log is truncated so
    // its text belongs to this attempt only.
    port_ = pickPort(options.ipv6);
    writeConfig(options);
    { std::ofstream truncate(logFile(), std::ios::trunc); }
    // -f keeps snmpd in the foreground so pid_ is the agent itself; -C skips the default
    // configuration files and -c names this one; -Lf logs to the file; -M points MIB loading at
    // the agent's own folder.
    std::vector<std::string> argv{kAgentProgram, "-f", "-C", "-c", configFile().string(), "-Lf",
                                  logFile().string(), "-m", "", "-M", (folder_ / "mibs").string(),
                                  // SMUX listens on the fixed TCP port 199, which parallel
                                  // agents would fight over; nothing here uses it.
                                  "-I", "-smux"};
    if (options.engineBoots) {
        // -C would keep the agent from reading its persistent file, where the boot count
        // lives; SNMPCONFPATH still names no folder but the agent's own.
        argv.erase(argv.begin() + 2);
        writeEngineBoots(*options.engineBoots);
    }
    pid_ = spawnProcess(argv,
                        {"MIBS=", "SNMP_PERSISTENT_DIR=" + (folder_ / "persist").string(),
                         "SNMPCONFPATH=" + (folder_ / "persist").string()},
                        (folder_ / "snmpd.out").string());
    // waitpid with WNOHANG reaps an agent that has already exited, which is why pid_ is cleared
    // before reporting.
    const auto deadline = Clock::now() + options.startTimeout;
    while (Clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            std::string text = log() + readFile(folder_ / "snmpd.out");
            // snmpd prints this when it cannot bind its address, which is the one failure the
            // constructor retries.
            if (text.find("Error opening specified endpoint") != std::string::npos) {
                why = "port taken: " + std::to_string(port_);
            } else {
                why = "snmpd exited with status " + std::to_string(status);
            }
            return false;
        }
        // Ready only once every configured transport answers; otherwise it checks again every 50
        // ms until the deadline.
        if (answers(Transport::Ipv4) && (!options.ipv6 || answers(Transport::Ipv6))) {
            return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    why = "no answer on port " + std::to_string(port_) + " within " +
          std::to_string(options.startTimeout.count()) + " ms";
    return false;
}

// The agent adds one to the stored count at its start, and keeps it only for the same engine ID.
void SnmpAgent::writeEngineBoots(std::uint32_t boots) const {
    // Example: boots of 5 stores "engineBoots 4" and the agent counts up to 5 at start. The engine
    // ID is written as the fixed prefix followed by each byte of engineId_ as two hex digits.
    std::filesystem::create_directories(folder_ / "persist");
    std::ostringstream engineId;
    engineId << "0x80001f8804";
    for (const unsigned char c : engineId_) {
        engineId << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(c);
    }
    std::ofstream persistent(folder_ / "persist" / "snmpd.conf", std::ios::trunc);
    persistent << "engineBoots " << std::dec << (boots - 1) << "\n"
               << "oldEngineID " << engineId.str() << "\n";
}

void SnmpAgent::writeConfig(const AgentOptions& options) const {
    const std::string port = std::to_string(port_);
    const std::string folder = folder_.string();
    std::ofstream conf(configFile(), std::ios::trunc);
    conf << "# Generated for one test run.\n";
    // IPv4 is always served; IPv6 is added on the same port when asked for.
    conf << "agentaddress udp:127.0.0.1:" << port;
    if (options.ipv6) {
        conf << ",udp6:[::1]:" << port;
    }
    conf << "\n";
    // The AgentX socket lives in the agent's folder, so parallel agents never share one; the view
    // "all" covers the whole tree from .1.
    conf << "agentxsocket unix:" << folder << "/agentx.sock\n"
         << "dontLogTCPWrappersConnects yes\n"
         << "engineID " << engineId_ << "\n"
         << "view all included .1\n";

    // v1 and v2c: one community for the default context, one mapped to kContext.
    conf << "com2sec sec-comm default " << kCommunity << "\n"
         << "com2sec6 sec-comm6 default " << kCommunity << "\n"
         << "com2sec -Cn " << kContext << " sec-ctx default " << kContextCommunity << "\n"
         << "com2sec6 -Cn " << kContext << " sec-ctx6 default " << kContextCommunity << "\n";
    // Both v1 and v2c map each community for IPv4 and IPv6 sources into the same group.
    for (const char* model : {"v1", "v2c"}) {
        conf << "group g-comm " << model << " sec-comm\n"
             << "group g-comm " << model << " sec-comm6\n"
             << "group g-ctx " << model << " sec-ctx\n"
             << "group g-ctx " << model << " sec-ctx6\n";
    }
    // g-comm is matched only with the empty context, g-ctx only with exactly kContext.
    conf << "access g-comm \"\" any noauth exact all none none\n"
         << "access g-ctx " << kContext << " any noauth exact all none none\n";

    // v3: one group per security level; the empty prefix admits every context.
    std::vector<V3User> users(kV3Users.begin(), kV3Users.end());
    users.insert(users.end(), algorithmUsers().begin(), algorithmUsers().end());
    for (const auto& user : users) {
        conf << "createUser " << user.name;
        if (user.auth != AuthProtocol::None) {
            conf << " " << authName(user.auth) << " \"" << user.authPass << "\"";
            if (user.priv != PrivProtocol::None) {
                conf << " " << privName(user.priv) << " \"" << user.privPass << "\"";
            }
        }
        conf << "\n";
        const char* group = user.auth == AuthProtocol::None   ? "g-noauth"
                            : user.priv == PrivProtocol::None ? "g-auth"
                                                              : "g-priv";
        conf << "group " << group << " usm " << user.name << "\n";
    }
    conf << "access g-noauth \"\" usm noauth prefix all none none\n"
         << "access g-auth \"\" usm auth prefix all none none\n"
         << "access g-priv \"\" usm priv prefix all none none\n";

    // kContext: the system group, answered by the agent itself.
    conf << "proxy -Cn " << kContext << " -v 2c -c " << kCommunity << " 127.0.0.1:" << port
         << " .1.3.6.1.2.1.1\n";

    // Fixed values.
    conf << "sysdescr " << kSysDescr << "\n"
         << "syscontact " << kSysContact << "\n"
         << "sysname " << kSysName << "\n"
         << "syslocation " << kSysLocation << "\n"
         << "override .1.3.6.1.4.1.99999.1.1.0 integer -42\n"
         << "override .1.3.6.1.4.1.99999.1.2.0 octet_str \"fixed string value\"\n"
         << "override .1.3.6.1.4.1.99999.1.3.0 object_id .1.3.6.1.4.1.99999.42\n"
         << "override .1.3.6.1.4.1.99999.1.4.0 counter 4294967295\n"
         << "override .1.3.6.1.4.1.99999.1.5.0 uinteger 42\n"
         << "override .1.3.6.1.4.1.99999.1.6.0 timeticks 360000\n";
    // Two script processes, one per subtree; the script keeps only OIDs under its first argument,
    // so each answers only its own subtree.
    for (const char* sub : {"2", "3"}) {
        conf << "pass_persist .1.3.6.1.4.1.99999." << sub << " /bin/sh " << folder
             << "/values.sh .1.3.6.1.4.1.99999." << sub << " " << kRowCount << "\n";
    }

    // Extra lines come last, after every line generated above.
    for (const auto& line : options.extraConfig) {
        conf << line << "\n";
    }
}

bool SnmpAgent::answers(Transport transport) const {
    Fd s(::socket(transport == Transport::Ipv4 ? AF_INET : AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (s.fd < 0) {
        return false;
    }
    // Each probe gets a new request ID, so late replies to earlier probes are recognised and
    // skipped.
    static std::atomic<std::int32_t> nextId{0x5157};
    const std::int32_t id = nextId++;
    // sysUpTime shows the agent serves values; its engine ID shows it is this fixture's agent
    // and not another test's that briefly held the same port.
    ber::Bytes request = encodeMessage(
        1, kCommunity, ber::tag::kGetRequest, id, 0, 0,
        {VarBind::null(std::string(kSysUpTime)), VarBind::null(std::string(kSnmpEngineIdOid))});
    sockaddr_storage addr;
    socklen_t len;
    fillAddress(transport, port_, addr, len);
    if (::sendto(s.fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&addr), len) <
        0) {
        return false;
    }
    // The whole probe, including every read, has 250 ms.
    const auto deadline = Clock::now() + 250ms;
    std::vector<std::uint8_t> buffer(65536);
    // At most a handful of stray datagrams are read before giving up.
    for (int i = 0; i < 8 && Clock::now() < deadline; ++i) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd pfd{s.fd, POLLIN, 0};
        // At least 1 ms, so a deadline that has just run out still waits once instead of returning
        // at once.
        if (::poll(&pfd, 1, static_cast<int>(std::max<long long>(left.count(), 1))) <= 0) {
            return false;
        }
        ssize_t n = ::recv(s.fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) {
            return false;
        }
        try {
            // The version and community are skipped; the PDU must be a Response whose ID matches
            // and whose error status is zero, else the datagram is ignored and the next one read.
            ber::Reader outer(std::span(buffer.data(), static_cast<std::size_t>(n)));
            ber::Reader message(outer.expect(ber::tag::kSequence).content);
            message.readInteger();
            message.readOctetString();
            ber::Reader pdu(message.expect(ber::tag::kResponse).content);
            if (pdu.readInteger() != id || pdu.readInteger() != 0) {
                continue;
            }
            pdu.readInteger();
            ber::Reader list(pdu.expect(ber::tag::kSequence).content);
            ber::Reader upTime(list.expect(ber::tag::kSequence).content);
            // The first varbind must be sysUpTime holding TimeTicks, proof that values are served.
            if (upTime.readObjectId() != kSysUpTime || upTime.next().tag != ber::tag::kTimeTicks) {
                continue;
            }
            ber::Reader engine(list.expect(ber::tag::kSequence).content);
            engine.readObjectId();
            const std::string engineId = engine.readOctetString();
            // A contains-check rather than equality, so bytes the agent puts around the text do
            // not matter.
            return engineId.find(engineId_) != std::string::npos;
        } catch (const ber::BerError&) {
        }
    }
    return false;
}

std::string_view SnmpAgent::address(Transport transport) {
    return transport == Transport::Ipv4 ? "127.0.0.1" : "::1";
}

std::string SnmpAgent::peer(Transport transport) const {
    const std::string port = std::to_string(port_);
    // Net-SNMP needs the "udp6:" prefix and brackets to parse an IPv6 peer with a port.
    return transport == Transport::Ipv4 ? "127.0.0.1:" + port : "udp6:[::1]:" + port;
}

std::string SnmpAgent::log() const {
    return readFile(logFile());
}

bool SnmpAgent::running() const {
    if (pid_ <= 0) {
        return false;
    }
    // WNOWAIT: look without reaping, so that stop() never signals a recycled process id.
    siginfo_t info{};
    // waitid fails when no such child exists and yields si_pid 0 while the child is still running;
    // a non-zero si_pid means it has exited but is not yet reaped.
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return false;
    }
    return info.si_pid == 0;
}

ProcessResult SnmpAgent::runTool(std::string_view tool, const Credentials& credentials,
                                 const std::vector<std::string>& options,
                                 const std::vector<std::string>& operands, Transport transport,
                                 std::chrono::milliseconds timeout) const {
    // Tool files go under the agent's folder, so they are removed together with it.
    return runSnmpTool(tool, credentials, peer(transport), options, operands, timeout,
                       folder_ / "tools");
}

ProcessResult SnmpAgent::snmpget(const Credentials& credentials,
                                 const std::vector<std::string>& oids,
                                 const std::vector<std::string>& options,
                                 Transport transport) const {
    // Options precede the OIDs on the command line, as runSnmpTool orders them.
    return runTool("snmpget", credentials, options, oids, transport);
}

ProcessResult SnmpAgent::snmpgetnext(const Credentials& credentials,
                                     const std::vector<std::string>& oids,
                                     const std::vector<std::string>& options,
                                     Transport transport) const {
    return runTool("snmpgetnext", credentials, options, oids, transport);
}

ProcessResult SnmpAgent::snmpwalk(const Credentials& credentials, const std::string& oid,
                                  const std::vector<std::string>& options,
                                  Transport transport) const {
    // A walk takes a single starting OID.
    return runTool("snmpwalk", credentials, options, {oid}, transport);
}

// ---- gtest fixture ----

namespace {
std::unique_ptr<SnmpAgent>& sharedAgent() {
    // One agent per process; since SetUpTestSuite runs for each suite, each suite starts its own
    // agent and TearDownTestSuite ends it.
    static std::unique_ptr<SnmpAgent> agent;
    return agent;
}
std::string& sharedStartError() {
    static std::string error;
    return error;
}
}  // namespace

void SnmpAgentFixture::SetUpTestSuite() {
    // A start failure is stored instead of thrown, so every test of the suite fails in SetUp with
    // its reason.
    sharedStartError().clear();
    try {
        sharedAgent() = std::make_unique<SnmpAgent>();
    } catch (const std::exception& e) {
        sharedStartError() = e.what();
    }
}

void SnmpAgentFixture::TearDownTestSuite() {
    sharedAgent().reset();
}

void SnmpAgentFixture::SetUp() {
    if (!sharedAgent()) {
        // A fatal failure in SetUp makes googletest skip the test body, so no test reaches agent()
        // without an agent.
        GTEST_FAIL() << "the SNMP agent is not running: " << sharedStartError();
    }
}

SnmpAgent& SnmpAgentFixture::agent() {
    // Dereferences without a check; valid only after SetUp has passed.
    return *sharedAgent();
}

}  // namespace snmpwex::test
