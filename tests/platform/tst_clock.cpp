#include "platform/Clock.h"

#include <QtTest>

class TestClock : public QObject {
    Q_OBJECT
private slots:
    void timersFireInTimeOrder() {
        ManualClock clock;
        QStringList fired;
        auto a = clock.after(2.0, [&] { fired << QStringLiteral("a"); });
        auto b = clock.after(1.0, [&] { fired << QStringLiteral("b"); });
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
            self.reset(); // a timer that ends itself from its own callback
            second = clock.after(0.5, [&] { fired += 10; });
        });
        clock.advance(1.6);
        QCOMPARE(fired, 11);
    }

    void wallTimeMovesWithUptime() {
        const QDateTime start(QDate(2026, 12, 17), QTime(23, 59, 59), Qt::UTC);
        ManualClock clock(start);
        clock.advance(1.5);
        QCOMPARE(clock.now(), start.addMSecs(1500));
        QCOMPARE(clock.uptime(), 1.5);
        Clock::setCurrent(&clock);
        QCOMPARE(&Clock::current(), static_cast<Clock*>(&clock));
        Clock::setCurrent(nullptr);
        QCOMPARE(&Clock::current(), &Clock::system());
    }

    void systemTimerFires() {
        int n = 0;
        auto t = Clock::system().after(0.0, [&] { ++n; });
        QTRY_COMPARE(n, 1);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
