#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

// Secrets kept by the system's keyring, one item per service and account.
// Every call only starts the work: its answer comes later, from the event
// loop, never inside the call, so a keyring that is slow or waits on a prompt
// stalls nothing. The application uses SystemKeyStore; tests use
// MemoryKeyStore.
class KeyStore {
public:
    enum class Status { Ok, NotFound, Failed };
    struct Read {
        Status status = Status::Failed;
        QByteArray secret;
    };
    using Done = std::function<void(Status)>;
    using ReadDone = std::function<void(const Read&)>;

    virtual ~KeyStore() = default;
    // Replaces the item's secret in one step: a refused write keeps the old one.
    virtual void write(const QString& service, const QString& account, const QByteArray& secret,
                       Done done) = 0;
    virtual void read(const QString& service, const QString& account, ReadDone done) = 0;
    virtual void remove(const QString& service, const QString& account, Done done) = 0;
};

// The keyring through QtKeychain (Secret Service here, the Keychain on macOS),
// never its plaintext fallback. A job that has not answered within the limit
// (a locked keyring waiting on a prompt) answers Failed; it ends later, unseen.
class SystemKeyStore : public KeyStore {
public:
    explicit SystemKeyStore(std::chrono::milliseconds limit = std::chrono::seconds(30));

    static SystemKeyStore& shared();

    void write(const QString& service, const QString& account, const QByteArray& secret, Done done) override;
    void read(const QString& service, const QString& account, ReadDone done) override;
    void remove(const QString& service, const QString& account, Done done) override;

private:
    std::chrono::milliseconds m_limit;
};

// Items in memory. Each call takes effect and answers after the delay; the
// store can be told to refuse every call, like a keyring that turns requests
// down.
class MemoryKeyStore : public KeyStore {
public:
    void write(const QString& service, const QString& account, const QByteArray& secret, Done done) override;
    void read(const QString& service, const QString& account, ReadDone done) override;
    void remove(const QString& service, const QString& account, Done done) override;

    void setDelay(std::chrono::milliseconds delay) { m_delay = delay; }
    void setRefusing(bool refusing) { m_refusing = refusing; }
    // Calls started and not yet answered.
    int pending() const { return m_pending; }
    int count() const { return int(m_items.size()); }
    std::optional<QByteArray> stored(const QString& service, const QString& account) const;
    // Puts raw bytes in place, as another program might have stored them.
    void plant(const QString& service, const QString& account, const QByteArray& secret) {
        m_items.insert({service, account}, secret);
    }
    void clear() { m_items.clear(); }

private:
    void later(std::function<void()> work);

    QMap<QPair<QString, QString>, QByteArray> m_items;
    bool m_refusing = false;
    std::chrono::milliseconds m_delay{0};
    int m_pending = 0;
    QObject m_context;
};
