// Every request kind of the tester in one table: its word on the command line, the argument it
// takes, its row in the window, the number the settings file keeps for it, the function that
// runs it and its line in the command line's help. The command line with its help and
// completion, the window's rows and the settings file all walk this table, so a new request
// kind is an enum value, a row and a file of its own.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace snmpwex {

class TRunner;
struct TRunnerSettings;

// In the window's order of "2. Select Request Type".
enum class TRequestKind {
    rkUptime,
    rkCounter32,
    rkCounter64,
    rkScanInterfaces,
    rkCustomOid,
    rkWalk,
    rkOidLib,
    rkScript,
    rkMultigetTest,
    rkDiagnoseV3,
};

// What a request reads beside the device: the window's field beside its button, the command
// line's word after the request.
enum class TRequestArgument { argNone, argInterfaceIndex, argOid, argFile };

// Runs a request kind's branch of the test, title line included.
using TRequestRun = void (*)(TRunner& aRunner);

struct TRequestKindEntry {
    TRequestKind kind;
    std::string_view cliWord;  // "walk"
    TRequestArgument argument;
    std::string_view windowLabel;  // "Walk:"
    int storedKind;                // [request] kind of the settings file
    TRequestRun run;
    std::string_view help;  // its line under "Requests:" in the command line's help
    // The setting the argument fills: an index for argInterfaceIndex, a text (OID, file name)
    // for the others.
    double TRunnerSettings::*indexSetting = nullptr;
    std::string TRunnerSettings::*textSetting = nullptr;
    // For argFile: the window's file dialog filter and the suffix it adds to a bare name.
    std::string_view fileFilter = {};
    std::string_view fileSuffix = {};
};

// Every request kind, in the window's order.
std::span<const TRequestKindEntry> RequestKindTable();
const TRequestKindEntry& RequestKindEntry(TRequestKind aKind);
// The entry of a command-line word; nothing for a word no request has.
const TRequestKindEntry* RequestKindOfWord(std::string_view aWord);
// The request kind a settings file's number stands for; nothing for a number no kind has.
std::optional<TRequestKind> RequestKindOfStored(long long aStoredKind);
// The argument's name in the command line's help and its errors ("INDEX"); empty for none.
std::string_view ArgumentName(TRequestArgument aArgument);

// The request kinds' branches, each in a file of its own.
// "Read Device Uptime", "32-bit Traffic Counter:", "64-bit Traffic Counter:", "Custom OID:"
// (SingleRead.cpp).
void RunSingleReadRequest(TRunner& aRunner);
// "Walk:" (WalkRequest.cpp).
void RunWalkRequest(TRunner& aRunner);
// "Scan Interfaces" (InterfaceScan.cpp).
void RunInterfaceScanRequest(TRunner& aRunner);
// "Multiget Test:" (MultigetTest.cpp).
void RunMultigetTestRequest(TRunner& aRunner);
// "Scan OIDLIB:" (OidLibScan.cpp).
void RunOidLibScanRequest(TRunner& aRunner);
// "Scan Script:" (ScriptRunner.cpp).
void RunScriptRequest(TRunner& aRunner);
// "Diagnose SNMPv3" (DiagnoseRequest.cpp).
void RunDiagnoseRequest(TRunner& aRunner);

}  // namespace snmpwex
