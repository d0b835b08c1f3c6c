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
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

constexpr std::string_view kNoKeyring = "SNMPv3 pass phrases are not saved: no keyring available";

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
    TPassPhraseKeyring FKeyring{QStringLiteral("snmpwex-test"), std::chrono::milliseconds(1000)};
    TTempFolder FFolder;
};

TEST_F(NoKeyringTest, KeyringLoadAndSaveReportNoService) {
    EXPECT_EQ(FKeyring.Load(), std::nullopt);
    EXPECT_FALSE(FKeyring.Save({"a-secret-4411", "k-secret-4412"}));
    EXPECT_THAT(FilesHolding("a-secret-4411"), IsEmpty());
    EXPECT_THAT(FilesHolding("k-secret-4412"), IsEmpty());
}

TEST_F(NoKeyringTest, LoadWithoutFileGivesDefaultsAndSaysPhrasesAreNotSaved) {
    TSettingsStore store(File(), FKeyring);
    EXPECT_EQ(store.StatusMessage(), "");
    EXPECT_EQ(store.Load(), TFormSettings{});
    EXPECT_EQ(store.StatusMessage(), kNoKeyring);
}

TEST_F(NoKeyringTest, SaveWritesTheFileWithoutThePhrasesAndStoresThemNowhere) {
    TFormSettings settings;
    settings.ip = "192.0.2.7";
    settings.authPass = "a-secret-5521";
    settings.privPass = "k-secret-5522";

    TSettingsStore store(File(), FKeyring);
    store.Save(settings);
    EXPECT_EQ(store.StatusMessage(), kNoKeyring);

    EXPECT_EQ(ReadStoredPassPhraseLines(File()), TStoredPassPhraseLines{});
    TFormSettings expected = settings;
    expected.authPass.clear();
    expected.privPass.clear();
    EXPECT_EQ(ReadFormSettings(File()), expected);
    EXPECT_THAT(FilesHolding("a-secret-5521"), IsEmpty());
    EXPECT_THAT(FilesHolding("k-secret-5522"), IsEmpty());
}

TEST_F(NoKeyringTest, AnOldFileKeepsItsPhraseLinesByteForByteWhileTheRestIsSaved) {
    const std::string passLine = "  Pass = old auth\t\r";
    const std::string keyLine = "key=old;key\r";
    WriteBytes(File(), "[device]\r\nip=10.1.2.3\r\n[snmp]\r\n" + passLine + "\n" + keyLine +
                           "\nversion=2\r\n");

    TSettingsStore store(File(), FKeyring);
    TFormSettings loaded = store.Load();
    EXPECT_EQ(store.StatusMessage(), kNoKeyring);
    EXPECT_EQ(loaded.authPass, " old auth\t");
    EXPECT_EQ(loaded.privPass, "old;key");
    EXPECT_EQ(loaded.version, 2);

    // The user changes the phrases and other settings; only the others reach the file.
    loaded.ip = "10.9.9.9";
    loaded.authPass = "new-auth-6631";
    loaded.privPass = "new-key-6632";
    store.Save(loaded);
    EXPECT_EQ(store.StatusMessage(), kNoKeyring);

    const std::string bytes = ReadBytes(File());
    EXPECT_THAT(bytes, HasSubstr("\n" + passLine + "\n" + keyLine + "\n"));
    EXPECT_EQ(ReadStoredPassPhraseLines(File()), (TStoredPassPhraseLines{passLine, keyLine}));
    EXPECT_EQ(ReadFormSettings(File()).ip, "10.9.9.9");
    EXPECT_THAT(FilesHolding("new-auth-6631"), IsEmpty());
    EXPECT_THAT(FilesHolding("new-key-6632"), IsEmpty());

    // Saved again, the lines still do not change.
    store.Save(loaded);
    EXPECT_THAT(FilesHolding("old auth"), ElementsAre(File()));
    EXPECT_THAT(ReadBytes(File()), HasSubstr("\n" + passLine + "\n" + keyLine + "\n"));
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
        EXPECT_THAT(store.StatusMessage(),
                    StartsWith(std::string(TSettingsStore::kUnreadableMessage)));
        EXPECT_THAT(store.StatusMessage(), HasSubstr(std::string(kNoKeyring)));
        EXPECT_THROW(store.Save(TFormSettings{}), std::runtime_error);
    }
    ASSERT_EQ(::chmod(File().c_str(), 0600), 0);
    EXPECT_EQ(ReadBytes(File()), oldBytes);
}

}  // namespace
}  // namespace snmpwex::window
