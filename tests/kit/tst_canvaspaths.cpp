/*
 * Compares the CanvasPaths helpers and VectorLayer with slower or plainer ways to get the same
 * picture. Stroke outlines are held against Qt's own stroker, layered drawing against the same
 * scene with the layer bypassed, and the alpha blur against a simple box blur written here.
 * Comparisons between two rasterizers allow a small difference, while the polygon form and the
 * blur must match exactly. The bypass switch is shared by all layers, so each use sets it just
 * before a layer is made and clears it right after.
 */
#include "kit/CanvasPaths.h"
#include "kit/VectorLayer.h"

#include "TestImages.h"
#include "kit/Palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QWidget>
#include <QtTest>
#include <cmath>
#include <functional>
#include <numbers>

namespace {

using TestImages::worstDifference;

// Gives n + 1 points, the last falling on the first again, with six waves around the ring. The
// radius swings by a tenth either way: for R = 40 it runs from 36 to 44.
QPolygonF wavyRing(QPointF c, double R, int n) {
    QPolygonF points;
    for (int i = 0; i <= n; ++i) {
        const double theta = 2 * std::numbers::pi * i / n;
        const double rho = R + 0.1 * R * std::sin(6 * theta);
        points.append(c + QPointF(rho * std::cos(theta), rho * std::sin(theta)));
    }
    return points;
}

// Steps by 3, so the line can end short of the given limit: from 10 to 150 it has 47 points, the
// last at x = 148.
QPolygonF waveLine(double y0, double from, double to) {
    QPolygonF points;
    for (double x = from; x <= to; x += 3)
        points.append(QPointF(x, y0 + 3 * std::sin(x / 12)));
    return points;
}

using Scene = std::function<void(QPainter&)>;

// A few translucent fills over one another: solid, gradient and clipped.
void scene(QPainter& painter, bool layered) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath ring = CanvasPaths::closed(wavyRing(QPointF(60, 60), 35, 96));
    QPainterPath glow;
    glow.addEllipse(QPointF(60, 60), 54, 54);
    QRadialGradient water(QPointF(60, 60), 38);
    water.setColorAt(0, Color::withOpacity(Color::oceanLight(), 0.9));
    water.setColorAt(1, Color::withOpacity(Color::oceanDeep(), 0.7));
    const QPainterPath line = CanvasPaths::strokeArea(waveLine(58, 10, 110), 1.6, false);
    const QColor cream = Color::withOpacity(Color::devaCream(), 0.6);
    // A bypassed layer is the reference drawing. The switch goes back at once so that layers made
    // later are not affected by it.
    VectorLayer::setBypassed(!layered);
    VectorLayer layer(painter, QRectF(0, 0, 120, 120));
    VectorLayer::setBypassed(false);
    QPainter& p = layer.painter();
    p.fillPath(glow, Color::withOpacity(Color::oceanLight(), 0.18));
    p.fillPath(ring, water);
    p.save();
    // Intersecting keeps a clip that is already set, and the restore takes away just the ring.
    p.setClipPath(ring, Qt::IntersectClip);
    p.fillPath(line, cream);
    p.restore();
}

// The setup runs before the scene, so its transform, clip or opacity is already on the painter
// when the layer is made. The half-transparent background makes the blending with existing pixels
// part of the comparison, not just the shapes.
QImage render(const Scene& setup, bool layered, double pixelRatio = 1) {
    QImage image = TestImages::transparent(QSize(160, 160) * pixelRatio);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(QColor(30, 40, 50, 120));
    QPainter painter(&image);
    setup(painter);
    scene(painter, layered);
    return image;
}

} // namespace

class TestCanvasPaths : public QObject {
    Q_OBJECT
private slots:
    void strokeAreaMatchesStroker_data();
    void strokeAreaMatchesStroker();
    void strokeAreaOfNothing_data();
    void strokeAreaOfNothing();
    // Uses the same rows as the stroker test, so both outline forms are tried on the same points,
    // widths and closed flags.
    void strokePolygonPaintsTheStrokeArea_data() { strokeAreaMatchesStroker_data(); }
    void strokePolygonPaintsTheStrokeArea();
    void layerMatchesPainter_data();
    void layerMatchesPainter();
    void layerInRenderedWidget();
    void otherCompositionGoesStraight();
    void blurAlphaBoxesEachWay_data();
    void blurAlphaBoxesEachWay();
};

void TestCanvasPaths::strokeAreaMatchesStroker_data() {
    QTest::addColumn<QPolygonF>("points");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<double>("width");
    QTest::newRow("wavy ring, last point repeats the first")
        << wavyRing(QPointF(80, 80), 40, 112) << true << 2.0;
    QTest::newRow("thin ring") << wavyRing(QPointF(80, 80), 50, 125) << true << 1.2;
    QTest::newRow("open wave line") << waveLine(80, 10, 150) << false << 1.6;
    QPolygonF corner;
    corner << QPointF(20, 20) << QPointF(140, 20) << QPointF(140, 120) << QPointF(20, 120);
    // Here the closed flag alone has to supply the fourth side, as the last point does not repeat
    // the first; the row after it uses the same corners without that side.
    QTest::newRow("rectangle, closed without repeating") << corner << true << 3.0;
    QTest::newRow("right angle, open") << corner << false << 2.5;
}

// Draws each line twice, once with a pen and once by filling the outline from strokeArea, and
// compares the alpha of the two images.
void TestCanvasPaths::strokeAreaMatchesStroker() {
    QFETCH(QPolygonF, points);
    QFETCH(bool, closed);
    QFETCH(double, width);
    const QColor ink = Color::withOpacity(Color::devaCream(), 0.8);
    QImage stroked = TestImages::transparent(QSize(160, 160));
    QImage filled = stroked;
    {
        QPainter painter(&stroked);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(CanvasPaths::stroke(ink, width));
        painter.drawPath(closed ? CanvasPaths::closed(points) : CanvasPaths::open(points));
    }
    {
        QPainter painter(&filled);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(CanvasPaths::strokeArea(points, width, closed), ink);
    }
    // An empty result would pass the upper limit tested for each pixel below, so it is ruled out
    // first.
    QVERIFY(!TestImages::isBlank(filled));
    // The same area; only where the stroker's pieces overlap at inner joins
    // does Qt count a pixel twice and paint it darker than its coverage.
    double want = 0, got = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x) {
            const int w = qAlpha(stroked.pixel(x, y)), g = qAlpha(filled.pixel(x, y));
            // The filled area may be at most 3 alpha levels above the stroke at any pixel, which
            // catches paint outside the line.
            QVERIFY2(g <= w + 3, qPrintable(QString("%1, %2: %3 over %4").arg(x).arg(y).arg(g).arg(w)));
            want += w;
            got += g;
        }
    // The limit for each pixel says nothing about missing paint, so the total must also exceed 92%
    // of the stroke's; the gap leaves room for the darker overlaps.
    QVERIFY2(got > 0.92 * want, qPrintable(QString("%1 of %2").arg(got).arg(want)));
}

void TestCanvasPaths::strokeAreaOfNothing_data() {
    QTest::addColumn<QPolygonF>("points");
    QTest::newRow("empty") << QPolygonF();
    QTest::newRow("one point") << QPolygonF({QPointF(3, 4)});
    // All 181 points coincide, so no segment has a length or a direction to build an outline from.
    QTest::newRow("one point many times") << QPolygonF(181, QPointF(50, 50));
    // Each point has one coordinate that is not a number or infinite, which must lead to an empty
    // outline as well.
    QTest::newRow("not finite") << QPolygonF({QPointF(qQNaN(), 1), QPointF(2, qInf())});
}

void TestCanvasPaths::strokeAreaOfNothing() {
    QFETCH(QPolygonF, points);
    QVERIFY(CanvasPaths::strokeArea(points, 3, true).isEmpty());
    QVERIFY(CanvasPaths::strokeArea(points, 3, false).isEmpty());
    QVERIFY(CanvasPaths::strokePolygon(points, 3, true).isEmpty());
    QVERIFY(CanvasPaths::strokePolygon(points, 3, false).isEmpty());
}

void TestCanvasPaths::strokePolygonPaintsTheStrokeArea() {
    QFETCH(QPolygonF, points);
    QFETCH(bool, closed);
    QFETCH(double, width);
    const QColor ink = Color::withOpacity(Color::devaCream(), 0.8);
    // Draws one outline with the layer active or bypassed, as a polygon or as a path, so that two
    // images can differ in one choice at a time.
    const auto draw = [&](bool fast, double pixelRatio, bool asPolygon) {
        QImage image = TestImages::transparent(QSize(160, 160) * pixelRatio);
        image.setDevicePixelRatio(pixelRatio);
        QPainter painter(&image);
        // The shift by part of a pixel puts edges between pixel borders, where partial coverage
        // would show a difference in the outlines.
        painter.translate(0.37, -0.21);
        VectorLayer::setBypassed(!fast);
        VectorLayer layer(painter, QRectF(0, 0, 160, 160));
        VectorLayer::setBypassed(false);
        QPainter& p = layer.painter();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // A polygon carries no fill rule of its own, so winding fill is passed with it; a path
        // brings its own rule along.
        if (asPolygon)
            p.drawPolygon(CanvasPaths::strokePolygon(points, width, closed), Qt::WindingFill);
        else
            p.drawPath(CanvasPaths::strokeArea(points, width, closed));
        return image;
    };
    // The same outline, so the same pixels, on either rasterizer.
    for (bool fast : {true, false})
        for (double pixelRatio : {1.0, 2.0}) {
            const QImage area = draw(fast, pixelRatio, false);
            QVERIFY(!TestImages::isBlank(area));
            // Both images come from the same rasterizer, so they must be equal to the last bit,
            // with no tolerance.
            QVERIFY2(draw(fast, pixelRatio, true) == area, fast ? "fast" : "reference");
        }
}

// Each setup changes the state of the outer painter before the layer exists, and the layered
// drawing has to honour that state as direct drawing does.
void TestCanvasPaths::layerMatchesPainter_data() {
    QTest::addColumn<Scene>("setup");
    QTest::addColumn<double>("pixelRatio");
    QTest::newRow("plain") << Scene([](QPainter&) {}) << 1.0;
    QTest::newRow("moved by a fraction") << Scene([](QPainter& p) { p.translate(10.4, 7.7); }) << 1.0;
    QTest::newRow("turned and scaled") << Scene([](QPainter& p) {
        p.translate(80, 10);
        p.rotate(30);
        p.scale(0.9, 1.1);
    }) << 1.0;
    QTest::newRow("clipped") << Scene([](QPainter& p) { p.setClipRect(QRect(20, 30, 70, 50)); }) << 1.0;
    // Qt applies a painter's opacity to each fill separately, so the overlapping fills would come
    // out differently if the finished layer were faded as a whole.
    QTest::newRow("half opacity") << Scene([](QPainter& p) { p.setOpacity(0.5); }) << 1.0;
    QTest::newRow("double density") << Scene([](QPainter& p) { p.translate(5, 5); }) << 2.0;
}

void TestCanvasPaths::layerMatchesPainter() {
    QFETCH(Scene, setup);
    QFETCH(double, pixelRatio);
    const QImage direct = render(setup, false, pixelRatio);
    const QImage layered = render(setup, true, pixelRatio);
    // Allows 3 levels between the two rasterizers and prints the worst difference on failure.
    QVERIFY2(worstDifference(direct, layered) <= 3,
             qPrintable(QString::number(worstDifference(direct, layered))));
}

void TestCanvasPaths::layerInRenderedWidget() {
    // A child rendered with its parent paints at a redirected offset.
    struct Canvas : QWidget {
        bool layered = false;
        using QWidget::QWidget;
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            scene(painter, layered);
        }
    };
    QWidget parent;
    parent.resize(200, 200);
    auto* canvas = new Canvas(&parent);
    canvas->setGeometry(23, 31, 140, 140);
    // Renders the parent with its children but without its background, so the image holds just the
    // scene, moved by the canvas position (23, 31).
    const auto shot = [&](bool layered) {
        canvas->layered = layered;
        QImage image = TestImages::transparent(parent.size());
        parent.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage layered = shot(true);
    QVERIFY(!TestImages::isBlank(layered));
    QVERIFY(worstDifference(shot(false), layered) <= 3);
}

void TestCanvasPaths::otherCompositionGoesStraight() {
    QImage image = TestImages::transparent(QSize(20, 20));
    QPainter painter(&image);
    // The temporary layer is gone at the end of the statement, so the painter is free again before
    // its composition mode changes.
    QVERIFY(VectorLayer(painter, QRectF(0, 0, 20, 20)).isActive());
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    // With a mode other than the default source-over the layer must report itself inactive.
    QVERIFY(!VectorLayer(painter, QRectF(0, 0, 20, 20)).isActive());
}

namespace {

// Three passes each way of a box 2r + 1 wide, edges repeated outwards.
QImage boxBlurred(const QImage& source, int r) {
    const int w = source.width(), h = source.height();
    std::vector<int> v(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v[size_t(y) * size_t(w) + size_t(x)] = source.constScanLine(y)[x];
    // Reads from v and writes to a separate buffer, so pixels already blurred in this pass do not
    // enter the sums of their neighbours.
    const auto pass = [&](bool horizontal) {
        std::vector<int> out(v.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                for (int d = -r; d <= r; ++d) {
                    // Positions beyond the edge take the edge pixel. With r = 1 and a row of 0, 0,
                    // 255, the last pixel adds 0 + 255 + 255 = 510 and becomes 170.
                    const int sx = horizontal ? std::clamp(x + d, 0, w - 1) : x;
                    const int sy = horizontal ? y : std::clamp(y + d, 0, h - 1);
                    sum += v[size_t(sy) * size_t(w) + size_t(sx)];
                }
                // Whole-number division rounds down in each pass, and the tested blur has to do
                // the same to match.
                out[size_t(y) * size_t(w) + size_t(x)] = sum / (2 * r + 1);
            }
        v = std::move(out);
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
    QImage result(w, h, QImage::Format_Alpha8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            result.scanLine(y)[x] = uchar(v[size_t(y) * size_t(w) + size_t(x)]);
    return result;
}

} // namespace

void TestCanvasPaths::blurAlphaBoxesEachWay_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("radius");
    // Widths that are not a multiple of four leave padding after each row.
    QTest::newRow("13 x 7, padded rows") << QSize(13, 7) << 4.0;
    QTest::newRow("64 x 40") << QSize(64, 40) << 8.0;
    // Radius 24 gives a box 25 pixels wide over 5 columns, so most positions it reads are repeated
    // edges.
    QTest::newRow("radius wider than the image") << QSize(5, 30) << 24.0;
    QTest::newRow("one pixel") << QSize(1, 1) << 2.0;
    // Half of 0.4 rounds to 0, which the expected blur raises to a box radius of 1.
    QTest::newRow("smallest radius") << QSize(31, 9) << 0.4;
}

void TestCanvasPaths::blurAlphaBoxesEachWay() {
    QFETCH(QSize, size);
    // An uneven pattern makes swapped axes or shifted rows show up. Pixel (1, 1) gets 37 + 91 + 29
    // = 157.
    const auto pattern = [](int x, int y) { return uchar((x * 37 + y * 91 + (x * y) % 7 * 29) % 256); };
    QFETCH(double, radius);
    QImage image(size, QImage::Format_Alpha8);
    image.fill(0);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.scanLine(y)[x] = pattern(x, y);
    const QImage before = image; // shares the pixels until the blur writes
    // The box radius is half the blur radius, rounded, and at least 1: radius 4 gives 2, a box of
    // 5 pixels.
    const QImage expected = boxBlurred(image, std::max(1, int(std::lround(radius / 2))));
    CanvasPaths::blurAlpha(image, radius);
    // Compares just the width of each row, since the padding bytes after it are not part of the
    // picture.
    for (int y = 0; y < size.height(); ++y)
        QVERIFY2(std::equal(expected.constScanLine(y), expected.constScanLine(y) + size.width(),
                            image.constScanLine(y)),
                 qPrintable(QStringLiteral("row %1 differs").arg(y)));
    // The copy taken before keeps its own pixels.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            QCOMPARE(before.constScanLine(y)[x], pattern(x, y));
}

QTEST_MAIN(TestCanvasPaths)
#include "tst_canvaspaths.moc"
