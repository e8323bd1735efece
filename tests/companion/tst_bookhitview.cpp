/*
 * Checks how a stream of presses, moves and releases turns into a click, a double click, a window
 * drag or a menu. Each test builds its own Fixture, which lays the view over a small frameless
 * window and counts its callbacks. Events go straight to the view, so the counters can be read
 * right after each one, while anything that waits needs the manual clock advanced. Positions are
 * global points measured from the first press, because the window itself may move under the
 * pointer.
 */
#include "companion/BookHitView.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

// Drives the click layer with synthetic mouse events whose global positions
// are fixed at the start, on a manual clock.
class TestBookHitView : public QObject {
    Q_OBJECT

    struct Fixture {
        ManualClock clock;
        QWidget window;
        BookHitView* hit = nullptr;
        QPointF press; // global position of the first press
        int clicks = 0, doubles = 0, drags = 0, moves = 0;

        Fixture() {
            // Without a frame pos() equals the geometry's corner, so send() can turn global points
            // into local ones by plain subtraction.
            window.setWindowFlags(Qt::FramelessWindowHint);
            window.setGeometry(300, 200, 182, 238);
            hit = new BookHitView(&window, &clock);
            hit->setGeometry(window.rect());
            hit->onClick = [this] { ++clicks; };
            hit->onDoubleClick = [this] { ++doubles; };
            hit->onDragStart = [this] { ++drags; };
            hit->onMoved = [this] { ++moves; };
            window.show();
            press = QPointF(300 + 90, 200 + 120);
        }

        void send(QEvent::Type type, QPointF global, Qt::MouseButton button = Qt::LeftButton) {
            // Follows Qt's rule for buttons(): a release no longer lists the button that went up,
            // and a move reports the held left button while its own button() is none.
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                          : type == QEvent::MouseMove ? Qt::MouseButtons(Qt::LeftButton)
                                                                      : Qt::MouseButtons(button);
            // Worked out afresh from the window's present place: the first press at (390, 320)
            // gives (90, 120), and once a drag has carried the window by (30, -12), the global
            // point (420, 308) gives (90, 120) again.
            const QPointF local = global - QPointF(window.pos()) - QPointF(hit->pos());
            QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, held,
                              Qt::NoModifier);
            QApplication::sendEvent(hit, &event);
        }
        void down(QPointF at) { send(QEvent::MouseButtonPress, at); }
        void second(QPointF at) { send(QEvent::MouseButtonDblClick, at); }
        void up(QPointF at) { send(QEvent::MouseButtonRelease, at); }
        void move(QPointF at) { send(QEvent::MouseMove, at); }
    };

private slots:
    void sequences_data();
    void sequences();
    void clickWaitsTheWholeInterval();
    void dragMovesTheWindowAndNeverClicks();
    void exactlyThreePointsIsAClick();
    void disabledSilencesAllButTheMenu();
    void disablingWhileHeldBackCallsNothing();
};

// Each step is a letter and the seconds before it: P press, D the second
// press of a double click (Qt's own event), R release.
void TestBookHitView::sequences_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QList<double>>("gaps");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("doubles");

    QTest::newRow("single click") << "PR" << QList<double>{0, 0.05} << 1 << 0;
    QTest::newRow("double click") << "PRDR" << QList<double>{0, 0.05, 0.1, 0.05} << 0 << 1;
    // The third press and release follow the double click closely and must add neither a click nor
    // a second double.
    QTest::newRow("triple click") << "PRDRPR" << QList<double>{0, 0.05, 0.1, 0.05, 0.1, 0.05} << 0 << 1;
    // Slower than the interval: Qt sends two plain presses.
    QTest::newRow("two slow clicks") << "PRPR" << QList<double>{0, 0.05, -1, 0.05} << 2 << 0;
}

void TestBookHitView::sequences() {
    QFETCH(QString, steps);
    QFETCH(QList<double>, gaps);
    QFETCH(int, clicks);
    QFETCH(int, doubles);
    Fixture f;
    const double interval = BookHitView::doubleClickInterval();
    QVERIFY(interval > 0);
    // Each step needs its own gap, so both columns must be equally long.
    for (int i = 0; i < steps.size(); ++i) {
        // A negative gap waits a little longer than the interval.
        f.clock.advance(gaps[i] < 0 ? interval + 0.1 : gaps[i]);
        switch (steps[i].toLatin1()) {
        case 'P':
            f.down(f.press);
            break;
        case 'D':
            f.second(f.press);
            break;
        case 'R':
            f.up(f.press);
            break;
        }
    }
    f.clock.advance(interval * 3);
    QCOMPARE(f.clicks, clicks);
    QCOMPARE(f.doubles, doubles);
    QVERIFY(!f.hit->hasPendingClick());
}

void TestBookHitView::clickWaitsTheWholeInterval() {
    Fixture f;
    const double interval = BookHitView::doubleClickInterval();
    f.down(f.press);
    f.up(f.press);
    QVERIFY(f.hit->hasPendingClick());
    // Stops 0.01 short of the interval, then steps to 0.01 past it, which pins the click to a span
    // of 0.02 seconds.
    f.clock.advance(interval - 0.01);
    QCOMPARE(f.clicks, 0);
    f.clock.advance(0.02);
    QCOMPARE(f.clicks, 1);

    // The double click fires at the second release, not later.
    f.clock.advance(1);
    f.down(f.press);
    f.up(f.press);
    f.clock.advance(0.1);
    f.second(f.press);
    // The held click is dropped at the second press already, so a second press held for long
    // cannot let a single click through.
    QVERIFY(!f.hit->hasPendingClick());
    QCOMPARE(f.doubles, 0);
    f.up(f.press);
    QCOMPARE(f.doubles, 1);
}

void TestBookHitView::dragMovesTheWindowAndNeverClicks() {
    Fixture f;
    const QPoint start = f.window.pos();
    f.down(f.press);
    f.move(f.press + QPointF(2, 2)); // 2.8 points: still a click
    QCOMPARE(f.drags, 0);
    QCOMPARE(f.window.pos(), start);
    f.move(f.press + QPointF(30, -12));
    QCOMPARE(f.drags, 1);
    // The crossing move already carries the window the whole way.
    QCOMPARE(f.window.pos(), start + QPoint(30, -12));
    QVERIFY(f.hit->isDragging());
    // Measured from the press and not from the last move: the window goes to start + (-40, 25),
    // where adding up the steps would give (-10, 13).
    f.move(f.press + QPointF(-40, 25));
    QCOMPARE(f.window.pos(), start + QPoint(-40, 25));
    QCOMPARE(f.drags, 1);
    f.up(f.press + QPointF(-40, 25));
    QCOMPARE(f.moves, 1);
    QVERIFY(!f.hit->isDragging());
    f.clock.advance(2);
    QCOMPARE(f.clicks, 0);
    QCOMPARE(f.doubles, 0);

    // A drag that starts while a click is held back cancels it.
    f.down(f.press);
    f.up(f.press);
    f.clock.advance(0.05);
    // The window now stands at (260, 225), so this global point is (130, 95) in the view, still
    // inside its 182 x 238.
    f.down(f.press);
    f.move(f.press + QPointF(0, 20));
    QVERIFY(!f.hit->hasPendingClick());
    f.up(f.press + QPointF(0, 20));
    f.clock.advance(2);
    QCOMPARE(f.clicks, 0);
    QCOMPARE(f.moves, 2);
}

void TestBookHitView::exactlyThreePointsIsAClick() {
    Fixture f;
    const QPoint start = f.window.pos();
    f.down(f.press);
    // The limit itself still belongs to the click: a distance of exactly 3 moves nothing, only
    // more than 3 starts a drag.
    f.move(f.press + QPointF(3, 0));
    f.up(f.press + QPointF(3, 0));
    f.clock.advance(2);
    QCOMPARE(f.drags, 0);
    QCOMPARE(f.moves, 0);
    QCOMPARE(f.clicks, 1);
    QCOMPARE(f.window.pos(), start);
}

void TestBookHitView::disabledSilencesAllButTheMenu() {
    Fixture f;
    QMenu menu;
    menu.addAction(QStringLiteral("Zamknij"));
    int built = 0;
    f.hit->menuProvider = [&] {
        ++built;
        return &menu;
    };
    f.hit->enabled = false;
    const QPoint start = f.window.pos();
    f.down(f.press);
    f.move(f.press + QPointF(50, 50));
    f.up(f.press + QPointF(50, 50));
    f.down(f.press);
    f.up(f.press);
    f.second(f.press);
    f.up(f.press);
    f.clock.advance(2);
    // The counters only grow, so a sum of 0 means that each of them is 0.
    QCOMPARE(f.clicks + f.doubles + f.drags + f.moves, 0);
    QCOMPARE(f.window.pos(), start);

    f.send(QEvent::MouseButtonPress, f.press, Qt::RightButton);
    QCOMPARE(built, 1);
    QTRY_VERIFY(menu.isVisible());
    menu.close();

    // Without a provider a right click does nothing at all.
    f.hit->menuProvider = nullptr;
    f.send(QEvent::MouseButtonPress, f.press, Qt::RightButton);
    QCOMPARE(built, 1);
}

void TestBookHitView::disablingWhileHeldBackCallsNothing() {
    Fixture f;
    f.down(f.press);
    f.up(f.press);
    // The click is already waiting here, so the flag has to be heeded when the wait ends and not
    // just at the press; the wait must end all the same.
    f.hit->enabled = false;
    f.clock.advance(2);
    QCOMPARE(f.clicks, 0);
    QVERIFY(!f.hit->hasPendingClick());

    // Enabled again, so that the silence below comes from the explicit cancel alone.
    f.hit->enabled = true;
    f.down(f.press);
    f.up(f.press);
    f.hit->cancelPendingClick();
    f.clock.advance(2);
    QCOMPARE(f.clicks, 0);
}

QTEST_MAIN(TestBookHitView)
#include "tst_bookhitview.moc"
