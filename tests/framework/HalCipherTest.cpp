/*
 * Tests the pass-phrase cipher helper in four ways: fixed known answers, round trips over varied
 * text, rejection of wrong phrases and damaged input, and how the phrase is read from an
 * environment variable or from a key file that is created once and then reused. TempFolder and
 * ScopedEnv are scope guards that put the filesystem and the environment back as they were after
 * each test. ModeOf reads permission bits so the tests can check that the key file and its folder
 * are private. The setting tests depend on call order: the first LoadOrCreatePassPhraseFile call
 * creates the file, and later calls read the same phrase back.
 */
#include "framework/HalCipher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>

using namespace snmpwex;

namespace {

// A fresh folder under the test's temporary directory, removed afterwards.
class TempFolder {
  public:
    TempFolder() {
        // mkdtemp replaces the trailing XXXXXX in place, so the template has to be a writable
        // buffer, which tmpl.data() gives on a non-const string.
        std::string tmpl = (std::filesystem::temp_directory_path() / "halcipher.XXXXXX").string();
        FPath = ::mkdtemp(tmpl.data());
    }
    // remove_all also deletes whatever the tests created inside, such as nested data folders and
    // the propertykey file.
    ~TempFolder() { std::filesystem::remove_all(FPath); }
    const std::filesystem::path& Path() const { return FPath; }

  private:
    std::filesystem::path FPath;
};

// Sets (or unsets) an environment variable for the life of the object.
class ScopedEnv {
  public:
    // The previous value is saved before it is changed, so the destructor can restore it, or unset
    // the variable again if it did not exist before.
    ScopedEnv(const char* aName, std::optional<std::string> aValue) : FName(aName) {
        if (const char* old = std::getenv(aName))
            FOld = old;
        if (aValue)
            ::setenv(aName, aValue->c_str(), 1);
        else
            ::unsetenv(aName);
    }
    ~ScopedEnv() {
        if (FOld)
            ::setenv(FName, FOld->c_str(), 1);
        else
            ::unsetenv(FName);
    }

  private:
    const char* FName;
    std::optional<std::string> FOld;
};

mode_t ModeOf(const std::filesystem::path& aPath) {
    struct stat st {};
    EXPECT_EQ(::stat(aPath.c_str(), &st), 0) << aPath;
    // The mask keeps only the permission bits and drops the file-type bits, so the result compares
    // directly with 0600 or 0700.
    return st.st_mode & 0777;
}

constexpr const char* kPass = "snmpwex-test-pass-phrase";

}  // namespace

// Reference values made with the OpenSSL command line: key = first 16 bytes of
// SHA-256(pass phrase), plaintext as UTF-16LE, "openssl enc -bf-ecb -nosalt", base64, then
// '+' -> '-', '/' -> '_', '=' -> '.'.
TEST(HalCipher, KnownAnswers) {
    EXPECT_EQ(THalCipher::EncipherWith("public", kPass), "cyajWwL90_UCXWtHSJgNow..");
    EXPECT_EQ(THalCipher::EncipherWith("SNMP €", kPass), "vm2sHGRltfILWCKX6shldQ..");
    EXPECT_EQ(THalCipher::DecipherWith("cyajWwL90_UCXWtHSJgNow..", kPass), "public");
}

TEST(HalCipher, RoundTripsAnyText) {
    // Covers empty input, a single byte, multibyte UTF-8 including a character outside the basic
    // plane, a string with an embedded NUL (the length-7 constructor keeps bytes a C-string
    // constructor would cut off) and a long input.
    const std::vector<std::string> texts = {"",
                                            "a",
                                            "exactly8",
                                            "Grüße aus Köln ✓ 𝄞",
                                            std::string("\x00\xff\xfe raw", 7),
                                            std::string(1000, 'x')};
    for (const auto& text : texts) {
        const std::string cipher = THalCipher::EncipherWith(text, kPass);
        // The ciphertext must contain none of '+', '/' or '=', because the scheme maps those
        // base64 characters to '-', '_' and '.'.
        EXPECT_EQ(cipher.find_first_of("+/="), std::string::npos) << cipher;
        EXPECT_EQ(THalCipher::DecipherWith(cipher, kPass), text);
    }
}

TEST(HalCipher, WrongPassPhraseOrDamagedTextRaises) {
    const std::string cipher = THalCipher::EncipherWith("community string", kPass);
    EXPECT_THROW(THalCipher::DecipherWith(cipher, "another pass phrase"), THalCipherException);
    // Empty text, a too-short string, characters outside the alphabet, and the first eight
    // characters of a valid ciphertext cut short must all raise rather than return garbage.
    for (const std::string bad : {"", "abc", "!!!!!!!!", "cyajWwL9"})
        EXPECT_THROW(THalCipher::DecipherWith(bad, kPass), THalCipherException) << bad;
    EXPECT_THROW(THalCipher::EncipherWith("x", ""), THalCipherException);
}

TEST(HalCipherSetting, FileIsCreatedPrivatelyOnceAndReusedByLaterRuns) {
    TempFolder tmp;
    const auto folder = tmp.Path() / "data" / "snmpwex";
    // The target lies two levels below the temporary folder and does not exist yet, so this call
    // must create the missing folders.
    const std::string first = THalCipher::LoadOrCreatePassPhraseFile(folder);
    EXPECT_EQ(first.size(), THalCipher::kGeneratedLength);
    EXPECT_EQ(ModeOf(folder / "propertykey"), 0600u);
    EXPECT_EQ(ModeOf(folder), 0700u);
    // A second call returning the same phrase shows that the file is read back, not regenerated.
    EXPECT_EQ(THalCipher::LoadOrCreatePassPhraseFile(folder), first);

    // A value enciphered with the stored phrase deciphers with the phrase read again.
    const std::string cipher = THalCipher::EncipherWith("private", first);
    EXPECT_EQ(THalCipher::DecipherWith(cipher, THalCipher::LoadOrCreatePassPhraseFile(folder)),
              "private");

    TempFolder other;
    EXPECT_NE(THalCipher::LoadOrCreatePassPhraseFile(other.Path()), first)
        << "each installation gets its own phrase";
}

TEST(HalCipherSetting, ExistingFileIsReadAndEmptyFileRejected) {
    TempFolder tmp;
    // The expected result shows that the trailing newline is not part of the phrase.
    std::ofstream(tmp.Path() / "propertykey") << "my own phrase\n";
    EXPECT_EQ(THalCipher::LoadOrCreatePassPhraseFile(tmp.Path()), "my own phrase");
    // A file holding only a newline counts as empty and is rejected.
    std::ofstream(tmp.Path() / "propertykey", std::ios::trunc) << "\n";
    EXPECT_THROW(THalCipher::LoadOrCreatePassPhraseFile(tmp.Path()), THalCipherException);
}

TEST(HalCipherSetting, EnvironmentVariableWinsOverTheDataFolder) {
    TempFolder tmp;
    ScopedEnv appdata("APPDATA", tmp.Path().string());
    // The data folder is the APPDATA value with "snmpwex" appended.
    EXPECT_EQ(THalCipher::DataFolder(), tmp.Path() / "snmpwex");
    {
        ScopedEnv key("SNMPWEX_PROPERTY_KEY", std::string("from the environment"));
        EXPECT_EQ(THalCipher::ReadPassPhrase(), "from the environment");
        // With the variable set, reading the phrase creates no key file.
        EXPECT_FALSE(std::filesystem::exists(tmp.Path() / "snmpwex" / "propertykey"));
    }
    // Once the variable is unset, the first read generates and stores a phrase, and the next read
    // returns the same phrase from the file.
    ScopedEnv key("SNMPWEX_PROPERTY_KEY", std::nullopt);
    const std::string phrase = THalCipher::ReadPassPhrase();
    EXPECT_EQ(phrase.size(), THalCipher::kGeneratedLength);
    EXPECT_TRUE(std::filesystem::exists(tmp.Path() / "snmpwex" / "propertykey"));
    EXPECT_EQ(THalCipher::ReadPassPhrase(), phrase);
}
