/*
 * Checks which form the companion's view shows, when it ticks and what it repaints, all on one
 * manual clock. Tests change a MascotState, step the clock and then read the view's mode, the
 * paint events it got or a picture of it. Two tests go frame by frame: one compares each picture
 * with the last to see that the repainted region was wide enough, the other collects frames sent
 * past Qt and compares them with Qt's own rendering. The clock is shared and runs on from test to
 * test, so nothing may rely on its absolute time.
 */
#include "companion/Aura.h"
#include "companion/MascotCanvas.h"
#include "companion/MascotLiveView.h"
#include "companion/MascotState.h"
#include "platform/Clock.h"
#include "platform/FloatingPanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtTest>

class TestLiveView : public QObject {
    Q_OBJECT
    ManualClock m_clock;

    // Leaves out DrawWindowBackground, so that places the view does not paint keep alpha 0 and the
    // alpha checks mean something.
    static QImage render(QWidget& w) {
        QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        return img;
    }
    // Counts each pixel with any alpha at all, the faintest glow as much as solid paint.
    static int opaque(const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += qAlpha(img.pixel(x, y)) > 0 ? 1 : 0;
        return n;
    }

    // Gathers what the view is asked to repaint.
    struct PaintedAreas : QObject {
        QRegion painted;
        // Only listens: false lets the event go on to the view, which then really paints.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    };

private slots:
    // Views read the time through the current clock, so the manual one must be in place before the
    // first view is made.
    void initTestCase() { Clock::setCurrent(&m_clock); }
    // Taken back before m_clock goes away with the test object, so that no later reader of the
    // time meets a dead clock.
    void cleanupTestCase() { Clock::setCurrent(nullptr); }

    // The rows fix an order of precedence: the aura wins only without the ghost, and then even
    // over reduced motion; next comes reduced motion, then a frozen time, then the ghost, and
    // moving is what remains. So aura, ghost and reduced motion together end as still.
    void rules_data() {
        QTest::addColumn<bool>("aura");
        QTest::addColumn<bool>("ghost");
        QTest::addColumn<bool>("reduce");
        QTest::addColumn<bool>("frozen");
        QTest::addColumn<int>("mode");
        QTest::newRow("plain") << false << false << false << false << int(LiveMode::moving);
        QTest::newRow("aura") << true << false << false << false << int(LiveMode::aura);
        QTest::newRow("aura under reduced motion") << true << false << true << false << int(LiveMode::aura);
        QTest::newRow("ghost never shows the aura") << true << true << false << false << int(LiveMode::ghost);
        QTest::newRow("ghost under reduced motion") << true << true << true << false << int(LiveMode::still);
        QTest::newRow("reduced goes before frozen") << false << false << true << true << int(LiveMode::still);
        QTest::newRow("frozen") << false << false << false << true << int(LiveMode::frozen);
        QTest::newRow("frozen ghost") << false << true << false << true << int(LiveMode::frozen);
        QTest::newRow("ghost") << false << true << false << false << int(LiveMode::ghost);
    }
    void rules() {
        QFETCH(bool, aura);
        QFETCH(bool, ghost);
        QFETCH(bool, reduce);
        QFETCH(bool, frozen);
        QFETCH(int, mode);
        // Both ways of asking must agree: from four bare flags and from a state that carries them,
        // where a set time stands for the frozen flag.
        QCOMPARE(int(liveMode(aura, ghost, reduce, frozen)), mode);
        MascotState s;
        s.setShowsAura(aura);
        s.setGhost(ghost);
        s.setReduceMotion(reduce);
        if (frozen)
            s.setFrozenAt(3.0);
        QCOMPARE(int(liveMode(s)), mode);
    }

    void viewFollowsTheStateAndTicksOnlyWhileMoving() {
        // Declared before the view and therefore destroyed after it, since the view follows this
        // state for as long as it lives.
        MascotState s;
        MascotLiveView v(s);
        v.resize(182, 238);
        v.show();
        QCOMPARE(v.mode(), LiveMode::moving);
        QVERIFY(v.isTicking());
        s.setFrozenAt(2.0);
        QCOMPARE(v.mode(), LiveMode::frozen);
        QVERIFY(!v.isTicking()); // drawn once, no timeline
        s.setFrozenAt(std::nullopt);
        s.setShowsAura(true);
        QCOMPARE(v.mode(), LiveMode::aura);
        // The aura paints itself once the forms have faded into each other.
        m_clock.advance(MascotLiveView::switchDuration + 0.02);
        QVERIFY(!v.isSwitching());
        QVERIFY(!v.isTicking());
        s.setGhost(true);
        QCOMPARE(v.mode(), LiveMode::ghost);
        QVERIFY(v.isTicking());
        v.hide();
        QVERIFY(!v.isTicking());
    }

    // The moving figure repaints only the part of the panel it leaves and
    // covers; other changes repaint it all.
    void movingFigureRepaintsItsOwnArea() {
        PaintedAreas areas;
        MascotState s;
        MascotLiveView v(s);
        v.resize(182, 238);
        v.installEventFilter(&areas);
        v.show();
        // A window that is not yet exposed gets no paint events, and the filter would record
        // nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        // One frame: empties the record, moves the clock by a sixtieth and lets the event loop
        // deliver the repaint that the tick asked for.
        const auto tick = [&] {
            areas.painted = QRegion();
            m_clock.advance(1.0 / 60);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            return areas.painted.boundingRect();
        };
        tick(); // the first tick after a change repaints it all
        const QRect part = tick();
        QVERIFY(!part.isEmpty());
        // Three quarters of 182 x 238 is 32487 pixels; a full repaint would cover 43316.
        QVERIFY2(part.width() * part.height() < 182 * 238 * 3 / 4,
                 qPrintable(QString::number(part.width() * part.height())));
        s.setWalking(true);
        QCOMPARE(tick(), v.rect());
        QVERIFY(tick().width() < 182);
        s.setGhost(true);
        QCOMPARE(tick(), v.rect());
        // This second full repaint is no longer owed to the change: the ghost repaints the whole
        // view on an ordinary tick too.
        QCOMPARE(tick(), v.rect());
    }

    // Whatever a tick changes lies inside what it repaints, also when the
    // frame is painted half a tick late: each frame is compared with the one
    // before it, over a whole cycle of tricks, a walk and a scene's run.
    void repaintedAreaHoldsEveryChange_data() {
        QTest::addColumn<bool>("walking");
        QTest::addColumn<bool>("running");
        QTest::addColumn<double>("seconds");
        QTest::newRow("idle, a whole cycle") << false << false << MascotPose::cycle;
        QTest::newRow("walking") << true << false << 2.0;
        QTest::newRow("running") << false << true << 2.0;
    }
    void repaintedAreaHoldsEveryChange() {
        QFETCH(bool, walking);
        QFETCH(bool, running);
        QFETCH(double, seconds);
        PaintedAreas areas;
        MascotState s;
        // Earlier tests have moved the shared clock, so the figure's time is counted from now and
        // not from wherever they left it.
        s.setStart(m_clock.now());
        s.setWalking(walking);
        if (running)
            s.setAct(SceneAct::run(-1));
        MascotLiveView v(s);
        v.resize(182, 238);
        v.installEventFilter(&areas);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        m_clock.advance(1.0 / 120); // every tick falls due half a tick before its paint
        const auto tick = [&] {
            areas.painted = QRegion();
            m_clock.advance(1.0 / 60);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            // Handed back as a copy, because render() below also sends paint events through the
            // filter, and they must not count as repainted area.
            return areas.painted;
        };
        // Uses up the full repaint after the start, which would hide a region that is too small.
        tick();
        QImage before = render(v);
        int changed = 0;
        for (int i = 0, n = qRound(seconds * 60); i < n; ++i) {
            const QRegion painted = tick();
            const QImage now = render(v);
            bool differs = false;
            for (int y = 0; y < now.height(); ++y) {
                const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
                const auto* b = reinterpret_cast<const QRgb*>(now.constScanLine(y));
                for (int x = 0; x < now.width(); ++x) {
                    if (a[x] == b[x])
                        continue;
                    differs = true;
                    if (!painted.contains(QPoint(x, y)))
                        QFAIL(qPrintable(QStringLiteral("tick %1: (%2, %3) changed outside the repaint")
                                             .arg(i)
                                             .arg(x)
                                             .arg(y)));
                }
            }
            changed += differs ? 1 : 0;
            before = now;
        }
        // Guards against a figure that stands still, for which the region check would hold without
        // proving anything: in 2 seconds more than 60 of the 120 frames must differ.
        QVERIFY2(changed > seconds * 30, qPrintable(QString::number(changed)));
    }

    // In a panel whose window takes images, every frame goes to it at once:
    // after each tick the window shows exactly a fresh picture of the panel,
    // the figure, the orb, the ghost, a form switch and the form button alike.
    void framesPastQtShowWhatQtWould_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("seconds");
        QTest::newRow("idle") << "idle" << 1.5;
        QTest::newRow("walking") << "walking" << 1.0;
        QTest::newRow("ghost") << "ghost" << 0.5;
        QTest::newRow("aura") << "aura" << 1.0;
        // The fade takes 0.25 seconds, about 15 of the 24 ticks here, so the plain aura after it
        // is compared too.
        QTest::newRow("switch to the aura") << "switch" << 0.4;
        QTest::newRow("form button, book to aura") << "button" << 1.0;
        QTest::newRow("form button, aura to book") << "button aura" << 1.0;
    }
    void framesPastQtShowWhatQtWould() {
        QFETCH(QString, shown);
        QFETCH(double, seconds);
        // What the window would hold on screen: one full picture to begin with, then only what the
        // frames handed to the sink put over it.
        QImage window;
        int puts = 0;
        // Set through a static function and not on one panel, so it stays in force for later
        // panels until it is taken back.
        FloatingPanel::setFrameSink(
            FloatingPanel::FrameSink{[](WId) { return true; },
                                     [&](WId, const QImage& image, const QRect& rect) {
                                         ++puts;
                                         QPainter p(&window);
                                         // Replaces pixels together with their alpha; blending
                                         // would leave the old figure showing through where the
                                         // new frame is transparent.
                                         p.setCompositionMode(QPainter::CompositionMode_Source);
                                         // The rectangle serves as both source and target, so the
                                         // image is laid out like the whole panel and only the
                                         // given part is copied.
                                         p.drawImage(rect.topLeft(), image, rect);
                                     }});
        {
            MascotState s;
            s.setStart(m_clock.now());
            s.setWalking(shown == "walking");
            s.setGhost(shown == "ghost");
            s.setShowsAura(shown == "aura" || shown == "button aura");
            const bool button = shown.startsWith("button");
            FloatingPanel panel(button ? QSize(50, 50) : QSize(182, 238));
            if (button)
                panel.setContentView(new CompanionFormSwitcher(s, [] {}));
            else
                panel.setContentView(new MascotLiveView(s));
            panel.show();
            QVERIFY(QTest::qWaitForWindowExposed(&panel));
            QCoreApplication::processEvents();
            // Switched only once the panel is up, so that the fade falls within the ticks watched
            // below.
            if (shown == "switch")
                s.setShowsAura(true);
            const auto picture = [&] {
                QImage img(panel.size(), QImage::Format_ARGB32_Premultiplied);
                img.fill(Qt::transparent);
                panel.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
                return img;
            };
            // Starts from a full picture, since a frame may bring only the part that changed.
            window = picture();
            int differing = 0;
            for (int i = 0, n = qRound(seconds * 60); i < n; ++i) {
                const QImage before = window;
                // Lets the loop tell a tick that sent no frame from one that did.
                const int putBefore = puts;
                m_clock.advance(1.0 / 60);
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
                // The orb's own pulse keeps to the wall clock: its frames are asked here.
                for (AuraCanvas* orb : panel.findChildren<AuraCanvas*>())
                    if (orb->isVisible() && i % 2 == 0)
                        FloatingPanel::updateFrame(orb, orb->rect());
                // The orb and the button move 30 times a second: between their
                // frames the window keeps the last one.
                if (puts == putBefore)
                    continue;
                const QImage fresh = picture();
                if (window != fresh) {
                    // With this variable set, both pictures are saved there for a look by eye.
                    if (qEnvironmentVariableIsSet("ORVO_RENDER_DIR")) {
                        window.save(qEnvironmentVariable("ORVO_RENDER_DIR") + "/direct_window.png");
                        fresh.save(qEnvironmentVariable("ORVO_RENDER_DIR") + "/direct_fresh.png");
                    }
                    QFAIL(qPrintable(QStringLiteral("tick %1: the window differs from the panel").arg(i)));
                }
                differing += window != before ? 1 : 0;
            }
            // More than 20 changed frames a second: low enough for parts that move 30 times a
            // second, high enough to fail on a picture that has stopped.
            QVERIFY2(differing > seconds * 20, qPrintable(QString::number(differing)));
        }
        FloatingPanel::setFrameSink(std::nullopt);
    }

    void ghostIsFainterThanTheFigure() {
        MascotState s;
        MascotLiveView v(s);
        v.resize(182, 238);
        const QImage figure = render(v);
        s.setGhost(true);
        const QImage ghost = render(v);
        if (qEnvironmentVariableIsSet("ORVO_RENDER_DIR")) {
            figure.save(qEnvironmentVariable("ORVO_RENDER_DIR") + "/live_figure.png");
            ghost.save(qEnvironmentVariable("ORVO_RENDER_DIR") + "/live_ghost.png");
        }
        QVERIFY(opaque(figure) > 5000);
        // The glow spreads the shape, but nothing of the ghost is as solid as the figure.
        int solid = 0;
        for (int y = 0; y < ghost.height(); ++y)
            for (int x = 0; x < ghost.width(); ++x)
                solid += qAlpha(ghost.pixel(x, y)) > 235 ? 1 : 0;
        QCOMPARE(solid, 0);
        // A blank picture would pass the check for solid pixels as well, so the ghost must also
        // cover more than half as many pixels as the figure.
        QVERIFY(opaque(ghost) > opaque(figure) / 2);
    }

    void auraShowsItsOrbLower() {
        MascotState s;
        s.setShowsAura(true);
        MascotLiveView v(s);
        v.resize(182, 238);
        const QImage img = render(v);
        QVERIFY(opaque(img) > 1000);
        // The orb's middle sits 20 points below the view's centre.
        QVERIFY(qAlpha(img.pixel(91, 139)) > 0);
        // Half of 238 is 119, which puts the orb's middle at row 139; row 10, near the top, has to
        // stay empty.
        QCOMPARE(qAlpha(img.pixel(91, 10)), 0);
        if (qEnvironmentVariableIsSet("ORVO_RENDER_DIR"))
            img.save(qEnvironmentVariable("ORVO_RENDER_DIR") + "/live_aura.png");
    }

    void formSwitchFadesUnlessMotionIsReduced() {
        MascotState s;
        MascotLiveView v(s);
        v.resize(182, 238);
        v.show();
        const QPoint cover(91, 110), orb(91, 139);
        const QImage book = render(v);
        s.setShowsAura(true);
        QVERIFY(v.isSwitching());
        // The clock has not moved since the change, so the progress is exactly 0.
        QCOMPARE(v.switchProgress(), 0.0);
        QVERIFY(v.isTicking());
        // Ease in and out: slow at both ends, halfway at half time.
        m_clock.advance(0.025);
        // A tenth of the 0.25 seconds has passed; an even fade would stand at 0.1, so the bound of
        // 0.05 shows the slow start.
        QVERIFY(v.switchProgress() > 0 && v.switchProgress() < 0.05);
        m_clock.advance(0.1);
        // 0.025 + 0.1 = 0.125 seconds, half the duration.
        QVERIFY(qAbs(v.switchProgress() - 0.5) < 0.02);
        const QImage half = render(v);
        // Both forms show, each faded.
        QVERIFY(qAlpha(half.pixel(cover)) > 40 && qAlpha(half.pixel(cover)) < qAlpha(book.pixel(cover)));
        QVERIFY(qAlpha(half.pixel(orb)) > 0);
        if (qEnvironmentVariableIsSet("ORVO_RENDER_DIR"))
            half.save(qEnvironmentVariable("ORVO_RENDER_DIR") + "/live_switch_half.png");
        m_clock.advance(0.15);
        QVERIFY(!v.isSwitching());
        QCOMPARE(qAlpha(render(v).pixel(91, 10)), 0);

        // Back to the book at once under reduced motion.
        s.setReduceMotion(true);
        s.setShowsAura(false);
        QVERIFY(!v.isSwitching());
        // Still and not moving, as reduced motion stays on after the aura has gone.
        QCOMPARE(v.mode(), LiveMode::still);
    }

    void formButtonKeepsItsStartAcrossTheSwitch() {
        MascotState s;
        CompanionFormSwitcher sw(s, [] {});
        sw.resize(50, 50);
        sw.show();
        // Kept as a reference: a switch of form must not set the start anew, and with 3 seconds
        // passing in between, a new one would differ.
        const QDateTime first = sw.button()->start();
        QVERIFY(first.isValid());
        m_clock.advance(3);
        s.setShowsAura(true);
        QCOMPARE(sw.button()->start(), first);
        s.setShowsAura(false);
        QCOMPARE(sw.button()->start(), first);
    }

    void formButtonShowsWhereItLeads() {
        MascotState s;
        int pressed = 0;
        CompanionFormSwitcher sw(s, [&] { ++pressed; });
        sw.resize(50, 50);
        sw.show();
        // The button pictures the form it leads to, so in the book form it holds an orb and in the
        // aura form a book.
        QVERIFY(!sw.button()->showsAura());
        QCOMPARE(sw.button()->toolTip(), QStringLiteral("Zamień w aurę"));
        QVERIFY(sw.button()->findChild<AuraCanvas*>());
        s.setShowsAura(true);
        QVERIFY(sw.button()->showsAura());
        QCOMPARE(sw.button()->toolTip(), QStringLiteral("Zamień w książeczkę"));
        auto* book = sw.button()->findChild<ClosedBookThumbnail*>();
        QVERIFY(book);
        QVERIFY(book->isFollowing());
        s.setReduceMotion(true);
        // Looked up again, since the change may have put a new thumbnail in place of the old one.
        book = sw.button()->findChild<ClosedBookThumbnail*>();
        QVERIFY(!book->isFollowing()); // stands at time 0
        QCOMPARE(book->t(), 0.0);

        // The circle is the hit area: a corner of the square does nothing.
        QWidget* b = sw.button();
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(23, 23));
        QCOMPARE(pressed, 1);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(pressed, 1);
    }
};

QTEST_MAIN(TestLiveView)
#include "tst_liveview.moc"
