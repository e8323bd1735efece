#include "engine/OceanSound.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <vector>

// The generator's numbers, and the sound with no sound server to play on.
class TestOceanSound : public QObject {
    Q_OBJECT
private slots:
    void firstRandomNumbers() {
        SurfGenerator g(44100);
        const SurfGenerator::Noise n = g.nextNoise();
        QCOMPARE(n.r1, 0xE29724BCu);
        QCOMPARE(n.r2, 0x8D1AB8EBu);
        QVERIFY(std::abs(n.u1 - 0.770237f) < 1e-6f);
        QVERIFY(std::abs(n.u2 - 0.102378f) < 1e-6f);
        QVERIFY(n.u1 >= -1 && n.u1 < 1);
    }

    void firstFrame_data() {
        QTest::addColumn<double>("rate");
        QTest::newRow("44.1 kHz") << 44100.0;
        QTest::newRow("48 kHz") << 48000.0;
    }

    void firstFrame() {
        QFETCH(double, rate);
        SurfGenerator g(rate);
        float frame[2];
        g.render(frame, 1, 2);
        QCOMPARE(g.fade(), float(1.0 / (2.5 * rate)));
        // Nearly silent: the fade has only begun.
        const float u1 = 0.770237f;
        const float left = u1 * 0.02f / 1.02f;
        const double el = 0.5 * std::sin(2 * M_PI / rate / 9) + 0.5;
        QVERIFY(std::abs(frame[0] - g.fade() * left * 3 * float(0.75 * el * el + 0.25) * 0.4f) < 1e-9f);
        QVERIFY(std::abs(frame[0]) < 1e-6f && std::abs(frame[1]) < 1e-6f);
    }

    void fadeReachesOneAfterTwoAndAHalfSeconds() {
        const int rate = 8000;
        SurfGenerator g(rate);
        std::vector<float> buffer(2 * rate);
        g.render(buffer.data(), rate, 2);
        g.render(buffer.data(), rate, 2);
        QVERIFY(g.fade() < 1.0f);
        g.render(buffer.data(), rate / 2 + 10, 2);
        QCOMPARE(g.fade(), 1.0f);
        g.render(buffer.data(), rate, 2);
        QCOMPARE(g.fade(), 1.0f);
        for (float v : buffer)
            QVERIFY(std::isfinite(v) && std::abs(v) < 1.0f);
    }

    void freshStartsAreSampleForSampleEqual() {
        SurfDevice a(44100, 2), b(44100, 2);
        a.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        b.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        const QByteArray first = a.read(4096 * 8);
        QCOMPARE(first.size(), 4096 * 8);
        QCOMPARE(b.read(4096 * 8), first);
        // Channels differ: two streams of noise.
        const auto* f = reinterpret_cast<const float*>(first.constData());
        QVERIFY(f[2000] != f[2001]);
        // Only whole frames are handed out.
        QCOMPARE(a.read(13).size(), 8);
    }

    void sampleRate() {
        QCOMPARE(OceanSound::sampleRateFor(0), 44100);
        QCOMPARE(OceanSound::sampleRateFor(-1), 44100);
        QCOMPARE(OceanSound::sampleRateFor(48000), 48000);
    }

    void noSoundServerStaysOff() {
        OceanSound sound;
        sound.stop(); // while off: nothing
        QVERIFY(!sound.playing());
        sound.start();
        QVERIFY(!sound.playing());
        sound.start();
        QVERIFY(!sound.playing());
        QCOMPARE(sound.renderedSeconds(), 0.0);
        sound.stop();
        QVERIFY(!sound.playing());
    }
};

int main(int argc, char** argv) {
    // No sound server: a socket that nobody serves, and no server started for us.
    QTemporaryDir dir;
    qputenv("PULSE_SERVER", QByteArray("unix:") + dir.filePath("dead-socket").toUtf8());
    qputenv("PULSE_CLIENTCONFIG", dir.filePath("client.conf").toUtf8());
    QFile conf(dir.filePath("client.conf"));
    if (conf.open(QIODevice::WriteOnly))
        conf.write("autospawn = no\n");
    conf.close();
    QCoreApplication app(argc, argv);
    TestOceanSound test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ocean_sound.moc"
