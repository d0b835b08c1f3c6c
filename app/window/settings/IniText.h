// A small INI reader and writer: "[section]" lines and "key=value" lines, UTF-8 text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace snmpwex::window {

// The bytes of an INI file; a file that does not exist reads as empty. Throws
// std::runtime_error when an existing file cannot be read.
std::string ReadIniFile(const std::filesystem::path& aFile);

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

// Builds an INI text, from nothing or from the text of an existing file. Every line of an
// existing text stays where it is, byte for byte (keys and sections this program does not
// know, comments, blank lines, its line ends), except the lines of the keys set or removed
// here, so that programs of other versions can share one file. Names match without regard to
// letter case, as TIniText reads them.
class TIniWriter {
  public:
    TIniWriter() = default;
    explicit TIniWriter(std::string_view aExisting);

    // The first line of this key in this section gets aValue (the line stays as it was when
    // it holds aValue already) and further lines of the key go; without such a line, one is
    // added after the last key of the section, the section at the end of the text when it is
    // new. A CR or LF inside aValue would end the line early and could forge further keys, so
    // each one is written as a blank.
    void Set(std::string_view aSection, std::string_view aKey, std::string_view aValue);
    // Every line of this key in this section goes.
    void Remove(std::string_view aSection, std::string_view aKey);

    // Lines end with LF, or with CR LF when the existing text's first line ended so.
    std::string Text() const;

  private:
    struct TLine {
        std::string text;  // without its line feed; a CR of a CR LF line end stays
        std::string key;   // empty for lines that are no "key=value" of a section
        std::string value;
    };
    struct TSection {
        std::string name;
        std::vector<TLine> lines;  // the "[name]" line first
    };
    // The sections named aName, in the order of the text.
    std::vector<TSection*> SectionsNamed(std::string_view aName);
    std::string NewLine(std::string aText) const;

    bool FByteOrderMark = false;
    bool FCarriageReturns = false;
    std::vector<TLine> FPreamble;  // lines before the first section
    std::vector<TSection> FSections;
};

}  // namespace snmpwex::window
