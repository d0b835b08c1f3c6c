/*
 * Reads and rewrites INI text line by line. forEachLine strips an optional byte order mark and
 * hands each line, without its line feed, to parseLine. parseLine classifies the line as a section
 * header, a key line or anything else. TIniText keeps only key lines that follow a section header,
 * as a flat list searched without regard to letter case. TIniWriter keeps every line verbatim,
 * grouped into a preamble and one block per header, so Set and Remove change only their key's
 * lines and Text reassembles the rest byte for byte.
 */
#include "app/window/settings/IniText.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "values/TextCase.h"
#include "values/TextTrim.h"

namespace snmpwex::window {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Blanks around a name or a line; at the end also CRs, which the split at LF leaves behind
// from CR LF line ends. A CR in front stays part of the name.
std::string_view trimBlanks(std::string_view aText) {
    return TrimText(TrimTextRight(aText, TBlankSet::BlankOrLineBreak), TBlankSet::SpaceOrTab);
}

// What one line (without its line feed) of an INI text is.
struct TParsedLine {
    enum class TKind { lkOther, lkSection, lkKey } kind = TKind::lkOther;
    std::string name;  // the section's or the key's
    std::string value;
};

TParsedLine parseLine(std::string_view aLine) {
    const std::string_view trimmed = trimBlanks(aLine);
    // Comment markers are checked on the trimmed line, so "  ; port=1" is a comment even though it
    // holds an "=".
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') {
        return {};
    }
    if (trimmed.front() == '[') {
        // A "[" line without "]" counts as neither section nor key. Anything after the "]" is
        // ignored, so "[ snmp ] x" names the section "snmp".
        const size_t close = trimmed.find(']');
        if (close == std::string_view::npos) {
            return {};
        }
        return {TParsedLine::TKind::lkSection,
                std::string(trimBlanks(trimmed.substr(1, close - 1))),
                {}};
    }
    // The key line is split on the raw line. Blanks before "=" end up in the name and are trimmed,
    // while the value keeps its leading blanks: "  Port = 161\r" gives name "Port" and value "
    // 161".
    const size_t equals = aLine.find('=');
    if (equals == std::string_view::npos) {
        return {};
    }
    std::string_view value = aLine.substr(equals + 1);
    // Only the CR of a CR LF line end is dropped from the value; trailing spaces and tabs stay
    // part of it.
    if (!value.empty() && value.back() == '\r') {
        value.remove_suffix(1);
    }
    return {TParsedLine::TKind::lkKey, std::string(trimBlanks(aLine.substr(0, equals))),
            std::string(value)};
}

// Calls aLine for every line of aText (without its line feed), after a byte order mark;
// true when there was one.
template <typename TVisit>
bool forEachLine(std::string_view aText, TVisit aLine) {
    const bool byteOrderMark = aText.substr(0, kByteOrderMark.size()) == kByteOrderMark;
    if (byteOrderMark) {
        aText.remove_prefix(kByteOrderMark.size());
    }
    // A last line without a line feed is still visited, and a text ending in a line feed yields no
    // extra empty line. Both "a\nb" and "a\nb\n" give "a" and "b".
    while (!aText.empty()) {
        const size_t end = aText.find('\n');
        aLine(aText.substr(0, end));
        aText.remove_prefix(end == std::string_view::npos ? aText.size() : end + 1);
    }
    return byteOrderMark;
}

}  // namespace

TIniText::TIniText(std::string_view aText) {
    std::string section;
    bool inSection = false;
    // Key lines before the first section header are skipped, so Value and Line can never find
    // them.
    forEachLine(aText, [&](std::string_view aLine) {
        TParsedLine parsed = parseLine(aLine);
        if (parsed.kind == TParsedLine::TKind::lkSection) {
            section = std::move(parsed.name);
            inSection = true;
        } else if (parsed.kind == TParsedLine::TKind::lkKey && inSection) {
            // Entries stay in text order, so Find returns the first matching line even when the
            // section appears more than once.
            FEntries.push_back(TEntry{section, std::move(parsed.name), std::move(parsed.value),
                                      std::string(aLine)});
        }
    });
}

std::string ReadIniFile(const std::filesystem::path& aFile) {
    const auto fail = [&](int aErrno) {
        return std::runtime_error("Cannot read \"" + aFile.string() +
                                  "\": " + std::strerror(aErrno));
    };
    const int fd = ::open(aFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is not an error and reads as empty text; any other open failure throws.
        if (errno == ENOENT) {
            return std::string();
        }
        throw fail(errno);
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            // errno is saved first because close may overwrite it.
            const int error = errno;
            ::close(fd);
            throw fail(error);
        }
        if (got == 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return text;
}

TIniText TIniText::FromFile(const std::filesystem::path& aFile) {
    return TIniText(ReadIniFile(aFile));
}

const TIniText::TEntry* TIniText::Find(std::string_view aSection, std::string_view aKey) const {
    const auto found = std::find_if(FEntries.begin(), FEntries.end(), [&](const TEntry& e) {
        return EqualsNoCase(e.section, aSection) && EqualsNoCase(e.key, aKey);
    });
    return found == FEntries.end() ? nullptr : &*found;
}

std::optional<std::string> TIniText::Value(std::string_view aSection, std::string_view aKey) const {
    const TEntry* entry = Find(aSection, aKey);
    return entry != nullptr ? std::optional<std::string>(entry->value) : std::nullopt;
}

std::optional<std::string> TIniText::Line(std::string_view aSection, std::string_view aKey) const {
    const TEntry* entry = Find(aSection, aKey);
    return entry != nullptr ? std::optional<std::string>(entry->line) : std::nullopt;
}

TIniWriter::TIniWriter(std::string_view aExisting) {
    bool firstLine = true;
    FByteOrderMark = forEachLine(aExisting, [&](std::string_view aLine) {
        if (firstLine) {
            // The line end style of the whole text is decided by its first line alone, after any
            // byte order mark. An empty text keeps LF.
            FCarriageReturns = !aLine.empty() && aLine.back() == '\r';
            firstLine = false;
        }
        TParsedLine parsed = parseLine(aLine);
        if (parsed.kind == TParsedLine::TKind::lkSection) {
            FSections.push_back(
                TSection{std::move(parsed.name), {TLine{std::string(aLine), {}, {}}}});
        } else if (FSections.empty()) {
            FPreamble.push_back(TLine{std::string(aLine), {}, {}});
        } else if (parsed.kind == TParsedLine::TKind::lkKey) {
            FSections.back().lines.push_back(
                TLine{std::string(aLine), std::move(parsed.name), std::move(parsed.value)});
        } else {
            FSections.back().lines.push_back(TLine{std::string(aLine), {}, {}});
        }
    });
}

std::vector<TIniWriter::TSection*> TIniWriter::SectionsNamed(std::string_view aName) {
    std::vector<TSection*> named;
    for (TSection& section : FSections) {
        if (EqualsNoCase(section.name, aName)) {
            named.push_back(&section);
        }
    }
    return named;
}

std::string TIniWriter::NewLine(std::string aText) const {
    if (FCarriageReturns) {
        aText += '\r';
    }
    return aText;
}

void TIniWriter::Set(std::string_view aSection, std::string_view aKey, std::string_view aValue) {
    std::string value(aValue);
    std::replace_if(
        value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    TLine line{NewLine(std::string(aKey) + "=" + value), std::string(aKey), value};

    std::vector<TSection*> sections = SectionsNamed(aSection);
    bool found = false;
    for (TSection* section : sections) {
        auto& lines = section->lines;
        for (auto it = lines.begin(); it != lines.end();) {
            // All blocks with this section name are scanned as one. The first matching line is
            // updated, and every later one, in the same or a later block, is erased.
            if (it->key.empty() || !EqualsNoCase(it->key, aKey)) {
                ++it;
            } else if (found) {
                it = lines.erase(it);
            } else {
                found = true;
                // An unchanged value leaves the line byte for byte, spacing and letter case
                // included. A stored value " 161" differs from "161", so that line is rewritten as
                // aKey followed by "=161".
                if (it->value != value) {
                    *it = line;
                }
                ++it;
            }
        }
    }
    if (found) {
        return;
    }
    if (sections.empty()) {
        // A blank line before a new section, unless the text is empty or ends with one.
        std::vector<TLine>& last = FSections.empty() ? FPreamble : FSections.back().lines;
        // A blank separator line goes in only when the last line so far has content, so an empty
        // text starts directly with the header.
        if (!last.empty() && !trimBlanks(last.back().text).empty()) {
            last.push_back(TLine{NewLine(""), {}, {}});
        }
        TSection& added = FSections.emplace_back(TSection{std::string(aSection), {}});
        added.lines.push_back(TLine{NewLine("[" + std::string(aSection) + "]"), {}, {}});
        added.lines.push_back(std::move(line));
        return;
    }
    auto& lines = sections.front()->lines;
    auto lastKey = std::find_if(lines.rbegin(), lines.rend(),
                                [](const TLine& aLine) { return !aLine.key.empty(); });
    // The new line goes right after the section's last key line, before any trailing comments or
    // blank lines; base() of that reverse iterator points just past it. A block with no keys gets
    // the line right after its header, which is always the block's first line.
    const auto after = lastKey == lines.rend() ? lines.begin() + 1 : lastKey.base();
    lines.insert(after, std::move(line));
}

void TIniWriter::Remove(std::string_view aSection, std::string_view aKey) {
    for (TSection* section : SectionsNamed(aSection)) {
        // Removes the key from every block of this section, leaving comments and other keys in
        // place.
        std::erase_if(section->lines, [&](const TLine& aLine) {
            return !aLine.key.empty() && EqualsNoCase(aLine.key, aKey);
        });
    }
}

std::string TIniWriter::Text() const {
    std::string text(FByteOrderMark ? kByteOrderMark : std::string_view());
    // Every line gets a line feed, so a text whose last line had none gains one. CRs were kept in
    // each line's text or added by NewLine.
    const auto append = [&](const TLine& aLine) { text.append(aLine.text).append("\n"); };
    for (const TLine& line : FPreamble) {
        append(line);
    }
    for (const TSection& section : FSections) {
        for (const TLine& line : section.lines) {
            append(line);
        }
    }
    return text;
}

}  // namespace snmpwex::window
