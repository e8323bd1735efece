/*
 * Checks the aura at three levels: the points of its rings and wave lines against their formulas,
 * the pixels of drawn frames, and the widget that takes its time from a clock. Helpers draw into
 * transparent images, so untouched pixels keep alpha 0. The fast drawing is measured against Qt's
 * raster engine by switching VectorLayer's bypass on and off again, a switch the tests of one run
 * share. Widget tests pin the clock first, then compare the widget's frame with a direct drawAura
 * call at the expected time and centre.
 */
#include "companion/Aura.h"

#include "PinnedClock.h"
#include "TestImages.h"
#include "kit/AnimationTime.h"
#include "kit/CanvasPaths.h"
#include "kit/Palette.h"
#include "kit/VectorLayer.h"

#include <QPainter>
#include <QtTest>
#include <cmath>
#include <numbers>

namespace {

// The orb of radius 35 in the middle of a 200 × 200 image. Pixel tests can therefore read
// distances from the centre straight off the coordinates: (150, 100) is 50 to the right.
QImage aura(double t, double alpha) {
    QImage image = TestImages::transparent(QSize(200, 200));
    QPainter painter(&image);
    drawAura(painter, QPointF(100, 100), 35, t, alpha);
    return image;
}

// DrawChildren alone leaves out the window background, which would otherwise fill the transparent
// image and spoil comparisons with a bare drawAura.
QImage widgetFrame(AuraCanvas& canvas) {
    QImage image = TestImages::transparent(canvas.size());
    canvas.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The expected picture for the widget tests, drawn without a widget at full alpha and with the
// radius of 35 that their canvases use.
QImage drawnAt(QSize size, QPointF center, double t) {
    QImage image = TestImages::transparent(size);
    QPainter painter(&image);
    drawAura(painter, center, 35, t, 1);
    return image;
}

// An orb drawn by the fast rasterizer once its kept parts have settled, and
// the same frame by Qt's raster engine, over a background and within a clip
// (none when empty).
std::pair<QImage, QImage> fastAndReference(double radius, QSize size, QPointF center, double t, double scale,
                                           QColor background = Qt::transparent, QRectF clip = QRectF()) {
    // Both pictures come from this one lambda, so they can differ only by the rasterizer. With the
    // device pixel ratio set, centre, radius and clip stay in points at either scale.
    const auto draw = [&] {
        QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(background);
        QPainter painter(&image);
        // An empty rectangle has to skip the call, because setting it as the clip would cut away
        // the whole drawing.
        if (!clip.isEmpty())
            painter.setClipRect(clip);
        drawAura(painter, center, radius, t, 1);
        return image;
    };
    // The first picture is thrown away: it lets the drawing build the parts it keeps, so that the
    // next one is made the way a running view makes it.
    draw();
    const QImage fast = draw();
    // The bypass is global, so it goes back off before returning. Left on, the next call would
    // compare the reference with itself and pass without testing the fast path.
    VectorLayer::setBypassed(true);
    const QImage reference = draw();
    VectorLayer::setBypassed(false);
    return {fast, reference};
}

double distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

// Qt Test runs the private slots in the order declared here and feeds each test from the slot of
// the same name ending in _data, so a renamed test must take its data slot along.
class TestAura : public QObject {
    Q_OBJECT
private slots:
    void ringSegments_data();
    void ringSegments();
    void ringOutline_data();
    void ringOutline();
    void waveLineFollowsCanvasX();
    void center_data();
    void center();
    void pixels_data();
    void pixels();
    void keptOrbMatchesReference_data();
    void keptOrbMatchesReference();
    void keptOrbOverWhatIsThere_data();
    void keptOrbOverWhatIsThere();
    void alphaZeroDrawsNothing();
    void timeNotFiniteDrawsTheGlowOnly_data();
    void timeNotFiniteDrawsTheGlowOnly();
    void invalidRadiusDrawsNothing_data();
    void invalidRadiusDrawsNothing();
    void canvasDrawsClockTime();
    void reducedMotionStandsAtTimeZero();
    void timeWrapsEveryTenThousandSeconds();
    void timerRunsOnlyWhileShownAndMoving();
};

void TestAura::ringSegments_data() {
    QTest::addColumn<double>("radius");
    QTest::addColumn<int>("segments");
    QTest::newRow("small aura body") << 10.5 << 96;
    QTest::newRow("companion body") << 35.0 << 96;
    QTest::newRow("just below 38.8") << 38.79 << 96;
    QTest::newRow("38.8") << 38.8 << 97;
    QTest::newRow("companion outer ring") << 1.28 * 35 << 112;
    QTest::newRow("large") << 100.0 << 250;
    QTest::newRow("not finite") << qInf() << 96;
}

void TestAura::ringSegments() {
    QFETCH(double, radius);
    QFETCH(int, segments);
    QCOMPARE(AuraShape::ringSegments(radius), segments);
}

void TestAura::ringOutline_data() {
    QTest::addColumn<double>("R");
    QTest::addColumn<double>("A");
    QTest::addColumn<double>("k");
    QTest::addColumn<double>("s");
    QTest::addColumn<double>("t");
    QTest::newRow("body at 0") << 35.0 << 3.5 << 6.0 << 3.0 << 0.0;
    QTest::newRow("body at 1.3") << 35.0 << 3.5 << 6.0 << 3.0 << 1.3;
    QTest::newRow("outer ring at 2.7") << 44.8 << 2.8 << 4.0 << -2.0 << 2.7;
    QTest::newRow("large orb late") << 141.0 << 14.1 << 6.0 << 3.0 << 9999.9;
    QTest::newRow("very large, 1500 points") << 600.0 << 60.0 << 6.0 << 3.0 << 4321.0;
}

// Rebuilds each point from the formula. A body of radius 35 has 96 segments for 6 waves, or 16 a
// wave, so the point nearest a crest misses it by at most 11.25°. The cosine of that is 0.9808,
// which is why the extremes are asked to reach 0.98 of the amplitude and not all of it.
void TestAura::ringOutline() {
    QFETCH(double, R);
    QFETCH(double, A);
    QFETCH(double, k);
    QFETCH(double, s);
    QFETCH(double, t);
    const QPointF c(60, 70);
    const int n = AuraShape::ringSegments(R);
    // The same outline every time it is asked for, not only the first.
    for (int call = 0; call < 3; ++call) {
        const QPolygonF ring = AuraShape::ring(c, R, A, k, s, t);
        QCOMPARE(ring.size(), n + 1);
        // The ring closes itself by repeating its first point at θ = 2π. This works only for a
        // whole number of waves k, and rounding leaves a tiny gap, hence the tolerance.
        QVERIFY(distance(ring.first(), ring.last()) < 1e-9);

        // Every point lies on R + A·sin(s·t + k·θ); the waves reach both extremes.
        double lowest = 1e9, highest = -1e9;
        for (int i = 0; i <= n; ++i) {
            const double theta = 2 * std::numbers::pi * i / n;
            const double rho = R + A * std::sin(s * t + k * theta);
            QVERIFY(distance(ring[i], c + QPointF(rho * std::cos(theta), rho * std::sin(theta))) < 1e-9);
            lowest = std::min(lowest, distance(ring[i], c));
            highest = std::max(highest, distance(ring[i], c));
        }
        QVERIFY(lowest >= R - A - 1e-9 && lowest < R - 0.98 * A);
        QVERIFY(highest <= R + A + 1e-9 && highest > R + 0.98 * A);
    }
}

void TestAura::waveLineFollowsCanvasX() {
    const double r = 35, t = 0.9;
    for (int i = 0; i < 3; ++i) {
        // The line reaches 1.2 radii to either side: 1.2 × 35 = 42, so 84 points in steps of 3
        // make 28 steps and 29 points.
        const QPolygonF line = AuraShape::waveLine(QPointF(50, 80), r, i, t);
        // From x = c.x − 42 to c.x + 42 in steps of 3.
        QCOMPARE(line.size(), 29);
        QCOMPARE(line.first().x(), 50 - 42.0);
        QCOMPARE(line.last().x(), 50 + 42.0);
        const double y = 80 - 0.35 * r + i * 0.35 * r;
        for (const QPointF& p : line)
            QVERIFY(std::abs(p.y() - (y + 0.08 * r * std::sin((2.2 + 0.5 * i) * t + p.x() / (0.35 * r)))) <
                    1e-9);
    }
    // A long line late in the clock's cycle stays on the sine to its end.
    const QPolygonF large = AuraShape::waveLine(QPointF(235, 235), 141, 2, 9999.9);
    // Here the width is 2 × 1.2 × 141 = 338.4, which holds 112 whole steps of 3 and so 113 points;
    // the line ends a little short of its full reach.
    QCOMPARE(large.size(), 113);
    for (const QPointF& p : large)
        QVERIFY(std::abs(p.y() - (235 + 0.35 * 141 +
                                  0.08 * 141 * std::sin(3.2 * 9999.9 + p.x() / (0.35 * 141)))) < 1e-9);
    // The same canvas x keeps its height when the orb moves sideways by a step.
    const QPolygonF here = AuraShape::waveLine(QPointF(50, 80), r, 1, t);
    // Moving the centre by 3 shifts the points by exactly one step: the moved line starts at 53 −
    // 42 = 11, where the other has its second point. The last check covers radius 0, where x /
    // (0.35 · r) would divide by zero.
    const QPolygonF moved = AuraShape::waveLine(QPointF(53, 80), r, 1, t);
    QCOMPARE(moved[0].x(), here[1].x());
    QCOMPARE(moved[0].y(), here[1].y());
    QVERIFY(AuraShape::waveLine(QPointF(0, 0), 0, 0, t).isEmpty());
}

void TestAura::center_data() {
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("expectedY");
    // A 116 × 149 frame, float amplitude 4.
    QTest::newRow("time zero") << 0.0 << 0.0 << 74.5;
    QTest::newRow("time zero, moved down") << 0.0 << 8.0 << 82.5;
    QTest::newRow("lowest") << std::numbers::pi / 3 << 0.0 << 78.5;
    QTest::newRow("highest") << std::numbers::pi << 0.0 << 70.5;
}

// The expected heights fit half the frame height plus the offset plus 4 · sin(1.5 · t), with y
// growing downwards. At π/3 the sine is 1 and gives 74.5 + 4 = 78.5, the lowest place; at π it is
// −1 and gives 70.5.
void TestAura::center() {
    QFETCH(double, t);
    QFETCH(double, offset);
    QFETCH(double, expectedY);
    const QPointF c = AuraShape::center(QSizeF(116, 149), offset, 4, t);
    QCOMPARE(c.x(), 58.0);
    QVERIFY(std::abs(c.y() - expectedY) < 1e-9);
}

void TestAura::pixels_data() {
    QTest::addColumn<double>("alpha");
    QTest::addColumn<QPoint>("where");
    QTest::addColumn<QColor>("expected");
    // Orb of radius 35 at (100, 100), time 0. The glow reaches 54.25 out,
    // the body's rim runs at 35 on the horizontal axis, the outer ring at 44.8.
    const QColor light = Color::oceanLight();
    // 50 out lies beyond the outer ring's 44.8 and inside the glow's 54.25, so nothing but the
    // glow colours this pixel. The point at 156 is 56 out and must stay empty.
    QTest::newRow("glow only") << 1.0 << QPoint(150, 100) << Color::withOpacity(light, 0.18);
    QTest::newRow("glow at half alpha") << 0.5 << QPoint(150, 100) << Color::withOpacity(light, 0.09);
    QTest::newRow("outside the glow") << 1.0 << QPoint(156, 100) << QColor(0, 0, 0, 0);
    QTest::newRow("corner") << 1.0 << QPoint(0, 0) << QColor(0, 0, 0, 0);
    // Centre, just above the middle wave line: light water over the glow.
    QColor core = light;
    // Two layers of the same colour change only the opacity: 0.18 under 0.9 leaves 0.82 × 0.1 =
    // 0.082 uncovered, so the alpha is 0.918.
    core.setAlphaF(1 - (1 - 0.18f) * (1 - 0.9f));
    QTest::newRow("body centre") << 1.0 << QPoint(100, 100) << core;
}

void TestAura::pixels() {
    QFETCH(double, alpha);
    QFETCH(QPoint, where);
    QFETCH(QColor, expected);
    const QColor got = aura(0, alpha).pixelColor(where);
    QVERIFY2(TestImages::near(got, expected), qPrintable(TestImages::describe(got, expected)));
}

// The orb as a running view draws it, from the parts it keeps, against Qt's
// raster engine: the companion's aura and the form button's, at both scales,
// at phases and centres a fraction of a pixel apart.
void TestAura::keptOrbMatchesReference_data() {
    QTest::addColumn<double>("radius");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("scale");
    // Each orb gets 2 scales × 11 times = 22 rows. The offset is derived from the time, so that
    // the centre falls on varied fractions of a pixel: t = 0.61 moves it by about 0.23 and 0.32
    // points.
    const auto rows = [](const char* orb, double radius, QSize size) {
        for (double scale : {1.0, 2.0})
            // At π/3 the body's waves peak on the diagonals.
            for (double t : {0.0, 0.61, std::numbers::pi / 3, 1.37, 2.05, 3.3, 4.36, 5.9, 7.77, 12.8, 777.7})
                QTest::addRow("%s t=%.2f %gx", orb, t, scale)
                    << radius << size << QPointF(0.37 * std::fmod(t, 1.0), 0.53 * std::fmod(t, 1.9)) << t
                    << scale;
    };
    rows("aura form", 35, {116, 149});
    rows("form button", 10.5, {34, 36});
}

void TestAura::keptOrbMatchesReference() {
    QFETCH(double, radius);
    QFETCH(QSize, size);
    QFETCH(QPointF, offset);
    QFETCH(double, t);
    QFETCH(double, scale);
    const QPointF center = QPointF(size.width() / 2.0, size.height() / 2.0) + offset;
    // The two limits catch different faults: the share bounds how many pixels may differ, the
    // worst difference how far a single one may stray.
    const auto [fast, reference] = fastAndReference(radius, size, center, t, scale);
    // Within the tolerance of every fast drawing, and here no pixel off by more than 8 at all.
    QVERIFY(TestImages::differingShare(fast, reference) <= 0.005);
    QVERIFY2(TestImages::worstDifference(fast, reference) <= 8,
             qPrintable(QString::number(TestImages::worstDifference(fast, reference))));
}

// The kept orb over pixels already drawn, opaque and translucent, and within
// a clip, as the reference draws it there.
void TestAura::keptOrbOverWhatIsThere_data() {
    QTest::addColumn<double>("radius");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QRectF>("clip");
    QTest::addColumn<double>("scale");
    for (double scale : {1.0, 2.0}) {
        QTest::addRow("aura form over dark %gx", scale)
            << 35.0 << QSize(116, 149) << QColor(20, 30, 60) << QRectF() << scale;
        QTest::addRow("aura form over translucent red %gx", scale)
            << 35.0 << QSize(116, 149) << QColor(200, 40, 20, 120) << QRectF() << scale;
        // The clip's left edge at 20.5 cuts through the middle of a pixel at 1x but falls on the
        // whole pixel 41 at 2x, so both a soft and a sharp edge are compared.
        QTest::addRow("aura form clipped %gx", scale)
            << 35.0 << QSize(116, 149) << QColor(Qt::transparent) << QRectF(20.5, 10, 60, 90) << scale;
        QTest::addRow("form button over dark %gx", scale)
            << 10.5 << QSize(34, 36) << QColor(20, 30, 60) << QRectF() << scale;
    }
}

void TestAura::keptOrbOverWhatIsThere() {
    QFETCH(double, radius);
    QFETCH(QSize, size);
    QFETCH(QColor, background);
    QFETCH(QRectF, clip);
    QFETCH(double, scale);
    // Two times for each row, with centres that move along: t = 5.2 shifts the orb by 1.56 to the
    // right and 0.52 up.
    for (double t : {0.37, 5.2}) {
        const QPointF center(size.width() / 2.0 + 0.3 * t, size.height() / 2.0 - 0.1 * t);
        const auto [fast, reference] = fastAndReference(radius, size, center, t, scale, background, clip);
        QVERIFY(TestImages::differingShare(fast, reference) <= 0.005);
        QVERIFY2(TestImages::worstDifference(fast, reference) <= 8,
                 qPrintable(QString::number(TestImages::worstDifference(fast, reference))));
    }
}

void TestAura::alphaZeroDrawsNothing() {
    QVERIFY(TestImages::isBlank(aura(1.7, 0)));
    // Guards the check before it, which would also pass if the helper never drew at all.
    QVERIFY(!TestImages::isBlank(aura(1.7, 1)));
    // The rim at alpha 1: cream over the body's edge.
    const QColor rim = aura(0, 1).pixelColor(134, 100);
    QVERIFY2(rim.alpha() > 230 && rim.red() > 200 && rim.red() > rim.blue(),
             qPrintable(rim.name(QColor::HexArgb)));
}

void TestAura::timeNotFiniteDrawsTheGlowOnly_data() {
    QTest::addColumn<double>("t");
    QTest::newRow("nan") << qQNaN();
    QTest::newRow("infinite") << qInf();
}

void TestAura::timeNotFiniteDrawsTheGlowOnly() {
    QFETCH(double, t);
    // After frames of the same radius, as a running view draws them.
    aura(0.5, 1);
    // The frames drawn just before matter: an outline kept from them must not turn up again when
    // the time gives no outline of its own.
    aura(0.6, 1);
    const QImage image = aura(t, 1);
    const QColor glow = CanvasPaths::faded(Color::oceanLight(), 0.18);
    // The glow alone has an alpha of about 0.18 × 255 = 46, while a body over it would bring the
    // centre to about 234. The equal pixel 40 to the right shows the glow is flat there.
    QVERIFY(std::abs(qAlpha(image.pixel(100, 100)) - glow.alpha()) <= 1);
    QCOMPARE(image.pixel(100, 100), image.pixel(100 + 40, 100));
}

// Not a number needs its own row, since each ordered comparison with it is false and a plain test
// for radius <= 0 would let it through.
void TestAura::invalidRadiusDrawsNothing_data() {
    QTest::addColumn<double>("radius");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -5.0;
    QTest::newRow("infinite") << qInf();
    QTest::newRow("not a number") << qQNaN();
}

void TestAura::invalidRadiusDrawsNothing() {
    QFETCH(double, radius);
    QImage image = TestImages::transparent(QSize(200, 200));
    QPainter painter(&image);
    drawAura(painter, QPointF(100, 100), radius, 0, 1);
    painter.end();
    QVERIFY(TestImages::isBlank(image));
}

void TestAura::canvasDrawsClockTime() {
    PinnedClock pinned(AnimationTime::referenceDate().addSecs(123456).addMSecs(250));
    AuraCanvas canvas(35, false);
    canvas.resize(116, 149);
    // 123456.25 leaves 3456.25 after whole cycles of 10000 seconds. The widget must then match a
    // direct drawing at that time, centred with its default offset of 0 and amplitude of 4.
    const double t = std::fmod(123456.25, 10000.0);
    QCOMPARE(canvas.frameTime(), t);
    QCOMPARE(widgetFrame(canvas), drawnAt(canvas.size(), AuraShape::center(QSizeF(116, 149), 0, 4, t), t));
}

void TestAura::reducedMotionStandsAtTimeZero() {
    PinnedClock pinned(AnimationTime::referenceDate().addSecs(4321));
    ManualClock& clock = pinned.clock;
    AuraCanvas canvas(35, true, 8, 4);
    canvas.resize(116, 149);
    QCOMPARE(canvas.frameTime(), 0.0);
    // With motion reduced the time is 0 and the floating adds nothing, so the centre is half of
    // 149 plus the offset of 8, or 82.5.
    const QImage still = drawnAt(canvas.size(), QPointF(58, 74.5 + 8), 0);
    QCOMPARE(widgetFrame(canvas), still);
    // The clock is run on and its date is set later as well, so a canvas that still followed
    // either would draw a different frame.
    clock.advance(2.5);
    clock.setNow(clock.now().addMSecs(2500));
    QCOMPARE(widgetFrame(canvas), still);

    canvas.setReduceMotion(false);
    QVERIFY(widgetFrame(canvas) != still);
}

void TestAura::timeWrapsEveryTenThousandSeconds() {
    // 30000 seconds are three whole cycles, so the animation time is exactly 0, and 40000 seconds
    // later on must give the very same picture.
    PinnedClock pinned(AnimationTime::referenceDate().addSecs(30000));
    ManualClock& clock = pinned.clock;
    AuraCanvas canvas(35, false);
    canvas.resize(116, 149);
    QCOMPARE(canvas.frameTime(), 0.0);
    const QImage atWrap = widgetFrame(canvas);
    QCOMPARE(atWrap, drawnAt(canvas.size(), QPointF(58, 74.5), 0));
    clock.setNow(clock.now().addMSecs(1700));
    QCOMPARE(canvas.frameTime(), 1.7);
    clock.setNow(AnimationTime::referenceDate().addSecs(40000));
    QCOMPARE(widgetFrame(canvas), atWrap);
}

// Takes the timer through both of its conditions, visible and not reduced, changing one at a time,
// so that each alone is seen to stop it.
void TestAura::timerRunsOnlyWhileShownAndMoving() {
    AuraCanvas canvas(10.5, false, 0, 1);
    canvas.resize(40, 40);
    QVERIFY(!canvas.isAnimating());
    canvas.show();
    QVERIFY(canvas.isAnimating());
    canvas.setReduceMotion(true);
    QVERIFY(!canvas.isAnimating());
    canvas.setReduceMotion(false);
    QVERIFY(canvas.isAnimating());
    canvas.hide();
    QVERIFY(!canvas.isAnimating());

    // A child hidden with its window stops too, and starts again with it.
    QWidget window;
    // The child is made before the window is shown, because Qt shows existing children along with
    // their parent but not ones added later. It gets no show or hide call of its own.
    auto* child = new AuraCanvas(35, false, 0, 4, &window);
    window.show();
    QVERIFY(child->isAnimating());
    window.hide();
    QVERIFY(!child->isAnimating());
    window.show();
    QVERIFY(child->isAnimating());
}

QTEST_MAIN(TestAura)
#include "tst_aura.moc"
