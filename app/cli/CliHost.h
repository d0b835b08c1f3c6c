// The command-line host of the runner: log lines to standard output, error dialogs to
// standard error. Ctrl-C reaches the runner's stop signal directly (main.cpp).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "app/CsvTableWriter.h"
#include "app/RunnerHost.h"
#include "app/cli/CliOutput.h"

namespace snmpwex::cli {

// When the log lines are handed on from the output stream.
enum class TCliFlush {
    // Every line at once: a person watching a terminal sees each line as it is written.
    cfEveryLine,
    // When the stream's buffer fills, at most kBatchDelay after a line was written, before
    // every wait and at the end: a pipe or a file gets whole buffers instead of one write per
    // line, and a reader still sees lines promptly.
    cfBatched,
};

// The MIB name of a numeric OID ("SNMPv2-MIB::sysName.0"), empty when none is known.
using TOidNamer = std::function<std::string(const std::string& aOid)>;

class TCliHost : public IRunnerHost {
  public:
    static constexpr std::chrono::milliseconds kBatchDelay{100};

    TCliHost(std::ostream& aOut, std::ostream& aErr, TCliFlush aFlush = TCliFlush::cfEveryLine);
    // Hands on what is still buffered.
    ~TCliHost() override;
    TCliHost(const TCliHost&) = delete;
    TCliHost& operator=(const TCliHost&) = delete;

    void AppendTimedLine(const std::string& aLine) override;
    void AppendPlainLine(const std::string& aLine) override;
    void ShowError(const std::string& aTitle, const std::string& aText) override;
    void ProcessEvents() override;
    void FlushOutput() override;
    void Record(const TResultRecord& aRecord) override;
    // The text log is made of the lines alone.
    bool WantsRecords() const override { return FOutput != TCliOutput::coText; }

    // Text by default. aCsvKind: which records make the CSV table (values, or a scan's rows).
    void SetOutput(TCliOutput aOutput, TRecordKind aCsvKind = TRecordKind::rkValue);
    // Fills in the "name" of value records; without a namer it stays null.
    void SetOidNamer(TOidNamer aNamer) { FNamer = std::move(aNamer); }

  private:
    void WriteLine(const std::string& aLine);
    void WriteText(const std::string& aText);
    void WriteError(const std::string& aText);
    TResultRecord Named(const TResultRecord& aRecord) const;
    void WriteQuiet(const TResultRecord& aRecord);
    void FlushWhileDue();

    std::ostream& FOut;
    std::ostream& FErr;
    const TCliFlush FFlush;
    TCliOutput FOutput = TCliOutput::coText;
    TRecordKind FCsvKind = TRecordKind::rkValue;
    TCsvTableWriter FCsv;
    TOidNamer FNamer;
    // Guards the streams and the state below; the flusher thread runs with cfBatched only.
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FPending = false;
    bool FStopping = false;
    std::thread FFlusher;
};

// A log line as a person's terminal takes it: values from a device are bytes, read as UTF-8
// with every invalid sequence replaced (never dropped).
std::string DisplayableText(const std::string& aText);

// cfEveryLine when the file descriptor is a terminal, else cfBatched.
TCliFlush FlushFor(int aFileDescriptor);

}  // namespace snmpwex::cli
