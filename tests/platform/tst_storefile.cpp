/*
 * Checks how store files reach the disk and what happens when they cannot. Content that failed to
 * be written stays pending in StoreWrites, which the whole process shares, until a later write of
 * the same file or retryPending() stores it; failures are told through a handler. Further tests
 * cover file modes, links, damaged copies and the leftovers of interrupted writes. Since the
 * pending state outlives a single store, init() clears it together with the folder before each
 * test.
 */
#include "FailingDisk.h"
#include "TestFiles.h"
#include "TestSupport.h"
#include "platform/JsonFile.h"
#include "platform/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>
#include <sys/stat.h>
#include <utime.h>

using namespace TestFiles;

class TestStoreFile : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path(const QString& name = QStringLiteral("s.json")) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }
    void init() {
        // This deletes the temporary folder itself along with its content, so it is made again at
        // the same path.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        StoreWrites::resetForTests();
    }

    void failedWriteIsKeptToldOnceAndStoredLater() {
        WriteNotices notices;
        // Writes fail with the full-disk error until failing is set to false.
        FailingDisk disk;
        JsonStoreFile a(path(QStringLiteral("a.json")));
        JsonStoreFile b(path(QStringLiteral("b.json")));
        QVERIFY(!a.write(QJsonArray{1}));
        QVERIFY(!b.write(QJsonArray{1}));
        // A second failure of the same file adds neither another notice nor another pending entry.
        QVERIFY(!a.write(QJsonArray{1, 2}));
        // One notice for the run, with the file's name and the system's words.
        QCOMPARE(notices.told, QStringList{QStringLiteral("a.json: No space left on device")});
        QCOMPARE(StoreWrites::pending(),
                 QStringList({path(QStringLiteral("a.json")), path(QStringLiteral("b.json"))}));
        QVERIFY(!QFile::exists(path(QStringLiteral("a.json"))));
        QVERIFY(!StoreWrites::retryPending()); // the disk is still full

        disk.failing = false;
        // The next write of a stores its latest content; b waits for the quit.
        QVERIFY(a.write(QJsonArray{1, 2, 3}));
        QCOMPARE(StoreWrites::pending(), QStringList{path(QStringLiteral("b.json"))});
        // Only b is still pending. If the entry of a had survived its successful write, this retry
        // could put older content over [1,2,3].
        QVERIFY(StoreWrites::retryPending());
        QCOMPARE(readAll(path(QStringLiteral("a.json"))), Json::write(QJsonArray{1, 2, 3}).value());
        QCOMPARE(readAll(path(QStringLiteral("b.json"))), Json::write(QJsonArray{1}).value());
        QVERIFY(StoreWrites::pending().isEmpty());
        QCOMPARE(notices.told.size(), 1);
    }

    void pendingOutlivesItsStore() {
        FailingDisk disk;
        {
            // The store is destroyed before the retry, so the path and the content have to be held
            // outside it.
            JsonStoreFile file(path());
            QVERIFY(!file.write(QJsonArray{7}));
        }
        disk.failing = false;
        QVERIFY(StoreWrites::retryPending());
        QCOMPARE(readAll(path()), Json::write(QJsonArray{7}).value());
    }

    void failureBeforeAHandlerIsToldWhenItIsSet() {
        {
            FailingDisk disk;
            // No handler is set when this write fails, so the message has to wait for the one that
            // comes with WriteNotices.
            QVERIFY(!Json::writeFileAtomically(path(), "[]"));
        }
        WriteNotices notices;
        QCOMPARE(notices.told, QStringList{QStringLiteral("s.json: No space left on device")});
        StoreWrites::setFailureHandler(nullptr);
        // The message was already handed over once, so a handler set later hears nothing of it.
        WriteNotices again;
        QVERIFY(again.told.isEmpty());
    }

    void theRealWriterGivesTheSystemsReason() {
        WriteNotices notices;
        // A plain file stands where the path needs a folder, which makes the system refuse the
        // write with ENOTDIR, for root as well.
        put(path(QStringLiteral("file")), "x");
        JsonStoreFile file(path(QStringLiteral("file/s.json")));
        QVERIFY(!file.write(QJsonArray()));
        QCOMPARE(notices.told, QStringList{QStringLiteral("s.json: ") + qt_error_string(ENOTDIR)});
    }

    void damagedFileIsKeptAsideBeforeTheRetry() {
        // The move aside belongs to the write, also to the one at quit.
        put(path(), "[{\"broken\"");
        FailingDisk disk;
        {
            JsonStoreFile file(path());
            file.setStampTime(QDateTime(QDate(2026, 12, 18), QTime(20, 5, 9), Qt::UTC));
            QVERIFY(!file.load());
            QVERIFY(!file.write(QJsonArray{1}));
            // The damaged file has moved although the write failed, so its content is kept
            // whatever becomes of the retry.
            QCOMPARE(readAll(file.damagedCopy()), QByteArray("[{\"broken\""));
        }
        disk.failing = false;
        QVERIFY(StoreWrites::retryPending());
        QCOMPARE(readAll(path()), Json::write(QJsonArray{1}).value());
        // The retry adds s.json beside the copy and makes no second copy.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).size(), 2);
    }

    void filesAreTheUsersAlone() {
        const QString nested = path(QStringLiteral("new/deeper/s.json"));
        QVERIFY(JsonStoreFile(nested).write(QJsonArray()));
        QCOMPARE(modeOf(nested), 0600);
        // Each folder made on the way gets 0700, not just the innermost one.
        QCOMPARE(modeOf(path(QStringLiteral("new"))), 0700);
        QCOMPARE(modeOf(path(QStringLiteral("new/deeper"))), 0700);
        // A file an earlier version left readable becomes private on its next write.
        put(path(), "[]");
        QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        QVERIFY(JsonStoreFile(path()).write(QJsonArray{1}));
        QCOMPARE(modeOf(path()), 0600);
    }

    void aLinkIsWrittenThrough() {
        put(path(QStringLiteral("real.json")), "[]");
        QVERIFY(QFile::link(path(QStringLiteral("real.json")), path()));
        // Renaming a new file onto this path would replace the link, so the write has to go to the
        // file it leads to.
        QVERIFY(JsonStoreFile(path()).write(QJsonArray{3}));
        QVERIFY(QFileInfo(path()).isSymLink());
        QCOMPARE(readAll(path(QStringLiteral("real.json"))), Json::write(QJsonArray{3}).value());
    }

    void leftoversOfInterruptedWrites_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        // A leftover is the store's full file name, a dot and exactly six letters or digits:
        // aB3xY9 fits, aB3xY has five and aB3xY9z seven.
        QTest::newRow("letters and digits") << "s.json.aB3xY9" << true;
        QTest::newRow("letters only") << "s.json.QwErTy" << true;
        QTest::newRow("five") << "s.json.aB3xY" << false;
        QTest::newRow("seven") << "s.json.aB3xY9z" << false;
        QTest::newRow("not a letter") << "s.json.aB3-Y9" << false;
        QTest::newRow("another store") << "t.json.aB3xY9" << false;
        QTest::newRow("damaged copy") << "s.json.damaged-20261218T200509Z" << false;
        QTest::newRow("a prefix") << "xs.json.aB3xY9" << false;
    }
    void leftoversOfInterruptedWrites() {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        put(path(), "[1]");
        // The file has to look older than this process, or it would be kept whatever its name.
        putOld(path(name), "[1");
        JsonStoreFile(path(), JsonStoreFile::Access::ReadOnly).load();
        QVERIFY(QFile::exists(path(name))); // a read-only store never touches the folder
        JsonStoreFile file(path());
        // Loading with write access clears the leftovers and must still return the store's own
        // content.
        QCOMPARE(file.load().value(), QJsonValue(QJsonArray{1}));
        QCOMPARE(!QFile::exists(path(name)), removed);
    }

    void onlyOwnOldRegularFilesAreLeftovers() {
        put(path(QStringLiteral("target")), "x");
        // link01, fold01, newer1 and older1 all fit the six-character pattern, so only the kind of
        // entry and its age can set them apart.
        QVERIFY(QFile::link(path(QStringLiteral("target")), path(QStringLiteral("s.json.link01"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("s.json.fold01"))));
        // A write that began after this process started is not a leftover.
        put(path(QStringLiteral("s.json.newer1")), "[");
        putOld(path(QStringLiteral("s.json.older1")), "[");
        // leftovers() just lists the candidates; the removal comes with load() below.
        QCOMPARE(StoreFile::leftovers(path()), QStringList{path(QStringLiteral("s.json.older1"))});
        JsonStoreFile(path()).load();
        QVERIFY(QFile::exists(path(QStringLiteral("target"))));
        QVERIFY(QFileInfo(path(QStringLiteral("s.json.link01"))).isSymLink());
        QVERIFY(QFileInfo(path(QStringLiteral("s.json.fold01"))).isDir());
        QVERIFY(QFile::exists(path(QStringLiteral("s.json.newer1"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("s.json.older1"))));
    }

    // A large file's old copy is freed off the writing thread; once that is
    // done only the new content is left.
    void replacingALargeFileLeavesOnlyTheFile() {
        StoreFile file(path());
        // 3 << 20 is 3 MiB. The second content is shorter, 2 MiB and 6 bytes, so a remaining tail
        // of the first would show up in the comparison.
        const QByteArray first(3 << 20, 'a');
        const QByteArray second = QByteArray(2 << 20, 'b') + "koniec";
        QVERIFY(file.write(first));
        QVERIFY(file.write(second));
        QCOMPARE(readAll(path()), second);
        // The folder may be listed only after the pool is done, as the old copy is freed there.
        // QDir::Hidden includes names that begin with a dot.
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("s.json")});
        QVERIFY(file.write("[]"));
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(readAll(path()), QByteArray("[]"));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("s.json")});
    }

    void readOnlyNeverWrites() {
        put(path(), "{broken");
        JsonStoreFile file(path(), JsonStoreFile::Access::ReadOnly);
        QVERIFY(!file.load());
        QCOMPARE(file.status(), JsonStoreFile::LoadStatus::Undecodable);
        QVERIFY(!file.write(QJsonArray()));
        QCOMPARE(readAll(path()), QByteArray("{broken"));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("s.json")});
        // The refused write is not kept as pending either, so a later retry cannot bring it to the
        // disk.
        QVERIFY(StoreWrites::pending().isEmpty());
    }

    void aFileAboveTheLimitIsDamage() {
        // 100 spaces and [] make 102 bytes, over the limit of 64 given to load(). The content
        // would parse, so its size alone makes it damage, and the copy still holds all 102 bytes.
        put(path(), QByteArray(100, ' ') + "[]");
        StoreFile file(path());
        QVERIFY(!file.load(64));
        QCOMPARE(file.status(), StoreFile::LoadStatus::Undecodable);
        QVERIFY(file.write("[]"));
        QCOMPARE(readAll(file.damagedCopy()).size(), 102);
    }
};

QTEST_GUILESS_MAIN(TestStoreFile)
#include "tst_storefile.moc"
