#include "app/Keyring.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {

const QString kService = QStringLiteral("qxviewer");

// Runs a job to its end or the timeout. A job that has not ended deletes itself when it
// does (QtKeychain's auto-delete); one that ended is deleted by the caller's pointer.
bool finished(QKeychain::Job& job, int timeoutMs) {
    QEventLoop loop;
    bool ended = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job.start();
    if (!ended)
        loop.exec();
    return ended;
}

// Starts `job` and gives it back once it ended, else nothing (it goes on and deletes itself).
template <typename J>
std::unique_ptr<J> run(std::unique_ptr<J> job, int timeoutMs) {
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    if (finished(*job, timeoutMs))
        return job;
    job->setAutoDelete(true);
    job.release();  // still running: it deletes itself when it ends
    return nullptr;
}

}  // namespace

std::optional<QString> Keyring::read(const QString& key) {
    if (!available_)
        return std::nullopt;
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(kService);
    job->setKey(key);
    job = run(std::move(job), timeoutMs_);
    if (!job || (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)) {
        available_ = false;
        return std::nullopt;
    }
    if (job->error() == QKeychain::EntryNotFound)
        return std::nullopt;
    return job->textData();
}

bool Keyring::write(const QString& key, const QString& secret) {
    if (!available_)
        return false;
    auto job = std::make_unique<QKeychain::WritePasswordJob>(kService);
    job->setKey(key);
    job->setTextData(secret);
    job = run(std::move(job), timeoutMs_);
    available_ = job && job->error() == QKeychain::NoError;
    return available_;
}

void Keyring::remove(const QString& key) {
    if (!available_)
        return;
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(kService);
    job->setKey(key);
    job = run(std::move(job), timeoutMs_);
    if (!job)
        available_ = false;
}
