/*
 * Checks ReadingModel, the state behind one reading session, from setup through reading to the
 * choice of the end page. ModelRig supplies a manual clock, a defaults file and a music player, so
 * a test moves time by hand and can rebuild the model over the same stored settings. The usual
 * path is start(), time passing, stop(), then either resume() or session(); cancel() returns to
 * setup. The tests follow what each step does to elapsed time, the proposed end page and the
 * player. The last one checks the pace estimate, a static function that needs no model.
 */
#include "../kit/MusicFixture.h"
#include "ReadingFixture.h"
#include "platform/Defaults.h"
#include "reading/ReadingModel.h"

#include <QSignalSpy>

// A model on a manual clock, a defaults file of its own and a player of three tracks.
struct ModelRig {
    // Members are destroyed in reverse order. The model goes first and the folder last, which
    // matters because the model gets plain pointers to the clock, the defaults and the player.
    QTemporaryDir dir;
    MusicRig music{3};
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<ReadingModel> model;

    ModelRig() {
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("test.defaults")));
        remake();
    }
    // Builds a new model over the same defaults, as a restart of the program would, so only stored
    // choices survive. The new model is constructed before the old one is destroyed.
    void remake() { model = std::make_unique<ReadingModel>(&music.clock, defaults.get(), music.music.get()); }
};

// Every test makes its own ModelRig, so clock, defaults and player start afresh each time.
class TestReadingModel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void startsEmpty() {
        ModelRig r;
        const ReadingModel& m = *r.model;
        QCOMPARE(m.phase(), ReadingModel::Phase::setup);
        QCOMPARE(m.minutes(), 20);
        QCOMPARE(m.pageGoal(), 10);
        QCOMPARE(m.startPage(), 1);
        QCOMPARE(m.endPage(), 1);
        QCOMPARE(m.goal(), ReadingGoal::time);
        QCOMPARE(m.elapsed(), 0.0);
        QCOMPARE(m.progress(), 0.0);
        QVERIFY(!m.withMusic());
        QCOMPARE(m.now(), r.music.clock.now());
        // Reads the same value by name through Qt's property system, which breaks if the property
        // is renamed even though the getter still compiles.
        QCOMPARE(m.property("startPage").toLongLong(), 1);
    }

    void choose() {
        ModelRig r;
        LibraryFolder f;
        auto log = f.open(false);
        log->addBook(QStringLiteral("Lalka"), QStringLiteral("Prus"), 600);
        log->setPages(QStringLiteral("Lalka"), 57, std::nullopt, {});
        log->addBook(QStringLiteral("Zero"), QString(), 0);
        log->setPages(QStringLiteral("Zero"), 0, std::nullopt, {});
        ReadingModel& m = *r.model;
        // The goal is set before any book is chosen, so that the end of the test can show that
        // choose() leaves it alone.
        m.setGoal(ReadingGoal::pages);
        m.setPageGoal(7);
        // The lookup ignores case, but the model keeps the title as it was passed in.
        m.choose(QStringLiteral("LALKA"), *log);
        QCOMPARE(m.bookTitle(), QStringLiteral("LALKA"));
        QCOMPARE(m.totalPages(), 600);
        QCOMPARE(m.startPage(), 57);
        QCOMPARE(m.author(), QStringLiteral("Prus"));
        m.choose(QStringLiteral("Zero"), *log);
        // The book was set to page 0, yet the start page never drops below 1 here.
        QCOMPARE(m.startPage(), 1);
        // Lalka's author must be cleared as well, or it would be carried over to a book without
        // one.
        QCOMPARE(m.author(), QString());
        // An unknown title is allowed: the page count falls back to 0, meaning unknown, and the
        // start page to 1.
        m.choose(QStringLiteral("Nieznana"), *log);
        QCOMPARE(m.totalPages(), 0);
        QCOMPARE(m.startPage(), 1);
        // The goal carries over from book to book.
        QCOMPARE(m.goal(), ReadingGoal::pages);
        QCOMPARE(m.pageGoal(), 7);
    }

    // The title is trimmed at both ends, and the default "Książka" takes over when nothing is
    // left.
    void title_data() {
        QTest::addColumn<QString>("bookTitle");
        QTest::addColumn<QString>("title");
        QTest::newRow("blank") << " \n "
                               << "Książka";
        QTest::newRow("empty") << ""
                               << "Książka";
        QTest::newRow("padded") << "  Lalka\n"
                                << "Lalka";
    }
    void title() {
        QFETCH(QString, bookTitle);
        QFETCH(QString, title);
        ModelRig r;
        r.model->setBookTitle(bookTitle);
        QCOMPARE(r.model->title(), title);
    }

    // Progress is elapsed time over the goal: 1200 s of 1800 s is 2/3. It goes past 1 when reading
    // continues, as 2700 s gives 1.5, and a goal of 0 minutes counts as one, so 30 s is 0.5 rather
    // than a division by zero.
    void progressOfATimeGoal_data() {
        QTest::addColumn<int>("goalMinutes");
        QTest::addColumn<double>("after");
        QTest::addColumn<double>("progress");
        QTest::newRow("20 of 30 min") << 30 << 1200.0 << 2.0 / 3;
        QTest::newRow("30 of 30 min") << 30 << 1800.0 << 1.0;
        QTest::newRow("45 of 30 min") << 30 << 2700.0 << 1.5;
        QTest::newRow("0 min counts as 1") << 0 << 30.0 << 0.5;
    }
    void progressOfATimeGoal() {
        QFETCH(int, goalMinutes);
        QFETCH(double, after);
        QFETCH(double, progress);
        ModelRig r;
        r.model->setMinutes(goalMinutes);
        r.model->start();
        r.music.advance(after);
        QVERIFY(qAbs(r.model->progress() - progress) < 1e-9);
        // Under a page goal, time says nothing about progress, so it reads 0 however long the
        // session has run.
        r.model->setGoal(ReadingGoal::pages);
        QCOMPARE(r.model->progress(), 0.0);
    }

    void clockTicksEveryHalfSecond() {
        ModelRig r;
        QSignalSpy spy(r.model.get(), &ReadingModel::changed);
        r.model->start();
        QVERIFY(r.model->ticking());
        // Drops the signals sent by start(), so that the count below covers ticks only.
        spy.clear();
        r.music.advance(0.4);
        // While reading, elapsed() moves only with a tick, so 0.4 s in it still shows 0.
        QCOMPARE(r.model->elapsed(), 0.0);
        r.music.advance(0.1);
        QCOMPARE(r.model->elapsed(), 0.5);
        r.music.advance(1.2);
        // The clock stands at 1.7 s, but the latest tick was at 1.5. Ticks at 0.5, 1.0 and 1.5
        // make the three signals.
        QCOMPARE(r.model->elapsed(), 1.5);
        QCOMPARE(spy.count(), 3);
        r.model->stop(std::nullopt);
        QVERIFY(!r.model->ticking());
        // stop() takes the time from the clock rather than from the last tick, so the remaining
        // 0.2 s is not lost.
        QCOMPARE(r.model->elapsed(), 1.7);
        r.music.advance(5);
        QCOMPARE(r.model->elapsed(), 1.7);
    }

    // The end page proposed at the stop.
    void endPageProposal_data() {
        QTest::addColumn<int>("goal"); // 0 time, 1 pages
        QTest::addColumn<qint64>("pageGoal");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("seconds");
        // A QVariant lets a row say "no estimate" with an invalid value, which differs from an
        // estimate of 0.
        QTest::addColumn<QVariant>("estimate");
        QTest::addColumn<qint64>("end");
        // 25 pages/h over half an hour is 12.5, rounded to 13, so 100 becomes 113. The page goal
        // of 10 plays no part under a time goal.
        QTest::newRow("25/h after 1800 s: 12.5 → 13")
            << 0 << qint64(10) << qint64(100) << qint64(0) << 1800.0 << QVariant(25.0) << qint64(113);
        // 0.5 pages/h over 600 s rounds to 0, but at least one page is proposed.
        QTest::newRow("0.5/h after 600 s: at least 1")
            << 0 << qint64(10) << qint64(100) << qint64(0) << 600.0 << QVariant(0.5) << qint64(101);
        // Without an estimate a page is taken to last 120 s and only full pages count: 239 s gives
        // 1, 240 s gives 2. The minimum of one page holds here too.
        QTest::newRow("no estimate, 239 s")
            << 0 << qint64(10) << qint64(100) << qint64(0) << 239.0 << QVariant() << qint64(101);
        QTest::newRow("no estimate, 240 s")
            << 0 << qint64(10) << qint64(100) << qint64(0) << 240.0 << QVariant() << qint64(102);
        QTest::newRow("no estimate, 10 s")
            << 0 << qint64(10) << qint64(100) << qint64(0) << 10.0 << QVariant() << qint64(101);
        // An estimate of 0 is treated as none: 600 / 120 = 5 pages, hence 105.
        QTest::newRow("estimate 0 falls back")
            << 0 << qint64(10) << qint64(100) << qint64(0) << 600.0 << QVariant(0.0) << qint64(105);
        // With a page goal the proposal is the start plus the goal, whatever the time: 51 + 10 =
        // 61. A goal of 0 counts as 1.
        QTest::newRow("page goal 10 from 51")
            << 1 << qint64(10) << qint64(51) << qint64(0) << 5.0 << QVariant() << qint64(61);
        QTest::newRow("page goal 0") << 1 << qint64(0) << qint64(51) << qint64(0) << 5.0 << QVariant()
                                     << qint64(52);
        QTest::newRow("capped at the last page")
            << 1 << qint64(10) << qint64(300) << qint64(300) << 5.0 << QVariant() << qint64(300);
        QTest::newRow("no page count: no cap")
            << 0 << qint64(10) << qint64(300) << qint64(0) << 1800.0 << QVariant(100.0) << qint64(350);
        // The start, 320, already lies past the stated 300 pages. Capping would propose an end
        // before the start, so the count is ignored.
        QTest::newRow("count below the start: no cap")
            << 1 << qint64(10) << qint64(320) << qint64(300) << 5.0 << QVariant() << qint64(330);
    }
    void endPageProposal() {
        QFETCH(int, goal);
        QFETCH(qint64, pageGoal);
        QFETCH(qint64, start);
        QFETCH(qint64, total);
        QFETCH(double, seconds);
        QFETCH(QVariant, estimate);
        QFETCH(qint64, end);
        ModelRig r;
        ReadingModel& m = *r.model;
        m.setGoal(goal ? ReadingGoal::pages : ReadingGoal::time);
        m.setPageGoal(pageGoal);
        m.setStartPage(start);
        m.setTotalPages(total);
        m.start();
        r.music.clock.advance(seconds);
        m.stop(estimate.isValid() ? std::optional(estimate.toDouble()) : std::nullopt);
        QCOMPARE(m.phase(), ReadingModel::Phase::endPage);
        QCOMPARE(m.endPage(), end);
        // The target page ignores both the cap and the kind of goal: from page 300 of 300 it is
        // 310, while the proposed end stays 300.
        QCOMPARE(m.targetPage(), start + std::max<qint64>(pageGoal, 1));
    }

    // 600 s propose 5 pages, from 10 to 15. The 300 s between stop and resume are left out, so 240
    // s more make 840 s and 7 pages, up to 17. The 40 entered by hand during the pause does not
    // survive the second stop.
    void pausesAreNotCounted() {
        ModelRig r;
        ReadingModel& m = *r.model;
        m.setStartPage(10);
        m.start();
        r.music.clock.advance(600);
        m.stop(std::nullopt);
        QCOMPARE(m.endPage(), 15);
        m.setEndPage(40);
        r.music.clock.advance(300);
        m.resume();
        QCOMPARE(m.phase(), ReadingModel::Phase::reading);
        QCOMPARE(m.elapsed(), 600.0);
        r.music.clock.advance(240);
        m.stop(std::nullopt);
        QCOMPARE(m.elapsed(), 840.0);
        QCOMPARE(m.endPage(), 17); // proposed anew
        const ReadingSession s = m.session();
        QCOMPARE(s.seconds, 840.0);
        QCOMPARE(s.date, *m.endedAt());
        QCOMPARE(s.book, QStringLiteral("Książka"));
        // Each call to session() makes a new id, so a caller that needs a stable one must keep the
        // returned object.
        QVERIFY(s.id != m.session().id);
        // An end before the start page 10 must not give negative pages: the count is 0 and the
        // session ends on page 10.
        m.setEndPage(3);
        QCOMPARE(m.pagesRead(), 0);
        QCOMPARE(m.session().endPage, 10);
        QVERIFY(!s.note && !s.voiceNote);
        m.cancel();
        QCOMPARE(m.phase(), ReadingModel::Phase::setup);
        QVERIFY(!m.ticking());
    }

    void musicAroundTheSession() {
        ModelRig r;
        ReadingModel& m = *r.model;
        WritingMusic& music = *r.music.music;
        music.setMuted(true);
        m.start();
        QVERIFY(!music.muted()); // unmuted whether or not music is wanted
        QVERIFY(!music.playing());
        m.cancel();

        m.setWithMusic(true);
        m.setTrack(QStringLiteral("t2.m4a"));
        m.start();
        QVERIFY(music.playing());
        // The track is chosen by file name; t2.m4a is the second of three, so its index is 1.
        QCOMPARE(music.index(), 1);
        QVERIFY(!music.loopOne());
        music.next();
        QCOMPARE(music.index(), 2);
        m.stop(std::nullopt);
        QVERIFY(!music.playing());
        m.resume();
        QCOMPARE(music.index(), 1); // the chosen track again, not the last one
        // A player that still plays at the resume is left alone.
        m.stop(std::nullopt);
        // Started from outside during the pause, so the player is already running when resume()
        // comes.
        music.play(2, false);
        m.resume();
        QCOMPARE(music.index(), 2);
        m.cancel();
        QVERIFY(!music.playing());

        // A name that matches no track falls back to the first one, so the index stays usable.
        m.setTrack(QStringLiteral("missing.m4a"));
        QCOMPARE(m.trackIndex(), 0);
    }

    // The switch and the track are written to the defaults as soon as they are set, and a new
    // model reads them back.
    void musicChoicesAreRemembered() {
        ModelRig r;
        r.model->setWithMusic(true);
        r.model->setTrack(QStringLiteral("t3.m4a"));
        QCOMPARE(r.defaults->value(QStringLiteral("readingMusic")), QVariant(true));
        QCOMPARE(r.defaults->value(QStringLiteral("readingTrack")), QVariant(QStringLiteral("t3.m4a")));
        r.remake();
        QVERIFY(r.model->withMusic());
        QCOMPARE(r.model->track(), QStringLiteral("t3.m4a"));
        QCOMPARE(r.model->trackIndex(), 2);
        // The other choices start again.
        r.model->setMinutes(45);
        r.remake();
        QCOMPARE(r.model->minutes(), 20);
        // Only Booleans count as the switch.
        r.defaults->setValue(QStringLiteral("readingMusic"), QStringLiteral("true"));
        r.remake();
        QVERIFY(!r.model->withMusic());
    }

    void estimateOfEarlierSessions() {
        const QDateTime d = QDateTime::currentDateTimeUtc();
        // No sessions give no estimate at all, rather than 0, and neither does a single one of two
        // pages in ten minutes.
        QVERIFY(!ReadingModel::estimate({}));
        QVERIFY(!ReadingModel::estimate({readingSession(QStringLiteral("K"), d, 600, 1, 3)}));
        const auto e = ReadingModel::estimate({readingSession(QStringLiteral("K"), d, 3600, 1, 41),
                                               readingSession(QStringLiteral("K"), d, 1800, 1, 11),
                                               readingSession(QStringLiteral("K"), d, 20, 1, 31),
                                               readingSession(QStringLiteral("K"), d, 600, 1, 2)});
        QVERIFY(e);
        // The estimate is the mean of session paces, not total pages over total time: 40 pages in
        // 1 h and 10 in half an hour give 40 and 20. The third term is 0, so neither the 20 s
        // session with its 5400 pages/h nor the single page at 6 pages/h adds its own pace. The
        // result is 20.
        QCOMPARE(*e, (40.0 + 20.0 + 0.0) / 3);
    }
};

// The moc file is included below because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(TestReadingModel)
#include "tst_reading_model.moc"
