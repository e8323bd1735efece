/*
 * Checks the built music twice over: its playlist, read through a player on fake audio, and its
 * sound, decoded in full to samples. The decoding test collects both channels in an event loop and
 * measures length, peaks and channel difference only after the loop has ended. File names and
 * lengths are fixed here, so replacing a track means changing these values too.
 */
#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QEventLoop>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "TestSupport.h"
#include "kit/WritingMusic.h"
#include "platform/FakeAudioPlayer.h"
#include "platform/Paths.h"

// The music that the build puts into the application's resources.
class TestMusicTracks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { Paths::setResourcesOverride(QString()); }
    void playlistListsTheShippedTracks();
    void tracksDecode_data();
    void tracksDecode();
};

void TestMusicTracks::initTestCase() {
    TestSupport::requirePrivateHome();
    Paths::setResourcesOverride(QStringLiteral(ORVO_BINARY_DIR "/bin/resources"));
}

void TestMusicTracks::playlistListsTheShippedTracks() {
    ManualClock clock;
    FakeAudioFactory factory;
    WritingMusic music(factory, &clock, WritingMusic::folder());
    QStringList files;
    for (const MusicTrack& t : music.tracks()) {
        files << t.file();
        QVERIFY(!t.name.isEmpty());
        // Shown as the wave band on the solo cards and as the meditation sound.
        QVERIFY(t.band && t.band->endsWith(QStringLiteral(" Hz")));
        QVERIFY(t.about && !t.about->isEmpty());
        QVERIFY(QFileInfo(t.url.toLocalFile()).size() > 100'000);
    }
    // Compares the order as well as the names; index 0 is also the track whose band is checked
    // below.
    QCOMPARE(files, (QStringList{QStringLiteral("binatural-miks-binauralny.m4a"),
                                 QStringLiteral("binatural-miks-binauralny2.m4a")}));
    QCOMPARE(music.tracks()[0].band, std::optional<QString>(QStringLiteral("Alfa 10 Hz")));
}

void TestMusicTracks::tracksDecode_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("seconds");
    QTest::newRow("alfa") << QStringLiteral("binatural-miks-binauralny.m4a") << 150.0;
    QTest::newRow("beta") << QStringLiteral("binatural-miks-binauralny2.m4a") << 168.0;
}

// Decodes the whole file: a stereo track of the expected length whose channels
// differ (the binaural beat), at a background level, quiet on both sides of
// the loop's join, so that a player's gap there is not heard as a click.
void TestMusicTracks::tracksDecode() {
    QFETCH(QString, file);
    QFETCH(double, seconds);
    QAudioDecoder decoder;
    QAudioFormat format;
    // Asks the decoder for interleaved stereo floats at 44100 Hz, which the F32S cast and all
    // sample arithmetic below rely on.
    format.setSampleRate(44100);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Float);
    decoder.setAudioFormat(format);
    decoder.setSource(QUrl::fromLocalFile(Paths::join(WritingMusic::folder(), file)));

    QList<float> left, right;
    QEventLoop loop;
    // A QCOMPARE that fails in here records the failure but returns from the lambda alone, so the
    // loop keeps running until the decoder or the timer ends it.
    connect(&decoder, &QAudioDecoder::bufferReady, this, [&] {
        while (decoder.bufferAvailable()) {
            // The buffer must outlive the frames pointer, which points into its data.
            const QAudioBuffer buffer = decoder.read();
            QCOMPARE(buffer.format().channelCount(), 2);
            QCOMPARE(buffer.format().sampleFormat(), QAudioFormat::Float);
            const auto* frames = buffer.constData<QAudioBuffer::F32S>();
            for (qsizetype i = 0; i < buffer.frameCount(); ++i) {
                left << frames[i].channels[0];
                right << frames[i].channels[1];
            }
        }
    });
    connect(&decoder, &QAudioDecoder::finished, &loop, &QEventLoop::quit);
    connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), &loop, &QEventLoop::quit);
    // Ends the wait after a minute if the decoder signals nothing. The error may still be NoError
    // then, and the length check catches the incomplete track.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    decoder.start();
    loop.exec();
    QCOMPARE(decoder.error(), QAudioDecoder::NoError);
    // 150 s make 6,615,000 samples per channel, with 22,050 allowed either way. The checks below
    // index into the lists without bounds tests of their own and depend on this length.
    QVERIFY(qAbs(left.size() / 44100.0 - seconds) < 0.5);

    // Largest absolute sample in the range; from + count must not exceed the list's size.
    const auto peak = [](const QList<float>& s, qsizetype from, qsizetype count) {
        float p = 0;
        for (qsizetype i = from; i < from + count; ++i)
            p = std::max(p, std::abs(s[i]));
        return p;
    };
    const float overall = peak(left, 0, left.size());
    QVERIFY2(overall > 0.3f && overall < 0.9f, qPrintable(QString::number(overall)));
    // A tenth of a second, 4410 samples. With an overall peak of 0.6, each checked edge has to
    // stay below 0.15.
    const qsizetype edge = 44100 / 10;
    QVERIFY(peak(left, 0, edge) < overall / 4);
    QVERIFY(peak(left, left.size() - edge, edge) < overall / 4);
    QVERIFY(peak(right, right.size() - edge, edge) < overall / 4);
    double difference = 0;
    // Averages the difference over the second from 10 s to 11 s, away from the quiet edges.
    // Identical channels would give 0.
    for (qsizetype i = 44100 * 10; i < 44100 * 11; ++i)
        difference += std::abs(left[i] - right[i]);
    QVERIFY(difference / 44100 > 0.01);
}

QTEST_GUILESS_MAIN(TestMusicTracks)
#include "tst_music_tracks.moc"
