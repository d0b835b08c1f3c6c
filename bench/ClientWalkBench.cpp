// Whole-process comparison of a walk with the SNMP client against Net-SNMP's snmpwalk.
//
//   client_walk_bench [--runs N] [--versions v2c,v3] [--memory-variables N]
//
// Starts the test agent (tests/support/SnmpAgent), then for every version walks the agent's
// whole tree with this program's own walk mode (one process per walk: library start, one
// client GetNext per variable exactly as the tester's walk does, library stop) and with
// snmpwalk using the same credentials, alternating the two, and prints the median wall time
// of each, the ratio and the peak resident memory of each process. Then one walk process
// walks the tree again and again until it has read --memory-variables variables and reports
// its resident memory along the way, to show whether memory stays flat.
//
//   client_walk_bench walk <port> <v2c|v3> <root> <min-variables> [--rss-every N]
//
// is the walk mode the comparison starts; it prints one line per variable on stdout and its
// variable count (and resident memory samples) on stderr.
//
//   client_walk_bench rawwalk <port> <fresh|shared>
//
// walks with bare Net-SNMP calls through the wrapper (v2c), with a session per request or one
// session for the walk; the comparison runs both to show what a session per request costs
// by itself on this machine.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/HalIP.h"
#include "framework/HalProperty.h"
#include "snmpclient/SNMPNet.h"
#include "tests/support/SnmpAgent.h"
#include "wrapper/HalvernSNMPWrapper.h"

#include <net-snmp/library/snmp.h>

using snmpwex::THalIP;
using snmpwex::THalPropertyMap;
using snmpwex::TSNMPNet;
namespace test = snmpwex::test;
namespace fs = std::filesystem;

namespace {

fs::path OwnPath() {
    return fs::read_symlink("/proc/self/exe");
}

long CurrentRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

test::Credentials CredentialsFor(const std::string& aVersion) {
    if (aVersion == "v2c") {
        return test::Credentials::v2c();
    }
    if (aVersion == "v3") {
        return test::Credentials::v3(test::kUserShaAes);
    }
    throw std::invalid_argument("unknown version " + aVersion + " (v2c or v3)");
}

// The settings the tester's walk hands to the client.
void FillSettings(THalPropertyMap& aMap, const test::Credentials& aCredentials, int aPort) {
    aMap["snmpport"].SetAsInteger(aPort);
    aMap["timeout"].SetAsInteger(5);
    aMap["usesingleget"].SetAsBoolean(false);
    aMap["retrysnmp"].SetAsBoolean(true);
    if (aCredentials.version == test::SnmpVersion::V3) {
        aMap["snmpversion"].SetAsString("V3");
        aMap["snmpv3boot"].SetAsInteger(1);
        aMap["snmpuser"].SetAsString(aCredentials.user);
        aMap["snmpauthpass"].SetAsString(aCredentials.authPass);
        aMap["snmpauthmode"].SetAsString("authpHMACSHA96");
        aMap["snmpencmode"].SetAsString("AESPrivProtocol");
        aMap["snmpencpass"].SetAsString(aCredentials.privPass);
    } else {
        aMap["snmpversion"].SetAsString("V2");
        aMap["snmpcommv2"].SetAsString(aCredentials.community);
    }
}

// One walk below aRoot, as the tester walks: GetNext on the current OID while the answer is
// inside the root (plain text prefix) and advances. Returns the number of variables read.
long WalkOnce(TSNMPNet& aNet, const std::string& aRoot, std::FILE* aOut, long aRssEvery,
              long& aTotal) {
    long count = 0;
    std::string current = aRoot;
    std::string previous;
    std::string value;
    std::int32_t code = aNet.GetNext(current, value, true, true);
    while (code == 0 && aRoot.size() < current.size() && current.rfind(aRoot, 0) == 0 &&
           current != previous) {
        std::fprintf(aOut, "%s = \"%s\" [%s]\n", current.c_str(), value.c_str(),
                     TSNMPNet::SnmpDatatypeToString(aNet.getvartype()).c_str());
        ++count;
        ++aTotal;
        if (aRssEvery > 0 && aTotal % aRssEvery == 0) {
            std::fprintf(stderr, "rss %ld %ld\n", aTotal, CurrentRssKb());
        }
        value.clear();
        previous = current;
        code = aNet.GetNext(current, value, true, true);
    }
    if (code != 0) {
        std::fprintf(stderr, "walk ended with error %d\n", code);
    }
    return count;
}

int WalkMain(int argc, char** argv) {
    if (argc < 6) {
        std::cerr << "usage: client_walk_bench walk <port> <v2c|v3> <root> <min-variables> "
                     "[--rss-every N]\n";
        return 2;
    }
    const int port = std::stoi(argv[2]);
    const test::Credentials credentials = CredentialsFor(argv[3]);
    const std::string root = argv[4];
    const long minVariables = std::stol(argv[5]);
    long rssEvery = 0;
    if (argc >= 8 && std::string(argv[6]) == "--rss-every") {
        rssEvery = std::stol(argv[7]);
    }

    std::string temp = (fs::temp_directory_path() / "snmpwex-walkbench-XXXXXX").string();
    if (::mkdtemp(temp.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string source = (OwnPath().parent_path() / "halvernsnmp.so").string();
    const std::string prefix = temp + "/";
    const std::u16string source16(source.begin(), source.end());
    const std::u16string prefix16(prefix.begin(), prefix.end());
    const std::int32_t started = InitSNMP(source16.c_str(), prefix16.c_str(), 100);
    if (started != 0) {
        std::cerr << "InitSNMP failed: " << started << "\n";
        return 1;
    }

    long total = 0;
    int walks = 0;
    int status = 0;
    {
        THalPropertyMap map;
        FillSettings(map, credentials, port);
        TSNMPNet net;
        net.DoConfig(*THalIP::Parse("127.0.0.1"), map);
        do {
            const long count = WalkOnce(net, root, stdout, rssEvery, total);
            ++walks;
            if (count == 0) {
                status = 1;
                break;
            }
        } while (total < minVariables);
    }
    std::fflush(stdout);
    std::fprintf(stderr, "variables %ld walks %d\n", total, walks);
    FreeSNMP();
    std::error_code ignored;
    fs::remove_all(temp, ignored);
    return status;
}

// The same walk with nothing but Net-SNMP single-session calls through the wrapper, over v2c:
// with aFresh one session per request (as the client does), otherwise one session for the
// whole walk (as snmpwalk does). The difference of the two is what a fresh session per
// request costs by itself, whatever the client around it does.
int RawWalkMain(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: client_walk_bench rawwalk <port> <fresh|shared>\n";
        return 2;
    }
    std::string peer = std::string("127.0.0.1:") + argv[2];
    const bool fresh = std::string(argv[3]) == "fresh";
    std::string temp = (fs::temp_directory_path() / "snmpwex-walkbench-XXXXXX").string();
    if (::mkdtemp(temp.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string source = (OwnPath().parent_path() / "halvernsnmp.so").string();
    const std::string prefix = temp + "/";
    const std::u16string source16(source.begin(), source.end());
    const std::u16string prefix16(prefix.begin(), prefix.end());
    if (InitSNMP(source16.c_str(), prefix16.c_str(), 100) != 0) {
        std::cerr << "InitSNMP failed\n";
        return 1;
    }
    const std::int32_t index = StartSession3(0, 0, 0);
    std::string community(test::kCommunity);
    oid name[MAX_OID_LEN] = {1};
    std::size_t nameLength = 1;
    void* handle = nullptr;
    long count = 0;
    int status = 0;
    for (;;) {
        if (handle == nullptr) {
            netsnmp_session session;
            std::memset(&session, 0, sizeof session);
            hsw_snmp_sess_init(index, &session);
            session.peername = peer.data();
            session.version = SNMP_VERSION_2c;
            session.community = reinterpret_cast<u_char*>(community.data());
            session.community_len = community.size();
            session.retries = 0;
            session.timeout = 5000000;
            handle = hsw_snmp_sess_open(index, &session);
            if (handle == nullptr) {
                status = 1;
                break;
            }
        }
        netsnmp_pdu* request = hsw_snmp_pdu_create(index, SNMP_MSG_GETNEXT);
        hsw_snmp_add_null_var(index, request, name, nameLength);
        netsnmp_pdu* response = nullptr;
        if (hsw_snmp_sess_synch_response(index, handle, request, &response) != 0 ||
            response == nullptr || response->variables == nullptr) {
            status = 1;
            break;
        }
        const netsnmp_variable_list* variable = response->variables;
        const bool end = variable->type == SNMP_ENDOFMIBVIEW || variable->name_length > MAX_OID_LEN;
        if (!end) {
            std::copy_n(variable->name, variable->name_length, name);
            nameLength = variable->name_length;
            std::string text;
            for (std::size_t i = 0; i < nameLength; ++i) {
                text += (i > 0 ? "." : "") + std::to_string(name[i]);
            }
            std::fprintf(stdout, "%s\n", text.c_str());
            ++count;
        }
        hsw_snmp_free_pdu(index, response);
        if (fresh) {
            hsw_snmp_sess_close(index, handle);
            handle = nullptr;
        }
        if (end) {
            break;
        }
    }
    if (handle != nullptr) {
        hsw_snmp_sess_close(index, handle);
    }
    std::fflush(stdout);
    std::fprintf(stderr, "variables %ld\n", count);
    EndSession(index);
    FreeSNMP();
    std::error_code ignored;
    fs::remove_all(temp, ignored);
    return status;
}

struct RunResult {
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time of the process
    long maxRssKb = 0;
    int exitCode = -1;
    std::string err;
    std::string outFile;
};

// Runs argv with the given extra environment, stdout to aOutFile, stderr captured.
RunResult RunTimed(const std::vector<std::string>& aArgv, const std::vector<std::string>& aEnv,
                   const std::string& aOutFile) {
    const std::string errFile = aOutFile + ".err";
    // Everything the child needs is prepared before the fork: after it, only exec follows.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('=') + 1);
        const bool replaced = std::any_of(
            aEnv.begin(), aEnv.end(), [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        if (!replaced) {
            environment.push_back(text);
        }
    }
    environment.insert(environment.end(), aEnv.begin(), aEnv.end());
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::vector<char*> args;
    std::vector<std::string> argv = aArgv;
    for (std::string& arg : argv) {
        args.push_back(arg.data());
    }
    args.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        const int out = ::open(aOutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0) {
            ::_exit(126);
        }
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execvpe(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    RunResult result;
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.maxRssKb = usage.ru_maxrss;
    result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream errIn(errFile);
    std::stringstream text;
    text << errIn.rdbuf();
    result.err = text.str();
    result.outFile = aOutFile;
    return result;
}

long CountLinesStartingWith(const std::string& aFile, const std::string& aPrefix) {
    std::ifstream in(aFile);
    std::string line;
    long count = 0;
    while (std::getline(in, line)) {
        if (line.rfind(aPrefix, 0) == 0) {
            ++count;
        }
    }
    return count;
}

long CountLinesContaining(const std::string& aFile, const std::string& aText) {
    std::ifstream in(aFile);
    std::string line;
    long count = 0;
    while (std::getline(in, line)) {
        if (line.find(aText) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

double Median(std::vector<double> aValues) {
    std::sort(aValues.begin(), aValues.end());
    const std::size_t n = aValues.size();
    return n % 2 == 1 ? aValues[n / 2] : (aValues[n / 2 - 1] + aValues[n / 2]) / 2;
}

long Max(const std::vector<long>& aValues) {
    return aValues.empty() ? 0 : *std::max_element(aValues.begin(), aValues.end());
}

int CompareMain(int argc, char** argv) {
    int runs = 7;
    std::vector<std::string> versions = {"v2c", "v3"};
    long memoryVariables = 10000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--runs") {
            runs = std::max(1, std::stoi(argv[i + 1]));
        } else if (option == "--versions") {
            versions.clear();
            std::stringstream list(argv[i + 1]);
            std::string item;
            while (std::getline(list, item, ',')) {
                versions.push_back(item);
            }
        } else if (option == "--memory-variables") {
            memoryVariables = std::stol(argv[i + 1]);
        } else {
            std::cerr << "unknown option " << option << "\n";
            return 2;
        }
    }

    test::SnmpAgent agent;
    const fs::path scratch = agent.folder() / "bench";
    fs::create_directories(scratch / "conf");
    fs::create_directories(scratch / "persist" / "cert_indexes");
    std::ofstream(scratch / "conf" / "snmp.conf") << "noPersistentLoad yes\nnoPersistentSave yes\n";
    // Both sides read no MIB files and no configuration of the machine.
    const std::vector<std::string> env = {"MIBS=", "SNMPCONFPATH=" + (scratch / "conf").string(),
                                          "SNMP_PERSISTENT_DIR=" + (scratch / "persist").string()};
    const std::string port = std::to_string(agent.port());
    const std::string self = OwnPath().string();
    const std::string root = "1";

    std::printf("agent on 127.0.0.1:%s, %d runs per side, whole tree below .%s\n", port.c_str(),
                runs, root.c_str());
    // "ratio" compares the medians; "pair" is the median of each round's ratio, which a machine
    // that gets slower or faster during the runs moves less.
    std::printf("%-4s %12s %12s %7s %7s %9s %9s %11s %11s %8s %8s\n", "ver", "client [s]",
                "snmpwalk [s]", "ratio", "pair", "vars", "vars(nw)", "client KB", "snmpwalk KB",
                "cpu cl", "cpu nw");
    int failures = 0;
    for (const std::string& version : versions) {
        const test::Credentials credentials = CredentialsFor(version);
        std::vector<std::string> walkArgs = {"snmpwalk", "-m", ""};
        for (const std::string& arg : credentials.toolArgs()) {
            walkArgs.push_back(arg);
        }
        walkArgs.insert(walkArgs.end(), {"-On", agent.peer(), "." + root});
        const std::vector<std::string> clientArgs = {self, "walk", port, version, root, "0"};

        std::vector<double> clientTimes, toolTimes, clientCpu, toolCpu;
        std::vector<long> clientRss, toolRss;
        long clientVars = 0, toolVars = 0;
        // One untimed round first, so both sides start with warm caches.
        for (int round = -1; round < runs; ++round) {
            // Alternate which side goes first, so neither always follows the other.
            for (int side = 0; side < 2; ++side) {
                const bool client = (side == 0) == (round % 2 == 0);
                const RunResult r =
                    client ? RunTimed(clientArgs, env, (scratch / "client.out").string())
                           : RunTimed(walkArgs, env, (scratch / "snmpwalk.out").string());
                if (r.exitCode != 0) {
                    std::fprintf(stderr, "%s run failed (%d): %s\n", client ? "client" : "snmpwalk",
                                 r.exitCode, r.err.c_str());
                    ++failures;
                }
                if (round < 0) {
                    continue;
                }
                if (client) {
                    clientTimes.push_back(r.seconds);
                    clientCpu.push_back(r.cpuSeconds);
                    clientRss.push_back(r.maxRssKb);
                    clientVars = CountLinesStartingWith(r.outFile, root + ".");
                } else {
                    toolTimes.push_back(r.seconds);
                    toolCpu.push_back(r.cpuSeconds);
                    toolRss.push_back(r.maxRssKb);
                    // snmpwalk shows the end of the MIB view as one more line.
                    toolVars = CountLinesStartingWith(r.outFile, "." + root + ".") -
                               CountLinesContaining(r.outFile, "No more variables left");
                }
            }
        }
        const double clientMedian = Median(clientTimes);
        const double toolMedian = Median(toolTimes);
        std::vector<double> pairRatios;
        for (std::size_t i = 0; i < clientTimes.size() && i < toolTimes.size(); ++i) {
            pairRatios.push_back(clientTimes[i] / toolTimes[i]);
        }
        std::printf("%-4s %12.4f %12.4f %7.3f %7.3f %9ld %9ld %11ld %11ld %8.3f %8.3f\n",
                    version.c_str(), clientMedian, toolMedian, clientMedian / toolMedian,
                    Median(pairRatios), clientVars, toolVars, Max(clientRss), Max(toolRss),
                    Median(clientCpu), Median(toolCpu));
        std::fflush(stdout);
    }

    {
        // What a fresh Net-SNMP session per request costs by itself (v2c, no client code).
        const std::vector<std::string> fresh = {self, "rawwalk", port, "fresh"};
        const std::vector<std::string> shared = {self, "rawwalk", port, "shared"};
        std::vector<double> freshTimes, sharedTimes;
        long freshVars = 0, sharedVars = 0;
        for (int round = -1; round < runs; ++round) {
            for (int side = 0; side < 2; ++side) {
                const bool isFresh = (side == 0) == (round % 2 == 0);
                const RunResult r =
                    RunTimed(isFresh ? fresh : shared, env, (scratch / "raw.out").string());
                if (r.exitCode != 0) {
                    std::fprintf(stderr, "raw walk failed (%d): %s\n", r.exitCode, r.err.c_str());
                    ++failures;
                }
                if (round < 0) {
                    continue;
                }
                (isFresh ? freshTimes : sharedTimes).push_back(r.seconds);
                (isFresh ? freshVars : sharedVars) = CountLinesStartingWith(r.outFile, root + ".");
            }
        }
        std::printf(
            "net-snmp alone, v2c: session per request %.4f s, one session %.4f s, ratio %.3f "
            "(%ld / %ld variables)\n",
            Median(freshTimes), Median(sharedTimes), Median(freshTimes) / Median(sharedTimes),
            freshVars, sharedVars);
        std::fflush(stdout);
    }

    if (memoryVariables > 0) {
        for (const std::string& version : versions) {
            const long every = std::max(1L, memoryVariables / 10);
            const RunResult r =
                RunTimed({self, "walk", port, version, root, std::to_string(memoryVariables),
                          "--rss-every", std::to_string(every)},
                         env, (scratch / "memory.out").string());
            std::printf("memory %s: %.2f s, peak RSS %ld KB; resident KB after n variables:",
                        version.c_str(), r.seconds, r.maxRssKb);
            std::istringstream lines(r.err);
            std::string line;
            while (std::getline(lines, line)) {
                long n = 0, kb = 0;
                if (std::sscanf(line.c_str(), "rss %ld %ld", &n, &kb) == 2) {
                    std::printf(" %ld:%ld", n, kb);
                } else if (line.rfind("variables ", 0) == 0) {
                    std::printf(" (%s)", line.c_str());
                }
            }
            std::printf("\n");
            if (r.exitCode != 0) {
                std::fprintf(stderr, "memory run failed (%d): %s\n", r.exitCode, r.err.c_str());
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc >= 2 && std::string(argv[1]) == "walk") {
            return WalkMain(argc, argv);
        }
        if (argc >= 2 && std::string(argv[1]) == "rawwalk") {
            return RawWalkMain(argc, argv);
        }
        return CompareMain(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "client_walk_bench: " << e.what() << "\n";
        return 1;
    }
}
