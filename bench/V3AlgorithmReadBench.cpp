// Cost of one SNMPv3 read under SHA-512 authentication with AES-256 privacy next to SHA with
// AES (128 bit), against the test agent, in the same run.
//
//   v3_algorithm_read_bench [--runs N] [--reads N]
//
// Starts the test agent (tests/support/SnmpAgent, which has a user for every algorithm pair),
// then measures, alternating the pairs round by round:
//   process   one snmpwex-cli process reading sysName: program and library start, key
//             derivation from both pass phrases (a megabyte of hashing each), engine
//             discovery, the read, library stop (--runs rounds);
//   first     the first read of a fresh client in this process with the key and engine caches
//             emptied before it: key derivation, engine discovery and the read (--runs
//             rounds);
//   warm      each further read of one client, keys cached: session open with key
//             localisation, the authenticated and encrypted exchange, session close
//             (--reads reads per pair).
// Prints the median of each and the ratio SHA-512/AES-256 : SHA/AES.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "framework/HalIP.h"
#include "framework/HalProperty.h"
#include "snmpclient/SNMPNet.h"
#include "snmpclient/SNMPSessionCache.h"
#include "tests/support/Process.h"
#include "tests/support/SnmpAgent.h"
#include "wrapper/HalvernSNMPWrapper.h"

namespace test = snmpwex::test;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kSysNameOid = "1.3.6.1.2.1.1.5.0";

struct Pair {
    const char* name;
    test::AuthProtocol auth;
    test::PrivProtocol priv;
    const char* cliAuth;
    const char* cliPriv;
    const char* authMode;
    const char* encMode;
};

const Pair kPairs[] = {
    {"SHA/AES", test::AuthProtocol::SHA, test::PrivProtocol::AES, "sha", "aes", "authpHMACSHA96",
     "AESPrivProtocol"},
    {"SHA-512/AES-256", test::AuthProtocol::SHA512, test::PrivProtocol::AES256, "sha512", "aes256",
     "authpHMAC384SHA512", "AES256PrivProtocol"},
};

double Median(std::vector<double> aValues) {
    if (aValues.empty()) {
        return 0;
    }
    std::sort(aValues.begin(), aValues.end());
    const std::size_t mid = aValues.size() / 2;
    return aValues.size() % 2 == 1 ? aValues[mid] : (aValues[mid - 1] + aValues[mid]) / 2;
}

double MillisecondsSince(Clock::time_point aStart) {
    return std::chrono::duration<double, std::milli>(Clock::now() - aStart).count();
}

double ProcessRead(const test::SnmpAgent& aAgent, const Pair& aPair, const fs::path& aData) {
    const test::V3User& user = test::algorithmUser(aPair.auth, aPair.priv);
    const auto start = Clock::now();
    const test::ProcessResult r = test::runProcess(
        {SNMPWEX_CLI_PATH, "--host", "127.0.0.1", "--port", std::to_string(aAgent.port()),
         "--version", "3", "--user", std::string(user.name), "--auth", aPair.cliAuth, "--priv",
         aPair.cliPriv, "get", kSysNameOid},
        {"SNMPWEX_AUTH_PASS=" + std::string(user.authPass),
         "SNMPWEX_PRIV_PASS=" + std::string(user.privPass), "APPDATA=" + aData.string()},
        std::chrono::seconds(30));
    const double ms = MillisecondsSince(start);
    if (!r.ok() || r.out.find(std::string(test::kSysName)) == std::string::npos) {
        std::cerr << aPair.name << ": snmpwex-cli did not read sysName:\n" << r.out << r.err;
        std::exit(1);
    }
    return ms;
}

std::unique_ptr<snmpwex::TSNMPNet> MakeClient(const test::SnmpAgent& aAgent, const Pair& aPair) {
    const test::V3User& user = test::algorithmUser(aPair.auth, aPair.priv);
    snmpwex::THalPropertyMap map;
    map["snmpport"].SetAsInteger(aAgent.port());
    map["timeout"].SetAsInteger(2);
    map["snmpversion"].SetAsString("V3");
    map["snmpv3boot"].SetAsInteger(1);
    map["snmpuser"].SetAsString(std::string(user.name));
    map["snmpauthpass"].SetAsString(std::string(user.authPass));
    map["snmpauthmode"].SetAsString(aPair.authMode);
    map["snmpencmode"].SetAsString(aPair.encMode);
    map["snmpencpass"].SetAsString(std::string(user.privPass));
    auto net = std::make_unique<snmpwex::TSNMPNet>();
    net->DoConfig(*snmpwex::THalIP::Parse("127.0.0.1"), map);
    return net;
}

double TimedRead(snmpwex::TSNMPNet& aNet, const Pair& aPair) {
    std::string value;
    const auto start = Clock::now();
    const std::int32_t result = aNet.Get(kSysNameOid, value, false);
    const double ms = MillisecondsSince(start);
    if (result != 0 || value != test::kSysName) {
        std::cerr << aPair.name << ": read failed with " << result << " (" << value << ")\n";
        std::exit(1);
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 11;
    int reads = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--runs") {
            runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (option == "--reads") {
            reads = std::max(1, std::atoi(argv[i + 1]));
        } else {
            std::cerr << "usage: v3_algorithm_read_bench [--runs N] [--reads N]\n";
            return 2;
        }
    }

    test::SnmpAgent agent;
    std::string temp = (fs::temp_directory_path() / "snmpwex-v3bench-XXXXXX").string();
    if (::mkdtemp(temp.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = temp;

    constexpr std::size_t kPairCount = std::size(kPairs);
    std::vector<double> process[kPairCount];
    for (int run = 0; run < runs; ++run) {
        for (std::size_t k = 0; k < kPairCount; ++k) {
            // Alternate which pair goes first, so neither always follows the other.
            const std::size_t p = (run % 2 == 0) ? k : kPairCount - 1 - k;
            process[p].push_back(ProcessRead(agent, kPairs[p], folder / "cli"));
        }
    }

    const std::string source =
        (fs::read_symlink("/proc/self/exe").parent_path() / "halvernsnmp.so").string();
    const std::string prefix = (folder / "lib").string() + "/";
    fs::create_directories(prefix);
    const std::u16string source16(source.begin(), source.end());
    const std::u16string prefix16(prefix.begin(), prefix.end());
    if (InitSNMP(source16.c_str(), prefix16.c_str(), 100) != 0) {
        std::cerr << "InitSNMP failed\n";
        return 1;
    }
    std::vector<double> first[kPairCount];
    std::vector<double> warm[kPairCount];
    for (int run = 0; run < runs; ++run) {
        for (std::size_t k = 0; k < kPairCount; ++k) {
            const std::size_t p = (run % 2 == 0) ? k : kPairCount - 1 - k;
            snmpwex::ClearSessionCaches();
            first[p].push_back(TimedRead(*MakeClient(agent, kPairs[p]), kPairs[p]));
        }
    }
    {
        std::unique_ptr<snmpwex::TSNMPNet> nets[kPairCount];
        for (std::size_t p = 0; p < kPairCount; ++p) {
            nets[p] = MakeClient(agent, kPairs[p]);
            TimedRead(*nets[p], kPairs[p]);
        }
        for (int read = 0; read < reads; ++read) {
            for (std::size_t k = 0; k < kPairCount; ++k) {
                const std::size_t p = (read % 2 == 0) ? k : kPairCount - 1 - k;
                warm[p].push_back(TimedRead(*nets[p], kPairs[p]));
            }
        }
    }
    FreeSNMP();
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    std::printf("%-16s %14s %12s %14s\n", "pair", "process ms", "first ms", "warm read ms");
    for (std::size_t p = 0; p < kPairCount; ++p) {
        std::printf("%-16s %14.2f %12.2f %14.3f\n", kPairs[p].name, Median(process[p]),
                    Median(first[p]), Median(warm[p]));
    }
    std::printf("ratio %s : %s   process %.2f   first %.2f   warm %.2f\n", kPairs[1].name,
                kPairs[0].name, Median(process[1]) / Median(process[0]),
                Median(first[1]) / Median(first[0]), Median(warm[1]) / Median(warm[0]));
    std::printf("(medians of %d processes, %d first reads and %d warm reads per pair)\n", runs,
                runs, reads);
    return 0;
}
