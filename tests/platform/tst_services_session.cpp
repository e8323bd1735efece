/*
 * Checks that the session around the tests offers a working tray, keyring and sound server, by
 * using Qt and QtKeychain directly. The keychain test stores, reads and deletes one entry, each
 * step through run(), which turns an asynchronous job into a plain call that returns an error
 * code. The sound test plays a short tone to its end on the default output.
 */
#include "TestSupport.h"

#include <QApplication>

#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QSystemTrayIcon>
#include <QUuid>
#include <QtTest>
#include <qt6keychain/keychain.h>

// The headless session gives every test a tray, a keyring and a sound server.
class TestSessionServices : public QObject {
    Q_OBJECT

    // Runs one keychain job to its end, never longer than a few seconds.
    static QKeychain::Error run(QKeychain::Job& job) {
        // The jobs live on the caller's stack, so they must not delete themselves when done. The
        // caller also reads the result from the job after this function returns.
        job.setAutoDelete(false);
        QSignalSpy done(&job, &QKeychain::Job::finished);
        job.start();
        if (!done.wait(5000))
            return QKeychain::OtherError;
        return job.error();
    }

private slots:
    void initTestCase() {
        TestSupport::requirePrivateHome();
        QVERIFY2(qEnvironmentVariableIsSet("ORVO_SESSION"), "run inside scripts/headless-session.sh");
    }

    void trayIsAvailable() { QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 5000); }

    void keychainRoundTrip() {
        // A random part in the service name keeps runs from meeting each other's entries.
        const QString service =
            QStringLiteral("orvo.session-test.") + QUuid::createUuid().toString(QUuid::Id128);
        const QString secret = QStringLiteral("sekret-żółw-123");
        {
            QKeychain::WritePasswordJob write(service);
            // With the fallback off, a missing keyring makes the write fail instead of leaving the
            // secret in plain text.
            write.setInsecureFallback(false);
            write.setKey(QStringLiteral("account"));
            write.setTextData(secret);
            QCOMPARE(run(write), QKeychain::NoError);
        }
        {
            QKeychain::ReadPasswordJob read(service);
            read.setKey(QStringLiteral("account"));
            QCOMPARE(run(read), QKeychain::NoError);
            QCOMPARE(read.textData(), secret);
        }
        {
            QKeychain::DeletePasswordJob del(service);
            del.setKey(QStringLiteral("account"));
            QCOMPARE(run(del), QKeychain::NoError);
        }
        QKeychain::ReadPasswordJob again(service);
        again.setKey(QStringLiteral("account"));
        QCOMPARE(run(again), QKeychain::EntryNotFound);
    }

    void audioSinkPlaysAShortStream() {
        QVERIFY(!QMediaDevices::audioOutputs().isEmpty());
        QAudioFormat format;
        format.setSampleRate(44100);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        // 44100 / 5 gives 8820 samples of 2 bytes each, 17640 bytes in all.
        QByteArray pcm(44100 / 5 * 2, 0); // 0.2 s
        for (int i = 0; i < pcm.size() / 2; ++i)
            reinterpret_cast<qint16*>(pcm.data())[i] = qint16(3000 * std::sin(i * 2 * M_PI * 440 / 44100.0));
        // The sink pulls from this buffer while it plays, so the buffer is declared first and
        // destroyed last.
        QBuffer buffer(&pcm);
        buffer.open(QIODevice::ReadOnly);
        QAudioSink sink(QMediaDevices::defaultAudioOutput(), format);
        QSignalSpy states(&sink, &QAudioSink::stateChanged);
        sink.start(&buffer);
        QCOMPARE(sink.error(), QAudio::NoError);
        // The sink turns idle once its source has no more data to give.
        QTRY_COMPARE_WITH_TIMEOUT(sink.state(), QAudio::IdleState, 5000);
        QCOMPARE(sink.error(), QAudio::NoError);
        QVERIFY(buffer.atEnd()); // the server took the whole stream
        sink.stop();
    }
};

ORVO_SOUND_TEST_MAIN(TestSessionServices, QApplication)
#include "tst_services_session.moc"
