/*
 * Turns the --hosts options into a fleet command. ParseHostsOptions refuses --parallel and --shard
 * when --hosts is missing, and otherwise checks the run options, reads and parses the list and
 * keeps only this shard's entries. For OpenMetrics output it also refuses labels that appear
 * twice. Each entry gets settings built from the command line's defaults. TUserPassPhrases fills
 * in any SNMPv3 pass phrases, reading each user's phrase once: from the command line, from an
 * environment variable named after the user, or from a prompt. The first error stops parsing and
 * comes back as the usage error text.
 */
#include "app/cli/CliHosts.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>

#include "app/HostList.h"
#include "app/cli/CliPassPhrases.h"

namespace snmpwex::cli {

namespace {

constexpr long long kMaxShards = 1000000;

// "K/N" with 1 <= K <= N.
bool ParseShard(const QString& aText, long long& aIndex, long long& aCount) {
    // For "2/5" the count 5 is parsed first so that it can bound the index, which then becomes 2;
    // "0/5", "6/5", "5" and "1/2/3" all fail.
    const QStringList parts = aText.split('/');
    return parts.size() == 2 && ParseInteger(parts[1], 1, kMaxShards, aCount) &&
           ParseInteger(parts[0], 1, aCount, aIndex);
}

// Where the pass phrases of the list's users come from, read once per user and kind.
class TUserPassPhrases {
  public:
    TUserPassPhrases(const TSecretInput& aSecrets, const TCliCommand& aCommand, bool aAuthGiven,
                     bool aPrivGiven)
        : FSecrets(aSecrets) {
        // The command line's own user keeps the pass phrases the command line read for it.
        const TRunnerSettings& s = aCommand.settings;
        // Only an SNMPv3 command line has pass phrases to hand on; for other versions every list
        // user is read afresh.
        if (s.version == TSnmpVersionChoice::svV3) {
            if (aAuthGiven && !s.authPass.empty()) {
                // Keyed by the command line's user, which SNMPv3 keeps in community, so list lines
                // with that user reuse the phrase and read no variable. Only phrases taken for a
                // given --auth or --priv that are not empty are kept.
                FKnown[{s.community, false}] = s.authPass;
            }
            if (aPrivGiven && !s.privPass.empty()) {
                FKnown[{s.community, true}] = s.privPass;
            }
        }
    }

    TUsageError Fill(const std::string& aUser, bool aPrivacy, std::string& aTarget) {
        // Each pair of user and kind (false for authentication, true for privacy) is read at most
        // once; later lines of the same user take the cached phrase.
        const auto known = FKnown.find({aUser, aPrivacy});
        if (known != FKnown.end()) {
            aTarget = known->second;
            return std::nullopt;
        }
        const std::string variable =
            UserPassPhraseVariable(aPrivacy ? kPrivPassVariable : kAuthPassVariable, aUser);
        // Different users can map to one variable, e.g. "net-admin" and "net.admin" both give the
        // _NET_ADMIN suffix. The first user to need a variable owns it, and any other user is
        // refused.
        const auto [owner, added] = FVariableOwners.emplace(variable, aUser);
        if (!added && owner->second != aUser) {
            return "the users '" + owner->second + "' and '" + aUser +
                   "' would read their pass phrases from the same variable " + variable +
                   "; give them names that differ in letters or digits";
        }
        const std::string what = aPrivacy ? "privacy" : "authentication";
        std::string passPhrase;
        std::string from;
        // The environment is tried first, a prompt only when input is interactive, and otherwise
        // the user is refused with the name of the variable to set.
        if (const std::optional<std::string> value = FSecrets.environment(variable)) {
            passPhrase = *value;
            from = "the environment variable " + variable;
        } else if (FSecrets.interactive()) {
            const std::optional<std::string> answer =
                FSecrets.prompt("SNMPv3 " + what + " pass phrase of user '" + aUser + "': ");
            if (!answer) {
                return std::string("no pass phrase was entered");
            }
            passPhrase = *answer;
            from = "the answer to the prompt";
        } else {
            return "the user '" + aUser + "' of the list needs an SNMPv3 " + what +
                   " pass phrase: set " + variable + " or run on a terminal";
        }
        // An empty phrase is a usage error whichever source it came from.
        if (passPhrase.empty()) {
            return "the " + what + " pass phrase of user '" + aUser + "' from " + from +
                   " is empty";
        }
        aTarget = passPhrase;
        // Cached only on success: every failed read returns before this line, so a later line of
        // the same user tries the sources again.
        FKnown[{aUser, aPrivacy}] = std::move(passPhrase);
        return std::nullopt;
    }

  private:
    const TSecretInput& FSecrets;
    std::map<std::pair<std::string, bool>, std::string> FKnown;
    std::map<std::string, std::string> FVariableOwners;
};

TUsageError RefuseWithoutHosts(const QCommandLineParser& aParser, const TCliOptionSet& o) {
    // Returns at the first such option it finds, checking --parallel before --shard.
    for (const QCommandLineOption* option : {&o.parallel, &o.shard}) {
        if (aParser.isSet(*option)) {
            return "--" + option->names().front().toStdString() + " needs --hosts";
        }
    }
    return std::nullopt;
}

// --parallel, --shard (through aShardIndex/aShardCount) and the output.
TUsageError ParseRunOptions(const QCommandLineParser& aParser, const TCliOptionSet& o,
                            TCliCommand& aCommand, long long& aShardIndex, long long& aShardCount) {
    // Each conflicting option returns at once, so only the first one found is reported.
    if (aParser.isSet(o.repeat)) {
        return std::string(
            "--repeat does not go with --hosts: run the list again from cron or a timer");
    }
    if (aParser.isSet(o.logPackets)) {
        return std::string("--log-packets does not go with --hosts");
    }
    for (const QCommandLineOption* option : {&o.quiet, &o.plugin}) {
        if (aParser.isSet(*option)) {
            return "--" + option->names().front().toStdString() + " does not go with --hosts";
        }
    }
    long long number = 0;
    if (aParser.isSet(o.parallel)) {
        if (!ParseInteger(aParser.value(o.parallel), 1, kMaxFleetParallel, number)) {
            return "--parallel must be a number from 1 to " + std::to_string(kMaxFleetParallel) +
                   ": '" + aParser.value(o.parallel).toStdString() + "'";
        }
        // Without --parallel, aCommand.parallel keeps whatever value it already holds.
        aCommand.parallel = static_cast<int>(number);
    }
    // Without --shard, the caller's 1/1 stays, which keeps the whole list.
    if (aParser.isSet(o.shard) && !ParseShard(aParser.value(o.shard), aShardIndex, aShardCount)) {
        return "--shard must be K/N with N from 1 to " + std::to_string(kMaxShards) +
               " and K from 1 to N: '" + aParser.value(o.shard).toStdString() + "'";
    }
    using TFleetOutput = TCliCommand::TFleetOutput;
    const std::string format = aParser.value(o.format).toLower().toStdString();
    // The format is lowercased first, so --summary together with --format CSV also fails here,
    // with "csv" in the message.
    if (format != "text" && aCommand.summary) {
        return "--summary and --format " + format + " exclude each other";
    }
    if (format == "openmetrics") {
        aCommand.fleetOutput = TFleetOutput::foOpenMetrics;
    } else if (format == "json") {
        aCommand.fleetOutput = TFleetOutput::foJson;
    } else if (format == "csv") {
        aCommand.fleetOutput = TFleetOutput::foCsv;
    } else if (aCommand.summary) {
        aCommand.fleetOutput = TFleetOutput::foSummary;
    }
    return std::nullopt;
}

// OpenMetrics names every device by its label; two samples of one family with the same labels
// are no valid exposition.
TUsageError RefuseRepeatedDevices(const std::vector<THostEntry>& aEntries) {
    std::map<std::string, int> seen;
    for (const THostEntry& entry : aEntries) {
        // Maps each label to the line where it first appeared, so the error can name both lines.
        const auto [first, added] = seen.emplace(entry.label, entry.line);
        if (!added) {
            return "line " + std::to_string(entry.line) + ": the device " + entry.label +
                   " is listed on line " + std::to_string(first->second) +
                   " already; OpenMetrics needs each device once";
        }
    }
    return std::nullopt;
}

}  // namespace

std::string UserPassPhraseVariable(const std::string& aVariable, const std::string& aUser) {
    std::string name = aVariable + "_";
    // Only ASCII letters and digits pass through; every other byte, including each byte of a
    // multi-byte UTF-8 character, becomes '_'.
    for (const char c : aUser) {
        if (c >= 'a' && c <= 'z') {
            name += static_cast<char>(c - 'a' + 'A');
        } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            name += c;
        } else {
            name += '_';
        }
    }
    return name;
}

std::optional<std::string> ReadHostListFile(const std::string& aPath, std::string& aWhy) {
    std::ifstream file;
    // "-" reads standard input; a named file is opened in binary mode so its bytes reach the
    // parser unchanged.
    std::istream* in = &std::cin;
    if (aPath != "-") {
        file.open(aPath, std::ios::binary);
        if (!file) {
            aWhy = "cannot read " + aPath;
            return std::nullopt;
        }
        in = &file;
    }
    std::string text;
    char buffer[65536];
    // read fails on the last, partial chunk, but gcount still holds that chunk's size, so its
    // bytes are appended before the loop stops.
    while (in->read(buffer, sizeof buffer) || in->gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in->gcount()));
        // Checked after each chunk, so an input that never ends stops after at most
        // kMaxHostListBytes plus one 64 KiB chunk.
        if (text.size() > kMaxHostListBytes) {
            aWhy = (aPath == "-" ? std::string("standard input") : aPath) + " is longer than " +
                   std::to_string(kMaxHostListBytes) + " bytes, too long for a device list";
            return std::nullopt;
        }
    }
    return text;
}

TUsageError ParseHostsOptions(const QCommandLineParser& aParser, const TCliOptionSet& aOptions,
                              const TSecretInput& aSecrets, TCliCommand& aCommand) {
    const TCliOptionSet& o = aOptions;
    // Set before the --hosts check, so the value is recorded for a run without a list too.
    aCommand.summary = aParser.isSet(o.summary);
    if (!aParser.isSet(o.hosts)) {
        return RefuseWithoutHosts(aParser, o);
    }
    aCommand.fleet = true;
    // 1/1 keeps the whole list; ParseRunOptions overwrites it only when --shard is given.
    long long shardIndex = 1;
    long long shardCount = 1;
    if (TUsageError error = ParseRunOptions(aParser, o, aCommand, shardIndex, shardCount)) {
        return error;
    }

    const std::string path = aParser.value(o.hosts).toStdString();
    std::string why;
    const std::optional<std::string> text = aSecrets.readHostList(path, why);
    if (!text) {
        return "--hosts: " + why;
    }
    THostListResult parsed = ParseHostList(*text);
    if (const auto* error = std::get_if<THostListError>(&parsed)) {
        return "--hosts " + path + ": " + error->Text();
    }
    // Sharding comes after parsing, so every line of the list is checked on every machine,
    // whichever shard the line falls in.
    const std::vector<THostEntry> entries =
        ShardOf(std::get<std::vector<THostEntry>>(parsed), static_cast<std::size_t>(shardIndex),
                static_cast<std::size_t>(shardCount));
    // An empty selection is refused, e.g. a list of three devices with --shard 5/5, where the list
    // has no fifth device.
    if (entries.empty()) {
        return "--hosts " + path + ": no device in the list" +
               (shardCount > 1 ? std::string(" for this shard") : std::string());
    }
    // Only OpenMetrics refuses repeats; the other formats run a repeated device once for each time
    // it is listed.
    if (aCommand.fleetOutput == TCliCommand::TFleetOutput::foOpenMetrics) {
        if (TUsageError error = RefuseRepeatedDevices(entries)) {
            return "--hosts " + path + ": " + *error;
        }
    }

    // The two flags travel with the defaults and also decide which of the command line's phrases
    // TUserPassPhrases hands on.
    const TDeviceDefaults defaults{aCommand.settings, aParser.isSet(o.auth), aParser.isSet(o.priv)};
    TUserPassPhrases passPhrases(aSecrets, aCommand, defaults.auth, defaults.priv);
    aCommand.devices.reserve(entries.size());
    for (const THostEntry& entry : entries) {
        auto setup = DeviceSettings(defaults, entry);
        if (const auto* error = std::get_if<std::string>(&setup)) {
            return "--hosts " + path + ": line " + std::to_string(entry.line) + ": " + *error;
        }
        TDeviceSetup& device = std::get<TDeviceSetup>(setup);
        // For SNMPv3 the community setting holds the user name, so the phrases are looked up per
        // user.
        const std::string& user = device.settings.community;
        if (device.needsAuthPass) {
            if (TUsageError error = passPhrases.Fill(user, false, device.settings.authPass)) {
                return error;
            }
        }
        if (device.needsPrivPass) {
            if (TUsageError error = passPhrases.Fill(user, true, device.settings.privPass)) {
                return error;
            }
        }
        aCommand.devices.push_back({entry.label, std::move(device.settings)});
    }
    return std::nullopt;
}

}  // namespace snmpwex::cli
