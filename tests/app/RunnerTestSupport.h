#pragma once
// Helpers of the runner's tests: a host that records what the runner shows, a fixed clock,
// masking of the timed-line prefix, and the SNMP library started once per test process.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/RunnerHost.h"
#include "app/RunnerSettings.h"
#include "app/StopSignal.h"

namespace snmpwex::test {

// The record without the fields every record of a test carries (record, time, device,
// request), for comparing what a request kind itself puts in.
inline TResultRecord WithoutCommonFields(const TResultRecord& aRecord) {
    TResultRecord own(aRecord.kind);
    for (const auto& field : aRecord.fields) {
        if (field.first != "record" && field.first != "time" && field.first != "device" &&
            field.first != "request") {
            own.fields.push_back(field);
        }
    }
    return own;
}

// Lines as "T: text" (timed, prefix masked), "P: text" (plain), "E: title|text" (error dialog,
// in the order shown); errors also as "title|text".
class RecordingHost : public IRunnerHost {
  public:
    void AppendTimedLine(const std::string& aLine) override;
    void AppendPlainLine(const std::string& aLine) override;
    void ShowError(const std::string& aTitle, const std::string& aText) override;
    void ProcessEvents() override { ++pumps; }
    void RunningChanged(bool aRunning) override { running.push_back(aRunning); }
    void Progress(const TRunnerProgress& aProgress) override { progress.push_back(aProgress); }
    void Record(const TResultRecord& aRecord) override { records.push_back(aRecord); }

    std::vector<std::string> lines;
    std::vector<std::string> rawTimed;  // timed lines as received, prefix included
    std::vector<std::string> errors;
    std::vector<bool> running;
    std::vector<TRunnerProgress> progress;
    std::vector<TResultRecord> records;
    int pumps = 0;
    // Sees every line as recorded, on the runner's thread (to press Stop at a given line).
    std::function<void(const std::string& aRecorded)> onLine;
    // Presses Stop once this many timed lines have been written (-1: never).
    int stopAfterTimedLines = -1;
    TStopSignal* stop = nullptr;
    int timedLines = 0;
};

// Date and time "2026-01-02 03:04:05"; elapsed time advances by stepMs on every read.
class FixedClock : public IRunnerClock {
  public:
    double ElapsedMs() override {
        now += stepMs;
        return now;
    }
    std::string LocalDateTime() override { return "2026-01-02 03:04:05"; }
    double now = 1000;
    double stepMs = 0;
};

// "T: text" for a timed line whose prefix has the runner's form; the line itself otherwise.
std::string MaskTimedLine(const std::string& aLine);

// Compares recorded lines with a transcript whose entries are regular expressions
// (ECMAScript, whole line).
void ExpectTranscript(const std::vector<std::string>& aLines,
                      const std::vector<std::string>& aPatterns);

// Escapes a text for use inside a transcript pattern.
std::string Literal(const std::string& aText);

// The header line the runner writes with "Any" and no other local addresses.
std::string HeaderPattern();

// The lines a walk wrote after its title line ("T: Walk ..."), without the closing empty
// line and error dialogs.
std::vector<std::string> WalkLines(const std::vector<std::string>& aLines);

// The arcs of a dotted OID ("1.3.6" -> 1, 3, 6), to order OIDs as an agent does.
std::vector<std::uint32_t> OidArcs(const std::string& aOid);

// Settings for a device on 127.0.0.1 at aPort with v2c and aCommunity.
TRunnerSettings LoopbackSettings(std::uint16_t aPort, const std::string& aCommunity,
                                 TRequestKind aRequest);

// One SNMPv3 algorithm as the front ends offer it and as a test's settings carry it: the
// command line's word, the window's list entry and position (the settings file's number), and
// the name under "snmpauthmode" or "snmpencmode". Written out here rather than taken from the
// program's own tables, so both front ends are held to the same expectation.
struct SecurityMapping {
    const char* cliWord;
    const char* label;
    int position;
    const char* mapName;
};
extern const std::vector<SecurityMapping> kAuthMappings;
extern const std::vector<SecurityMapping> kPrivMappings;

// "snmpauthmode" and "snmpencmode" as the runner fills them for an SNMPv3 test with aSettings.
std::pair<std::string, std::string> MappedSecurity(TRunnerSettings aSettings);

// Starts the SNMP library with a private data folder (APPDATA) for the whole test program.
class RunnerLibraryEnvironment : public ::testing::Environment {
  public:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace snmpwex::test
