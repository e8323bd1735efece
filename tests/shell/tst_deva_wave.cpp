/*
 * Checks where the deva wave stands on screen and what moves, enlarges, hides and reopens it,
 * inside one process with set screens and a clock moved by hand. Each scenario builds its own
 * AppFixture, launches the application from it and drives the AppDelegate, then compares panel
 * frames, the stored wave rectangle and the backdrop. Screens have to be set before the launch
 * when a test needs its own. Drags go in as synthetic mouse events with Qt's downward y, while the
 * frames read back grow upwards, so a drag down lowers a frame's y.
 */
#include "AppFixture.h"
#include "reading/ReadingModel.h"

#include "platform/ChildWindows.h"
#include "platform/FloatingPanel.h"
#include "scenes/WaveBackdrop.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A wave screen with a button and a text field, to press on.
struct TestScreen {
    QWidget* view = new QWidget;
    QPushButton* button = new QPushButton(QStringLiteral("Dalej"));
    QLineEdit* field = new QLineEdit;
    int clicks = 0;

    // The connection captures this, so the struct must stay in place and alive for as long as the
    // button can be clicked. It has no destructor: view is a bare pointer that is handed to
    // presentOnWave, and the layout makes the field and the button its children.
    TestScreen() {
        auto* column = new QVBoxLayout(view);
        column->addWidget(field);
        column->addWidget(button);
        column->addStretch();
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    }
};

// Mouse events as the platform delivers them to a window, with global
// positions fixed by the caller so that a moving window cannot run away.
void send(QWidget* panel, QEvent::Type type, QPoint local, QPoint global, Qt::MouseButtons buttons) {
    // Qt reports a move with no changed button and keeps the held one in buttons; a press or
    // release names the left button as the one that changed.
    QMouseEvent e(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    // Sending to the window handle rather than the widget lets Qt pick the child under the point,
    // as for real input. The panel needs a native window by now, or windowHandle() is null.
    QCoreApplication::sendEvent(panel->windowHandle(), &e);
}

void drag(QWidget* panel, QPoint local, QPoint by) {
    // Taken once, before the press: the panel may move during the drag, and mapping again
    // afterwards would add that movement to the pointer's path.
    const QPoint global = panel->mapToGlobal(local);
    send(panel, QEvent::MouseButtonPress, local, global, Qt::LeftButton);
    send(panel, QEvent::MouseMove, local + by, global + by, Qt::LeftButton);
    send(panel, QEvent::MouseButtonRelease, local + by, global + by, Qt::NoButton);
}

// The answer depends on the finished layout, so callers run processEvents() after presenting a
// screen and before asking for a centre.
QPoint centreOf(QWidget* w, QWidget* panel) {
    return w->mapTo(panel, w->rect().center());
}

} // namespace

// The slots ending in _data fill the rows for the test of the same name, which then runs once for
// each row with a fresh fixture.
class TestDevaWave : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void geometryOnScreens_data() {
        QTest::addColumn<QRectF>("visible");
        QTest::addColumn<QRectF>("normal");
        // The normal wave is 540 by 720, centred in the visible frame: (1440 - 540) / 2 = 450 and
        // (880 - 720) / 2 = 80.
        QTest::newRow("large") << QRectF(0, 0, 1440, 880) << QRectF(450, 80, 540, 720);
        // Too small for the full size, so 20 points stay free on each side: 500 - 40 = 460 and 600
        // - 40 = 560.
        QTest::newRow("small") << QRectF(0, 0, 500, 600) << QRectF(20, 20, 460, 560);
        // The frame's own origin counts too: 100 + (1280 - 540) / 2 = 470 and 50 + (800 - 720) / 2
        // = 90.
        QTest::newRow("offset") << QRectF(100, 50, 1280, 800) << QRectF(470, 90, 540, 720);
    }
    void geometryOnScreens() {
        QFETCH(QRectF, visible);
        QFETCH(QRectF, normal);
        AppFixture f;
        f.screens.setScreens({{visible, visible}});
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        QCOMPARE(app.waveRect(), normal);
        QCOMPARE(f.frame(app.whatsUpPanel()), normal);
        app.setExpanded(true);
        // Enlarged, the wave fills the visible frame less 8 points a side, whatever its normal
        // size; the normal rectangle is kept apart for the way back.
        QCOMPARE(app.waveRect(), visible.adjusted(8, 8, -8, -8));
        QCOMPARE(f.frame(app.whatsUpPanel()), app.waveRect());
        QCOMPARE(app.normalWaveRect(), normal);
        app.setExpanded(false);
        QCOMPARE(f.frame(app.whatsUpPanel()), normal);
    }

    void enlargingTwiceKeepsTheNormalFrame() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        const QRectF normal = app.waveRect();
        app.setExpanded(true);
        // The second call finds the wave already enlarged. If it stored the current rectangle as
        // the normal one, the restore below would have nothing smaller to return to.
        app.setExpanded(true);
        QCOMPARE(app.normalWaveRect(), normal);
        // A drag of the enlarged wave is forgotten by the restore.
        drag(app.whatsUpPanel(), QPoint(300, 10), QPoint(-40, 30));
        // Proves that the drag really moved the enlarged wave; without this the last comparison
        // would pass even if the drag had done nothing.
        QVERIFY(app.waveRect() != AppFixture::visibleFrame.adjusted(8, 8, -8, -8));
        app.setExpanded(false);
        QCOMPARE(app.waveRect(), normal);
    }

    void restoreWithoutANormalFrameGivesTheDefault() {
        AppFixture f;
        AppDelegate& app = f.launch();
        // No panel has been shown yet, so there is no earlier normal frame to store, and the
        // restore has to fall back on the default for the screen.
        app.setExpanded(true); // straight after the launch
        app.setExpanded(false);
        QCOMPARE(app.waveRect(), *app.defaultWaveFrame());
    }

    void chatSitsTenPointsInside() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        app.showFramedChat();
        QCOMPARE(f.frame(app.devaChatPanel()), app.waveRect().adjusted(10, 10, -10, -10));
        app.setExpanded(true);
        // The two insets add up: 8 points from the screen to the enlarged wave and 10 more to the
        // chat make 18.
        QCOMPARE(f.frame(app.devaChatPanel()), AppFixture::visibleFrame.adjusted(18, 18, -18, -18));
        // The backdrop rides with the chat panel.
        QVERIFY(ChildWindows::parentOf(app.opening()->morph()) == app.devaChatPanel());
        drag(app.devaChatPanel(), QPoint(200, 5), QPoint(30, 40));
        // Dragging the chat works backwards: the wave's rectangle is the chat's new frame grown by
        // the same 10 points, so the inset survives the move.
        QCOMPARE(app.waveRect(), f.frame(app.devaChatPanel()).adjusted(-10, -10, 10, 10));
    }

    void theColumnIsCentredOnAWideWave() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        app.setExpanded(true);
        QCoreApplication::processEvents();
        QLabel* heading = nullptr;
        for (QLabel* l : app.whatsUpPanel()->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("Co wybierasz?"))
                heading = l;
        QVERIFY(heading);
        const double width = app.whatsUpPanel()->width();
        QCOMPARE(width, 1440.0 - 16);
        const int left = heading->mapTo(app.whatsUpPanel(), QPoint(0, 0)).x();
        // The content column is 820 wide with the heading 28 inside it. On a width of 1424 that
        // gives (1424 - 820) / 2 + 28 = 330.
        QCOMPARE(left, int((width - 820) / 2) + 28);
    }

    // What each hide keeps and each reopen brings back.
    void closingAndReopening() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        app.setExpanded(true);
        // Closing with true remembers the visible panel for the next reopen but drops the
        // enlargement, so the wave comes back at its normal size.
        app.closeDeva(true);
        QVERIFY(!app.visibleDevaPanel());
        QVERIFY(!app.opening()->morph()->isVisible());
        QVERIFY(!WaveWindow::shared().expanded());
        QCOMPARE(app.waveRect(), app.normalWaveRect());
        QCOMPARE(app.hiddenDevaPanel(), app.whatsUpPanel());
        QVERIFY(app.book()->panel()->isVisible());

        TestScreen screen;
        app.companionDoubleClick(); // the remembered What's up panel
        QCOMPARE(app.visibleDevaPanel(), app.whatsUpPanel());
        // Reopening uses up the remembered panel; the later steps rely on this, since a stale one
        // would bring back the wrong screen.
        QVERIFY(!app.hiddenDevaPanel());
        QCOMPARE(f.frame(app.whatsUpPanel()), app.waveRect());
        app.presentOnWave(screen.view, false);
        QCOMPARE(app.visibleDevaPanel(), app.profilePanel());
        QVERIFY(!app.whatsUpPanel()->isVisible());

        // "Zminimalizuj" keeps the running session and the screen.
        app.reading().start();
        app.minimizeDeva();
        QCOMPARE(app.reading().phase(), ReadingModel::Phase::reading);
        QCOMPARE(app.hiddenDevaPanel(), app.profilePanel());
        app.reopenDeva();
        QCOMPARE(app.visibleDevaPanel(), app.profilePanel());
        QVERIFY(screen.view->isVisible()); // the same screen, not rebuilt

        // Closing without resume stops the session and forgets the screen.
        app.closeDeva(false);
        // The phase returns to setup and the ticking ends, in contrast to minimising above, which
        // left the phase at reading.
        QCOMPARE(app.reading().phase(), ReadingModel::Phase::setup);
        QVERIFY(!app.reading().ticking());
        QVERIFY(!app.hiddenDevaPanel());
        app.reopenDeva();
        QCOMPARE(app.visibleDevaPanel(), app.whatsUpPanel());

        // A second reopen without a hide in between shows What's up.
        app.closeDeva(true);
        app.reopenDevaWave();
        app.reopenDeva();
        QCOMPARE(app.visibleDevaPanel(), app.whatsUpPanel());
    }

    void anActivityEnlargesOnlyOnce() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        const QRectF normal = app.waveRect();
        // A session start that finds the wave normal enlarges it.
        app.setExpanded(true);
        // Marks the enlargement as made by the activity, not the user. Showing What's up then
        // clears the mark and shrinks the wave; without the mark the wave would stay large, as in
        // the second half.
        app.setExpandedByWriting(true);
        app.showWhatsUp();
        QVERIFY(!app.expandedByWriting());
        QCOMPARE(app.waveRect(), normal);
        // The user's own enlarge stays when the session ends.
        WaveWindow::shared().toggle();
        QVERIFY(WaveWindow::shared().expanded());
        QVERIFY(!app.expandedByWriting());
        // Does nothing here because the mark is off: only an enlargement made by the activity is
        // undone when it ends.
        app.restoreAfterWriting();
        QVERIFY(WaveWindow::shared().expanded());
        WaveWindow::shared().toggle();
        QCOMPARE(app.waveRect(), normal);
    }

    void dragNeedsFivePoints_data() {
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<bool>("moves");
        // The distance is measured along the straight line: 3, 3 gives about 4.24 and stays a
        // click, while 3, 4 gives exactly 5 and already counts as a drag.
        QTest::newRow("3, 3") << QPoint(3, 3) << false;
        QTest::newRow("4, 0") << QPoint(4, 0) << false;
        QTest::newRow("3, 4") << QPoint(3, 4) << true;
        QTest::newRow("60, -20") << QPoint(60, -20) << true;
    }
    void dragNeedsFivePoints() {
        QFETCH(QPoint, by);
        QFETCH(bool, moves);
        AppFixture f;
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        TestScreen screen;
        app.presentOnWave(screen.view, false);
        QCoreApplication::processEvents();
        const QRectF panelBefore = f.frame(app.profilePanel());
        const QRectF backdropBefore = f.frame(app.opening()->morph());
        QStringList trace;
        app.dragTrace = [&trace](const QString& line) { trace << line; };

        // The drag starts on a button on purpose: the same press must end either as a click or as
        // a move of the whole wave, never as both.
        drag(app.profilePanel(), centreOf(screen.button, app.profilePanel()), by);
        // Bottom-left space: y grows upwards, Qt's downwards.
        const QPointF delta = moves ? QPointF(by.x(), -by.y()) : QPointF();
        QCOMPARE(f.frame(app.profilePanel()), panelBefore.translated(delta));
        QCOMPARE(f.frame(app.opening()->morph()), backdropBefore.translated(delta));
        QCOMPARE(app.waveRect(), f.frame(app.profilePanel()));
        // The end of a drag never clicks; a press that stays put does.
        QCOMPARE(screen.clicks, moves ? 0 : 1);
        // value() gives an empty string for a missing line, so a short trace fails the comparison
        // instead of reading past the end of the list.
        QCOMPARE(trace.value(0), QStringLiteral("monitor 1 win=KeyPanel"));
        QCOMPARE(trace.value(1), QStringLiteral("down on screen"));
    }

    void noDragFromATextField() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        TestScreen screen;
        app.presentOnWave(screen.view, false);
        QCoreApplication::processEvents();
        const QRectF before = f.frame(app.profilePanel());
        // The distance is far over the threshold, so only the text field under the press can be
        // what stops the move; there a drag belongs to selecting text.
        drag(app.profilePanel(), centreOf(screen.field, app.profilePanel()), QPoint(50, 50));
        QCOMPARE(f.frame(app.profilePanel()), before);
    }

    void pressingTheBackdropDragsThePanel() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        WaveBackdrop* backdrop = app.opening()->morph();
        const QRectF before = f.frame(app.whatsUpPanel());
        // The point lies on the backdrop's rim, outside the panel, yet the panel and the stored
        // rectangle have to move along with it.
        drag(backdrop, QPoint(3, 3), QPoint(-25, 0));
        QCOMPARE(f.frame(app.whatsUpPanel()), before.translated(-25, 0));
        QCOMPARE(app.waveRect(), before.translated(-25, 0));
        // The wave reopens where it was left.
        app.closeDeva(true);
        app.reopenDeva();
        QCOMPARE(f.frame(app.whatsUpPanel()), before.translated(-25, 0));
    }

    // Leaving the framed chat for another panel keeps the backdrop with the
    // wave; back on the chat it moves once, with the chat panel.
    void backdropFollowsTheWaveAfterTheChat() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        app.startDevaChat(DevaOption::rest);
        app.openDevaMenu();
        // Moves the clock past the fades, so that the panels have settled before visibility and
        // frames are read.
        f.clock.advance(1);
        QVERIFY(app.whatsUpPanel()->isVisible());
        WaveBackdrop* backdrop = app.opening()->morph();
        QVERIFY(backdrop->isVisible());
        QRectF before = f.frame(backdrop);
        drag(app.whatsUpPanel(), QPoint(3, 3), QPoint(-25, 0));
        QCOMPARE(f.frame(backdrop), before.translated(-25, 0));

        app.startDevaChat(DevaOption::rest);
        f.clock.advance(1);
        QCoreApplication::processEvents();
        before = f.frame(backdrop);
        drag(app.devaChatPanel(), QPoint(3, 3), QPoint(0, 30));
        QCoreApplication::processEvents();
        // Exactly 30 points: a backdrop moved both as the chat's child window and by the wave's
        // own placing would land 60 away.
        QCOMPARE(f.frame(backdrop), before.translated(0, -30));
    }

    // With no screen attached nothing is placed and nothing breaks; the
    // next screen lays the wave out.
    void noScreenKeepsThePlaceAndRetries() {
        AppFixture f;
        f.screens.setScreens({});
        AppDelegate& app = f.launch();
        QVERIFY(!app.defaultWaveFrame());
        app.showWhatsUp();
        app.setExpanded(true);
        app.setExpanded(false);
        app.showFramedChat();
        app.closeDeva(true);
        // The last request made without a screen is to open the menu, and that is the panel laid
        // out once a screen arrives.
        app.openDevaMenu();
        QVERIFY(WaveGeometry::isZero(app.waveRect()));
        f.screens.setScreens({{AppFixture::screenFrame, AppFixture::visibleFrame}});
        QCOMPARE(app.waveRect(), QRectF(450, 80, 540, 720));
        QCOMPARE(f.frame(app.whatsUpPanel()), app.waveRect());
        QVERIFY(app.book()->panel()->isVisible());
        QCOMPARE(f.screens.originOf(app.book()->panel()), *app.book()->defaultOrigin());

        // Unplugged while open: everything stays where it is.
        f.screens.setScreens({});
        const QRectF kept = f.frame(app.whatsUpPanel());
        app.setExpanded(true);
        app.showWhatsUp();
        QCOMPARE(f.frame(app.whatsUpPanel()), kept);
    }

    void fadesFollowReducedMotion_data() {
        QTest::addColumn<bool>("reduce");
        QTest::newRow("motion") << false;
        QTest::newRow("reduced") << true;
    }
    void fadesFollowReducedMotion() {
        QFETCH(bool, reduce);
        AppFixture f({}, reduce);
        AppDelegate& app = f.launch();
        f.clock.advance(3); // the walk-in
        app.showWhatsUp();
        // One comparison serves both rows: with reduced motion the panel is opaque at once,
        // otherwise it must not be opaque yet.
        QCOMPARE(app.whatsUpPanel()->windowOpacity() == 1.0, reduce);
        f.clock.advance(0.25);
        QCOMPARE(app.whatsUpPanel()->windowOpacity() == 1.0, reduce);
        // 0.55 seconds after the showing the fade has to be over, while at 0.25 it was still
        // running.
        f.clock.advance(0.3);
        QCOMPARE(app.whatsUpPanel()->windowOpacity(), 1.0);
    }
};

QTEST_MAIN(TestDevaWave)
#include "tst_deva_wave.moc"
