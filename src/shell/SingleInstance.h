#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

// One running application per user and data folder. The first launch
// listens on a local socket in the runtime folder; a later one hands its
// reopen request over to it and exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket's path: in XDG_RUNTIME_DIR, named after the data folder, so a
    // test's private home never meets the user's own instance.
    static QString socketPath();

    explicit SingleInstance(QString path = socketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when another instance took the request: this process should end.
    bool handOver(int timeoutMs = 1000);
    // Becomes the instance that answers; false when the socket cannot be made.
    bool listen();

    // Called for every request a later launch hands over.
    std::function<void()> onReopen;

private:
    QString m_path;
    std::unique_ptr<QLocalServer> m_server;
};
