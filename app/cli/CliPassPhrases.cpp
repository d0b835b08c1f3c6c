/*
 * Reads the SNMPv3 pass phrases of the command line from a named file, an environment variable or
 * an echo-free prompt. TSecretInput::System binds those sources to callables, and ReadPassPhrase
 * reaches the file system, the environment and the terminal only through them. ReadPassPhrase
 * writes the phrase into its source's target. It returns a usage error text, or nullopt when a
 * phrase was read or none was asked for.
 */
#include "app/cli/CliPassPhrases.h"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/cli/CliHosts.h"

namespace snmpwex::cli {

namespace {

// Removes every trailing '\n' and '\r', so "secret\r\n" becomes "secret"; line ends inside the
// text stay.
std::string StripLineEnd(std::string aText) {
    while (!aText.empty() && (aText.back() == '\n' || aText.back() == '\r')) {
        aText.pop_back();
    }
    return aText;
}

// An unset variable gives nullopt; a set but empty one gives an empty string, which ReadPassPhrase
// then rejects as empty.
std::optional<std::string> SystemEnvironment(const std::string& aName) {
    const char* value = std::getenv(aName.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

// A FIFO would block before the test starts, a device such as /dev/zero would never end: only
// a regular file of a pass phrase's size is read.
std::optional<std::string> ReadPassPhraseFile(const std::string& aPath, std::string& aWhy) {
    // Passing ec makes is_regular_file report a failure instead of throwing; a set ec gives the
    // system's message in the error.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(aPath, ec)) {
        aWhy = ec ? "cannot read " + aPath + ": " + ec.message() : aPath + " is not a regular file";
        return std::nullopt;
    }
    std::ifstream file(aPath, std::ios::binary);
    if (!file) {
        aWhy = "cannot read " + aPath;
        return std::nullopt;
    }
    // One byte beyond the limit is read, which is enough to tell a file is too long without
    // reading all of it: with a limit of N, a file of N bytes passes and one of N+1 bytes fails.
    std::string content(kMaxPassPhraseFileBytes + 1, '\0');
    file.read(content.data(), static_cast<std::streamsize>(content.size()));
    // gcount is the number of bytes actually read, so a shorter file shrinks the buffer to its own
    // size.
    content.resize(static_cast<std::size_t>(file.gcount()));
    if (content.size() > kMaxPassPhraseFileBytes) {
        aWhy = aPath + " is longer than " + std::to_string(kMaxPassPhraseFileBytes) +
               " bytes, too long for a pass phrase file";
        return std::nullopt;
    }
    return content;
}

std::optional<std::string> PromptWithoutEcho(const std::string& aQuestion) {
    // The question goes to standard error so standard output keeps only the results.
    std::cerr << aQuestion << std::flush;
    termios saved{};
    // tcgetattr fails when standard input is not a terminal; echo is then left alone and nothing
    // is restored afterwards.
    const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        // Only ECHO is cleared, so line editing still works and Enter still ends the line.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string answer;
    const bool read = static_cast<bool>(std::getline(std::cin, answer));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    }
    // Ends the prompt's line, since the user's Enter was not echoed.
    std::cerr << std::endl;
    if (!read) {
        return std::nullopt;
    }
    return StripLineEnd(answer);
}

}  // namespace

TSecretInput TSecretInput::System() {
    TSecretInput input;
    input.environment = SystemEnvironment;
    input.readFile = ReadPassPhraseFile;
    input.interactive = [] { return ::isatty(STDIN_FILENO) == 1; };
    input.prompt = PromptWithoutEcho;
    input.readHostList = ReadHostListFile;
    return input;
}

TUsageError ReadPassPhrase(const QCommandLineParser& aParser, const TPassPhraseSource& aSource,
                           const TSecretInput& aSecrets) {
    // The file option's first name with "--" in front, used in the messages.
    const std::string fileOption = "--" + aSource.file->names().front().toStdString();
    // Which source the pass phrase came from, for the error when it is empty.
    std::string from;
    // A named file is read even when the source is not askable.
    if (aParser.isSet(*aSource.file)) {
        std::string why;
        const std::string path = aParser.value(*aSource.file).toStdString();
        const std::optional<std::string> content = aSecrets.readFile(path, why);
        if (!content) {
            return fileOption + ": " + why;
        }
        *aSource.target = StripLineEnd(*content);
        from = "the file " + path + " (" + fileOption + ")";
    } else if (!aSource.askable) {
        // Without --auth (--priv) the request runs without authentication (privacy), whatever
        // the environment holds: the options choose the security level.
        return std::nullopt;
    } else if (const std::optional<std::string> value = aSecrets.environment(aSource.variable)) {
        *aSource.target = *value;
        from = std::string("the environment variable ") + aSource.variable;
    } else if (aSecrets.interactive()) {
        const std::optional<std::string> answer = aSecrets.prompt(aSource.question);
        if (!answer) {
            return "no pass phrase was entered";
        }
        *aSource.target = *answer;
        from = "the answer to the prompt";
    } else {
        return std::string("--") + aSource.option + " needs a pass phrase: set " +
               aSource.variable + ", use " + fileOption + " or run on a terminal";
    }
    // Applies to all three sources: a file holding only "\n" strips to empty and fails here.
    if (aSource.target->empty()) {
        return std::string("the ") + aSource.what + " pass phrase from " + from + " is empty";
    }
    return std::nullopt;
}

}  // namespace snmpwex::cli
