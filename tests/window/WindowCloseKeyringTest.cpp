// The window's close with the real settings store and a secret service that holds its name but
// never answers (secret_service.sh "silent"): typed pass phrases are not lost without a word.
#include <chrono>
#include <filesystem>
#include <string>

#include <QLineEdit>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/window/FormStore.h"
#include "app/window/MainWindow.h"
#include "app/window/settings/PassPhraseKeyring.h"
#include "app/window/settings/SettingsStore.h"
#include "tests/app/RunnerTestSupport.h"
#include "tests/window/WindowTestSupport.h"
#include "tests/window/settings/SettingsTestSupport.h"

namespace snmpwex::window {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Shows the main window over the real settings store and pass phrase keyring, with a secret
// service that holds its name but never answers, and checks that a typed pass phrase is not lost
// without a word. The status bar must name the missed answer at the first show. A first close that
// the recorder declines leaves the window open. A second close that it accepts lets the window go.
// The stored version survives, and no file under the private root holds the typed phrase.
[[maybe_unused]] auto* const gQt = ::testing::AddGlobalTestEnvironment(new test::QtEnvironment);
[[maybe_unused]] auto* const gLibrary =
    ::testing::AddGlobalTestEnvironment(new snmpwex::test::RunnerLibraryEnvironment);

TEST(WindowCloseKeyringTest, AKeyringThatNeverAnswersIsToldBeforeTheWindowGoes) {
    // An empty private root means the test was not started through the script, so it stops before
    // reaching any secret service.
    ASSERT_FALSE(test::PrivateRoot().empty())
        << "start through tests/window/settings/secret_service.sh silent";
    test::TTempFolder folder;
    const std::filesystem::path file = folder.Path() / "snmpwex.ini";
    test::WriteBytes(file, "[snmp]\nversion=2\n");
    // The status and close question below quote "1 s", which is the longer of the two limits given
    // here.
    TPassPhraseKeyring keyring(QStringLiteral("snmpwex-test"), 500ms, 1000ms);
    TSettingsStore settings(file, keyring);
    TFormStoreOf<TSettingsStore> store(settings);
    test::DialogRecorder dialogs;
    dialogs.closeAnyway = false;
    TMainWindow window(store, dialogs.Dialogs(), test::ShownWindow::DefaultSetup());
    bool shown = false;
    QObject::connect(&window, &TMainWindow::firstShown, [&] { shown = true; });
    window.show();
    ASSERT_TRUE(test::WaitUntil([&] { return shown; }));
    EXPECT_THAT(window.StoreStatus().toStdString(),
                HasSubstr("the keyring did not answer within 1 s"));

    test::TypeInto(window.Controls().authPass, QStringLiteral("typed-auth-8841"));
    // closeAnyway false makes the recorder decline the close question, so the window must stay
    // open.
    window.close();
    EXPECT_TRUE(window.isVisible()) << "Cancel keeps the window";
    EXPECT_THAT(dialogs.closeQuestions,
                ElementsAre(HasSubstr("could not be stored: the keyring did not answer within "
                                      "1 s")));

    dialogs.closeAnyway = true;
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(dialogs.closeQuestions.size(), 2u);
    EXPECT_EQ(ReadFormSettings(file).version, 2);
    // Even after closing anyway, the typed phrase must not appear in any plain file under the
    // private root.
    EXPECT_THAT(test::FilesContaining(test::PrivateRoot(), "typed-auth-8841"), IsEmpty());
}

}  // namespace
}  // namespace snmpwex::window
