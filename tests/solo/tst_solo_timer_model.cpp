/*
 * Checks the solo timer's phases and arithmetic on a manual clock, so that minutes pass without
 * waiting. Each test takes a fresh SoloFixture, starts its model, moves the clock and compares
 * phase, total, remaining, worked and overtime. A run goes from running, with pauses in between,
 * to time up, where it can be prolonged or continued as overtime, and ends in done. Advancing the
 * clock also fires the model's ticker, which is what notices the end of the time and rings, so the
 * clock steps matter as much as the calls.
 */
#include "SoloFixture.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QtTest>

// Lets the enum travel through QVariant, which the data table of chooseAndPageTheThought needs for
// its column and for QFETCH.
Q_DECLARE_METATYPE(DevaState)

using Phase = SoloTimerModel::Phase;

class TestSoloTimerModel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void aNewModel() {
        SoloFixture f;
        const SoloTimerModel& m = *f.model;
        QCOMPARE(m.task(), QString());
        QCOMPARE(m.minutes(), 15);
        QCOMPARE(m.state(), DevaState::boredom);
        QVERIFY(m.withMusic());
        QCOMPARE(m.sound(), QString());
        QCOMPARE(m.inspiration(), 0);
        // The phase is running even before the first start. What tells an idle model apart is its
        // total of 0 and the ticker that is not active.
        QCOMPARE(m.phase(), Phase::running);
        QCOMPARE(m.total(), 0.0);
        QCOMPARE(m.startedAt(), f.now());
        QVERIFY(!m.tickerActive());
        f.clock.advance(1);
        // Time passing on an idle model must not push the remaining time below zero, nor may the
        // share divide by zero worked seconds.
        QCOMPARE(m.remaining(f.now()), 0.0);
        QCOMPARE(m.agentShare(), 0.0);
    }

    void musicSwitchComesFromTheDefaults_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("true") << QVariant(true) << true;
        // Only a stored Boolean false switches the music off. The text "false" and the number 0
        // have the wrong type and count as on.
        QTest::newRow("a text") << QVariant(QStringLiteral("false")) << true;
        QTest::newRow("a number") << QVariant(0) << true;
    }
    void musicSwitchComesFromTheDefaults() {
        QFETCH(QVariant, stored);
        QFETCH(bool, expected);
        SoloFixture f;
        if (stored.isValid())
            f.defaults->setValue(QStringLiteral("soloMusic"), stored);
        // The fixture's own model already exists by the time the value is stored, so a second one
        // is built to read it.
        SoloTimerModel m(f.clock, *f.defaults, f.sound);
        QCOMPARE(m.withMusic(), expected);
        m.setWithMusic(!expected);
        QCOMPARE(f.defaults->value(QStringLiteral("soloMusic")), QVariant(!expected));
        m.setWithMusic(!expected); // every assignment stores a Boolean
        QCOMPARE(f.defaults->value(QStringLiteral("soloMusic")).typeId(), QMetaType::Bool);
    }

    void startPlansAtLeastOneMinute_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<double>("total");
        // The plan is the larger of one minute and the chosen minutes, in seconds: 10 gives 600,
        // while 0 and -5 both give 60.
        QTest::newRow("10 min") << 10 << 600.0;
        QTest::newRow("0 min") << 0 << 60.0;
        QTest::newRow("-5 min") << -5 << 60.0;
        QTest::newRow("1 min") << 1 << 60.0;
    }
    void startPlansAtLeastOneMinute() {
        QFETCH(int, minutes);
        QFETCH(double, total);
        SoloFixture f;
        f.model->setMinutes(minutes);
        f.model->start();
        QCOMPARE(f.model->total(), total);
        QCOMPARE(f.model->phase(), Phase::running);
        QVERIFY(f.model->tickerActive());
        // A short step shows that time runs down from the total: after 0.2 s the rest lies under
        // the total by less than a second.
        f.clock.advance(0.2);
        QVERIFY(f.model->remaining(f.now()) < total);
        QVERIFY(f.model->remaining(f.now()) > total - 1);
    }

    void theTickerRingsOnceAtTimeUp() {
        SoloFixture f;
        f.model->setMinutes(1);
        f.model->start();
        f.clock.advance(59.9);
        QCOMPARE(f.model->phase(), Phase::running);
        QCOMPARE(f.sound.count(QStringLiteral("Glass")), 0);
        // The clock now stands at 60.2 s. The small overshoot leaves room for a tick after the
        // end, since the phase changes on a tick and not at the exact second.
        f.clock.advance(0.3);
        QCOMPARE(f.model->phase(), Phase::timeUp);
        QCOMPARE(f.sound.played, QStringList{QStringLiteral("Glass")});
        QVERIFY(!f.model->tickerActive());
        // The ticker has stopped, so half a minute more brings no second ring. Worked time goes
        // on, 60.2 + 30 = 90.2 s.
        f.clock.advance(30);
        QCOMPARE(f.sound.played.size(), 1);
        QCOMPARE(f.model->remaining(f.now()), 0.0);
        // Time up still counts as worked.
        QVERIFY(qAbs(f.model->worked(f.now()) - 90.2) < 0.01);
    }

    void pauseAndFiveMinuteSteps() {
        SoloFixture f;
        f.model->setMinutes(10);
        f.model->start();
        f.clock.advance(100);
        // Pausing freezes the rest at 600 - 100 = 500 s. Neither the rest nor the worked time may
        // move until the pause ends.
        f.model->togglePause();
        QCOMPARE(f.model->phase(), Phase::paused);
        QCOMPARE(f.model->frozenRemaining(), 500.0);
        f.clock.advance(50);
        QCOMPARE(f.model->remaining(f.now()), 500.0);
        QCOMPARE(f.model->worked(f.now()), 100.0);
        // A step changes the rest and the total by the same amount, 500 to 800 and 600 to 900, so
        // total minus worked stays equal to the rest: 900 - 100 = 800.
        f.model->add(300);
        QCOMPARE(f.model->frozenRemaining(), 800.0);
        QCOMPARE(f.model->total(), 900.0);
        f.model->togglePause();
        QCOMPARE(f.model->phase(), Phase::running);
        QCOMPARE(f.model->remaining(f.now()), 800.0);
        // The same rule holds while running, and the 50 s spent in the pause still do not show up
        // in the worked time.
        f.model->add(-300);
        QCOMPARE(f.model->remaining(f.now()), 500.0);
        QCOMPARE(f.model->total(), 600.0);
        QCOMPARE(f.model->worked(f.now()), 100.0);
    }

    void aLargeCutEndsTheTimeAtOnce() {
        SoloFixture f;
        f.model->setMinutes(10);
        f.model->start();
        f.clock.advance(10);
        // Only 590 s are left. The clock does not move before the checks, so the cut itself must
        // end the time and ring, without waiting for a tick.
        f.model->add(-10000);
        QCOMPARE(f.model->phase(), Phase::timeUp);
        QCOMPARE(f.sound.count(QStringLiteral("Glass")), 1);
        QVERIFY(f.model->remaining(f.now()) >= 0);
        // In time up a cut changes nothing; five more minutes run again.
        const double total = f.model->total();
        f.model->add(-300);
        QCOMPARE(f.model->phase(), Phase::timeUp);
        QCOMPARE(f.model->total(), total);
        f.model->add(0);
        QCOMPARE(f.model->phase(), Phase::timeUp);
        // From time up the added time is the whole new rest, 300 s, however far the run was over.
        // The ticker runs again, and so the end rings a second time.
        f.model->add(300);
        QCOMPARE(f.model->phase(), Phase::running);
        QCOMPARE(f.model->total(), total + 300);
        QCOMPARE(f.model->remaining(f.now()), 300.0);
        f.clock.advance(300.25);
        QCOMPARE(f.model->phase(), Phase::timeUp);
        QCOMPARE(f.sound.count(QStringLiteral("Glass")), 2);
    }

    void shorteningBelowTheWorkedTime() {
        // 12 of 15 minutes worked: five minutes less ends the time with 2 minutes over.
        SoloFixture f;
        f.model->setMinutes(15);
        f.model->start();
        f.clock.advance(720);
        // With 720 of 900 s worked, 180 are left and the cut of 300 goes past the end. Overtime is
        // worked minus total: 720 - 600 = 120.
        f.model->add(-300);
        QCOMPARE(f.model->total(), 600.0);
        QCOMPARE(f.model->phase(), Phase::timeUp);
        QCOMPARE(f.model->overtime(f.now()), 120.0);
    }

    void aPauseShortenedToZeroStaysPaused() {
        SoloFixture f;
        f.model->setMinutes(5);
        f.model->start();
        f.clock.advance(60);
        f.model->togglePause();
        // 240 s are left in the pause; taking 300 stops at zero rather than going negative. The
        // phase does not change, because a pause has to be ended by the user.
        f.model->add(-300);
        QCOMPARE(f.model->phase(), Phase::paused);
        QCOMPARE(f.model->frozenRemaining(), 0.0);
        QCOMPARE(f.model->total(), 0.0);
        f.clock.advance(10);
        QCOMPARE(f.model->phase(), Phase::paused);
        // Resuming goes to running even with nothing left. The next tick finds the time used up
        // and rings, which is why the clock needs the small step.
        f.model->togglePause();
        QCOMPARE(f.model->phase(), Phase::running);
        f.clock.advance(0.25);
        QCOMPARE(f.model->phase(), Phase::timeUp);
        QCOMPARE(f.sound.count(QStringLiteral("Glass")), 1);
    }

    void timeUpWaitingCountsAsWorked() {
        // 600 s planned, two minutes waiting at time up, five more minutes:
        // the next time up comes at about 1020 s worked against 900 s planned.
        SoloFixture f;
        f.model->setMinutes(10);
        f.model->start();
        f.clock.advance(600.25);
        QCOMPARE(f.model->phase(), Phase::timeUp);
        f.clock.advance(120);
        f.model->add(300);
        f.clock.advance(300.25);
        QCOMPARE(f.model->phase(), Phase::timeUp);
        QCOMPARE(f.model->total(), 900.0);
        // The exact sum is 600.25 + 120 + 300.25 = 1020.5 s, and 120.5 s of it lie over the plan;
        // the tolerance of one second covers the overshoots.
        QVERIFY(qAbs(f.model->worked(f.now()) - 1020) < 1);
        QVERIFY(qAbs(f.model->overtime(f.now()) - 120) < 1);
    }

    void overtimeOnlyFromTimeUp() {
        SoloFixture f;
        f.model->setMinutes(1);
        f.model->start();
        // Overtime can be entered from time up alone, so during the run this call is ignored.
        f.model->continueOvertime();
        QCOMPARE(f.model->phase(), Phase::running);
        f.clock.advance(60.25);
        f.model->togglePause(); // refused at time up
        QCOMPARE(f.model->phase(), Phase::timeUp);
        f.model->continueOvertime();
        QCOMPARE(f.model->phase(), Phase::overtime);
        // In overtime neither a pause nor more minutes have any effect: phase and total stay as
        // they are.
        f.model->togglePause();
        f.model->add(300);
        QCOMPARE(f.model->phase(), Phase::overtime);
        QCOMPARE(f.model->total(), 60.0);
        f.clock.advance(30);
        // 60.25 + 30 s worked against 60 planned leaves 30.25 s over.
        QVERIFY(qAbs(f.model->overtime(f.now()) - 30.25) < 0.01);
    }

    void agentStopwatch() {
        SoloFixture f;
        f.model->start();
        const QDateTime t = f.now();
        // The stopwatch goes by the times handed in, so this test never moves the clock.
        f.model->toggleAgent(t);
        QVERIFY(f.model->agentRunning());
        f.model->toggleAgent(t.addSecs(30));
        f.model->toggleAgent(t.addSecs(60));
        f.model->togglePause(); // pausing does not stop it
        // The closed stretch gives 30 s and the open one, from 60 to 90, another 30. Closing it at
        // 105 makes that 30 + 45 = 75.
        QCOMPARE(f.model->agentSeconds(t.addSecs(90)), 60.0);
        f.model->toggleAgent(t.addSecs(105));
        QCOMPARE(f.model->agentAccum(), 75.0);
        QVERIFY(!f.model->agentRunning());
    }

    void doneWhilePausedWithAnOpenAgent() {
        SoloFixture f;
        int calls = 0;
        f.model->onDone = [&calls] { ++calls; };
        f.model->start();
        f.clock.advance(200);
        f.model->toggleAgent(f.now());
        f.clock.advance(100);
        f.model->togglePause();
        // The two counts part here: worked time stays at 300 s while the agent, open since second
        // 200, reaches 150 s.
        f.clock.advance(50); // the open pause is not worked
        // The share stays 0 until the run is done, although the agent has been open for a while.
        QCOMPARE(f.model->agentShare(), 0.0);
        // Finishing closes the open agent stretch at the current time and fixes the worked
        // seconds, which gives a share of 150 / 300 = 0.5.
        f.model->done();
        QCOMPARE(f.model->phase(), Phase::done);
        QCOMPARE(f.model->workedSeconds(), 300.0);
        QCOMPARE(f.model->agentAccum(), 150.0);
        QVERIFY(!f.model->agentRunning());
        QCOMPARE(f.model->agentShare(), 0.5);
        QCOMPARE(calls, 1);
        QVERIFY(!f.model->tickerActive());
        // A second call on a finished run is ignored, so the callback, which may record the
        // result, fires once per run.
        f.model->done();
        QCOMPARE(calls, 1);
        f.clock.advance(100);
        QCOMPARE(f.model->worked(f.now()), 300.0);
        QCOMPARE(f.model->remaining(f.now()), 0.0);
        // Nothing but a new start moves a finished run.
        f.model->togglePause();
        f.model->add(300);
        f.model->toggleAgent(f.now());
        QCOMPARE(f.model->phase(), Phase::done);
        QVERIFY(!f.model->agentRunning());
    }

    void agentShareNeverExceedsOne() {
        SoloFixture f;
        f.model->start();
        // The agent gets about 600 s against 100 s worked, which would be a share of 6; it is
        // capped at 1.
        f.model->toggleAgent(f.now().addSecs(-500)); // opened before the start
        f.clock.advance(100);
        f.model->done();
        QCOMPARE(f.model->agentShare(), 1.0);
    }

    void cancelDropsTheOpenAgentAndNeverCallsBack() {
        SoloFixture f;
        int calls = 0;
        f.model->onDone = [&calls] { ++calls; };
        f.model->start();
        const QDateTime t = f.now();
        f.model->toggleAgent(t);
        f.model->toggleAgent(t.addSecs(40));
        f.model->toggleAgent(t.addSecs(50));
        f.clock.advance(120);
        // Unlike done, cancelling throws the open stretch away: the closed 40 s stay, the one
        // opened at 50 is lost. The worked seconds stay 0 and no timer is left on the clock.
        f.model->cancel();
        QCOMPARE(f.model->phase(), Phase::done);
        QCOMPARE(f.model->agentAccum(), 40.0);
        QVERIFY(!f.model->agentRunning());
        QCOMPARE(f.model->workedSeconds(), 0.0);
        QVERIFY(!f.model->tickerActive());
        QCOMPARE(f.clock.pendingTimers(), 0);
        // Cancelling already put the run in the done phase, so this call is refused and the
        // callback stays silent.
        f.model->done();
        QCOMPARE(calls, 0);
        // The next start begins afresh.
        f.model->start();
        QCOMPARE(f.model->phase(), Phase::running);
        // Start clears the 40 s left over from the cancelled run.
        QCOMPARE(f.model->agentAccum(), 0.0);
    }

    void oneTickerAtATime() {
        SoloFixture f;
        f.model->start();
        // A second start has to replace the first ticker. Two of them would leave two timers
        // pending on the clock.
        f.model->start();
        QCOMPARE(f.clock.pendingTimers(), 1);
    }

    void chooseAndPageTheThought_data() {
        QTest::addColumn<DevaState>("state");
        QTest::addColumn<int>("drawn");
        QTest::addColumn<QString>("sound");
        // The first page is the one drawn by choose, the others follow from one call of
        // nextInspiration each.
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("boredom") << DevaState::boredom << 0
                                 << QStringLiteral("binatural-miks-binauralny2.m4a") << QList<int>{1, 2, 1};
        QTest::newRow("deva from 5") << DevaState::deva << 0
                                     << QStringLiteral("binatural-miks-binauralny2.m4a")
                                     << QList<int>{5, 4, 3, 5};
        // Anxiety pages through 0, 7, 6. Index 2 draws the 6, and paging then wraps round to 0.
        QTest::newRow("anxiety from 6")
            << DevaState::anxiety << 2 << QStringLiteral("binatural-miks-binauralny.m4a")
            << QList<int>{6, 0, 7, 6};
    }
    void chooseAndPageTheThought() {
        QFETCH(DevaState, state);
        QFETCH(int, drawn);
        QFETCH(QString, sound);
        QFETCH(QList<int>, pages);
        SoloFixture f;
        // Must be set before choose, which makes the draw; it is an index into the state's list
        // and not the number of a thought.
        f.drawn = drawn;
        f.model->choose(state);
        QCOMPARE(f.model->state(), state);
        QCOMPARE(f.model->sound(), sound);
        QList<int> seen{f.model->inspiration()};
        while (seen.size() < pages.size()) {
            f.model->nextInspiration();
            seen << f.model->inspiration();
        }
        QCOMPARE(seen, pages);
    }

    void theRealDrawStaysInTheList() {
        SoloFixture f;
        // Built without the fixture's fixed draw, so the model's own one is at work. Fifty rounds
        // make a draw outside the list likely to show up.
        SoloTimerModel m(f.clock, *f.defaults, f.sound);
        for (int i = 0; i < 50; ++i) {
            m.choose(DevaState::anxiety);
            QVERIFY(QList<int>({0, 7, 6}).contains(m.inspiration()));
        }
    }

    void aThoughtOutsideTheListStays() {
        SoloFixture f;
        f.model->choose(DevaState::deva);
        // Deva pages through 5, 4 and 3. From 1 there is no next place in that list, so paging
        // leaves the thought alone.
        f.model->setInspiration(1);
        f.model->nextInspiration();
        QCOMPARE(f.model->inspiration(), 1);
    }

    void changesArePublishedOnlyAtTransitions() {
        SoloFixture f;
        f.model->start();
        // The spy is attached after start, so the signal of the start itself is not counted.
        QSignalSpy spy(f.model.get(), &SoloTimerModel::changed);
        // Ticks in the middle of a run emit nothing. A display that shows the time running down
        // has to read the rest itself and cannot wait for this signal.
        f.clock.advance(30);
        QCOMPARE(spy.count(), 0);
    }
};

// No widgets are used here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestSoloTimerModel)
#include "tst_solo_timer_model.moc"
