// The SNMPv3 pass phrases of snmpwex-cli: from a file, the environment or a prompt, never from
// the command line.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>

#include "app/cli/CliOptions.h"

namespace snmpwex::cli {

inline constexpr const char* kAuthPassVariable = "SNMPWEX_AUTH_PASS";
inline constexpr const char* kPrivPassVariable = "SNMPWEX_PRIV_PASS";

// Where one pass phrase may come from, and the words its messages use.
struct TPassPhraseSource {
    std::string* target;
    const QCommandLineOption* file;
    const char* variable;
    // Whether the algorithm's option was given: only then are the environment and the prompt
    // asked.
    bool askable;
    const char* question;
    const char* option;  // "auth"
    const char* what;    // "authentication"
};

// Reads one pass phrase into its target: from its file when the option names one, else, when
// askable, from the environment or the prompt. An empty pass phrase is a usage error: it would
// silently lower the security level.
TUsageError ReadPassPhrase(const QCommandLineParser& aParser, const TPassPhraseSource& aSource,
                           const TSecretInput& aSecrets);

}  // namespace snmpwex::cli
