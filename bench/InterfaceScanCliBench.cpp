// "snmpwex-cli interfaces" against a simulated device with 500 interfaces (64-bit counters, an
// alias on every interface): wall time of the whole program and SNMP requests per interface,
// next to the wall time snmpbulkwalk needs to read the same tables in one run (one walk of
// 1.3.6.1.2.1, which on this device holds the system group, ifTable and ifXTable: every column
// the scan reads, and a few more), with the same 25 variables per request as --bulk. The whole
// program is timed: the scan, the interface table and the counter test of every interface (two
// single reads each, which GETBULK does not change); portscan_bench times the scan alone.
//
//   interface_scan_cli_bench [--interfaces N] [--runs R] [--cli PATH]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/SimulatedDevice.h"

#ifndef SNMPWEX_CLI_PATH
#error "SNMPWEX_CLI_PATH must name the snmpwex-cli program"
#endif

namespace fs = std::filesystem;
using namespace snmpwex::test;
using Clock = std::chrono::steady_clock;

namespace {

// The community is set on the simulated device and passed on both client command lines, so the
// device, snmpwex-cli and snmpbulkwalk all use the same one.
constexpr const char* kCommunity = "bench";

// Sorts a copy and takes the element at index size/2, so an even count gives the upper of the two
// middle values: {3, 1, 2, 4} sorts to {1, 2, 3, 4} and gives 3. The vector must not be empty; it
// never is when results are printed, because runs is at least 1 and every round completed.
double Median(std::vector<double> aValues) {
    std::sort(aValues.begin(), aValues.end());
    return aValues[aValues.size() / 2];
}

// Counts the lines that begin with aPrefix. Each line ends at the next newline or at the end of
// the text. A last line shorter than the prefix never matches. A trailing newline adds no empty
// line. For example, "Test a\nx\nTest b" with "Test " gives 2.
std::size_t CountLines(const std::string& aText, const std::string& aPrefix) {
    std::size_t count = 0;
    std::size_t start = 0;
    while (start < aText.size()) {
        std::size_t end = aText.find('\n', start);
        if (end == std::string::npos) {
            end = aText.size();
        }
        if (aText.compare(start, aPrefix.size(), aPrefix) == 0) {
            ++count;
        }
        start = end + 1;
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t interfaces = 500;
    int runs = 3;
    std::string cli = SNMPWEX_CLI_PATH;
    // Arguments are read as option and value pairs. Unknown options are skipped together with
    // their value, and a last option with no value is ignored. A value that is not a number makes
    // std::stoul or std::stoi throw.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--interfaces") == 0) {
            interfaces = static_cast<std::size_t>(std::stoul(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--runs") == 0) {
            // Clamped to at least 1 so that every vector has a median.
            runs = std::max(1, std::stoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--cli") == 0) {
            cli = argv[i + 1];
        }
    }

    // The device holds the system group and N interfaces, each with the alias "uplink <index>".
    SimulatedDevice device;
    device.setSystem();
    auto table = SimulatedDevice::makeInterfaces(interfaces);
    for (auto& i : table) {
        i.withAlias("uplink " + std::to_string(i.index));
    }
    device.addInterfaces(table);
    DeviceOptions options;
    options.community = kCommunity;
    device.setOptions(options);

    std::string data = (fs::temp_directory_path() / "snmpwex-scan-cli-bench-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so after this call data names the folder that
    // was created.
    if (mkdtemp(data.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    // Every child process gets APPDATA set to this fresh folder, which is deleted once all runs
    // are done.
    const std::vector<std::string> env{"APPDATA=" + data};
    const std::string port = std::to_string(device.port());

    std::vector<double> cliSeconds;
    std::vector<double> bulkSeconds;
    std::vector<double> walkSeconds;
    std::size_t cliRequests = 0;
    std::size_t bulkRequests = 0;
    std::size_t walkRequests = 0;
    int status = 0;
    // Runs snmpwex-cli once and appends its wall time. The request count is the device's counter
    // before and after the run, and it is overwritten on each call, so the count printed is the
    // last run's, not a median.
    const auto runCli = [&](bool aBulk, std::vector<double>& aSeconds, std::size_t& aRequests) {
        std::vector<std::string> args{cli,        "--host",    "127.0.0.1", "--port",
                                      port,       "--version", "2c",        "--community",
                                      kCommunity, "--timeout", "2",         "interfaces"};
        if (aBulk) {
            // Inserted before the last argument, so "interfaces" stays the final word and the
            // option comes before it.
            args.insert(args.end() - 1, "--bulk=25");
        }
        const std::size_t before = device.requestCount();
        const auto start = Clock::now();
        const ProcessResult scan = runProcess(args, env, std::chrono::minutes(10));
        aSeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        aRequests = device.requestCount() - before;
        const std::size_t tested = CountLines(scan.out, "Test ");
        // A run succeeds only if the process succeeded and printed exactly one "Test " line per
        // interface.
        if (!scan.ok() || tested != interfaces) {
            std::fprintf(stderr, "snmpwex-cli failed (exit %d, %zu interfaces tested): %s\n",
                         scan.exitCode, tested, scan.err.c_str());
            status = 1;
        }
    };
    // Each round runs the plain scan, then the --bulk scan, then snmpbulkwalk. The first failure
    // ends all rounds.
    for (int run = 0; run < runs && status == 0; ++run) {
        runCli(false, cliSeconds, cliRequests);
        if (status != 0) {
            break;
        }
        runCli(true, bulkSeconds, bulkRequests);
        if (status != 0) {
            break;
        }

        const std::size_t before = device.requestCount();
        const auto start = Clock::now();
        // -m "" loads no MIB files, -On prints numeric OIDs, -t 2 -r 0 give a 2 second timeout
        // with no retry, and -Cr25 asks for 25 repetitions per GETBULK, matching --bulk=25.
        const ProcessResult walk =
            runProcess({"snmpbulkwalk", "-m", "", "-v2c", "-c", kCommunity, "-On", "-t", "2", "-r",
                        "0", "-Cr25", "udp:127.0.0.1:" + port, "1.3.6.1.2.1"},
                       env, std::chrono::minutes(10));
        walkSeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        walkRequests = device.requestCount() - before;
        // The walk must print at least one line per interface under this numeric prefix.
        if (!walk.ok() || CountLines(walk.out, ".1.3.6.1.2.1.31.1.1.1.18.") < interfaces) {
            std::fprintf(stderr, "snmpbulkwalk failed (exit %d): %s\n", walk.exitCode,
                         walk.err.c_str());
            status = 1;
        }
    }
    // The error_code overload keeps a failed removal from throwing. Cleanup runs before the status
    // check, so the folder is removed after a failure too.
    std::error_code ignored;
    fs::remove_all(data, ignored);
    if (status != 0) {
        return status;
    }

    // Medians over all rounds. A ratio above 1 means the left side is slower: a median of 2.0 s
    // for the scan against 0.5 s for snmpbulkwalk prints 4.0.
    const double cli_s = Median(cliSeconds);
    const double bulk_s = Median(bulkSeconds);
    const double walk_s = Median(walkSeconds);
    const double n = static_cast<double>(interfaces);
    std::printf("interfaces                                  %zu\n", interfaces);
    std::printf("runs (median reported)                      %d\n", runs);
    std::printf("snmpwex-cli interfaces: wall time           %.3f s (%.2f ms per interface)\n",
                cli_s, cli_s * 1000.0 / n);
    std::printf("snmpwex-cli interfaces: requests            %zu (%.2f per interface)\n",
                cliRequests, static_cast<double>(cliRequests) / n);
    std::printf("snmpwex-cli --bulk=25 interfaces: wall time %.3f s (%.2f ms per interface)\n",
                bulk_s, bulk_s * 1000.0 / n);
    std::printf("snmpwex-cli --bulk=25 interfaces: requests  %zu (%.2f per interface)\n",
                bulkRequests, static_cast<double>(bulkRequests) / n);
    std::printf("snmpbulkwalk -Cr25 1.3.6.1.2.1: wall time   %.3f s\n", walk_s);
    std::printf("snmpbulkwalk -Cr25 1.3.6.1.2.1: requests    %zu (%.2f per interface)\n",
                walkRequests, static_cast<double>(walkRequests) / n);
    std::printf("ratio (interfaces / snmpbulkwalk)           %.1f\n", cli_s / walk_s);
    std::printf("ratio (interfaces --bulk / snmpbulkwalk)    %.1f\n", bulk_s / walk_s);
    std::printf("ratio (interfaces / interfaces --bulk)      %.1f\n", cli_s / bulk_s);
    return 0;
}
