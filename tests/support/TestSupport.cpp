/*
 * Keeps test programs away from a real home folder and gives them fixture paths and memory figures
 * from /proc. requirePrivateHome() ends the whole process with code 3, so it has to run before a
 * test touches files.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>

namespace TestSupport {

void requirePrivateHome() {
    const QString home = QDir::homePath();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const bool privateHome =
        home.contains(QStringLiteral("orvo-test.")) || home.contains(QStringLiteral("orvo-session."));
    // The data folder must share HOME's parent: with HOME at /tmp/orvo-test.x/home,
    // /tmp/orvo-test.x/data passes.
    if (!privateHome || !data.startsWith(QFileInfo(home).absolutePath())) {
        std::fprintf(stderr, "refusing to run: HOME (%s) is not a private test folder; run through ctest\n",
                     qPrintable(home));
        std::exit(3);
    }
}

QString fixture(const QString& relative) {
    return QStringLiteral(ORVO_SOURCE_DIR "/tests/fixtures/") + relative;
}

qint64 memoryKb(qint64 pid, const char* field) {
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // For "VmRSS:" the line "VmRSS: 5120 kB" yields 5120.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace TestSupport
