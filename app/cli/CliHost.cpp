#include "app/cli/CliHost.h"

#include <QCoreApplication>

namespace snmpwex::cli {

TCliHost::TCliHost(std::ostream& aOut, std::ostream& aErr, const std::atomic<bool>& aStop)
    : FOut(aOut), FErr(aErr), FStop(aStop) {}

// Every line is flushed as it is written so that a long walk streams to a pipe.
void TCliHost::AppendTimedLine(const std::string& aLine) {
    FOut << aLine << std::endl;
}

void TCliHost::AppendPlainLine(const std::string& aLine) {
    FOut << aLine << std::endl;
}

void TCliHost::ShowError(const std::string& aTitle, const std::string& aText) {
    FOut.flush();
    FErr << aTitle << ": " << aText << std::endl;
}

void TCliHost::ProcessEvents() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents();
    }
}

bool TCliHost::StopRequested() {
    return FStop.load();
}

}  // namespace snmpwex::cli
