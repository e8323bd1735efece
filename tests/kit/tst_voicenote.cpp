/*
 * Drives VoiceNote through its phases with a hand-moved clock and fake recorder, player and
 * microphone, so no sound hardware or real waiting is involved. A test presses toggleRecord,
 * togglePlay or deleteNote, moves the clock or lets the fakes answer, then compares the phase, the
 * file name, the seconds and what is left in the voice-notes folder. Clock and fakes are made
 * afresh for each test and the folder is wiped afterwards. Some results arrive only through the
 * event loop, which is why those checks use the QTRY_ macros while the others expect the change at
 * once.
 */
#include "TestSupport.h"
#include "VoiceFakes.h"
#include "kit/VoiceNote.h"
#include "platform/Paths.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using Phase = VoiceNote::Phase;

class TestVoiceNote : public QObject {
    Q_OBJECT

private:
    // Time stands still unless a test calls advance(). Its count of pending timers shows whether a
    // note has left a tick running after it stopped.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<VoiceFakes> m_fakes;
    // 2026-03-01 10:00:00.900 UTC: the fraction must be cut off, not rounded.
    const QDateTime m_start = QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0, 900), Qt::UTC);
    // Has to stay below m_start, because members are initialised in the order they are declared.
    // This is the name expected of a first recording, without its extension.
    const QString m_stem = QStringLiteral("notatka-%1").arg(m_start.toSecsSinceEpoch());

    static QString at(const QString& name) { return Paths::join(VoiceNote::folder(), name); }
    static void touch(const QString& path) {
        // The folder may not exist yet, and a name such as sub/notatka-3.m4a needs one more level.
        // The text written below also keeps the file from counting as empty.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("note");
    }
    // QDir::System adds entries that are not regular files, such as broken links, so leftovers of
    // that kind would be noticed too. The list comes sorted by name, which the comparisons with
    // several files rely on.
    static QStringList files() { return QDir(VoiceNote::folder()).entryList(QDir::Files | QDir::System); }
    static QStringList emptyFiles() {
        QStringList out;
        for (const QFileInfo& fi : QDir(VoiceNote::folder()).entryInfoList(QDir::Files))
            if (fi.size() == 0)
                out << fi.fileName();
        return out;
    }
    // A note that has recorded one file and stopped.
    void recordOne(VoiceNote& note, double seconds = 1.0) {
        // Start and stop are both checked without turning the event loop, as the fakes answer at
        // once unless a test sets manual.
        note.toggleRecord();
        QCOMPARE(note.phase(), Phase::Recording);
        m_clock->advance(seconds);
        note.toggleRecord();
        QCOMPARE(note.phase(), Phase::Recorded);
    }

private slots:
    // The tests delete the whole application support folder, so the check for a private home has
    // to come before all of them.
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void init() {
        // The clock is installed before the fakes are made and before a test builds its note, so
        // that all of them start from m_start.
        m_clock = std::make_unique<ManualClock>(m_start);
        Clock::setCurrent(m_clock.get());
        m_fakes = std::make_unique<VoiceFakes>();
    }

    void cleanup() {
        // Taken down in the reverse order of init: the fakes go while the clock is still
        // installed, and the clock is uninstalled before it is destroyed, so that no dangling
        // pointer stays current.
        m_fakes.reset();
        Clock::setCurrent(nullptr);
        m_clock.reset();
        QFile::remove(Paths::appSupport()); // the blocked-folder case leaves a plain file
        QDir(Paths::appSupport()).removeRecursively();
    }

    void folderIsUnderAppSupport() {
        QCOMPARE(VoiceNote::folder(), Paths::appSupport() + QStringLiteral("/voice-notes"));
    }

    // Only a bare file name that exists in the folder counts as a recorded note. Most of the other
    // rows put a real file where the name points, so a refusal must come from the form of the name
    // and not from a missing file.
    void existingNote_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("create"); // relative to the voice-notes folder
        QTest::addColumn<bool>("recorded");
        QTest::newRow("present") << "notatka-1.m4a"
                                 << "notatka-1.m4a" << true;
        QTest::newRow("missing") << "notatka-2.m4a"
                                 << "" << false;
        QTest::newRow("none") << ""
                              << "" << false;
        QTest::newRow("parent") << "../done-tasks.json"
                                << "../done-tasks.json" << false;
        QTest::newRow("nested") << "sub/notatka-3.m4a"
                                << "sub/notatka-3.m4a" << false;
        QTest::newRow("up and back") << "../voice-notes/notatka-4.m4a"
                                     << "notatka-4.m4a" << false;
        QTest::newRow("dot dot") << ".."
                                 << "" << false;
        QTest::newRow("backslash") << "..\\notatka-5.m4a"
                                   << "" << false;
        QTest::newRow("absolute") << "@abs"
                                  << "../outside.m4a" << false;
    }

    void existingNote() {
        QFETCH(QString, name);
        QFETCH(QString, create);
        QFETCH(bool, recorded);
        if (!create.isEmpty())
            touch(at(create));
        // The absolute path depends on the home in use, so the row carries a marker and the path
        // is worked out here. The file does exist, one level above the notes folder.
        if (name == QLatin1String("@abs"))
            name = QFileInfo(at(create)).absoluteFilePath();

        // The file has to be in place first, because the phase is checked straight after
        // construction.
        VoiceNote note(name);
        QCOMPARE(note.phase(), recorded ? Phase::Recorded : Phase::Idle);
        QCOMPARE(note.file(), recorded ? name : QString());
        QCOMPARE(note.seconds(), 0.0);

        // An unsafe name is a missing note: deleting it touches nothing.
        note.deleteNote();
        QCOMPARE(note.phase(), Phase::Idle);
        // Deleting removes the file of an accepted note only. For "../done-tasks.json" the note is
        // Idle from the start, and the file must survive.
        if (!create.isEmpty())
            QCOMPARE(QFileInfo::exists(at(create)), !recorded);
    }

    void namesAreUniqueWithinOneSecond() {
        // All three record at the same time, so each must find the names of the others taken
        // although none of them has finished.
        VoiceNote first, second, third;
        first.toggleRecord();
        QCOMPARE(first.file(), m_stem + ".m4a");
        second.toggleRecord();
        QCOMPARE(second.file(), m_stem + "-2.m4a");
        third.toggleRecord();
        QCOMPARE(third.file(), m_stem + "-3.m4a");
        // 10:00:00.900 becomes 10:00:00.950, so the seconds in the name do not change.
        m_clock->advance(0.05); // still the same second
        first.toggleRecord();
        second.toggleRecord();
        third.toggleRecord();

        // Recording again in the same second replaces the old file, never its own new one.
        first.toggleRecord();
        // The plain name, -2 and -3 are still on disk when the new name is chosen, hence -4. The
        // note's old plain file goes only after that, which is what frees the name for the next
        // step.
        QCOMPARE(first.phase(), Phase::Recording);
        QCOMPARE(first.file(), m_stem + "-4.m4a");
        first.toggleRecord();
        QCOMPARE(files(), (QStringList{m_stem + "-2.m4a", m_stem + "-3.m4a", m_stem + "-4.m4a"}));

        // The plain name is free again and is taken first.
        second.toggleRecord();
        // Its own -2 file still exists at this moment, but the search begins at the plain name,
        // which is free.
        QCOMPARE(second.file(), m_stem + ".m4a");
        second.toggleRecord();
        QVERIFY(QFileInfo(at(second.file())).size() > 0);
        QVERIFY(!QFileInfo::exists(at(m_stem + "-2.m4a")));
    }

    void nameFollowsTheClock() {
        // 0.900 s + 61.3 s makes 62.2 s after the full second, and cutting off the fraction gives
        // 62. Adding 61.3 to an already cut start would give 61.
        m_clock->advance(61.3);
        VoiceNote note;
        note.toggleRecord();
        QCOMPARE(note.file(), QStringLiteral("notatka-%1.m4a").arg(m_start.toSecsSinceEpoch() + 62));
        QCOMPARE(m_fakes->started, QStringList{at(note.file())});
    }

    // Ticks come every 0.2 s and the seconds change only on a tick. The steps add up to 0.1, 7.0,
    // 119.8 and 120.0 s, so the note is still recording one tick before the limit and stops by
    // itself on the tick that reaches it.
    void stopsAtTwoMinutes() {
        VoiceNote note;
        QSignalSpy seconds(&note, &VoiceNote::secondsChanged);
        note.toggleRecord();
        QCOMPARE(note.seconds(), 0.0);
        m_clock->advance(0.1);
        QCOMPARE(note.seconds(), 0.0); // no tick yet
        m_clock->advance(6.9);
        QCOMPARE(note.seconds(), 7.0);
        m_clock->advance(112.8);
        QCOMPARE(note.phase(), Phase::Recording);
        QVERIFY(qAbs(note.seconds() - 119.8) < 1e-6);
        m_clock->advance(0.2);
        QCOMPARE(note.phase(), Phase::Recorded);
        QVERIFY(qAbs(note.seconds() - VoiceNote::maxSeconds) < 1e-6);
        QCOMPARE(m_fakes->recording, 0);
        QTRY_COMPARE(m_fakes->recorders, 0); // released once its answer has returned
        QCOMPARE(m_clock->pendingTimers(), 0);
        // With the timer gone, five more seconds must neither raise the time nor send another
        // signal.
        m_clock->advance(5);
        QVERIFY(qAbs(note.seconds() - VoiceNote::maxSeconds) < 1e-6);
        // 120 s in steps of 0.2 s gives 600 signals; the start at zero and the stop add none.
        QCOMPARE(seconds.count(), 600);
    }

    void manualStopKeepsTheLastTick() {
        VoiceNote note;
        note.toggleRecord();
        // 3.3 s holds 16 whole ticks, so the last one shows 3.2 s. Stopping does not take a
        // further reading for the remaining 0.1 s.
        m_clock->advance(3.3);
        note.toggleRecord();
        QCOMPARE(note.phase(), Phase::Recorded);
        QVERIFY(qAbs(note.seconds() - 3.2) < 1e-6);
        QTRY_COMPARE(m_fakes->recorders, 0); // released once its answer has returned
        QCOMPARE(m_clock->pendingTimers(), 0);
    }

    void refusal_data() {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("withPrevious");
        QTest::newRow("no microphone") << "microphone" << true;
        QTest::newRow("no microphone, no note") << "microphone" << false;
        QTest::newRow("recorder fails") << "start" << true;
        QTest::newRow("recorder fails, no note") << "start" << false;
        // There is no row with a previous note here, since that note would need the very folder
        // that cannot be made.
        QTest::newRow("folder cannot be made") << "folder" << false;
    }

    // A refused start must cost the user nothing: the phase becomes Denied, the previous file and
    // its name stay, and no half-made file, recorder or timer is left behind.
    void refusal() {
        QFETCH(QString, cause);
        QFETCH(bool, withPrevious);
        const QString previous = QStringLiteral("notatka-1.m4a");
        if (withPrevious)
            touch(at(previous));
        // The note is built before the cause is set up, so it takes in the previous file under
        // normal conditions.
        VoiceNote note(withPrevious ? previous : QString());
        if (cause == QLatin1String("microphone"))
            m_fakes->microphone = false;
        else if (cause == QLatin1String("start"))
            m_fakes->startFails = true;
        else
            touch(Paths::appSupport()); // a file where the folder should go

        note.toggleRecord();
        QCOMPARE(note.phase(), Phase::Denied);
        QCOMPARE(note.file(), withPrevious ? previous : QString());
        QCOMPARE(files(), withPrevious ? QStringList{previous} : QStringList{});
        QTRY_COMPARE(m_fakes->recorders, 0); // released once its answer has returned
        QCOMPARE(m_clock->pendingTimers(), 0);
        // Without a microphone the refusal comes before a recorder is started, so no path was ever
        // handed to one.
        if (cause == QLatin1String("microphone"))
            QVERIFY(m_fakes->started.isEmpty());

        // The old note still plays.
        if (withPrevious) {
            note.togglePlay();
            QCOMPARE(note.phase(), Phase::Playing);
            note.togglePlay();
        }

        // Pressing again asks again.
        m_fakes->microphone = true;
        m_fakes->startFails = false;
        if (cause == QLatin1String("folder"))
            QVERIFY(QFile::remove(Paths::appSupport()));
        // The same note object recovers from Denied. Only now, with the new recording under way,
        // is the previous file replaced, so the folder holds the new name alone.
        note.toggleRecord();
        QCOMPARE(note.phase(), Phase::Recording);
        QCOMPARE(note.file(), m_stem + ".m4a");
        QCOMPARE(files(), QStringList{note.file()});
    }

    void brokenRecordingLeavesNoEmptyFile() {
        touch(at("notatka-1.m4a"));
        VoiceNote note(QStringLiteral("notatka-1.m4a"));
        // The recorder will stop with an empty file. The old note was already replaced when
        // recording began, so nothing is left to fall back on and the note ends Idle.
        m_fakes->emptyOnStop = true;
        note.toggleRecord();
        m_clock->advance(2);
        note.toggleRecord();
        QCOMPARE(note.phase(), Phase::Idle);
        QCOMPARE(note.file(), QString());
        QCOMPARE(files(), QStringList{});
        QCOMPARE(emptyFiles(), QStringList{});
    }

    void playback() {
        VoiceNote note;
        note.togglePlay(); // nothing to play
        QCOMPARE(note.phase(), Phase::Idle);
        recordOne(note);
        QVERIFY(!m_fakes->player); // created on first play only

        note.togglePlay();
        QCOMPARE(note.phase(), Phase::Playing);
        // The clock has not moved since the 1.0 s recording, so this value comes from starting
        // playback and replaces the recorded time.
        QCOMPARE(note.seconds(), 4.5);
        note.togglePlay();
        QCOMPARE(note.phase(), Phase::Recorded);
        // Pressing again stops the player itself; the phase alone would not prove that.
        QCOMPARE(m_fakes->stops, 1);

        note.togglePlay();
        QCOMPARE(note.phase(), Phase::Playing);
        QCOMPARE(m_fakes->playing, 2);
        m_fakes->finishPlayback();
        QCOMPARE(note.phase(), Phase::Playing); // continues from the event loop
        QTRY_COMPARE(note.phase(), Phase::Recorded);

        // A late end of an earlier playback changes nothing.
        m_fakes->finishPlayback();
        // The end reported just above is still waiting in the event loop while a new playback
        // starts and stops, so it arrives late and belongs to neither.
        note.togglePlay();
        note.togglePlay();
        QTRY_COMPARE(note.phase(), Phase::Recorded);
        // The check above passes at once, as the phase is already Recorded, and may never turn the
        // event loop. The waiting event is delivered here, and the phase is then compared again.
        QCoreApplication::processEvents();
        QCOMPARE(note.phase(), Phase::Recorded);

        m_fakes->playFails = true;
        // A player that cannot start leaves the note Recorded, so the file is kept and can be
        // tried again.
        note.togglePlay();
        QCOMPARE(note.phase(), Phase::Recorded);
    }

    void recordingStopsPlayback() {
        VoiceNote note;
        recordOne(note);
        note.togglePlay();
        const int stops = m_fakes->stops;
        m_clock->advance(1);
        note.toggleRecord();
        // Exactly one stop: the playback is ended before recording begins, so that the note does
        // not record its own sound.
        QCOMPARE(m_fakes->stops, stops + 1);
        QCOMPARE(note.phase(), Phase::Recording);
        note.togglePlay(); // no playback while recording
        QCOMPARE(note.phase(), Phase::Recording);
    }

    void deleteNote_data() {
        QTest::addColumn<Phase>("during");
        QTest::addColumn<bool>("fileGone");
        QTest::newRow("recorded") << Phase::Recorded << false;
        QTest::newRow("playing") << Phase::Playing << false;
        QTest::newRow("recording") << Phase::Recording << false;
        QTest::newRow("file already gone") << Phase::Recorded << true;
    }

    void deleteNote() {
        QFETCH(Phase, during);
        QFETCH(bool, fileGone);
        VoiceNote note;
        recordOne(note, 2.0);
        if (during == Phase::Playing)
            note.togglePlay();
        // The second recording has replaced the first one by now, so the note is deleted in the
        // middle of a file that is still being written, with 0.4 s on its clock.
        if (during == Phase::Recording) {
            m_clock->advance(1);
            note.toggleRecord();
            m_clock->advance(0.4);
        }
        QCOMPARE(note.phase(), during);
        // With the file removed behind the note's back, deleting must still end in the same empty
        // state.
        if (fileGone)
            QVERIFY(QFile::remove(at(note.file())));
        const double seconds = note.seconds();
        const int stops = m_fakes->stops;

        note.deleteNote();
        QCOMPARE(note.phase(), Phase::Idle);
        QCOMPARE(note.file(), QString());
        // Deleting clears the phase and the file but leaves the last time as it was.
        QCOMPARE(note.seconds(), seconds);
        QCOMPARE(files(), QStringList{});
        QTRY_COMPARE(m_fakes->recorders, 0); // released once its answer has returned
        QCOMPARE(m_clock->pendingTimers(), 0);
        if (during == Phase::Playing)
            QCOMPARE(m_fakes->stops, stops + 1);
    }

    // The recorder answers later: the phase follows its answers, never runs ahead.
    void startAndStopFollowTheRecorder() {
        touch(at("notatka-1.m4a"));
        VoiceNote note(QStringLiteral("notatka-1.m4a"));
        // From here the fake keeps its answers back until answer() is called, which opens the gap
        // between a press and its effect.
        m_fakes->manual = true;
        note.toggleRecord();
        // Until the recorder confirms, the note keeps its old phase and file, and busy() is the
        // only sign that a start is under way. A failed start can therefore leave the old note
        // untouched.
        QCOMPARE(note.phase(), Phase::Recorded);
        QVERIFY(note.busy());
        QCOMPARE(note.file(), QStringLiteral("notatka-1.m4a"));
        // Nothing plays over a recording that is starting.
        note.togglePlay();
        QCOMPARE(m_fakes->playing, 0);
        m_fakes->answer();
        QCOMPARE(note.phase(), Phase::Recording);
        QCOMPARE(note.file(), m_stem + ".m4a");
        QCOMPARE(files(), QStringList{note.file()});
        m_clock->advance(1);
        note.toggleRecord();
        // Stopping shows Recorded at once, while busy() stays true until the recorder has finished
        // the file.
        QCOMPARE(note.phase(), Phase::Recorded);
        QVERIFY(note.busy());
        m_fakes->answer();
        QTRY_VERIFY(!note.busy());
        QCOMPARE(files(), QStringList{note.file()});
        QTRY_COMPARE(m_fakes->recorders, 0);
    }

    // Stopped or deleted before the recorder has started: a complete file or none.
    void stoppedDuringItsStart_data() {
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("startFails");
        QTest::newRow("stopped") << false << false;
        QTest::newRow("deleted") << true << false;
        QTest::newRow("stopped, start fails") << false << true;
        QTest::newRow("deleted, start fails") << true << true;
    }

    // Two presses come before the first answer. The note stays Idle meanwhile and has to remember
    // whether it was stopped or deleted, because that decides what becomes of the file once the
    // recorder does answer.
    void stoppedDuringItsStart() {
        QFETCH(bool, deleted);
        QFETCH(bool, startFails);
        m_fakes->manual = true;
        m_fakes->startFails = startFails;
        VoiceNote note;
        note.toggleRecord();
        if (deleted)
            note.deleteNote();
        else
            note.toggleRecord();
        QCOMPARE(note.phase(), Phase::Idle);
        m_fakes->answer();
        QTRY_VERIFY(!note.busy());
        QTRY_COMPARE(m_fakes->recorders, 0);
        QCOMPARE(m_fakes->recording, 0);
        QCOMPARE(m_clock->pendingTimers(), 0);
        if (startFails) {
            // A stopped note still reports the failed start as Denied. A deleted one stays Idle,
            // since its user has already given it up.
            QCOMPARE(note.phase(), deleted ? Phase::Idle : Phase::Denied);
            QCOMPARE(files(), QStringList{});
        } else if (deleted) {
            QCOMPARE(note.phase(), Phase::Idle);
            QCOMPARE(files(), QStringList{});
        } else {
            // The start is allowed to finish and is stopped after it, so the file is a proper one
            // and is kept.
            QCOMPARE(note.phase(), Phase::Recorded);
            QCOMPARE(files(), QStringList{note.file()});
        }
    }

    // A file whose end never came is removed, and the note is empty.
    void aFileLeftWithoutItsIndexGoes() {
        m_fakes->brokenOnStop = true;
        VoiceNote note;
        note.toggleRecord();
        m_clock->advance(1);
        note.toggleRecord();
        // The loss is noticed only after the stop, so the phase is awaited here instead of being
        // compared at once.
        QTRY_COMPARE(note.phase(), Phase::Idle);
        QCOMPARE(note.file(), QString());
        QCOMPARE(files(), QStringList{});
    }

    // The clock shows what the recorder has taken, not the time since the press.
    void theClockFollowsTheRecorder() {
        VoiceNote note;
        note.toggleRecord();
        m_fakes->recorded = 0.6; // the sound server was slow to deliver
        m_clock->advance(1.0);
        QCOMPARE(note.seconds(), 0.6);
        m_fakes->recorded = 120;
        // Only 1.2 s have passed on the clock, yet the note stops: the two-minute limit also
        // counts what the recorder has taken.
        m_clock->advance(0.2);
        QCOMPARE(note.phase(), Phase::Recorded);
        QCOMPARE(note.seconds(), 120.0);
    }

    // A note closed while it records still leaves its whole file.
    void closedWhileRecording() {
        QString name;
        {
            VoiceNote note;
            note.toggleRecord();
            name = note.file();
            QCOMPARE(m_fakes->recording, 1);
        }
        // The file is checked straight after the scope ends, with no turn of the event loop, so
        // the destructor itself has to bring the recording to its end.
        QCOMPARE(m_fakes->recording, 0);
        QCOMPARE(files(), QStringList{name});
    }
};

QTEST_MAIN(TestVoiceNote)
#include "tst_voicenote.moc"
