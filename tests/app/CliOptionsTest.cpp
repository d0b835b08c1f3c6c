// The command line of snmpwex-cli: options onto settings, usage errors, pass phrase sources.
#include <atomic>
#include <cctype>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <QStringList>

#include "app/ReadAsChoices.h"
#include "app/RequestKindTable.h"
#include "app/Runner.h"
#include "app/SecurityChoices.h"
#include "app/VersionChoices.h"
#include "app/cli/CliFleet.h"
#include "app/cli/CliHost.h"
#include "app/cli/CliMibDirectories.h"
#include "app/cli/CliOptions.h"
#include "tests/app/RunnerTestSupport.h"

namespace snmpwex::cli {
namespace {

// Pass phrase sources under the test's control; records whether the prompt was used.
struct FakeSecrets {
    // Variable names to values. A name missing from the map gives nullopt, which is distinct from
    // a name set to "", so an unset variable and an empty one can be told apart.
    std::map<std::string, std::string> environment;
    // Pass phrase files by path, returned exactly as stored, including any trailing "\n" or
    // "\r\n", so the parser's own line-end removal is what gets exercised.
    std::map<std::string, std::string> files;
    // Device lists of --hosts by path.
    std::map<std::string, std::string> lists;
    // What the interactive callback reports. It is false by default, so a prompt is only possible
    // in the cases that set it.
    bool interactive = false;
    // Each question the prompt was given, in order, so a case can check that no prompt happened or
    // exactly which one did.
    std::vector<std::string> asked;
    // Returned for every prompt, whatever the question. Setting it to "" models a user who just
    // presses Enter.
    std::optional<std::string> answer = "prompted-pass";

    // The callbacks capture this and read the maps only when called. The returned TSecretInput
    // must therefore not outlive this object, and changes made before the parse are seen.
    TSecretInput Input() {
        TSecretInput input;
        input.environment = [this](const std::string& n) -> std::optional<std::string> {
            const auto it = environment.find(n);
            return it == environment.end() ? std::nullopt : std::optional(it->second);
        };
        // A path not in files sets why to "cannot read <path>" and returns nullopt; the
        // missing-file case looks for the path in the error.
        input.readFile = [this](const std::string& p,
                                std::string& why) -> std::optional<std::string> {
            const auto it = files.find(p);
            if (it == files.end()) {
                why = "cannot read " + p;
                return std::nullopt;
            }
            return it->second;
        };
        // Host lists are looked up by path just like files. "-" is an ordinary key here, as one
        // list case uses it.
        input.readHostList = [this](const std::string& p,
                                    std::string& why) -> std::optional<std::string> {
            const auto it = lists.find(p);
            if (it == lists.end()) {
                why = "cannot read " + p;
                return std::nullopt;
            }
            return it->second;
        };
        input.interactive = [this] { return interactive; };
        // The question is recorded before answer is returned, so asked also counts prompts whose
        // answer is then refused as empty.
        input.prompt = [this](const std::string& q) {
            asked.push_back(q);
            return answer;
        };
        return input;
    }
};

// Puts the program name first, as in a real argument list, then appends each argument unchanged,
// blanks included.
TCliParseResult Parse(const std::vector<std::string>& aArgs, FakeSecrets& aSecrets) {
    QStringList args{"snmpwex-cli"};
    for (const std::string& a : aArgs) {
        args << QString::fromStdString(a);
    }
    return ParseCommandLine(args, aSecrets.Input());
}

// With a fresh FakeSecrets there is no environment, no file and no terminal, so any option that
// needs a pass phrase fails.
TCliParseResult Parse(const std::vector<std::string>& aArgs) {
    FakeSecrets secrets;
    return Parse(aArgs, secrets);
}

// Only --host and a request are given, so every other field shows the value the parser fills in by
// itself.
TEST(CliOptions, DefaultsAreTheWindowsDesignValues) {
    const TCliParseResult r = Parse({"--host", "192.0.2.9", "uptime"});
    ASSERT_TRUE(r.command) << r.err;
    const TRunnerSettings& s = r.command->settings;
    EXPECT_EQ(s.request, TRequestKind::rkUptime);
    EXPECT_EQ(s.address, "192.0.2.9");
    EXPECT_EQ(s.port, 161);
    EXPECT_FALSE(s.ipv6);
    EXPECT_EQ(s.version, TSnmpVersionChoice::svV1);
    EXPECT_EQ(s.community, "public");
    EXPECT_EQ(s.auth, TAuthChoice::acMD5);
    EXPECT_EQ(s.priv, TPrivChoice::pcDES);
    EXPECT_EQ(s.context, "");
    EXPECT_EQ(s.timeout, 2);
    EXPECT_EQ(s.localIp, "Any");
    EXPECT_FALSE(s.force32bit || s.slow || s.isSigned || s.singleGet || s.useGetNext ||
                 s.hideDataType);
    EXPECT_EQ(s.readAs, TReadAs::raString);
    EXPECT_FALSE(s.walkBulk);
    EXPECT_EQ(s.walkBulkRepetitions, 25);
    // Count 1 without repeat means a single run of the request.
    EXPECT_EQ(r.command->count, 1);
    EXPECT_FALSE(r.command->repeat);
}

TEST(CliOptions, EveryOptionReachesItsControl) {
    FakeSecrets secrets;
    // Both environment variables are set so that --auth and --priv are satisfied without a prompt;
    // the empty asked list at the end confirms this.
    secrets.environment = {{"SNMPWEX_AUTH_PASS", "env-auth-pass"},
                           {"SNMPWEX_PRIV_PASS", "env-priv-pass"}};
    const TCliParseResult r = Parse({"--host",
                                     "::1",
                                     "--port",
                                     "1161",
                                     "--ipv6",
                                     "--version",
                                     "3",
                                     "--user",
                                     "u1",
                                     "--auth",
                                     "SHA",
                                     "--priv",
                                     "aes",
                                     "--context",
                                     "ctx",
                                     "--timeout",
                                     "5",
                                     "--local-ip",
                                     "10.1.2.3",
                                     "--force-32bit",
                                     "--slow",
                                     "--signed",
                                     "--single-get",
                                     "--use-getnext",
                                     "--hide-datatype",
                                     "--read-as",
                                     "hex",
                                     "--repeat",
                                     "7",
                                     "--count",
                                     "3",
                                     "get",
                                     " 1.3.6.1 "},
                                    secrets);
    ASSERT_TRUE(r.command) << r.err;
    const TRunnerSettings& s = r.command->settings;
    EXPECT_EQ(s.request, TRequestKind::rkCustomOid);
    // The OID is kept with its blanks. An interface name, by contrast, is trimmed (see " uplink to
    // core " in the next test).
    EXPECT_EQ(s.customOid, " 1.3.6.1 ");
    EXPECT_EQ(s.address, "::1");
    EXPECT_EQ(s.port, 1161);
    EXPECT_TRUE(s.ipv6);
    EXPECT_EQ(s.version, TSnmpVersionChoice::svV3);
    // With --version 3, the --user name is stored in the community field.
    EXPECT_EQ(s.community, "u1");
    EXPECT_EQ(s.auth, TAuthChoice::acSHA);
    EXPECT_EQ(s.priv, TPrivChoice::pcAES);
    EXPECT_EQ(s.authPass, "env-auth-pass");
    EXPECT_EQ(s.privPass, "env-priv-pass");
    EXPECT_EQ(s.context, "ctx");
    EXPECT_EQ(s.timeout, 5);
    EXPECT_EQ(s.localIp, "10.1.2.3");
    EXPECT_TRUE(s.force32bit && s.slow && s.isSigned && s.singleGet && s.useGetNext &&
                s.hideDataType);
    EXPECT_EQ(s.readAs, TReadAs::raHexBytes);
    // --repeat 7 turns repetition on with 7 as its interval field, and --count 3 is accepted only
    // together with it (a --count without --repeat is a usage error below).
    EXPECT_TRUE(r.command->repeat);
    EXPECT_EQ(r.command->repeatSeconds, 7);
    EXPECT_EQ(r.command->count, 3);
    EXPECT_TRUE(secrets.asked.empty());
}

TEST(CliOptions, RequestsAndTheirArguments) {
    struct Case {
        std::vector<std::string> args;
        TRequestKind kind;
        std::function<bool(const TRunnerSettings&)> check;
    };
    // "--" ends the options, so "-1" and "--bulk=3" are read as arguments. A word that is no
    // integer, such as "Gi1/0/1", becomes an interface name and leaves the index at 1. A bare
    // --bulk keeps 25 repetitions, and a single-dash -bulk=10000 after the arguments is still an
    // option.
    const std::vector<Case> cases{
        {{"counter32", "5"},
         TRequestKind::rkCounter32,
         [](auto& s) { return s.counter32Index == 5; }},
        {{"counter64", "--", "-1"},
         TRequestKind::rkCounter64,
         [](auto& s) { return s.counter64Index == -1; }},
        {{"walk", "1.3.6"}, TRequestKind::rkWalk, [](auto& s) { return s.walkOid == "1.3.6"; }},
        {{"interfaces"}, TRequestKind::rkScanInterfaces, [](auto&) { return true; }},
        {{"oidlib", "a.oidlib"},
         TRequestKind::rkOidLib,
         [](auto& s) { return s.oidLibFile == "a.oidlib"; }},
        {{"script", "s.txt"},
         TRequestKind::rkScript,
         [](auto& s) { return s.scriptFile == "s.txt"; }},
        {{"multiget", "2"},
         TRequestKind::rkMultigetTest,
         [](auto& s) { return s.multigetIndex == 2 && s.interfaceName.empty(); }},
        // An interface by name: the test resolves it on the device.
        {{"counter32", "Gi1/0/1"},
         TRequestKind::rkCounter32,
         [](auto& s) { return s.interfaceName == "Gi1/0/1" && s.counter32Index == 1; }},
        {{"counter64", " uplink to core "},
         TRequestKind::rkCounter64,
         [](auto& s) { return s.interfaceName == "uplink to core"; }},
        {{"multiget", "eth0"},
         TRequestKind::rkMultigetTest,
         [](auto& s) { return s.interfaceName == "eth0"; }},
        {{"--read-as", "float", "get", "1.3"},
         TRequestKind::rkCustomOid,
         [](auto& s) { return s.readAs == TReadAs::raFloat; }},
        {{"--read-as", "integer", "get", "1.3"},
         TRequestKind::rkCustomOid,
         [](auto& s) { return s.readAs == TReadAs::raInteger; }},
        // --bulk takes its number only after "=": a word after it is the request
        {{"--bulk", "walk", "1.3"},
         TRequestKind::rkWalk,
         [](auto& s) { return s.walkBulk && s.walkBulkRepetitions == 25 && s.walkOid == "1.3"; }},
        {{"--bulk=7", "walk", "1.3"},
         TRequestKind::rkWalk,
         [](auto& s) { return s.walkBulk && s.walkBulkRepetitions == 7; }},
        {{"walk", "1.3", "-bulk=10000"},
         TRequestKind::rkWalk,
         [](auto& s) { return s.walkBulk && s.walkBulkRepetitions == 10000; }},
        {{"script", "s.txt", "--bulk=1"},
         TRequestKind::rkScript,
         [](auto& s) { return s.walkBulk && s.walkBulkRepetitions == 1; }},
        {{"walk", "--", "--bulk=3"},
         TRequestKind::rkWalk,
         [](auto& s) { return !s.walkBulk && s.walkOid == "--bulk=3"; }},
        {{"--community", "c", "--version", "2c", "uptime"},
         TRequestKind::rkUptime,
         [](auto& s) { return s.community == "c" && s.version == TSnmpVersionChoice::svV2c; }},
    };
    // Each case is prefixed with "--host h" so only the request part varies; PrintToString names
    // the failing case.
    for (const Case& c : cases) {
        std::vector<std::string> args{"--host", "h"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const TCliParseResult r = Parse(args);
        ASSERT_TRUE(r.command) << ::testing::PrintToString(c.args) << r.err;
        EXPECT_EQ(r.command->settings.request, c.kind) << ::testing::PrintToString(c.args);
        EXPECT_TRUE(c.check(r.command->settings)) << ::testing::PrintToString(c.args);
    }
}

// The MIB folders are indexed at start only when the run may meet a name.
TEST(CliOptions, MibFoldersAreLeftOutOnlyWhereNoNameCanOccur) {
    // Numeric OIDs, with or without a leading dot, and requests without an OID give false. Any
    // name part (a module-qualified name, "system", or a name like "iso" ahead of numbers) and any
    // request that reads a file give true.
    const std::vector<std::pair<std::vector<std::string>, bool>> cases{
        {{"uptime"}, false},
        {{"counter64", "3"}, false},
        {{"interfaces"}, false},
        {{"multiget", "1"}, false},
        {{"get", "1.3.6.1.2.1.1.5.0"}, false},
        {{"get", ".1.3.6.1.2.1.1.5.0"}, false},
        {{"walk", "1.3.6.1.2.1.2"}, false},
        {{"get", "sysName.0"}, true},
        {{"get", "SNMPv2-MIB::sysName.0"}, true},
        {{"walk", "system"}, true},
        {{"walk", "iso.3.6.1"}, true},
        {{"script", "s.txt"}, true},
        {{"oidlib", "a.oidlib"}, true},
    };
    for (const auto& [request, needsNames] : cases) {
        std::vector<std::string> args{"--host", "h"};
        args.insert(args.end(), request.begin(), request.end());
        const TCliParseResult r = Parse(args);
        ASSERT_TRUE(r.command) << ::testing::PrintToString(request) << r.err;
        // MayNeedMibNames decides from the parsed settings alone, before anything is sent.
        EXPECT_EQ(MayNeedMibNames(r.command->settings), needsNames)
            << ::testing::PrintToString(request);
    }
}

// Every --auth and --priv word, in any letter case, gives the settings the window's entry of
// the same algorithm gives.
// "--version" alone prints the program's version; with a value it stays the SNMP version.
TEST(CliOptions, VersionAloneIsTheProgramsVersion) {
    // --version with nothing after it gives no command and exit kExitOk, and the output is exactly
    // "snmpwex-cli ", the version and one newline.
    const TCliParseResult alone = Parse({"--version"});
    EXPECT_FALSE(alone.command.has_value());
    EXPECT_EQ(alone.exitCode, kExitOk);
    EXPECT_EQ(alone.out, "snmpwex-cli " + ProgramVersion() + "\n");
    EXPECT_FALSE(ProgramVersion().empty());

    const TCliParseResult snmp = Parse({"--host", "h", "--version", "2c", "uptime"});
    ASSERT_TRUE(snmp.command.has_value()) << snmp.err;
    EXPECT_EQ(snmp.command->settings.version, TSnmpVersionChoice::svV2c);
    // Here "uptime" is taken as the value of --version. It is no SNMP version, so the result is a
    // usage error, not the program version.
    EXPECT_EQ(Parse({"--version", "uptime"}).exitCode, kExitUsage);
}

TEST(CliOptions, EveryAlgorithmWordMapsToItsSettingsNames) {
    // The two tables are walked with one index, so they must have the same length; entry i of each
    // is tried together.
    ASSERT_EQ(test::kAuthMappings.size(), test::kPrivMappings.size());
    for (std::size_t i = 0; i < test::kAuthMappings.size(); ++i) {
        const test::SecurityMapping& auth = test::kAuthMappings[i];
        const test::SecurityMapping& priv = test::kPrivMappings[i];
        for (const bool upper : {false, true}) {
            // Upper-cases byte by byte. The cast to unsigned char keeps std::toupper's argument in
            // its defined range for bytes above 127.
            const auto written = [upper](std::string aWord) {
                if (upper) {
                    for (char& c : aWord) {
                        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                    }
                }
                return aWord;
            };
            SCOPED_TRACE(written(auth.cliWord) + "/" + written(priv.cliWord));
            FakeSecrets secrets;
            // Both pass phrases come from the environment, so every pairing parses without a
            // prompt and only the algorithm mapping is compared.
            secrets.environment = {{"SNMPWEX_AUTH_PASS", "auth-pass"},
                                   {"SNMPWEX_PRIV_PASS", "priv-pass"}};
            const TCliParseResult r =
                Parse({"--host", "h", "--version", "3", "--auth", written(auth.cliWord), "--priv",
                       written(priv.cliWord), "uptime"},
                      secrets);
            ASSERT_TRUE(r.command) << r.err;
            EXPECT_EQ(test::MappedSecurity(r.command->settings),
                      std::make_pair(std::string(auth.mapName), std::string(priv.mapName)));
        }
    }
}

TEST(CliOptions, UsageErrorsExitWithTwoAndSayWhy) {
    // Notes on the cases: port 0, 70000 and "16x" are refused; "2" is no version (only "2c" is);
    // "sha-256", "aes128" and "3des" are not accepted spellings; 99999999999 is outside the
    // integer range and is not taken as an interface name; a blank index is neither; and "--bulk
    // 10" makes "10" the request.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{}, "no request"},
        {{"--host", "h"}, "no request"},
        {{"uptime"}, "--host"},
        {{"--host", "h", "fetch"}, "unknown request"},
        {{"--host", "h", "get"}, "needs OID"},
        {{"--host", "h", "uptime", "x"}, "takes no argument"},
        {{"--host", "h", "walk", "1.3", "1.4"}, "too many"},
        {{"--host", "h", "--port", "70000", "uptime"}, "--port"},
        {{"--host", "h", "--port", "0", "uptime"}, "--port"},
        {{"--host", "h", "--port", "16x", "uptime"}, "--port"},
        {{"--host", "h", "--version", "2", "uptime"}, "--version"},
        {{"--host", "h", "--auth", "sha1024", "uptime"}, "--auth"},
        {{"--host", "h", "--auth", "sha-256", "uptime"}, "--auth"},
        {{"--host", "h", "--priv", "aes128", "uptime"}, "--priv"},
        {{"--host", "h", "--priv", "3des", "uptime"}, "--priv"},
        {{"--host", "h", "--read-as", "bytes", "get", "1.3"}, "--read-as"},
        {{"--host", "h", "--timeout", "0", "uptime"}, "--timeout"},
        {{"--host", "h", "--count", "3", "uptime"}, "--repeat"},
        {{"--host", "h", "--repeat", "0", "uptime"}, "--repeat"},
        {{"--host", "h", "counter32", "99999999999"}, "INDEX must be an integer"},
        {{"--host", "h", "counter32", "--", "-5000000000"}, "INDEX must be an integer"},
        {{"--host", "h", "counter32", "  "}, "INDEX must be an integer or an interface name"},
        {{"--host", "h", "--local-ip", "somewhere", "uptime"}, "--local-ip"},
        {{"--host", "h", "--bogus", "uptime"}, "bogus"},
        {{"--host", "h", "--bulk=0", "walk", "1"}, "--bulk must be a number"},
        {{"--host", "h", "--bulk=10001", "walk", "1"}, "--bulk must be a number"},
        {{"--host", "h", "--bulk=", "walk", "1"}, "--bulk must be a number"},
        {{"--host", "h", "--bulk=many", "walk", "1"}, "--bulk must be a number"},
        {{"--host", "h", "--bulk", "10", "walk", "1"}, "unknown request '10'"},
        {{"--host", "h", "--format", "xml", "uptime"},
         "--format must be text, json, csv or openmetrics (with --hosts)"},
        {{"--host", "h", "--format", "json", "--quiet", "uptime"}, "--quiet"},
        {{"--host", "h", "--mib-dir", "", "get", "sysName.0"}, "--mib-dir needs a folder"},
        {{"--host", "h", "-w", "10", "uptime"}, "--warning needs --plugin"},
        {{"--host", "h", "--expect", "up", "get", "1.3"}, "--expect needs --plugin"},
    };
    // Each case must give no command, exit with kExitUsage and contain its fragment somewhere in
    // standard error.
    for (const auto& [args, why] : cases) {
        const TCliParseResult r = Parse(args);
        EXPECT_FALSE(r.command) << ::testing::PrintToString(args);
        EXPECT_EQ(r.exitCode, kExitUsage) << ::testing::PrintToString(args);
        EXPECT_NE(r.err.find(why), std::string::npos) << ::testing::PrintToString(args) << r.err;
    }
}

// Output formats and MIB folders reach the command; text is the default.
TEST(CliOptions, OutputFormatsAndMibFolders) {
    struct Case {
        std::vector<std::string> args;
        TCliOutput output;
        std::vector<std::string> mibDirs;
    };
    // The format word is accepted in any letter case ("JSON") and in the "--format=csv" form.
    // --mib-dir may repeat, keeps its order and keeps blanks inside a path.
    const std::vector<Case> cases{
        {{"uptime"}, TCliOutput::coText, {}},
        {{"--format", "text", "uptime"}, TCliOutput::coText, {}},
        {{"--format", "JSON", "uptime"}, TCliOutput::coJson, {}},
        {{"--format=csv", "walk", "1.3"}, TCliOutput::coCsv, {}},
        {{"--quiet", "get", "1.3"}, TCliOutput::coQuiet, {}},
        {{"--mib-dir", "/a", "--mib-dir=/b c", "get", "sysName.0"},
         TCliOutput::coText,
         {"/a", "/b c"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--host", "h"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const TCliParseResult r = Parse(args);
        ASSERT_TRUE(r.command) << ::testing::PrintToString(args) << r.err;
        EXPECT_EQ(r.command->output, c.output) << ::testing::PrintToString(args);
        EXPECT_EQ(r.command->mibDirs, c.mibDirs);
    }
}

// With --plugin every usage error is an UNKNOWN status line on standard output, exit 3.
TEST(CliOptions, PluginModeOptionsAndItsUsageErrors) {
    // "@10:20" sets inside, and "~:30" leaves the start of the range unbounded; the short -w and
    // the long --critical are both accepted.
    const TCliParseResult ok = Parse({"--plugin", "--host", "h", "-w", "@10:20", "--critical",
                                      "~:30", "--timeout-state", "unknown", "uptime"});
    ASSERT_TRUE(ok.command) << ok.out << ok.err;
    EXPECT_TRUE(ok.command->plugin);
    ASSERT_TRUE(ok.command->pluginOptions.warning && ok.command->pluginOptions.critical);
    EXPECT_TRUE(ok.command->pluginOptions.warning->inside);
    EXPECT_TRUE(ok.command->pluginOptions.critical->startInfinite);
    EXPECT_EQ(ok.command->pluginOptions.timeoutState, TPluginState::psUnknown);

    // "20:10" is refused because its start lies above its end. "ok" is not accepted as a time-out
    // state, and the plugin takes only the requests its message lists.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--plugin", "--host", "h", "-w", "20:10", "uptime"}, "--warning must be a range"},
        {{"--plugin", "--host", "h", "-c", "x", "uptime"}, "--critical must be a range"},
        {{"--plugin", "--host", "h", "walk", "1.3"}, "--plugin takes uptime"},
        {{"--plugin", "--host", "h", "--format", "json", "uptime"}, "one status line"},
        {{"--plugin", "--host", "h", "--expect", "x", "uptime"}, "--expect goes with get"},
        {{"--plugin", "--host", "h", "--interface", "x", "uptime"}, "--interface goes with"},
        {{"--plugin", "--host", "h", "--timeout-state", "ok", "uptime"}, "--timeout-state"},
        {{"--plugin", "uptime"}, "--host is required"},
        {{"--plugin", "--host", "h", "--bogus", "uptime"}, "bogus"},
    };
    // regex_match needs the whole output to match: one line starting with "SNMP UNKNOWN - usage:
    // ", with no '|' and no inner newline, ending in exactly one newline.
    const std::regex statusLine(R"(SNMP UNKNOWN - usage: [^|\n]*\n)");
    for (const auto& [args, why] : cases) {
        const TCliParseResult r = Parse(args);
        EXPECT_FALSE(r.command) << ::testing::PrintToString(args);
        EXPECT_EQ(r.exitCode, 3) << ::testing::PrintToString(args);
        // In plugin mode nothing is written to standard error; the reason travels in the status
        // line.
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(std::regex_match(r.out, statusLine)) << r.out;
        EXPECT_NE(r.out.find(why), std::string::npos) << ::testing::PrintToString(args) << r.out;
    }
}

// Addresses as users write them: an IPv6 address needs no --ipv6, a port may follow the
// address, and a port given twice must agree.
TEST(CliOptions, HostCarriesItsPortAndItsFamily) {
    // The cases cover an IPv6 address recognized without --ipv6, a zone such as "%eth0" kept in
    // the address, "address:port", a bracketed IPv6 address with a port, a --port that agrees or
    // conflicts with the address, and an unclosed bracket.
    const struct {
        std::vector<std::string> args;
        std::string address;  // empty: a usage error
        double port;
        bool ipv6;
    } cases[] = {
        {{"--host", "::1"}, "::1", 161, true},
        {{"--host", "fe80::1%eth0"}, "fe80::1%eth0", 161, true},
        {{"--host", "192.0.2.1:1161"}, "192.0.2.1", 1161, false},
        {{"--host", "[2001:db8::1]:1161"}, "2001:db8::1", 1161, true},
        {{"--host", "192.0.2.1:1161", "--port", "1161"}, "192.0.2.1", 1161, false},
        {{"--host", "192.0.2.1", "--port", "1161"}, "192.0.2.1", 1161, false},
        {{"--host", "192.0.2.1:1161", "--port", "161"}, "", 0, false},
        {{"--host", "[::1"}, "", 0, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("uptime");
        const TCliParseResult r = Parse(args);
        // An empty expected address marks a case that must be a usage error whose message names
        // --host; continue skips the checks on the settings.
        if (c.address.empty()) {
            EXPECT_EQ(r.exitCode, kExitUsage) << ::testing::PrintToString(args);
            EXPECT_NE(r.err.find("--host"), std::string::npos) << r.err;
            continue;
        }
        ASSERT_TRUE(r.command) << ::testing::PrintToString(args) << r.err;
        EXPECT_EQ(r.command->settings.address, c.address);
        EXPECT_EQ(r.command->settings.port, c.port);
        EXPECT_EQ(r.command->settings.ipv6, c.ipv6);
    }
}

TEST(CliOptions, PassPhrasesAreNeverTakenFromTheCommandLine) {
    // Each spelling (--auth-pass, --priv-pass=..., --password) is refused whether the value
    // follows as a separate word or after "=".
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--auth-pass", "s3cret-value"},
                                               {"--priv-pass=s3cret-value"},
                                               {"--password", "s3cret-value"}}) {
        std::vector<std::string> all{"--host", "h", "--version", "3"};
        all.insert(all.end(), args.begin(), args.end());
        all.push_back("uptime");
        const TCliParseResult r = Parse(all);
        EXPECT_FALSE(r.command);
        EXPECT_EQ(r.exitCode, kExitUsage);
        EXPECT_NE(r.err.find("SNMPWEX_AUTH_PASS"), std::string::npos) << r.err;
        // The refused value must not be echoed, so a secret typed by mistake does not end up in
        // the error output.
        EXPECT_EQ(r.err.find("s3cret-value"), std::string::npos) << r.err;
    }
}

TEST(CliOptions, PassPhraseSources) {
    const std::vector<std::string> v3{"--host", "h", "--version", "3", "--user", "u"};
    {
        // A file wins over the environment; a line end at its end is not part of it.
        FakeSecrets secrets;
        secrets.environment = {{"SNMPWEX_AUTH_PASS", "from-env"}};
        // "\r\n" is removed as a whole, not just the "\n".
        secrets.files = {{"/a", "from-file\n"}, {"/p", "priv-file\r\n"}};
        std::vector<std::string> args = v3;
        args.insert(args.end(), {"--auth", "sha", "--auth-pass-file", "/a", "--priv", "aes",
                                 "--priv-pass-file", "/p", "uptime"});
        const TCliParseResult r = Parse(args, secrets);
        ASSERT_TRUE(r.command) << r.err;
        EXPECT_EQ(r.command->settings.authPass, "from-file");
        EXPECT_EQ(r.command->settings.privPass, "priv-file");
    }
    {
        FakeSecrets secrets;
        std::vector<std::string> args = v3;
        // A file that cannot be read is a usage error whose message names the path.
        args.insert(args.end(), {"--auth", "sha", "--auth-pass-file", "/missing", "uptime"});
        const TCliParseResult r = Parse(args, secrets);
        EXPECT_EQ(r.exitCode, kExitUsage);
        EXPECT_NE(r.err.find("/missing"), std::string::npos) << r.err;
    }
    {
        // Asked only on a terminal and only for what --auth / --priv ask for.
        FakeSecrets secrets;
        secrets.interactive = true;
        std::vector<std::string> args = v3;
        // Without --priv only the authentication pass phrase is asked for, so exactly one question
        // is recorded and privPass stays empty.
        args.insert(args.end(), {"--auth", "md5", "uptime"});
        const TCliParseResult r = Parse(args, secrets);
        ASSERT_TRUE(r.command) << r.err;
        EXPECT_EQ(r.command->settings.authPass, "prompted-pass");
        EXPECT_EQ(r.command->settings.privPass, "");
        EXPECT_EQ(secrets.asked.size(), 1u);
    }
    {
        // Without a terminal and without a source, --auth would silently run without
        // authentication: it is a usage error that says where pass phrases come from.
        FakeSecrets secrets;
        std::vector<std::string> args = v3;
        args.insert(args.end(), {"--auth", "md5", "--priv", "des", "uptime"});
        const TCliParseResult r = Parse(args, secrets);
        EXPECT_FALSE(r.command);
        EXPECT_EQ(r.exitCode, kExitUsage);
        EXPECT_NE(r.err.find("--auth needs a pass phrase"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("SNMPWEX_AUTH_PASS"), std::string::npos) << r.err;
        EXPECT_TRUE(secrets.asked.empty()) << "no prompt without a terminal";
    }
    {
        // The environment serves only the protections the options ask for.
        FakeSecrets secrets;
        secrets.environment = {{"SNMPWEX_AUTH_PASS", "env-auth"},
                               {"SNMPWEX_PRIV_PASS", "env-priv"}};
        std::vector<std::string> args = v3;
        args.insert(args.end(), {"--auth", "sha", "uptime"});
        TCliParseResult r = Parse(args, secrets);
        ASSERT_TRUE(r.command) << r.err;
        EXPECT_EQ(r.command->settings.authPass, "env-auth");
        EXPECT_EQ(r.command->settings.privPass, "") << "authNoPriv without --priv";
        // Plain v3 without --auth: the variable is still set but is not used.
        args = v3;
        args.push_back("uptime");
        r = Parse(args, secrets);
        ASSERT_TRUE(r.command) << r.err;
        EXPECT_EQ(r.command->settings.authPass, "") << "noAuthNoPriv without --auth";
    }
    {
        // v1 and v2c take no pass phrases, whatever the environment holds.
        FakeSecrets secrets;
        secrets.environment = {{"SNMPWEX_AUTH_PASS", "from-env"}};
        const TCliParseResult r = Parse({"--host", "h", "--version", "2c", "uptime"}, secrets);
        ASSERT_TRUE(r.command) << r.err;
        EXPECT_EQ(r.command->settings.authPass, "");
    }
}

TEST(CliOptions, HelpListsEveryAlgorithm) {
    const TCliParseResult r = Parse({"--help"});
    // The help wraps its lines; words are compared with the line breaks taken out.
    std::string words;
    std::istringstream in(r.out);
    // Splitting on whitespace and rejoining with single spaces makes the expected sentences match
    // however the help wraps its lines.
    for (std::string word; in >> word;) {
        words += (words.empty() ? "" : " ") + word;
    }
    EXPECT_NE(words.find("--auth <ALGORITHM> SNMPv3 authentication: md5, sha, sha224, sha256, "
                         "sha384 or sha512."),
              std::string::npos)
        << r.out;
    EXPECT_NE(words.find("--priv <ALGORITHM> SNMPv3 privacy: des, aes, aes192, aes256, aes192c "
                         "or aes256c (aes192c and aes256c extend"),
              std::string::npos)
        << r.out;
}

TEST(CliOptions, HelpListsEveryOption) {
    const TCliParseResult r = Parse({"--help"});
    EXPECT_FALSE(r.command);
    EXPECT_EQ(r.exitCode, kExitOk);
    // Each name is searched anywhere in the help text, so a short name such as "--auth" is also
    // satisfied by "--auth-pass-file".
    for (const char* name : {"--host",
                             "--port",
                             "--ipv6",
                             "--version",
                             "--community",
                             "--user",
                             "--auth",
                             "--priv",
                             "--auth-pass-file",
                             "--priv-pass-file",
                             "--context",
                             "--timeout",
                             "--local-ip",
                             "--force-32bit",
                             "--slow",
                             "--signed",
                             "--single-get",
                             "--use-getnext",
                             "--hide-datatype",
                             "--bulk",
                             "--read-as",
                             "--repeat",
                             "--count",
                             "SNMPWEX_AUTH_PASS",
                             "SNMPWEX_PRIV_PASS",
                             "uptime",
                             "counter32",
                             "counter64",
                             "walk",
                             "interfaces",
                             "oidlib",
                             "script",
                             "multiget",
                             "Exit status"}) {
        EXPECT_NE(r.out.find(name), std::string::npos) << name;
    }
}

TEST(CliHost, LinesGoToStandardOutputAndErrorsToStandardError) {
    std::ostringstream out;
    std::ostringstream err;
    TCliHost host(out, err);
    host.AppendPlainLine("plain");
    host.AppendTimedLine("2026-01-02 03:04:05 (0 ms) : timed");
    // A device value with bytes that are no UTF-8: replaced, the rest kept.
    host.AppendTimedLine(std::string("mac \x00\x1b\xff\xfe end", 12));
    host.ShowError("Empty OID", "Please enter a valid OID in 'Walk'.");
    EXPECT_EQ(out.str(), "plain\n2026-01-02 03:04:05 (0 ms) : timed\nmac " +
                             std::string("\x00\x1b", 2) + "\xEF\xBF\xBD\xEF\xBF\xBD end\n");
    // An error is written to standard error as "title: text" and a newline.
    EXPECT_EQ(err.str(), "Empty OID: Please enter a valid OID in 'Walk'.\n");
}

// In the data formats the log lines give way to the records; quiet text is one line per value
// with failures on standard error.
TEST(CliHost, RecordsInEveryOutputForm) {
    TResultRecord value(TRecordKind::rkValue);
    value.Text("oid", "1.3.6.1.2.1.1.5.0").Text("type", "OCTET STRING").Text("value", "a,b\"c");
    TResultRecord failed(TRecordKind::rkValue);
    failed.Text("oid", "1.3.6.9").Null("type").Null("value").Text("error", "Timeout");
    const TResultRecord outcome = TResultRecord(TRecordKind::rkOutcome).Bool("ok", false);
    struct Case {
        TCliOutput output;
        std::string out;
        std::string err;
    };
    // Text shows only the log line. Quiet writes "oid = value" to standard output and "oid: error"
    // to standard error, and shows no outcome. JSON writes one object per record, with the namer's
    // name or null. CSV writes a header, CRLF line ends, quotes around a field containing a comma
    // or a quote with inner quotes doubled, empty fields for nulls, and neither the error nor the
    // outcome record.
    const std::vector<Case> cases{
        {TCliOutput::coText, "log\n", ""},
        {TCliOutput::coQuiet, "1.3.6.1.2.1.1.5.0 = a,b\"c\n", "1.3.6.9: Timeout\n"},
        {TCliOutput::coJson,
         "{\"oid\":\"1.3.6.1.2.1.1.5.0\",\"name\":\"NAME-OF-1.3.6.1.2.1.1.5.0\",\"type\":\"OCTET "
         "STRING\",\"value\":\"a,b\\\"c\"}\n{\"oid\":\"1.3.6.9\",\"name\":null,\"type\":null,"
         "\"value\":null,\"error\":\"Timeout\"}\n{\"ok\":false}\n",
         ""},
        {TCliOutput::coCsv,
         "oid,name,type,value\r\n1.3.6.1.2.1.1.5.0,NAME-OF-1.3.6.1.2.1.1.5.0,OCTET "
         "STRING,\"a,b\"\"c\"\r\n1.3.6.9,,,\r\n",
         ""},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        {
            TCliHost host(out, err);
            host.SetOutput(c.output);
            // An empty name from the namer becomes null in JSON and an empty field in CSV.
            host.SetOidNamer([](const std::string& aOid) {
                return aOid == "1.3.6.9" ? std::string() : "NAME-OF-" + aOid;
            });
            // The text log asks the runner for no records; every other output is made of them.
            EXPECT_EQ(host.WantsRecords(), c.output != TCliOutput::coText);
            host.AppendTimedLine("log");
            host.Record(value);
            host.Record(failed);
            host.Record(outcome);
        }
        EXPECT_EQ(out.str(), c.out) << static_cast<int>(c.output);
        EXPECT_EQ(err.str(), c.err) << static_cast<int>(c.output);
    }
}

// Keeps apart what was written and what was handed on (flushed), and counts the flushes.
class DeliveryBuffer : public std::streambuf {
  public:
    // No put area is ever set, so every character passes through overflow or xsputn into FPending,
    // and only sync (a flush) moves it to FDelivered. The mutex lets the test read while lines are
    // handed on from another thread, as the wait for "late" expects.
    std::string Delivered() const {
        const std::lock_guard lock(FMutex);
        return FDelivered;
    }
    int Flushes() const {
        const std::lock_guard lock(FMutex);
        return FFlushes;
    }

  protected:
    // eof signals "no character"; returning aChar unchanged (not eof) reports success to the
    // stream.
    int_type overflow(int_type aChar) override {
        if (aChar != traits_type::eof()) {
            const std::lock_guard lock(FMutex);
            FPending += traits_type::to_char_type(aChar);
        }
        return aChar;
    }
    std::streamsize xsputn(const char* aText, std::streamsize aCount) override {
        const std::lock_guard lock(FMutex);
        FPending.append(aText, static_cast<std::size_t>(aCount));
        return aCount;
    }
    // Returning 0 reports a successful flush; each call is counted so batching can be measured.
    int sync() override {
        const std::lock_guard lock(FMutex);
        FDelivered += FPending;
        FPending.clear();
        ++FFlushes;
        return 0;
    }

  private:
    mutable std::mutex FMutex;
    std::string FPending;
    std::string FDelivered;
    int FFlushes = 0;
};

TEST(CliHost, ATerminalGetsEveryLineAtOnce) {
    DeliveryBuffer buffer;
    std::ostream out(&buffer);
    std::ostringstream err;
    // With cfEveryLine each append must already be delivered when the call returns.
    TCliHost host(out, err, TCliFlush::cfEveryLine);
    host.AppendPlainLine("a");
    EXPECT_EQ(buffer.Delivered(), "a\n");
    host.AppendTimedLine("b");
    EXPECT_EQ(buffer.Delivered(), "a\nb\n");
}

// Into a pipe or a file the lines go on in batches: not one flush per line, but never later
// than a short delay, before a wait, before an error and at the end.
TEST(CliHost, APipeGetsTheLinesInBatchesAndStillPromptly) {
    DeliveryBuffer buffer;
    std::ostream out(&buffer);
    std::ostringstream err;
    std::string all;
    {
        TCliHost host(out, err, TCliFlush::cfBatched);
        constexpr int kLines = 1000;
        for (int i = 0; i < kLines; ++i) {
            host.AppendTimedLine("line " + std::to_string(i));
            all += "line " + std::to_string(i) + "\n";
        }
        // 1000 lines with fewer than 1000 flushes proves batching without depending on the exact
        // batch size.
        EXPECT_LT(buffer.Flushes(), kLines) << "not flushed line by line";
        host.FlushOutput();
        EXPECT_EQ(buffer.Delivered(), all) << "everything is handed on before a wait";

        // Nothing else happens: the line is handed on by itself (bounded wait, no timing).
        host.AppendPlainLine("late");
        all += "late\n";
        // The wait is bounded to 500 rounds of 10 ms (5 s) and stops as soon as "late" has
        // arrived, so the check does not depend on the length of the delay.
        for (int i = 0; i < 500 && buffer.Delivered() != all; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(buffer.Delivered(), all);

        host.AppendPlainLine("before the error");
        all += "before the error\n";
        // ShowError must first hand on the pending standard output lines, so output and error stay
        // in the order they were produced.
        host.ShowError("Empty OID", "text");
        EXPECT_EQ(buffer.Delivered(), all) << "the lines before an error come first";
        host.AppendPlainLine("last");
        all += "last\n";
    }
    EXPECT_EQ(buffer.Delivered(), all) << "the end hands on the rest";
    EXPECT_EQ(err.str(), "Empty OID: text\n");
}

// An algorithm is never chosen for the user: a pass phrase file without its algorithm, or
// privacy without authentication, is a usage error that names what is missing.
TEST(CliOptions, SnmpV3AlgorithmsAreNeverChosenForTheUser) {
    const std::vector<std::string> v3{"--host", "h", "--version", "3", "--user", "u"};
    const struct {
        std::vector<std::string> args;
        const char* missing;
    } cases[] = {
        {{"--auth-pass-file", "/a"}, "--auth-pass-file needs --auth ALGORITHM (md5, sha,"},
        {{"--auth", "sha", "--auth-pass-file", "/a", "--priv-pass-file", "/p"},
         "--priv-pass-file needs --priv ALGORITHM (des, aes,"},
        {{"--priv", "aes"}, "--priv needs --auth ALGORITHM"},
        {{"--priv", "aes", "--priv-pass-file", "/p"}, "--priv needs --auth ALGORITHM"},
    };
    for (const auto& c : cases) {
        FakeSecrets secrets;
        secrets.files = {{"/a", "auth-pass"}, {"/p", "priv-pass"}};
        // An authentication pass phrase is available, so each failure comes from the missing
        // algorithm, not from a missing pass phrase.
        secrets.environment = {{"SNMPWEX_AUTH_PASS", "auth-pass"}};
        std::vector<std::string> args = v3;
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("uptime");
        const TCliParseResult r = Parse(args, secrets);
        EXPECT_FALSE(r.command) << ::testing::PrintToString(args);
        EXPECT_EQ(r.exitCode, kExitUsage) << ::testing::PrintToString(args);
        EXPECT_NE(r.err.find(c.missing), std::string::npos) << r.err;
    }
    // v1 and v2c ignore the SNMPv3 options, as before.
    const TCliParseResult v2 = Parse({"--host", "h", "--version", "2c", "--priv", "aes", "uptime"});
    EXPECT_TRUE(v2.command) << v2.err;
}

// An empty pass phrase would lower the security level without a word: whichever source it
// came from, it is a usage error that names the source.
TEST(CliOptions, EmptyPassPhraseIsAUsageErrorNamingItsSource) {
    const std::vector<std::string> v3{"--host", "h", "--version", "3", "--user", "u"};
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::function<void(FakeSecrets&)> prepare;
        std::string named;
    };
    // prepare fills only the sources a case needs. A file holding just "\n" counts as empty once
    // its line end is removed, and an empty prompt answer is refused like an empty file.
    const std::vector<Case> cases{
        {"empty auth file",
         {"--auth", "sha", "--auth-pass-file", "/a"},
         [](FakeSecrets& f) {
             f.files = {{"/a", "\n"}};
         },
         "authentication pass phrase from the file /a"},
        {"empty priv file",
         {"--auth", "sha", "--priv", "aes", "--priv-pass-file", "/p"},
         [](FakeSecrets& f) {
             f.environment = {{"SNMPWEX_AUTH_PASS", "auth-pass"}};
             f.files = {{"/p", ""}};
         },
         "privacy pass phrase from the file /p"},
        {"empty auth variable",
         {"--auth", "md5"},
         [](FakeSecrets& f) {
             f.environment = {{"SNMPWEX_AUTH_PASS", ""}};
         },
         "the environment variable SNMPWEX_AUTH_PASS"},
        {"empty priv variable",
         {"--auth", "md5", "--priv", "des"},
         [](FakeSecrets& f) {
             f.environment = {{"SNMPWEX_AUTH_PASS", "auth-pass"}, {"SNMPWEX_PRIV_PASS", ""}};
         },
         "the environment variable SNMPWEX_PRIV_PASS"},
        {"empty answer",
         {"--auth", "md5"},
         [](FakeSecrets& f) {
             f.interactive = true;
             f.answer = "";
         },
         "the answer to the prompt"},
    };
    for (const Case& c : cases) {
        FakeSecrets secrets;
        c.prepare(secrets);
        std::vector<std::string> args = v3;
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("uptime");
        const TCliParseResult r = Parse(args, secrets);
        EXPECT_FALSE(r.command) << c.name;
        EXPECT_EQ(r.exitCode, kExitUsage) << c.name;
        EXPECT_NE(r.err.find("is empty"), std::string::npos) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << c.name << ": " << r.err;
    }
}

TEST(CliOptions, CheckAndSummaryAreOffUnlessAskedFor) {
    const std::vector<std::string> device{"--host", "h", "interfaces"};
    TCliParseResult r = Parse(device);
    ASSERT_TRUE(r.command) << r.err;
    EXPECT_FALSE(r.command->check);
    EXPECT_FALSE(r.command->summary);
    // The option is placed before --host, so position does not matter; each option sets its own
    // flag and leaves the other false.
    for (const char* option : {"--check", "--summary"}) {
        std::vector<std::string> args{option};
        args.insert(args.end(), device.begin(), device.end());
        r = Parse(args);
        ASSERT_TRUE(r.command) << r.err;
        EXPECT_EQ(r.command->check, std::string(option) == "--check");
        EXPECT_EQ(r.command->summary, std::string(option) == "--summary");
    }
}

// The bash completion is plain shell; it offers what the tables and the option list hold.
class CompletionFile {
  public:
    // SNMPWEX_COMPLETION_FILE is a path supplied at build time. A missing file leaves FText empty,
    // so Read reports false and the test fails naming the path.
    CompletionFile() {
        std::ifstream in(SNMPWEX_COMPLETION_FILE);
        std::stringstream text;
        text << in.rdbuf();
        FText = text.str();
    }
    bool Read() const { return !FText.empty(); }
    // The words of the first match of aPattern's group 1, split at blanks and "||".
    std::set<std::string> Words(const std::string& aPattern) const {
        std::smatch match;
        std::set<std::string> words;
        if (std::regex_search(FText, match, std::regex(aPattern))) {
            std::istringstream in(match[1].str());
            for (std::string word; in >> word;) {
                if (word != "||" && word != "==" && word != "$request") {
                    words.insert(word);
                }
            }
        }
        return words;
    }

  private:
    std::string FText;
};

// Collected as a set, so neither order nor duplicates matter when compared with the completion
// script.
template <typename TEntries>
std::set<std::string> CliWords(const TEntries& aEntries) {
    std::set<std::string> words;
    for (const auto& entry : aEntries) {
        words.emplace(entry.cliWord);
    }
    return words;
}

TEST(CliOptions, CompletionOffersWhatTheTablesAndOptionsHold) {
    const CompletionFile completion;
    ASSERT_TRUE(completion.Read()) << SNMPWEX_COMPLETION_FILE;
    EXPECT_EQ(completion.Words(R"re(local requests="([^"]*)")re"), CliWords(RequestKindTable()));
    std::set<std::string> fileRequests;
    for (const TRequestKindEntry& entry : RequestKindTable()) {
        if (entry.argument == TRequestArgument::argFile) {
            fileRequests.emplace(entry.cliWord);
        }
    }
    // Captures the condition of the elif branch that completes file names; its words must equal
    // the requests whose argument is a file.
    EXPECT_EQ(
        completion.Words(
            R"re(elif \[\[ (\$request == [^\]]*) \]\]; then\s+mapfile -t COMPREPLY < <\(compgen -f)re"),
        fileRequests);
    // Matches a case branch such as "--auth)" at the start of a line, followed by its compgen -W
    // word list.
    const auto choices = [&](const std::string& aOption) {
        return completion.Words(R"re(\n\s*)re" + aOption +
                                R"re(\)\s+mapfile -t COMPREPLY < <\(compgen -W "([^"]*)")re");
    };
    EXPECT_EQ(choices("--version"), CliWords(kVersionChoices));
    EXPECT_EQ(choices("--auth"), CliWords(kAuthChoices));
    EXPECT_EQ(choices("--priv"), CliWords(kPrivChoices));
    EXPECT_EQ(choices("--read-as"), CliWords(kReadAsChoices));

    // Only the long options are compared; short forms such as -w are not listed in the script's
    // options variable.
    std::set<std::string> longOptions;
    for (const QString& name : CliOptionNames()) {
        if (name.startsWith("--")) {
            longOptions.insert(name.toStdString());
        }
    }
    EXPECT_EQ(completion.Words(R"re(local options="([^"]*)")re"), longOptions);
}

// The help lists every request of the table with its argument, in the table's order.
TEST(CliOptions, HelpListsEveryRequestWithItsArgument) {
    const TCliParseResult r = Parse({"--help"});
    std::size_t previous = 0;
    for (const TRequestKindEntry& entry : RequestKindTable()) {
        // Each request line starts with a newline and two blanks, then the word, its argument name
        // if any, and two blanks before the help text.
        std::string usage = "\n  " + std::string(entry.cliWord);
        if (!ArgumentName(entry.argument).empty()) {
            usage += " " + std::string(ArgumentName(entry.argument));
        }
        const std::size_t at = r.out.find(usage + "  ");
        ASSERT_NE(at, std::string::npos) << usage << "\n" << r.out;
        // Each request must appear after the previous one, which keeps the help in the table's
        // order; its help text is searched only from that position on.
        EXPECT_GT(at, previous) << usage;
        EXPECT_NE(r.out.find(std::string(entry.help), at), std::string::npos) << entry.help;
        previous = at;
    }
}

// --- a request against a list of devices -------------------------------------------------

TEST(CliOptions, HostsOptionsRefuseWhatDoesNotGoTogether) {
    const struct {
        std::vector<std::string> args;
        std::string list;
        std::string says;
    } cases[] = {
        {{"--hosts", "l", "--host", "192.0.2.1", "uptime"}, "192.0.2.1\n", "exclude each other"},
        {{"--host", "192.0.2.1", "--parallel", "4", "uptime"}, "", "--parallel needs --hosts"},
        {{"--host", "192.0.2.1", "--shard", "1/2", "uptime"}, "", "--shard needs --hosts"},
        {{"--host", "192.0.2.1", "--format", "openmetrics", "uptime"},
         "",
         "--format openmetrics needs --hosts"},
        {{"--hosts", "l", "--format", "json", "--summary", "uptime"},
         "192.0.2.1\n",
         "--summary and --format json exclude each other"},
        {{"--hosts", "l", "--quiet", "uptime"}, "192.0.2.1\n", "--quiet does not go with --hosts"},
        {{"--hosts", "l", "--parallel", "0", "uptime"}, "192.0.2.1\n", "--parallel must be"},
        {{"--hosts", "l", "--parallel", "1001", "uptime"}, "192.0.2.1\n", "--parallel must be"},
        {{"--hosts", "l", "--parallel", "x", "uptime"}, "192.0.2.1\n", "--parallel must be"},
        {{"--hosts", "l", "--shard", "0/3", "uptime"}, "192.0.2.1\n", "--shard must be K/N"},
        {{"--hosts", "l", "--shard", "4/3", "uptime"}, "192.0.2.1\n", "--shard must be K/N"},
        {{"--hosts", "l", "--shard", "1/0", "uptime"}, "192.0.2.1\n", "--shard must be K/N"},
        {{"--hosts", "l", "--shard", "1", "uptime"}, "192.0.2.1\n", "--shard must be K/N"},
        {{"--hosts", "l", "--format", "xml", "uptime"}, "192.0.2.1\n", "--format must be"},
        {{"--hosts", "l", "--format", "openmetrics", "--summary", "uptime"},
         "192.0.2.1\n",
         "exclude each other"},
        {{"--hosts", "l", "--repeat", "5", "uptime"}, "192.0.2.1\n", "--repeat does not go"},
        {{"--hosts", "l", "--log-packets", "uptime"}, "192.0.2.1\n", "--log-packets does not go"},
        {{"--hosts", "missing", "uptime"}, "", "--hosts: cannot read missing"},
        {{"--hosts", "l", "uptime"}, "# only a comment\n\n", "no device in the list"},
        {{"--hosts", "l", "--shard", "3/3", "uptime"},
         "192.0.2.1\n192.0.2.2\n",
         "no device in the list for this shard"},
        {{"--hosts", "l", "uptime"},
         "192.0.2.1\n\n192.0.2.2 colour=red\n",
         "--hosts l: line 3: unknown setting 'colour'"},
        {{"--hosts", "l", "--version", "3", "uptime"},
         "192.0.2.1 community=c\n",
         "--hosts l: line 1: community= is for SNMP v1 and v2c"},
        {{"--hosts", "l", "--format", "openmetrics", "uptime"},
         "192.0.2.1\n192.0.2.2\n192.0.2.1 community=x\n",
         "line 3: the device 192.0.2.1 is listed on line 1 already"},
        {{"--hosts", "l", "uptime"},
         "192.0.2.1 user=ops auth=sha\n",
         "the user 'ops' of the list needs an SNMPv3 authentication pass phrase: set "
         "SNMPWEX_AUTH_PASS_OPS"},
        {{"--hosts", "l", "uptime"},
         "192.0.2.1 user=a-b auth=sha\n192.0.2.2 user=a.b auth=sha\n",
         "the users 'a-b' and 'a.b' would read their pass phrases from the same variable "
         "SNMPWEX_AUTH_PASS_A_B"},
    };
    for (const auto& c : cases) {
        FakeSecrets secrets;
        secrets.lists["l"] = c.list;
        // This variable is set in every case so that the last case fails because "a-b" and "a.b"
        // both map to A_B ('-' and '.' both become '_' after upper-casing), not because the
        // variable is missing.
        secrets.environment["SNMPWEX_AUTH_PASS_A_B"] = "ab-pass-phrase";
        const TCliParseResult r = Parse(c.args, secrets);
        EXPECT_FALSE(r.command) << c.says;
        EXPECT_EQ(r.exitCode, kExitUsage) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST(CliOptions, HostsListGivesEachDeviceItsSettingsAndItsUsersPassPhrases) {
    FakeSecrets secrets;
    // A port in a line overrides --port, version=1 overrides --version 2c, and a line with user=
    // runs as SNMPv3. The label keeps the text as written, while the address drops brackets and
    // port.
    secrets.lists["fleet"] =
        "# core\n"
        "192.0.2.1\n"
        "192.0.2.2:1161 community=other\n"
        "192.0.2.3 version=1\n"
        "192.0.2.4 user=net-ops auth=sha256 priv=aes\n"
        "[2001:db8::5]:162 user=net-ops auth=sha256 priv=aes\n"
        "192.0.2.6 user=reader auth=md5\n";
    // Per-user variables take the user name upper-cased with '-' turned into '_': net-ops reads
    // SNMPWEX_AUTH_PASS_NET_OPS.
    secrets.environment["SNMPWEX_AUTH_PASS_NET_OPS"] = "ops-auth-pass";
    secrets.environment["SNMPWEX_PRIV_PASS_NET_OPS"] = "ops-priv-pass";
    // Not the list users' source: the command line's user has none here.
    secrets.environment["SNMPWEX_AUTH_PASS"] = "command-line-pass";
    // reader has no variable of its own, so the terminal prompt is its only source; the global
    // SNMPWEX_AUTH_PASS is not used for list users.
    secrets.interactive = true;
    secrets.answer = "reader-pass";
    const TCliParseResult r =
        Parse({"--hosts", "fleet", "--version", "2c", "--community", "ops", "--port", "1999",
               "--timeout", "4", "--parallel", "7", "--summary", "uptime"},
              secrets);
    ASSERT_TRUE(r.command) << r.err;
    const TCliCommand& c = *r.command;
    EXPECT_TRUE(c.fleet);
    EXPECT_EQ(c.parallel, 7);
    EXPECT_EQ(c.fleetOutput, TCliCommand::TFleetOutput::foSummary);
    struct Expected {
        std::string label, address;
        double port;
        bool ipv6;
        TSnmpVersionChoice version;
        std::string community, authPass, privPass;
    };
    const Expected expected[] = {
        {"192.0.2.1", "192.0.2.1", 1999, false, TSnmpVersionChoice::svV2c, "ops", "", ""},
        {"192.0.2.2:1161", "192.0.2.2", 1161, false, TSnmpVersionChoice::svV2c, "other", "", ""},
        {"192.0.2.3", "192.0.2.3", 1999, false, TSnmpVersionChoice::svV1, "ops", "", ""},
        {"192.0.2.4", "192.0.2.4", 1999, false, TSnmpVersionChoice::svV3, "net-ops",
         "ops-auth-pass", "ops-priv-pass"},
        {"[2001:db8::5]:162", "2001:db8::5", 162, true, TSnmpVersionChoice::svV3, "net-ops",
         "ops-auth-pass", "ops-priv-pass"},
        {"192.0.2.6", "192.0.2.6", 1999, false, TSnmpVersionChoice::svV3, "reader", "reader-pass",
         ""},
    };
    ASSERT_EQ(c.devices.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const TRunnerSettings& s = c.devices[i].settings;
        SCOPED_TRACE(e.label);
        EXPECT_EQ(c.devices[i].label, e.label);
        EXPECT_EQ(s.address, e.address);
        EXPECT_EQ(s.port, e.port);
        EXPECT_EQ(s.ipv6, e.ipv6);
        EXPECT_EQ(s.version, e.version);
        EXPECT_EQ(s.community, e.community);
        EXPECT_EQ(s.authPass, e.authPass);
        EXPECT_EQ(s.privPass, e.privPass);
        EXPECT_EQ(s.timeout, 4);
        EXPECT_EQ(s.request, TRequestKind::rkUptime);
    }
    EXPECT_EQ(c.devices[3].settings.auth, TAuthChoice::acSHA256);
    EXPECT_EQ(c.devices[3].settings.priv, TPrivChoice::pcAES);
    EXPECT_EQ(c.devices[5].settings.auth, TAuthChoice::acMD5);
    // Asked once per user, naming the user; never for a user whose variable is set.
    EXPECT_EQ(secrets.asked,
              std::vector<std::string>{"SNMPv3 authentication pass phrase of user 'reader': "});
}

TEST(CliOptions, TheCommandLinesUserKeepsItsSourcesInAList) {
    FakeSecrets secrets;
    // The list is read from the key "-" like any other path. Devices without user= take the
    // command line's user admin, along with its file and environment sources.
    secrets.lists["-"] = "192.0.2.1\n192.0.2.2 user=admin\n192.0.2.3 user=other\n192.0.2.4\n";
    secrets.files["admin-auth"] = "admin-auth-pass\n";
    secrets.environment["SNMPWEX_PRIV_PASS"] = "admin-priv-pass";
    secrets.environment["SNMPWEX_AUTH_PASS_OTHER"] = "other-auth-pass";
    secrets.environment["SNMPWEX_PRIV_PASS_OTHER"] = "other-priv-pass";
    const TCliParseResult r =
        Parse({"--hosts", "-", "--version", "3", "--user", "admin", "--auth", "sha", "--priv",
               "aes", "--auth-pass-file", "admin-auth", "--shard", "1/2", "--format", "openmetrics",
               "get", "1.3.6.1.2.1.1.5.0"},
              secrets);
    ASSERT_TRUE(r.command) << r.err;
    const TCliCommand& c = *r.command;
    EXPECT_EQ(c.fleetOutput, TCliCommand::TFleetOutput::foOpenMetrics);
    // No --parallel was given, so the default applies.
    EXPECT_EQ(c.parallel, kDefaultFleetParallel);
    // Shard 1 of 2: the first and the third device.
    ASSERT_EQ(c.devices.size(), 2u);
    EXPECT_EQ(c.devices[0].label, "192.0.2.1");
    EXPECT_EQ(c.devices[0].settings.community, "admin");
    EXPECT_EQ(c.devices[0].settings.authPass, "admin-auth-pass");
    EXPECT_EQ(c.devices[0].settings.privPass, "admin-priv-pass");
    EXPECT_EQ(c.devices[1].label, "192.0.2.3");
    EXPECT_EQ(c.devices[1].settings.community, "other");
    EXPECT_EQ(c.devices[1].settings.authPass, "other-auth-pass");
    EXPECT_EQ(c.devices[1].settings.privPass, "other-priv-pass");
    EXPECT_EQ(c.devices[1].settings.customOid, "1.3.6.1.2.1.1.5.0");
    EXPECT_TRUE(secrets.asked.empty());

    FakeSecrets emptyPass;
    emptyPass.lists["l"] = "192.0.2.1 user=u auth=sha\n";
    emptyPass.environment["SNMPWEX_AUTH_PASS_U"] = "";
    // An empty per-user variable is refused, and the message names both the user and the variable.
    const TCliParseResult empty = Parse({"--hosts", "l", "uptime"}, emptyPass);
    EXPECT_FALSE(empty.command);
    EXPECT_NE(empty.err.find("the authentication pass phrase of user 'u' from the environment "
                             "variable SNMPWEX_AUTH_PASS_U is empty"),
              std::string::npos)
        << empty.err;
}

// With --hosts, JSON and CSV carry one record per device: the device's own row, never the
// records of its test, and every device under one CSV header even when the first one had no
// value.
TEST(CliFleetOutput, JsonAndCsvWriteOneRecordPerDevice) {
    // Each device carries a record of its test as well as its own device record, so the output has
    // to choose the device record.
    const auto result = [](std::string aLabel, TDeviceStatus aStatus,
                           std::vector<std::string> aValues) {
        TDeviceResult r;
        r.label = std::move(aLabel);
        r.status = aStatus;
        r.elapsedMs = 12;
        r.values = std::move(aValues);
        r.records.push_back(TResultRecord(TRecordKind::rkValue).Text("oid", "1.3.6.1.2.1.1.3.0"));
        r.records.push_back(DeviceRecord(r));
        return r;
    };
    // The timed-out device comes first with no value, so the CSV header must not depend on what
    // the first device returned.
    const TDeviceResult devices[] = {
        result("192.0.2.9", TDeviceStatus::dsTimeout, {}),
        result("192.0.2.1:1161", TDeviceStatus::dsAnswered, {"862345"}),
    };
    for (const auto kind : {TCliCommand::TFleetOutput::foJson, TCliCommand::TFleetOutput::foCsv}) {
        TCliCommand command;
        command.fleetOutput = kind;
        std::ostringstream out;
        std::ostringstream err;
        TFleetOutput output(command, out, err);
        for (const TDeviceResult& device : devices) {
            output.DeviceDone(device);
        }
        output.Finish(20);
        if (kind == TCliCommand::TFleetOutput::foJson) {
            // A device with no value gives null in JSON and an empty field in CSV; engine_id is
            // null or empty for both devices.
            EXPECT_EQ(out.str(),
                      "{\"device\":\"192.0.2.9\",\"status\":\"timeout\",\"elapsed_ms\":12,"
                      "\"value\":null,\"engine_id\":null}\n"
                      "{\"device\":\"192.0.2.1:1161\",\"status\":\"answered\",\"elapsed_ms\":12,"
                      "\"value\":\"862345\",\"engine_id\":null}\n");
        } else {
            EXPECT_EQ(out.str(),
                      "device,status,elapsed_ms,value,engine_id\r\n"
                      "192.0.2.9,timeout,12,,\r\n"
                      "192.0.2.1:1161,answered,12,862345,\r\n");
        }
        EXPECT_EQ(err.str(), "");
    }
}

}  // namespace
}  // namespace snmpwex::cli
