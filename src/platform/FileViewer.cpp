/*
 * Reveals a file by asking the file manager on the session bus, and opens the containing folder
 * when there is no bus or the call fails. The answer arrives later through the event loop, so
 * reveal() returns before the outcome is known.
 */
#include "platform/FileViewer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

FileViewer*& installed() {
    static FileViewer* viewer = nullptr;
    return viewer;
}

} // namespace

FileViewer& FileViewer::shared() {
    static DesktopFileViewer desktop;
    return installed() ? *installed() : desktop;
}

void FileViewer::setShared(FileViewer* viewer) {
    // The viewer is not owned and must outlive its use; null brings the desktop one back.
    installed() = viewer;
}

void DesktopFileViewer::reveal(const QString& path) {
    // A file URL needs a full path, so a relative one is resolved against the current directory.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(absolute).toString()} << QString();
        // Never waits on the GUI thread: a bus without a file manager answers
        // with an error, and then the folder opens instead.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000));
        const QString folder = QFileInfo(absolute).absolutePath();
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [this, folder](QDBusPendingCallWatcher* w) {
                             // No answer within 3000 ms counts as an error too.
                             if (w->isError())
                                 openFolder(folder);
                             // The watcher has no parent, so it must free itself, and later
                             // because its own signal is still running.
                             w->deleteLater();
                         });
        return;
    }
    openFolder(QFileInfo(absolute).absolutePath());
}

void DesktopFileViewer::openFolder(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}
