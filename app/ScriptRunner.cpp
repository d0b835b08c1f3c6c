/*
 * Runs the files of the Scan Script request. A file is read whole up to a size limit, its encoding
 * is taken from a byte order mark and converted to UTF-8 lines, and each line is parsed into a
 * command or a text line. TScriptRunner runs the lines in order on a TRunner, which does the
 * reads, walks and log output. A failing line is logged and the next one runs, while a stopped
 * test ends the script. Text lines close to a command word also get a warning, both as a log line
 * and as a record.
 */
#include "app/ScriptRunner.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <limits>
#include <optional>
#include <stdexcept>

#include "app/RequestKinds.h"
#include "app/Runner.h"
#include "framework/TextLines.h"
#include "framework/Utf8.h"
#include "values/FormatSettings.h"
#include "values/TextTrim.h"

namespace snmpwex {

namespace {

// UTF-16 bytes (after the byte order mark) as UTF-8. An odd last byte and unpaired
// surrogates become U+FFFD, so nothing of the file is dropped silently.
std::string Utf16BytesToUtf8(std::string_view aBytes, bool aBigEndian) {
    std::string out;
    out.reserve(aBytes.size());
    const auto unit = [&](std::size_t i) -> char16_t {
        const auto b0 = static_cast<unsigned char>(aBytes[i]);
        const auto b1 = static_cast<unsigned char>(aBytes[i + 1]);
        return static_cast<char16_t>(aBigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
    };
    // Only whole pairs are counted, so the lookahead for a low surrogate never reads past the end;
    // a lone odd byte is handled after the loop.
    const std::size_t units = aBytes.size() / 2;
    for (std::size_t k = 0; k < units; ++k) {
        const char16_t u = unit(2 * k);
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            const char16_t next = unit(2 * (k + 1));
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // A high surrogate followed by a low one makes one code point: 0xD83D then 0xDE00
                // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and k skips the low unit.
                AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                                    (static_cast<char32_t>(next) - 0xDC00));
                ++k;
                continue;
            }
        }
        // Any other surrogate (a high one without a low one after it, or a lone low one) becomes
        // U+FFFD.
        AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : static_cast<char32_t>(u));
    }
    if (aBytes.size() % 2 != 0) {
        AppendUtf8(out, 0xFFFD);
    }
    return out;
}

}  // namespace

std::vector<std::string> DecodeScriptText(std::string_view aBytes) {
    std::string text;
    // The UTF-8 mark is only dropped; each UTF-16 mark picks the byte order of the conversion.
    if (aBytes.starts_with("\xEF\xBB\xBF")) {
        text = aBytes.substr(3);
    } else if (aBytes.starts_with("\xFF\xFE")) {
        text = Utf16BytesToUtf8(aBytes.substr(2), false);
    } else if (aBytes.starts_with("\xFE\xFF")) {
        text = Utf16BytesToUtf8(aBytes.substr(2), true);
    } else {
        text = aBytes;
    }

    return SplitLines(text);
}

std::vector<std::string> LoadScriptLines(const std::filesystem::path& aFile) {
    const auto fail = [&](const std::string& aWhy) {
        return std::runtime_error("Cannot open file \"" + aFile.string() + "\". " + aWhy);
    };
    std::error_code ec;
    // The error codes of these checks are not examined; a path they cannot inspect falls through
    // to the open below.
    if (std::filesystem::is_directory(aFile, ec)) {
        throw fail(std::strerror(EISDIR));
    }
    // Opening a FIFO blocks until a writer comes; a device may never end.
    if (std::filesystem::exists(aFile, ec) && !std::filesystem::is_regular_file(aFile, ec)) {
        throw fail("It is not a regular file.");
    }
    std::ifstream file(aFile, std::ios::binary);
    if (!file) {
        throw fail(std::strerror(errno));
    }
    std::string bytes;
    char buffer[65536];
    // read returns false on the last, partial block, so gcount is checked too; the loop ends when
    // a read brings no bytes.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(file.gcount()));
        // Refuses endless sources (a device file, a growing log) instead of filling memory.
        if (bytes.size() > kMaxScriptFileBytes) {
            // The size is checked after each block, so at most one block beyond the limit is held
            // before the throw.
            throw fail("The file is larger than " + std::to_string(kMaxScriptFileBytes) +
                       " bytes.");
        }
    }
    // bad() marks a read error, as opposed to the end of file that ends every complete read.
    if (file.bad()) {
        throw fail(std::strerror(errno));
    }
    return DecodeScriptText(bytes);
}

std::chrono::milliseconds ScriptSleepTime(const std::string& aArgument) {
    // Examples: "250" gives 250 ms, "abc" and "5000000000" give 100 ms, and "-5" raises, which
    // runScript then logs on that line.
    const std::optional<std::int64_t> value = ParseInt64(aArgument);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max()) {
        return std::chrono::milliseconds(100);
    }
    if (*value < 0) {
        throw std::out_of_range("Range check error: sleep time " + std::to_string(*value) +
                                " is negative");
    }
    return std::chrono::milliseconds(*value);
}

std::vector<std::string> SplitMultigetArgument(std::string_view aArgument) {
    std::vector<std::string> items;
    std::size_t p = 0;
    const std::size_t n = aArgument.size();
    const auto skipBlanks = [&] {
        while (p < n && IsBlank(aArgument[p])) {
            ++p;
        }
    };
    skipBlanks();
    while (p < n) {
        std::string item;
        if (aArgument[p] == '"') {
            ++p;
            while (p < n) {
                if (aArgument[p] == '"') {
                    if (p + 1 < n && aArgument[p + 1] == '"') {
                        item += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += aArgument[p++];
            }
        } else {
            const std::size_t first = p;
            while (p < n && !IsBlank(aArgument[p]) && aArgument[p] != ',') {
                ++p;
            }
            item = std::string(aArgument.substr(first, p - first));
        }
        items.push_back(std::move(item));
        skipBlanks();
        // A comma ends the item; a comma with nothing after it adds the empty last item here,
        // because the loop stops right after.
        if (p < n && aArgument[p] == ',') {
            if (p + 1 == n) {
                items.emplace_back();
            }
            ++p;
            skipBlanks();
        }
    }
    return items;
}

TScriptRunner::TScriptRunner(TRunner& aRunner)
    : sleep([&aRunner](std::chrono::milliseconds aTime) {
          aRunner.Host().FlushOutput();
          aRunner.Stop().WaitFor(aTime);
      }),
      FRunner(aRunner) {}

namespace {

// The number of letters to change, drop, add or swap with the next one to make a into b (the
// optimal string alignment distance), case ignored.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    const auto same = [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    };
    // d[i][j] is the distance between the first i letters of a and the first j letters of b; the
    // extra check counts a swap of neighbours as one step, so "gte" to "get" and "mulitget" to
    // "multiget" both give 1.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1])) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

bool LooksLikeMistypedCommand(std::string_view aLine) {
    const std::string line = Trimmed(aLine);
    std::size_t end = 0;
    // The word is the leading run of letters. What follows, once trimmed, must start with "=",
    // ":", "." or a digit, so "get 1.3.6" counts while "hello world" does not.
    while (end < line.size() && std::isalpha(static_cast<unsigned char>(line[end])) != 0) {
        ++end;
    }
    const std::string word = line.substr(0, end);
    const std::string rest = Trimmed(std::string_view(line).substr(end));
    if (word.empty() || rest.empty()) {
        return false;
    }
    const char next = rest.front();
    const bool argumentFollows =
        next == '=' || next == ':' || next == '.' || (next >= '0' && next <= '9');
    if (!argumentFollows) {
        return false;
    }
    // A distance of 0 also counts: "Walk=" is a text line because ParseScriptLine compares keys
    // with case, yet it matches "walk" here.
    for (const std::string_view command : {"get", "walk", "multiget", "sleep"}) {
        if (EditDistance(word, command) <= 1) {
            return true;
        }
    }
    return false;
}

void TScriptRunner::runScript(const std::vector<std::string>& aLines) {
    for (std::size_t index = 0; index < aLines.size(); ++index) {
        const std::string& line = aLines[index];
        FRunner.EndIfStopped();
        try {
            RunLine(line);
            // RunLine has already echoed a text line, so the warning comes after it; lines that
            // ran as commands are never checked. index + 1 makes the line number 1-based.
            if (ParseScriptLine(line).kind == TScriptLine::TKind::Text &&
                LooksLikeMistypedCommand(line)) {
                const std::string warning =
                    "Line " + std::to_string(index + 1) +
                    " is no command and was not run: commands are get=OID, walk=OID, "
                    "multiget=OID,OID,... and sleep=MILLISECONDS";
                FRunner.Host().Record(TResultRecord(TRecordKind::rkEvent)
                                          .Text("event", "script_warning")
                                          .Number("line", std::to_string(index + 1))
                                          .Text("message", warning));
                FRunner.info("Warning: " + warning);
            }
        } catch (const TTestStopped&) {
            throw;
        } catch (const std::exception& e) {
            FRunner.info(line + ": " + e.what());
        } catch (...) {
            FRunner.info(line + ": Unknown error");
        }
    }
}

TScriptLine ParseScriptLine(std::string_view aLine) {
    using enum TScriptLine::TKind;
    const std::size_t equals = aLine.find('=');
    // "=" as the first character makes a text line, as does a line without one.
    if (equals == std::string_view::npos || equals == 0) {
        return {};
    }
    // Keys are trimmed and then compared with case: " get = 1.3.6 " gives Get with the argument
    // "1.3.6", while "Get=1" stays a text line.
    const std::string key = Trimmed(aLine.substr(0, equals));
    TScriptLine line;
    if (key == "sleep") {
        line.kind = Sleep;
    } else if (key == "get") {
        line.kind = Get;
    } else if (key == "walk") {
        line.kind = Walk;
    } else if (key == "multiget") {
        line.kind = Multiget;
    } else {
        return {};
    }
    line.argument = Trimmed(aLine.substr(equals + 1));
    return line;
}

void TScriptRunner::RunLine(const std::string& aLine) {
    const TScriptLine line = ParseScriptLine(aLine);
    const std::string& argument = line.argument;
    switch (line.kind) {
        case TScriptLine::TKind::Sleep:
            // A negative time raises here and becomes that line's logged error.
            sleep(ScriptSleepTime(argument));
            break;
        case TScriptLine::TKind::Get: {
            FRunner.info("oid: " + argument);
            // The argument goes through ResolveOid before the read, while the log shows it as
            // typed.
            const std::string value = FRunner.readOid(FRunner.ResolveOid(argument));
            FRunner.info("value: " + value);
            break;
        }
        case TScriptLine::TKind::Walk:
            FRunner.info("walk " + argument);
            FRunner.walk(FRunner.ResolveOid(argument));
            break;
        case TScriptLine::TKind::Multiget:
            FRunner.info("multiget " + argument);
            // The multiget items are passed on as split, without ResolveOid at this point.
            FRunner.multiGet(SplitMultigetArgument(argument));
            break;
        case TScriptLine::TKind::Text:
            FRunner.info(aLine);
            break;
    }
}

void ScanScript(TRunner& aRunner, TScriptRunner& aScript) {
    const std::filesystem::path file(aRunner.Settings().scriptFile);
    // The name is logged before loading, so an unreadable file shows its error after this line;
    // the exception is not caught here.
    aRunner.info("Scan Script: " + file.filename().string());
    const std::vector<std::string> lines = LoadScriptLines(file);
    aScript.runScript(lines);
}

void RunScriptRequest(TRunner& aRunner) {
    // A script runner of its own with the default sleep, used for one request.
    TScriptRunner script(aRunner);
    ScanScript(aRunner, script);
}

}  // namespace snmpwex
