#include "platform/KeyStore.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

// Runs one job to its end or to the limit; on a timeout the job finishes (and
// deletes itself) later, unseen.
KeyStore::Status runJob(QKeychain::Job* job, std::chrono::milliseconds limit, QByteArray* data = nullptr) {
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QEventLoop loop;
    KeyStore::Status status = KeyStore::Status::Failed;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        switch (done->error()) {
        case QKeychain::NoError:
            status = KeyStore::Status::Ok;
            if (data)
                *data = static_cast<QKeychain::ReadPasswordJob*>(done)->binaryData();
            break;
        case QKeychain::EntryNotFound:
            status = KeyStore::Status::NotFound;
            break;
        default:
            status = KeyStore::Status::Failed;
            break;
        }
        loop.quit();
    });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    job->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return status;
}

} // namespace

SystemKeyStore::SystemKeyStore(std::chrono::milliseconds limit)
    : m_limit(limit) {}

SystemKeyStore& SystemKeyStore::shared() {
    static SystemKeyStore store;
    return store;
}

KeyStore::Status SystemKeyStore::write(const QString& service, const QString& account,
                                       const QByteArray& secret) {
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(account);
    job->setBinaryData(secret);
    return runJob(job, m_limit);
}

KeyStore::Read SystemKeyStore::read(const QString& service, const QString& account) {
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(account);
    Read result;
    result.status = runJob(job, m_limit, &result.secret);
    return result;
}

KeyStore::Status SystemKeyStore::remove(const QString& service, const QString& account) {
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setKey(account);
    return runJob(job, m_limit);
}

KeyStore::Status MemoryKeyStore::write(const QString& service, const QString& account,
                                       const QByteArray& secret) {
    if (m_refusing)
        return Status::Failed;
    m_items.insert({service, account}, secret);
    return Status::Ok;
}

KeyStore::Read MemoryKeyStore::read(const QString& service, const QString& account) {
    if (m_refusing)
        return {Status::Failed, {}};
    const auto it = m_items.constFind({service, account});
    if (it == m_items.cend())
        return {Status::NotFound, {}};
    return {Status::Ok, *it};
}

KeyStore::Status MemoryKeyStore::remove(const QString& service, const QString& account) {
    if (m_refusing)
        return Status::Failed;
    return m_items.remove({service, account}) ? Status::Ok : Status::NotFound;
}
