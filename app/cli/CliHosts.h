// The options of snmpwex-cli that run one request against a list of devices (--hosts,
// --parallel, --shard, --summary, --format openmetrics), and the SNMPv3 pass phrases of the
// list's users.
#pragma once

#include <optional>
#include <string>

#include <QCommandLineParser>

#include "app/cli/CliOptionSet.h"
#include "app/cli/CliOptions.h"

namespace snmpwex::cli {

// The most a device list may hold; a longer one is no list (or a device file that never ends).
inline constexpr std::size_t kMaxHostListBytes = 64 * 1024 * 1024;

// Reads the list, checks the options that go with it and fills aCommand's devices, each with
// the command line's settings under its line's own and its user's pass phrases. Runs after
// the command line's own settings and pass phrases are read. Nothing to do without --hosts but
// to refuse the options that need it.
TUsageError ParseHostsOptions(const QCommandLineParser& aParser, const TCliOptionSet& aOptions,
                              const TSecretInput& aSecrets, TCliCommand& aCommand);

// The list of --hosts from a file or, for "-", standard input.
std::optional<std::string> ReadHostListFile(const std::string& aPath, std::string& aWhy);

// "SNMPWEX_AUTH_PASS_NET_ADMIN" for aVariable "SNMPWEX_AUTH_PASS" and user "net-admin".
std::string UserPassPhraseVariable(const std::string& aVariable, const std::string& aUser);

}  // namespace snmpwex::cli
