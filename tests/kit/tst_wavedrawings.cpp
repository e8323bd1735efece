/*
 * Checks the drawing of a wave that grows from a point into a rippled rectangle, and of layered
 * ocean waves. The geometry tests compare outlines, lines and opacities with formulas written out
 * again here, while the pixel tests render into images and compare those. plainMorph() redraws the
 * morph from its public pieces as a yardstick for the fast drawing, with and without VectorLayer.
 * backdropFrame() and changedOutside() together show that repainting only the moving area gives
 * the same frame as painting it whole. The last tests cover the ocean layers and the widget that
 * animates them.
 */
#include "kit/WaveDrawings.h"

#include "PinnedClock.h"
#include "TestImages.h"
#include "kit/AnimationTime.h"
#include "kit/CanvasPaths.h"
#include "kit/Palette.h"
#include "kit/VectorLayer.h"

#include <QPaintEngine>
#include <QPainter>
#include <QtTest>
#include <cmath>
#include <numbers>

namespace {

// Centre (200, 150) and half-sizes 150 and 100, the numbers the tests below pass to rectRadius()
// and hypot(). Several functions declare their own target, which hides this one.
const QRectF target(50, 50, 300, 200);

double distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The y axis points down, so the angle grows clockwise on screen.
double angleOf(QPointF p, QPointF c) {
    return std::atan2(p.y() - c.y(), p.x() - c.x());
}

QImage morph(double k, double t) {
    // The picture leaves 50 points around the target, room for the round stage and the ripple to
    // reach past it.
    QImage image = TestImages::transparent(QSize(400, 300));
    QPainter painter(&image);
    drawWaveMorph(painter, k, t, target);
    return image;
}

// The morph as its pieces describe it, drawn plainly by Qt's raster engine:
// the water in the whole outline, every line at its full length clipped to
// the whole shape, the rim.
void plainMorph(QPainter& p, double k, double t, const QRectF& target) {
    const double m = WaveMorph::blend(k);
    const QPolygonF outline = WaveMorph::outline(k, t, target);
    const QPainterPath shape = CanvasPaths::closed(outline);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape, WaveMorph::water(target));
    // The clip is meant for the lines only. Were it still set for the rim, which is stroked
    // centred on the outline, the rim would lose its outer half.
    p.save();
    p.setClipPath(shape, Qt::IntersectClip);
    for (int j = 0; j < 7; ++j)
        p.fillPath(CanvasPaths::strokeArea(WaveMorph::line(j, m, t, target), 2.5, false),
                   CanvasPaths::faded(Color::devaCream(), WaveMorph::lineOpacity(j)));
    p.restore();
    // The rim fades as the blend grows: at m = 7/27 its opacity is 0.85 · 20/27, about 0.63, and
    // at m = 1 it is left out.
    if (m < 1)
        p.fillPath(CanvasPaths::strokeArea(outline, 3.0, true),
                   CanvasPaths::faded(Color::devaCream(), 0.85 * (1 - m)));
    p.restore();
}

// A backdrop's frame: the wave grown into its window less an 8-point rim,
// at scale, painted only inside area (window points, none: everywhere) over
// the picture before, as a translucent window repaints: cleared, then drawn.
QImage backdropFrame(QSize size, double scale, double k, double t, const QRegion& area = QRegion(),
                     const QImage& before = QImage()) {
    // A deep copy, so the caller's first frame stays intact for later comparison.
    QImage image =
        before.isNull() ? QImage(size * scale, QImage::Format_ARGB32_Premultiplied) : before.copy();
    image.setDevicePixelRatio(scale);
    // The system clip works in device pixels, while area is in window points.
    const QRegion inPixels = QTransform::fromScale(scale, scale).map(area);
    if (before.isNull())
        image.fill(Qt::transparent);
    else
        image.paintEngine()->setSystemClip(inPixels);
    {
        QPainter p(&image);
        // Source mode makes the transparent fill erase; under SourceOver it would change nothing.
        // With an empty area the loop does not run.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : area)
            p.fillRect(r, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        drawWaveMorph(p, k, t, QRectF(QPointF(0, 0), QSizeF(size)).adjusted(8, 8, -8, -8));
    }
    // The clip belongs to the image's paint engine, not to the painter, so it is removed by hand
    // once the painter's block has closed.
    image.paintEngine()->setSystemClip(QRegion());
    return image;
}

// Device pixels where the two pictures differ at all that lie outside area
// (window points).
qint64 changedOutside(const QImage& a, const QImage& b, const QRegion& area, double scale, QPoint* first) {
    // Both pictures must have the same size and four bytes per pixel, as the rows are read as
    // QRgb. Dividing by scale maps a pixel back to its point: at scale 2, pixels 6 and 7 both
    // belong to point 3. An empty area counts every difference.
    qint64 outside = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (p[x] != q[x] && !area.contains(QPoint(int(x / scale), int(y / scale)))) {
                // Only the first hit in reading order is stored; without one, *first keeps its old
                // value.
                if (outside++ == 0)
                    *first = QPoint(x, y);
            }
    }
    return outside;
}

QImage ocean(int layers, double T) {
    QImage image = TestImages::transparent(QSize(300, 120));
    QPainter painter(&image);
    // Amplitude 5 and speed 1 are the widget's defaults, which lets oceanWidget() compare against
    // this picture.
    drawOceanWaves(painter, QSizeF(300, 120), T, Color::oceanAccent(), layers, 5, 1);
    return image;
}

} // namespace

class TestWaveDrawings : public QObject {
    Q_OBJECT
private slots:
    void stages_data();
    void stages();
    void outlineSize_data();
    void outlineSize();
    void startsAsAPoint();
    void roundStageWobblesAroundItsBlend();
    void endsAsRippledRectangle_data();
    void endsAsRippledRectangle();
    void degenerateTargetStaysFinite_data();
    void degenerateTargetStaysFinite();
    void waveLines_data();
    void waveLines();
    void morphPixels_data();
    void morphPixels();
    void morphRimFadesOut();
    void morphAsItsPiecesSay_data();
    void morphAsItsPiecesSay();
    void repaintingTheMovingArea_data();
    void repaintingTheMovingArea();
    void movingAreaOnceGrownIsTheRimAndTheLines();
    void oceanLayerOutline_data();
    void oceanLayerOutline();
    void oceanOpacity_data();
    void oceanOpacity();
    void oceanPixels();
    void oceanWidget();
};

void TestWaveDrawings::stages_data() {
    QTest::addColumn<double>("k");
    QTest::addColumn<double>("radiusShare"); // of 0.92 · half-diagonal
    QTest::addColumn<double>("blend");
    // The radius shares fit 1 − (1 − k / 0.6)³, so k = 0.3 gives 1 − 0.125 = 0.875. The blends fit
    // 3u² − 2u³ with u = (k − 0.4) / 0.6, held between 0 and 1: k = 0.6 gives u = 1/3 and 1/3 −
    // 2/27 = 7/27. The two stages overlap between 0.4 and 0.6.
    QTest::newRow("start") << 0.0 << 0.0 << 0.0;
    QTest::newRow("half the round stage") << 0.3 << 0.875 << 0.0;
    QTest::newRow("blend begins") << 0.4 << 1 - std::pow(1 / 3.0, 3) << 0.0;
    QTest::newRow("round stage complete") << 0.6 << 1.0 << 7.0 / 27.0;
    QTest::newRow("halfway to the rectangle") << 0.7 << 1.0 << 0.5;
    QTest::newRow("end") << 1.0 << 1.0 << 1.0;
    QTest::newRow("beyond the end") << 1.5 << 1.0 << 1.0;
}

void TestWaveDrawings::stages() {
    QFETCH(double, k);
    QFETCH(double, radiusShare);
    QFETCH(double, blend);
    // About 165.9, more than either half-size of the target, so the full round shape bulges past
    // all four sides.
    const double full = 0.92 * std::hypot(150, 100);
    QVERIFY(std::abs(WaveMorph::roundRadius(k, target) - radiusShare * full) < 1e-9);
    QVERIFY(std::abs(WaveMorph::blend(k) - blend) < 1e-9);
}

void TestWaveDrawings::outlineSize_data() {
    QTest::addColumn<double>("k");
    QTest::addColumn<int>("points");
    QTest::newRow("0") << 0.0 << 181;
    QTest::newRow("0.5") << 0.5 << 181;
    // With u = 0.98 the blend is about 0.9988, and at k = 0.990 about 0.9992. The two rows
    // straddle the threshold at which the outline switches to the finer 721 points.
    QTest::newRow("0.988, blend just below 0.999") << 0.988 << 181;
    QTest::newRow("0.990, blend past 0.999") << 0.990 << 721;
    QTest::newRow("1") << 1.0 << 721;
}

void TestWaveDrawings::outlineSize() {
    QFETCH(double, k);
    QFETCH(int, points);
    const QPolygonF outline = WaveMorph::outline(k, 2.3, target);
    QCOMPARE(outline.size(), points);
    // The last point repeats the first, so the point count is one more than the number of steps. A
    // tiny gap is allowed for rounding in the trigonometry.
    QVERIFY(distance(outline.first(), outline.last()) < 1e-9);
}

void TestWaveDrawings::startsAsAPoint() {
    // With a radius of zero the wobble has to vanish too, and the stroked rim must not leave a
    // dot.
    for (const QPointF& p : WaveMorph::outline(0, 4.2, target))
        QCOMPARE(p, target.center());
    QVERIFY(TestImages::isBlank(morph(0, 4.2)));
}

void TestWaveDrawings::roundStageWobblesAroundItsBlend() {
    // At k = 0.6 the round stage is full size and a quarter bent to the box.
    const double k = 0.6, t = 1.1;
    const double R = WaveMorph::roundRadius(k, target);
    const double m = WaveMorph::blend(k);
    // Here R is about 165.9, so 0.07 · R = 11.6 stays under the cap of 16, and A is 11.6 · 20/27,
    // about 8.6.
    const double A = (1 - m) * std::min(0.07 * R, 16.0);
    double worst = 0;
    for (const QPointF& p : WaveMorph::outline(k, t, target)) {
        // The angle is recovered from the point itself, which works only because the wobble moves
        // points along their radius.
        const double theta = angleOf(p, target.center());
        const double base = R + m * (WaveMorph::rectRadius(theta, 150, 100) - R);
        worst = std::max(worst, std::abs(distance(p, target.center()) - base));
    }
    QVERIFY(worst <= 1.6 * A + 1e-9);
    // The upper bound alone would also pass for a smooth outline; this one demands that the wobble
    // is really there.
    QVERIFY(worst > 0.8 * A);
}

void TestWaveDrawings::endsAsRippledRectangle_data() {
    QTest::addColumn<double>("t");
    QTest::newRow("t 0") << 0.0;
    QTest::newRow("t 3.7") << 3.7;
}

void TestWaveDrawings::endsAsRippledRectangle() {
    QFETCH(double, t);
    double worst = 0;
    for (const QPointF& p : WaveMorph::outline(1, t, target)) {
        const double theta = angleOf(p, target.center());
        worst =
            std::max(worst, std::abs(distance(p, target.center()) - WaveMorph::rectRadius(theta, 150, 100)));
    }
    // At k = 1 a ripple of at most 5.5 points remains around the exact rectangle, and the next
    // check makes sure it has not died out.
    QVERIFY(worst <= 5.5 + 1e-9);
    QVERIFY(worst > 4.5);
}

void TestWaveDrawings::degenerateTargetStaysFinite_data() {
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<double>("k");
    // Zero half-sizes are where a division in the radius formula could yield infinity or NaN, so
    // each row removes one or both dimensions.
    QTest::newRow("no width") << QRectF(100, 50, 0, 120) << 0.7;
    QTest::newRow("no height") << QRectF(30, 80, 200, 0) << 1.0;
    QTest::newRow("a point") << QRectF(60, 60, 0, 0) << 1.0;
}

void TestWaveDrawings::degenerateTargetStaysFinite() {
    QFETCH(QRectF, rect);
    QFETCH(double, k);
    for (const QPointF& p : WaveMorph::outline(k, 0.4, rect))
        QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
    QImage image = TestImages::transparent(QSize(300, 200));
    QPainter painter(&image);
    // No pixel is compared here; the call has to cope with the empty shape and return.
    drawWaveMorph(painter, k, 0.4, rect);
}

void TestWaveDrawings::waveLines_data() {
    QTest::addColumn<int>("j");
    QTest::addColumn<double>("m");
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<double>("opacity");
    // The amplitudes follow 9 · (1 − 0.6m), so m = 0.5 gives 6.3, and the opacities follow 0.32 −
    // 0.03j, so j = 3 gives 0.23.
    QTest::newRow("first, round") << 0 << 0.0 << 9.0 << 0.32;
    QTest::newRow("fourth, half bent") << 3 << 0.5 << 6.3 << 0.23;
    QTest::newRow("last, rectangle") << 6 << 1.0 << 3.6 << 0.14;
}

void TestWaveDrawings::waveLines() {
    QFETCH(int, j);
    QFETCH(double, m);
    QFETCH(double, amplitude);
    QFETCH(double, opacity);
    // Lines start and end one target width beyond its sides, from 50 − 300 to 350 + 300. With
    // 8-point steps that makes 112 steps to 646, hence 113 points.
    const QPolygonF line = WaveMorph::line(j, m, 0.8, target);
    // From x = −250 to the last 8-point step not beyond 650.
    QCOMPARE(line.size(), 113);
    QCOMPARE(line.first().x(), -250.0);
    QCOMPARE(line.last().x(), 646.0);
    const double y = 50 + (0.2 + 0.11 * j) * 200;
    double highest = 0;
    for (const QPointF& p : line)
        highest = std::max(highest, std::abs(p.y() - y));
    // The samples have to come within one per cent of the full swing, so a line that is too flat
    // fails as well as one that is too high.
    QVERIFY(highest <= amplitude + 1e-9 && highest > 0.99 * amplitude);
    QVERIFY(std::abs(WaveMorph::lineOpacity(j) - opacity) < 1e-9);
}

void TestWaveDrawings::morphPixels_data() {
    QTest::addColumn<double>("k");
    QTest::addColumn<QPoint>("where");
    QTest::addColumn<QColor>("expected");
    const auto between = [](double share) {
        const QColor a = Color::oceanMid(), b = Color::oceanDeep();
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * share,
                                a.greenF() + (b.greenF() - a.greenF()) * share,
                                a.blueF() + (b.blueF() - a.blueF()) * share);
    };
    // Water runs from oceanMid at the target's top to oceanDeep at its bottom.
    QTest::newRow("k 1, near the top") << 1.0 << QPoint(200, 60) << between(10.5 / 200);
    QTest::newRow("k 1, near the bottom") << 1.0 << QPoint(200, 240) << between(190.5 / 200);
    QTest::newRow("k 1, above the target") << 1.0 << QPoint(200, 40) << QColor(0, 0, 0, 0);
    QTest::newRow("k 1, left of the target") << 1.0 << QPoint(40, 150) << QColor(0, 0, 0, 0);
    // The round shape reaches about 165 points from the centre before its wobble, which adds at
    // most about 17; this pixel is 190 away.
    QTest::newRow("k 0.5, past the sides") << 0.5 << QPoint(10, 150) << QColor(0, 0, 0, 0);
    QTest::newRow("k 0.5, near the top") << 0.5 << QPoint(200, 60) << between(10.5 / 200);
}

void TestWaveDrawings::morphPixels() {
    QFETCH(double, k);
    QFETCH(QPoint, where);
    QFETCH(QColor, expected);
    const QColor got = morph(k, 0).pixelColor(where);
    QVERIFY2(TestImages::near(got, expected, 6), qPrintable(TestImages::describe(got, expected)));
}

void TestWaveDrawings::morphRimFadesOut() {
    // Just outside the outline's rightmost point the rim is cream while the
    // shape is round, and nothing once it is a rectangle.
    const auto outside = [](double k) {
        const QPointF p = WaveMorph::outline(k, 0, target).first();
        return morph(k, 0).pixelColor(QPoint(int(std::floor(p.x() + 0.5)), int(std::floor(p.y())) - 1));
    };
    const QColor round = outside(0.5);
    // At k = 0.5 the rim's opacity is about 0.79, some 200 of 255 under full cover. The limit of
    // 80 leaves room for a pixel the rim covers only in part.
    QVERIFY2(round.alpha() > 80 && round.red() > 200, qPrintable(round.name(QColor::HexArgb)));
    QCOMPARE(outside(1).alpha(), 0);
}

void TestWaveDrawings::morphAsItsPiecesSay_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("k");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("painter");
    // 3 sizes, 4 stages, 2 times, 2 scales and 3 painter setups make 144 rows.
    for (QSize size : {QSize(540, 720), QSize(340, 230), QSize(336, 134)})
        for (double k : {0.1, 0.5, 0.8, 1.0})
            for (double t : {0.8, 7.5})
                for (double scale : {1.0, 2.0})
                    for (const char* painter : {"plain", "half scale", "off the grid, clipped"})
                        QTest::addRow("%dx%d k=%.1f t=%.1f %gx %s", size.width(), size.height(), k, t, scale,
                                      painter)
                            << size << k << t << scale << QString::fromLatin1(painter);
}

void TestWaveDrawings::morphAsItsPiecesSay() {
    // The fast drawing leaves out what the shape hides: with or without the
    // fast rasterizer it shows what the plain drawing of the pieces shows.
    QFETCH(QSize, size);
    QFETCH(double, k);
    QFETCH(double, t);
    QFETCH(double, scale);
    QFETCH(QString, painter);
    const auto render = [&](bool plain) {
        QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter p(&image);
        QRectF rect = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(6, 6, -6, -6);
        if (painter == QLatin1String("half scale")) {
            // As the corner clock draws it.
            p.scale(0.5, 0.5);
            // Twice the size under a scale of one half fills the same picture: for a width of 340
            // the rectangle runs from 6 to 674, which lands on 3 to 337.
            rect = QRectF(6, 6, 2 * size.width() - 12, 2 * size.height() - 12);
        } else if (painter != QLatin1String("plain")) {
            // The fractional shift puts edges between pixels, and the clip cuts through the shape,
            // so neither whole-pixel positions nor a free canvas can be taken for granted.
            p.translate(0.37, 0.61);
            p.setClipRect(QRectF(20, 10, size.width() - 60, size.height() - 30));
        }
        if (plain)
            plainMorph(p, k, t, rect);
        else
            drawWaveMorph(p, k, t, rect);
        return image;
    };
    const QImage plain = render(true);
    // Two blank pictures would agree perfectly, so the yardstick must contain something first.
    QVERIFY(!TestImages::isBlank(plain));
    const QImage fast = render(false);
    VectorLayer::setBypassed(true);
    const QImage reference = render(false);
    // The bypass is global and has to be off again before the checks, since a failing QVERIFY2
    // returns at once and would leave it on for later tests.
    VectorLayer::setBypassed(false);
    // Without the fast rasterizer both pictures come from the same engine, so each pixel has to
    // agree within 2. The fast one may treat edges differently and is judged by the share of
    // differing pixels instead, at most half a per cent.
    QVERIFY2(TestImages::worstDifference(reference, plain) <= 2,
             qPrintable(QString::number(TestImages::worstDifference(reference, plain))));
    QVERIFY2(TestImages::differingShare(fast, plain) <= 0.005,
             qPrintable(QString::number(100 * TestImages::differingShare(fast, plain)) + " %"));
}

namespace {

void framePairs() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("k0");
    QTest::addColumn<double>("k1");
    QTest::addColumn<double>("t0");
    QTest::addColumn<double>("t1");
    struct Pair {
        double k0, k1, t0, t1;
    };
    // Grown: a frame apart, and far apart; growing: from the point, round,
    // bending, finishing.
    const Pair pairs[] = {{1, 1, 3.0, 3.0 + 1.0 / 60}, {1, 1, 0.7, 12.9},       {1, 1, 5.1, 5.35},
                          {0, 0.05, 0, 0.08},          {0.3, 0.34, 0.48, 0.55}, {0.5, 0.55, 0.8, 0.88},
                          {0.7, 0.74, 1.12, 1.19},     {0.96, 1, 1.54, 1.6}};
    // 3 sizes, 2 scales and 8 pairs make 48 rows.
    for (QSize size : {QSize(540, 720), QSize(1920, 1080), QSize(120, 90)})
        for (double scale : {1.0, 2.0})
            for (const Pair& p : pairs)
                QTest::addRow("%dx%d %gx k %.2f-%.2f t %.2f-%.2f", size.width(), size.height(), scale, p.k0,
                              p.k1, p.t0, p.t1)
                    << size << scale << p.k0 << p.k1 << p.t0 << p.t1;
}

} // namespace

void TestWaveDrawings::repaintingTheMovingArea_data() {
    framePairs();
}

void TestWaveDrawings::repaintingTheMovingArea() {
    // Every pixel that differs between the two frames, or between the first
    // and one halfway, lies in the area; cleared and painted only there over
    // the first frame, the window holds exactly the next frame as painted
    // whole: no seam.
    QFETCH(QSize, size);
    QFETCH(double, scale);
    QFETCH(double, k0);
    QFETCH(double, k1);
    QFETCH(double, t0);
    QFETCH(double, t1);
    // Has to match the 8-point inset in backdropFrame(), or the area would describe another wave
    // than the one painted.
    const QRectF target = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(8, 8, -8, -8);
    // The area is computed from the two stages without any times, so for a given pair of stages it
    // must hold for every t0 and t1.
    const QRegion area = WaveMorph::movingArea(k0, k1, target);
    const QImage first = backdropFrame(size, scale, k0, t0);
    const QImage next = backdropFrame(size, scale, k1, t1);
    QPoint where;
    // Reads where by reference, so it reports the position left by the changedOutside() call just
    // before it.
    const auto at = [&where](qint64 n) {
        return QStringLiteral("%1 pixels, the first at %2, %3").arg(n).arg(where.x()).arg(where.y());
    };
    // A ripple can swing out and back between two frames; the middle frame catches an area fitted
    // to the end positions only.
    const qint64 halfway =
        changedOutside(first, backdropFrame(size, scale, (k0 + k1) / 2, (t0 + t1) / 2), area, scale, &where);
    QVERIFY2(halfway == 0, qPrintable(at(halfway)));
    const qint64 outside = changedOutside(first, next, area, scale, &where);
    QVERIFY2(outside == 0, qPrintable(at(outside)));
    const QImage repainted = backdropFrame(size, scale, k1, t1, area & QRect(QPoint(0, 0), size), first);
    // The empty region means no difference is forgiven, inside the repainted area or outside it.
    const qint64 seams = changedOutside(repainted, next, QRegion(), scale, &where);
    QVERIFY2(seams == 0, qPrintable(at(seams)));
}

void TestWaveDrawings::movingAreaOnceGrownIsTheRimAndTheLines() {
    // Grown, the area is the same at every time and leaves the still water
    // out: the rim reaches a few points in, the lines cross in bands.
    const QRectF target(8, 8, 524, 704);
    const QRegion area = WaveMorph::movingArea(1, 1, target);
    QCOMPARE(WaveMorph::movingArea(1, 1, target), area);
    qint64 pixels = 0;
    // A QRegion's rectangles do not overlap, so their sizes add up to its true area, which must
    // stay under a third of the window.
    for (const QRect& r : area)
        pixels += qint64(r.width()) * r.height();
    QVERIFY2(pixels < 540 * 720 / 3, qPrintable(QString::number(pixels)));
    QVERIFY(area.contains(QPoint(3, 360)) && area.contains(QPoint(270, 10)));
    // Both points lie in still water. The lines nearest the centre rest at about 304 and 381, well
    // away from 360 with a swing of 3.6, and (20, 100) is inside the rim but above the first line
    // at about 149.
    QVERIFY(!area.contains(QPoint(270, 360)) && !area.contains(QPoint(20, 100)));
    // While the wave grows, its inside moves too, so the centre belongs to the area. At k = 0.08
    // the radius is about 141, which keeps the bounds narrower than the window.
    const QRegion growing = WaveMorph::movingArea(0.05, 0.08, target);
    QVERIFY(growing.boundingRect().width() < 540 && growing.contains(QPoint(270, 360)));
}

void TestWaveDrawings::oceanLayerOutline_data() {
    QTest::addColumn<int>("layer");
    QTest::addColumn<double>("baseline");
    // Baselines step down by 0.24 of the height from 0.3. The fourth rests at 122.4, below the
    // bottom edge, so only crests of up to 5 points can show, from 117.4 down.
    QTest::newRow("first") << 0 << 0.3 * 120;
    QTest::newRow("third") << 2 << 0.78 * 120;
    QTest::newRow("fourth, below the bottom") << 3 << 1.02 * 120;
}

void TestWaveDrawings::oceanLayerOutline() {
    QFETCH(int, layer);
    QFETCH(double, baseline);
    const double T = 37.5, amplitude = 5, speed = 1.3;
    const QPolygonF outline = OceanWaveLayers::layer(layer, QSizeF(300, 120), T, amplitude, speed);
    // 61 points along the wave plus the two bottom corners that close the shape, which is why
    // sample j sits at index j + 1.
    QCOMPARE(outline.size(), 63);
    QCOMPARE(outline.first(), QPointF(0, 120));
    QCOMPARE(outline.last(), QPointF(300, 120));
    // Each layer starts 1.7 further on and runs faster: layer 2 has 3.4 + 37.5 · 1.3 · 1.8 =
    // 91.15.
    const double phase = 1.7 * layer + T * speed * (1.1 + 0.35 * layer);
    QVERIFY(std::abs(outline[1].y() - (baseline + amplitude * std::sin(phase))) < 1e-9);
    QCOMPARE(outline[1].x(), 0.0);
    QCOMPARE(outline[61].x(), 300.0);
    // 60 points at x = j · W / 60 on 1.4 wavelengths across the width.
    for (int j = 1; j <= 60; ++j) {
        const double x = outline[j + 1].x();
        QCOMPARE(x, j * 5.0);
        const double y = baseline + amplitude * std::sin(phase + 2 * std::numbers::pi * 1.4 * x / 300);
        QVERIFY(std::abs(outline[j + 1].y() - y) < 1e-9);
    }
}

void TestWaveDrawings::oceanOpacity_data() {
    QTest::addColumn<int>("layer");
    QTest::addColumn<double>("opacity");
    QTest::newRow("0") << 0 << 0.16;
    QTest::newRow("1") << 1 << 0.28;
    QTest::newRow("2") << 2 << 0.40;
    // 0.16 + 0.12 · 7 is exactly 1; the tenth layer would reach 1.24 and is held at 1.
    QTest::newRow("eighth") << 7 << 1.0;
    QTest::newRow("tenth") << 9 << 1.0;
}

void TestWaveDrawings::oceanOpacity() {
    QFETCH(int, layer);
    QFETCH(double, opacity);
    QVERIFY(std::abs(OceanWaveLayers::opacity(layer) - opacity) < 1e-9);
}

void TestWaveDrawings::oceanPixels() {
    QVERIFY(TestImages::isBlank(ocean(0, 12)));
    const QImage three = ocean(3, 12);
    // Above the highest crest nothing; at the bottom the three layers over one another.
    QCOMPARE(three.pixelColor(150, 20).alpha(), 0);
    const QColor bottom = three.pixelColor(150, 119);
    // Stacked layers multiply what they let through: 1 − 0.84 · 0.72 · 0.60 is about 0.64.
    const double cover = 1 - (1 - 0.16) * (1 - 0.28) * (1 - 0.40);
    QColor expected = Color::oceanAccent();
    expected.setAlphaF(float(cover));
    QVERIFY2(TestImages::near(bottom, expected, 6, 3), qPrintable(TestImages::describe(bottom, expected)));
}

void TestWaveDrawings::oceanWidget() {
    PinnedClock pinned(AnimationTime::referenceDate().addSecs(98765).addMSecs(400));
    OceanWaves waves;
    QCOMPARE(waves.color(), Color::oceanAccent());
    QCOMPARE(waves.layers(), 3);
    QCOMPARE(waves.amplitude(), 5.0);
    QCOMPARE(waves.speed(), 1.0);
    waves.resize(300, 120);
    QImage shown = TestImages::transparent(waves.size());
    // DrawChildren without DrawWindowBackground keeps the widget's background out, so the picture
    // can equal the one drawn on a transparent image.
    waves.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    // The widget's time is the seconds since the reference date wrapped at 10000, so 98765.4
    // becomes 8765.4.
    QCOMPARE(shown, ocean(3, std::fmod(98765.4, 10000.0)));

    // Rendering a hidden widget must not start the animation; it runs only between show() and
    // hide().
    QVERIFY(!waves.isAnimating());
    waves.show();
    QVERIFY(waves.isAnimating());
    waves.hide();
    QVERIFY(!waves.isAnimating());
}

QTEST_MAIN(TestWaveDrawings)
#include "tst_wavedrawings.moc"
