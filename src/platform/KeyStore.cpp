/*
 * Stores, reads and removes secrets by service and account, either through QtKeychain or in a map
 * in memory. The keyring calls build a job and hand it to runJob, which turns whichever comes
 * first, the job's end or the limit, into the caller's one answer. The map calls go through later,
 * which counts them and runs them from a timer. Both ways need a running event loop in the calling
 * thread; without one no answer arrives.
 */
#include "platform/KeyStore.h"

#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

// A missing item keeps its own status, so a caller can tell it from a keyring that refused or
// broke; every other error becomes Failed.
KeyStore::Status statusOf(const QKeychain::Job& job) {
    switch (job.error()) {
    case QKeychain::NoError:
        return KeyStore::Status::Ok;
    case QKeychain::EntryNotFound:
        return KeyStore::Status::NotFound;
    default:
        return KeyStore::Status::Failed;
    }
}

// Starts one job from the event loop and answers once: with the finished job,
// or with nullptr when the limit runs out first (the job then deletes itself
// later, unseen).
void runJob(QKeychain::Job* job, std::chrono::milliseconds limit,
            std::function<void(QKeychain::Job*)> answer) {
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    auto* watch = new QObject;
    auto once = std::make_shared<std::function<void(QKeychain::Job*)>>(std::move(answer));
    const auto finish = [watch, once](QKeychain::Job* done) {
        if (!*once)
            return;
        // The callback is moved out and its slot emptied before it runs, because watch is only
        // deleted later: until then the other event can still arrive, and must find nothing to
        // call.
        const auto call = std::move(*once);
        *once = nullptr;
        watch->deleteLater();
        call(done);
    };
    // With watch as context, deleting it cuts both this connection and the timer. A timeout does
    // not stop the job, so a write answered Failed may still reach the keyring.
    QObject::connect(job, &QKeychain::Job::finished, watch, finish);
    QTimer::singleShot(limit, watch, [finish] { finish(nullptr); });
    QTimer::singleShot(0, job, [job] { job->start(); });
}

} // namespace

SystemKeyStore::SystemKeyStore(std::chrono::milliseconds limit)
    : m_limit(limit) {}

SystemKeyStore& SystemKeyStore::shared() {
    static SystemKeyStore store;
    return store;
}

void SystemKeyStore::write(const QString& service, const QString& account, const QByteArray& secret,
                           Done done) {
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(account);
    job->setBinaryData(secret);
    runJob(job, m_limit, [done = std::move(done)](QKeychain::Job* finished) {
        done(finished ? statusOf(*finished) : Status::Failed);
    });
}

void SystemKeyStore::read(const QString& service, const QString& account, ReadDone done) {
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(account);
    runJob(job, m_limit, [done = std::move(done)](QKeychain::Job* finished) {
        Read result;
        if (finished) {
            result.status = statusOf(*finished);
            if (result.status == Status::Ok)
                result.secret = static_cast<QKeychain::ReadPasswordJob*>(finished)->binaryData();
        }
        done(result);
    });
}

void SystemKeyStore::remove(const QString& service, const QString& account, Done done) {
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setKey(account);
    runJob(job, m_limit, [done = std::move(done)](QKeychain::Job* finished) {
        done(finished ? statusOf(*finished) : Status::Failed);
    });
}

void MemoryKeyStore::later(std::function<void()> work) {
    ++m_pending;
    // m_context drops timers still waiting when the store is destroyed, so work never runs on a
    // dead store. The count falls first, so pending() called inside an answer no longer includes
    // that call.
    QTimer::singleShot(m_delay, &m_context, [this, work = std::move(work)] {
        --m_pending;
        work();
    });
}

void MemoryKeyStore::write(const QString& service, const QString& account, const QByteArray& secret,
                           Done done) {
    // Refusal is fixed when the call is made, but the map changes only when the timer fires:
    // setRefusing(true) during the delay does not stop a write already started.
    const bool refused = m_refusing;
    later([this, refused, key = qMakePair(service, account), secret, done = std::move(done)] {
        if (!refused)
            m_items.insert(key, secret);
        done(refused ? Status::Failed : Status::Ok);
    });
}

void MemoryKeyStore::read(const QString& service, const QString& account, ReadDone done) {
    const bool refused = m_refusing;
    later([this, refused, key = qMakePair(service, account), done = std::move(done)] {
        if (refused) {
            done({Status::Failed, {}});
            return;
        }
        const auto it = m_items.constFind(key);
        done(it == m_items.cend() ? Read{Status::NotFound, {}} : Read{Status::Ok, *it});
    });
}

void MemoryKeyStore::remove(const QString& service, const QString& account, Done done) {
    const bool refused = m_refusing;
    later([this, refused, key = qMakePair(service, account), done = std::move(done)] {
        if (refused) {
            done(Status::Failed);
            return;
        }
        done(m_items.remove(key) ? Status::Ok : Status::NotFound);
    });
}

std::optional<QByteArray> MemoryKeyStore::stored(const QString& service, const QString& account) const {
    const auto it = m_items.constFind({service, account});
    if (it == m_items.cend())
        return std::nullopt;
    return *it;
}
