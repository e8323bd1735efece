#include "TestSupport.h"
#include "kit/VoiceNote.h"
#include "platform/Paths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cmath>

// Records a real note from the session's virtual microphone (the monitor of
// the null sink) while a tone plays into that sink, then plays it back.
class TestVoiceNoteSession : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_tmp;

    // A mono 16-bit 44.1 kHz WAV of a 440 Hz tone at half scale.
    static QByteArray toneWav(double seconds) {
        const int rate = 44100;
        const int frames = int(seconds * rate);
        QByteArray pcm(frames * 2, Qt::Uninitialized);
        for (int i = 0; i < frames; ++i)
            qToLittleEndian<qint16>(qint16(16000 * std::sin(2 * M_PI * 440 * i / rate)), pcm.data() + 2 * i);
        QByteArray wav;
        auto u32 = [&](quint32 v) {
            wav.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 4);
        };
        auto u16 = [&](quint16 v) {
            wav.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 2);
        };
        wav.append("RIFF");
        u32(36 + pcm.size());
        wav.append("WAVEfmt ");
        u32(16);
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

    static QByteArray run(const QString& program, const QStringList& args, bool stderrToo = false) {
        QProcess p;
        p.setProcessChannelMode(stderrToo ? QProcess::MergedChannels : QProcess::SeparateChannels);
        p.start(program, args);
        if (!p.waitForFinished(20000))
            p.kill();
        return p.readAllStandardOutput();
    }

private slots:
    void initTestCase() {
        TestSupport::requirePrivateHome();
        if (qEnvironmentVariableIsEmpty("ORVO_SESSION"))
            QSKIP("needs the headless session's sound server");
        QVERIFY(m_tmp.isValid());
    }

    void recordPlayDelete() {
        const double asked = 2.0;
        const QString tone = m_tmp.filePath(QStringLiteral("tone.wav"));
        {
            QFile f(tone);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(toneWav(asked + 3));
        }
        QProcess feeder;
        feeder.start(QStringLiteral("/usr/bin/paplay"), {QStringLiteral("--device=nullsink"), tone});
        QVERIFY(feeder.waitForStarted());

        VoiceNote note;
        // Stop on the very tick that reaches the asked length.
        connect(&note, &VoiceNote::secondsChanged, &note, [&] {
            if (note.phase() == VoiceNote::Phase::Recording && note.seconds() >= asked)
                note.toggleRecord();
        });
        note.toggleRecord();
        QCOMPARE(note.phase(), VoiceNote::Phase::Recording);
        QVERIFY(note.file().startsWith(QStringLiteral("notatka-")));
        QTRY_COMPARE_WITH_TIMEOUT(note.phase(), VoiceNote::Phase::Recorded, 8000);
        feeder.kill();
        feeder.waitForFinished();

        const QString path = Paths::join(VoiceNote::folder(), note.file());
        QVERIFY(QFileInfo(path).size() > 0);
        // The note is the user's alone, in a folder of the user's alone.
        QCOMPARE(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(QFileInfo(path).path()).permissions() & 0x0077, QFileDevice::Permissions());
        const QJsonObject probe =
            QJsonDocument::fromJson(run(QStringLiteral("/usr/bin/ffprobe"),
                                        {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                         "stream=codec_name,sample_rate,channels:format=format_name,duration",
                                         "-of", "json", path}))
                .object();
        const QJsonObject stream = probe.value("streams").toArray().at(0).toObject();
        const QJsonObject format = probe.value("format").toObject();
        QCOMPARE(stream.value("codec_name").toString(), QStringLiteral("aac"));
        QCOMPARE(stream.value("sample_rate").toString(), QStringLiteral("44100"));
        QCOMPARE(stream.value("channels").toInt(), 1);
        QVERIFY2(format.value("format_name").toString().contains(QStringLiteral("mp4")),
                 qPrintable(format.value("format_name").toString()));
        const double duration = format.value("duration").toString().toDouble();
        QVERIFY2(std::abs(duration - asked) <= 0.3, qPrintable(QString::number(duration)));

        // The tone, not silence, reached the file.
        const QString levels = QString::fromUtf8(
            run(QStringLiteral("/usr/bin/ffmpeg"),
                {"-hide_banner", "-nostats", "-i", path, "-af", "volumedetect", "-f", "null", "-"}, true));
        const auto max = QRegularExpression(QStringLiteral("max_volume: (-?[0-9.]+) dB")).match(levels);
        QVERIFY2(max.hasMatch(), qPrintable(levels));
        QVERIFY2(max.captured(1).toDouble() > -30, qPrintable(max.captured(0)));
        qInfo("recorded %.3f s for %.1f s asked, peak %s dB", duration, asked, qPrintable(max.captured(1)));

        note.togglePlay();
        QCOMPARE(note.phase(), VoiceNote::Phase::Playing);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(note.seconds() - duration) < 0.1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(note.phase(), VoiceNote::Phase::Recorded, 10000);

        note.deleteNote();
        QCOMPARE(note.phase(), VoiceNote::Phase::Idle);
        QVERIFY(!QFileInfo::exists(path));
    }
};

ORVO_SOUND_TEST_MAIN(TestVoiceNoteSession, QCoreApplication)
#include "tst_voicenote_session.moc"
