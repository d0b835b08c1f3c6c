// snmpwex-cli: runs one request of the tester against a device and prints the log lines.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "app/PacketLog.h"
#include "app/ProgramLifetime.h"
#include "app/RepeatRules.h"
#include "app/Runner.h"
#include "app/cli/CliFleet.h"
#include "app/cli/CliHost.h"
#include "app/cli/CliMibDirectories.h"
#include "app/cli/CliOptions.h"
#include "app/cli/CliSummaryHost.h"
#include "app/cli/PluginMode.h"
#include "snmpclient/MibNames.h"
#include "values/TextTrim.h"

namespace {

snmpwex::TStopSignal* gStopSignal = nullptr;
std::atomic<int> gInterrupts{0};

// The first Ctrl-C acts as the Stop button; a second one quits at once.
void OnInterrupt(int) {
    if (gInterrupts.fetch_add(1) > 0) {
        ::_exit(130);
    }
    gStopSignal->Request();
}

void InstallInterruptHandler(snmpwex::TStopSignal& aStop) {
    gStopSignal = &aStop;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
}

// Drives the repeat rules as the window's timer would: Start runs the first test, then the
// timer ticks every interval; a tick that falls inside a running test is skipped. "Repeat
// every" stays checked while more than one test is due, so the last tick runs the last test.
// Ctrl-C is the Stop press: it ends the running test and switches the timer off.
struct TRunOutcome {
    // A test ended with an error (the window's message box).
    bool failed = false;
    // A read of a test failed.
    bool readFailed = false;
};

TRunOutcome RunTests(snmpwex::TRunner& aRunner, snmpwex::IRunnerHost& aHost,
                     const snmpwex::cli::TCliCommand& aCommand) {
    using namespace snmpwex;
    using Clock = std::chrono::steady_clock;
    int runs = 0;
    const auto repeatSetting = [&] {
        const bool moreDue = aCommand.count == 0 || runs + 1 < aCommand.count;
        return TRepeatSetting{aCommand.repeat && moreDue, aCommand.repeatSeconds};
    };
    TRepeatRules rules;
    TRunOutcome outcome;
    const auto runOnce = [&] {
        outcome.failed = aRunner.work(aCommand.settings) || outcome.failed;
        outcome.readFailed = aRunner.HadFailedRead() || outcome.readFailed;
        ++runs;
        if (gInterrupts.load() > 0) {
            rules.StartPressed(repeatSetting(), true);
        }
    };
    rules.StartPressed(repeatSetting(), false);
    Clock::time_point tick = Clock::now() + rules.Interval();
    runOnce();
    while (rules.TimerEnabled()) {
        for (Clock::time_point now = Clock::now(); tick <= now;) {
            tick += rules.Interval();
        }
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(tick - Clock::now());
        aHost.FlushOutput();
        if (!aRunner.Stop().WaitFor(wait)) {
            break;
        }
        if (rules.Tick(repeatSetting(), aRunner.IsRunning()) == TRepeatRules::TAction::raRunTest) {
            runOnce();
        }
    }
    return outcome;
}

// The OID field of the request, when it has one (get, walk).
std::string* OidArgument(snmpwex::cli::TCliCommand& aCommand) {
    using snmpwex::TRequestKind;
    switch (aCommand.settings.request) {
        case TRequestKind::rkCustomOid:
            return &aCommand.settings.customOid;
        case TRequestKind::rkWalk:
            return &aCommand.settings.walkOid;
        default:
            return nullptr;
    }
}

// Checks a name in the request's OID argument and puts its numeric OID in place for every
// device of a list (the runner of a single run resolves it itself and logs what it became).
// False, after the usage error on standard error, for a name no MIB file has.
bool ResolveOidArgument(snmpwex::cli::TCliCommand& aCommand, snmpwex::TMibNames& aNames) {
    using namespace snmpwex;
    std::string* oid = OidArgument(aCommand);
    if (oid == nullptr || Trimmed(*oid).empty() || TMibNames::IsNumericOid(Trimmed(*oid))) {
        return true;
    }
    const std::string name = Trimmed(*oid);
    const std::optional<std::string> numeric = aNames.Numeric(name);
    if (!numeric) {
        std::cerr << "snmpwex-cli: unknown OID name '" << name
                  << "': no MIB file names it (--mib-dir DIR adds MIB files)\n"
                  << "Try 'snmpwex-cli --help' for more information." << std::endl;
        return false;
    }
    for (TFleetDevice& device : aCommand.devices) {
        std::string& deviceOid = aCommand.settings.request == TRequestKind::rkWalk
                                     ? device.settings.walkOid
                                     : device.settings.customOid;
        if (Trimmed(deviceOid) == name) {
            deviceOid = *numeric;
        }
    }
    return true;
}

// A scan's CSV table is its rows; every other request's is its values.
snmpwex::TRecordKind CsvRecordKind(snmpwex::TRequestKind aRequest) {
    using snmpwex::TRequestKind;
    const bool scan =
        aRequest == TRequestKind::rkScanInterfaces || aRequest == TRequestKind::rkOidLib;
    return scan ? snmpwex::TRecordKind::rkRow : snmpwex::TRecordKind::rkValue;
}

// --plugin: one status line on standard output and the guidelines' exit status; nothing else.
int RunPlugin(snmpwex::cli::TCliCommand& aCommand) {
    using namespace snmpwex;
    const auto finish = [](const TPluginResult& aResult) {
        std::cout << aResult.StatusLine() << std::endl;
        return static_cast<int>(aResult.state);
    };
    cli::TPluginRecords host;
    TRunner runner(host);
    InstallInterruptHandler(runner.Stop());
    try {
        TProgramLifetime program;
        if (program.StartResult() != 0) {
            return finish({TPluginState::psUnknown,
                           "could not start SNMP, system error code " +
                               std::to_string(-static_cast<long long>(program.StartResult())),
                           {}});
        }
        std::vector<std::filesystem::path> folders(aCommand.mibDirs.begin(),
                                                   aCommand.mibDirs.end());
        TMibNames names(std::move(folders));
        if (std::string* oid = OidArgument(aCommand); oid != nullptr) {
            const std::string text = Trimmed(*oid);
            const std::optional<std::string> numeric = names.Numeric(text);
            if (!numeric) {
                return finish({TPluginState::psUnknown,
                               "usage: unknown OID name '" + text + "': no MIB file names it",
                               {}});
            }
            *oid = *numeric;
        }
        return finish(cli::RunPluginChecks(runner, host.records, aCommand));
    } catch (const std::exception& e) {
        return finish({TPluginState::psUnknown, e.what(), {}});
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace snmpwex;
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName("snmpwex-cli");

    const cli::TCliParseResult parsed =
        cli::ParseCommandLine(QCoreApplication::arguments(), cli::TSecretInput::System());
    if (!parsed.command) {
        std::cout << parsed.out << std::flush;
        std::cerr << parsed.err << std::flush;
        return parsed.exitCode;
    }
    cli::TCliCommand command = *parsed.command;
    cli::SkipMibFoldersUnlessNeeded(command);
    if (command.plugin) {
        return RunPlugin(command);
    }

    cli::TCliHost output(std::cout, std::cerr, cli::FlushFor(STDOUT_FILENO));
    output.SetOutput(command.output, CsvRecordKind(command.settings.request));
    // The summary is a text of its own; JSON and CSV carry the same rows as data.
    const bool textSummary = command.summary && (command.output == cli::TCliOutput::coText ||
                                                 command.output == cli::TCliOutput::coQuiet);
    cli::TCliSummaryHost summary(output, command.settings.request);
    IRunnerHost& host = textSummary ? static_cast<IRunnerHost&>(summary) : output;
    TRunner runner(host);
    if (!runner.HasRequest(command.settings.request)) {
        std::cerr << "snmpwex-cli: the request '" << command.request
                  << "' is not available in this version yet" << std::endl;
        return cli::kExitUsage;
    }
    if (command.fleet) {
        TStopSignal stop;
        InstallInterruptHandler(stop);
        try {
            TProgramLifetime program;
            if (program.StartResult() != 0) {
                runner.ReportStartupResult(program.StartResult());
                return cli::kExitTestError;
            }
            TMibNames names(
                std::vector<std::filesystem::path>(command.mibDirs.begin(), command.mibDirs.end()));
            if (!ResolveOidArgument(command, names)) {
                return cli::kExitUsage;
            }
            return cli::RunFleet(command, stop, std::cout, std::cerr);
        } catch (const std::exception& e) {
            std::cerr << "snmpwex-cli: " << e.what() << std::endl;
            return cli::kExitTestError;
        }
    }
    runner.SetReadHooks(TPacketLog::Hooks(std::make_shared<TPacketLog>()));
    InstallInterruptHandler(runner.Stop());

    try {
        TProgramLifetime program;
        bool failed = false;
        if (program.StartResult() != 0) {
            runner.ReportStartupResult(program.StartResult());
            failed = true;
        }
        // The MIB files are read only for a name to parse or an output that names OIDs.
        std::vector<std::filesystem::path> mibFolders(command.mibDirs.begin(),
                                                      command.mibDirs.end());
        TMibNames names(std::move(mibFolders));
        if (!failed && !ResolveOidArgument(command, names)) {
            return cli::kExitUsage;
        }
        runner.SetOidResolver([&names](const std::string& aName) { return names.Numeric(aName); });
        if (command.output == cli::TCliOutput::coJson || command.output == cli::TCliOutput::coCsv) {
            output.SetOidNamer([&names](const std::string& aOid) { return names.NameOf(aOid); });
        }
        const TRunOutcome outcome = RunTests(runner, host, command);
        if (failed || outcome.failed) {
            return cli::kExitTestError;
        }
        return command.check && outcome.readFailed ? cli::kExitReadFailed : cli::kExitOk;
    } catch (const std::exception& e) {
        host.FlushOutput();
        std::cerr << "snmpwex-cli: " << e.what() << std::endl;
        return cli::kExitTestError;
    }
}
