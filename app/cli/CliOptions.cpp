/*
 * Turns the program's argument list into a TCliCommand, or into a finished result (help text,
 * program version, or a usage error with its exit status). ParseCommandLine calls
 * ParseCommandLineSteps. That function first scans the raw words to refuse pass-phrase options and
 * to lift the N out of "--bulk=N". QCommandLineParser then parses the words with the TCliOptionSet
 * options. A fixed list of steps follows, each reading the shared TParsedLine and filling part of
 * the command, stopping at the first TUsageError. Later steps rely on earlier ones: ParsePlugin
 * reads the request kind, repeat and output they set, and pass phrases come only after the version
 * is known. When the raw words contain --plugin, a usage error is reshaped into a one-line UNKNOWN
 * status on standard output.
 */
#include "app/cli/CliOptions.h"

#include <cstring>
#include <functional>
#include <limits>

#include <QCommandLineParser>

#include "app/ChoiceTable.h"
#include "app/HostResolution.h"
#include "app/LocalAddresses.h"
#include "app/Runner.h"
#include "app/cli/CliHosts.h"
#include "app/cli/CliOptionSet.h"
#include "app/cli/CliPassPhrases.h"
#include "framework/HalIP.h"
#include "values/TextTrim.h"

namespace snmpwex::cli {

namespace {

// More variables than fit in the largest UDP datagram are never answered.
constexpr long long kMaxBulkRepetitions = 10000;
// 86400 seconds is one day; kMaxRepeatSeconds, 2592000 seconds, is thirty days. Both limits are
// inclusive in ParseInteger.
constexpr long long kMaxTimeoutSeconds = 86400;
constexpr long long kMaxRepeatSeconds = 2592000;

// The command line as parsed, for the steps that read it.
struct TParsedLine {
    // Both members are references, so a TParsedLine must not outlive the parser and option set it
    // was built from; in ParseCommandLineSteps all three are locals of the same call.
    const QCommandLineParser& parser;
    const TCliOptionSet& options;
    // The N of "--bulk=N", taken out before parsing.
    std::optional<QString> bulkRepetitions;

    // QCommandLineParser::value gives the option's default value when the option is absent, so
    // steps read values here without checking IsSet first.
    QString Value(const QCommandLineOption& aOption) const { return parser.value(aOption); }
    bool IsSet(const QCommandLineOption& aOption) const { return parser.isSet(aOption); }
};

// ParseCommandLine later strips exactly this prefix and everything from the first newline on, so a
// change to this layout must be matched there.
TCliParseResult Usage(const std::string& aMessage) {
    TCliParseResult result;
    result.exitCode = kExitUsage;
    result.err = "snmpwex-cli: " + aMessage + "\nTry 'snmpwex-cli --help' for more information.\n";
    return result;
}

// The exit status stays kExitOk and no command is set; used for --help and the lone --version.
TCliParseResult Output(const std::string& aText) {
    TCliParseResult result;
    result.out = aText;
    return result;
}

// A pass phrase on the command line would show in the process list: such options do not
// exist, and the attempt gets a message that says where pass phrases come from.
TUsageError RefusePassPhraseOptions(const QStringList& aArguments) {
    // Starts at 1 to skip the program name and stops at "--", after which words are positional.
    // Both "--auth-pass" and "--auth-pass=x" are refused, but "--auth-pass-file" matches neither
    // the word nor "--auth-pass=".
    for (qsizetype i = 1; i < aArguments.size() && aArguments[i] != "--"; ++i) {
        for (const char* name : {"--auth-pass", "--priv-pass", "--password", "--pass"}) {
            if (aArguments[i] == name || aArguments[i].startsWith(QString(name) + "=")) {
                return std::string(name) +
                       ": pass phrases are not taken from the command line; use "
                       "SNMPWEX_AUTH_PASS / SNMPWEX_PRIV_PASS or --auth-pass-file / "
                       "--priv-pass-file";
            }
        }
    }
    return std::nullopt;
}

// "--bulk" takes its number only as "--bulk=N": a separate word after it stays the request.
// QCommandLineParser has no optional values, so the number is taken out beforehand.
std::optional<QString> TakeBulkRepetitions(QStringList& aArguments) {
    // If "--bulk=" appears more than once, the last one's number is kept.
    std::optional<QString> repetitions;
    for (qsizetype i = 1; i < aArguments.size() && aArguments[i] != "--"; ++i) {
        for (const char* prefix : {"--bulk=", "-bulk="}) {
            // For example ["snmpwex-cli", "--bulk=20", "walk"] becomes ["snmpwex-cli", "--bulk",
            // "walk"] and returns "20". The single-dash form is handled because single-dash words
            // parse as long options.
            if (aArguments[i].startsWith(prefix)) {
                repetitions = aArguments[i].mid(static_cast<qsizetype>(std::strlen(prefix)));
                aArguments[i] = "--bulk";
                break;
            }
        }
    }
    return repetitions;
}

// Whether aText is written as a number (so a number out of range is no name).
bool IsNumberText(const std::string& aText) {
    // One leading sign is dropped, so "-5" is checked as "5", while a lone "+" leaves nothing and
    // is no number.
    const std::string_view digits = !aText.empty() && (aText[0] == '-' || aText[0] == '+')
                                        ? std::string_view(aText).substr(1)
                                        : std::string_view(aText);
    // "99999999999" counts as a number, so an out-of-range index gets the integer message instead
    // of being taken as an interface name; "eth0" does not count as a number.
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// The request word and its argument, into the setting the request kind reads.
TUsageError ParseRequest(const TParsedLine& aLine, TCliCommand& aCommand) {
    const QStringList positional = aLine.parser.positionalArguments();
    if (positional.isEmpty()) {
        return "no request given";
    }
    aCommand.request = positional[0].toStdString();
    const TRequestKindEntry* entry = RequestKindOfWord(aCommand.request);
    if (entry == nullptr) {
        return "unknown request '" + aCommand.request + "'";
    }
    aCommand.settings.request = entry->kind;
    // An empty argument name marks a request kind that takes no argument.
    const std::string argumentName(ArgumentName(entry->argument));
    if (argumentName.empty() && positional.size() > 1) {
        return "'" + aCommand.request + "' takes no argument";
    }
    if (!argumentName.empty() && positional.size() < 2) {
        return "'" + aCommand.request + "' needs " + argumentName;
    }
    // This runs after the two checks above, so a request that takes no argument reports "takes no
    // argument" instead of "too many arguments".
    if (positional.size() > 2) {
        return "too many arguments";
    }
    // indexSetting points to a double member of the settings. The index is checked against the
    // int32 range and then stored as a double.
    if (entry->indexSetting != nullptr) {
        long long index = 0;
        const std::string text = positional[1].toStdString();
        if (ParseInteger(positional[1], std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::int32_t>::max(), index)) {
            aCommand.settings.*entry->indexSetting = static_cast<double>(index);
        } else if (IsNumberText(text)) {
            return "INDEX must be an integer: '" + text + "'";
        } else if (Trimmed(text).empty()) {
            return "INDEX must be an integer or an interface name: '" + text + "'";
        } else {
            // A name the device knows the interface by; the test resolves it.
            aCommand.settings.interfaceName = Trimmed(text);
        }
    } else if (entry->textSetting != nullptr) {
        aCommand.settings.*entry->textSetting = positional[1].toStdString();
    }
    return std::nullopt;
}

// Where the device is and how long a request waits for it.
TUsageError ParseDevice(const TParsedLine& aLine, TRunnerSettings& s) {
    const TCliOptionSet& o = aLine.options;
    const bool list = aLine.IsSet(o.hosts);
    if (list && aLine.IsSet(o.host)) {
        return "--host and --hosts exclude each other: give one device or a list";
    }
    if (!list && !aLine.IsSet(o.host)) {
        return "--host is required";
    }
    // Starts as a value-initialized entry, so with --hosts the reads of device->host and
    // device->port below still have an object; its port is empty, and --port alone decides.
    std::optional<TAddressAndPort> device = TAddressAndPort{};
    if (!list) {
        const std::string host = aLine.Value(o.host).toStdString();
        device = SplitAddressAndPort(host);
        if (!device) {
            return "--host must be a name or an address, with ':PORT' after it or after an "
                   "IPv6 address in brackets: '" +
                   host + "'";
        }
    }
    s.address = device->host;
    long long number = 0;
    // --port is checked even when --host names a port, because Value yields the option's default
    // when it is not given.
    if (!ParseInteger(aLine.Value(o.port), 1, 65535, number)) {
        return "--port must be a number from 1 to 65535: '" + aLine.Value(o.port).toStdString() +
               "'";
    }
    // Only a clash of two given ports fails: "--host a:161 --port 162" is refused, while "--host
    // a:161 --port 161" is accepted.
    if (device->port && aLine.IsSet(o.port) && *device->port != number) {
        return "--host names port " + std::to_string(*device->port) + ", --port " +
               std::to_string(number) + ": give the port once";
    }
    // A port written in --host wins; otherwise the checked --port value (or its default) is used.
    s.port = static_cast<double>(device->port.value_or(static_cast<std::uint16_t>(number)));
    // An IPv6 literal in --host turns on IPv6 without the flag.
    s.ipv6 = aLine.IsSet(o.ipv6) || IsIpv6Literal(s.address);
    if (!ParseInteger(aLine.Value(o.timeout), 1, kMaxTimeoutSeconds, number)) {
        return "--timeout must be a number of seconds from 1 to " +
               std::to_string(kMaxTimeoutSeconds) + ": '" + aLine.Value(o.timeout).toStdString() +
               "'";
    }
    s.timeout = static_cast<double>(number);
    // The local IPv4 addresses are always collected; localIp is set only when --local-ip is given
    // and parses as IPv4.
    s.localIps = LocalIPv4Addresses();
    if (aLine.IsSet(o.localIp)) {
        const std::string address = aLine.Value(o.localIp).toStdString();
        const std::optional<THalIP> parsed = THalIP::Parse(address);
        if (!parsed || parsed->IsIPv6) {
            return "--local-ip must be an IPv4 address: '" + address + "'";
        }
        s.localIp = address;
    }
    return std::nullopt;
}

// The entry of a table of choices that an option names, for "--option must be a, b or c".
template <typename TEntry, std::size_t N>
TUsageError ParseChoice(const TParsedLine& aLine, const QCommandLineOption& aOption,
                        const std::array<TEntry, N>& aChoices, decltype(TEntry::choice)& aChoice) {
    // The word is lowercased before lookup, so "SHA" and "sha" select the same entry; the error
    // repeats the lowercased word.
    const std::string word = aLine.Value(aOption).toLower().toStdString();
    const TEntry* entry = ChoiceEntryOfWord(aChoices, word);
    if (entry == nullptr) {
        return "--" + aOption.names().front().toStdString() + " must be " +
               ChoiceWordList(aChoices) + ": '" + word + "'";
    }
    aChoice = entry->choice;
    return std::nullopt;
}

// The SNMP version, the community or user and the SNMPv3 algorithms and context.
TUsageError ParseSecurity(const TParsedLine& aLine, TRunnerSettings& s) {
    const TCliOptionSet& o = aLine.options;
    // The version is always parsed, so its value (or default) must name an entry of
    // kVersionChoices.
    if (TUsageError error = ParseChoice(aLine, o.version, kVersionChoices, s.version)) {
        return error;
    }
    s.community = aLine.Value(o.community).toStdString();
    // Without the option the table's default stays.
    if (!aLine.Value(o.auth).isEmpty()) {
        if (TUsageError error = ParseChoice(aLine, o.auth, kAuthChoices, s.auth)) {
            return error;
        }
    }
    if (!aLine.Value(o.priv).isEmpty()) {
        if (TUsageError error = ParseChoice(aLine, o.priv, kPrivChoices, s.priv)) {
            return error;
        }
    }
    // The context is taken as given, empty included.
    s.context = aLine.Value(o.context).toStdString();
    return std::nullopt;
}

// How values are asked for and shown.
TUsageError ParseReading(const TParsedLine& aLine, TRunnerSettings& s) {
    const TCliOptionSet& o = aLine.options;
    s.force32bit = aLine.IsSet(o.force32);
    s.slow = aLine.IsSet(o.slow);
    s.isSigned = aLine.IsSet(o.isSigned);
    s.singleGet = aLine.IsSet(o.singleGet);
    s.useGetNext = aLine.IsSet(o.useGetNext);
    s.hideDataType = aLine.IsSet(o.hideType);
    // This is also true for "--bulk=N", since TakeBulkRepetitions rewrote that word to "--bulk".
    s.walkBulk = aLine.IsSet(o.bulk);
    // Set only when the number came as "--bulk=N"; plain "--bulk" leaves walkBulkRepetitions at
    // its existing value.
    if (aLine.bulkRepetitions) {
        long long number = 0;
        if (!ParseInteger(*aLine.bulkRepetitions, 1, kMaxBulkRepetitions, number)) {
            return "--bulk must be a number of variables from 1 to " +
                   std::to_string(kMaxBulkRepetitions) + ": '" +
                   aLine.bulkRepetitions->toStdString() + "'";
        }
        s.walkBulkRepetitions = static_cast<std::int32_t>(number);
    }
    // The read-as choice comes last, so a bad --bulk number is reported before a bad read-as word.
    return ParseChoice(aLine, o.readAs, kReadAsChoices, s.readAs);
}

// How often the test runs and what the run leaves behind.
TUsageError ParseRepeatAndOutput(const TParsedLine& aLine, TCliCommand& aCommand) {
    const TCliOptionSet& o = aLine.options;
    aCommand.settings.logRawPackets = aLine.IsSet(o.logPackets);
    aCommand.check = aLine.IsSet(o.check);
    aCommand.summary = aLine.IsSet(o.summary);
    // Without --repeat, count keeps its default of 1, and --count alone is an error.
    if (!aLine.IsSet(o.repeat)) {
        return aLine.IsSet(o.count) ? TUsageError("--count needs --repeat") : std::nullopt;
    }
    long long number = 0;
    if (!ParseInteger(aLine.Value(o.repeat), 1, kMaxRepeatSeconds, number)) {
        return "--repeat must be a number of seconds from 1 to " +
               std::to_string(kMaxRepeatSeconds) + ": '" + aLine.Value(o.repeat).toStdString() +
               "'";
    }
    // The repeat setting and its interval go both to the command and to the runner settings.
    aCommand.repeat = aCommand.settings.repeat = true;
    aCommand.repeatSeconds = aCommand.settings.repeatSeconds = static_cast<double>(number);
    // 0 means run until stopped; a --count value replaces it.
    aCommand.count = 0;
    if (aLine.IsSet(o.count)) {
        if (!ParseInteger(aLine.Value(o.count), 1, std::numeric_limits<int>::max(), number)) {
            return "--count must be a positive number: '" + aLine.Value(o.count).toStdString() +
                   "'";
        }
        aCommand.count = static_cast<int>(number);
    }
    return std::nullopt;
}

// What standard output carries and where MIB files come from.
TUsageError ParseOutputFormat(const TParsedLine& aLine, TCliCommand& aCommand) {
    const TCliOptionSet& o = aLine.options;
    // "openmetrics" leaves output at coText; ParseHostsOptions, run later, reads the format for a
    // list of devices.
    const std::string word = aLine.Value(o.format).toLower().toStdString();
    if (word == "text") {
        aCommand.output = TCliOutput::coText;
    } else if (word == "json") {
        aCommand.output = TCliOutput::coJson;
    } else if (word == "csv") {
        aCommand.output = TCliOutput::coCsv;
    } else if (word == "openmetrics") {
        // The results of a list of devices; ParseHostsOptions takes it from here.
        if (!aLine.IsSet(o.hosts)) {
            return std::string("--format openmetrics needs --hosts");
        }
    } else {
        return "--format must be text, json, csv or openmetrics (with --hosts): '" + word + "'";
    }
    if (aLine.IsSet(o.quiet)) {
        // --quiet is accepted only while output is still coText; for json or csv it is refused.
        if (aCommand.output != TCliOutput::coText) {
            return "--quiet shortens the text output; it does not go with --format " + word;
        }
        aCommand.output = TCliOutput::coQuiet;
    }
    // values returns every --mib-dir in the order given, and mibDirs keeps that order; an empty
    // folder is refused.
    for (const QString& folder : aLine.parser.values(o.mibDir)) {
        if (folder.isEmpty()) {
            return "--mib-dir needs a folder";
        }
        aCommand.mibDirs.push_back(folder.toStdString());
    }
    return std::nullopt;
}

// The monitoring-plugin mode and its thresholds.
TUsageError ParsePlugin(const TParsedLine& aLine, TCliCommand& aCommand) {
    const TCliOptionSet& o = aLine.options;
    aCommand.plugin = aLine.IsSet(o.plugin);
    const QCommandLineOption* pluginOnly[] = {&o.warning, &o.critical, &o.expect, &o.timeoutState,
                                              &o.interfaceName};
    // Without --plugin, the first plugin-only option found among warning, critical, expect,
    // timeout-state and interface is reported.
    if (!aCommand.plugin) {
        for (const QCommandLineOption* option : pluginOnly) {
            if (aLine.IsSet(*option)) {
                return "--" + option->names().back().toStdString() + " needs --plugin";
            }
        }
        return std::nullopt;
    }
    using enum TRequestKind;
    // The request kind was set by ParseRequest; this check depends on that step running first.
    const TRequestKind request = aCommand.settings.request;
    if (request != rkUptime && request != rkCustomOid && request != rkCounter32 &&
        request != rkCounter64 && request != rkScanInterfaces) {
        return "--plugin takes uptime, get, counter32, counter64 or interfaces, not '" +
               aCommand.request + "'";
    }
    // repeat and output come from ParseRepeatAndOutput and ParseOutputFormat; any output other
    // than plain text, quiet included, is refused here.
    if (aCommand.repeat || aCommand.output != TCliOutput::coText) {
        return "--plugin writes one status line: no --repeat, --format or --quiet with it";
    }
    TPluginOptions& p = aCommand.pluginOptions;
    // Each given threshold is parsed into its optional range in pluginOptions; an empty result
    // means the text was no valid range.
    for (const auto& [option, range] :
         {std::pair{&o.warning, &p.warning}, std::pair{&o.critical, &p.critical}}) {
        if (!aLine.IsSet(*option)) {
            continue;
        }
        const std::string text = aLine.Value(*option).toStdString();
        *range = TPluginRange::Parse(text);
        if (!*range) {
            return "--" + option->names().back().toStdString() +
                   " must be a range [@]start:end (start at most end, ~ for minus infinity): '" +
                   text + "'";
        }
    }
    if (aLine.IsSet(o.expect)) {
        if (request != rkCustomOid) {
            return "--expect goes with get only";
        }
        p.expect = aLine.Value(o.expect).toStdString();
    }
    // Matched case-insensitively; only "critical" and "unknown" are accepted.
    const std::string state = aLine.Value(o.timeoutState).toLower().toStdString();
    if (state == "critical") {
        p.timeoutState = TPluginState::psCritical;
    } else if (state == "unknown") {
        p.timeoutState = TPluginState::psUnknown;
    } else {
        return "--timeout-state must be critical or unknown: '" + state + "'";
    }
    if (aLine.IsSet(o.interfaceName)) {
        if (request != rkScanInterfaces) {
            return "--interface goes with interfaces only";
        }
        p.interfaceName = aLine.Value(o.interfaceName).toStdString();
    }
    return std::nullopt;
}

// The SNMPv3 pass phrases from their files, the environment or the prompt; v1 and v2c take
// none.
TUsageError ParsePassPhraseSources(const TParsedLine& aLine, const TSecretInput& aSecrets,
                                   TRunnerSettings& s) {
    // SNMPv1 and v2c return here, so pass-phrase files, variables and prompts are never touched
    // for them.
    if (s.version != TSnmpVersionChoice::svV3) {
        return std::nullopt;
    }
    const TCliOptionSet& o = aLine.options;
    // The algorithms are the user's to name: a default would fail against most devices with
    // a message that points nowhere near the missing option.
    if (aLine.IsSet(o.authPassFile) && !aLine.IsSet(o.auth)) {
        return TUsageError("--auth-pass-file needs --auth ALGORITHM (" +
                           ChoiceWordList(kAuthChoices) + ")");
    }
    if (aLine.IsSet(o.privPassFile) && !aLine.IsSet(o.priv)) {
        return TUsageError("--priv-pass-file needs --priv ALGORITHM (" +
                           ChoiceWordList(kPrivChoices) + ")");
    }
    if (aLine.IsSet(o.priv) && !aLine.IsSet(o.auth)) {
        return TUsageError(
            "--priv needs --auth ALGORITHM: SNMPv3 privacy works only with "
            "authentication");
    }
    // One entry per pass phrase, authentication first, so its pass phrase is read (and prompted
    // for) before the privacy one.
    const TPassPhraseSource sources[] = {
        {&s.authPass, &o.authPassFile, kAuthPassVariable, aLine.IsSet(o.auth),
         "SNMPv3 authentication pass phrase: ", "auth", "authentication"},
        {&s.privPass, &o.privPassFile, kPrivPassVariable, aLine.IsSet(o.priv),
         "SNMPv3 privacy pass phrase: ", "priv", "privacy"},
    };
    for (const TPassPhraseSource& source : sources) {
        // The first source that fails ends the step, and the privacy pass phrase is then never
        // read.
        if (TUsageError error = ReadPassPhrase(aLine.parser, source, aSecrets)) {
            return error;
        }
    }
    return std::nullopt;
}

// In the monitoring-plugin mode a usage error is an UNKNOWN status line on standard output.
TCliParseResult PluginUsage(const std::string& aMessage) {
    TCliParseResult result;
    // The exit status is the UNKNOWN state's value, and the text goes to standard output instead
    // of standard error.
    result.exitCode = static_cast<int>(TPluginState::psUnknown);
    result.out =
        TPluginResult{TPluginState::psUnknown, "usage: " + aMessage, {}}.StatusLine() + "\n";
    return result;
}

bool AsksForPluginMode(const QStringList& aArguments) {
    // Uses the same bounds as RefusePassPhraseOptions and also accepts "-plugin", because
    // single-dash words are long options.
    for (qsizetype i = 1; i < aArguments.size() && aArguments[i] != "--"; ++i) {
        if (aArguments[i] == "--plugin" || aArguments[i] == "-plugin") {
            return true;
        }
    }
    return false;
}

// Declared ahead so ParseCommandLine can call it before its definition.
TCliParseResult ParseCommandLineSteps(const QStringList& aArguments, const TSecretInput& aSecrets);

}  // namespace

TCliParseResult ParseCommandLine(const QStringList& aArguments, const TSecretInput& aSecrets) {
    TCliParseResult result = ParseCommandLineSteps(aArguments, aSecrets);
    // Only usage errors are reshaped; help, version and successful parses pass through. The raw
    // words are scanned, so even a parser error gets the plugin form when --plugin is present.
    if (result.exitCode == kExitUsage && AsksForPluginMode(aArguments)) {
        // The message without the program name and the hint at --help.
        std::string message = result.err;
        const std::string prefix = "snmpwex-cli: ";
        if (message.starts_with(prefix)) {
            message.erase(0, prefix.size());
        }
        // For example "snmpwex-cli: --host is required\nTry ..." becomes "--host is required".
        message = message.substr(0, message.find('\n'));
        return PluginUsage(message);
    }
    return result;
}

namespace {

TCliParseResult ParseCommandLineSteps(const QStringList& aArguments, const TSecretInput& aSecrets) {
    // This runs before parsing, so the explanatory message is shown instead of the parser's
    // unknown-option text.
    if (TUsageError error = RefusePassPhraseOptions(aArguments)) {
        return Usage(*error);
    }
    // Copied because TakeBulkRepetitions rewrites words in place.
    QStringList arguments = aArguments;
    const std::optional<QString> bulkRepetitions = TakeBulkRepetitions(arguments);

    // "--version" names the SNMP version when it has a value; alone it asks for the program's.
    if (arguments.size() == 2 && arguments.at(1) == QStringLiteral("--version")) {
        return Output("snmpwex-cli " + ProgramVersion() + "\n");
    }
    const TCliOptionSet options;
    QCommandLineParser parser;
    // With this mode "-host" is read like "--host".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    options.AddTo(parser);
    // parse reports errors without exiting the process, so they become a usage result.
    if (!parser.parse(arguments)) {
        return Usage(parser.errorText().toStdString());
    }
    // Help is answered before any step, so it works without a request or --host.
    if (parser.isSet(options.help)) {
        return Output(parser.helpText().toStdString());
    }

    const TParsedLine line{parser, options, bulkRepetitions};
    TCliCommand command;
    TRunnerSettings& s = command.settings;
    // One step per concern, in this order; the first usage error ends the parse, before any
    // pass phrase is asked for.
    const std::function<TUsageError()> steps[] = {
        [&] { return ParseRequest(line, command); },
        [&] { return ParseDevice(line, s); },
        [&] { return ParseSecurity(line, s); },
        [&] { return ParseReading(line, s); },
        [&] { return ParseRepeatAndOutput(line, command); },
        [&] { return ParseOutputFormat(line, command); },
        [&] { return ParsePlugin(line, command); },
        [&] { return ParsePassPhraseSources(line, aSecrets, s); },
        [&] { return ParseHostsOptions(parser, options, aSecrets, command); },
    };
    // The steps run in array order, so each step sees the fields that earlier steps filled.
    for (const std::function<TUsageError()>& step : steps) {
        if (TUsageError error = step()) {
            return Usage(*error);
        }
    }
    TCliParseResult result;
    result.command = std::move(command);
    return result;
}

}  // namespace

// Blanks around the number are trimmed and the text is read in base 10, so " 161 " gives 161 while
// "0x10" and "1e3" fail. The limits are inclusive, and aValue is left unchanged on failure.
bool ParseInteger(const QString& aText, long long aMin, long long aMax, long long& aValue) {
    bool ok = false;
    const qlonglong value = aText.trimmed().toLongLong(&ok);
    if (!ok || value < aMin || value > aMax) {
        return false;
    }
    aValue = value;
    return true;
}

// Builds a fresh option set only to list its names.
QStringList CliOptionNames() {
    return TCliOptionSet().Names();
}

}  // namespace snmpwex::cli
