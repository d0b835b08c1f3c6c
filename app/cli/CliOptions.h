// Command line of snmpwex-cli: options that mirror the window's controls, mapped onto the
// runner's settings record. Pass phrases never come from the command line.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QStringList>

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

// Every option name of the command line with its dashes ("--host", "-h", ...).
QStringList CliOptionNames();

}  // namespace snmpwex::cli
