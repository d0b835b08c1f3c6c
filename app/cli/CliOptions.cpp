#include "app/cli/CliOptions.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>

#include <QCommandLineOption>
#include <QCommandLineParser>

#include "app/LocalAddresses.h"
#include "app/Runner.h"
#include "app/SecurityChoices.h"
#include "framework/HalIP.h"

namespace snmpwex::cli {

namespace {

constexpr const char* kAuthPassVariable = "SNMPWEX_AUTH_PASS";
constexpr const char* kPrivPassVariable = "SNMPWEX_PRIV_PASS";
// More variables than fit in the largest UDP datagram are never answered.
constexpr long long kMaxBulkRepetitions = 10000;

struct TRequestWord {
    TRequestKind kind;
    // The name of the request's argument in the help and errors; empty without one.
    const char* argument;
};

const std::map<std::string, TRequestWord>& RequestWords() {
    static const std::map<std::string, TRequestWord> kWords{
        {"uptime", {TRequestKind::rkUptime, ""}},
        {"counter32", {TRequestKind::rkCounter32, "INDEX"}},
        {"counter64", {TRequestKind::rkCounter64, "INDEX"}},
        {"get", {TRequestKind::rkCustomOid, "OID"}},
        {"walk", {TRequestKind::rkWalk, "OID"}},
        {"interfaces", {TRequestKind::rkScanInterfaces, ""}},
        {"oidlib", {TRequestKind::rkOidLib, "FILE"}},
        {"script", {TRequestKind::rkScript, "FILE"}},
        {"multiget", {TRequestKind::rkMultigetTest, "INDEX"}},
    };
    return kWords;
}

constexpr const char* kDescription =
    "Tests SNMP access to a device and writes every step as a log line.\n"
    "\n"
    "Requests:\n"
    "  uptime            read the device uptime (sysUpTime and hrSystemUptime)\n"
    "  counter32 INDEX   read the 32-bit in/out traffic counters of interface INDEX\n"
    "  counter64 INDEX   read the 64-bit in/out traffic counters of interface INDEX\n"
    "  get OID           read one OID, shown as chosen by --read-as\n"
    "  walk OID          list every variable below OID (Ctrl-C stops the walk)\n"
    "  interfaces        scan the standard interfaces and read their counters\n"
    "  oidlib FILE       scan the entries of an OID library file against the device\n"
    "  script FILE       run a script file of requests\n"
    "  multiget INDEX    read the counters of interface INDEX in several request layouts\n"
    "  (use -- before a negative INDEX)\n"
    "\n"
    "SNMPv3 pass phrases are never taken from the command line. They come from\n"
    "--auth-pass-file / --priv-pass-file; else, with --auth / --priv, from the\n"
    "environment variables SNMPWEX_AUTH_PASS / SNMPWEX_PRIV_PASS, else from a prompt\n"
    "without echo when standard input is a terminal. Without --auth (--priv) and\n"
    "without a pass phrase file the request runs without authentication (privacy).\n"
    "\n"
    "An empty pass phrase (empty file, empty variable, empty answer) is a usage error.\n"
    "\n"
    "Exit status: 0 the test ran to its end (SNMP errors are log lines); 1 the test\n"
    "ended with an error (empty address or OID, unreadable file, unknown host in a\n"
    "walk, interface scan or multiget test); 2 usage error; 3 only with --check: the\n"
    "test ran to its end but a read in it failed (time-out, authentication failure,\n"
    "missing object, error status; an unknown host in a single read counts too).";

// An integer option value, with the option's limits.
bool ParseInteger(const QString& aText, long long aMin, long long aMax, long long& aValue) {
    bool ok = false;
    const qlonglong value = aText.trimmed().toLongLong(&ok);
    if (!ok || value < aMin || value > aMax) {
        return false;
    }
    aValue = value;
    return true;
}

std::string StripLineEnd(std::string aText) {
    while (!aText.empty() && (aText.back() == '\n' || aText.back() == '\r')) {
        aText.pop_back();
    }
    return aText;
}

// "md5, sha, ... or sha512" for the help and the usage errors.
template <typename TEntry, std::size_t N>
QString WordList(const std::array<TEntry, N>& aEntries) {
    QString text;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) {
            text += i + 1 == N ? " or " : ", ";
        }
        text += QString::fromUtf8(aEntries[i].cliWord.data(),
                                  static_cast<qsizetype>(aEntries[i].cliWord.size()));
    }
    return text;
}

template <typename TEntry, std::size_t N>
const TEntry* EntryOfWord(const std::array<TEntry, N>& aEntries, const QString& aWord) {
    for (const TEntry& entry : aEntries) {
        if (aWord.toStdString() == entry.cliWord) {
            return &entry;
        }
    }
    return nullptr;
}

TCliParseResult Usage(const std::string& aMessage) {
    TCliParseResult result;
    result.exitCode = kExitUsage;
    result.err = "snmpwex-cli: " + aMessage + "\nTry 'snmpwex-cli --help' for more information.\n";
    return result;
}

}  // namespace

TSecretInput TSecretInput::System() {
    TSecretInput input;
    input.environment = [](const std::string& aName) -> std::optional<std::string> {
        const char* value = std::getenv(aName.c_str());
        if (value == nullptr) {
            return std::nullopt;
        }
        return std::string(value);
    };
    input.readFile = [](const std::string& aPath, std::string& aWhy) -> std::optional<std::string> {
        // A FIFO would block before the test starts, a device such as /dev/zero would never
        // end: only a regular file of a pass phrase's size is read.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(aPath, ec)) {
            aWhy = ec ? "cannot read " + aPath + ": " + ec.message()
                      : aPath + " is not a regular file";
            return std::nullopt;
        }
        std::ifstream file(aPath, std::ios::binary);
        if (!file) {
            aWhy = "cannot read " + aPath;
            return std::nullopt;
        }
        std::string content(kMaxPassPhraseFileBytes + 1, '\0');
        file.read(content.data(), static_cast<std::streamsize>(content.size()));
        content.resize(static_cast<std::size_t>(file.gcount()));
        if (content.size() > kMaxPassPhraseFileBytes) {
            aWhy = aPath + " is longer than " + std::to_string(kMaxPassPhraseFileBytes) +
                   " bytes, too long for a pass phrase file";
            return std::nullopt;
        }
        return content;
    };
    input.interactive = [] { return ::isatty(STDIN_FILENO) == 1; };
    input.prompt = [](const std::string& aQuestion) -> std::optional<std::string> {
        std::cerr << aQuestion << std::flush;
        termios saved{};
        const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
        if (terminal) {
            termios quiet = saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
        std::string answer;
        const bool read = static_cast<bool>(std::getline(std::cin, answer));
        if (terminal) {
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        }
        std::cerr << std::endl;
        if (!read) {
            return std::nullopt;
        }
        return StripLineEnd(answer);
    };
    return input;
}

TCliParseResult ParseCommandLine(const QStringList& aArguments, const TSecretInput& aSecrets) {
    // A pass phrase on the command line would show in the process list: such options do not
    // exist, and the attempt gets a message that says where pass phrases come from.
    for (qsizetype i = 1; i < aArguments.size(); ++i) {
        const QString& argument = aArguments[i];
        if (argument == "--") {
            break;
        }
        for (const char* name : {"--auth-pass", "--priv-pass", "--password", "--pass"}) {
            if (argument == name || argument.startsWith(QString(name) + "=")) {
                return Usage(std::string(name) +
                             ": pass phrases are not taken from the command line; use "
                             "SNMPWEX_AUTH_PASS / SNMPWEX_PRIV_PASS or --auth-pass-file / "
                             "--priv-pass-file");
            }
        }
    }

    // "--bulk" takes its number only as "--bulk=N": a separate word after it stays the request.
    // QCommandLineParser has no optional values, so the number is taken out beforehand.
    QStringList arguments = aArguments;
    std::optional<QString> bulkRepetitions;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--") {
            break;
        }
        for (const char* prefix : {"--bulk=", "-bulk="}) {
            if (arguments[i].startsWith(prefix)) {
                bulkRepetitions = arguments[i].mid(static_cast<qsizetype>(std::strlen(prefix)));
                arguments[i] = "--bulk";
                break;
            }
        }
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(kDescription);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({"h", "help"}, "Show this help.");
    const QCommandLineOption host("host", "Device address or host name (required).", "ADDRESS");
    const QCommandLineOption port("port", "SNMP port of the device (default 161).", "N", "161");
    const QCommandLineOption ipv6("ipv6", "Reach the device over IPv6.");
    const QCommandLineOption version("version",
                                     "SNMP version: 1, 2c or 3 (default 1); alone, prints the "
                                     "program's version.",
                                     "1|2c|3", "1");
    const QCommandLineOption community(QStringList{"community", "user"},
                                       "Community (v1, v2c) or SNMPv3 user (default public).",
                                       "TEXT", "public");
    const QCommandLineOption auth(
        "auth", "SNMPv3 authentication: " + WordList(kAuthChoices) + " (default md5).",
        "ALGORITHM");
    const QCommandLineOption priv("priv",
                                  "SNMPv3 privacy: " + WordList(kPrivChoices) +
                                      " (default des; aes192c and aes256c extend a short key as "
                                      "some vendors' agents do).",
                                  "ALGORITHM");
    const QCommandLineOption authPassFile(
        "auth-pass-file", "Read the SNMPv3 authentication pass phrase from FILE.", "FILE");
    const QCommandLineOption privPassFile("priv-pass-file",
                                          "Read the SNMPv3 privacy pass phrase from FILE.", "FILE");
    const QCommandLineOption context("context", "SNMPv3 context (default none).", "TEXT");
    const QCommandLineOption timeout("timeout", "Time-out of one request in seconds (default 2).",
                                     "SECONDS", "2");
    const QCommandLineOption localIp("local-ip", "Send from this local IPv4 address.", "ADDRESS");
    const QCommandLineOption force32("force-32bit", "Use 32-bit counters only.");
    const QCommandLineOption slow("slow", "Pause 100 ms between requests.");
    const QCommandLineOption isSigned("signed", "Read integers as signed.");
    const QCommandLineOption singleGet("single-get", "One OID per request.");
    const QCommandLineOption useGetNext("use-getnext", "Read single values with GETNEXT.");
    const QCommandLineOption hideType("hide-datatype", "Leave the data type out of walk lines.");
    const QCommandLineOption bulk("bulk",
                                  "Walk with GETBULK requests (SNMP v2c and v3); --bulk=N asks "
                                  "for N variables per request (default 25).");
    const QCommandLineOption readAs("read-as",
                                    "How get shows the value: string, integer, float or hex "
                                    "(default string).",
                                    "string|integer|float|hex", "string");
    const QCommandLineOption logPackets(
        "log-packets",
        "Append the raw SNMP packets of every single read to packets.log in the data folder "
        "(not for walk, interfaces and multiget).");
    const QCommandLineOption repeat("repeat", "Run the test again every SECONDS seconds.",
                                    "SECONDS");
    const QCommandLineOption count("count", "With --repeat: run the test N times in all.", "N");
    const QCommandLineOption check("check",
                                   "Exit with status 3 when the test ran to its end but a read "
                                   "in it failed.");
    parser.addOptions({help,     host,    port,         ipv6,         version,   community,
                       auth,     priv,    authPassFile, privPassFile, context,   timeout,
                       localIp,  force32, slow,         isSigned,     singleGet, useGetNext,
                       hideType, readAs,  repeat,       count});
    parser.addOption(bulk);
    parser.addOption(logPackets);
    parser.addOption(check);
    parser.addPositionalArgument("REQUEST", "The request to run (see above).");
    parser.addPositionalArgument("ARGUMENT", "The request's argument, if it takes one.",
                                 "[ARGUMENT]");

    // "--version" names the SNMP version when it has a value; alone it asks for the program's.
    if (arguments.size() == 2 && arguments.at(1) == QStringLiteral("--version")) {
        TCliParseResult result;
        result.out = "snmpwex-cli " + ProgramVersion() + "\n";
        return result;
    }
    if (!parser.parse(arguments)) {
        return Usage(parser.errorText().toStdString());
    }
    if (parser.isSet(help)) {
        TCliParseResult result;
        result.out = parser.helpText().toStdString();
        return result;
    }

    TCliCommand command;
    TRunnerSettings& s = command.settings;

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        return Usage("no request given");
    }
    command.request = positional[0].toStdString();
    const auto word = RequestWords().find(command.request);
    if (word == RequestWords().end()) {
        return Usage("unknown request '" + command.request + "'");
    }
    s.request = word->second.kind;
    const std::string argumentName = word->second.argument;
    if (argumentName.empty() && positional.size() > 1) {
        return Usage("'" + command.request + "' takes no argument");
    }
    if (!argumentName.empty() && positional.size() < 2) {
        return Usage("'" + command.request + "' needs " + argumentName);
    }
    if (positional.size() > 2) {
        return Usage("too many arguments");
    }
    const QString argument = positional.size() > 1 ? positional[1] : QString();
    if (argumentName == "INDEX") {
        long long index = 0;
        if (!ParseInteger(argument, std::numeric_limits<std::int32_t>::min(),
                          std::numeric_limits<std::int32_t>::max(), index)) {
            return Usage("INDEX must be an integer: '" + argument.toStdString() + "'");
        }
        s.counter32Index = s.counter64Index = s.multigetIndex = static_cast<double>(index);
    } else if (s.request == TRequestKind::rkCustomOid) {
        s.customOid = argument.toStdString();
    } else if (s.request == TRequestKind::rkWalk) {
        s.walkOid = argument.toStdString();
    } else if (s.request == TRequestKind::rkOidLib) {
        s.oidLibFile = argument.toStdString();
    } else if (s.request == TRequestKind::rkScript) {
        s.scriptFile = argument.toStdString();
    }

    if (!parser.isSet(host)) {
        return Usage("--host is required");
    }
    s.address = parser.value(host).toStdString();
    long long number = 0;
    if (!ParseInteger(parser.value(port), 1, 65535, number)) {
        return Usage("--port must be a number from 1 to 65535: '" +
                     parser.value(port).toStdString() + "'");
    }
    s.port = static_cast<double>(number);
    s.ipv6 = parser.isSet(ipv6);

    const QString versionText = parser.value(version).toLower();
    if (versionText == "1") {
        s.version = TSnmpVersionChoice::svV1;
    } else if (versionText == "2c") {
        s.version = TSnmpVersionChoice::svV2c;
    } else if (versionText == "3") {
        s.version = TSnmpVersionChoice::svV3;
    } else {
        return Usage("--version must be 1, 2c or 3: '" + versionText.toStdString() + "'");
    }
    s.community = parser.value(community).toStdString();

    const QString authText = parser.value(auth).toLower();
    if (!authText.isEmpty()) {
        const auto* entry = EntryOfWord(kAuthChoices, authText);
        if (entry == nullptr) {
            return Usage("--auth must be " + WordList(kAuthChoices).toStdString() + ": '" +
                         authText.toStdString() + "'");
        }
        s.auth = entry->choice;
    }
    const QString privText = parser.value(priv).toLower();
    if (!privText.isEmpty()) {
        const auto* entry = EntryOfWord(kPrivChoices, privText);
        if (entry == nullptr) {
            return Usage("--priv must be " + WordList(kPrivChoices).toStdString() + ": '" +
                         privText.toStdString() + "'");
        }
        s.priv = entry->choice;
    }
    s.context = parser.value(context).toStdString();

    if (!ParseInteger(parser.value(timeout), 1, 86400, number)) {
        return Usage("--timeout must be a number of seconds from 1 to 86400: '" +
                     parser.value(timeout).toStdString() + "'");
    }
    s.timeout = static_cast<double>(number);

    s.localIps = LocalIPv4Addresses();
    if (parser.isSet(localIp)) {
        const std::string address = parser.value(localIp).toStdString();
        const std::optional<THalIP> parsed = THalIP::Parse(address);
        if (!parsed || parsed->IsIPv6) {
            return Usage("--local-ip must be an IPv4 address: '" + address + "'");
        }
        s.localIp = address;
    }

    s.force32bit = parser.isSet(force32);
    s.slow = parser.isSet(slow);
    s.isSigned = parser.isSet(isSigned);
    s.singleGet = parser.isSet(singleGet);
    s.useGetNext = parser.isSet(useGetNext);
    s.hideDataType = parser.isSet(hideType);
    s.walkBulk = parser.isSet(bulk);
    if (bulkRepetitions) {
        if (!ParseInteger(*bulkRepetitions, 1, kMaxBulkRepetitions, number)) {
            return Usage("--bulk must be a number of variables from 1 to " +
                         std::to_string(kMaxBulkRepetitions) + ": '" +
                         bulkRepetitions->toStdString() + "'");
        }
        s.walkBulkRepetitions = static_cast<std::int32_t>(number);
    }
    s.logRawPackets = parser.isSet(logPackets);
    command.check = parser.isSet(check);
    const QString readAsText = parser.value(readAs).toLower();
    if (readAsText == "string") {
        s.readAs = TReadAs::raString;
    } else if (readAsText == "integer") {
        s.readAs = TReadAs::raInteger;
    } else if (readAsText == "float") {
        s.readAs = TReadAs::raFloat;
    } else if (readAsText == "hex") {
        s.readAs = TReadAs::raHexBytes;
    } else {
        return Usage("--read-as must be string, integer, float or hex: '" +
                     readAsText.toStdString() + "'");
    }

    if (parser.isSet(repeat)) {
        if (!ParseInteger(parser.value(repeat), 1, 2592000, number)) {
            return Usage("--repeat must be a number of seconds from 1 to 2592000: '" +
                         parser.value(repeat).toStdString() + "'");
        }
        command.repeat = true;
        command.repeatSeconds = static_cast<double>(number);
        s.repeat = true;
        s.repeatSeconds = command.repeatSeconds;
        command.count = 0;
        if (parser.isSet(count)) {
            if (!ParseInteger(parser.value(count), 1, std::numeric_limits<int>::max(), number)) {
                return Usage("--count must be a positive number: '" +
                             parser.value(count).toStdString() + "'");
            }
            command.count = static_cast<int>(number);
        }
    } else if (parser.isSet(count)) {
        return Usage("--count needs --repeat");
    }

    if (s.version == TSnmpVersionChoice::svV3) {
        struct TSecret {
            std::string* target;
            const QCommandLineOption* file;
            const char* variable;
            bool askable;
            const char* question;
            const char* option;
            const char* what;
        };
        const TSecret secrets[] = {
            {&s.authPass, &authPassFile, kAuthPassVariable, parser.isSet(auth),
             "SNMPv3 authentication pass phrase: ", "auth", "authentication"},
            {&s.privPass, &privPassFile, kPrivPassVariable, parser.isSet(priv),
             "SNMPv3 privacy pass phrase: ", "priv", "privacy"},
        };
        for (const TSecret& secret : secrets) {
            // Which source the pass phrase came from, for the error when it is empty: an
            // empty pass phrase would silently lower the security level.
            std::string source;
            if (parser.isSet(*secret.file)) {
                std::string why;
                const std::string path = parser.value(*secret.file).toStdString();
                const std::optional<std::string> content = aSecrets.readFile(path, why);
                if (!content) {
                    return Usage("--" + secret.file->names().front().toStdString() + ": " + why);
                }
                *secret.target = StripLineEnd(*content);
                source =
                    "the file " + path + " (--" + secret.file->names().front().toStdString() + ")";
            } else if (!secret.askable) {
                // Without --auth (--priv) the request runs without authentication (privacy),
                // whatever the environment holds: the options choose the security level.
                continue;
            } else if (const auto value = aSecrets.environment(secret.variable)) {
                *secret.target = *value;
                source = std::string("the environment variable ") + secret.variable;
            } else if (aSecrets.interactive()) {
                const std::optional<std::string> answer = aSecrets.prompt(secret.question);
                if (!answer) {
                    return Usage("no pass phrase was entered");
                }
                *secret.target = *answer;
                source = "the answer to the prompt";
            } else {
                return Usage(std::string("--") + secret.option + " needs a pass phrase: set " +
                             secret.variable + ", use --" +
                             secret.file->names().front().toStdString() + " or run on a terminal");
            }
            if (secret.target->empty()) {
                return Usage(std::string("the ") + secret.what + " pass phrase from " + source +
                             " is empty");
            }
        }
    }

    TCliParseResult result;
    result.command = std::move(command);
    return result;
}

}  // namespace snmpwex::cli
