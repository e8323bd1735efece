#include "TestSupport.h"
#include "platform/VoicePlayer.h"
#include "platform/VoiceRecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The real recorder and player where no sound can flow: they must refuse
// cleanly and leave nothing behind.
class TestVoiceRecorder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        TestSupport::requirePrivateHome();
        // No sound server behind this address, and none may be spawned.
        qputenv("PULSE_SERVER", "unix:/nonexistent/orvo/pulse/native");
    }

    void failedStartLeavesNoFile_data() {
        QTest::addColumn<QString>("relative");
        QTest::newRow("no sound server") << "notatka-1.m4a";
        QTest::newRow("no folder") << "missing/notatka-1.m4a";
    }

    void failedStartLeavesNoFile() {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto recorder = VoiceRecorder::create();
        QVERIFY(!recorder->start(dir.filePath(relative)));
        QVERIFY(!recorder->isRecording());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{});
        recorder->stop(); // harmless when nothing runs
    }

    void failedStartKeepsAnExistingFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kept.m4a"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        QVERIFY(!VoiceRecorder::create()->start(path));
        QVERIFY(QFile::exists(path));
    }

    void playerRefusesWhatItCannotOpen() {
        QTemporaryDir dir;
        QFile empty(dir.filePath(QStringLiteral("empty.m4a")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        auto player = VoicePlayer::create();
        QVERIFY(!player->play(dir.filePath(QStringLiteral("missing.m4a"))));
        QVERIFY(!player->play(empty.fileName()));
        QVERIFY(!player->play(dir.path()));
    }
};

QTEST_GUILESS_MAIN(TestVoiceRecorder)
#include "tst_voicerecorder.moc"
