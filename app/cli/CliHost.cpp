#include "app/cli/CliHost.h"

#include <unistd.h>

#include <algorithm>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

namespace snmpwex::cli {

TCliFlush FlushFor(int aFileDescriptor) {
    return ::isatty(aFileDescriptor) == 1 ? TCliFlush::cfEveryLine : TCliFlush::cfBatched;
}

TCliHost::TCliHost(std::ostream& aOut, std::ostream& aErr, TCliFlush aFlush)
    : FOut(aOut), FErr(aErr), FFlush(aFlush) {
    if (FFlush == TCliFlush::cfBatched) {
        FFlusher = std::thread([this] { FlushWhileDue(); });
    }
}

TCliHost::~TCliHost() {
    {
        const std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWake.notify_all();
    if (FFlusher.joinable()) {
        FFlusher.join();
    }
    const std::lock_guard lock(FMutex);
    FOut.flush();
}

std::string DisplayableText(const std::string& aText) {
    // Most lines are plain ASCII and already valid as they are.
    if (std::all_of(aText.begin(), aText.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return aText;
    }
    const QByteArray bytes(aText.data(), static_cast<qsizetype>(aText.size()));
    return QString::fromUtf8(bytes).toStdString();
}

// A line waits in the stream's buffer for at most kBatchDelay: the first line after a flush
// wakes the flusher, which hands on everything written until then.
void TCliHost::FlushWhileDue() {
    std::unique_lock lock(FMutex);
    while (!FStopping) {
        FWake.wait(lock, [this] { return FPending || FStopping; });
        if (FStopping) {
            break;
        }
        FWake.wait_for(lock, kBatchDelay, [this] { return FStopping || !FPending; });
        if (FPending) {
            FOut.flush();
            FPending = false;
        }
    }
}

void TCliHost::WriteLine(const std::string& aLine) {
    const std::string text = DisplayableText(aLine);
    if (FFlush == TCliFlush::cfEveryLine) {
        FOut << text << std::endl;
        return;
    }
    bool wake = false;
    {
        const std::lock_guard lock(FMutex);
        FOut << text << '\n';
        wake = !FPending;
        FPending = true;
    }
    if (wake) {
        FWake.notify_all();
    }
}

void TCliHost::AppendTimedLine(const std::string& aLine) {
    WriteLine(aLine);
}

void TCliHost::AppendPlainLine(const std::string& aLine) {
    WriteLine(aLine);
}

void TCliHost::FlushOutput() {
    const std::lock_guard lock(FMutex);
    FOut.flush();
    FPending = false;
}

void TCliHost::ShowError(const std::string& aTitle, const std::string& aText) {
    // The lines before the error come first, also when both streams go to one place.
    FlushOutput();
    const std::lock_guard lock(FMutex);
    FErr << DisplayableText(aTitle) << ": " << DisplayableText(aText) << std::endl;
}

void TCliHost::ProcessEvents() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents();
    }
}

}  // namespace snmpwex::cli
