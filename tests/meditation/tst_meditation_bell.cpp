/*
 * Checks the meditation bell at two levels: the bytes of the WAV that makeWav() synthesizes, and
 * what ring() does with files and players. A ring looks for a recorded file in the sounds folder
 * and falls back to the synthesized one, written to the temporary folder when first needed.
 * BellRig supplies both folders and a fake player factory, so a test reads the outcome from the
 * path of the last player and from what is on disk.
 */
#include "meditation/MeditationBell.h"
#include "platform/FakeAudioPlayer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// WAV numbers are little-endian whatever the host is; qFromLittleEndian also copes with an offset
// that is not aligned. The caller keeps the offset within the array, as nothing here checks it.
quint32 u32(const QByteArray& b, int at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 u16(const QByteArray& b, int at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
// Samples start after the 44-byte header, and a frame takes 4 bytes, 2 for each channel. Frame 1
// therefore has its left sample at byte 48 and its right one at byte 50.
qint16 left(const QByteArray& b, int frame) {
    return qFromLittleEndian<qint16>(b.constData() + 44 + 4 * frame);
}
qint16 right(const QByteArray& b, int frame) {
    return qFromLittleEndian<qint16>(b.constData() + 46 + 4 * frame);
}

// A failed open marks the test as failed but returns from this helper only; the calling test runs
// on. The data is flushed when f goes out of scope, so the file is complete on return.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, which matches none of the contents the tests
// expect, so the comparison fails.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A sounds folder and a temporary folder of their own, a fake player factory.
struct BellRig {
    // The order of the members matters: both paths are built from dir, and the bell takes the
    // factory, the clock and the sounds path, so it comes last and is destroyed first.
    QTemporaryDir dir;
    ManualClock clock;
    FakeAudioFactory factory;
    QString sounds = dir.filePath(QStringLiteral("sounds"));
    QString temp = dir.filePath(QStringLiteral("tmp"));
    // Counts how often the bell asks for the temporary folder, to show that the answer is kept
    // after the first time.
    int tempAsked = 0;
    MeditationBell bell{factory, &clock, sounds, [this] {
                            ++tempAsked;
                            return temp;
                        }};

    // Runs after the bell has been constructed, and the tests add their sound files later still,
    // so the bell has to look for files when it rings and not when it is made.
    BellRig() {
        QDir().mkpath(sounds);
        QDir().mkpath(temp);
    }
    QString synth() const { return QDir(temp).filePath(MeditationBell::synthName()); }
    // The path given to the latest player, or an empty string while nothing has been played.
    QString played() const { return factory.last() ? factory.last()->file() : QString(); }
};

class TestMeditationBell : public QObject {
    Q_OBJECT
private slots:
    void wavHeader() {
        const QByteArray wav = MeditationBell::makeWav();
        // 308700 frames of 4 bytes make 1234800 bytes of sound, which is 7 s at 44100 frames a
        // second; the header adds 44. The RIFF size leaves out its own first 8 bytes: 1234844 - 8
        // = 1234836. The byte rate is 44100 × 4 = 176400.
        QCOMPARE(wav.size(), 1234844);
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        QCOMPARE(u32(wav, 4), 1234836u);
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(u32(wav, 16), 16u);
        QCOMPARE(u16(wav, 20), 1);
        QCOMPARE(u16(wav, 22), 2);
        QCOMPARE(u32(wav, 24), 44100u);
        QCOMPARE(u32(wav, 28), 176400u);
        QCOMPARE(u16(wav, 32), 4);
        QCOMPARE(u16(wav, 34), 16);
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        QCOMPARE(u32(wav, 40), 1234800u);
    }

    void wavSamples_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("sample");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 3;
        QTest::newRow("100") << 100 << 2983;
        QTest::newRow("1000") << 1000 << 8237;
        QTest::newRow("44100") << 44100 << -3986;
        QTest::newRow("last") << 308699 << -894;
    }
    void wavSamples() {
        QFETCH(int, frame);
        QFETCH(int, sample);
        // Static, so the sound is synthesized once for all the rows. The comparison below allows a
        // difference of 1 for rounding in the floating-point work.
        static const QByteArray wav = MeditationBell::makeWav();
        QVERIFY2(qAbs(left(wav, frame) - sample) <= 1, qPrintable(QString::number(left(wav, frame))));
    }

    void channelsEqualAndLargest() {
        const QByteArray wav = MeditationBell::makeWav();
        int largest = 0;
        for (int n = 0; n < 308700; ++n) {
            // A plain comparison with QFAIL on a mismatch, which spares 308700 passes through the
            // test macros and still names the frame.
            if (left(wav, n) != right(wav, n))
                QFAIL(qPrintable(QStringLiteral("frame %1").arg(n)));
            // Widened to int before qAbs, because the magnitude of -32768 does not fit in 16 bits.
            largest = std::max(largest, qAbs(int(left(wav, n))));
        }
        QVERIFY2(qAbs(largest - 22222) <= 1, qPrintable(QString::number(largest)));
    }

    // Which file each kind plays, and when the synthesized bell is written.
    void files_data() {
        QTest::addColumn<bool>("start");
        QTest::addColumn<bool>("end");
        QTest::newRow("both") << true << true;
        QTest::newRow("only the end one missing") << true << false;
        QTest::newRow("none") << false << false;
    }
    void files() {
        QFETCH(bool, start);
        QFETCH(bool, end);
        BellRig rig;
        if (start)
            writeFile(QDir(rig.sounds).filePath(QStringLiteral("bell-start.wav")), "s");
        if (end)
            writeFile(QDir(rig.sounds).filePath(QStringLiteral("bell-end.wav")), "e");
        const QString startFile =
            start ? QDir(rig.sounds).filePath(QStringLiteral("bell-start.wav")) : rig.synth();
        const QString endFile = end ? QDir(rig.sounds).filePath(QStringLiteral("bell-end.wav")) : rig.synth();
        // The interval has no file of its own and shares the one for the start, so with only the
        // end file missing the first two rings play the recording and the third one the
        // synthesized bell.
        rig.bell.ring(MeditationBell::Kind::start);
        QCOMPARE(rig.played(), startFile);
        rig.bell.ring(MeditationBell::Kind::interval);
        QCOMPARE(rig.played(), startFile);
        rig.bell.ring(MeditationBell::Kind::end);
        QCOMPARE(rig.played(), endFile);
        // The synthesized file may exist only if some ring needed it. In the row "none" all three
        // rings do, and the folder is still asked for once.
        QCOMPARE(QFileInfo::exists(rig.synth()), !(start && end));
        if (!(start && end)) {
            QCOMPARE(readFile(rig.synth()), MeditationBell::makeWav());
            QCOMPARE(rig.tempAsked, 1);
        }
        // Only the synthesized file is in the temporary folder: no leftovers.
        QVERIFY(QDir(rig.temp).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size() <= 1);
    }

    // A bell left by an earlier run is used as it is; anything else in its
    // place is removed and written anew, never written through.
    void plantedFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("intact") << "intact";
        QTest::newRow("wrong size") << "short";
        QTest::newRow("right size, wrong header") << "header";
        QTest::newRow("link outside") << "link";
        QTest::newRow("link to an intact bell") << "link-intact";
    }
    void plantedFiles() {
        QFETCH(QString, kind);
        BellRig rig;
        const QString outside = rig.dir.filePath(QStringLiteral("outside.wav"));
        // Starts from a correct bell and spoils one thing per row: two bytes less changes the
        // size, while a changed first byte keeps the size and breaks the header.
        QByteArray planted = MeditationBell::makeWav();
        if (kind == QLatin1String("short"))
            planted.chop(2);
        if (kind == QLatin1String("header"))
            planted[0] = 'X';
        if (kind.startsWith(QLatin1String("link"))) {
            writeFile(outside, kind == QLatin1String("link") ? QByteArray("keep me") : planted);
            QVERIFY(QFile::link(outside, rig.synth()));
        } else {
            writeFile(rig.synth(), planted);
        }
        // Taken before the ring, since an unchanged time is what tells a reused file from one
        // rewritten with the same bytes.
        const QDateTime before = QFileInfo(rig.synth()).lastModified();

        rig.bell.ring(MeditationBell::Kind::end);
        QCOMPARE(rig.played(), rig.synth());
        const QFileInfo now(rig.synth());
        // Comparing the contents would not be enough: read through a link to an intact bell, they
        // would match as well.
        QVERIFY(!now.isSymLink());
        QCOMPARE(readFile(rig.synth()), MeditationBell::makeWav());
        if (kind == QLatin1String("intact"))
            QCOMPARE(now.lastModified(), before);
        if (kind.startsWith(QLatin1String("link")))
            QCOMPARE(readFile(outside), kind == QLatin1String("link") ? QByteArray("keep me") : planted);
    }

    // Without a temporary folder of our own nothing is written and the bells
    // that need the synthesized sound stay silent; the folder is asked once.
    void noTemporaryFolder() {
        QTemporaryDir dir;
        ManualClock clock;
        FakeAudioFactory factory;
        int asked = 0;
        MeditationBell bell(factory, &clock, dir.filePath(QStringLiteral("sounds")), [&] {
            ++asked;
            return QString();
        });
        // Both kinds need the synthesized sound here, as the sounds folder was never created. The
        // second ring must not ask again, so an answer of no folder is remembered too.
        bell.ring(MeditationBell::Kind::start);
        bell.ring(MeditationBell::Kind::end);
        QCOMPARE(factory.players.size(), 0);
        QCOMPARE(asked, 1);
        QCOMPARE(bell.playerCount(), 0);
    }

    void volumesAndPlayers() {
        BellRig rig;
        rig.factory.defaultDuration = 7;
        rig.bell.ring(MeditationBell::Kind::interval);
        QCOMPARE(rig.factory.last()->volume(), 0.45f);
        QCOMPARE(rig.factory.last()->loops(), 0);
        // A volume passed in replaces the default of the kind; the rings before and after it show
        // the defaults for interval and end.
        rig.bell.ring(MeditationBell::Kind::start, 0.2f);
        QCOMPARE(rig.factory.last()->volume(), 0.2f);
        rig.bell.ring(MeditationBell::Kind::end);
        QCOMPARE(rig.factory.last()->volume(), 0.75f);
        // Overlapping bells all sound; a finished one goes at the next ring, not before.
        QCOMPARE(rig.bell.playerCount(), 3);
        for (const auto& p : rig.factory.players)
            QVERIFY(p && p->isPlaying());
        // 8 s is past the 7 s each bell lasts, so all three are finished. Handling the pending
        // events first shows that the count stays at 3 by rule, not because some event was still
        // waiting.
        rig.clock.advance(8);
        QCoreApplication::processEvents();
        QCOMPARE(rig.bell.playerCount(), 3);
        rig.bell.ring(MeditationBell::Kind::start);
        QCOMPARE(rig.bell.playerCount(), 1);
    }

    void unplayableFileIsSilent() {
        BellRig rig;
        // The fake factory is told to refuse this file by its name. The file can still be written,
        // but the player that failed to open it must not be kept.
        rig.factory.cannotOpen.insert(MeditationBell::synthName());
        rig.bell.ring(MeditationBell::Kind::start);
        QCOMPARE(rig.bell.playerCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestMeditationBell)
#include "tst_meditation_bell.moc"
