/*
 * Builds the options and the help text of snmpwex-cli. The constructor gives each
 * QCommandLineOption its names, help text, value name and, where it has one, a default value. The
 * choice words of versions, algorithms and read modes are taken from the shared choice tables, so
 * the help follows those tables. All lists every option in one fixed order; AddTo registers that
 * list with a parser together with the description and the two positional arguments, and Names
 * spells every name with its dash prefix. The description is the request list, generated from the
 * request kind table, followed by fixed text.
 */
#include "app/cli/CliOptionSet.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/ChoiceTable.h"
#include "app/ReadAsChoices.h"
#include "app/RequestKindTable.h"
#include "app/SecurityChoices.h"
#include "app/VersionChoices.h"

namespace snmpwex::cli {

namespace {

// Where the request texts start in the help's request list.
constexpr std::size_t kRequestTextColumn = 18;

// Appended straight after the generated request list, whose lines each end in a newline, so its
// first line shows as an indented note under the last request.
constexpr const char* kDescriptionAfterRequests =
    "  (use -- before a negative INDEX)\n"
    "\n"
    "SNMPv3 pass phrases are never taken from the command line. They come from\n"
    "--auth-pass-file / --priv-pass-file; else, with --auth / --priv, from the\n"
    "environment variables SNMPWEX_AUTH_PASS / SNMPWEX_PRIV_PASS, else from a prompt\n"
    "without echo when standard input is a terminal. Without --auth (--priv) the\n"
    "request runs without authentication (privacy). No algorithm is chosen for you:\n"
    "--auth-pass-file needs --auth, --priv-pass-file needs --priv, and --priv needs\n"
    "--auth.\n"
    "\n"
    "An empty pass phrase (empty file, empty variable, empty answer) is a usage error.\n"
    "\n"
    "Ctrl-C stops the running test at once, whatever it waits for; a second Ctrl-C\n"
    "quits. Values that are not UTF-8 text are shown as their bytes in hex.\n"
    "\n"
    "With --hosts each device's log lines are printed as one block when its test\n"
    "has ended. SNMPv3 pass phrases of the list's users come from the same places,\n"
    "per user name: the user of --user takes the sources above; any other user\n"
    "SNMPWEX_AUTH_PASS_<USER> / SNMPWEX_PRIV_PASS_<USER> (the name in capitals, other\n"
    "characters than letters and digits as '_'), else a prompt that names the user.\n"
    "Never from the list.\n"
    "\n"
    "Exit status: 0 the test ran to its end (SNMP errors are log lines); 1 the test\n"
    "ended with an error (empty address or OID, unreadable file, unknown host in a\n"
    "walk, interface scan, multiget test or diagnosis); 2 usage error; 3 only with\n"
    "--check: the test ran to its end but a read in it failed (time-out,\n"
    "authentication failure, missing object, error status, a diagnosis whose verdict\n"
    "is not \"all settings work\"; an unknown host in a single read counts too; with\n"
    "--hosts: a device failed). With --plugin: 0 OK, 1 WARNING, 2 CRITICAL,\n"
    "3 UNKNOWN (usage errors too).";

// "  walk OID          list every variable below OID ...", one line per request kind.
std::string RequestList() {
    std::string list;
    // One help line per entry of RequestKindTable, in the table's order, so a new request kind
    // appears in the help without any change to this text.
    for (const TRequestKindEntry& entry : RequestKindTable()) {
        std::string usage(entry.cliWord);
        // Request kinds without an argument get their word alone, because their argument name is
        // empty.
        if (const std::string_view argument = ArgumentName(entry.argument); !argument.empty()) {
            usage += " ";
            usage += argument;
        }
        // Pads to the column, or to one space past a longer usage, so a gap always remains: "walk
        // OID" (8 characters) becomes 18 characters, while a usage of 20 characters becomes 21.
        usage.resize(std::max(usage.size() + 1, kRequestTextColumn), ' ');
        // The two leading spaces indent every request under "Requests:".
        list += "  " + usage + std::string(entry.help) + "\n";
    }
    return list;
}

QString Description() {
    // The fixed text has no final newline; the result is the parser's application description.
    return QString::fromStdString(
        "Tests SNMP access to a device and writes every step as a log line.\n\nRequests:\n" +
        RequestList() + kDescriptionAfterRequests);
}

template <typename TEntry, std::size_t N>
QString Words(const std::array<TEntry, N>& aEntries) {
    return QString::fromStdString(ChoiceWordList(aEntries));
}

// Joins every entry's cliWord with '|', so words a and b give the value name "a|b".
template <typename TEntry, std::size_t N>
QString ValueNames(const std::array<TEntry, N>& aEntries) {
    QStringList words;
    for (const TEntry& entry : aEntries) {
        // The pointer goes with an explicit size, so the word does not need to end in a null byte.
        words << QString::fromUtf8(entry.cliWord.data(),
                                   static_cast<qsizetype>(entry.cliWord.size()));
    }
    return words.join('|');
}

}  // namespace

// Options with a fourth argument have a default that the parser reports when the option is absent:
// port 161, version 1, community public, timeout 2, read-as string, format text, timeout-state
// critical. community also answers to --user, and warning and critical also answer to -w and -c.
TCliOptionSet::TCliOptionSet()
    : help({"h", "help"}, "Show this help."),
      host("host",
           "Device address or host name (required), with :PORT after it or after an IPv6 "
           "address in brackets; an IPv6 address needs no --ipv6.",
           "ADDRESS"),
      port("port", "SNMP port of the device (default 161).", "N", "161"),
      ipv6("ipv6", "Reach the device over IPv6."),
      version("version",
              "SNMP version: " + Words(kVersionChoices) +
                  " (default 1); alone, prints the program's version.",
              ValueNames(kVersionChoices), "1"),
      community(QStringList{"community", "user"},
                "Community (v1, v2c) or SNMPv3 user (default public).", "TEXT", "public"),
      auth("auth", "SNMPv3 authentication: " + Words(kAuthChoices) + ".", "ALGORITHM"),
      priv("priv",
           "SNMPv3 privacy: " + Words(kPrivChoices) +
               " (aes192c and aes256c extend a short key as some vendors' agents do).",
           "ALGORITHM"),
      authPassFile("auth-pass-file", "Read the SNMPv3 authentication pass phrase from FILE.",
                   "FILE"),
      privPassFile("priv-pass-file", "Read the SNMPv3 privacy pass phrase from FILE.", "FILE"),
      context("context", "SNMPv3 context (default none).", "TEXT"),
      timeout("timeout", "Time-out of one request in seconds (default 2).", "SECONDS", "2"),
      localIp("local-ip", "Send from this local IPv4 address.", "ADDRESS"),
      force32("force-32bit", "Use 32-bit counters only."),
      slow("slow", "Pause 100 ms between requests."),
      isSigned("signed", "Read integers as signed."),
      singleGet("single-get", "One OID per request."),
      useGetNext("use-getnext", "Read single values with GETNEXT."),
      hideType("hide-datatype", "Leave the data type out of walk lines."),
      readAs("read-as", "How get shows the value: " + Words(kReadAsChoices) + " (default string).",
             ValueNames(kReadAsChoices), "string"),
      repeat("repeat", "Run the test again every SECONDS seconds.", "SECONDS"),
      count("count", "With --repeat: run the test N times in all.", "N"),
      bulk("bulk",
           "Walk, and read the interface tables of interfaces, with GETBULK requests (SNMP v2c "
           "and v3); --bulk=N asks for N variables per request (default 25)."),
      logPackets("log-packets",
                 "Append the raw SNMP packets of every single read to packets.log in the data "
                 "folder (not for walk, interfaces and multiget)."),
      check("check",
            "Exit with status 3 when the test ran to its end but a read in it failed (with "
            "--hosts: when any device failed)."),
      summary("summary",
              "Print only the results: the interface table of interfaces, the rate line of each "
              "repeated counter read, no trace lines; with --hosts: one line per device "
              "(address, answered / timeout / auth failure / other error, milliseconds, the "
              "value read) and a total line, instead of each device's log lines."),
      hosts("hosts",
            "Run the request against every device listed in FILE ('-': standard input): one "
            "device a line, ADDRESS[:PORT] ([IPv6]:PORT), optionally followed by version=, "
            "community=, user=, auth=, priv=; '#' comments. The other options are the "
            "defaults of every line.",
            "FILE"),
      parallel("parallel", "With --hosts: requests in flight at once, 1 to 1000 (default 32).",
               "N"),
      shard("shard",
            "With --hosts: only every N-th device of the list, starting with the K-th (K from "
            "1 to N), so that N machines share one list.",
            "K/N"),
      format("format",
             "Standard output: text (the log, default), json (one JSON object per value, "
             "row, event and a last one with the outcome) or csv (a header and one row per "
             "value; per interface or library entry for the scans); with --hosts one record "
             "per device, or openmetrics: the results as OpenMetrics text.",
             "text|json|csv|openmetrics", "text"),
      quiet("quiet",
            "Only one 'OID = value' line per value read, without banner and times; errors "
            "go to standard error."),
      mibDir("mib-dir",
             "Also read MIB files from DIR (may be given more than once; MIBDIRS is read "
             "too). OIDs may be given as MIB names (sysName.0, IF-MIB::ifTable).",
             "DIR"),
      plugin("plugin",
             "Monitoring-plugin mode for uptime, get, counter32, counter64 and interfaces: one "
             "status line with performance data, exit 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN."),
      warning(QStringList{"w", "warning"},
              "With --plugin: WARNING when the value is outside RANGE ([@]start:end, ~ for "
              "minus infinity; @ alerts inside).",
              "RANGE"),
      critical(QStringList{"c", "critical"},
               "With --plugin: CRITICAL when the value is outside RANGE.", "RANGE"),
      expect("expect", "With --plugin and get: CRITICAL unless the value is TEXT.", "TEXT"),
      timeoutState("timeout-state",
                   "With --plugin: the state of a device that does not answer (default critical).",
                   "critical|unknown", "critical"),
      interfaceName("interface",
                    "With --plugin and interfaces: the state of the interface NAME (name, "
                    "description, alias or index) is the result.",
                    "NAME") {}

// The order here is the order of the help's option list, because AddTo passes this list to
// addOptions. An option member left out of it is unknown to the parser and missing from Names.
QList<QCommandLineOption> TCliOptionSet::All() const {
    return {help,   host,         port,         ipv6,       version,  community, auth,
            priv,   authPassFile, privPassFile, context,    timeout,  localIp,   force32,
            slow,   isSigned,     singleGet,    useGetNext, hideType, readAs,    repeat,
            count,  bulk,         logPackets,   check,      summary,  hosts,     parallel,
            shard,  format,       quiet,        mibDir,     plugin,   warning,   critical,
            expect, timeoutState, interfaceName};
}

void TCliOptionSet::AddTo(QCommandLineParser& aParser) const {
    // The description is built anew on every call, from the request table as it stands then.
    aParser.setApplicationDescription(Description());
    aParser.addOptions(All());
    // Positional arguments only shape the help; the parser does not check how many are given.
    aParser.addPositionalArgument("REQUEST", "The request to run (see above).");
    // The third argument sets the syntax shown in the usage line, which marks ARGUMENT as
    // optional.
    aParser.addPositionalArgument("ARGUMENT", "The request's argument, if it takes one.",
                                  "[ARGUMENT]");
}

// Collects every name of every option, aliases included, in the order All gives.
QStringList TCliOptionSet::Names() const {
    QStringList names;
    for (const QCommandLineOption& option : All()) {
        for (const QString& name : option.names()) {
            // Single-letter names take one dash and longer ones two, so help yields "-h" and
            // "--help", and warning yields "-w" and "--warning".
            names << (name.size() == 1 ? "-" : "--") + name;
        }
    }
    return names;
}

}  // namespace snmpwex::cli
