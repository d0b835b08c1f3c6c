// Pass phrases through a real secret service (gnome-keyring-daemon, unlocked, in a private
// D-Bus session started by secret_service.sh): they round-trip through the keyring, the
// settings file never holds them after a save, and an old file's phrases move out of it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "SettingsTestSupport.h"
#include "app/window/settings/FormSettings.h"
#include "app/window/settings/IniText.h"
#include "app/window/settings/PassPhraseKeyring.h"
#include "app/window/settings/SettingsStore.h"

namespace snmpwex::window {
namespace {

using test::ReadBytes;
using test::TTempFolder;
using test::WriteBytes;
using ::testing::HasSubstr;
using ::testing::Not;

// Each test gets a fresh temporary folder for the settings file and its own service name in the
// keyring.
class KeyringTest : public ::testing::Test {
  protected:
    // PrivateRoot is empty unless secret_service.sh set up the private session, and the failed
    // ASSERT in SetUp keeps the test body from running.
    void SetUp() override {
        // Never against the keyring of the person running the tests.
        ASSERT_FALSE(test::PrivateRoot().empty())
            << "start through tests/window/settings/secret_service.sh unlocked";
        test::EnsureApplication();
    }

    // One service per test, so tests run in one process do not see each other's entries.
    static QString Service() {
        // For example, ServicesKeepTheirOwnPhrases uses
        // "snmpwex-test-ServicesKeepTheirOwnPhrases".
        return QStringLiteral("snmpwex-test-") +
               QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    std::filesystem::path File() const { return FFolder.Path() / "snmpwex.ini"; }

    TTempFolder FFolder;
};

// Each save uses a new writer and a new reader, so the result must come from the keyring and not
// from an object's memory. The last save empties both phrases, so earlier values must not linger.
TEST_F(KeyringTest, PassPhrasesRoundTripAndTheLastSaveWins) {
    const TPassPhrases saves[] = {
        {"auth pass 1", "priv key 1"},
        {"ünïcödé ☃ = ; #", " blanks around "},
        {"", "only the key"},
        {"", ""},
    };
    for (const TPassPhrases& phrases : saves) {
        SCOPED_TRACE(phrases.authPass + " / " + phrases.privPass);
        TPassPhraseKeyring writer(Service());
        ASSERT_TRUE(writer.Save(phrases));
        TPassPhraseKeyring reader(Service());
        EXPECT_EQ(reader.Load(), phrases);
    }
}

// With nothing stored under the service, Load returns empty phrases equal to TPassPhrases{}.
TEST_F(KeyringTest, NothingStoredYetReadsAsEmptyPhrasesNotAsNoKeyring) {
    TPassPhraseKeyring keyring(Service());
    EXPECT_EQ(keyring.Load(), TPassPhrases{});
}

// Two names within one test must keep separate entries.
TEST_F(KeyringTest, ServicesKeepTheirOwnPhrases) {
    TPassPhraseKeyring first(Service() + QStringLiteral("-1"));
    TPassPhraseKeyring second(Service() + QStringLiteral("-2"));
    ASSERT_TRUE(first.Save({"a1", "k1"}));
    ASSERT_TRUE(second.Save({"a2", "k2"}));
    EXPECT_EQ(first.Load(), (TPassPhrases{"a1", "k1"}));
    EXPECT_EQ(second.Load(), (TPassPhrases{"a2", "k2"}));
}

// A store is used in the order Load, LoadPassPhrases, Save; an empty passPhrasesLost and an empty
// StatusMessage mean the phrases were stored without trouble.
TEST_F(KeyringTest, SaveKeepsThePhrasesInTheKeyringAndOutOfTheFile) {
    TPassPhraseKeyring keyring(Service());
    TFormSettings settings;
    settings.ip = "192.0.2.1";
    settings.version = 2;
    settings.authPass = "auth-secret-7781";
    settings.privPass = "priv-secret-9013";

    TSettingsStore store(File(), keyring);
    store.Load();
    EXPECT_EQ(store.LoadPassPhrases(), TPassPhrases{});
    EXPECT_EQ(store.Save(settings).passPhrasesLost, "");
    EXPECT_EQ(store.StatusMessage(), "");

    const std::string bytes = ReadBytes(File());
    EXPECT_THAT(bytes, Not(HasSubstr("auth-secret-7781")));
    EXPECT_THAT(bytes, Not(HasSubstr("priv-secret-9013")));
    // Not even an empty "pass" or "key" line may remain in the file.
    EXPECT_EQ(ReadStoredPassPhraseLines(File()), TStoredPassPhraseLines{});
    EXPECT_EQ(keyring.Load(), (TPassPhrases{"auth-secret-7781", "priv-secret-9013"}));

    // Fresh keyring and store objects read what the first pair saved. Load leaves the phrases
    // empty, so they come only from LoadPassPhrases.
    TPassPhraseKeyring laterKeyring(Service());
    TSettingsStore later(File(), laterKeyring);
    TFormSettings loaded = later.Load();
    EXPECT_EQ(loaded.authPass, "");
    const TPassPhrases phrases = later.LoadPassPhrases();
    loaded.authPass = phrases.authPass;
    loaded.privPass = phrases.privPass;
    // place is cleared so that only the form fields are compared with what was saved.
    loaded.place.reset();
    EXPECT_EQ(loaded, settings);
    EXPECT_EQ(later.StatusMessage(), "");
}

TEST_F(KeyringTest, AnOldFilesPhrasesAreUsedAndMoveIntoTheKeyringOnSave) {
    TPassPhraseKeyring keyring(Service());
    ASSERT_TRUE(keyring.Save({"stale auth", "stale key"}));
    // The old file keeps its phrases in clear, with CR LF line ends and blanks around "old auth",
    // while the keyring holds other, stale phrases.
    WriteBytes(File(),
               "[device]\r\nip=10.1.2.3\r\n[snmp]\r\nversion=2\r\npass = old auth \r\n"
               "key=old key\r\ncontext=c\r\n");

    TSettingsStore store(File(), keyring);
    TFormSettings loaded = store.Load();
    // The file's phrases win over the keyring's, and " old auth " keeps its blanks; Load also puts
    // them straight into authPass and privPass.
    EXPECT_EQ(store.LoadPassPhrases(), (TPassPhrases{" old auth ", "old key"}));
    EXPECT_EQ(loaded.authPass, " old auth ");
    EXPECT_EQ(loaded.privPass, "old key");
    EXPECT_EQ(loaded.ip, "10.1.2.3");
    EXPECT_EQ(loaded.context, "c");

    // After the save both lines are gone from the file and the phrases sit in the keyring in place
    // of the stale ones.
    store.Save(loaded);
    EXPECT_EQ(store.StatusMessage(), "");
    EXPECT_EQ(ReadStoredPassPhraseLines(File()), TStoredPassPhraseLines{});
    EXPECT_THAT(ReadBytes(File()), Not(HasSubstr("old auth")));
    EXPECT_THAT(ReadBytes(File()), Not(HasSubstr("old key")));
    EXPECT_EQ(keyring.Load(), (TPassPhrases{" old auth ", "old key"}));

    TSettingsStore later(File(), keyring);
    TFormSettings reloaded = later.Load();
    EXPECT_EQ(later.LoadPassPhrases(), (TPassPhrases{" old auth ", "old key"}));
    reloaded.authPass = loaded.authPass;
    reloaded.privPass = loaded.privPass;
    EXPECT_EQ(reloaded, loaded);
}

// The file holds only "pass", so authPass comes from the file and privPass from the keyring.
TEST_F(KeyringTest, APhraseStillInTheFileWinsOverTheKeyringOneByOne) {
    TPassPhraseKeyring keyring(Service());
    ASSERT_TRUE(keyring.Save({"keyring auth", "keyring key"}));
    WriteBytes(File(), "[snmp]\npass=file auth\n");

    TSettingsStore store(File(), keyring);
    store.Load();
    EXPECT_EQ(store.LoadPassPhrases(), (TPassPhrases{"file auth", "keyring key"}));
}

// With v1 or v2c the keyring is of no use: asking it could start one, and its unlock prompt.
TEST_F(KeyringTest, TheKeyringIsAskedOnlyForSnmpv3AndWrittenOnlyWhenAPhraseChanged) {
    TPassPhraseKeyring keyring(Service());
    ASSERT_TRUE(keyring.Save({"stored auth", "stored key"}));
    WriteBytes(File(), "[snmp]\nversion=1\n");
    // SecretServiceCalls and SecretServiceWrites count the requests that reach the service, so
    // they show whether a step touched it.
    const int before = test::SecretServiceCalls();
    const int writesBefore = test::SecretServiceWrites();

    // This store never calls LoadPassPhrases, and its settings carry empty phrases; its Load and
    // Save must not reach the service at all.
    TSettingsStore v2c(File(), keyring);
    TFormSettings settings = v2c.Load();
    settings.ip = "192.0.2.9";
    EXPECT_EQ(v2c.Save(settings).passPhrasesLost, "");
    EXPECT_EQ(test::SecretServiceCalls(), before) << "no call without SNMPv3";

    TSettingsStore v3(File(), keyring);
    settings = v3.Load();
    const TPassPhrases shown = v3.LoadPassPhrases();
    EXPECT_EQ(shown, (TPassPhrases{"stored auth", "stored key"}));
    EXPECT_GT(test::SecretServiceCalls(), before);
    settings.authPass = shown.authPass;
    settings.privPass = shown.privPass;
    // Saving the phrases exactly as loaded must not write to the keyring.
    v3.Save(settings);
    EXPECT_EQ(test::SecretServiceWrites(), writesBefore) << "nothing changed, nothing written";

    // Only privPass changes; the write must leave the unchanged authPass as it was.
    settings.privPass = "changed key";
    EXPECT_EQ(v3.Save(settings).passPhrasesLost, "");
    EXPECT_GT(test::SecretServiceWrites(), writesBefore);
    EXPECT_EQ(keyring.Load(), (TPassPhrases{"stored auth", "changed key"}));
}

// A keyring waiting for a person to answer its unlock prompt answers late; the phrases are
// stored all the same. The daemon is stopped for 5 s to stand for the prompt.
TEST_F(KeyringTest, AKeyringThatAnswersAfterFiveSecondsStillTakesThePhrases) {
    // The daemon's process id comes from the environment set by secret_service.sh.
    const char* daemon = std::getenv("SNMPWEX_TEST_KEYRING_PID");
    ASSERT_NE(daemon, nullptr);
    const pid_t pid = static_cast<pid_t>(std::stol(daemon));
    TPassPhraseKeyring keyring(Service());
    TSettingsStore store(File(), keyring);
    TFormSettings settings = store.Load();
    EXPECT_EQ(store.LoadPassPhrases(), TPassPhrases{});
    settings.authPass = "late auth";
    settings.privPass = "late key";

    // SIGSTOP freezes the daemon, and the thread resumes it after 5 s, so Save has to wait that
    // long for an answer.
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    std::thread prompt([pid] {
        std::this_thread::sleep_for(std::chrono::seconds(5));
        ::kill(pid, SIGCONT);
    });
    const auto start = std::chrono::steady_clock::now();
    const TSaveOutcome outcome = store.Save(settings);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The thread is joined before the checks, so the daemon has been resumed whatever they find.
    prompt.join();
    EXPECT_EQ(outcome.passPhrasesLost, "");
    // The lower bound is 4 s, not 5, because the thread starts sleeping before the clock is read.
    EXPECT_GE(waited, std::chrono::seconds(4));
    EXPECT_EQ(keyring.Load(), (TPassPhrases{"late auth", "late key"}));
}

}  // namespace
}  // namespace snmpwex::window
