// snmpwex: the tester's window.
#include <stdlib.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include <QApplication>
#include <QMessageBox>
#include <QStringList>

#include "app/LocalAddresses.h"
#include "app/ProgramLifetime.h"
#include "app/window/ApplicationIdentity.h"
#include "app/window/FormStore.h"
#include "app/window/MainWindow.h"
#include "app/window/ScreenshotRun.h"
#include "app/window/WindowDialogs.h"
#include "app/window/WindowOptions.h"
#include "app/window/settings/PassPhraseKeyring.h"
#include "app/window/settings/SettingsStore.h"
#include "framework/PlatformPaths.h"

#ifndef SNMPWEX_SOURCE_README
#define SNMPWEX_SOURCE_README ""
#endif

namespace {

// Where the SNMP library keeps its temporary folders when the data folder cannot be made: a
// private folder of this run, removed at its end.
class TFallbackDataFolder {
  public:
    TFallbackDataFolder() {
        // TMPDIR counts only when it is an absolute path. Unset, empty or relative values fall
        // back to /tmp, so TMPDIR=tmp gives "/tmp/snmpwex-XXXXXX".
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/snmpwex-XXXXXX";
        // mkdtemp replaces the six X characters in place, which is why the string's own writable
        // buffer is passed. Afterwards the string holds the created folder's name.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("Cannot create a temporary folder in " + pattern);
        }
        FPath = pattern;
    }
    // Removes the folder with everything the run left in it. Errors are swallowed so that the
    // destructor never throws.
    ~TFallbackDataFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    // Copying is deleted so that exactly one object removes the folder.
    TFallbackDataFolder(const TFallbackDataFolder&) = delete;
    TFallbackDataFolder& operator=(const TFallbackDataFolder&) = delete;
    const std::filesystem::path& Path() const { return FPath; }

  private:
    std::filesystem::path FPath;
};

QStringList LocalIps() {
    QStringList list;
    for (const std::string& address : snmpwex::LocalIPv4Addresses()) {
        list.append(QString::fromStdString(address));
    }
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace snmpwex;
    using namespace snmpwex::window;
    TPassPhraseKeyring::PinSessionBusAddress();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("snmpwex"));
    // Ties the window to its desktop entry (the application id on Wayland).
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopName));
    QApplication::setWindowIcon(ApplicationIcon());

    // Parsed only after the QApplication exists, because arguments() reads them from that
    // instance.
    const TWindowOptions options = ParseWindowOptions(QApplication::arguments());
    // Without a preset the run ends here, before any data folder, SNMP library or window is
    // touched.
    if (!options.preset) {
        std::cout << options.out << std::flush;
        std::cerr << options.err << std::flush;
        return options.exitCode;
    }
    try {
        // A data folder that cannot be made leaves the window without its settings, never
        // without its tests.
        std::optional<std::filesystem::path> dataFolder;
        std::string folderProblem;
        try {
            dataFolder = DataFolder();
        } catch (const std::exception& e) {
            folderProblem = e.what();
        }
        // Made only when DataFolder() failed. If this folder cannot be created either, its
        // exception reaches the outer catch and the run exits with 1.
        std::optional<TFallbackDataFolder> fallback;
        if (!dataFolder) {
            fallback.emplace();
        }
        // The SNMP library starts once, before the window exists; the window reports a
        // failed start at its first show.
        TProgramLifetime program(dataFolder ? *dataFolder : fallback->Path());
        // Each of these locals is declared before the objects built from it, so it is destroyed
        // after them.
        TPassPhraseKeyring keyring;
        std::optional<TSettingsStore> settings;
        std::optional<TFormStoreOf<TSettingsStore>> fileStore;
        TUnsavedFormStore unsaved(folderProblem);
        if (dataFolder) {
            settings.emplace(*dataFolder / "snmpwex.ini", keyring);
            fileStore.emplace(*settings);
        }
        // With a data folder the window reads and writes snmpwex.ini through fileStore. Otherwise
        // the unsaved store, built with the DataFolder() message, takes its place.
        IFormStore& store = fileStore ? static_cast<IFormStore&>(*fileStore) : unsaved;
        TWindowSetup setup;
        setup.localIps = LocalIps();
        setup.preset = *options.preset;
        setup.startResult = program.StartResult();
        setup.sourceReadme = QStringLiteral(SNMPWEX_SOURCE_README);
        TMainWindow window(store, TWindowDialogs::System(), setup);
        // The screenshot run is made only when SNMPWEX_SCREENSHOT is set and not empty. Its value
        // is passed on decoded from the local 8-bit encoding.
        if (const char* picture = std::getenv("SNMPWEX_SCREENSHOT"); picture && *picture) {
            new TScreenshotRun(window, QString::fromLocal8Bit(picture));
        }
        window.show();
        return QApplication::exec();
    } catch (const std::exception& e) {
        std::cerr << "snmpwex: " << e.what() << std::endl;
        QMessageBox::critical(nullptr, QStringLiteral("snmpwex"), QString::fromStdString(e.what()));
        return 1;
    }
}
