/*
 * Checks timers and time on two clocks. ManualClock moves only when advance() is called and runs
 * the callbacks that fall due on the way, so its tests compare exact times; the system clock needs
 * the event loop, so its tests wait with QTRY macros. A timer lives as long as the handle that
 * after() or every() returns. The last tests cover FramePulse, which lets repeating system timers
 * of certain intervals fire together.
 */
#include "platform/Clock.h"
#include "platform/FramePulse.h"

#include <QtTest>
#include <cmath>

class TestClock : public QObject {
    Q_OBJECT
private slots:
    void timersFireInTimeOrder() {
        ManualClock clock;
        QStringList fired;
        auto a = clock.after(2.0, [&] { fired << QStringLiteral("a"); });
        auto b = clock.after(1.0, [&] { fired << QStringLiteral("b"); });
        // Due at 0.75, 1.5 and 2.25. uptime() inside a callback is the moment the timer was due,
        // 0.75, and not 1.9, where the advance ends.
        auto c = clock.every(0.75, [&] { fired << QStringLiteral("c%1").arg(clock.uptime()); });
        clock.advance(1.9);
        QCOMPARE(fired, (QStringList{QStringLiteral("c0.75"), QStringLiteral("b"), QStringLiteral("c1.5")}));
        clock.advance(0.1);
        QCOMPARE(fired.last(), QStringLiteral("a"));
        QVERIFY(!a->isActive());
        QVERIFY(c->isActive());
    }

    void cancelAndDestroyStopTimers() {
        ManualClock clock;
        int n = 0;
        auto a = clock.after(1.0, [&] { ++n; });
        {
            // The handle is dropped at the end of this block, which stops the timer just as
            // cancel() does for a.
            auto b = clock.every(0.5, [&] { ++n; });
        }
        a->cancel();
        clock.advance(10);
        QCOMPARE(n, 0);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void callbackMayScheduleAndCancel() {
        ManualClock clock;
        std::unique_ptr<Clock::Timer> second;
        std::unique_ptr<Clock::Timer> self;
        int fired = 0;
        self = clock.every(1.0, [&] {
            ++fired;
            // The callback goes on using its captures after this, so the clock must keep the
            // callable alive until it returns.
            self.reset(); // a timer that ends itself from its own callback
            // Counted from 1.0, the time of the running callback, so it is due at 1.5 and fires
            // within the same advance to 1.6: 1 + 10 = 11.
            second = clock.after(0.5, [&] { fired += 10; });
        });
        clock.advance(1.6);
        QCOMPARE(fired, 11);
    }

    void wallTimeMovesWithUptime() {
        const QDateTime start(QDate(2026, 12, 17), QTime(23, 59, 59), Qt::UTC);
        ManualClock clock(start);
        // Crosses midnight, to 00:00:00.5 on 18 December.
        clock.advance(1.5);
        QCOMPARE(clock.now(), start.addMSecs(1500));
        QCOMPARE(clock.uptime(), 1.5);
        Clock::setCurrent(&clock);
        QCOMPARE(&Clock::current(), static_cast<Clock*>(&clock));
        // Null brings back the system clock; the local clock must not stay current after this
        // function ends.
        Clock::setCurrent(nullptr);
        QCOMPARE(&Clock::current(), &Clock::system());
    }

    void systemTimerFires() {
        int n = 0;
        auto t = Clock::system().after(0.0, [&] { ++n; });
        QTRY_COMPARE(n, 1);
    }

    void frameIntervalsShareThePulse_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("pulses");
        QTest::newRow("a sixtieth") << 1.0 / 60 << 1;
        QTest::newRow("a thirtieth") << 1.0 / 30 << 2;
        QTest::newRow("17 ms") << 0.017 << 1;
        QTest::newRow("34 ms") << 0.034 << 2;
        // 0 means the interval keeps off the pulse. 20 ms is 1.2 pulses and too far from one,
        // while 17 ms is 1.02 and counts as one.
        QTest::newRow("a fiftieth") << 1.0 / 50 << 0;
        QTest::newRow("18 ms, faster than a pulse allows") << 0.018 << 0;
        // Exactly six sixtieths, yet 0: being a whole multiple of the pulse is not enough.
        QTest::newRow("a tenth") << 0.1 << 0;
        QTest::newRow("none") << 0.0 << 0;
        QTest::newRow("not a number") << std::nan("") << 0;
    }

    void frameIntervalsShareThePulse() {
        QFETCH(double, seconds);
        QFETCH(int, pulses);
        QCOMPARE(FramePulse::pulsesFor(seconds), pulses);
    }

    // Frames of one and of two pulses come on the same pulses, whenever each
    // timer started; a call may cancel its own timer and start another.
    void framesComeTogether() {
        // The counts below are absolute, so no timer from an earlier test may still be on the
        // pulse.
        QCOMPARE(FramePulse::members(), 0);
        int pulse = 0;
        QList<int> halfA, halfB, late;
        auto every = Clock::system().every(1.0 / 60, [&] { ++pulse; });
        auto a = Clock::system().every(1.0 / 30, [&] { halfA << pulse; });
        QTRY_VERIFY(pulse >= 3);
        // Starts some pulses after a. With a phase of its own it could land on the pulses between
        // a's, which the check against halfA would catch.
        auto b = Clock::system().every(1.0 / 30, [&] { halfB << pulse; });
        std::unique_ptr<Clock::Timer> once;
        std::unique_ptr<Clock::Timer> joined;
        once = Clock::system().every(1.0 / 60, [&] {
            once.reset();
            joined = Clock::system().every(1.0 / 60, [&] { late << pulse; });
        });
        QTRY_VERIFY(halfB.size() >= 4);
        QVERIFY(!once);
        QVERIFY(late.size() >= 4);
        for (int i = 1; i < halfA.size(); ++i)
            QCOMPARE(halfA.at(i) - halfA.at(i - 1), 2);
        for (int p : halfB)
            QVERIFY2(halfA.contains(p), qPrintable(QString::number(p)));
        every.reset();
        // a, b and joined remain; once left the pulse when it reset itself.
        QCOMPARE(FramePulse::members(), 3);
        a.reset();
        b.reset();
        // A cancelled timer leaves the pulse even while its handle still exists.
        joined->cancel();
        QVERIFY(!joined->isActive());
        QCOMPARE(FramePulse::members(), 0);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
