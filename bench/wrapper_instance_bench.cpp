// Cost of one Net-SNMP library copy in the wrapper's pool: the time to create one (copy the
// file, load it, start Net-SNMP in it), the time to reload one, and the resident memory of
// ten loaded copies.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "wrapper/HalvernSNMPWrapper.h"

namespace fs = std::filesystem;

namespace {

std::u16string u16(const std::string& text) {
    return {text.begin(), text.end()};
}

std::string snmpLibrary() {
    return (fs::read_symlink("/proc/self/exe").parent_path() / "halvernsnmp.so").string();
}

// Resident set size of this process in KiB.
long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long value = 0;
            status >> value;
            return value;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

class Pool {
  public:
    Pool() {
        std::string pattern = (fs::temp_directory_path() / "hswbench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp");
        }
        folder = pattern;
        start();
    }
    ~Pool() {
        FreeSNMP();
        fs::remove_all(folder);
    }
    void start() {
        if (InitSNMP(u16(snmpLibrary()).c_str(), u16(folder.string() + "/").c_str(), 100) != 0) {
            throw std::runtime_error("InitSNMP failed");
        }
    }
    void restart() {
        FreeSNMP();
        fs::remove_all(folder);
        fs::create_directory(folder);
        start();
    }
    fs::path folder;
};

// One new copy per iteration (each with a security id of its own, so none is reused). The
// pool is renewed every 20 copies outside the timing to keep the process small.
void BM_CreateInstance(benchmark::State& state) {
    Pool pool;
    int32_t securityid = 1;
    for (auto _ : state) {
        const int32_t index = StartSession3(true, false, securityid++);
        if (index <= 0) {
            state.SkipWithError("no instance");
            break;
        }
        if (securityid % 20 == 0) {
            state.PauseTiming();
            pool.restart();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_CreateInstance)->Unit(benchmark::kMillisecond)->Iterations(200);

// Shutting a free copy down, unloading it and loading it again.
void BM_ReloadInstance(benchmark::State& state) {
    Pool pool;
    const int32_t index = StartSession3(true, false, 1);
    EndSession(index);
    for (auto _ : state) {
        if (StartSession3(true, true, 1) != index) {
            state.SkipWithError("reload handed out another instance");
            break;
        }
        EndSession(index);
    }
}
BENCHMARK(BM_ReloadInstance)->Unit(benchmark::kMillisecond)->Iterations(200);

// Resident memory: before the pool, with instance 0, and with ten loaded copies.
void BM_MemoryOfTenInstances(benchmark::State& state) {
    for (auto _ : state) {
        const long before = residentKiB();
        Pool pool;
        const long one = residentKiB();
        for (int i = 1; i < 10; ++i) {
            benchmark::DoNotOptimize(StartSession3(true, false, i));
        }
        const long ten = residentKiB();
        state.counters["rss_before_KiB"] = static_cast<double>(before);
        state.counters["first_instance_KiB"] = static_cast<double>(one - before);
        state.counters["ten_instances_KiB"] = static_cast<double>(ten - before);
        state.counters["per_further_instance_KiB"] = static_cast<double>(ten - one) / 9.0;
    }
}
BENCHMARK(BM_MemoryOfTenInstances)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
