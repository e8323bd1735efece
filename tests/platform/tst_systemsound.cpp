#include "TestSupport.h"
#include "platform/SystemSound.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

// The desktop's short sounds: the theme's file where one exists, else a sound
// made in memory.
class TestSystemSound : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void theThemeFileIsFoundInTheDataFolders() {
        QTemporaryDir first, second;
        const QString sounds = QStringLiteral("sounds/freedesktop/stereo");
        QVERIFY(QDir(second.path()).mkpath(sounds));
        const QString file = QDir(second.path()).filePath(sounds + QStringLiteral("/complete.oga"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(SystemSound::themeFile(QStringLiteral("Glass"), {first.path(), second.path()}), file);
        // No theme: nothing to play from disk; a sound the desktop has no name for is none.
        QVERIFY(SystemSound::themeFile(QStringLiteral("Glass"), {first.path()}).isEmpty());
        QVERIFY(SystemSound::themeFile(QStringLiteral("Basso"), {second.path()}).isEmpty());
    }

    void theMadeSoundIsShortAndNeverClips() {
        const QByteArray pcm = SystemSound::synthesize(QStringLiteral("Glass"));
        const QAudioFormat format = SystemSound::format();
        QCOMPARE(format.channelCount(), 1);
        QCOMPARE(format.sampleFormat(), QAudioFormat::Int16);
        const qsizetype frames = pcm.size() / 2;
        QCOMPARE(frames, qsizetype(format.sampleRate() * 0.9));
        const auto* samples = reinterpret_cast<const qint16*>(pcm.constData());
        int peak = 0;
        for (qsizetype i = 0; i < frames; ++i)
            peak = std::max(peak, std::abs(int(samples[i])));
        // Audible, below full scale, and rung out by the end.
        QVERIFY(peak > 8000 && peak < 32767);
        QVERIFY(std::abs(int(samples[frames - 1])) < peak / 20);
    }

    void theCountingFake() {
        FakeSystemSound sound;
        SystemSound& any = sound;
        any.play(QStringLiteral("Glass"));
        any.play(QStringLiteral("Glass"));
        QCOMPARE(sound.count(QStringLiteral("Glass")), 2);
        QCOMPARE(sound.count(QStringLiteral("Basso")), 0);
    }
};

QTEST_GUILESS_MAIN(TestSystemSound)
#include "tst_systemsound.moc"
