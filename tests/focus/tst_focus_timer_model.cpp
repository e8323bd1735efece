/*
 * Drives FocusTimerModel through its steps, from role and style to setup, running and result, and
 * checks both the model and what lands in the stores. The fixture supplies a clock that the tests
 * move by hand, so elapsed times are exact and nothing waits. An attempt usually goes through
 * reset, start, a move of the clock and stop; stop is what records an effort and sets the outcome.
 * Several tests make calls outside that order to pin down what the model ignores.
 */
#include "FocusFixture.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QtTest>

// Lets TimerKind be a column type in the data tables.
Q_DECLARE_METATYPE(TimerKind)

using Step = FocusTimerModel::Step;

class TestFocusTimerModel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    // Reads the model before any reset, so these are its built-in defaults.
    void aNewModel() {
        FocusFixture f;
        const FocusTimerModel& m = *f.model;
        QCOMPARE(m.step(), Step::role);
        QVERIFY(m.firstRun());
        QCOMPARE(m.kind(), TimerKind::race);
        QCOMPARE(m.stepMinutes(), 10);
        // Follows from the minutes: 10 * 60 = 600.
        QCOMPARE(m.stepSeconds(), 600.0);
        QCOMPARE(m.task(), QString());
        QVERIFY(!m.outcome() && !m.startedAt() && !m.recordedAt() && !m.limitMinutes());
        QCOMPARE(m.choice(), ResultChoice::open);
        QVERIFY(!m.loadingInsight() && !m.hasEngine());
        QVERIFY(!m.canStart());
        // With no style chosen yet the model counts as competitive; choosing the other style turns
        // this off.
        QVERIFY(m.competitive());
        QCOMPARE(m.summary(), QString());
    }

    // On a first run a known role skips straight to the style step. Outside the first run the
    // model opens at setup, whatever the role.
    void resetChoosesTheOpeningStep_data() {
        QTest::addColumn<bool>("firstRun");
        QTest::addColumn<QString>("role");
        QTest::addColumn<Step>("step");
        QTest::newRow("first run, no role") << true << QString() << Step::role;
        QTest::newRow("first run with a role") << true << QStringLiteral("manager") << Step::style;
        QTest::newRow("timed attempt") << false << QString() << Step::setup;
        QTest::newRow("timed attempt with a role") << false << QStringLiteral("manager") << Step::setup;
    }
    void resetChoosesTheOpeningStep() {
        QFETCH(bool, firstRun);
        QFETCH(QString, role);
        QFETCH(Step, step);
        FocusFixture f;
        ChallengeProfile p;
        p.role = role;
        // The fixture has already built the model, so the row also shows that reset goes by the
        // profile as it is now, not as it was at construction.
        f.challenges.setProfile(p);
        FocusTimerModel& m = *f.model;
        // A burned result and a finished run before: reset empties the run but keeps the choice.
        f.run(QStringLiteral("Raport"), TimerKind::steps, 30);
        m.burn();
        m.setStepMinutes(15);
        m.reset(firstRun, QStringLiteral("Mail"), 25, TimerKind::zone);
        QCOMPARE(m.step(), step);
        QCOMPARE(m.firstRun(), firstRun);
        QCOMPARE(m.task(), QStringLiteral("Mail"));
        QCOMPARE(m.limitMinutes(), std::optional(25));
        QCOMPARE(m.kind(), TimerKind::zone);
        // The run before left an outcome and start times; none of them may leak into the new
        // attempt.
        QVERIFY(!m.outcome() && !m.startedAt() && !m.stepStartedAt());
        QCOMPARE(m.stepsDone(), 0);
        QVERIFY(m.insight().isEmpty() && m.insightSources().isEmpty());
        QCOMPARE(m.choice(), ResultChoice::burned);
        // The step length set before the reset survives it, unlike the task, limit and kind, which
        // reset replaces.
        QCOMPARE(m.stepMinutes(), 15);
    }

    void onboardingAnswersGoIntoTheProfile() {
        FocusFixture f;
        FocusTimerModel& m = *f.model;
        int finished = 0;
        // Counts the calls, to show that choosing a role never finishes the onboarding and
        // choosing a style finishes it once.
        m.onFinish = [&] { ++finished; };
        m.reset(true, QString(), std::nullopt, TimerKind::race);
        m.chooseRole(QStringLiteral("founder"));
        QCOMPARE(m.step(), Step::style);
        m.setStep(Step::role); // the style step's back action
        m.chooseRole(QStringLiteral("founder"));
        QCOMPARE(m.step(), Step::style);
        QCOMPARE(finished, 0);
        m.chooseStyle(true);
        QCOMPARE(finished, 1);
        // The end of the onboarding is reported through onFinish alone; the step does not move.
        QCOMPARE(m.step(), Step::style);
        // Decodes the stored bytes instead of asking the model, which proves that both answers
        // were saved and not just held in memory.
        const auto stored = ChallengeProfile::fromStored(*f.defaults.data(ChallengeStore::profileKey));
        QVERIFY(stored);
        QCOMPARE(stored->role, QStringLiteral("founder"));
        QCOMPARE(stored->style, std::optional<QString>(QStringLiteral("competition")));
        QVERIFY(m.competitive());
    }

    void styleOutsideTheOnboarding() {
        FocusFixture f;
        FocusTimerModel& m = *f.model;
        int finished = 0;
        m.onFinish = [&] { ++finished; };
        m.reset(false, QString(), std::nullopt, TimerKind::race);
        m.setStep(Step::style);
        m.chooseStyle(false);
        // Outside the first run the same choice leads back to setup and does not call onFinish,
        // but the style is still stored.
        QCOMPARE(m.step(), Step::setup);
        QCOMPARE(finished, 0);
        QVERIFY(!m.competitive());
        QCOMPARE(ChallengeProfile::fromStored(*f.defaults.data(ChallengeStore::profileKey))->style,
                 std::optional<QString>(QStringLiteral("collaboration")));
    }

    // Operations outside their conditions change nothing.
    void stateTable() {
        FocusFixture f;
        FocusTimerModel& m = *f.model;
        // A task of spaces and a line break counts as blank, so the start below is refused.
        m.reset(false, QStringLiteral("   \n"), std::nullopt, TimerKind::race);
        m.start();
        QCOMPARE(m.step(), Step::setup);
        QVERIFY(!m.startedAt());
        // None of these three acts unless an attempt is running: the step stays at setup and no
        // effort is stored.
        m.stop(f.now());
        m.cancel();
        m.completeStep(f.now());
        QCOMPARE(m.step(), Step::setup);
        QVERIFY(f.efforts.segments().isEmpty());

        // Start works from any step once the task is not blank.
        m.setStep(Step::role);
        m.setTask(QStringLiteral("Raport"));
        QVERIFY(m.canStart());
        m.start();
        QCOMPARE(m.step(), Step::running);
        QCOMPARE(m.startedAt(), std::optional(f.now()));
        // The first small step begins with the attempt itself.
        QCOMPARE(m.stepStartedAt(), m.startedAt());

        // A running attempt without a start time cannot stop.
        m.setStartedAt(std::nullopt);
        // Without a start time there is no elapsed time to record, so stop leaves the attempt
        // running. Cancel still works and returns to setup.
        m.stop(f.now());
        QCOMPARE(m.step(), Step::running);
        m.cancel();
        QCOMPARE(m.step(), Step::setup);
        QVERIFY(f.efforts.segments().isEmpty());

        m.start();
        f.clock.advance(42);
        m.stop(f.now());
        QCOMPARE(m.step(), Step::result);
        QVERIFY(m.startedAt()); // kept after the stop
        m.cancel();             // only while running
        QCOMPARE(m.step(), Step::result);
        m.again();
        QCOMPARE(m.step(), Step::setup);
        QVERIFY(!m.outcome() && !m.startedAt());
        QCOMPARE(m.task(), QStringLiteral("Raport"));
        // again() clears the outcome and the start time but keeps the time of the last record. The
        // clock has not moved since the stop, so now() still equals it.
        QCOMPARE(m.recordedAt(), std::optional(f.now()));
    }

    void startTakesTheStoredName() {
        FocusFixture f;
        // Stored in one spelling and looked up below in another: case and outer spaces do not
        // count, so the record of 90 s is found.
        f.efforts.record(QStringLiteral("Mail do inwestora"), 90, f.now().addSecs(-600), TimerKind::race);
        FocusTimerModel& m = *f.model;
        m.reset(false, QStringLiteral("  mail DO inwestora "), std::nullopt, TimerKind::race);
        QCOMPARE(m.record(), std::optional(90.0));
        m.start();
        // start replaces the typed name with the stored spelling, so the new effort joins the
        // existing segment instead of opening a second one.
        QCOMPARE(m.task(), QStringLiteral("Mail do inwestora"));
        f.clock.advance(80);
        m.stop(f.now());
        QCOMPARE(f.efforts.segments().size(), 1);
        QCOMPARE(f.efforts.segment(m.task())->efforts.size(), 2);
        // 80 s beats the stored 90 s, so the attempt ranks first and becomes the record.
        QCOMPARE(m.outcome()->rank, 1);
        QCOMPARE(m.record(), std::optional(80.0));
    }

    void stopRecordsTheElapsedTime_data() {
        QTest::addColumn<TimerKind>("kind");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<double>("recorded");
        QTest::newRow("90 s race") << TimerKind::race << 90.0 << 90.0;
        QTest::newRow("fraction kept") << TimerKind::zone << 12.25 << 12.25;
        // A stop five seconds before the start is recorded as 0 s, not as a negative time.
        QTest::newRow("a moment before the start") << TimerKind::race << -5.0 << 0.0;
    }
    void stopRecordsTheElapsedTime() {
        QFETCH(TimerKind, kind);
        QFETCH(double, elapsed);
        QFETCH(double, recorded);
        FocusFixture f;
        FocusTimerModel& m = *f.model;
        m.reset(false, QStringLiteral("Raport"), std::nullopt, kind);
        m.start();
        // Converted to milliseconds to keep fractions: 12.25 s becomes 12250 ms. Whole seconds
        // would lose the quarter.
        const QDateTime at = f.now().addMSecs(qint64(elapsed * 1000));
        // The moment is passed in while the clock stays put, so stop must measure up to its
        // argument and not up to now().
        m.stop(at);
        QCOMPARE(m.outcome()->seconds, recorded);
        // The given moment is kept unchanged, even in the row where the elapsed time is raised to
        // zero.
        QCOMPARE(m.recordedAt(), std::optional(at));
        QCOMPARE(m.choice(), ResultChoice::open);
        const Effort& e = f.efforts.segment(QStringLiteral("raport"))->efforts.first();
        QCOMPARE(e.seconds, recorded);
        QCOMPARE(e.date, at);
        QCOMPARE(e.kind, std::optional(rawValue(kind)));
        // Race and zone efforts have no step count at all, which differs from a count of zero.
        QVERIFY(!e.steps);
    }

    void cancelStoresNothing() {
        FocusFixture f;
        f.run(QStringLiteral("Raport"), TimerKind::race, 60);
        // A copy of all segments, so the comparison at the end catches any change and not just a
        // new effort.
        const auto before = f.efforts.segments();
        FocusTimerModel& m = *f.model;
        m.again();
        m.start();
        f.clock.advance(30);
        m.cancel();
        QCOMPARE(m.step(), Step::setup);
        QVERIFY(!m.startedAt());
        QCOMPARE(f.efforts.segments(), before);
    }

    void smallSteps() {
        FocusFixture f;
        FocusTimerModel& m = *f.model;
        m.reset(false, QStringLiteral("Raport"), std::nullopt, TimerKind::steps);
        m.start();
        // The clock stands still in this test, so these offsets all count from the start of the
        // attempt.
        const QDateTime first = f.now().addSecs(100);
        const QDateTime second = f.now().addSecs(250);
        m.completeStep(first);
        // Moves the start of the current step to 200 s without counting a step; the one completed
        // at 100 s stays counted.
        m.restartStep(f.now().addSecs(200));
        QCOMPARE(m.stepsDone(), 1);
        QCOMPARE(m.stepStartedAt(), std::optional(f.now().addSecs(200)));
        m.completeStep(second);
        QCOMPARE(m.stepsDone(), 2);
        // Completing a step also starts the next, so its start is the moment of completion, 250 s.
        QCOMPARE(m.stepStartedAt(), std::optional(second));
        // The step in progress is not counted.
        m.stop(f.now().addSecs(400));
        QCOMPARE(f.efforts.segment(QStringLiteral("raport"))->efforts.first().steps,
                 std::optional<qint64>(2));
        QCOMPARE(m.outcome()->rank, 1);
        QCOMPARE(m.outcome()->count, 1);
        // Steps act only while running, and only for the steps kind.
        m.completeStep(f.now());
        // The attempt is already stopped, so the call above must not raise the count from 2 to 3.
        QCOMPARE(m.stepsDone(), 2);
        m.reset(false, QStringLiteral("Raport"), std::nullopt, TimerKind::race);
        m.start();
        m.completeStep(f.now());
        m.restartStep(f.now().addSecs(5));
        QCOMPARE(m.stepsDone(), 0);
        // For a race both calls are ignored, so the step start still equals the start of the
        // attempt.
        QCOMPARE(m.stepStartedAt(), m.startedAt());
    }

    void burnRemovesExactlyThatAttempt() {
        FocusFixture f;
        FocusTimerModel& m = *f.model;
        f.run(QStringLiteral("Raport"), TimerKind::race, 90);
        f.run(QStringLiteral("Raport"), TimerKind::race, 70);
        // Copied before the burn, to compare with the outcome afterwards.
        const EffortOutcome outcome = *m.outcome();
        m.burn();
        QCOMPARE(m.choice(), ResultChoice::burned);
        // Burning deletes the stored effort but leaves the outcome and the result step in place;
        // only the record time is cleared.
        QCOMPARE(m.outcome(), std::optional(outcome));
        QCOMPARE(m.step(), Step::result);
        QVERIFY(!m.recordedAt());
        const TaskSegment* s = f.efforts.segment(QStringLiteral("Raport"));
        QCOMPARE(s->efforts.size(), 1);
        // The 70 s attempt was the last and is gone; the 90 s one from the first run must remain.
        QCOMPARE(s->efforts.first().seconds, 90.0);
        // A second burn has nothing left to remove and must not take the older effort instead.
        m.burn();
        QCOMPARE(f.efforts.segment(QStringLiteral("Raport"))->efforts.size(), 1);
        // A new attempt opens the choice again.
        m.again();
        // again() does not reopen the choice by itself; it is open once the next attempt has been
        // stopped.
        QCOMPARE(m.choice(), ResultChoice::burned);
        m.start();
        f.clock.advance(5);
        m.stop(f.now());
        QCOMPARE(m.choice(), ResultChoice::open);
        // Saving keeps what was recorded.
        m.setChoice(ResultChoice::saved);
        // The efforts left are 90 s and the new 5 s.
        QCOMPARE(f.efforts.segment(QStringLiteral("Raport"))->efforts.size(), 2);
    }

    void summaryLines_data() {
        QTest::addColumn<TimerKind>("kind");
        QTest::addColumn<QList<double>>("earlier"); // races stored before
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("summary");
        QTest::newRow("first race") << TimerKind::race << QList<double>{} << 75.0 << 0
                                    << QStringLiteral("„Raport” — 1:15 (pierwsza próba). ORVOLANE");
        // A tie with the best time is worded as a new record: 75 s against a stored 75 s.
        QTest::newRow("equal to the best") << TimerKind::race << QList<double>{75} << 75.0 << 0
                                           << QStringLiteral("„Raport” — 1:15 (nowy rekord). ORVOLANE");
        // 60 and 70 are faster than 75, 80 and 90 are slower, so it is third of five with itself
        // included.
        QTest::newRow("third of five") << TimerKind::race << QList<double>{60, 70, 80, 90} << 75.0 << 0
                                       << QStringLiteral("„Raport” — 1:15 (3. wynik z 5). ORVOLANE");
        // The stored race of 60 s plays no part here: a zone summary gives only the time, 600 s as
        // 10:00.
        QTest::newRow("zone") << TimerKind::zone << QList<double>{60} << 600.0 << 0
                              << QStringLiteral("„Raport” — 10:00 w strefie skupienia. ORVOLANE");
        // 3725 s is 3600 + 2 * 60 + 5, shown as 1:02:05; the hours appear only when there are
        // some.
        QTest::newRow("steps") << TimerKind::steps << QList<double>{} << 3725.0 << 1
                               << QStringLiteral("„Raport” — 1 małych kroków w 1:02:05. ORVOLANE");
    }
    void summaryLines() {
        QFETCH(TimerKind, kind);
        QFETCH(QList<double>, earlier);
        QFETCH(double, seconds);
        QFETCH(int, steps);
        QFETCH(QString, summary);
        FocusFixture f;
        for (double s : earlier)
            f.efforts.record(QStringLiteral("Raport"), s, f.now().addSecs(-3600), TimerKind::race);
        FocusTimerModel& m = *f.model;
        m.reset(false, QStringLiteral("Raport"), std::nullopt, kind);
        // There is no summary until an attempt has an outcome, even with a task set.
        QCOMPARE(m.summary(), QString());
        m.start();
        // Steps may be completed at the very moment of the start; only their number matters to the
        // summary.
        for (int i = 0; i < steps; ++i)
            m.completeStep(f.now());
        f.clock.advance(seconds);
        m.stop(f.now());
        QCOMPARE(m.summary(), summary);
    }

    void signalsFollowTheState() {
        FocusFixture f;
        FocusTimerModel& m = *f.model;
        QSignalSpy step(&m, &FocusTimerModel::stepChanged);
        QSignalSpy outcome(&m, &FocusTimerModel::outcomeChanged);
        QSignalSpy task(&m, &FocusTimerModel::taskChanged);
        m.reset(false, QStringLiteral("Raport"), std::nullopt, TimerKind::race);
        m.setTask(QStringLiteral("Raport"));
        // reset has already set this name, so setting it again must not signal a second time.
        QCOMPARE(task.count(), 1);
        m.start();
        f.clock.advance(1);
        m.stop(f.now());
        // A new model opens at the role step, so the reset to setup already counts as one change.
        QCOMPARE(step.count(), 3); // setup, running, result
        // The reset found no outcome to clear and so sent no signal; the only one comes from the
        // stop.
        QCOMPARE(outcome.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestFocusTimerModel)
#include "tst_focus_timer_model.moc"
