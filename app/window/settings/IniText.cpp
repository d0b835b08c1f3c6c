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

}  // namespace

TIniText::TIniText(std::string_view aText) {
    if (aText.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        aText.remove_prefix(kByteOrderMark.size());
    }
    std::string section;
    bool inSection = false;
    while (!aText.empty()) {
        const size_t end = aText.find('\n');
        const std::string_view line = aText.substr(0, end);
        aText.remove_prefix(end == std::string_view::npos ? aText.size() : end + 1);

        const std::string_view trimmed = trimBlanks(line);
        if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') {
            continue;
        }
        if (trimmed.front() == '[') {
            const size_t close = trimmed.find(']');
            if (close != std::string_view::npos) {
                section = trimBlanks(trimmed.substr(1, close - 1));
                inSection = true;
            }
            continue;
        }
        const size_t equals = line.find('=');
        if (!inSection || equals == std::string_view::npos) {
            continue;
        }
        std::string_view value = line.substr(equals + 1);
        if (!value.empty() && value.back() == '\r') {
            value.remove_suffix(1);
        }
        FEntries.push_back(TEntry{section, std::string(trimBlanks(line.substr(0, equals))),
                                  std::string(value), std::string(line)});
    }
}

TIniText TIniText::FromFile(const std::filesystem::path& aFile) {
    const auto fail = [&](int aErrno) {
        return std::runtime_error("Cannot read \"" + aFile.string() +
                                  "\": " + std::strerror(aErrno));
    };
    const int fd = ::open(aFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return TIniText("");
        }
        throw fail(errno);
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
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
    return TIniText(text);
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

void TIniWriter::Add(std::string_view aSection, std::string_view aKey, std::string_view aValue) {
    std::string line;
    line.reserve(aKey.size() + 1 + aValue.size());
    line.append(aKey).append("=").append(aValue);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    Section(aSection).lines.push_back(std::move(line));
}

void TIniWriter::AddLine(std::string_view aSection, std::string aLine) {
    Section(aSection).lines.push_back(std::move(aLine));
}

TIniWriter::TSection& TIniWriter::Section(std::string_view aName) {
    const auto found = std::find_if(FSections.begin(), FSections.end(),
                                    [&](const TSection& s) { return s.name == aName; });
    if (found != FSections.end()) {
        return *found;
    }
    return FSections.emplace_back(TSection{std::string(aName), {}});
}

std::string TIniWriter::Text() const {
    std::string text;
    for (const TSection& section : FSections) {
        if (!text.empty()) {
            text += '\n';
        }
        text.append("[").append(section.name).append("]\n");
        for (const std::string& line : section.lines) {
            text.append(line).append("\n");
        }
    }
    return text;
}

}  // namespace snmpwex::window
