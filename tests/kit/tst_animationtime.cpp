/*
 * Checks the time that drives animations and the ticker that paces their frames. AnimationTime
 * counts seconds from the start of 2001 in UTC and wraps to 0 at 10000; it is tested with given
 * dates and through a pinned clock. FrameTicker is taken through pause, hide and show in turn,
 * each step building on the state left by the one before.
 */
#include "kit/AnimationTime.h"
#include "kit/FrameTicker.h"

#include "PinnedClock.h"

#include <QWidget>
#include <QtTest>

class TestAnimationTime : public QObject {
    Q_OBJECT
private slots:
    void timeFromReferenceDate_data();
    void timeFromReferenceDate();
    void followsCurrentClock();
    void tickerRunsWhileShownAndNotPaused();
};

void TestAnimationTime::timeFromReferenceDate_data() {
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<double>("expected");
    const QDateTime ref(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    QTest::newRow("reference date") << ref << 0.0;
    QTest::newRow("a quarter second on") << ref.addMSecs(250) << 0.25;
    // 9999750 ms is 9999.75 s, a quarter second short of the wrap.
    QTest::newRow("just before the wrap") << ref.addMSecs(9999750) << 9999.75;
    QTest::newRow("wrap") << ref.addSecs(10000) << 0.0;
    // 820000000 s is exactly 82000 wraps of 10000 s, which leaves the 1.5 s.
    QTest::newRow("many wraps on") << ref.addSecs(820000000).addMSecs(1500) << 1.5;
    // 02:00:03 two hours ahead of UTC is 00:00:03 UTC, so 3 s is expected.
    QTest::newRow("same instant in another zone")
        << QDateTime(QDate(2001, 1, 1), QTime(2, 0, 3), QTimeZone(7200)) << 3.0;
}

void TestAnimationTime::timeFromReferenceDate() {
    QFETCH(QDateTime, when);
    QFETCH(double, expected);
    QVERIFY(std::abs(AnimationTime::at(when) - expected) < 1e-6);
}

void TestAnimationTime::followsCurrentClock() {
    // 20042 s is two wraps and 42 s.
    PinnedClock pinned(AnimationTime::referenceDate().addSecs(20042));
    QCOMPARE(AnimationTime::now(), 42.0);
    pinned.clock.setNow(pinned.clock.now().addMSecs(500));
    QCOMPARE(AnimationTime::now(), 42.5);
}

void TestAnimationTime::tickerRunsWhileShownAndNotPaused() {
    QWidget window;
    auto* view = new QWidget(&window);
    FrameTicker ticker(view, 1.0 / 30.0);
    // Never faster than 30 frames a second.
    QVERIFY(ticker.intervalMs() >= 1000.0 / 30.0);
    QVERIFY(!ticker.isRunning());

    ticker.setPaused(true);
    window.show();
    QVERIFY(!ticker.isRunning());
    ticker.setPaused(false);
    QVERIFY(ticker.isRunning());

    view->hide();
    QVERIFY(!ticker.isRunning());
    // Lifting a pause that is not set must not start the ticker while its view is hidden.
    ticker.setPaused(false);
    QVERIFY(!ticker.isRunning());
    view->show();
    QVERIFY(ticker.isRunning());

    // The view itself is not hidden here; it goes out of sight with its window, and the ticker has
    // to follow that too.
    window.hide();
    QVERIFY(!ticker.isRunning());
    window.show();
    QVERIFY(ticker.isRunning());
}

QTEST_MAIN(TestAnimationTime)
#include "tst_animationtime.moc"
