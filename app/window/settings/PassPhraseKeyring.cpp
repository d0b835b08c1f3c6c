#include "app/window/settings/PassPhraseKeyring.h"

#include <qt6keychain/keychain.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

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

}  // namespace

TPassPhraseKeyring::TPassPhraseKeyring(QString aService, std::chrono::milliseconds aTimeout)
    : FService(std::move(aService)), FTimeout(aTimeout) {}

std::optional<std::string> TPassPhraseKeyring::Read(const QString& aKey) {
    if (QCoreApplication::instance() == nullptr) {
        return std::nullopt;
    }
    auto* job = new QKeychain::ReadPasswordJob(FService);
    job->setKey(aKey);
    const TJobOutcome outcome = runJob(job, FTimeout);
    if (!outcome.finished) {
        return std::nullopt;
    }
    if (outcome.error == QKeychain::EntryNotFound) {
        return std::string();
    }
    if (outcome.error != QKeychain::NoError) {
        return std::nullopt;
    }
    return outcome.data.toStdString();
}

bool TPassPhraseKeyring::Write(const QString& aKey, const std::string& aValue) {
    if (QCoreApplication::instance() == nullptr) {
        return false;
    }
    auto* job = new QKeychain::WritePasswordJob(FService);
    job->setKey(aKey);
    job->setTextData(QString::fromStdString(aValue));
    const TJobOutcome outcome = runJob(job, FTimeout);
    return outcome.finished && outcome.error == QKeychain::NoError;
}

std::optional<TPassPhrases> TPassPhraseKeyring::Load() {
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
    return Write(kAuthPassKey, aPhrases.authPass) && Write(kPrivPassKey, aPhrases.privPass);
}

}  // namespace snmpwex::window
