#include "TestSupport.h"
#include "engine/OceanSound.h"

#include <QTest>

// The surf sound on the session's PulseAudio null sink.
class TestOceanSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"), "run inside headless-session.sh");
    }

    void playsAndRestartsFromSilence() {
        OceanSound sound;
        sound.start();
        QVERIFY(sound.playing());
        QTRY_VERIFY_WITH_TIMEOUT(sound.renderedSeconds() > 0.2, 5000);

        const double before = sound.renderedSeconds();
        sound.start(); // already playing: the same run goes on
        QVERIFY(sound.playing());
        QVERIFY(sound.renderedSeconds() >= before);

        sound.stop();
        QVERIFY(!sound.playing());
        QCOMPARE(sound.renderedSeconds(), 0.0);
        sound.stop();
        QVERIFY(!sound.playing());

        sound.start();
        QVERIFY(sound.playing());
        QVERIFY(sound.renderedSeconds() < before);
        QTRY_VERIFY_WITH_TIMEOUT(sound.renderedSeconds() > 0.1, 5000);
        sound.stop();
    }
};

ORVO_SOUND_TEST_MAIN(TestOceanSession, QCoreApplication)
#include "tst_ocean_session.moc"
