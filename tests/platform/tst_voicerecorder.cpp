#include "TestSupport.h"
#include "platform/MicAccess.h"
#include "platform/VoicePlayer.h"
#include "platform/VoiceRecorder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The real recorder and player where no sound can flow: they must refuse
// cleanly and leave nothing behind.
class TestVoiceRecorder : public QObject {
    Q_OBJECT

    // The start's answer, which comes from the event loop.
    static std::optional<bool> startOf(VoiceRecorder& recorder, const QString& path) {
        std::optional<bool> started;
        recorder.start(path, [&started](bool ok) { started = ok; });
        if (started)
            return std::nullopt; // answered inside the call: not allowed
        QElapsedTimer clock;
        clock.start();
        while (!started && clock.elapsed() < 10000)
            QTest::qWait(5);
        return started;
    }

private slots:
    void initTestCase() {
        TestSupport::requirePrivateHome();
        // No sound server behind this address, and none may be spawned.
        qputenv("PULSE_SERVER", "unix:/nonexistent/orvo/pulse/native");
    }

    void failedStartLeavesNoFile_data() {
        QTest::addColumn<QString>("relative");
        // What the run then knows of the microphone.
        QTest::addColumn<int>("access");
        QTest::newRow("no sound server") << "notatka-1.m4a" << int(MicAccess::denied);
        // The microphone was never tried.
        QTest::newRow("no folder") << "missing/notatka-1.m4a" << int(MicAccess::notDetermined);
    }

    void failedStartLeavesNoFile() {
        QFETCH(QString, relative);
        QFETCH(int, access);
        MicAccess::reset();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto recorder = VoiceRecorder::create();
        QCOMPARE(startOf(*recorder, dir.filePath(relative)), std::optional<bool>(false));
        QCOMPARE(int(MicAccess::status()), access);
        QCOMPARE(recorder->currentTime(), 0.0);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{});
        // Harmless when nothing runs.
        std::optional<bool> complete;
        recorder->stop([&complete](bool c) { complete = c; });
        QTRY_COMPARE(complete, std::optional<bool>(false));
    }

    void failedStartKeepsAnExistingFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kept.m4a"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        QCOMPARE(startOf(*VoiceRecorder::create(), path), std::optional<bool>(false));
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
