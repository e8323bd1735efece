/*
 * Exercises VoiceNote against the real sound pipeline of a headless session instead of fakes. A
 * generated tone is played into the null sink, recorded as a note, and the resulting file is
 * examined with ffprobe and ffmpeg before it is played and deleted. A second test stops a
 * recording at the moment it starts. Both also time the main thread, because starting and stopping
 * the pipeline must not hold up its event loop. The tests run in their written order and share one
 * notes folder, so each has to delete the note it made.
 */
#include "TestSupport.h"
#include "kit/VoiceNote.h"
#include "platform/MicAccess.h"
#include "platform/Paths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <cmath>

// Records a real note from the session's virtual microphone (the monitor of
// the null sink) while a tone plays into that sink, then plays it back.
class TestVoiceNoteSession : public QObject {
    Q_OBJECT

private:
    // Holds the tone file, and is removed together with the test object.
    QTemporaryDir m_tmp;

    // A mono 16-bit 44.1 kHz WAV of a 440 Hz tone at half scale.
    static QByteArray toneWav(double seconds) {
        const int rate = 44100;
        const int frames = int(seconds * rate);
        // Two bytes per frame, left uninitialised because the loop fills every one. For 5 s that
        // is 220500 frames and 441000 bytes.
        QByteArray pcm(frames * 2, Qt::Uninitialized);
        for (int i = 0; i < frames; ++i)
            qToLittleEndian<qint16>(qint16(16000 * std::sin(2 * M_PI * 440 * i / rate)), pcm.data() + 2 * i);
        QByteArray wav;
        // The value is converted inside the by-value parameter, which gives append an address to
        // read from and keeps the header little-endian on any machine.
        auto u32 = [&](quint32 v) {
            wav.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 4);
        };
        auto u16 = [&](quint16 v) {
            wav.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 2);
        };
        wav.append("RIFF");
        // The RIFF size counts what follows this field: 36 bytes of header plus the samples, so
        // 441036 for a tone of 5 s.
        u32(36 + pcm.size());
        wav.append("WAVEfmt ");
        u32(16);
        // Uncompressed PCM, then one channel. The byte rate and the block size below follow from
        // two bytes per frame and must change together with the sample format.
        u16(1);
        u16(1);
        u32(rate);
        u32(rate * 2);
        u16(2);
        u16(16);
        wav.append("data");
        u32(pcm.size());
        return wav + pcm;
    }

    // Gives back whatever the program has printed, even when it was killed after 20 s. A program
    // that cannot be started gives an empty result, which then fails in the caller's checks on the
    // content.
    static QByteArray run(const QString& program, const QStringList& args, bool stderrToo = false) {
        QProcess p;
        p.setProcessChannelMode(stderrToo ? QProcess::MergedChannels : QProcess::SeparateChannels);
        p.start(program, args);
        if (!p.waitForFinished(20000))
            p.kill();
        return p.readAllStandardOutput();
    }

    // Output that is not JSON ends as an empty object, so the values read from it come out empty
    // or zero. ffprobe writes the sample rate and the duration as strings but the channels as a
    // number, hence the different conversions in the callers.
    static QJsonObject probeOf(const QString& path) {
        return QJsonDocument::fromJson(
                   run(QStringLiteral("/usr/bin/ffprobe"),
                       {"-v", "error", "-select_streams", "a:0", "-show_entries",
                        "stream=codec_name,sample_rate,channels:format=format_name,duration", "-of", "json",
                        path}))
            .object();
    }

    // A 50 ms timer on the main thread and the longest wait between its ticks.
    class Ticker {
    public:
        Ticker() {
            m_clock.start();
            m_timer.setInterval(50);
            // The lambda holds this, which is fine because the timer is a member and ends with the
            // object. Ticks at 50 and 180 ms, for example, make a gap of 130 ms.
            QObject::connect(&m_timer, &QTimer::timeout, [this] {
                m_longest = std::max(m_longest, m_clock.elapsed() - m_last);
                m_last = m_clock.elapsed();
            });
            m_timer.start();
        }
        // The wait still going on is counted too, so a thread that has been blocked since the last
        // tick does not go unnoticed.
        qint64 longestGap() const { return std::max(m_longest, m_clock.elapsed() - m_last); }

    private:
        QElapsedTimer m_clock;
        QTimer m_timer;
        qint64 m_last = 0;
        qint64 m_longest = 0;
    };

private slots:
    void initTestCase() {
        TestSupport::requirePrivateHome();
        // Skipping here skips every test of the class, so nothing tries to record without the
        // sound server.
        if (qEnvironmentVariableIsEmpty("ORVO_SESSION"))
            QSKIP("needs the headless session's sound server");
        QVERIFY(m_tmp.isValid());
    }

    // Has to stay the first test, as it expects that the microphone has not been used before in
    // this process.
    void recordPlayDelete() {
        const double asked = 2.0;
        const QString tone = m_tmp.filePath(QStringLiteral("tone.wav"));
        {
            QFile f(tone);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Three seconds longer than the recording, so the tone is still playing if the
            // pipeline is slow to start. The surrounding block closes the file before paplay opens
            // it.
            f.write(toneWav(asked + 3));
        }
        QProcess feeder;
        feeder.start(QStringLiteral("/usr/bin/paplay"), {QStringLiteral("--device=nullsink"), tone});
        QVERIFY(feeder.waitForStarted());

        VoiceNote note;
        // Stop on the very tick that reaches the asked length.
        connect(&note, &VoiceNote::secondsChanged, &note, [&] {
            // The phase is part of the condition because the seconds can change during playback as
            // well, and toggling then would start a new recording.
            if (note.phase() == VoiceNote::Phase::Recording && note.seconds() >= asked)
                note.toggleRecord();
        });
        // The main thread's timer keeps its beat while the pipeline starts and stops.
        Ticker ticker;
        // Nothing has opened the microphone yet in this run.
        QCOMPARE(MicAccess::status(), MicAccess::notDetermined);
        note.toggleRecord();
        QTRY_COMPARE_WITH_TIMEOUT(note.phase(), VoiceNote::Phase::Recording, 8000);
        QVERIFY(note.file().startsWith(QStringLiteral("notatka-")));
        QTRY_COMPARE_WITH_TIMEOUT(note.phase(), VoiceNote::Phase::Recorded, 8000);
        QTRY_VERIFY_WITH_TIMEOUT(!note.busy(), 8000);
        QCOMPARE(MicAccess::status(), MicAccess::authorized);
        // Read before the calls below, which block the main thread while they wait for other
        // programs and would count as a gap.
        const qint64 gap = ticker.longestGap();
        feeder.kill();
        feeder.waitForFinished();
        qInfo("longest gap between 50 ms ticks while recording: %lld ms", gap);
        // One tick may come a full interval late, but not more.
        QVERIFY2(gap <= 100, qPrintable(QString::number(gap)));

        const QString path = Paths::join(VoiceNote::folder(), note.file());
        QVERIFY(QFileInfo(path).size() > 0);
        // The note is the user's alone, in a folder of the user's alone.
        QCOMPARE(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions());
        // The mask covers the group and other bits, which QFileDevice keeps in hexadecimal digits.
        // Access for the owner alone therefore leaves zero.
        QCOMPARE(QFileInfo(QFileInfo(path).path()).permissions() & 0x0077, QFileDevice::Permissions());
        const QJsonObject probe = probeOf(path);
        const QJsonObject stream = probe.value("streams").toArray().at(0).toObject();
        const QJsonObject format = probe.value("format").toObject();
        QCOMPARE(stream.value("codec_name").toString(), QStringLiteral("aac"));
        QCOMPARE(stream.value("sample_rate").toString(), QStringLiteral("44100"));
        QCOMPARE(stream.value("channels").toInt(), 1);
        QVERIFY2(format.value("format_name").toString().contains(QStringLiteral("mp4")),
                 qPrintable(format.value("format_name").toString()));
        const double duration = format.value("duration").toString().toDouble();
        // A file between 1.7 and 2.3 s passes, which leaves room for the tick length and the
        // encoder's frames.
        QVERIFY2(std::abs(duration - asked) <= 0.3, qPrintable(QString::number(duration)));

        // The tone, not silence, reached the file.
        const QString levels = QString::fromUtf8(
            run(QStringLiteral("/usr/bin/ffmpeg"),
                {"-hide_banner", "-nostats", "-i", path, "-af", "volumedetect", "-f", "null", "-"}, true));
        // ffmpeg prints this report to standard error, which is why run() was asked to merge both
        // channels. The tone peaks at about -6 dB when it is made, so -30 leaves room for volume
        // changes on the way.
        const auto max = QRegularExpression(QStringLiteral("max_volume: (-?[0-9.]+) dB")).match(levels);
        QVERIFY2(max.hasMatch(), qPrintable(levels));
        QVERIFY2(max.captured(1).toDouble() > -30, qPrintable(max.captured(0)));
        qInfo("recorded %.3f s for %.1f s asked, peak %s dB", duration, asked, qPrintable(max.captured(1)));

        note.togglePlay();
        QCOMPARE(note.phase(), VoiceNote::Phase::Playing);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(note.seconds() - duration) < 0.1, 5000);
        // No second press here: playback has to reach its end and bring the phase back by itself.
        QTRY_COMPARE_WITH_TIMEOUT(note.phase(), VoiceNote::Phase::Recorded, 10000);

        note.deleteNote();
        QCOMPARE(note.phase(), VoiceNote::Phase::Idle);
        QVERIFY(!QFileInfo::exists(path));
    }

    // Stopped again at once, before the pipeline has started: the file is a
    // complete one or none at all.
    void stoppedDuringItsStart() {
        Ticker ticker;
        VoiceNote note;
        // No event is handled between the two presses, so the stop always meets a start that has
        // not been reported back yet.
        note.toggleRecord();
        note.toggleRecord();
        QTRY_VERIFY_WITH_TIMEOUT(!note.busy(), 15000);
        QVERIFY2(ticker.longestGap() <= 100, qPrintable(QString::number(ticker.longestGap())));
        const QStringList left = QDir(VoiceNote::folder()).entryList(QDir::Files);
        // How far the pipeline got depends on timing, so both endings are accepted. In each of
        // them the phase, the note's file and the folder must agree.
        if (note.hasFile()) {
            QCOMPARE(note.phase(), VoiceNote::Phase::Recorded);
            QCOMPARE(left, QStringList{note.file()});
            const QJsonObject probe = probeOf(Paths::join(VoiceNote::folder(), note.file()));
            const QJsonObject stream = probe.value("streams").toArray().at(0).toObject();
            QCOMPARE(stream.value("codec_name").toString(), QStringLiteral("aac"));
            QCOMPARE(stream.value("channels").toInt(), 1);
            qInfo("stopped during its start: a complete file of %s s",
                  qPrintable(probe.value("format").toObject().value("duration").toString()));
            // The folder is not wiped between the tests of this class, so the note clears its own
            // file away.
            note.deleteNote();
        } else {
            QCOMPARE(note.phase(), VoiceNote::Phase::Idle);
            QCOMPARE(left, QStringList{});
            qInfo("stopped during its start: no file");
        }
    }
};

ORVO_SOUND_TEST_MAIN(TestVoiceNoteSession, QCoreApplication)
#include "tst_voicenote_session.moc"
