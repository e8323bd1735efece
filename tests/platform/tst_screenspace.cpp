#include "platform/ChildWindows.h"
#include "platform/ScreenSpace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

// Bottom-left space against Qt's top-left space, over fake screens.
class TestScreenSpace : public QObject {
    Q_OBJECT

    // A 1512 × 982 main screen and a taller one to its left, whose top lies
    // 200 points above the main screen's top.
    const ScreenSpace::Screen main{QRectF(0, 0, 1512, 982), QRectF(0, 25, 1512, 920)};
    const ScreenSpace::Screen left{QRectF(-1080, 0, 1080, 1182), QRectF(-1080, 0, 1080, 1182)};

private slots:
    void conversions() {
        ScreenSpace space({left, main}, 1);
        // The main screen's bottom-left corner is the origin: its top-left in
        // Qt's space is (0, 0).
        QCOMPARE(space.toQt(main.frame), QRectF(0, 0, 1512, 982));
        QCOMPARE(space.toQt(left.frame), QRectF(-1080, -200, 1080, 1182));
        QCOMPARE(space.toQt(main.visibleFrame), QRectF(0, 37, 1512, 920));
        QCOMPARE(space.pointToQt(QPointF(10, 0)), QPointF(10, 982));
        const QRectF r(100.5, 200, 182, 238);
        QCOMPARE(space.fromQt(space.toQt(r)), r);
        QCOMPARE(space.pointFromQt(space.pointToQt(QPointF(3, 4))), QPointF(3, 4));
        QCOMPARE(space.mainScreen()->frame, main.frame);
        QCOMPARE(space.firstScreen()->frame, left.frame);
    }

    void windowsArePlacedAndReadThroughIt() {
        ScreenSpace space({main});
        QWidget w;
        w.resize(182, 238);
        space.setOrigin(&w, QPointF(1290, 65));
        QCOMPARE(w.pos(), QPoint(1290, 982 - 65 - 238));
        QCOMPARE(space.originOf(&w), QPointF(1290, 65));
        space.setFrame(&w, QRectF(10, 20, 376, 370));
        QCOMPARE(w.geometry(), QRect(10, 982 - 20 - 370, 376, 370));
        QCOMPARE(space.frameOf(&w), QRectF(10, 20, 376, 370));
    }

    void screenOfAWindow() {
        ScreenSpace space({left, main}, 1);
        QCOMPARE(space.screenOf(QRectF(100, 100, 50, 50))->frame, main.frame);
        QCOMPARE(space.screenOf(QRectF(-30, 100, 50, 50))->frame, left.frame);
        QVERIFY(!space.screenOf(QRectF(5000, 100, 50, 50)));
    }

    void noScreenKeepsConversionsDefined() {
        ScreenSpace space({main});
        QSignalSpy changed(&space, &ScreenSpace::changed);
        space.setScreens({});
        QCOMPARE(changed.count(), 1);
        QVERIFY(space.isEmpty());
        QVERIFY(!space.mainOrFirst());
        QVERIFY(!space.screenOf(QRectF(0, 0, 10, 10)));
        // The last known reflection still holds.
        QCOMPARE(space.toQt(QRectF(0, 0, 10, 10)), QRectF(0, 972, 10, 10));
    }

    void systemFollowsQtScreens() {
        ScreenSpace& system = ScreenSpace::system();
        QScreen* primary = QGuiApplication::primaryScreen();
        QVERIFY(primary);
        QCOMPARE(int(system.screens().size()), int(QGuiApplication::screens().size()));
        QCOMPARE(system.toQt(system.mainScreen()->frame), QRectF(primary->geometry()));
        QCOMPARE(system.toQt(system.mainScreen()->visibleFrame), QRectF(primary->availableGeometry()));
    }

    void childWindowsRideAlong() {
        QWidget parent, child, other;
        parent.setGeometry(100, 100, 182, 238);
        child.setGeometry(166, 85, 50, 50);
        parent.show();
        child.show();
        ChildWindows link(&parent);
        link.add(&child);
        QCOMPARE(ChildWindows::parentOf(&child), &parent);
        parent.move(300, 150);
        QCOMPARE(child.pos(), QPoint(366, 135));
        // A child has one parent only.
        ChildWindows second(&other);
        second.add(&child);
        QVERIFY(!second.contains(&child));
        link.remove(&child);
        QVERIFY(!ChildWindows::parentOf(&child));
        parent.move(0, 0);
        QCOMPARE(child.pos(), QPoint(366, 135));
    }

    void childWindowsKeepTheirOffset() {
        QWidget parent, child, below;
        parent.setGeometry(100, 100, 182, 238);
        child.setGeometry(166, 103, 50, 50);
        below.setGeometry(80, 80, 220, 280);
        for (QWidget* w : {&parent, &child, &below})
            w->show();
        ChildWindows link(&parent);
        link.add(&child);
        link.add(&below, ChildWindows::Side::below);
        QCOMPARE(ChildWindows::sideOf(&child), ChildWindows::Side::above);
        QCOMPARE(ChildWindows::sideOf(&below), ChildWindows::Side::below);
        QCOMPARE(ChildWindows::childrenOf(&parent, ChildWindows::Side::below), std::vector<QWidget*>{&below});
        // A window manager put the child somewhere else (it was shown off
        // screen, say): the next move of the parent brings it back to its spot.
        child.move(1230, 103);
        parent.move(120, 100);
        QCOMPARE(child.pos(), QPoint(186, 103));
        QCOMPARE(below.pos(), QPoint(100, 80));
        // Added again after its owner placed it anew, it keeps the new offset.
        child.move(200, 50);
        link.add(&child);
        parent.move(140, 100);
        QCOMPARE(child.pos(), QPoint(220, 50));
        QCOMPARE(link.children().size(), std::size_t(2));
    }
};

QTEST_MAIN(TestScreenSpace)
#include "tst_screenspace.moc"
