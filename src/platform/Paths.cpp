#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

namespace Paths {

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

QString documents() {
    return join(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QStringLiteral("ORVO"));
}

QString temporary() {
    const QString dir = join(QDir::tempPath(), QStringLiteral("orvo-%1").arg(::getuid()));
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir;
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
    const QString base =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return join(base, QStringLiteral("resources"));
}

} // namespace Paths
