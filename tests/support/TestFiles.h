#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <sys/stat.h>
#include <utime.h>

// Small file helpers of the store tests.
namespace TestFiles {

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes bytes, creating the folder; fails the test when it cannot.
inline void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// As an earlier process would have left it: last changed an hour ago.
inline void putOld(const QString& path, const QByteArray& bytes) {
    put(path, bytes);
    const time_t earlier = time(nullptr) - 3600;
    const utimbuf times{earlier, earlier};
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// The permission bits, without following a link; -1 when there is nothing.
inline int modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

inline QByteArray digest(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace TestFiles
