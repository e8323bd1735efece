#pragma once

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QString>
#include <chrono>

// Secrets kept by the system's keyring, one item per service and account.
// The application uses SystemKeyStore; tests use MemoryKeyStore.
class KeyStore {
public:
    enum class Status { Ok, NotFound, Failed };
    struct Read {
        Status status = Status::Failed;
        QByteArray secret;
    };

    virtual ~KeyStore() = default;
    // Replaces the item's secret in one step: a refused write keeps the old one.
    virtual Status write(const QString& service, const QString& account, const QByteArray& secret) = 0;
    virtual Read read(const QString& service, const QString& account) = 0;
    virtual Status remove(const QString& service, const QString& account) = 0;
};

// The keyring through QtKeychain (Secret Service here, the Keychain on macOS),
// never its plaintext fallback. Each call waits for its job in a local event
// loop, at most the given time, so a keyring that never answers (a locked one
// waiting on a prompt) cannot hang the caller.
class SystemKeyStore : public KeyStore {
public:
    explicit SystemKeyStore(std::chrono::milliseconds limit = std::chrono::seconds(30));

    static SystemKeyStore& shared();

    Status write(const QString& service, const QString& account, const QByteArray& secret) override;
    Read read(const QString& service, const QString& account) override;
    Status remove(const QString& service, const QString& account) override;

private:
    std::chrono::milliseconds m_limit;
};

// Items in memory; can be told to refuse every call, like a keyring that
// turns requests down.
class MemoryKeyStore : public KeyStore {
public:
    Status write(const QString& service, const QString& account, const QByteArray& secret) override;
    Read read(const QString& service, const QString& account) override;
    Status remove(const QString& service, const QString& account) override;

    void setRefusing(bool refusing) { m_refusing = refusing; }
    int count() const { return int(m_items.size()); }
    // Puts raw bytes in place, as another program might have stored them.
    void plant(const QString& service, const QString& account, const QByteArray& secret) {
        m_items.insert({service, account}, secret);
    }

private:
    QMap<QPair<QString, QString>, QByteArray> m_items;
    bool m_refusing = false;
};
