/*
 * Implements the command-line runner host: log lines and records go to the output stream in the
 * form chosen by SetOutput, and errors go to the error stream. In cfEveryLine mode each write is
 * flushed at once. In cfBatched mode the constructor starts a flusher thread, each write marks the
 * output pending under FMutex, and FlushWhileDue flushes at most kBatchDelay after the first
 * pending write. Error writes flush the output first, so the lines written earlier come before
 * them. The destructor stops and joins the flusher before its own last flush.
 */
#include "app/cli/CliHost.h"

#include <unistd.h>

#include <algorithm>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include "app/JsonLineWriter.h"
#include "app/RunnerText.h"
#include "snmpclient/VariableDecoder.h"

namespace snmpwex::cli {

TCliFlush FlushFor(int aFileDescriptor) {
    // isatty returns 1 only for a terminal; pipes, files and descriptors it cannot check give 0
    // and so get batching.
    return ::isatty(aFileDescriptor) == 1 ? TCliFlush::cfEveryLine : TCliFlush::cfBatched;
}

TCliHost::TCliHost(std::ostream& aOut, std::ostream& aErr, TCliFlush aFlush)
    : FOut(aOut), FErr(aErr), FFlush(aFlush) {
    if (FFlush == TCliFlush::cfBatched) {
        // The thread uses this object, so it has to be joined before the members go away, which
        // the destructor does first.
        FFlusher = std::thread([this] { FlushWhileDue(); });
    }
}

TCliHost::~TCliHost() {
    {
        const std::lock_guard lock(FMutex);
        // Set under the lock so that the flusher's wait predicates see it; the notify after the
        // lock is released wakes the flusher from either of its waits.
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
    // fromUtf8 replaces each invalid sequence with the replacement character, so the result is
    // valid UTF-8 whose length may differ from the input's.
    return QString::fromUtf8(bytes).toStdString();
}

// A line waits in the stream's buffer for at most kBatchDelay: the first line after a flush
// wakes the flusher, which hands on everything written until then.
void TCliHost::FlushWhileDue() {
    std::unique_lock lock(FMutex);
    while (!FStopping) {
        // First wait: the flusher sleeps until a write sets FPending, so an idle host does not
        // wake every kBatchDelay.
        FWake.wait(lock, [this] { return FPending || FStopping; });
        if (FStopping) {
            break;
        }
        // Second wait: later lines get up to kBatchDelay to join the same flush; the wait ends
        // early when FlushOutput has already cleared FPending or the host is stopping.
        FWake.wait_for(lock, kBatchDelay, [this] { return FStopping || !FPending; });
        // FPending is false here when FlushOutput flushed during the wait, so the same text is not
        // flushed twice.
        if (FPending) {
            FOut.flush();
            FPending = false;
        }
    }
}

void TCliHost::WriteLine(const std::string& aLine) {
    WriteText(DisplayableText(aLine) + '\n');
}

void TCliHost::WriteText(const std::string& aText) {
    if (FFlush == TCliFlush::cfEveryLine) {
        // In this mode no flusher thread exists, and FPending is never set, so the write and its
        // flush go out together.
        FOut << aText << std::flush;
        return;
    }
    bool wake = false;
    {
        const std::lock_guard lock(FMutex);
        FOut << aText;
        // Only the write that turns FPending on wakes the flusher; later writes in the same batch
        // skip the notify.
        wake = !FPending;
        FPending = true;
    }
    if (wake) {
        FWake.notify_all();
    }
}

void TCliHost::AppendTimedLine(const std::string& aLine) {
    // Timed and plain lines appear only in text output; in the other modes the records stand in
    // for the log.
    if (FOutput == TCliOutput::coText) {
        WriteLine(aLine);
    }
}

void TCliHost::AppendPlainLine(const std::string& aLine) {
    if (FOutput == TCliOutput::coText) {
        WriteLine(aLine);
    }
}

void TCliHost::SetOutput(TCliOutput aOutput, TRecordKind aCsvKind) {
    FOutput = aOutput;
    FCsvKind = aCsvKind;
}

void TCliHost::WriteError(const std::string& aText) {
    FlushOutput();
    const std::lock_guard lock(FMutex);
    FErr << DisplayableText(aText) << std::endl;
}

// A value record with "name" after its "oid": the MIB name where one is known, else null.
TResultRecord TCliHost::Named(const TResultRecord& aRecord) const {
    // Records of other kinds, and records that already carry a name, come back unchanged, so
    // naming a record twice adds no second field.
    if (aRecord.kind != TRecordKind::rkValue || aRecord.Find("name") != nullptr) {
        return aRecord;
    }
    TResultRecord named(aRecord.kind);
    for (const auto& field : aRecord.fields) {
        named.fields.push_back(field);
        if (field.first == "oid") {
            // Without a namer, or when the namer knows no name, the field is written as null
            // instead of an empty text.
            const std::string name = FNamer ? FNamer(field.second.text) : std::string();
            if (name.empty()) {
                named.Null("name");
            } else {
                named.Text("name", name);
            }
        }
    }
    return named;
}

// "OID = value" per value, as a shell script reads it; a row as its fields "key=value".
void TCliHost::WriteQuiet(const TResultRecord& aRecord) {
    const auto text = [&](std::string_view aKey) {
        const TRecordValue* value = aRecord.Find(aKey);
        // Missing fields and null fields both read as an empty string.
        return value == nullptr || value->isNull ? std::string() : value->text;
    };
    switch (aRecord.kind) {
        case TRecordKind::rkValue:
            if (const TRecordValue* error = aRecord.Find("error"); error && !error->isNull) {
                WriteError(text("oid") + ": " + error->text);
            } else {
                // Strings show as the log shows them: bytes that are no text as hex.
                const TRecordValue* hex = aRecord.Find("hex");
                const std::string value =
                    hex != nullptr && !hex->isNull ? DeviceText(text("value")) : text("value");
                WriteLine(text("oid") + " = " + PrintableLogText(value));
            }
            break;
        case TRecordKind::rkRow: {
            std::string line;
            for (const auto& [key, value] : aRecord.fields) {
                // With these keys skipped, a row with fields index=1 and descr=eth0 prints as
                // "index=1 descr=eth0".
                if (key == "record" || key == "time" || key == "device" || key == "request" ||
                    key == "table") {
                    continue;
                }
                line += (line.empty() ? "" : " ") + key + "=" + PrintableLogText(value.text);
            }
            WriteLine(line);
            break;
        }
        case TRecordKind::rkEvent:
            // Error dialogs reach standard error through ShowError already.
            if (aRecord.Find("error") != nullptr && text("event") != "error") {
                WriteError(text("error"));
            }
            break;
        case TRecordKind::rkOutcome:
            break;
    }
}

void TCliHost::Record(const TResultRecord& aRecord) {
    switch (FOutput) {
        case TCliOutput::coText:
            // Text output consists of the lines alone, so records are ignored here.
            break;
        case TCliOutput::coQuiet:
            WriteQuiet(aRecord);
            break;
        case TCliOutput::coJson:
            WriteText(TJsonLineWriter::Line(Named(aRecord)) + '\n');
            break;
        case TCliOutput::coCsv:
            // Records of any other kind are left out of the CSV table.
            if (aRecord.kind == FCsvKind) {
                WriteText(FCsv.Write(Named(aRecord)));
            }
            break;
    }
}

void TCliHost::FlushOutput() {
    const std::lock_guard lock(FMutex);
    FOut.flush();
    // Clearing FPending tells a flusher that is waiting out its delay that nothing is left, so it
    // does not flush again.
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
        // Runs only when a Qt application object exists; without one the call does nothing.
        QCoreApplication::processEvents();
    }
}

}  // namespace snmpwex::cli
