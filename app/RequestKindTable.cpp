/*
 * Holds one entry per request kind, tying together its command-line word, argument kind, window
 * label, stored number, runner function and help text, plus the settings member that holds its
 * argument. RequestKindTable exposes the whole list, and the lookup functions search it linearly
 * by kind, by word or by stored number.
 */
#include "app/RequestKindTable.h"

#include <array>

#include "app/RunnerSettings.h"

namespace snmpwex {

namespace {

using enum TRequestArgument;
using S = TRunnerSettings;

// clang-format off
const std::array kRequestKinds{
    TRequestKindEntry{TRequestKind::rkUptime, "uptime", argNone,
        "Read Device Uptime", 4, RunSingleReadRequest,
        "read the device uptime (sysUpTime and hrSystemUptime)"},
    TRequestKindEntry{TRequestKind::rkCounter32, "counter32", argInterfaceIndex,
        "32-bit Traffic Counter:", 1, RunSingleReadRequest,
        "read the 32-bit in/out traffic counters of interface INDEX (or its name)", &S::counter32Index},
    TRequestKindEntry{TRequestKind::rkCounter64, "counter64", argInterfaceIndex,
        "64-bit Traffic Counter:", 2, RunSingleReadRequest,
        "read the 64-bit in/out traffic counters of interface INDEX (or its name)", &S::counter64Index},
    TRequestKindEntry{TRequestKind::rkScanInterfaces, "interfaces", argNone,
        "Scan Interfaces", 5, RunInterfaceScanRequest,
        "scan the standard interfaces and read their counters"},
    TRequestKindEntry{TRequestKind::rkCustomOid, "get", argOid,
        "Custom OID:", 3, RunSingleReadRequest,
        "read one OID, shown as chosen by --read-as", nullptr, &S::customOid},
    TRequestKindEntry{TRequestKind::rkWalk, "walk", argOid,
        "Walk:", 7, RunWalkRequest,
        "list every variable below OID", nullptr, &S::walkOid},
    TRequestKindEntry{TRequestKind::rkOidLib, "oidlib", argFile,
        "Scan OIDLIB:", 6, RunOidLibScanRequest,
        "scan the entries of an OID library file against the device", nullptr, &S::oidLibFile,
        "OIDLIBs (*.oidlib)"},
    TRequestKindEntry{TRequestKind::rkScript, "script", argFile,
        "Scan Script:", 8, RunScriptRequest,
        "run a script file of requests", nullptr, &S::scriptFile,
        "Wexbench Script  (*.txt)", "txt"},
    TRequestKindEntry{TRequestKind::rkMultigetTest, "multiget", argInterfaceIndex,
        "Multiget Test:", 9, RunMultigetTestRequest,
        "read the counters of interface INDEX (or its name) in several request layouts", &S::multigetIndex},
    TRequestKindEntry{TRequestKind::rkDiagnoseV3, "diagnose", argNone,
        "Diagnose SNMPv3", 10, RunDiagnoseRequest,
        "try the SNMPv3 settings step by step and name the one to fix"},
};
// clang-format on

}  // namespace

std::span<const TRequestKindEntry> RequestKindTable() {
    return kRequestKinds;
}

const TRequestKindEntry& RequestKindEntry(TRequestKind aKind) {
    for (const TRequestKindEntry& entry : kRequestKinds) {
        if (entry.kind == aKind) {
            return entry;
        }
    }
    // A kind missing from the table gives the first (uptime) entry instead of failing.
    return kRequestKinds.front();
}

const TRequestKindEntry* RequestKindOfWord(std::string_view aWord) {
    for (const TRequestKindEntry& entry : kRequestKinds) {
        // The word must match exactly, case included; an unknown word gives nullptr.
        if (entry.cliWord == aWord) {
            return &entry;
        }
    }
    return nullptr;
}

std::optional<TRequestKind> RequestKindOfStored(long long aStoredKind) {
    for (const TRequestKindEntry& entry : kRequestKinds) {
        // The first entry with that stored number wins, and an unknown number gives nothing.
        if (entry.storedKind == aStoredKind) {
            return entry.kind;
        }
    }
    return std::nullopt;
}

std::string_view ArgumentName(TRequestArgument aArgument) {
    switch (aArgument) {
        case argInterfaceIndex:
            return "INDEX";
        case argOid:
            return "OID";
        case argFile:
            return "FILE";
        case argNone:
            break;
    }
    // argNone, and any value without a case, gives an empty name.
    return {};
}

}  // namespace snmpwex
