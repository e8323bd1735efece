#include "shell/SingleInstance.h"

#include "platform/Paths.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace {
const QByteArray kReopen = QByteArrayLiteral("reopen\n");
}

QString SingleInstance::socketPath() {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QByteArray id =
        QCryptographicHash::hash(QDir::cleanPath(Paths::appSupport()).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(12);
    return QDir(folder).filePath(QStringLiteral("orvo-%1.sock").arg(QString::fromLatin1(id)));
}

SingleInstance::SingleInstance(QString path, QObject* parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_lock(m_path + QStringLiteral(".lock")) {
    // Stale only when the process that wrote it is gone, however old it is.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    release();
}

SingleInstance::Role SingleInstance::claim(int timeoutMs) {
    if (m_lock.tryLock(0)) {
        m_owner = true;
        return Role::First;
    }
    const bool heldByOther = m_lock.error() == QLockFile::LockFailedError;
    const QDeadlineTimer deadline(timeoutMs);
    do {
        if (handOver(int(std::max<qint64>(deadline.remainingTime(), 1))))
            return Role::HandedOver;
        if (!heldByOther)
            break;
        // An owner that has just started listens a moment after taking the lock.
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    // Without a lock file (an unwritable runtime folder) nobody can be named
    // the owner: behave as a first instance.
    return heldByOther ? Role::Unanswered : Role::First;
}

bool SingleInstance::handOver(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    const auto left = [&deadline] { return int(std::max<qint64>(deadline.remainingTime(), 1)); };
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(left()))
        return false;
    socket.write(kReopen);
    if (!socket.waitForBytesWritten(left()))
        return false;
    // The answer tells that the first instance really read the request.
    return socket.waitForReadyRead(left()) && socket.readAll().startsWith("ok");
}

bool SingleInstance::listen() {
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        // The lock is ours, so a socket there was left by a process that died.
        if (!m_owner && QFileInfo::exists(m_path) && handOver(200))
            return false;
        QLocalServer::removeServer(m_path);
        if (!m_server->listen(m_path))
            return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::serve);
    return true;
}

void SingleInstance::serve() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_open >= maxConnections) {
            // Busy with others: a real second launch tries again within its time.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_open;
        connect(socket, &QObject::destroyed, this, [this] { --m_open; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Qt reads no more than this ahead, so a line without end costs nothing.
        socket->setReadBufferSize(maxLine);
        QTimer::singleShot(connectionTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() >= maxLine) {
                    socket->abort();
                    socket->deleteLater();
                }
                return;
            }
            const QByteArray line = socket->readLine(maxLine + 1);
            if (line == kReopen) {
                socket->write("ok\n");
                socket->flush();
                if (onReopen)
                    onReopen();
            }
            socket->disconnectFromServer();
        });
    }
}

void SingleInstance::release() {
    if (m_server) {
        // Closing removes the socket file as well.
        m_server->close();
        m_server.reset();
    }
    if (m_owner) {
        m_lock.unlock();
        m_owner = false;
    }
}
