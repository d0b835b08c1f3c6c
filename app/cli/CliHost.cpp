#include "app/cli/CliHost.h"

#include <algorithm>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

namespace snmpwex::cli {

TCliHost::TCliHost(std::ostream& aOut, std::ostream& aErr) : FOut(aOut), FErr(aErr) {}

namespace {

// Values from a device are bytes; shown to a person they are read as UTF-8, with every
// invalid sequence replaced (never dropped).
std::string Displayable(const std::string& aText) {
    // Most lines are plain ASCII and already valid as they are.
    if (std::all_of(aText.begin(), aText.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return aText;
    }
    const QByteArray bytes(aText.data(), static_cast<qsizetype>(aText.size()));
    return QString::fromUtf8(bytes).toStdString();
}

}  // namespace

// Every line is flushed as it is written so that a long walk streams to a pipe.
void TCliHost::AppendTimedLine(const std::string& aLine) {
    FOut << Displayable(aLine) << std::endl;
}

void TCliHost::AppendPlainLine(const std::string& aLine) {
    FOut << Displayable(aLine) << std::endl;
}

void TCliHost::ShowError(const std::string& aTitle, const std::string& aText) {
    FOut.flush();
    FErr << Displayable(aTitle) << ": " << Displayable(aText) << std::endl;
}

void TCliHost::ProcessEvents() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents();
    }
}

}  // namespace snmpwex::cli
