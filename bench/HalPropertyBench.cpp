// Cost per call of the property map's hot paths: looking a setting up and reading it as an
// integer (what the SNMP client does for every setting), and storing a text value.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "framework/HalProperty.h"

using namespace snmpwex;

namespace {

// A map shaped like the settings of one test: about thirty entries.
void FillSettings(THalPropertyMap& aMap) {
    const std::vector<std::string> keys = {
        "host",        "hostv6",         "snmpport",     "timeout",     "snmpversion",
        "community",   "snmpuser",       "snmpauthpass", "snmpencpass", "snmpauthmode",
        "snmpencmode", "snmpcontext",    "oid",          "snmptype",    "lastmsg",
        "ipversion",   "logfile",        "usesingleget", "retrysnmp",   "reload",
        "datatype",    "checkfailed",    "lastvalue",    "lastuptime",  "uptimecount",
        "signed",      "forcecounter32", "interval",     "sensorid",    "deviceid"};
    for (std::size_t i = 0; i < keys.size(); ++i)
        aMap.GetItem(keys[i]).SetAsInteger(static_cast<std::int64_t>(i) * 37);
    aMap.GetItem("snmpport").SetAsString("161");
}

void BM_GetItemAsInteger(benchmark::State& state) {
    THalPropertyMap map;
    FillSettings(map);
    for (auto _ : state) {
        std::int64_t v = map.GetItem("SnmpPort").AsInteger();
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetItemAsInteger);

void BM_SetAsString(benchmark::State& state) {
    THalPropertyMap map;
    FillSettings(map);
    THalProperty& prop = map.GetItem("oid");
    const std::string values[2] = {"1.3.6.1.2.1.1.3.0", "1.3.6.1.2.1.25.1.1.0"};
    std::size_t i = 0;
    for (auto _ : state) {
        prop.SetAsString(values[i++ & 1]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetAsString);

// The same store including the key lookup, as callers usually write it.
void BM_GetItemSetAsString(benchmark::State& state) {
    THalPropertyMap map;
    FillSettings(map);
    const std::string values[2] = {"1.3.6.1.2.1.1.3.0", "1.3.6.1.2.1.25.1.1.0"};
    std::size_t i = 0;
    for (auto _ : state) {
        map.GetItem("oid").SetAsString(values[i++ & 1]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetItemSetAsString);

}  // namespace

BENCHMARK_MAIN();
