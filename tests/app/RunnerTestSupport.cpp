/*
 * Collects what the runner shows through RecordingHost, which puts each timed, plain and error
 * line into one ordered vector and masks the timestamp prefix of timed lines. ExpectTranscript
 * compares such lines with regular expressions, which Literal and HeaderPattern help build, and
 * WalkLines and OidArcs take slices of the output. LoopbackSettings and MappedSecurity build
 * settings for runs. RunnerLibraryEnvironment has to be registered as a gtest global environment,
 * so that the program lifetime exists, with APPDATA pointing at a fresh temporary folder, before
 * the first test and is ended after the last.
 */
#include "tests/app/RunnerTestSupport.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/ProgramLifetime.h"
#include "app/Runner.h"
#include "framework/PlatformPaths.h"

namespace snmpwex::test {

namespace {
// Lives from the environment's SetUp to its TearDown, and is reset before the data folder is
// removed.
std::unique_ptr<TProgramLifetime> gProgram;
std::filesystem::path gDataRoot;
}  // namespace

// Positions run from 0 to 5 in list order, beside each entry's command-line word, label and
// expected snmpauthmode name.
const std::vector<SecurityMapping> kAuthMappings{
    {"md5", "MD5", 0, "authpHMACMD596"},
    {"sha", "SHA", 1, "authpHMACSHA96"},
    {"sha224", "SHA-224", 2, "authpHMAC128SHA224"},
    {"sha256", "SHA-256", 3, "authpHMAC192SHA256"},
    {"sha384", "SHA-384", 4, "authpHMAC256SHA384"},
    {"sha512", "SHA-512", 5, "authpHMAC384SHA512"},
};
const std::vector<SecurityMapping> kPrivMappings{
    {"des", "DES", 0, "DESPrivProtocol"},
    {"aes", "AES", 1, "AESPrivProtocol"},
    {"aes192", "AES-192", 2, "AES192PrivProtocol"},
    {"aes256", "AES-256", 3, "AES256PrivProtocol"},
    {"aes192c", "AES-192-C", 4, "AES192CiscoPrivProtocol"},
    {"aes256c", "AES-256-C", 5, "AES256CiscoPrivProtocol"},
};

// Takes the settings by value, so the address, version and request kind can be overwritten without
// touching the caller's copy. The rkScript handler runs inside work and copies both names out of
// the runner's data; if work never calls it, the pair stays empty.
std::pair<std::string, std::string> MappedSecurity(TRunnerSettings aSettings) {
    RecordingHost host;
    TRunner runner(host);
    std::pair<std::string, std::string> mapped;
    runner.RegisterRequest(TRequestKind::rkScript, [&](TRunner& r) {
        mapped = {r.Data()["snmpauthmode"].AsString(), r.Data()["snmpencmode"].AsString()};
    });
    aSettings.address = "192.0.2.1";
    aSettings.version = TSnmpVersionChoice::svV3;
    aSettings.request = TRequestKind::rkScript;
    runner.work(aSettings);
    return mapped;
}

void RecordingHost::AppendTimedLine(const std::string& aLine) {
    rawTimed.push_back(aLine);
    // lines keeps the masked form for transcripts, while rawTimed keeps the original with its
    // timestamp.
    lines.push_back(MaskTimedLine(aLine));
    if (onLine) {
        onLine(lines.back());
    }
    ++timedLines;
    // The count includes the current line, so with stopAfterTimedLines at 2 Stop is requested on
    // the second timed line and again on every later one. A value of -1 or a null stop turns this
    // off.
    if (stop != nullptr && stopAfterTimedLines >= 0 && timedLines >= stopAfterTimedLines) {
        stop->Request();
    }
}

void RecordingHost::AppendPlainLine(const std::string& aLine) {
    lines.push_back("P: " + aLine);
    if (onLine) {
        onLine(lines.back());
    }
}

void RecordingHost::ShowError(const std::string& aTitle, const std::string& aText) {
    // Errors go into lines as well, so a transcript shows where the dialog came among the lines.
    errors.push_back(aTitle + "|" + aText);
    lines.push_back("E: " + aTitle + "|" + aText);
}

std::string MaskTimedLine(const std::string& aLine) {
    // Matches only at the line's start: date, time, a signed elapsed count in ms in parentheses,
    // then " : ". A line ending in "(-5 ms) : Walk x" with that prefix becomes "T: Walk x".
    static const std::regex kPrefix(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \(-?\d+ ms\) : )");
    std::smatch match;
    if (std::regex_search(aLine, match, kPrefix)) {
        return "T: " + match.suffix().str();
    }
    return aLine;
}

void ExpectTranscript(const std::vector<std::string>& aLines,
                      const std::vector<std::string>& aPatterns) {
    std::string shown;
    for (const std::string& line : aLines) {
        shown += "  " + line + "\n";
    }
    ASSERT_EQ(aLines.size(), aPatterns.size()) << "transcript:\n" << shown;
    for (std::size_t i = 0; i < aLines.size(); ++i) {
        // regex_match needs the pattern to cover the whole line. Each pattern is compiled anew, so
        // an invalid one throws std::regex_error.
        EXPECT_TRUE(std::regex_match(aLines[i], std::regex(aPatterns[i])))
            << "line " << i << ": " << aLines[i] << "\n  expected: " << aPatterns[i]
            << "\ntranscript:\n"
            << shown;
    }
}

std::string Literal(const std::string& aText) {
    // ECMAScript metacharacters. In the replacement, $& is the matched character, so each one gets
    // a backslash in front of it.
    static const std::regex kSpecial(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(aText, kSpecial, R"(\$&)");
}

std::string HeaderPattern() {
    return Literal("P: " + DefaultRunnerCaption() + " Computername: " + ComputerName() +
                   " Interface: ()");
}

std::vector<std::string> WalkLines(const std::vector<std::string>& aLines) {
    std::vector<std::string> lines;
    bool inside = false;
    for (const std::string& line : aLines) {
        // Lines before the first "T: Walk " title are skipped and the title itself is not
        // returned. A second walk title after it is kept as an ordinary line.
        if (!inside && line.starts_with("T: Walk ")) {
            inside = true;
        } else if (inside && line != "P: " && !line.starts_with("E: ")) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<std::uint32_t> OidArcs(const std::string& aOid) {
    std::vector<std::uint32_t> arcs;
    std::stringstream in(aOid);
    std::string part;
    while (std::getline(in, part, '.')) {
        // Empty parts are skipped, so ".1.3" and "1..3" give the same arcs as "1.3". A part that
        // is not a number makes stoul throw.
        if (!part.empty()) {
            arcs.push_back(static_cast<std::uint32_t>(std::stoul(part)));
        }
    }
    return arcs;
}

TRunnerSettings LoopbackSettings(std::uint16_t aPort, const std::string& aCommunity,
                                 TRequestKind aRequest) {
    TRunnerSettings s;
    s.address = "127.0.0.1";
    s.port = aPort;
    s.version = TSnmpVersionChoice::svV2c;
    s.community = aCommunity;
    s.timeout = 1;
    s.request = aRequest;
    return s;
}

void RunnerLibraryEnvironment::SetUp() {
    // mkdtemp rewrites the six X characters in place, so the array has to be writable, and the
    // created path is read back from it.
    char pattern[] = "/tmp/snmpwex-runner-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    gDataRoot = pattern;
    ::setenv("APPDATA", pattern, 1);
    gProgram = std::make_unique<TProgramLifetime>();
    ASSERT_EQ(gProgram->StartResult(), 0);
}

void RunnerLibraryEnvironment::TearDown() {
    // The program is ended before its data folder is deleted. Errors from remove_all go to an
    // ignored error_code, so teardown does not fail.
    gProgram.reset();
    std::error_code ignored;
    std::filesystem::remove_all(gDataRoot, ignored);
}

}  // namespace snmpwex::test
