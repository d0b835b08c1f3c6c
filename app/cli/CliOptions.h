// Command line of snmpwex-cli: options that mirror the window's controls, mapped onto the
// runner's settings record. Pass phrases never come from the command line.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QStringList>

#include "app/FleetRun.h"
#include "app/PluginCheck.h"
#include "app/RunnerSettings.h"
#include "app/cli/CliOutput.h"

namespace snmpwex::cli {

// Exit statuses of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitTestError = 1;
inline constexpr int kExitUsage = 2;
// With --check: the test ran to its end, but a read in it failed.
inline constexpr int kExitReadFailed = 3;
// With --plugin the exit statuses are the plugin guidelines' 0 to 3 (TPluginState); a usage
// error is UNKNOWN.

// The most a pass-phrase file may hold; Net-SNMP takes pass phrases of up to 1 KiB, and a
// longer file is no pass phrase (or a device file that never ends).
inline constexpr std::size_t kMaxPassPhraseFileBytes = 1024;

// Where pass phrases come from; replaced by tests.
struct TSecretInput {
    std::function<std::optional<std::string>(const std::string& aName)> environment;
    // The file's content, nothing when it cannot be read, is no regular file or is longer than
    // kMaxPassPhraseFileBytes (aWhy receives the reason).
    std::function<std::optional<std::string>(const std::string& aPath, std::string& aWhy)> readFile;
    std::function<bool()> interactive;
    // Asks without echo; nothing when the answer could not be read.
    std::function<std::optional<std::string>(const std::string& aQuestion)> prompt;
    // The device list of --hosts ("-": standard input); nothing when it cannot be read (aWhy
    // receives the reason). Not a secret, but read through here so tests can hand one in.
    std::function<std::optional<std::string>(const std::string& aPath, std::string& aWhy)>
        readHostList;

    // The process environment, the file system and the terminal.
    static TSecretInput System();
};

struct TCliCommand {
    TRunnerSettings settings;
    // The request word as given ("uptime", "walk", ...).
    std::string request;
    // Tests to run: 1 without --repeat; 0 with --repeat but without --count (until stopped).
    int count = 1;
    bool repeat = false;
    double repeatSeconds = 0;
    // --check: a failed read gives kExitReadFailed.
    bool check = false;
    // --summary: only the results, no trace lines; with --hosts one line per device and a
    // total line instead of the devices' log lines.
    bool summary = false;

    // --hosts: the request runs against every device of this list instead of --host.
    bool fleet = false;
    std::vector<TFleetDevice> devices;
    // --parallel: requests in flight at once.
    int parallel = kDefaultFleetParallel;
    // How a run against a list writes its results: each device's block, its summary line, the
    // OpenMetrics text, or each device's record as a JSON line or a CSV row.
    enum class TFleetOutput { foBlocks, foSummary, foOpenMetrics, foJson, foCsv };
    TFleetOutput fleetOutput = TFleetOutput::foBlocks;
    // --format and --quiet.
    TCliOutput output = TCliOutput::coText;
    // --mib-dir, in the order given: folders of MIB files searched before the standard ones.
    std::vector<std::string> mibDirs;
    // --plugin: one status line and the plugin guidelines' exit status.
    bool plugin = false;
    TPluginOptions pluginOptions;
};

struct TCliParseResult {
    std::optional<TCliCommand> command;
    // Without a command: the exit status and the text for standard output (help) or
    // standard error (usage errors).
    int exitCode = kExitOk;
    std::string out;
    std::string err;
};

// A usage error's text (without the program name and the hint at --help), or nothing.
using TUsageError = std::optional<std::string>;

// aArguments includes the program name as its first entry.
TCliParseResult ParseCommandLine(const QStringList& aArguments, const TSecretInput& aSecrets);

// An integer option value within the option's limits (blanks around it allowed); false for
// anything else.
bool ParseInteger(const QString& aText, long long aMin, long long aMax, long long& aValue);

// Every option name of the command line with its dashes ("--host", "-h", ...).
QStringList CliOptionNames();

}  // namespace snmpwex::cli
