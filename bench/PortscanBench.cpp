// The interface scan of a simulated device with N interfaces (64-bit counters, an alias on
// every interface): wall time and SNMP requests per interface. Both must stay flat as N grows
// (the scan is linear: no step re-reads the table per interface). The second argument reads
// the tables ahead with GETBULK of 25 variables (the window's "Walk with GetBulk", the command
// line's --bulk); BulkWalkTool is one run of Net-SNMP's snmpbulkwalk with the same 25
// variables per request over 1.3.6.1.2.1 of the same device, which holds the system group,
// ifTable and ifXTable: every column the scan reads, and the few more of the system group.
//
//   portscan_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "checks/QorCheckPortscan.h"
#include "framework/QorMessages.h"
#include "snmpclient/SnmpLibraryStartup.h"
#include "tests/support/Process.h"
#include "tests/support/SimulatedDevice.h"

namespace fs = std::filesystem;
using namespace snmpwex;
using namespace snmpwex::test;

namespace {

constexpr int kRepetitions = 25;

void FillDevice(SimulatedDevice& aDevice, std::size_t aCount) {
    aDevice.setSystem();
    auto interfaces = SimulatedDevice::makeInterfaces(aCount);
    for (auto& i : interfaces) {
        i.withAlias("uplink " + std::to_string(i.index));
    }
    aDevice.addInterfaces(interfaces);
}

void ScanInterfaces(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const bool bulk = state.range(1) != 0;
    SimulatedDevice device;
    FillDevice(device, count);
    DeviceOptions options;
    options.answerDelay = std::chrono::microseconds(state.range(2));
    device.setOptions(options);

    std::size_t requests = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        THalPropertyMap settings;
        settings["host"].SetAsString("127.0.0.1");
        settings["snmpport"].SetAsInteger(device.port());
        settings["timeout"].SetAsInteger(1);
        settings["snmpversion"].SetAsString("V2");
        settings["snmpcommv2"].SetAsString("bench");
        settings["scanbulk"].SetAsBoolean(bulk);
        settings["scanbulkrepetitions"].SetAsInteger(kRepetitions);
        const std::size_t before = device.requestCount();
        TQorCheckPortscan scan;
        TQorMetaCheckResultMessage message;
        scan.MetaWork(settings, message);
        requests += device.requestCount() - before;
        if (message.ErrorCode() != 0) {
            state.SkipWithError(("scan failed: " + message.Msg()).c_str());
            return;
        }
        rows = static_cast<std::size_t>(message.Data().GetItem("metaresult").RowCount());
    }
    if (rows != count) {
        state.SkipWithError("the scan did not list every interface");
        return;
    }
    const double scans = static_cast<double>(state.iterations());
    const double perInterface = scans * static_cast<double>(count);
    state.counters["interfaces"] = static_cast<double>(count);
    state.counters["requests_per_interface"] = static_cast<double>(requests) / perInterface;
    // Wall time of one interface: the scans' time divided by the interfaces scanned.
    state.counters["time_per_interface"] =
        benchmark::Counter(perInterface, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// rtt_us: every answer of the device waits this long, as over a network path with this round-trip
// time; 0 is loopback, where the scan's own work per interface weighs as much as its requests.
BENCHMARK(ScanInterfaces)
    ->ArgNames({"interfaces", "bulk", "rtt_us"})
    ->Args({50, 0, 0})
    ->Args({500, 0, 0})
    ->Args({50, 1, 0})
    ->Args({500, 1, 0})
    ->Args({500, 0, 1000})
    ->Args({500, 1, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BulkWalkTool(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    SimulatedDevice device;
    FillDevice(device, count);
    std::size_t requests = 0;
    for (auto _ : state) {
        const std::size_t before = device.requestCount();
        const ProcessResult walk =
            runProcess({"snmpbulkwalk", "-m", "", "-v2c", "-c", "bench", "-On", "-t", "2", "-r",
                        "0", "-Cr" + std::to_string(kRepetitions), device.peer(), "1.3.6.1.2.1"},
                       {"MIBS="}, std::chrono::minutes(5));
        requests += device.requestCount() - before;
        if (!walk.ok()) {
            state.SkipWithError(("snmpbulkwalk failed: " + walk.err).c_str());
            return;
        }
    }
    const double perInterface =
        static_cast<double>(state.iterations()) * static_cast<double>(count);
    state.counters["interfaces"] = static_cast<double>(count);
    state.counters["requests_per_interface"] = static_cast<double>(requests) / perInterface;
    state.counters["time_per_interface"] =
        benchmark::Counter(perInterface, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BulkWalkTool)
    ->ArgNames({"interfaces"})
    ->Arg(50)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    std::string root = (fs::temp_directory_path() / "snmpwex-portscan-bench-XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr) {
        return 1;
    }
    TSNMPLibraryLocations locations;
    locations.dataFolder = fs::path(root) / "data";
    locations.persistFolder = fs::path(root) / "persist";
    locations.source = fs::read_symlink("/proc/self/exe").parent_path() / "halvernsnmp.so";
    fs::create_directories(locations.dataFolder);
    fs::create_directories(locations.persistFolder);
    int status = 1;
    if (StartSNMPLibrary(locations) == 0) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        status = 0;
    }
    StopSNMPLibrary();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return status;
}
