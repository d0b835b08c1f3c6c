// The "Scan Script:" request: a text file of simple commands (sleep, get, walk, multiget) run
// line by line against the device of the current test; other lines are echoed into the log.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace snmpwex {

class TRunner;

// The lines of a script file's content. A leading byte order mark selects UTF-8, UTF-16 LE or
// UTF-16 BE (the text is converted to UTF-8, unpaired surrogates become U+FFFD); without one
// the bytes are taken as they are (UTF-8). Lines end at CR, LF or CR LF; a break at the very
// end does not start another line.
std::vector<std::string> DecodeScriptText(std::string_view aBytes);

// Reads a script file whole. Raises std::runtime_error "Cannot open file ..." when it cannot
// be read, and when it is larger than kMaxScriptFileBytes.
std::vector<std::string> LoadScriptLines(const std::filesystem::path& aFile);
inline constexpr std::uintmax_t kMaxScriptFileBytes = 16u * 1024u * 1024u;

// The items of a "multiget" argument: items end at a comma or a blank/control character,
// blanks after an item and after a comma are skipped, a double-quoted item may hold commas and
// blanks ("" inside stands for one quote), two commas in a row give an empty item and a comma
// at the very end an empty last item.
std::vector<std::string> SplitMultigetArgument(std::string_view aArgument);

// One line of a script: a command ("sleep", "get", "walk", "multiget" before the first "=",
// blanks around it trimmed) with its trimmed argument, or a text line that is only logged (no
// "=", "=" as the first character, or another word before it).
struct TScriptLine {
    enum class TKind { Text, Sleep, Get, Walk, Multiget };
    TKind kind = TKind::Text;
    std::string argument;
};
TScriptLine ParseScriptLine(std::string_view aLine);

// Whether a text line looks like a mistyped command: its first word is a command word with
// one letter wrong, missing, added, two letters swapped or another case ("gte=", "Walk=",
// "get 1.3.6", "mulitget:") and an OID or "=" / ":" follows. Such a line is still shown as text,
// with a warning that names its line number.
bool LooksLikeMistypedCommand(std::string_view aLine);

// The milliseconds of a "sleep" argument: 100 when it is not a 32-bit integer. Raises
// std::out_of_range for a negative time (an error of that line).
std::chrono::milliseconds ScriptSleepTime(const std::string& aArgument);

class TScriptRunner {
  public:
    explicit TScriptRunner(TRunner& aRunner);

    // Runs the lines in order. An error raised by one line is logged on that line and the
    // script goes on with the next.
    void runScript(const std::vector<std::string>& aLines);

    // How "sleep" waits; by default until the time is up or Stop is pressed.
    std::function<void(std::chrono::milliseconds)> sleep;

  private:
    void RunLine(const std::string& aLine);

    TRunner& FRunner;
};

// "Scan Script: " + the file name without its folder, then the file's lines. A file that
// cannot be read raises before the first line.
void ScanScript(TRunner& aRunner, TScriptRunner& aScript);

}  // namespace snmpwex
