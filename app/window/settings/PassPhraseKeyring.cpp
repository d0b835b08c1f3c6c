#include "app/window/settings/PassPhraseKeyring.h"

#include <qt6keychain/keychain.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace snmpwex::window {

namespace {

const QString kAuthPassKey = QStringLiteral("snmp/pass");
const QString kPrivPassKey = QStringLiteral("snmp/key");

// What a finished job left behind; copied out in its finished signal because the job
// deletes itself afterwards.
struct TJobOutcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QByteArray data;
};

// Starts aJob (which deletes itself once finished, also after the wait gave up on it) and
// waits for it at most aTimeout. User input waits too, so the window cannot be closed or
// started again while a pass phrase is on its way.
TJobOutcome runJob(QKeychain::Job* aJob, std::chrono::milliseconds aTimeout) {
    TJobOutcome outcome;
    QEventLoop loop;
    // Connections made with a receiver on this stack frame end with it, so a job that answers
    // after the timeout finds nobody to write to.
    QObject::connect(aJob, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* aDone) {
        outcome.finished = true;
        outcome.error = aDone->error();
        outcome.errorText = aDone->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(aDone)) {
            outcome.data = read->binaryData();
        }
        loop.quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    aJob->setAutoDelete(true);
    aJob->start();
    timer.start(aTimeout);
    if (!outcome.finished) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return outcome;
}

// The outcome of a job that did not end with its wanted result.
TKeyringOutcome Failure(const TJobOutcome& aJob, std::chrono::milliseconds aTimeout) {
    using TState = TKeyringOutcome::TState;
    if (!aJob.finished) {
        const auto seconds = std::chrono::ceil<std::chrono::seconds>(aTimeout).count();
        return {TState::ksNoAnswer,
                "the keyring did not answer within " + std::to_string(seconds) + " s"};
    }
    // A session bus that cannot be reached comes back as OtherError.
    if (aJob.error == QKeychain::NoBackendAvailable || aJob.error == QKeychain::OtherError) {
        return {TState::ksNoService, "no keyring available"};
    }
    if (aJob.error == QKeychain::AccessDenied || aJob.error == QKeychain::AccessDeniedByUser) {
        return {TState::ksRefused, "the keyring refused access"};
    }
    return {TState::ksRefused, "the keyring reported an error: " + aJob.errorText.toStdString()};
}

}  // namespace

TPassPhraseKeyring::TPassPhraseKeyring(QString aService, std::chrono::milliseconds aReadTimeout,
                                       std::chrono::milliseconds aWriteTimeout)
    : FService(std::move(aService)), FReadTimeout(aReadTimeout), FWriteTimeout(aWriteTimeout) {}

void TPassPhraseKeyring::PinSessionBusAddress() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') {
        return;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime != nullptr && *runtime == '/'
                                   ? std::string(runtime)
                                   : "/run/user/" + std::to_string(::getuid());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder + "/bus").c_str(), 1);
}

bool TPassPhraseKeyring::SessionBusKnown() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || *address == '\0') {
        return false;
    }
    constexpr std::string_view kUnixPath = "unix:path=";
    const std::string_view text(address);
    if (!text.starts_with(kUnixPath) || text.find_first_of(",;") != std::string_view::npos) {
        return true;
    }
    struct stat info {};
    const std::string socket(text.substr(kUnixPath.size()));
    return ::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

bool TPassPhraseKeyring::Usable() {
    if (QCoreApplication::instance() == nullptr || !SessionBusKnown()) {
        FOutcome = {TKeyringOutcome::TState::ksNoService, "no keyring available"};
        return false;
    }
    return true;
}

std::optional<std::string> TPassPhraseKeyring::Read(const QString& aKey) {
    auto* job = new QKeychain::ReadPasswordJob(FService);
    job->setKey(aKey);
    const TJobOutcome outcome = runJob(job, FReadTimeout);
    if (outcome.finished && outcome.error == QKeychain::EntryNotFound) {
        return std::string();
    }
    if (!outcome.finished || outcome.error != QKeychain::NoError) {
        FOutcome = Failure(outcome, FReadTimeout);
        return std::nullopt;
    }
    return outcome.data.toStdString();
}

bool TPassPhraseKeyring::Write(const QString& aKey, const std::string& aValue) {
    QKeychain::Job* job = nullptr;
    if (aValue.empty()) {
        auto* remove = new QKeychain::DeletePasswordJob(FService);
        remove->setKey(aKey);
        job = remove;
    } else {
        auto* write = new QKeychain::WritePasswordJob(FService);
        write->setKey(aKey);
        write->setTextData(QString::fromStdString(aValue));
        job = write;
    }
    const TJobOutcome outcome = runJob(job, FWriteTimeout);
    // Removing an entry that is not there leaves what was asked for.
    if (outcome.finished && (outcome.error == QKeychain::NoError ||
                             (aValue.empty() && outcome.error == QKeychain::EntryNotFound))) {
        return true;
    }
    FOutcome = Failure(outcome, FWriteTimeout);
    return false;
}

std::optional<TPassPhrases> TPassPhraseKeyring::Load() {
    FOutcome = {};
    if (!Usable()) {
        return std::nullopt;
    }
    auto authPass = Read(kAuthPassKey);
    if (!authPass) {
        return std::nullopt;
    }
    auto privPass = Read(kPrivPassKey);
    if (!privPass) {
        return std::nullopt;
    }
    return TPassPhrases{std::move(*authPass), std::move(*privPass)};
}

bool TPassPhraseKeyring::Save(const TPassPhrases& aPhrases) {
    FOutcome = {};
    return Usable() && Write(kAuthPassKey, aPhrases.authPass) &&
           Write(kPrivPassKey, aPhrases.privPass);
}

}  // namespace snmpwex::window
