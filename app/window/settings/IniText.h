// A small INI reader and writer: "[section]" lines and "key=value" lines, UTF-8 text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace snmpwex::window {

// The entries of an INI text, read the tolerant way a file edited by hand needs: CR LF or LF
// line ends, a UTF-8 byte order mark, blanks around section names and keys, sections and keys
// in any letter case, lines that are neither a section nor "key=value" (comments) skipped.
// A value is everything after the first "=" up to the line end, blanks included, so that
// texts written by TIniWriter read back unchanged.
class TIniText {
  public:
    explicit TIniText(std::string_view aText);

    // A file that does not exist reads as an empty text. Throws std::runtime_error when an
    // existing file cannot be read.
    static TIniText FromFile(const std::filesystem::path& aFile);

    // The value of the first line with this key in this section (a section may appear
    // several times; its lines count as one section).
    std::optional<std::string> Value(std::string_view aSection, std::string_view aKey) const;
    // That same line as it stands in the text, without its line feed (a CR stays).
    std::optional<std::string> Line(std::string_view aSection, std::string_view aKey) const;

  private:
    struct TEntry {
        std::string section;
        std::string key;
        std::string value;
        std::string line;
    };
    const TEntry* Find(std::string_view aSection, std::string_view aKey) const;

    std::vector<TEntry> FEntries;
};

// Builds an INI text: each section once, in the order of its first entry, its lines in the
// order they were added. Lines end with LF.
class TIniWriter {
  public:
    // A CR or LF inside aValue would end the line early and could forge further keys, so
    // each one is written as a blank.
    void Add(std::string_view aSection, std::string_view aKey, std::string_view aValue);
    // A line taken unchanged from another INI text (see TIniText::Line).
    void AddLine(std::string_view aSection, std::string aLine);

    std::string Text() const;

  private:
    struct TSection {
        std::string name;
        std::vector<std::string> lines;
    };
    TSection& Section(std::string_view aName);

    std::vector<TSection> FSections;
};

}  // namespace snmpwex::window
