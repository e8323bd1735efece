/*
 * Checks a bubble that accompanies a floating companion: where the placement function puts it, how
 * the controller behaves as time passes, and what the bubble widget paints. Timed tests move a
 * manual clock by hand, so 45 seconds pass at once and a step can land between two timer ticks.
 * Fixture wires the controller to that clock, to one made-up screen and to a fake click monitor
 * whose handler a test can call. Screen coordinates grow upwards, so a bubble above the companion
 * has the larger y, while the widget paints with y growing downwards.
 */
#include "TestImages.h"
#include "guidance/DevaBubble.h"
#include "guidance/DevaBubbleController.h"
#include "kit/Palette.h"
#include "kit/VectorLayer.h"
#include "kit/WaveStyle.h"
#include "platform/Clock.h"
#include "platform/FloatingPanel.h"
#include "platform/GlobalClickMonitor.h"
#include "platform/ScreenSpace.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>

// Lets the edge travel through the QVariant-based data columns that QFETCH reads back.
Q_DECLARE_METATYPE(BubbleEdge)

namespace {

// A 1512 × 982 screen whose visible frame is (0, 25, 1512, 920).
const ScreenSpace::Screen kScreen{QRectF(0, 0, 1512, 982), QRectF(0, 25, 1512, 920)};
// The expected positions below follow from this and the 376 × 370 bubble: the companion's centre
// lies 91 to the right of its origin and 119 above it.
const QSizeF kCompanion{182, 238};

// Stands in for the platform's outside-press monitor.
struct FakeMonitors {
    // Counts factory calls and never goes down, so a second install shows even after the first
    // monitor is gone.
    int installed = 0;
    int alive = 0;
    // Kept here and not in the monitor, so the call survives the controller destroying the monitor
    // in the middle of a press. It stays set afterwards; only alive tells whether a monitor still
    // exists.
    std::function<void()> press;

    // The returned function captures this, so the fake has to stay in place and outlive the
    // controller using it.
    DevaBubbleController::MonitorFactory factory() {
        return [this](std::function<void()> handler) -> std::unique_ptr<GlobalClickMonitor> {
            ++installed;
            press = std::move(handler);
            return std::make_unique<Monitor>(this);
        };
    }
    struct Monitor : GlobalClickMonitor {
        FakeMonitors* owner;
        explicit Monitor(FakeMonitors* o)
            : owner(o) {
            ++owner->alive;
        }
        ~Monitor() override { --owner->alive; }
    };
};

bool near(const QPointF& a, const QPointF& b, double tolerance = 0.01) {
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

} // namespace

class TestDevaBubble : public QObject {
    Q_OBJECT

    struct Fixture {
        // The controller gets pointers to the clock and the screens, and its monitor points back
        // at monitors, so these have to outlive bubble.
        ManualClock clock;
        ScreenSpace screens{{kScreen}};
        FakeMonitors monitors;
        FloatingPanel* companion = makeFloatingPanel(kCompanion.toSize());
        std::unique_ptr<DevaBubbleController> bubble;

        Fixture() {
            bubble = std::make_unique<DevaBubbleController>(&screens, &clock, monitors.factory());
            // The same spot as the first placement row, so a shown bubble is expected at 320.3,
            // 314 with its tail on the right.
            screens.setOrigin(companion, QPointF(665, 380));
            companion->orderFront();
        }
        // The controller goes before the companion it may still be following. A test that deletes
        // the companion itself must null the pointer, or it would be deleted twice.
        ~Fixture() {
            bubble.reset();
            delete companion;
        }
        QRectF bubbleFrame() const { return screens.frameOf(bubble->panel()); }
    };

private slots:
    void placement_data();
    void placement();
    void fallbackWhenNothingFits();
    void screenForRectangle();
    void showsFollowsAndHidesAfter45Seconds();
    void twoShowsKeepOneOfEach();
    void outsidePressHidesAndRemovesTheMonitor();
    void hiddenAnchorHidesReleasedAnchorDoesNot();
    void showDuringFadeOutStays();
    void levelAboveTheAnchor();
    void tailGeometry();
    void stillPictureIsStable();
    void shadowWithinTolerance_data();
    void shadowWithinTolerance();
    void renderToPng();
};

// The edge names the bubble's side that faces the companion: a bubble to the left has its tail on
// the right. The offset runs from the middle of that side towards the companion's centre, positive
// to the right or downwards, and is limited to keep the tail on the card.
void TestDevaBubble::placement_data() {
    QTest::addColumn<QPointF>("companion");
    QTest::addColumn<QPointF>("origin");
    QTest::addColumn<BubbleEdge>("edge");
    QTest::addColumn<double>("offset");

    // Above, the bubble would start at 380 + 208 = 588 and end at 958, past the visible top at
    // 945. On the left both centres meet at y 499, so the offset is 0.
    QTest::newRow("middle: above too high, left")
        << QPointF(665, 380) << QPointF(320.3, 314) << BubbleEdge::right << 0.0;
    // Centred, the bubble would start at 1381 - 188 = 1193 and run off the right edge, so it stops
    // 8 short of it: 1512 - 8 - 376 = 1128. Its centre is then 1316, and the tail moves by 1381 -
    // 1316 = 65.
    QTest::newRow("bottom right: above")
        << QPointF(1290, 65) << QPointF(1128, 273) << BubbleEdge::bottom << 65.0;
    QTest::newRow("bottom left: above") << QPointF(20, 40) << QPointF(8, 248) << BubbleEdge::bottom << -85.0;
    // The top margin gives y = 945 - 8 - 370 = 567. The companion's centre is 87 above the
    // bubble's, but the offset stops at -80.5, the limit on the vertical sides.
    QTest::newRow("top: left") << QPointF(700, 720) << QPointF(355.3, 567) << BubbleEdge::right << -80.5;
    QTest::newRow("top right: left") << QPointF(1340, 700) << QPointF(993.8, 567) << BubbleEdge::right
                                     << -67.0;
    // The companion's centre at 1531 asks for an offset of 1531 - 1316 = 215, which stops at 140,
    // the limit on the horizontal sides.
    QTest::newRow("off the right edge")
        << QPointF(1440, 300) << QPointF(1128, 508) << BubbleEdge::bottom << 140.0;
    QTest::newRow("below the screen")
        << QPointF(500, -150) << QPointF(403, 76.44) << BubbleEdge::bottom << 0.0;
    QTest::newRow("off the left edge") << QPointF(-120, 400) << QPointF(48.7, 334) << BubbleEdge::left << 0.0;
}

void TestDevaBubble::placement() {
    QFETCH(QPointF, companion);
    QFETCH(QPointF, origin);
    QFETCH(BubbleEdge, edge);
    QFETCH(double, offset);
    const QRectF anchor(companion, kCompanion);
    const auto p = DevaBubbleController::frame(anchor, DevaBubbleController::size, kScreen.visibleFrame);
    QVERIFY2(near(p.rect.topLeft(), origin),
             qPrintable(QStringLiteral("%1, %2").arg(p.rect.x()).arg(p.rect.y())));
    QCOMPARE(p.rect.size(), DevaBubbleController::size);
    QCOMPARE(p.edge, edge);
    // An absolute tolerance, because QCOMPARE's relative comparison of doubles is of no use where
    // 0 is expected.
    QVERIFY2(std::abs(p.tailOffset - offset) < 0.01, qPrintable(QString::number(p.tailOffset)));

    // The self-test's judgement: inside the visible frame, and covering less
    // than a quarter of the companion's visible core.
    QVERIFY(kScreen.visibleFrame.contains(p.rect));
    // Clipped to the visible frame, so only the part of the companion that can be seen counts. At
    // 1440, 300 the core starts at x 1480 and just 32 of its 102 width remain.
    const QRectF core = anchor.adjusted(40, 40, -40, -40).intersected(kScreen.visibleFrame);
    const QRectF covered = core.intersected(p.rect);
    if (!core.isEmpty() && !covered.isEmpty())
        QVERIFY(covered.width() * covered.height() < 0.25 * core.width() * core.height());
}

// Above, the bubble would end at 308 + 370 = 678 on a screen 500 high, and neither side is wide
// enough. The position above is then pushed inside the margin of 8: x from 3 to 8, y from 308 to
// 500 - 8 - 370 = 122. The tail makes up for the shift with 191 - 196 = -5.
void TestDevaBubble::fallbackWhenNothingFits() {
    const QRectF screen(0, 0, 500, 500);
    const auto p = DevaBubbleController::frame(QRectF(QPointF(100, 100), kCompanion),
                                               DevaBubbleController::size, screen);
    QCOMPARE(p.rect.topLeft(), QPointF(8, 122));
    QCOMPARE(p.edge, BubbleEdge::bottom);
    QCOMPARE(p.tailOffset, -5.0);

    // A screen smaller than the bubble: it ends at the room's left and bottom edges.
    const auto tiny = DevaBubbleController::frame(QRectF(QPointF(10, 10), kCompanion),
                                                  DevaBubbleController::size, QRectF(0, 0, 300, 300));
    QCOMPARE(tiny.rect.topLeft(), QPointF(8, 8));
}

// In the overlap case the rectangle at 1450, -200 reaches up to y 38 and covers 62 of the first
// screen's width but 120 of the second's.
void TestDevaBubble::screenForRectangle() {
    const ScreenSpace::Screen right{QRectF(1512, 0, 1000, 800), QRectF(1512, 0, 1000, 760)};
    ScreenSpace two({kScreen, right});
    // The centre decides first.
    QCOMPARE(DevaBubbleController::screen(QRectF(1450, 100, 182, 238), two), right.visibleFrame);
    QCOMPARE(DevaBubbleController::screen(QRectF(1300, 100, 182, 238), two), kScreen.visibleFrame);
    // Centre below both screens: the larger overlap.
    QCOMPARE(DevaBubbleController::screen(QRectF(1450, -200, 182, 238), two), right.visibleFrame);
    // No overlap at all: the first screen.
    QCOMPARE(DevaBubbleController::screen(QRectF(9000, 9000, 10, 10), two), kScreen.visibleFrame);
    // No screen at all: nothing to place on.
    ScreenSpace none(std::vector<ScreenSpace::Screen>{});
    QVERIFY(!DevaBubbleController::screen(QRectF(0, 0, 10, 10), none));
}

// The steps add up around the limit: 0.2 + 0.05 + 0.06 + 44.5 = 44.81 s is still shown, and 0.6 s
// more passes it. Following a moved companion must not restart the hide timer.
void TestDevaBubble::showsFollowsAndHidesAfter45Seconds() {
    Fixture f;
    f.bubble->show(f.companion);
    QVERIFY(f.bubble->isVisible());
    // The fade runs on the manual clock, so the panel already counts as visible but stays
    // transparent until time moves.
    QCOMPARE(f.bubble->panel()->windowOpacity(), 0.0);
    QVERIFY(near(f.bubbleFrame().topLeft(), QPointF(320, 314), 0.5));
    QCOMPARE(f.bubble->layout().edge(), BubbleEdge::right);
    f.clock.advance(0.2);
    QCOMPARE(f.bubble->panel()->windowOpacity(), 1.0);

    // Dragged to the top, it follows within 0.1 s, its tail changing sides.
    f.screens.setOrigin(f.companion, QPointF(1290, 65));
    f.clock.advance(0.05);
    QVERIFY(near(f.bubbleFrame().topLeft(), QPointF(320, 314), 0.5));
    f.clock.advance(0.06);
    QCOMPARE(f.bubbleFrame().topLeft(), QPointF(1128, 273));
    QCOMPARE(f.bubble->layout().edge(), BubbleEdge::bottom);
    QCOMPARE(f.bubble->layout().tailOffset(), 65.0);

    f.clock.advance(44.5);
    QVERIFY(f.bubble->isVisible());
    f.clock.advance(0.6);
    // Following, the timer and the monitor end as the fade-out starts; the panel itself disappears
    // only after it.
    QVERIFY(!f.bubble->isFollowing());
    QVERIFY(!f.bubble->hasHideTimer());
    QCOMPARE(f.monitors.alive, 0);
    f.clock.advance(0.2);
    QVERIFY(!f.bubble->isVisible());
    QCOMPARE(f.clock.pendingTimers(), 0);
}

void TestDevaBubble::twoShowsKeepOneOfEach() {
    Fixture f;
    f.bubble->show(f.companion);
    // Long enough for the first fade-in to end, so the count holds just the timers of a settled
    // bubble.
    f.clock.advance(1);
    const int timers = f.clock.pendingTimers();
    f.bubble->show(f.companion);
    QCOMPARE(f.monitors.installed, 1);
    QCOMPARE(f.monitors.alive, 1);
    QCOMPARE(f.clock.pendingTimers(), timers + 1); // plus the new fade-in
    QCOMPARE(f.bubble->panel()->windowOpacity(), 0.0);
    // The hide timer restarted with the second show.
    f.clock.advance(44.5);
    // This is 45.5 s after the first show but 44.5 s after the second, so a timer that was not
    // restarted would have fired already.
    QVERIFY(f.bubble->hasHideTimer());
    f.clock.advance(0.6);
    QVERIFY(!f.bubble->hasHideTimer());

    // toggle hides a visible bubble and shows a hidden one.
    f.clock.advance(1);
    QVERIFY(!f.bubble->isVisible());
    f.bubble->toggle(f.companion);
    QVERIFY(f.bubble->isVisible());
    // No time has passed since the last toggle: a bubble still at opacity 0 counts as visible, so
    // this one hides it.
    f.bubble->toggle(f.companion);
    f.clock.advance(0.2);
    QVERIFY(!f.bubble->isVisible());
}

void TestDevaBubble::outsidePressHidesAndRemovesTheMonitor() {
    Fixture f;
    f.bubble->show(f.companion);
    f.clock.advance(0.3);
    QVERIFY(f.monitors.press);
    f.monitors.press();
    QCOMPARE(f.monitors.alive, 0);
    f.clock.advance(0.2);
    QVERIFY(!f.bubble->isVisible());

    // The platform refusing the monitor leaves the other ways of hiding.
    ManualClock clock;
    ScreenSpace screens({kScreen});
    FloatingPanel* companion = makeFloatingPanel(kCompanion.toSize());
    companion->orderFront();
    DevaBubbleController refused(&screens, &clock, [](std::function<void()>) { return nullptr; });
    refused.show(companion);
    QVERIFY(!refused.hasOutsideMonitor());
    // 45 s for the hide timer and the rest for the fade-out.
    clock.advance(45.2);
    QVERIFY(!refused.isVisible());
    delete companion;
}

// A hidden companion takes the bubble with it, while a deleted one leaves it up until its own 45
// seconds are over, here 10 + 35.5.
void TestDevaBubble::hiddenAnchorHidesReleasedAnchorDoesNot() {
    Fixture f;
    f.bubble->show(f.companion);
    f.clock.advance(0.3);
    f.companion->hide();
    f.clock.advance(0.1);
    QVERIFY(!f.bubble->isFollowing());
    f.clock.advance(0.2);
    QVERIFY(!f.bubble->isVisible());

    f.companion->orderFront();
    f.bubble->show(f.companion);
    delete f.companion;
    f.companion = nullptr;
    f.clock.advance(10);
    QVERIFY(f.bubble->isVisible());
    f.clock.advance(35.5);
    QVERIFY(!f.bubble->isVisible());
}

// The bubble stays visible during its fade-out, so toggle treats a fading bubble as a shown one,
// and only show brings it back. The last wait outlasts a fade-out, so one that show had failed to
// cancel would have hidden the panel by then.
void TestDevaBubble::showDuringFadeOutStays() {
    Fixture f;
    f.bubble->show(f.companion);
    f.clock.advance(0.3);
    f.bubble->hide();
    f.clock.advance(0.05);
    QVERIFY(f.bubble->isVisible()); // still fading
    // A click on the companion now finds it visible and hides again.
    f.bubble->toggle(f.companion);
    QVERIFY(f.bubble->isVisible());
    f.bubble->show(f.companion);
    f.clock.advance(0.5);
    QVERIFY(f.bubble->isVisible());
    QCOMPARE(f.bubble->panel()->windowOpacity(), 1.0);
    QVERIFY(f.bubble->isFollowing());
}

// An anchor at level 6 gives 7, one above it, while a normal anchor gives 4. The second show has
// to read the level again although the bubble is already up.
void TestDevaBubble::levelAboveTheAnchor() {
    Fixture f;
    f.companion->setLevel(WindowLevel::normal);
    f.bubble->show(f.companion);
    QCOMPARE(f.bubble->panel()->level(), 4);
    f.companion->setLevel(6);
    f.bubble->show(f.companion);
    QCOMPARE(f.bubble->panel()->level(), 7);
}

void TestDevaBubble::tailGeometry() {
    const QRectF c = DevaConditionsBubble::cardRect();
    QCOMPARE(c, QRectF(18, 18, 340, 334));
    const double t = 1.3;
    // The tail tip's sideways sway: 2.5 × sin(2.21) is about 2.01. It is added along the card's
    // edge, to x for a bottom tail and to y for a left one.
    const double w = 2.5 * std::sin(1.7 * t);
    QVERIFY(std::abs(w - 2.01) < 0.005);
    QVERIFY(std::abs(DevaConditionsBubble::bob(t) - 2.48) < 0.005);

    const auto bottom = DevaConditionsBubble::tailPoints(BubbleEdge::bottom, 140, t);
    QCOMPARE(bottom.start, QPointF(c.center().x() + 126, c.bottom() - 8));
    QCOMPARE(bottom.end, QPointF(c.center().x() + 154, c.bottom() - 8));
    QCOMPARE(bottom.tip, QPointF(c.center().x() + 144 + w, c.bottom() + 20));
    // 140 is the largest offset the placement rows expect, and the base still ends 16 before the
    // card's right side: 358 - (188 + 154).
    QVERIFY(c.right() - bottom.end.x() == 16 && c.right() - bottom.start.x() == 44);

    const auto left = DevaConditionsBubble::tailPoints(BubbleEdge::left, 0, t);
    QCOMPARE(left.tip, QPointF(c.left() - 20, c.center().y() + 4 + w));
    const auto top = DevaConditionsBubble::tailPoints(BubbleEdge::top, -10, t);
    QCOMPARE(top.tip.y(), c.top() - 20);
}

void TestDevaBubble::stillPictureIsStable() {
    // The bubble holds a pointer to the layout and reads the edge from it when painting, so the
    // layout is declared first and one change shows in the next render.
    BubbleLayout layout;
    DevaConditionsBubble still(
        &layout, [] {}, false);
    QCOMPARE(still.time(), 1.3);
    QCOMPARE(still.size(), QSize(376, 370));
    auto render = [&] {
        QImage image(still.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        still.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage a = render();
    QCOMPARE(render(), a);

    // Pixels of the tail: under the card in deep ocean, on the left in #3370A0.
    const QRectF c = DevaConditionsBubble::cardRect();
    // The picture is shifted by the bob, about 2.48 at this time, so the sampled pixels move down
    // by the rounded 2: the first one is at 192, 362.
    const int bob = int(std::lround(DevaConditionsBubble::bob(1.3)));
    const QColor under = a.pixelColor(int(c.center().x() + 4), int(c.bottom() + 8 + bob));
    QCOMPARE(under.rgb(), Color::oceanDeep().rgb());
    layout.setEdge(BubbleEdge::left);
    const QImage b = render();
    QCOMPARE(b.pixelColor(int(c.left() - 6), int(c.center().y() + 4 + bob)).rgb(),
             Color::hex(0x3370A0).rgb());
    // The former tail position must have lost its solid fill once the tail is on the left.
    QVERIFY(b.pixelColor(int(c.center().x() + 4), int(c.bottom() + 8 + bob)).alpha() < 128);

    // The close button runs the close action.
    int closed = 0;
    DevaConditionsBubble withClose(
        &layout, [&] { ++closed; }, false);
    withClose.closeButton()->click();
    QCOMPARE(closed, 1);
}

void TestDevaBubble::shadowWithinTolerance_data() {
    QTest::addColumn<BubbleEdge>("edge");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("t");
    // The bob at its lowest, rising, at its highest; the tail on each side.
    const std::pair<BubbleEdge, const char*> edges[] = {{BubbleEdge::bottom, "bottom"},
                                                        {BubbleEdge::top, "top"},
                                                        {BubbleEdge::left, "left"},
                                                        {BubbleEdge::right, "right"}};
    // 4 edges × 2 scales × 4 times make 32 rows.
    for (const auto& [edge, name] : edges)
        for (double scale : {1.0, 2.0})
            for (double t : {0.0, 1.21, 3.6, 7.25})
                QTest::addRow("%s tail, %gx, t %.2f", name, scale, t) << edge << scale << t;
}

// Each frame's shadow is blurred at half the resolution: no channel differs
// by more than 8 from the whole-resolution shadow on more than 0.5 % of the
// pixels.
void TestDevaBubble::shadowWithinTolerance() {
    QFETCH(BubbleEdge, edge);
    QFETCH(double, scale);
    QFETCH(double, t);
    BubbleLayout layout;
    layout.setEdge(edge);
    DevaConditionsBubble bubble(
        &layout, [] {}, false);
    const auto frame = [&] {
        // The image grows with the scale while the painter keeps logical coordinates, so both
        // scales paint the same picture at different resolutions.
        QImage image = TestImages::transparent(bubble.size() * scale);
        image.setDevicePixelRatio(scale);
        QPainter p(&image);
        bubble.paintFrame(p, t);
        return image;
    };
    const QImage fast = frame();
    VectorLayer::setBypassed(true);
    const QImage plain = frame();
    // Switched back before the check, because a failing QVERIFY leaves the function at once and
    // the bypass would stay on for later tests.
    VectorLayer::setBypassed(false);
    // A share from 0 to 1: at scale 1 the limit of 0.005 is about 695 of 139,120 pixels.
    const double share = TestImages::differingShare(fast, plain);
    QVERIFY2(share <= 0.005, qPrintable(QString::number(100 * share) + " %"));
}

// Writes a contact sheet to look at, one bubble for each tail edge. It compares no pixels and
// fails only if the picture can't be saved.
void TestDevaBubble::renderToPng() {
    const QString out = QStringLiteral(ORVO_BINARY_DIR "/shots");
    QDir().mkpath(out);
    // Four bubbles with five gaps of 10, counting both margins: 1504 + 50 = 1554. The last one
    // starts at 10 + 3 × 386 = 1168 and ends at 1544.
    QImage sheet(376 * 4 + 50, 370 + 20, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x2a, 0x2a, 0x2a));
    QPainter p(&sheet);
    const BubbleEdge edges[] = {BubbleEdge::bottom, BubbleEdge::top, BubbleEdge::left, BubbleEdge::right};
    for (int i = 0; i < 4; ++i) {
        BubbleLayout layout;
        layout.setEdge(edges[i]);
        layout.setTailOffset(i == 0 ? 65 : 0);
        DevaConditionsBubble bubble(
            &layout, [] {}, false);
        QImage image(bubble.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        bubble.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        p.drawImage(10 + i * (376 + 10), 10, image);
    }
    // The painter has to finish with the sheet before it is saved.
    p.end();
    QVERIFY(sheet.save(out + QStringLiteral("/deva-bubble.png")));
}

QTEST_MAIN(TestDevaBubble)
#include "tst_devabubble.moc"
