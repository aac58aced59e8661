/*
 * Turns QtKeychain's signal-based jobs into coroutines with a time limit. Each operation creates a
 * job, hands it to runBounded and translates the job's error into the SecretStore results. A null
 * job stands for a time-out.
 */
#include "core/storage/keychain_secret_store.h"

#include <QLoggingCategory>
#include <QPointer>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcKeychain, "qnz.storage.keychain")

namespace {

// Starts `job` and waits for it within `limit`. The job deletes itself once it finishes, also after a
// time-out, so nothing here outlives it. Returns the finished job, or null on a time-out.
QCoro::Task<QKeychain::Job *> runBounded(QKeychain::Job *job, std::chrono::milliseconds limit)
{
    job->setAutoDelete(true);
    // The job may delete itself while this coroutine is suspended; the guard then reads null
    // instead of dangling.
    QPointer<QKeychain::Job> guard(job);
    job->start();
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, limit);
    if (!finished.has_value() || !guard) {
        qCInfo(lcKeychain) << "keychain did not answer within" << limit.count() << "ms";
        co_return nullptr;
    }
    // The finished job is about to be deleted, so the caller must read its error and text at once,
    // with no further co_await in between.
    co_return job;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, std::chrono::milliseconds timeLimit)
    : m_service(std::move(service))
    , m_timeLimit(timeLimit)
{
}

QCoro::Task<SecretReadResult> KeychainSecretStore::read(const QString &key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    // The key is handed over before the first suspension, so the caller's string need not outlive
    // it.
    job->setKey(key);
    QKeychain::Job *done = co_await runBounded(job, m_timeLimit);
    if (!done)
        co_return SecretReadResult{SecretStatus::unavailable, {}};
    switch (done->error()) {
    case QKeychain::NoError:
        // The cast holds because runBounded returns the very job it was given.
        co_return SecretReadResult{SecretStatus::found, static_cast<QKeychain::ReadPasswordJob *>(done)->textData()};
    case QKeychain::EntryNotFound:
        co_return SecretReadResult{SecretStatus::notFound, {}};
    // Every other error, such as refused access, counts as unavailable, which keeps it apart from
    // a missing entry.
    default:
        qCInfo(lcKeychain) << "keychain read failed:" << done->errorString();
        co_return SecretReadResult{SecretStatus::unavailable, {}};
    }
}

QCoro::Task<bool> KeychainSecretStore::write(const QString &key, const QString &value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    QKeychain::Job *done = co_await runBounded(job, m_timeLimit);
    // After a time-out the job keeps running, so false does not prove that the old value is still
    // there.
    if (!done)
        co_return false;
    if (done->error() != QKeychain::NoError) {
        qCInfo(lcKeychain) << "keychain write failed:" << done->errorString();
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> KeychainSecretStore::remove(const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    QKeychain::Job *done = co_await runBounded(job, m_timeLimit);
    if (!done)
        co_return false;
    // An entry that is already gone is what removing wants.
    if (done->error() != QKeychain::NoError && done->error() != QKeychain::EntryNotFound) {
        qCInfo(lcKeychain) << "keychain delete failed:" << done->errorString();
        co_return false;
    }
    co_return true;
}
