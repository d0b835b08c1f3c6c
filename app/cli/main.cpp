// snmpwex-cli: runs one request of the tester against a device and prints the log lines.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>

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
    const cli::TCliCommand& command = *parsed.command;

    cli::TCliHost output(std::cout, std::cerr, cli::FlushFor(STDOUT_FILENO));
    cli::TCliSummaryHost summary(output, command.settings.request);
    IRunnerHost& host = command.summary ? static_cast<IRunnerHost&>(summary) : output;
    TRunner runner(host);
    if (!runner.HasRequest(command.settings.request)) {
        std::cerr << "snmpwex-cli: the request '" << command.request
                  << "' is not available in this version yet" << std::endl;
        return cli::kExitUsage;
    }
    cli::SkipMibFoldersUnlessNeeded(command.settings);
    if (command.fleet) {
        TStopSignal stop;
        InstallInterruptHandler(stop);
        try {
            TProgramLifetime program;
            if (program.StartResult() != 0) {
                runner.ReportStartupResult(program.StartResult());
                return cli::kExitTestError;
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
