// snmpwex-cli: runs one request of the tester against a device and prints the log lines.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <thread>

#include <QCoreApplication>

#include "app/ProgramLifetime.h"
#include "app/Runner.h"
#include "app/cli/CliHost.h"
#include "app/cli/CliOptions.h"

namespace {

std::atomic<bool> gStop{false};

// The first Ctrl-C acts as the Stop button; a second one quits at once.
void OnInterrupt(int) {
    if (gStop.exchange(true)) {
        ::_exit(130);
    }
}

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
}

// Waits for the next repeat, in short steps so that Ctrl-C ends the wait; false when stopped.
bool WaitForNextRun(double aSeconds) {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<long long>(aSeconds * 1000));
    while (std::chrono::steady_clock::now() < until) {
        if (gStop.load()) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return !gStop.load();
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

    cli::TCliHost host(std::cout, std::cerr, gStop);
    TRunner runner(host);
    if (!runner.HasRequest(command.settings.request)) {
        std::cerr << "snmpwex-cli: the request '" << command.request
                  << "' is not available in this version yet" << std::endl;
        return cli::kExitUsage;
    }
    InstallInterruptHandler();

    try {
        TProgramLifetime program;
        bool failed = false;
        if (program.StartResult() != 0) {
            runner.reportStartupResult(program.StartResult());
            failed = true;
        }
        // Stop also switches the repeat off: no test starts after a Ctrl-C.
        for (int run = 0; command.count == 0 || run < command.count; ++run) {
            if (run > 0 && !WaitForNextRun(command.repeatSeconds)) {
                break;
            }
            failed = runner.work(command.settings) || failed;
            if (gStop.load()) {
                break;
            }
        }
        return failed ? cli::kExitTestError : cli::kExitOk;
    } catch (const std::exception& e) {
        std::cerr << "snmpwex-cli: " << e.what() << std::endl;
        return cli::kExitTestError;
    }
}
