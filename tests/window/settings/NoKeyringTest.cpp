// Pass phrases with no secret service that answers (secret_service.sh "absent": no session
// bus; "silent": the service's name is taken by a process that never replies). Nothing is
// stored, an old file's "pass"/"key" lines stay byte for byte, the status says so, and no
// call waits longer than its bound (the test's own time limit would catch a hang).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "SettingsTestSupport.h"
#include "app/window/settings/FormSettings.h"
#include "app/window/settings/PassPhraseKeyring.h"
#include "app/window/settings/SettingsStore.h"

namespace snmpwex::window {
namespace {

using test::ReadBytes;
using test::TTempFolder;
using test::WriteBytes;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

class NoKeyringTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(test::PrivateRoot().empty())
            << "start through tests/window/settings/secret_service.sh absent|silent";
        test::EnsureApplication();
    }

    std::filesystem::path File() const { return FFolder.Path() / "snmpwex.ini"; }

    // Files anywhere in the private home, data, configuration and temporary folders of this
    // process that hold aPhrase.
    static std::vector<std::filesystem::path> FilesHolding(std::string_view aPhrase) {
        return test::FilesContaining(test::PrivateRoot(), aPhrase);
    }

    // A short bound keeps the silent service's tests quick; nothing can answer anyway.
    TPassPhraseKeyring FKeyring{QStringLiteral("snmpwex-test"), std::chrono::milliseconds(1000),
                                std::chrono::milliseconds(1000)};
    TTempFolder FFolder;
};

TEST_F(NoKeyringTest, KeyringLoadAndSaveReportNoService) {
    EXPECT_EQ(FKeyring.Load(), std::nullopt);
    EXPECT_FALSE(FKeyring.LastOutcome().Done());
    EXPECT_FALSE(FKeyring.Save({"a-secret-4411", "k-secret-4412"}));
    EXPECT_THAT(FilesHolding("a-secret-4411"), IsEmpty());
    EXPECT_THAT(FilesHolding("k-secret-4412"), IsEmpty());
}

TEST_F(NoKeyringTest, LoadWithoutFileGivesDefaultsAndSaysPhrasesAreNotSavedOnceAsked) {
    TSettingsStore store(File(), FKeyring);
    EXPECT_EQ(store.Load(), TFormSettings{});
    EXPECT_EQ(store.StatusMessage(), "") << "the keyring is not asked before SNMPv3 is shown";
    EXPECT_EQ(store.LoadPassPhrases(), TPassPhrases{});
    EXPECT_THAT(store.StatusMessage(), StartsWith(std::string(TSettingsStore::kNotSavedMessage)));
}

TEST_F(NoKeyringTest, SaveWritesTheFileWithoutThePhrasesStoresThemNowhereAndSaysWhy) {
    TFormSettings settings;
    settings.ip = "192.0.2.7";
    settings.authPass = "a-secret-5521";
    settings.privPass = "k-secret-5522";

    TSettingsStore store(File(), FKeyring);
    store.Load();
    store.LoadPassPhrases();
    const TSaveOutcome outcome = store.Save(settings);
    EXPECT_THAT(outcome.passPhrasesLost,
                ::testing::AnyOf("no keyring available", "the keyring did not answer within 1 s"));
    EXPECT_THAT(store.StatusMessage(), StartsWith(std::string(TSettingsStore::kNotSavedMessage)));

    EXPECT_EQ(ReadStoredPassPhraseLines(File()), TStoredPassPhraseLines{});
    TFormSettings expected = settings;
    expected.authPass.clear();
    expected.privPass.clear();
    expected.place.reset();
    EXPECT_EQ(ReadFormSettings(File()), expected);
    EXPECT_THAT(FilesHolding("a-secret-5521"), IsEmpty());
    EXPECT_THAT(FilesHolding("k-secret-5522"), IsEmpty());
}

// An old file's unchanged phrase keeps its line byte for byte; a changed phrase removes it, so
// the next start does not bring back the phrase the user replaced.
TEST_F(NoKeyringTest, AnOldFileKeepsUnchangedPhraseLinesAndLosesChangedOnes) {
    const std::string passLine = "  Pass = old auth\t\r";
    const std::string keyLine = "key=old;key\r";
    const std::string old =
        "[device]\r\nip=10.1.2.3\r\n[snmp]\r\n" + passLine + "\n" + keyLine + "\nversion=2\r\n";
    const struct {
        const char* name;
        std::string authPass;
        std::string privPass;
        bool passLineStays;
        bool keyLineStays;
        bool lost;
    } cases[] = {
        {"unchanged", " old auth\t", "old;key", true, true, false},
        {"password changed", "new-auth-6631", "old;key", false, true, true},
        {"key cleared", " old auth\t", "", true, false, false},
        {"both changed", "new-auth-6631", "new-key-6632", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(File(), old);
        TSettingsStore store(File(), FKeyring);
        TFormSettings loaded = store.Load();
        EXPECT_EQ(store.LoadPassPhrases(), (TPassPhrases{" old auth\t", "old;key"}));
        EXPECT_EQ(loaded.version, 2);
        loaded.ip = "10.9.9.9";
        loaded.authPass = c.authPass;
        loaded.privPass = c.privPass;
        EXPECT_EQ(store.Save(loaded).passPhrasesLost.empty(), !c.lost);

        const auto line = [](bool aStays, const std::string& aLine) {
            return aStays ? std::optional<std::string>(aLine) : std::nullopt;
        };
        EXPECT_EQ(ReadStoredPassPhraseLines(File()),
                  (TStoredPassPhraseLines{line(c.passLineStays, passLine),
                                          line(c.keyLineStays, keyLine)}));
        const std::string bytes = ReadBytes(File());
        EXPECT_THAT(bytes, HasSubstr("ip=10.9.9.9\r\n"));
        EXPECT_THAT(FilesHolding("new-auth-6631"), IsEmpty());
        EXPECT_THAT(FilesHolding("new-key-6632"), IsEmpty());
        // The file's CR LF line ends hold for every line, kept or new.
        for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
            EXPECT_EQ(bytes[at - 1], '\r') << bytes;
        }
    }
}

TEST_F(NoKeyringTest, AnOldFileThatCannotBeReadIsNotReplacedSoItsPhrasesSurvive) {
    const std::string oldBytes = "[snmp]\npass=old auth\nkey=old key\n";
    WriteBytes(File(), oldBytes);
    ASSERT_EQ(::chmod(File().c_str(), 0), 0);
    // The folder itself would let the file be replaced.
    ASSERT_EQ(::chmod(FFolder.Path().c_str(), 0777), 0);
    {
        test::TWithoutRootRights notRoot;
        TSettingsStore store(File(), FKeyring);
        EXPECT_EQ(store.Load(), TFormSettings{});
        store.LoadPassPhrases();
        EXPECT_THAT(store.StatusMessage(),
                    StartsWith(std::string(TSettingsStore::kUnreadableMessage)));
        EXPECT_THAT(store.StatusMessage(),
                    HasSubstr(std::string(TSettingsStore::kNotSavedMessage)));
        EXPECT_THROW(store.Save(TFormSettings{}), std::runtime_error);
    }
    ASSERT_EQ(::chmod(File().c_str(), 0600), 0);
    EXPECT_EQ(ReadBytes(File()), oldBytes);
}

}  // namespace
}  // namespace snmpwex::window
