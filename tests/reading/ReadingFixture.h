/*
 * Gives a reading test its own library on disk: a temporary folder, the paths inside it and a
 * clock that the test moves by hand. A test puts a file in place or leaves it missing, opens a log
 * on it, then compares the bytes and Markdown files on disk with what the log reports. Two free
 * functions build the sessions and thoughts fed to the log.
 */
#pragma once

#include "TestSupport.h"
#include "platform/Clock.h"
#include "reading/ReadingLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A library file and a Markdown folder in a temporary folder, on a manual clock.
struct LibraryFolder {
    QTemporaryDir dir;
    ManualClock clock{QDateTime(QDate(2025, 3, 14), QTime(18, 0), Qt::UTC)};

    QString file() const { return dir.filePath(QStringLiteral("Orvolane/reading.json")); }
    QString books() const { return dir.filePath(QStringLiteral("Książki")); }

    void copyFixture(const QString& name) const {
        // QFile::copy refuses to overwrite and carries the source's permissions over. So the old
        // file is removed first, and the owner's write permission is set afterwards, or a
        // read-only fixture would give a read-only library.
        QDir().mkpath(QFileInfo(file()).path());
        QFile::remove(file());
        QVERIFY(QFile::copy(TestSupport::fixture(QStringLiteral("reading/") + name), file()));
        QFile(file()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    void writeFile(const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(file()).path());
        QFile f(file());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray bytes() const {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The names in the library's folder, the file itself included.
    QStringList besideFile() const {
        return QDir(QFileInfo(file()).path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QStringList markdownFiles() const { return QDir(books()).entryList(QDir::Files); }
    QString markdownText(const QString& name) const {
        QFile f(QDir(books()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The log works with this struct's clock, so the struct must outlive it. The fixed zone keeps
    // day counts independent of the machine's own.
    std::unique_ptr<ReadingLog> open(bool exportMarkdown = true) {
        auto log = std::make_unique<ReadingLog>(
            file(), exportMarkdown ? std::optional(books()) : std::nullopt, &clock);
        log->setTimeZone(QTimeZone("Europe/Warsaw"));
        return log;
    }
};

inline ReadingSession readingSession(const QString& book, const QDateTime& date, double seconds, qint64 from,
                                     qint64 to) {
    ReadingSession s;
    s.date = date;
    s.book = book;
    s.seconds = seconds;
    s.startPage = from;
    s.endPage = to;
    return s;
}

inline ReadingThought readingThought(const QString& book, const QDateTime& date, const QString& text,
                                     std::optional<qint64> page = std::nullopt) {
    ReadingThought t;
    t.date = date;
    t.book = book;
    t.text = text;
    t.page = page;
    return t;
}
