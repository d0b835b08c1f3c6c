// Cost of reading and writing OID library files, per entry, and of the duplicate rule of
// add. Loading must grow linearly with the number of entries: compare the per-entry figures
// of the different sizes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "oidlib/OidFile.h"

namespace {

using namespace snmpwex;

// Builds entry i deterministically. Two of every three entries (i % 3 != 0) are table entries
// under 9999, grouped fifty to a block by i / 50. The rest are direct entries under 8888.i.0. For
// example, i = 51 gives "Group0|Minor1|Entry51" with OID 1.3.6.1.4.1.9999.1.1.1. Both the name and
// the OID depend on i, so no two values of i share either.
std::unique_ptr<TOidData> MakeEntry(int i) {
    auto e = std::make_unique<TOidData>();
    const bool table = i % 3 != 0;
    e->name = "Group" + std::to_string(i % 17) + "|Minor" + std::to_string(i % 5) + "|Entry" +
              std::to_string(i);
    e->oid = table ? "1.3.6.1.4.1.9999." + std::to_string(i / 50) + ".1." + std::to_string(i % 50)
                   : "1.3.6.1.4.1.8888." + std::to_string(i) + ".0";
    e->kind = table ? mkTable : mkDirect;
    e->units = "units";
    e->indicator = "indicator text";
    e->unittype = sutCount;
    e->description = "A description of some length for entry " + std::to_string(i);
    e->datatype = "ASN_COUNTER";
    e->setUnitSource("Count");
    e->originalLabel = "label" + std::to_string(i);
    // Every tenth entry, including i = 0, also carries options and invalid values.
    if (i % 10 == 0) {
        e->setOptions("LimitMaxError=90|LimitMinError=1");
        e->setInvalidValues("0|-1");
    }
    return e;
}

// Adds entries 0 to n-1 in order, so each entry is distinct.
void Fill(TOidFile& lib, int n) {
    for (int i = 0; i < n; ++i)
        lib.add(MakeEntry(i));
}

// The process id keeps concurrent benchmark runs apart, and aName keeps the load and save files
// and each size apart.
std::string TempPath(const std::string& aName) {
    return (std::filesystem::temp_directory_path() /
            ("oidfile-bench-" + std::to_string(::getpid()) + "-" + aName))
        .string();
}

void BM_LoadLibrary(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = TempPath("load-" + std::to_string(n) + ".oidlib");
    {
        TOidFile lib;
        Fill(lib, n);
        lib.savetofile(path);
    }
    for (auto _ : state) {
        TOidFile lib;
        lib.LoadFromFile(path);
        benchmark::DoNotOptimize(lib.count());
    }
    // File size divided by n, reported next to the load time.
    state.counters["bytes_per_entry"] =
        static_cast<double>(std::filesystem::file_size(path)) / static_cast<double>(n);
    state.SetItemsProcessed(state.iterations() * n);
    std::filesystem::remove(path);
}

void BM_SaveLibrary(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = TempPath("save-" + std::to_string(n) + ".oidlib");
    TOidFile lib;
    Fill(lib, n);
    // Each iteration rewrites the same path with the same n entries.
    for (auto _ : state)
        lib.savetofile(path);
    state.SetItemsProcessed(state.iterations() * n);
    std::filesystem::remove(path);
}

// Every entry added twice: the second add of each replaces the first.
void BM_AddWithDuplicates(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Building the 2n entries and destroying them afterwards are left out of the timing, so
        // only the add calls are measured.
        state.PauseTiming();
        std::vector<std::unique_ptr<TOidData>> items;
        items.reserve(static_cast<std::size_t>(2 * n));
        for (int i = 0; i < n; ++i)
            items.push_back(MakeEntry(i));
        for (int i = 0; i < n; ++i)
            items.push_back(MakeEntry(i));
        TOidFile lib;
        state.ResumeTiming();
        for (auto& e : items)
            lib.add(std::move(e));
        benchmark::DoNotOptimize(lib.count());
        state.PauseTiming();
        items.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2 * n);
}

// The rows the window writes and the scan reads back.
void BM_PropRowsRoundTrip(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TOidFile lib;
    Fill(lib, n);
    THalProperty rows;
    // The rows are sized once, outside the loop: n rows of getTransferSize() - 1 columns. Each
    // iteration writes the library into them and reads them back into a fresh TOidFile.
    rows.AddColumns(TOidData::getTransferSize() - 1);
    for (int i = 0; i < n; ++i)
        rows.AddRow();
    for (auto _ : state) {
        lib.saveToPropRows(rows);
        TOidFile back;
        back.loadFromPropRows(rows);
        benchmark::DoNotOptimize(back.count());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The load, save and add benchmarks use the same three sizes, so per-entry figures can be compared
// across sizes. The round trip goes only up to 10000 entries.
BENCHMARK(BM_LoadLibrary)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveLibrary)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddWithDuplicates)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropRowsRoundTrip)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
