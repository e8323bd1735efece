#pragma once

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The private folder of a store test: the store's file somewhere below it,
// emptied before every test function and filled from the fixtures.
class StoreFolder {
public:
    // file: where the store keeps its file below the folder.
    explicit StoreFolder(QString file)
        : m_file(std::move(file)) {}

    QString path() const { return m_dir.filePath(m_file); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Every test function starts from an empty folder.
    void reset() {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    // Puts a fixture in the store file's place; ownerOnly gives it the
    // permissions the store itself writes.
    void plant(const QString& fixture, bool ownerOnly) {
        QDir().mkpath(QFileInfo(path()).path());
        QFile::remove(path());
        QVERIFY(QFile::copy(TestSupport::fixture(fixture), path()));
        if (ownerOnly)
            QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    }

    // The files beside the store's, its own included.
    QStringList entries() const { return QDir(QFileInfo(path()).path()).entryList(QDir::Files); }

private:
    QTemporaryDir m_dir;
    QString m_file;
};
