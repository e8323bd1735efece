/*
 * Drives the opening's three widgets, SeaView, AuraView and WaveMorphView, with a clock that moves
 * when a test advances it. Rendered frames are compared at chosen times to see whether something
 * moves, and isTicking shows whether a view still asks for frames. Mouse and hover events are sent
 * straight to the aura view, whose callbacks record what it reports. The last test records the
 * regions of real paint events, so it needs an exposed window and a run of the event loop after
 * each step of the clock.
 */
#include "scenes/OpeningViews.h"

#include "PinnedClock.h"
#include "TestSupport.h"
#include "companion/Aura.h"
#include "kit/AnimationTime.h"
#include "kit/WaveDrawings.h"
#include "kit/WaveStyle.h"
#include "platform/Clock.h"
#include "scenes/OpeningStage.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

namespace {

// Paints through paintFrame at a given time instead of through a paint event, so two moments can
// be compared without showing the view or moving its clock.
QImage frameOf(const SeaView& view, double now) {
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    view.paintFrame(p, now);
    return image;
}

// Presses on the aura view at `from`, moves by `by` and lets go, with global
// positions fixed at the start (the view does not move here).
void pressMoveRelease(QWidget& view, QPoint from, QPoint by) {
    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    // A move has no button as its cause, but must list the left one as held to count as part of a
    // drag. The global position is mapped by hand to match the local one.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + by), QPointF(view.mapToGlobal(from + by)),
                     Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, from + by);
}

} // namespace

class TestOpeningViews : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void theSeaTicksOnlyWhileShownAndMoving() {
        ManualClock clock;
        OpeningState state(clock.uptime());
        SeaView view(state, clock);
        view.resize(640, 400);
        QVERIFY(!view.isTicking());
        view.show();
        QVERIFY(view.isTicking());
        view.hide();
        QVERIFY(!view.isTicking());
        // Under reduced motion the sea stands still: no frames at all.
        state.setReduceMotion(true);
        view.show();
        QVERIFY(!view.moves());
        QVERIFY(!view.isTicking());
        // Two times far apart must give identical pixels; a stopped ticker alone would not prove
        // that the drawing ignores the time.
        QCOMPARE(frameOf(view, 1), frameOf(view, 7.5));
        // The street after "Nie" stands still too, at the ollie's top after an orb click.
        state.setMode(StageMode::back(0));
        QVERIFY(!view.isTicking());
        QCOMPARE(frameOf(view, 2), frameOf(view, 9));
        // The view is still shown, so lifting reduced motion has to restart the ticker without
        // another show().
        state.setReduceMotion(false);
        QVERIFY(view.isTicking());
        QVERIFY(frameOf(view, 0.5) != frameOf(view, 0.9));
    }

    void theStreetAloneDrawsNoSea() {
        ManualClock clock;
        OpeningState state(clock.uptime());
        SeaView view(state, clock);
        view.resize(640, 400);
        state.setMode(StageMode::away(0, false));
        // The bottom corners, where the sea would be, stay clear.
        const QImage street = frameOf(view, 2);
        // Both probes lie four pixels above the bottom and close to a side. The sea frame below
        // paints the left one, which shows that the spot is a meaningful choice.
        QCOMPARE(qAlpha(street.pixel(4, 396)), 0);
        QCOMPARE(qAlpha(street.pixel(635, 396)), 0);
        state.setMode(StageMode::sea());
        QVERIFY(qAlpha(frameOf(view, 5).pixel(4, 396)) > 0);
        // Everything a frame paints lies in the band it repaints.
        const QRectF band = view.paintedBounds(5);
        QVERIFY(QRectF(view.rect()).adjusted(-1, -1, 1, 1).contains(band));
    }

    void aPressIsAClickOrADrag_data() {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<int>("taps");
        // Whether a drag was reported as ended, not whether the pointer travelled: a still press
        // inside the disc also ends one, with moved being false.
        QTest::addColumn<bool>("dragged");
        QTest::newRow("still") << QPoint(75, 75) << QPoint(0, 0) << 1 << true;
        QTest::newRow("3 points") << QPoint(75, 75) << QPoint(3, 0) << 1 << true;
        // The first distance above the limit: 3 > 3 is false and leaves a click, 4 > 3 is true and
        // suppresses the tap.
        QTest::newRow("4 points") << QPoint(75, 75) << QPoint(4, 0) << 0 << true;
        QTest::newRow("at the disc's edge") << QPoint(75 + 48, 75) << QPoint(0, 0) << 1 << true;
        // About 100 points from the centre at (75, 75), so the press must start neither a tap nor
        // a drag.
        QTest::newRow("outside the disc") << QPoint(4, 146) << QPoint(0, 0) << 0 << false;
    }
    void aPressIsAClickOrADrag() {
        QFETCH(QPoint, press);
        QFETCH(QPoint, move);
        QFETCH(int, taps);
        QFETCH(bool, dragged);
        ManualClock clock;
        OpeningState state(clock.uptime());
        int tapped = 0;
        QList<bool> ends;
        std::optional<QPointF> first;
        AuraView::Actions actions;
        actions.tap = [&] { ++tapped; };
        // As the director does: moved once the pointer went more than 3 points.
        actions.drag = [&](bool ended, QPointF at) {
            if (!first)
                first = at;
            const QPointF d = at - *first;
            const bool moved = std::hypot(d.x(), d.y()) > 3;
            if (ended)
                ends << moved;
            return moved;
        };
        AuraView view(state, clock, actions);
        view.show();
        pressMoveRelease(view, press, move);
        QCOMPARE(tapped, taps);
        QCOMPARE(!ends.isEmpty(), dragged);
    }

    void hoveringShowsTheButtonsAndGrowsTheOrb() {
        ManualClock clock;
        OpeningState state(clock.uptime());
        QStringList calls;
        AuraView::Actions actions;
        actions.minimize = [&] { calls << QStringLiteral("minimize"); };
        actions.quit = [&] { calls << QStringLiteral("quit"); };
        AuraView view(state, clock, actions);
        view.show();
        QVERIFY(!view.minimizeButton()->isVisible());
        QCOMPARE(view.orb()->radius(), 34.0);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(&view, &enter);
        // The fade runs on the clock, so 0.16 s must bring the light all the way to 1 and the orb
        // from 34 to 38 points.
        clock.advance(0.16);
        QCOMPARE(view.light(), 1.0);
        QCOMPARE(view.orb()->radius(), 38.0);
        QVERIFY(view.minimizeButton()->isVisible() && view.quitButton()->isVisible());
        // In the top right corner, 6 points in.
        QCOMPARE(view.quitButton()->geometry(), QRect(122, 6, 22, 22));
        // 122 − 6 − 22 = 94: the gap between the buttons equals their margin to the view's edge.
        QCOMPARE(view.minimizeButton()->geometry(), QRect(94, 6, 22, 22));
        QCOMPARE(view.minimizeButton()->toolTip(),
                 QStringLiteral("Schowaj aurę (wróci po kliknięciu ikony w zasobniku)"));
        QCOMPARE(view.quitButton()->toolTip(), QStringLiteral("Zakończ Orvolane"));
        QTest::mouseClick(view.minimizeButton(), Qt::LeftButton);
        QTest::mouseClick(view.quitButton(), Qt::LeftButton);
        QCOMPARE(calls, (QStringList{QStringLiteral("minimize"), QStringLiteral("quit")}));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&view, &leave);
        clock.advance(0.16);
        QCOMPARE(view.light(), 0.0);
        QVERIFY(!view.minimizeButton()->isVisible());
    }

    void theWaveKeepsMovingOnceGrown() {
        ManualClock clock;
        const QRectF target(20, 20, 300, 400);
        // Started three seconds ago with a growth time of 1.6, so the wave is already fully grown.
        WaveMorphView view(clock.uptime() - 3, target, 1.6, clock);
        view.resize(340, 440);
        QCOMPARE(view.progressAt(clock.uptime()), 1.0);
        const auto frame = [&view](double now) {
            QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            view.paintFrame(p, now);
            return image;
        };
        QVERIFY(frame(clock.uptime()) != frame(clock.uptime() + 0.5));
        WaveMorphView growing(clock.uptime(), target, 1.6, clock);
        // Halfway through, 0.8 / 1.6 = 0.5; long after the end the progress stays at 1.
        QCOMPARE(growing.progressAt(clock.uptime() + 0.8), 0.5);
        QCOMPARE(growing.progressAt(clock.uptime() + 9), 1.0);
    }

    void theWaveRepaintsOnlyWhatMoves() {
        // Each tick asks for what can move until the tick after next: the
        // whole view first, the outline's box while growing, everything as
        // it finishes, then the rim and the line bands alone.
        struct Recording : WaveMorphView {
            using WaveMorphView::WaveMorphView;
            void paintEvent(QPaintEvent* event) override {
                // The event's region is what the view asked to have repainted; it is noted before
                // the base class paints.
                painted.push_back(event->region());
                WaveMorphView::paintEvent(event);
            }
            std::vector<QRegion> painted;
        };
        PinnedClock pinned(AnimationTime::referenceDate().addSecs(5000));
        ManualClock& clock = pinned.clock;
        const QRectF target(8, 8, 524, 704);
        // The growth starts 0.1 s ahead, about six ticks, so the first regions are taken while the
        // outline is still tiny.
        Recording view(clock.uptime() + 0.1, target, 1.6, clock);
        view.resize(540, 720);
        view.show();
        // Without an exposed window no paint events arrive and the recording would stay empty.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Advancing the clock requests an update, and the event loop delivers it as a paint.
        // Clearing first ties the returned region to this tick; no paint at all gives an empty
        // one.
        const auto tick = [&] {
            view.painted.clear();
            clock.advance(1.0 / 60);
            QCoreApplication::processEvents();
            return view.painted.empty() ? QRegion() : view.painted.back();
        };
        const QRegion whole(view.rect());
        tick();
        QVERIFY(!view.painted.empty());
        const QRegion early = tick();
        QVERIFY(!early.isEmpty() && early.boundingRect().width() < 100);
        // (270, 360) is the middle of the target, 8 + 524 / 2 and 8 + 704 / 2, from which the
        // outline grows.
        QVERIFY(early.contains(QPoint(270, 360)));
        // Growing, the box soon spans the view; once grown, the area is fixed.
        const QRegion grown = WaveMorph::movingArea(1, 1, target) & view.rect();
        QRegion region;
        bool finished = false;
        // Reaching the end still repaints everything, so the loop also waits for a smaller region.
        // Growth ends after about 1.7 s or 102 ticks; the cap of 200 keeps a failure from looping
        // forever.
        for (int i = 0; i < 200 && !(finished && region != whole); ++i) {
            region = tick();
            finished |= view.progressAt(clock.uptime()) >= 1;
        }
        QCOMPARE(region, grown);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(tick(), grown);
        // A resize paints everything again.
        view.painted.clear();
        view.resize(540, 700);
        QCoreApplication::processEvents();
        QVERIFY(!view.painted.empty());
        QCOMPARE(view.painted.front(), QRegion(view.rect()));
        // Computed afresh because grown was clipped to the old height of 720.
        QCOMPARE(tick(), WaveMorph::movingArea(1, 1, target) & view.rect());
    }
};

QTEST_MAIN(TestOpeningViews)
#include "tst_opening_views.moc"
