/*
 * Runs one scan test and turns its output into stable text for golden files. RunTest drives a
 * runner with a recording host and a fixed clock and copies out what the host recorded.
 * MaskedTranscript joins those lines and replaces the parts that change from run to run: the
 * header, session handles, the device port and a library path. ExpectGolden then compares the text
 * with a file in the golden folder, or rewrites that file on request. EndlessTables is a responder
 * for a device whose two tables never end.
 */
#include "tests/app/ScanTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "app/Runner.h"

#ifndef SNMPWEX_APP_GOLDEN_DIR
#error "SNMPWEX_APP_GOLDEN_DIR must name tests/app/golden"
#endif
#ifndef SNMPWEX_APP_DATA_DIR
#error "SNMPWEX_APP_DATA_DIR must name tests/app/data"
#endif

namespace snmpwex::test {

namespace {

void ReplaceAll(std::string& aText, const std::string& aWhat, const std::string& aWith) {
    // An empty aWhat would be found at every position and the loop would never end, so it changes
    // nothing instead.
    if (aWhat.empty()) {
        return;
    }
    // The search resumes after the inserted text, so a replacement that contains aWhat is not
    // replaced again.
    for (std::size_t pos = aText.find(aWhat); pos != std::string::npos;
         pos = aText.find(aWhat, pos + aWith.size())) {
        aText.replace(pos, aWhat.size(), aWith);
    }
}

// A file that cannot be opened reads as an empty string, which ExpectGolden reports as a missing
// golden file.
std::string ReadWhole(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ScanTestRun RunTest(const TRunnerSettings& aSettings) {
    RecordingHost host;
    FixedClock clock;
    TRunner runner(host, &clock);
    ScanTestRun run;
    // The host's lines and errors are copied only after work() returns, so they hold the whole
    // run.
    run.failed = runner.work(aSettings);
    run.lines = host.lines;
    run.errors = host.errors;
    return run;
}

std::string MaskedTranscript(const std::vector<std::string>& aLines, std::uint16_t aPort,
                             const std::string& aPath) {
    const std::regex header(HeaderPattern());
    const std::regex handle("SynchResponse\\[[0-9]+\\]");
    std::string text;
    for (const std::string& line : aLines) {
        // regex_match must match the entire line, so only a full header line becomes "P: HEADER";
        // the other masks still run on it.
        std::string masked = std::regex_match(line, header) ? std::string("P: HEADER") : line;
        masked = std::regex_replace(masked, handle, "SynchResponse[H]");
        // The port is masked after the handles, and the library path last, so a path that contains
        // the peer text is already masked.
        ReplaceAll(masked, "127.0.0.1:" + std::to_string(aPort), "127.0.0.1:PORT");
        ReplaceAll(masked, aPath, "LIBRARY");
        text += masked + "\n";
    }
    return text;
}

std::string MaskedDiagnosisLine(std::string aLine) {
    // The patterns are compiled once and applied in order to every line; each is anchored at the
    // line end. The last one keeps the counter's name through $1, so " report unknownEngineIDs =
    // 3" becomes " report unknownEngineIDs = COUNT".
    static const std::vector<std::pair<std::regex, std::string>> kMasks{
        {std::regex(R"(Engine ID: [0-9A-F]+$)"), "Engine ID: ENGINE-ID"},
        {std::regex(R"(text ".*"$)"), "text \"ENGINE-TEXT\""},
        {std::regex(R"(Engine boots: .*$)"), "Engine boots: BOOTS, engine time: TIME"},
        {std::regex(R"(sysUpTime\.0 = [0-9]+ \(.*\)$)"), "sysUpTime.0 = UPTIME"},
        {std::regex(R"(( report [A-Za-z]+) = [0-9]+$)"), "$1 = COUNT"},
    };
    for (const auto& [pattern, replacement] : kMasks) {
        aLine = std::regex_replace(aLine, pattern, replacement);
    }
    return aLine;
}

void ExpectGolden(const std::string& aText, const std::string& aName) {
    const std::string path = std::string(SNMPWEX_APP_GOLDEN_DIR) + "/" + aName;
    // In write mode the file is written before it is read back, so the comparison below always
    // passes there.
    if (std::getenv("SNMPWEX_WRITE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << aText;
    }
    const std::string expected = ReadWhole(path);
    // ASSERT_FALSE leaves the function, so an absent or empty golden file fails before the
    // comparison; an empty aText can therefore never pass.
    ASSERT_FALSE(expected.empty()) << "missing golden file " << path;
    EXPECT_EQ(aText, expected) << "golden file " << path;
}

std::string TestDataPath(const std::string& aName) {
    return std::string(SNMPWEX_APP_DATA_DIR) + "/" + aName;
}

namespace {

// The row after aAsked in aColumn: row 1 for the column itself, row n+1 for row n; nothing for
// an OID outside the column.
std::optional<std::string> NextRow(const std::string& aColumn, const std::string& aAsked) {
    // Asking for the column itself returns its first row, as a get-next does.
    if (aAsked == aColumn) {
        return aColumn + ".1";
    }
    const std::string prefix = aColumn + ".";
    // The prefix ends with ".", so a sibling such as column "…7" does not claim "…70.1".
    if (!aAsked.starts_with(prefix)) {
        return std::nullopt;
    }
    // For column "1.3.6.1.4.1.99999.7" and asked "1.3.6.1.4.1.99999.7.41" this gives
    // "1.3.6.1.4.1.99999.7.42", so a walk never reaches an end.
    return prefix + std::to_string(std::stoll(aAsked.substr(prefix.size())) + 1);
}

}  // namespace

// Each requested OID yields exactly one varbind, in request order. A get-next tries ifDescr first
// and then the private column, and ends the view for anything else. A plain get answers
// sysUpTime.0, the counter columns .10 and .16 of the interface table, and any row of the private
// column.
Reply EndlessTables(const SnmpRequest& aRequest) {
    constexpr const char* kIfDescr = "1.3.6.1.2.1.2.2.1.2";
    constexpr const char* kColumn = "1.3.6.1.4.1.99999.7";
    std::vector<VarBind> answer;
    for (const std::string& oid : aRequest.oids) {
        if (aRequest.pduType == ber::tag::kGetNextRequest) {
            if (auto row = NextRow(kIfDescr, oid)) {
                answer.push_back(VarBind::octets(*row, "port"));
            } else if (auto cell = NextRow(kColumn, oid)) {
                answer.push_back(VarBind::integer(*cell, 7));
            } else {
                answer.push_back(VarBind::endOfMibView(oid));
            }
        } else if (oid == "1.3.6.1.2.1.1.3.0") {
            answer.push_back(VarBind::timeTicks(oid, 100));
        } else if (oid.starts_with("1.3.6.1.2.1.2.2.1.10.") ||
                   oid.starts_with("1.3.6.1.2.1.2.2.1.16.")) {
            answer.push_back(VarBind::counter32(oid, 5));
        } else if (oid.starts_with(std::string(kColumn) + ".")) {
            answer.push_back(VarBind::integer(oid, 7));
        } else {
            answer.push_back(VarBind::noSuchObject(oid));
        }
    }
    return Reply::values(answer);
}

}  // namespace snmpwex::test
