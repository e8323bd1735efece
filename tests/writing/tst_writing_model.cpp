/*
 * Drives WritingModel through its phases, from setup through writing to done or paper count, on a
 * clock that moves only when a test advances it. Each test builds its own ModelRig, sets the
 * options, calls start(), alternates text changes with clock steps, and reads the figures the
 * model derives: streaks, speed, pages, progress and the finished session record. Two times matter
 * throughout: the clock's time, and the model's now(), which follows it in ticks while writing and
 * stands still otherwise. The last test ties the phases to the music player and the stored
 * defaults.
 */
#include "../kit/MusicFixture.h"
#include "TestSupport.h"
#include "platform/Defaults.h"
#include "writing/WritingModel.h"

#include <QTemporaryDir>
#include <QtTest>

// A model on a manual clock, a defaults file of its own and three stand-in tracks.
struct ModelRig {
    // The order of the members matters: the defaults file lies in dir, and the model gets plain
    // pointers to the clock, the defaults and the music. Members are destroyed in reverse order,
    // so the model goes first and the folder last.
    QTemporaryDir dir;
    MusicRig music{3};
    std::unique_ptr<Defaults> defaults{new Defaults(dir.filePath(QStringLiteral("d.ini")))};
    std::unique_ptr<WritingModel> model{new WritingModel(&music.clock, defaults.get(), music.music.get())};

    void advance(double seconds) { music.clock.advance(seconds); }
    // One change of the text now.
    void type(const QString& more = QStringLiteral("a")) { model->setText(model->text() + more); }
};

class TestWritingModel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void beforeTheFirstStart() {
        ModelRig rig;
        WritingModel& m = *rig.model;
        QCOMPARE(m.phase(), WritingModel::Phase::setup);
        QVERIFY(m.stream());
        QCOMPARE(m.title(), QStringLiteral("Strumień świadomości"));
        QCOMPARE(m.minutes(), 20);
        QCOMPARE(m.format(), PageFormat::a4);
        // Time passing in setup must leave all the figures at zero, and no timer may be waiting
        // before start().
        rig.advance(30);
        QCOMPARE(m.elapsed(), 0.0);
        QCOMPARE(m.wordsPerMinute(), 0.0);
        QCOMPARE(m.idle(), 0.0);
        QCOMPARE(m.currentStreak(), 0.0);
        QCOMPARE(m.progress(), 0.0);
        QCOMPARE(rig.music.clock.pendingTimers(), 0);
    }

    void titles_data() {
        QTest::addColumn<bool>("stream");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("title");
        // The stream flag wins over a project name that is set.
        QTest::newRow("stream") << true << "Esej"
                                << "Strumień świadomości";
        // The name is trimmed first, so one made of white space alone is empty and gets the
        // default title.
        QTest::newRow("blank project") << false << " \n\t "
                                       << "Mój projekt";
        QTest::newRow("padded") << false << "  Powieść \n"
                                << "Powieść";
    }
    void titles() {
        QFETCH(bool, stream);
        QFETCH(QString, project);
        QFETCH(QString, title);
        ModelRig rig;
        rig.model->setStream(stream);
        rig.model->setProject(project);
        QCOMPARE(rig.model->title(), title);
    }

    // Changes 8 s apart continue a streak; 8.1 s starts a new one.
    void streaks() {
        ModelRig rig;
        WritingModel& m = *rig.model;
        m.start();
        rig.type();
        rig.advance(8);
        rig.type();
        QCOMPARE(m.longestStreak(), 8.0);
        // The clock goes from 8 to 16.1 s. The old streak began at 0 and lives until 8 s after its
        // last change, so it ends at 16, and the next change opens a new one at 16.1.
        rig.advance(8.1);
        rig.type();
        QCOMPARE(m.longestStreak(), 16.0); // the pause ran into the old streak, in ticks
        rig.advance(2);
        rig.type();
        // The new streak began at 16.1 on the clock, which now stands at 18.1, but the last tick
        // was at 18.0: 18.0 - 16.1 = 1.9.
        QCOMPARE(m.currentStreak(), 1.9); // the model's time moves in ticks
        QCOMPARE(m.longestStreak(), 16.0);
    }

    // Ten seconds of typing: the streak grows on until 8 s after the last change.
    void streakAfterTheLastChange() {
        ModelRig rig;
        WritingModel& m = *rig.model;
        m.start();
        // Eleven changes at seconds 0 to 10. The clock is not advanced after the last one, so the
        // pause is measured from second 10 exactly.
        for (int i = 0; i <= 10; ++i) {
            rig.type();
            if (i < 10)
                rig.advance(1);
        }
        rig.advance(7.5);
        QCOMPARE(m.currentStreak(), 17.5);
        // Exactly 8 s of pause still belongs to the streak: 10 + 8 = 18. Half a second later the
        // current streak drops to 0, while the longest keeps the 18.
        rig.advance(0.5);
        QCOMPARE(m.currentStreak(), 18.0);
        rig.advance(0.5);
        QCOMPARE(m.currentStreak(), 0.0);
        QCOMPARE(m.longestStreak(), 18.0);
        QVERIFY(m.idle() > 8);
    }

    void noCountingOutsideWriting() {
        ModelRig rig;
        WritingModel& m = *rig.model;
        // Text set before start() neither starts the idle time nor survives: start() begins with
        // an empty text.
        m.setText(QStringLiteral("before")); // setup
        QCOMPARE(m.idle(), 0.0);
        m.start();
        QCOMPARE(m.text(), QString());
        rig.type();
        rig.advance(3);
        rig.type();
        m.stop();
        QCOMPARE(m.phase(), WritingModel::Phase::done);
        // Taken after stop() as the reference: burning the text and setting a new one in the done
        // phase must not touch it.
        const double longest = m.longestStreak();
        rig.advance(2);
        m.burnText();
        m.setText(QStringLiteral("after"));
        QCOMPARE(m.longestStreak(), longest);
        QCOMPARE(m.currentStreak(), 0.0 + longest); // the model's time stopped with the clock
        m.start();
        const QString same = QStringLiteral("x");
        m.setText(same);
        rig.advance(5);
        // Setting the identical text must not restart the idle time, so it still counts from the
        // first call 5 s earlier.
        m.setText(same); // not a change
        QCOMPARE(m.idle(), 5.0);
    }

    void wordsPerMinute() {
        ModelRig rig;
        WritingModel& m = *rig.model;
        m.start();
        m.setText(QStringLiteral("jeden dwa trzy"));
        // After 5 s the speed is still held at 0, although 3 words in 5 s would come to 36 a
        // minute. After 10 s it is given: 3 / (10 / 60) = 18.
        rig.advance(5);
        QCOMPARE(m.wordsPerMinute(), 0.0);
        rig.advance(5);
        QCOMPARE(m.wordsPerMinute(), 18.0);
    }

    void pagesAndProgress_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<double>("pages");
        // 4500 characters make 4500 / 3000 = 1.5 pages of a4, 4500 / 1500 = 3 of a5 and 4500 /
        // 1800 = 2.5 of norm.
        QTest::newRow("a4") << int(PageFormat::a4) << 1.5;
        QTest::newRow("a5") << int(PageFormat::a5) << 3.0;
        QTest::newRow("norm") << int(PageFormat::norm) << 2.5;
    }
    void pagesAndProgress() {
        QFETCH(int, format);
        QFETCH(double, pages);
        ModelRig rig;
        WritingModel& m = *rig.model;
        m.setFormat(PageFormat(format));
        m.setGoal(WritingGoal::pages);
        m.setPageGoal(0); // taken as 1
        m.start();
        // start() sets the paper page count to the page goal, here the 0 that was raised to 1.
        QCOMPARE(m.paperPages(), 1.0);
        m.setText(QString(4500, QLatin1Char('x')));
        QCOMPARE(m.chars(), 4500);
        QCOMPARE(m.pagesWritten(), pages);
        // With a goal of one page the progress equals the pages written, and it is not capped at
        // 1.
        QCOMPARE(m.progress(), pages);
        QVERIFY(m.goalReached());
    }

    void pageGoalOnPaper() {
        ModelRig rig;
        WritingModel& m = *rig.model;
        m.setPlace(WritingPlace::paper);
        m.setGoal(WritingGoal::pages);
        m.setPageGoal(3);
        m.start();
        QCOMPARE(m.paperPages(), 3.0);
        m.setText(QStringLiteral("ignored on paper"));
        rig.advance(600);
        m.stop();
        // On paper stop() leads to a phase of its own, where the writer enters the pages, before
        // the session is done.
        QCOMPARE(m.phase(), WritingModel::Phase::paperCount);
        m.setPaperPages(4);
        // Pages counted by hand do not feed the progress, so the goal of 3 stays unreached even
        // with 4 entered.
        QCOMPARE(m.progress(), 0.0);
        QVERIFY(!m.goalReached());
        const WritingSession s = m.session();
        QCOMPARE(s.place, WritingPlace::paper);
        QCOMPARE(s.words, 0);
        QCOMPARE(s.chars, 0);
        QCOMPARE(s.streak, 0.0);
        // The record takes the 4 pages entered and not the goal of 3 that the count started from.
        QCOMPARE(s.pages, 4.0);
        QCOMPARE(s.seconds, 600.0);
    }

    void zeroMinutesIsOne() {
        ModelRig rig;
        // A goal of 0 minutes is taken as 1, which also keeps the division sound: 30 / 60 = 0.5.
        rig.model->setMinutes(0);
        rig.model->start();
        rig.advance(30);
        QCOMPARE(rig.model->progress(), 0.5);
        rig.advance(30);
        QCOMPARE(rig.model->progress(), 1.0);
    }

    void resumeLeavesOutThePause() {
        ModelRig rig;
        WritingModel& m = *rig.model;
        m.setPlace(WritingPlace::paper);
        m.start();
        rig.advance(100);
        m.stop();
        // These 30 s fall between stop() and resume(), so the total ends at 100 + 10 = 110 and not
        // at 140.
        rig.advance(30);
        QCOMPARE(m.elapsed(), 100.0);
        m.resume();
        QCOMPARE(m.phase(), WritingModel::Phase::writing);
        QCOMPARE(m.elapsed(), 100.0);
        rig.advance(10);
        QCOMPARE(m.elapsed(), 110.0);
    }

    void sessionRecord() {
        ModelRig rig;
        WritingModel& m = *rig.model;
        m.setStream(false);
        m.setProject(QStringLiteral("Esej"));
        m.setFormat(PageFormat::a5);
        m.start();
        // Three words and 11 characters, the two spaces included.
        m.setText(QStringLiteral("Ala ma kota"));
        rig.advance(61);
        m.stop();
        const WritingSession a = m.session();
        QCOMPARE(a.title, QStringLiteral("Esej"));
        QVERIFY(!a.stream);
        // The record is dated at the end of the session: the start was 61 s earlier.
        QCOMPARE(a.date, rig.music.clock.now());
        QCOMPARE(a.seconds, 61.0);
        QCOMPARE(a.words, 3);
        QCOMPARE(a.chars, 11);
        QCOMPARE(a.pages, 11 / 1500.0);
        QCOMPARE(a.format, PageFormat::a5);
        // One change at second 0 and nothing after it still makes a streak of 8 s, the longest
        // pause a streak survives.
        QCOMPARE(a.streak, 8.0);
        QVERIFY(!a.file && !a.note && !a.voiceNote);
        // Each of these calls makes a new id, so a caller that stores the session has to keep the
        // record it stored to find it again.
        QVERIFY(m.session().id != a.id);
    }

    // The clock ticks exactly while writing.
    void ticker() {
        ModelRig rig;
        WritingModel& m = *rig.model;
        m.start();
        // A single timer waits while writing; together with the frozen now() after stop() and
        // cancel() this shows that ticking belongs to the writing phase.
        QCOMPARE(rig.music.clock.pendingTimers(), 1);
        rig.advance(0.5);
        QCOMPARE(m.now(), rig.music.clock.now());
        m.stop();
        const QDateTime stopped = m.now();
        rig.advance(1);
        QCOMPARE(m.now(), stopped);
        m.resume();
        m.cancel();
        QCOMPARE(m.phase(), WritingModel::Phase::setup);
        const QDateTime frozen = m.now();
        rig.advance(5);
        QCOMPARE(m.now(), frozen);
    }

    void musicFollowsTheSession() {
        ModelRig rig;
        WritingModel& m = *rig.model;
        m.setWithMusic(true);
        m.setTrack(QStringLiteral("t2.m4a"));
        // The setters write to the defaults at once, without waiting for start().
        QCOMPARE(rig.defaults->value(QStringLiteral("writingMusic")), QVariant(true));
        QCOMPARE(rig.defaults->value(QStringLiteral("writingTrack")), QVariant(QStringLiteral("t2.m4a")));
        // start() has to undo an earlier mute, or the session would run with silent music.
        rig.music.music->setMuted(true);
        m.start();
        QVERIFY(!rig.music.music->muted());
        QVERIFY(rig.music.music->playing());
        // t2.m4a is the second of the three tracks, so its index is 1.
        QCOMPARE(rig.music.music->index(), 1);
        QVERIFY(!rig.music.music->loopOne());
        m.stop();
        QVERIFY(!rig.music.music->playing());
        m.resume();
        QVERIFY(rig.music.music->playing());
        m.cancel();
        QVERIFY(!rig.music.music->playing());

        // A name that is not in the track list falls back to index 0 for playing, but the name
        // itself is kept and stored.
        m.setTrack(QStringLiteral("none.m4a"));
        QCOMPARE(m.trackIndex(), 0);
        // The choice survives into a new model.
        WritingModel next(&rig.music.clock, rig.defaults.get(), rig.music.music.get());
        QVERIFY(next.withMusic());
        QCOMPARE(next.track(), QStringLiteral("none.m4a"));
    }
};

QTEST_GUILESS_MAIN(TestWritingModel)
#include "tst_writing_model.moc"
