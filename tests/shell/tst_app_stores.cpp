/*
 * Checks that settings and finished tasks survive damaged files, a disk that refuses writes and
 * file modes that are too open. Most tests run the application inside an AppFixture and compare
 * three things: the bytes on disk, what memory holds and the messages sent to the status item. One
 * starts the built program as a process of its own. Failed writes wait in StoreWrites, which
 * outlives a single fixture, so its state is reset before each test.
 */
#include "AppFixture.h"
#include "DamagedSettings.h"
#include "FailingDisk.h"
#include "TestFiles.h"

#include "platform/Paths.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QtTest>
#include <sys/stat.h>

namespace {

using namespace TestFiles;

// Entries made here differ only in their task. Finish time and length are fixed, so the counts
// below also show that wins with equal times are all kept.
DoneEntry win(const QString& task) {
    DoneEntry e;
    e.task = task;
    e.finished = QDateTime(QDate(2026, 12, 17), QTime(9, 41, 7), Qt::UTC);
    e.worked = 1500;
    return e;
}

// The cast is unchecked and rests on the fixture having given the application a FakeStatusItem.
QStringList messagesOf(AppDelegate& app) {
    return static_cast<FakeStatusItem*>(app.statusItem())->messages;
}

// Folders and files below folder whose mode is not the user's alone.
QStringList notPrivate(const QString& folder) {
    QStringList wrong;
    // The folder itself is tested apart, as the iterator gives only what lies below it.
    if (modeOf(folder) != 0700)
        wrong << folder;
    // Hidden and System bring in dot files and special entries, which the iterator would otherwise
    // pass over.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Folders must be 0700 and files 0600. The mode is added in octal, so a file left at 0644
        // is listed as its path followed by 644.
        if (modeOf(info.filePath()) != (info.isDir() ? 0700 : 0600))
            wrong << info.filePath() + QStringLiteral(" %1").arg(modeOf(info.filePath()), 0, 8);
    }
    return wrong;
}

} // namespace

class TestAppStores : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }
    // Runs before every test and every data row, so neither wins nor pending writes pass from one
    // to the next.
    void init() {
        AppFixture::writeWins({});
        StoreWrites::resetForTests();
    }

    void startsOnDamagedSettings_data() {
        QTest::addColumn<QByteArray>("bytes");
        for (const auto& [name, bytes] : DamagedSettings::all())
            QTest::newRow(name) << bytes;
    }
    void startsOnDamagedSettings() {
        QFETCH(QByteArray, bytes);
        AppFixture f;
        const QString path = f.defaults->filePath();
        put(path, bytes);
        // A new Defaults on the same path, made after the bytes are in place and before launch(),
        // so the application starts from the damaged file.
        f.defaults = std::make_unique<Defaults>(path);
        f.launch();
        QVERIFY(f.steps.endsWith(QStringLiteral("enter")));
        QVERIFY(f.app->alwaysOnTop()); // the key's default
        // Starting alone must not touch the file: it still holds the damaged bytes until something
        // is saved.
        QCOMPARE(digest(readAll(path)), digest(bytes));

        // The first save sets the damaged bytes aside under a new name, then writes a clean file.
        // That file holds just the changed key, turned from its default true to false.
        f.app->toggleOnTop();
        const QString aside = f.defaults->damagedCopy();
        QVERIFY(aside.startsWith(path + QStringLiteral(".damaged-")));
        QCOMPARE(digest(readAll(aside)), digest(bytes));
        QCOMPARE(Defaults::decode(readAll(path)).value(),
                 (QVariantMap{{QStringLiteral("alwaysOnTop"), false}}));
        QVERIFY(messagesOf(*f.app).isEmpty());
    }

    // The real program on the standard settings file: QDataStream's reader
    // overflowed the stack on this one at every start.
    void theProgramStartsOnANestingBomb() {
        const QString path = Paths::join(Paths::settingsFolder(), QStringLiteral("orvo.defaults"));
        const QByteArray bomb = DamagedSettings::nestingBomb();
        put(path, bomb);
        QProcess orvo;
        // The child inherits this environment, and with it the private home where the file was
        // just put.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ORVO_TRACE_FIRST_FRAME"), QStringLiteral("1"));
        env.insert(QStringLiteral("ORVO_NO_OPENING"), QString());
        orvo.setProcessEnvironment(env);
        orvo.start(QStringLiteral(ORVO_BINARY_DIR "/bin/orvo"), {});
        QByteArray out;
        QDeadlineTimer deadline(60000);
        // Ends at the marker, at an early exit or after 60 seconds. Output is gathered in one
        // buffer because the marker may arrive split over two reads.
        while (!out.contains("orvo: first frame") && orvo.state() != QProcess::NotRunning &&
               !deadline.hasExpired()) {
            orvo.waitForReadyRead(200);
            out += orvo.readAllStandardOutput();
        }
        orvo.terminate();
        QVERIFY(orvo.waitForFinished(30000));
        QVERIFY2(out.contains("orvo: first frame"), out + orvo.readAllStandardError());
        // A program that left the terminate signal unhandled would count as crashed, so a normal
        // exit with 0 shows an orderly quit.
        QCOMPARE(orvo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(orvo.exitCode(), 0);
        QCOMPARE(digest(readAll(path)), digest(bomb));
        QFile::remove(path);
    }

    void failedWritesAreToldOnceAndKept() {
        AppFixture f;
        f.launch();
        const QString settings = f.defaults->filePath();
        {
            // Writes fail as long as this object lives; the end of the block gives the disk back.
            FailingDisk disk;
            f.app->doneLog().add(win(QStringLiteral("Raport")));
            f.app->toggleOnTop();
            f.app->doneLog().add(win(QStringLiteral("Lektura")));
            // Three writes fail over two files, yet there is one message, and it names the file
            // that failed first.
            QCOMPARE(messagesOf(*f.app), QStringList{QStringLiteral(
                                             "ORVO nie może zapisać pliku done-tasks.json: No space left on "
                                             "device. Zmiany zostają w pamięci do następnej próby.")});
            // The wins list and the menu show what memory holds.
            QCOMPARE(f.app->doneLog().entries().size(), 2);
            QVERIFY(!f.app->alwaysOnTop());
            QVERIFY(!QFile::exists(DoneLog::defaultURL()));
            QVERIFY(!QFile::exists(settings));
        }
        // The next write of the wins stores both; the settings wait for the quit.
        f.app->doneLog().add(win(QStringLiteral("Pisanie")));
        // Read from disk by a fresh log: the two wins that failed plus this one make 3.
        QCOMPARE(DoneLog(DoneLog::defaultURL()).entries().size(), 3);
        QCOMPARE(StoreWrites::pending(), QStringList{settings});
        QVERIFY(StoreWrites::retryPending());
        QCOMPARE(Defaults(settings).optionalBool(QStringLiteral("alwaysOnTop")), std::optional<bool>(false));
        // Still the one message from the failure: the later successful writes add none.
        QCOMPARE(messagesOf(*f.app).size(), 1);
    }

    void aFailureBeforeTheTrayIsToldWithIt() {
        {
            FailingDisk disk;
            // Fails while no application exists yet, so there is nobody to tell until the next one
            // starts.
            QVERIFY(
                !Json::writeFileAtomically(Paths::join(Paths::appSupport(), QStringLiteral("x.json")), "[]"));
        }
        AppFixture f;
        f.make();
        f.app->applicationDidFinishLaunching();
        QCOMPARE(messagesOf(*f.app),
                 QStringList{AppDelegate::writeFailureText(QStringLiteral("x.json"),
                                                           QStringLiteral("No space left on device"))});
        // Retry before removing: the other way round, the pending write would put the file back.
        StoreWrites::retryPending();
        QFile::remove(Paths::join(Paths::appSupport(), QStringLiteral("x.json")));
    }

    void personalDataIsTheUsersAlone() {
        const QString data = Paths::appSupport();
        const QString config = Paths::settingsFolder();
        // Both folders go first, so the application has to create them and their modes are its own
        // doing.
        QDir(data).removeRecursively();
        QDir(config).removeRecursively();
        {
            AppFixture f;
            f.defaults = std::make_unique<Defaults>(Paths::join(config, QStringLiteral("orvo.defaults")));
            f.launch();
            f.app->toggleOnTop();
            f.app->doneLog().add(win(QStringLiteral("Raport")));
        }
        // The files must be there before the modes mean anything, since a folder without them
        // would pass just as well.
        QVERIFY(QFile::exists(DoneLog::defaultURL()));
        QVERIFY(QFile::exists(Paths::join(config, QStringLiteral("orvo.defaults"))));
        QCOMPARE(notPrivate(data), QStringList());
        QCOMPARE(notPrivate(config), QStringList());

        // What an earlier version left readable is closed at the next start.
        const QString note = Paths::join(data, QStringLiteral("voice-notes/notatka-1.m4a"));
        put(note, "aac");
        // Qt keeps permissions as hex digits for owner, user, group and others, so 0x7755 is mode
        // 755 on disk and 0x6644 below is 644.
        for (const QString& p : {data, config, QFileInfo(note).path()})
            QVERIFY(QFile::setPermissions(p, QFileDevice::Permissions(0x7755)));
        for (const QString& p : {note, DoneLog::defaultURL()})
            QVERIFY(QFile::setPermissions(p, QFileDevice::Permissions(0x6644)));
        {
            AppFixture f;
            // Only made, not launched: the modes have to be put right by this step alone.
            f.make();
        }
        QCOMPARE(notPrivate(data), QStringList());
        QCOMPARE(notPrivate(config), QStringList());
        QDir(data).removeRecursively();
    }
};

QTEST_MAIN(TestAppStores)
#include "tst_app_stores.moc"
