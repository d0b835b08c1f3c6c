// Cipher for encrypted property values in the XML form: the text as UTF-16LE, Blowfish in ECB
// mode with PKCS#7 padding, Base64, then a fixed character substitution ('+' -> '-',
// '/' -> '_', '=' -> '.').
//
// The pass phrase is a setting, never part of the program:
//   1. the environment variable SNMPWEX_PROPERTY_KEY when it is set and not empty;
//   2. else the file "propertykey" in the data folder ($APPDATA/snmpwex, else
//      $XDG_DATA_HOME/snmpwex, else ~/.local/share/snmpwex). When that file is missing it is
//      created (mode 0600) holding a random 42-character pass phrase, so values enciphered
//      by one run decipher in the next. Copy the file (or set the variable) to read the
//      values on another machine.
// The Blowfish key is the first 16 bytes of the SHA-256 digest of the pass phrase's UTF-8
// bytes.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace snmpwex {

class THalCipherException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class THalCipher {
  public:
    static constexpr const char* kPassPhraseVariable = "SNMPWEX_PROPERTY_KEY";
    static constexpr const char* kPassPhraseFile = "propertykey";
    static constexpr std::size_t kGeneratedLength = 42;

    // With the pass phrase from the setting (read once per process).
    static std::string Encipher(std::string_view aPlain);
    static std::string Decipher(std::string_view aCipherText);

    // With an explicit pass phrase.
    static std::string EncipherWith(std::string_view aPlain, std::string_view aPassPhrase);
    static std::string DecipherWith(std::string_view aCipherText, std::string_view aPassPhrase);

    // The setting as described above, read now (not cached).
    static std::string ReadPassPhrase();
    // Reads aFolder/propertykey, creating aFolder (0700) and the file (0600) when missing.
    static std::string LoadOrCreatePassPhraseFile(const std::filesystem::path& aFolder);
    // The program's data folder (see PlatformPaths.h), created when missing.
    static std::filesystem::path DataFolder();
};

}  // namespace snmpwex
