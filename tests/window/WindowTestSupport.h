#pragma once
// Helpers of the window's tests: a QApplication for the whole test program (offscreen
// platform), a settings store in memory, dialogs that answer at once and record what they
// were shown, and a window that has been shown once.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "app/ResultRecord.h"
#include "app/window/FormStore.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowDialogs.h"

namespace snmpwex::window::test {}  // namespace snmpwex::window::test

namespace snmpwex::window {
// Test output shows a settings record key by key.
void PrintTo(const TFormSettings& aSettings, std::ostream* aOut);
}  // namespace snmpwex::window

namespace snmpwex::window::test {

// Creates the QApplication (QT_QPA_PLATFORM=offscreen unless set) before the first test and
// ends it after the last.
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override;
    void TearDown() override;
};

class MemoryFormStore : public IFormStore {
  public:
    TFormSettings Load() override {
        ++loads;
        return stored;
    }
    TPassPhrases LoadPassPhrases() override {
        ++passPhraseLoads;
        return storedPhrases;
    }
    TSaveOutcome Save(const TFormSettings& aSettings) override;
    std::string StatusMessage() const override { return status; }

    TFormSettings stored;
    TPassPhrases storedPhrases;
    int passPhraseLoads = 0;
    // What Save was given, without the window's place, which goes to places.
    std::vector<TFormSettings> saved;
    std::vector<std::optional<TWindowPlace>> places;
    // What Save says could not be stored.
    std::string passPhrasesLost;
    std::string status;
    // Save throws std::runtime_error with this text when set.
    std::optional<std::string> saveError;
    // Called first by Save, as a keyring's nested event loop would run there.
    std::function<void()> whileSaving;
    int loads = 0;
};

// Dialogs that return at once: errors and information boxes are recorded as "title|text".
struct DialogRecorder {
    std::vector<std::string> errors;
    std::vector<std::string> information;
    std::vector<QUrl> openedUrls;
    // Questions "Close Anyway / Cancel" asked, and the answer given (true: close anyway).
    std::vector<std::string> closeQuestions;
    bool closeAnyway = true;
    // What "Save Log to File" is answered with (empty: cancelled).
    QString saveLogFile;

    TWindowDialogs Dialogs();
};

// Processes events until aDone() holds or aLimit has passed; returns aDone().
bool WaitUntil(const std::function<bool()>& aDone,
               std::chrono::milliseconds aLimit = std::chrono::seconds(30));

// A shown window with an in-memory store and recording dialogs. Local IP entries default to
// the computer's addresses, as the program lists them.
class ShownWindow {
  public:
    explicit ShownWindow(TFormSettings aStored = {}, TWindowSetup aSetup = DefaultSetup());
    explicit ShownWindow(MemoryFormStore aStore, TWindowSetup aSetup = DefaultSetup());
    ~ShownWindow();

    static TWindowSetup DefaultSetup();

    TMainWindow& window() { return *FWindow; }
    const TFormControls& controls() const { return FWindow->Controls(); }
    MemoryFormStore& store() { return FStore; }
    DialogRecorder& dialogs() { return FDialogs; }

    // Presses Start with the mouse and waits until that test has ended; false on time-out.
    bool RunTest(std::chrono::milliseconds aLimit = std::chrono::seconds(60));
    // Waits for the end of the test that is running; false on time-out.
    bool WaitForTestEnd(std::chrono::milliseconds aLimit = std::chrono::seconds(60));
    int TestsFinished() const { return FFinished; }
    // The log pane's lines with the time prefix of timed lines masked ("T: text").
    std::vector<std::string> MaskedLog() const;
    // Closes the window as the user would (the settings are kept).
    void Close();

  private:
    MemoryFormStore FStore;
    DialogRecorder FDialogs;
    std::unique_ptr<TMainWindow> FWindow;
    int FFinished = 0;
};

// Hands the records to the window's runner host from a thread of its own, as the runner does,
// and returns once the window has taken them all.
void FeedRecords(ShownWindow& aWindow, const std::vector<TResultRecord>& aRecords);

// Clicks a button with the mouse where a person would: a push button in its middle, a check
// box or radio button on its mark (a wide one's middle may lie beside its text).
void Click(QAbstractButton* aButton);

// Picks entry aIndex of a drop-down list with the keyboard, as a user would: the list reports
// every entry it passes as picked.
void Pick(QComboBox* aList, int aIndex);

// Sets a text field as a user would: select all, type, leave with Tab.
void TypeInto(QWidget* aField, const QString& aText);

}  // namespace snmpwex::window::test
