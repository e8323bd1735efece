/*
 * Works out the folders the program uses and restricts access to the private ones. The folder
 * getters only build names, except temporary(), which creates its folder and checks it on each
 * call. protectPrivateFolders() walks folders that exist and tightens their modes, leaving links
 * and other users' entries as they are. The resources folder can be replaced by one process-wide
 * override, kept without a lock.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Paths {

// An empty part returns the other unchanged, with no slash added. Otherwise the slashes at the
// seam are trimmed first: "/data//" and "/notes" give "/data/notes".
QString join(const QString& folder, const QString& relative) {
    if (folder.isEmpty())
        return relative;
    if (relative.isEmpty())
        return folder;
    QString f = folder;
    while (f.endsWith(QLatin1Char('/')) && f.size() > 1)
        f.chop(1);
    QString r = relative;
    while (r.startsWith(QLatin1Char('/')))
        r.remove(0, 1);
    return f + QLatin1Char('/') + r;
}

QString appSupport() {
    return join(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                QStringLiteral("Orvolane"));
}

QString settingsFolder() {
    return join(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                QStringLiteral("Orvolane"));
}

namespace {

// Only what is this user's own and no link.
void makeOwnersOnly(const QString& path, mode_t mode) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &st) != 0 || st.st_uid != ::getuid() || S_ISLNK(st.st_mode))
        return;
    // The mask takes in the setuid, setgid and sticky bits, so 02700 is also reset to 0700; a mode
    // that already matches costs no chmod.
    if ((st.st_mode & 07777) != mode)
        ::chmod(name.constData(), mode);
}

// The levels value limits the depth: 2 covers the folder, its files, its subfolders and their
// files, while 1 leaves subfolders as they are.
void protectFolder(const QString& folder, int levels) {
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    makeOwnersOnly(folder, 0700);
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            continue;
        if (entry.isDir()) {
            if (levels > 1)
                protectFolder(entry.filePath(), levels - 1);
        } else if (entry.isFile()) {
            makeOwnersOnly(entry.filePath(), 0600);
        }
    }
}

} // namespace

void protectPrivateFolders() {
    // The data folder holds the voice notes one level down.
    protectFolder(appSupport(), 2);
    protectFolder(settingsFolder(), 1);
}

QString documents() {
    return join(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QStringLiteral("ORVO"));
}

QString temporary() {
    const QString dir = join(QDir::tempPath(), QStringLiteral("orvo-%1").arg(::getuid()));
    const QByteArray name = QFile::encodeName(dir);
    ::mkdir(name.constData(), 0700);
    // In a shared folder anyone may have made that name first: only a folder
    // of our own, reached without a link, is ours to write into.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // The mkdir result is not checked, since the folder may exist already; the open decides
    // instead, and fails for a link, a plain file or a missing folder.
    if (fd < 0)
        return {};
    struct stat st {};
    bool ours = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
    if (ours && (st.st_mode & 07777) != 0700)
        ours = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ours ? dir : QString();
}

static QString& resourcesOverride() {
    static QString folder;
    return folder;
}

void setResourcesOverride(const QString& folder) {
    resourcesOverride() = folder;
}

QString resources() {
    if (!resourcesOverride().isEmpty())
        return resourcesOverride();
    // applicationDirPath() needs an application object; before one exists the current folder is
    // used.
    const QString base =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return join(base, QStringLiteral("resources"));
}

} // namespace Paths
