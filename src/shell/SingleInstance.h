#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

// One running application per user and data folder. A lock file beside the
// socket names the living owner: the first launch takes it and listens on a
// local socket in the runtime folder; a later one hands its reopen request
// over and exits. While the owner lives its socket is never taken from it,
// even when it does not answer.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        First,      // this process owns the lock and should listen
        HandedOver, // the owner took the request: this process should end
        Unanswered, // the owner lives but did not answer in time
    };

    // Bounds of the socket: it serves a few short requests at a time.
    static constexpr int maxConnections = 4;
    static constexpr qsizetype maxLine = 64;
    static constexpr int connectionTimeoutMs = 2000;

    // The socket's path: in XDG_RUNTIME_DIR, named after the data folder, so a
    // test's private home never meets the user's own instance.
    static QString socketPath();

    explicit SingleInstance(QString path = socketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or else hands the request to the owner, trying for at most the time given.
    Role claim(int timeoutMs = 1000);
    // True when another instance took the request.
    bool handOver(int timeoutMs = 1000);
    // Becomes the instance that answers; false when the socket cannot be made.
    bool listen();
    // Stops answering and gives the lock up, as the process ends.
    void release();

    // Called for every request a later launch hands over.
    std::function<void()> onReopen;

private:
    void serve();

    QString m_path;
    QLockFile m_lock;
    bool m_owner = false;
    std::unique_ptr<QLocalServer> m_server;
    int m_open = 0;
};
