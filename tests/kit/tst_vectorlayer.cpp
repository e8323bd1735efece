/*
 * Draws small scenes through a VectorLayer's painter, once with the layer bypassed and once with
 * it in use, and compares the images by their largest channel difference, or pixel for pixel where
 * exactness is expected. Most tests come as a pair: a _data function that builds rows of drawing
 * callbacks, and a test that fetches one row and runs it at device pixel ratios 1 and 2. The
 * bypass is a static switch on VectorLayer, so it outlives a single drawing. It must be off again
 * before a check can return early, or later images would be made by the wrong path.
 */
#include "TestImages.h"
#include "kit/VectorLayer.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <QtTest>
#include <cmath>
#include <functional>
#include <numbers>

// The fast rasterizer against Qt's raster engine, drawing for drawing: the
// same calls on a VectorLayer's painter with the layer bypassed and in use.
class TestVectorLayer : public QObject {
    Q_OBJECT

    using Draw = std::function<void(QPainter&)>;

    // Coordinates in the callbacks are logical: a 60 by 50 scene at scale 2 gets a 120 by 100
    // pixel image whose device pixel ratio maps the drawing onto it. The image starts transparent,
    // so alpha is compared as well as colour.
    static QImage render(QSize size, double scale, const Draw& draw, const Draw& setup = {}) {
        QImage img(size * scale, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(scale);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The setup has to run before the layer exists, so that the layer is built on a painter
        // that already has its clip, transform or opacity. The draw callback gets the layer's
        // painter afterwards. On leaving, the layer is destroyed before the painter it was built
        // on, being declared after it.
        if (setup)
            setup(p);
        VectorLayer layer(p, QRectF(QPointF(0, 0), QSizeF(size)));
        draw(layer.painter());
        return img;
    }

    static int worst(const QImage& a, const QImage& b) { return TestImages::worstDifference(a, b); }

    // The same render with the switch on. The switch is set to off afterwards, not back to its
    // earlier value, so a caller must not count on a bypass of its own lasting past this call.
    static QImage reference(QSize size, double scale, const Draw& draw, const Draw& setup = {}) {
        VectorLayer::setBypassed(true);
        QImage img = render(size, scale, draw, setup);
        VectorLayer::setBypassed(false);
        return img;
    }

    // Text and an aliased fill, which the layer leaves to Qt.
    static void drawnByQt(QPainter& p) {
        // A size in pixels keeps the text independent of the screen's resolution.
        QFont f = p.font();
        f.setPixelSize(14);
        p.setFont(f);
        p.setPen(QColor(30, 90, 30));
        p.drawText(QPointF(6, 20), QStringLiteral("Ąść żółw"));
        // The hint stays off when this returns, as nothing saves the painter. Drawing added after
        // a call to this would be aliased too.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRectF(10, 30, 40, 15), QColor(200, 30, 30, 160));
    }

private slots:
    // Qt Test calls this after every test function and data row, also after one that failed, so a
    // bypass left on can't leak into the next.
    void cleanup() { VectorLayer::setBypassed(false); }

    // The callbacks are plain values stored in the rows and run later by the test, after this
    // function has returned. None may hold a reference to a local of this function. They all draw
    // for a canvas of 60 by 50.
    void drawsAsQtDoes_data() {
        QTest::addColumn<Draw>("draw");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("tolerance");

        // Every side falls inside a pixel. At 1x the left edge at 10.3 covers 0.7 of column 10 and
        // the top at 7.25 covers 0.75 of row 7, so the corner pixel is covered by 0.7 * 0.75 =
        // 0.525.
        const Draw rect = [](QPainter& p) {
            p.fillRect(QRectF(10.3, 7.25, 30.6, 20.1), QColor(200, 40, 60));
        };
        // Without Qt::NoPen the default pen would add an outline and the row would no longer test
        // a fill by itself.
        const Draw triangle = [](QPainter& p) {
            const QPointF t[] = {{5.2, 5.7}, {50.4, 12.1}, {12.3, 43.8}};
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(20, 90, 160, 180));
            p.drawPolygon(t, 3);
        };
        const Draw ellipses = [](QPainter& p) {
            QPainterPath path;
            path.addEllipse(QRectF(5.5, 5.25, 40, 28));
            path.addEllipse(QRectF(20, 12, 30, 30)); // overlapping: odd-even leaves a hole
            p.fillPath(path, QColor(10, 10, 10));
        };
        // The same two ellipses run in the same direction, so their overlap has a winding number
        // of 2 and is filled. At alpha 128 the overlap would come out darker if it were blended
        // once per ellipse.
        const Draw winding = [](QPainter& p) {
            QPainterPath path;
            path.setFillRule(Qt::WindingFill);
            path.addEllipse(QRectF(5.5, 5.25, 40, 28));
            path.addEllipse(QRectF(20, 12, 30, 30));
            p.fillPath(path, QColor(10, 120, 10, 128));
        };
        // The rectangle is centred on the origin, so after the translation it turns about (30, 25)
        // and its straight sides become slanted ones.
        const Draw rotated = [](QPainter& p) {
            p.translate(30, 25);
            p.rotate(17.5);
            QPainterPath path;
            path.addRoundedRect(QRectF(-18, -12, 36, 24), 6, 6);
            p.fillPath(path, QColor(240, 200, 120));
        };
        // The two fills see different clips. The first band is cut by the ellipse alone; the
        // second also by a rectangle whose left side at 20.5 halves a pixel at 1x. The rectangle's
        // right side at 50.5 lies past the ellipse's at 48, so on that side the ellipse still
        // decides.
        const Draw clipped = [](QPainter& p) {
            QPainterPath clip;
            clip.addEllipse(QRectF(8, 6, 40, 36));
            p.setClipPath(clip);
            p.fillRect(QRectF(0, 18.5, 60, 9), QColor(250, 250, 230, 150));
            p.setClipRect(QRectF(20.5, 0, 30, 50), Qt::IntersectClip);
            p.fillRect(QRectF(0, 30, 60, 6), QColor(30, 30, 230));
        };
        // The gradient runs from y 4 to y 46, exactly the ellipse's top and bottom, so the whole
        // ramp is used. The second stop is translucent, so alpha is interpolated along with the
        // colour.
        const Draw linear = [](QPainter& p) {
            QLinearGradient g(QPointF(0, 4), QPointF(0, 46));
            g.setColorAt(0, QColor(20, 80, 140));
            g.setColorAt(1, QColor(10, 30, 60, 200));
            QPainterPath path;
            path.addEllipse(QRectF(4, 4, 52, 42));
            p.fillPath(path, g);
        };
        // The colour changes along both x and y, and alpha falls to 100 at the middle stop before
        // it rises again.
        const Draw diagonal = [](QPainter& p) {
            QLinearGradient g(QPointF(0, 0), QPointF(60, 50));
            g.setColorAt(0, Qt::red);
            g.setColorAt(0.5, QColor(0, 255, 0, 100));
            g.setColorAt(1, Qt::blue);
            p.fillRect(QRectF(2, 2, 56, 46), g);
        };
        // The ellipse's radii of 21 and 19 stay inside the gradient's 22, so the last stop is
        // approached but the padding beyond it isn't reached.
        const Draw radial = [](QPainter& p) {
            QRadialGradient g(QPointF(30, 25), 22);
            g.setColorAt(0, QColor(180, 220, 250, 230));
            g.setColorAt(0.5, QColor(60, 120, 200, 204));
            g.setColorAt(1, QColor(20, 40, 90, 178));
            QPainterPath path;
            path.addEllipse(QPointF(30, 25), 21, 19);
            p.fillPath(path, g);
        };
        // Opacity changes between the two fills, so it has to apply to the second alone. That one
        // overlaps the first from (15.5, 12.5) to (45, 35), where the blend shows both colours.
        const Draw faded = [](QPainter& p) {
            p.fillRect(QRectF(5, 5, 40, 30), QColor(200, 100, 0));
            p.setOpacity(0.4);
            p.fillRect(QRectF(15.5, 12.5, 40, 30), QColor(0, 100, 200));
        };
        // Source mode replaces what is under the ellipse instead of blending with it. Along its
        // rim, pixels are partly covered and must keep a share of the first colour.
        const Draw source = [](QPainter& p) {
            p.fillRect(QRectF(5, 5, 40, 30), QColor(200, 100, 0));
            p.setCompositionMode(QPainter::CompositionMode_Source);
            QPainterPath path;
            path.addEllipse(QRectF(15.3, 10.7, 30, 25));
            p.fillPath(path, QColor(0, 100, 200));
        };
        // Rows whose edges end mid-pixel across wide runs, over a ground.
        const Draw sourceEdges = [](QPainter& p) {
            // A translucent ground makes the replacement show in alpha too: 200 outside, 160
            // inside. At 1x the top edge at 7.3 leaves row 7 covered by 0.7, and the bottom edge
            // at 27.75 leaves row 27 covered by 0.75, over a run of about 51 pixels.
            p.fillRect(QRectF(0, 0, 60, 50), QColor(40, 160, 90, 200));
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(QRectF(3.5, 7.3, 51, 20.45), QColor(230, 120, 20, 160));
        };
        // Edges crossing many pixels in one row, and three shapes over one
        // another by the odd-even rule.
        const Draw shallow = [](QPainter& p) {
            p.fillRect(QRectF(0, 0, 60, 50), QColor(250, 240, 220));
            QPainterPath path;
            // The first outline's upper edge climbs 3.7 over 57.3 units, so it needs about 15
            // pixels to cross one row. On the left the first shape ends at 25.7, above the third's
            // start at 26.2. Near the right side all three overlap from about 29.8 to 30.4, and
            // three layers are odd, so that thin strip is filled again.
            for (int i = 0; i < 3; ++i) {
                const QPointF q[] = {
                    {1.3, 8.2 + 9 * i}, {58.6, 11.9 + 9 * i}, {57.2, 30.4 + 6 * i}, {2.1, 25.7 + 7 * i}};
                path.addPolygon(QPolygonF(QList<QPointF>(q, q + 4)));
                path.closeSubpath();
            }
            p.fillPath(path, QColor(20, 60, 160, 150));
        };
        // Soft edges and a thin line inside an antialiased clip.
        const Draw softClip = [](QPainter& p) {
            p.fillRect(QRectF(0, 0, 60, 50), QColor(250, 240, 220));
            QPainterPath clip;
            clip.addEllipse(QRectF(4.3, 3.6, 51.2, 41.7));
            p.setClipPath(clip);
            // The shape runs past both sides of the canvas, so its left and right ends come from
            // the clip and not from its own sides.
            const QPointF q[] = {{-3, 9.2}, {63, 16.7}, {61, 31.4}, {-2, 22.9}};
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(20, 60, 160, 170));
            p.drawPolygon(q, 4);
            // At 1x this bar, from 37.35 to 38.65, covers 0.65 of row 37 and 0.65 of row 38 and no
            // row fully. At 2x it has two full rows between two that are covered by 0.3.
            p.fillRect(QRectF(-5, 37.35, 70, 1.3), QColor(200, 30, 30));
        };
        // Steep sides that stay in one pixel column for many rows (one of
        // them in its box's last column of a 64-cell word at 2x), straight and leaning
        // either way, sides just too steep to stay long in a column, and a clip
        // by such sides.
        const Draw steep = [](QPainter& p) {
            p.fillRect(QRectF(0, 0, 60, 50), QColor(250, 240, 220));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(20, 60, 160, 170));
            // The right side goes from x 31.55 to 31.95. At 1x it stays in pixel column 31 over
            // the full height; at 2x it goes from 63.1 to 63.9 and stays in column 63.
            const QPointF column[] = {{0.6, 1.3}, {31.55, 1.3}, {31.95, 48.1}, {0.6, 48.1}};
            p.drawPolygon(column, 4);
            // Both sides lean inwards. The left one passes from column 35 into column 36 on its
            // way at 1x, while the right one stays in column 43.
            const QPointF leaning[] = {{35.7, 2.6}, {43.9, 2.6}, {43.35, 47.2}, {36.3, 47.2}};
            p.drawPolygon(leaning, 4);
            // These sides move about 8 units over 18.2 rows, some 0.45 of a pixel per row at 1x,
            // so they change column about every second row.
            const QPointF slanted[] = {{45.1, 3.2}, {50.5, 3.2}, {58.7, 21.4}, {53.2, 21.4}};
            p.drawPolygon(slanted, 4);
            // The column's outline as a clip, swept cell by cell.
            QPainterPath clip;
            // The polygon is added as an open subpath. Clipping closes it, as filling does.
            clip.addPolygon(QPolygonF(QList<QPointF>(column, column + 4)));
            p.setClipPath(clip);
            p.fillRect(QRectF(0, 10.5, 60, 30), QColor(200, 40, 30, 220));
        };
        const Draw lines = [](QPainter& p) {
            // Flat caps end a line exactly at its end points. With a width of 2.5 the upright line
            // covers x 3.75 to 6.25, so both of its long sides are soft.
            p.setPen(QPen(QColor(30, 30, 30), 2.5, Qt::SolidLine, Qt::FlatCap));
            // Qt's own rasterizer for thick lines is approximate at other angles.
            const QLineF l[] = {{5, 5.5, 5, 40}, {5.5, 40, 55.5, 40}, {20.25, 10, 48.75, 10}};
            p.drawLines(l, 2);
        };
        // Round caps reach 1.5 units past the first and last points, and the round join fills the
        // outside of the bend at (30, 10).
        const Draw polyline = [](QPainter& p) {
            p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QPointF poly[] = {{10, 30}, {30, 10}, {50, 30}};
            p.drawPolyline(poly, 3);
        };
        const Draw pattern = [](QPainter& p) {
            p.fillRect(QRectF(5, 5, 50, 40), QBrush(Qt::blue, Qt::Dense4Pattern));
        };
        const Draw aliased = [](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::darkGreen);
            p.drawEllipse(QRectF(5.5, 5.5, 40, 30));
        };
        // Between them the two shapes cross all four sides of the canvas: the ellipse starts at
        // (-30, -20) and the rectangle ends at (85, 70). Coverage from parts off the left side
        // must still count for the pixels to their right.
        const Draw offCanvas = [](QPainter& p) {
            QPainterPath path;
            path.addEllipse(QRectF(-30, -20, 70, 60));
            path.addRect(QRectF(45, 30, 40, 40));
            p.fillPath(path, QColor(90, 20, 120));
        };
        // Whatever font the platform picks, both runs use the same one, so the row can demand
        // equal pixels without knowing the glyphs.
        const Draw text = [](QPainter& p) {
            QFont f;
            f.setPixelSize(20);
            p.setFont(f);
            p.setPen(Qt::black);
            p.rotate(4);
            p.drawText(QPointF(6, 30), QStringLiteral("Ąść"));
        };

        // Radial gradients across long runs: centres inside and outside the
        // shapes, radii from under a run to beyond the canvas, a turned and
        // stretched brush; an off-centre focal point is Qt's to draw.
        const Draw radials = [](QPainter& p) {
            p.fillRect(QRectF(0, 0, 60, 50), QColor(250, 240, 220));
            // The brush has a transform of its own, applied to the gradient and not to the path:
            // the shape stays in place while the colours inside it are turned and stretched.
            const auto disc = [&](QPointF centre, double radius, const QRectF& shape,
                                  const QTransform& turn) {
                QRadialGradient g(centre, radius);
                g.setColorAt(0, QColor(250, 230, 90, 240));
                g.setColorAt(0.3, QColor(200, 60, 40, 190));
                g.setColorAt(1, QColor(20, 40, 120, 255));
                QBrush b(g);
                b.setTransform(turn);
                QPainterPath path;
                path.addEllipse(shape);
                p.fillPath(path, b);
            };
            // With a radius of 7 in a shape over 57 wide, most pixels lie beyond the last stop and
            // take its colour.
            disc({9, 10}, 7, QRectF(1.3, 1.7, 57.4, 20.2), QTransform());
            // The centre is off the canvas. On the row at y 40 the distance falls from 67.8 at the
            // shape's left end to 40.7 at its right, which is 1.06 to 0.64 of the radius, so a row
            // starts in the padding and runs back into the ramp.
            disc({70, 40}, 64, QRectF(2.2, 23.6, 27.1, 25.3), QTransform());
            QTransform turn;
            // QTransform applies the last step first: the centre goes to the origin, is scaled,
            // turned and put back. It therefore stays at (44, 36), and the circle of radius 12.5
            // becomes an ellipse with radii 20 and 8.75.
            turn.translate(44, 36).rotate(31).scale(1.6, 0.7).translate(-44, -36);
            disc({44, 36}, 12.5, QRectF(30.4, 23.1, 28.7, 26.2), turn);
        };
        // A line and a stroked polyline crossing many pixels in each row,
        // over the 64th cell of a row at 2x, and a gradient over whole and
        // partly covered pixels.
        const Draw longShallow = [](QPainter& p) {
            p.fillRect(QRectF(0, 0, 60, 50), QColor(250, 240, 220));
            p.setPen(QPen(QColor(20, 60, 160, 200), 2.5));
            // The line drops 4.8 over 58.5 units, so its edges stay in one row for about 12 pixels
            // at 1x.
            p.drawLine(QPointF(0.7, 9.3), QPointF(59.2, 14.1));
            p.setPen(QPen(QColor(160, 30, 30), 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The points run from right to left and bend slightly at the middle, so the stroke has
            // edges of both slopes, in the opposite direction to the line above.
            const QPointF wave[] = {{58.4, 19.6}, {31.2, 21.35}, {1.9, 20.1}};
            p.drawPolyline(wave, 3);
            // The gradient spans x 2 to 58 and the band 1.4 to 58.7, so a little padding shows at
            // either end.
            QLinearGradient g(QPointF(2, 0), QPointF(58, 0));
            g.setColorAt(0, QColor(250, 230, 90, 120));
            g.setColorAt(1, QColor(20, 40, 120));
            const QPointF band[] = {{1.4, 27.2}, {58.7, 30.9}, {58.1, 46.6}, {2.6, 44.1}};
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawPolygon(band, 4);
        };
        // Clips given again on a restore, and another clip where one was.
        const Draw restored = [](QPainter& p) {
            p.fillRect(QRectF(0, 0, 60, 50), QColor(250, 240, 220));
            QPainterPath outer;
            outer.addEllipse(QRectF(3.5, 2.5, 53, 45));
            p.setClipPath(outer);
            p.fillRect(QRectF(0, 0, 60, 14.5), QColor(200, 40, 30, 170));
            // The same outline again elsewhere, then another one there.
            for (int i = 0; i < 3; ++i) {
                // The restore at the end of a turn drops the inner clip and the translation, so
                // the outer ellipse is the clip again when the next turn starts.
                p.save();
                QPainterPath inner;
                // The first two turns use the same outline, the second one moved by 22, and the
                // third uses another outline under that same translation. A clip kept by its
                // outline alone would be wrong in the second turn, and one kept by its transform
                // alone in the third.
                inner.addEllipse(i < 2 ? QRectF(8.5, 8.25, 20.5, 34.5) : QRectF(-2.5, 20.25, 30, 12));
                if (i > 0)
                    p.translate(22, 0);
                p.setClipPath(inner, Qt::IntersectClip);
                p.fillRect(QRectF(0, 0, 60, 50), QColor(20, 60, 160, 150));
                p.restore();
            }
            // A clip belongs to the place where it was set. This shift moves the fill below but
            // not the outer ellipse that still cuts it.
            p.translate(1.5, 0.5);
            p.fillRect(QRectF(-2, 34.5, 64, 16), QColor(30, 140, 60, 200));
        };
        // The focal point lies about 8.5 units from the centre, well inside the radius of 22, so
        // this can't be drawn as a plain radial gradient.
        const Draw focal = [](QPainter& p) {
            QRadialGradient g(QPointF(30, 25), 22, QPointF(24, 19));
            g.setColorAt(0, QColor(180, 220, 250, 230));
            g.setColorAt(1, QColor(20, 40, 90, 178));
            p.fillRect(QRectF(3, 3, 54, 44), g);
        };

        // Rings of 96 chords from under a pixel to two pixels long, by either
        // rule; a triangle inside one pixel; a sliver whose corners lie on
        // row boundaries with quarter-pixel steps; sides exactly vertical.
        const auto shortEdges = [](Qt::FillRule rule) {
            return Draw([rule](QPainter& p) {
                p.fillRect(QRectF(0, 0, 60, 50), QColor(250, 240, 220));
                QPainterPath path;
                path.setFillRule(rule);
                // The rings share a centre and a direction. Odd-even fills from 21.7 to 13.4,
                // leaves a gap to 6.1 and fills the middle; winding fills the whole disc. A chord
                // is 2 * r * sin(pi / 96) long, about 1.42 units for the largest ring and 0.40 for
                // the smallest. The largest ring ends at x 49, clear of the shapes that follow.
                for (double r : {21.7, 13.4, 6.1}) {
                    QPolygonF ring;
                    for (int i = 0; i < 96; ++i)
                        ring << QPointF(27.3 + r * std::cos(i * std::numbers::pi / 48),
                                        24.6 + r * std::sin(i * std::numbers::pi / 48));
                    path.addPolygon(ring);
                    path.closeSubpath();
                }
                p.fillPath(path, QColor(20, 60, 160, 190));
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(200, 40, 30));
                // At 1x the triangle stays within pixel (52, 3) and covers about 0.22 of it. No
                // edge crosses a pixel border, so the coverage has to come from the area inside
                // that single pixel.
                const QPointF cell[] = {{52.15, 3.2}, {52.85, 3.35}, {52.45, 3.9}};
                p.drawPolygon(cell, 3, rule);
                // At 1x each piece of the slanted sides spans exactly one row and moves by 0.25,
                // so its ends fall on row borders. A row must not count an edge that merely
                // touches its border.
                const QPointF sliver[] = {{51.25, 6}, {51.5, 7},  {51.75, 8}, {52, 9},    {52.25, 10},
                                          {54.5, 10}, {54.25, 9}, {54, 8},    {53.75, 7}, {53.5, 6}};
                p.drawPolygon(sliver, 10, rule);
                // The sides have no slope at all, and at 1x the top edge lies on a row border, so
                // the first row is fully covered in height.
                const QPointF upright[] = {{51.3, 12}, {57.7, 12}, {57.7, 47.4}, {51.3, 47.4}};
                p.drawPolygon(upright, 4, rule);
            });
        };

        // Each scene is registered once per scale, with the scale in the row's name so that a
        // failure tells which one it was. Scale 2 also moves edges to other places within a pixel,
        // so it isn't a mere repeat: 10.3 becomes 20.6.
        for (double scale : {1.0, 2.0}) {
            const QString at = scale == 1 ? QStringLiteral(" 1x") : QStringLiteral(" 2x");
            // Rounding of coverage and colour: a level or two; gradients are
            // interpolated in steps of their own.
            QTest::newRow(qPrintable("rectangle" + at)) << rect << scale << 2;
            QTest::newRow(qPrintable("triangle" + at)) << triangle << scale << 4;
            QTest::newRow(qPrintable("odd-even ellipses" + at)) << ellipses << scale << 4;
            QTest::newRow(qPrintable("winding ellipses" + at)) << winding << scale << 4;
            QTest::newRow(qPrintable("turned rounded rectangle" + at)) << rotated << scale << 4;
            QTest::newRow(qPrintable("path and rectangle clips" + at)) << clipped << scale << 4;
            QTest::newRow(qPrintable("vertical gradient" + at)) << linear << scale << 4;
            QTest::newRow(qPrintable("diagonal gradient" + at)) << diagonal << scale << 4;
            QTest::newRow(qPrintable("radial gradient" + at)) << radial << scale << 4;
            QTest::newRow(qPrintable("painter opacity" + at)) << faded << scale << 2;
            QTest::newRow(qPrintable("source mode" + at)) << source << scale << 4;
            QTest::newRow(qPrintable("source mode, soft edges over a ground" + at))
                << sourceEdges << scale << 2;
            QTest::newRow(qPrintable("shallow edges, three shapes odd-even" + at)) << shallow << scale << 4;
            QTest::newRow(qPrintable("soft edges in a soft clip" + at)) << softClip << scale << 4;
            QTest::newRow(qPrintable("steep edges in one column" + at)) << steep << scale << 4;
            QTest::newRow(qPrintable("lines" + at)) << lines << scale << 4;
            QTest::newRow(qPrintable("round polyline" + at)) << polyline << scale << 4;
            // The tolerance is 0 in the rows drawn by Qt, because both runs should then go through
            // the same Qt code. Even a difference of one level would mean that the layer changed
            // something on the way.
            QTest::newRow(qPrintable("pattern brush, drawn by Qt" + at)) << pattern << scale << 0;
            if (scale == 1) // at other scales Qt's aliased drawing snaps to its own grid
                QTest::newRow(qPrintable("aliased, drawn by Qt" + at)) << aliased << scale << 0;
            QTest::newRow(qPrintable("partly off the canvas" + at)) << offCanvas << scale << 4;
            QTest::newRow(qPrintable("text, drawn by Qt" + at)) << text << scale << 0;
            QTest::newRow(qPrintable("radial gradients, several centres and radii" + at))
                << radials << scale << 4;
            QTest::newRow(qPrintable("radial gradient with a focal point, drawn by Qt" + at))
                << focal << scale << 0;
            QTest::newRow(qPrintable("long shallow edges, a linear gradient over them" + at))
                << longShallow << scale << 4;
            QTest::newRow(qPrintable("clips saved and restored" + at)) << restored << scale << 4;
            QTest::newRow(qPrintable("short chords, one-cell and row-boundary edges, odd-even" + at))
                << shortEdges(Qt::OddEvenFill) << scale << 4;
            QTest::newRow(qPrintable("short chords, one-cell and row-boundary edges, winding" + at))
                << shortEdges(Qt::WindingFill) << scale << 4;
        }
    }

    // A clip by the outline filled just before takes the fill's mask: the
    // same pixels as when something else comes between, and as Qt's.
    void clipsByTheOutlineJustFilled_data() {
        // A row holds two halves: a fill and the clip that follows it. The test decides whether
        // anything is drawn between them.
        QTest::addColumn<Draw>("fill");
        QTest::addColumn<Draw>("clip");
        // Every call builds a new path, so two calls give separate objects with equal points. The
        // second curve ends where the first began, which closes the outline.
        const auto body = [](Qt::FillRule rule = Qt::OddEvenFill) {
            QPainterPath path;
            path.setFillRule(rule);
            path.moveTo(6.3, 24.2);
            path.cubicTo(8.1, 2.4, 50.2, 1.7, 54.6, 22.9);
            path.cubicTo(57.1, 44.6, 12.4, 49.3, 6.3, 24.2);
            path.addEllipse(QRectF(22.4, 14.7, 14.2, 11.9)); // a hole by the odd-even rule
            return path;
        };
        // Static storage lets the lambdas use the path without capturing it, and keeps it alive
        // after this function returns, when the test runs them. The fill and the clip also get the
        // very same object this way.
        static const QPainterPath kept = body();
        const Draw fillKept = [](QPainter& p) { p.fillPath(kept, QColor(40, 120, 200, 210)); };
        QTest::newRow("the same path") << fillKept << Draw([](QPainter& p) { p.setClipPath(kept); });
        QTest::newRow("another path with equal points")
            << fillKept << Draw([body](QPainter& p) { p.setClipPath(body()); });
        // The points are equal but the clip lies 3.3 to the right of the fill and 2.6 above it, so
        // the fill's mask wouldn't fit.
        QTest::newRow("the transform changed in between") << fillKept << Draw([](QPainter& p) {
            p.translate(3.3, -2.6);
            p.setClipPath(kept);
        });
        // By the winding rule the small ellipse may be part of the clip, while the odd-even fill
        // leaves it out. Equal points are thus not enough for taking over the mask.
        QTest::newRow("the other fill rule")
            << fillKept << Draw([body](QPainter& p) { p.setClipPath(body(Qt::WindingFill)); });
        // The fill is itself cut by an ellipse that starts at x 14.5, so what it painted is less
        // than its full outline.
        const Draw fillClipped = [](QPainter& p) {
            QPainterPath earlier;
            earlier.addEllipse(QRectF(14.5, -20, 70, 56.5));
            p.setClipPath(earlier);
            p.fillPath(kept, QColor(40, 120, 200, 210));
        };
        // Here the clip should be the part common to both outlines, which is also the area the
        // fill just painted.
        QTest::newRow("inside an earlier clip")
            << fillClipped << Draw([](QPainter& p) { p.setClipPath(kept, Qt::IntersectClip); });
        // Here the earlier clip goes away, so the new one reaches left of x 14.5, where the
        // clipped fill painted nothing.
        QTest::newRow("in place of an earlier clip")
            << fillClipped << Draw([](QPainter& p) { p.setClipPath(kept, Qt::ReplaceClip); });
        // The turn stays in force for the clip and for what the test draws afterwards, so the
        // outline lands on the same pixels in both uses.
        QTest::newRow("a gradient fill, turned") << Draw([](QPainter& p) {
            p.translate(30, 25);
            p.rotate(-14);
            p.translate(-30, -25);
            QRadialGradient g(QPointF(28, 22), 30);
            g.setColorAt(0, QColor(250, 230, 90, 240));
            g.setColorAt(1, QColor(20, 40, 120, 200));
            p.fillPath(kept, g);
        }) << Draw([](QPainter& p) { p.setClipPath(kept); });
    }

    void clipsByTheOutlineJustFilled() {
        QFETCH(Draw, fill);
        QFETCH(Draw, clip);
        const auto drawing = [&](bool between) {
            // The flag is copied because it is a parameter of the outer lambda and is gone when
            // the callback runs. The fill and the clip are locals of the test and live long enough
            // to be held by reference.
            return Draw([&, between](QPainter& p) {
                p.fillRect(QRectF(0, 0, 60, 50), QColor(250, 240, 220));
                fill(p);
                if (between) {
                    QPainterPath other;
                    other.addRect(QRectF(1, 1, 3, 3));
                    // A transparent colour in the default mode leaves the pixels as they are. The
                    // extra fill changes just the order of calls, so both variants should give the
                    // same picture.
                    p.fillPath(other, Qt::transparent);
                }
                clip(p);
                // Something has to be drawn under the clip to make it visible. The band and the
                // slanted line both reach towards the outline's edges, where a wrong mask would
                // show.
                p.fillRect(QRectF(0, 16.5, 60, 20), QColor(200, 40, 30, 170));
                p.setPen(QPen(QColor(10, 10, 10), 1.5));
                p.drawLine(QPointF(2, 40.2), QPointF(58, 8.7));
            });
        };
        for (double scale : {1.0, 2.0}) {
            const QImage ref = reference({60, 50}, scale, drawing(false));
            const QImage fast = render({60, 50}, scale, drawing(false));
            const QImage apart = render({60, 50}, scale, drawing(true));
            QVERIFY2(worst(ref, fast) <= 4,
                     qPrintable(QStringLiteral("%1x: %2").arg(scale).arg(worst(ref, fast))));
            // Against Qt four levels are allowed, but with and without the fill in between the
            // layer must agree with itself exactly.
            QVERIFY2(fast == apart, qPrintable(QStringLiteral("%1x: %2").arg(scale).arg(worst(fast, apart))));
        }
    }

    // Both images come from the same callback, so the bypass is the sole difference between them.
    // The message gives the measured difference, which tells a rounding slip from a shape that
    // went missing.
    void drawsAsQtDoes() {
        QFETCH(Draw, draw);
        QFETCH(double, scale);
        QFETCH(int, tolerance);
        const QImage ref = reference({60, 50}, scale, draw);
        const QImage fast = render({60, 50}, scale, draw);
        const int w = worst(ref, fast);
        QVERIFY2(w <= tolerance, qPrintable(QStringLiteral("a channel differs by %1").arg(w)));
    }

    // A fixed path filled frame after frame, its curves kept flattened for
    // the scale it was drawn at: each frame has the very pixels of the path
    // filled anew, also after a turn, a change of scale or a squeeze that
    // changes from frame to frame.
    void fixedPathsFillAsTheirPaths_data() {
        QTest::addColumn<QList<QTransform>>("frames");
        // Turns and scales about the canvas centre (30, 25). The steps act on a point from last to
        // first: move to the origin, scale, turn, move back.
        const auto turned = [](double degrees, double sx, double sy) {
            QTransform t;
            t.translate(30, 25).rotate(degrees).scale(sx, sy).translate(-30, -25);
            return t;
        };
        QTest::newRow("in one place") << QList<QTransform>{turned(0, 1, 1), turned(0, 1, 1), turned(0, 1, 1)};
        QTest::newRow("turned, one scale") << QList<QTransform>{
            turned(0, 1, 1), turned(0, 1, 1), turned(17, 1, 1), turned(-33.3, 1, 1), turned(90, 1, 1)};
        // The scale is repeated, then changed up, down and back to 1. A flattening made for scale
        // 1 would be too coarse at 3.1, so the pixels would differ from those of the path itself.
        QTest::newRow("scaled once kept")
            << QList<QTransform>{turned(0, 1, 1),     turned(0, 1, 1),     turned(0, 3.1, 3.1),
                                 turned(0, 3.1, 3.1), turned(0, 0.4, 0.4), turned(0, 1, 1)};
        // The scale changes from frame to frame between 1 and 2.2, so what was kept for the last
        // frame doesn't suit the next one.
        QTest::newRow("two sizes in turn") << QList<QTransform>{
            turned(0, 1, 1), turned(0, 2.2, 2.2),  turned(0, 1, 1),     turned(0, 2.2, 2.2),
            turned(5, 1, 1), turned(-5, 2.2, 2.2), turned(0, 0.7, 0.7), turned(0, 1, 1)};
        QList<QTransform> squeezes;
        // The width factor falls from 1 to 0.25 in steps of 0.15 while the height stays and the
        // turn grows from 0 to 20 degrees, so x and y have different scales in the later frames.
        for (int i = 0; i < 6; ++i)
            squeezes << turned(4.0 * i, 1 - 0.15 * i, 1);
        QTest::newRow("squeezed and turned each frame") << squeezes;
    }

    void fixedPathsFillAsTheirPaths() {
        QFETCH(QList<QTransform>, frames);
        QPainterPath path;
        path.addRoundedRect(QRectF(6.3, 5.2, 30.5, 22.4), 7, 5);
        path.addEllipse(QRectF(28.6, 18.1, 24, 27.3));
        path.moveTo(8, 44);
        path.cubicTo(14, 30, 22, 52, 27, 35); // closed by its fill
        // Built once, outside both loops, so the same object serves all frames at both scales. The
        // first frame at 2x therefore meets whatever the last frame at 1x left in it.
        const VectorLayer::FixedPath fixed(path);
        const QColor colour(30, 110, 170);
        for (double scale : {1.0, 2.0})
            for (int i = 0; i < frames.size(); ++i) {
                const auto shot = [&](bool asFixed) {
                    return render({60, 50}, scale, [&](QPainter& p) {
                        // The second argument combines the frame's transform with the one the
                        // painter has. Replacing it would drop any mapping already set on that
                        // painter.
                        p.setTransform(frames[i], true);
                        if (asFixed) {
                            VectorLayer::fill(p, fixed, colour);
                        } else {
                            // The pen is taken off so that this path is filled without an outline,
                            // like the direct fill in the other branch.
                            p.setPen(Qt::NoPen);
                            p.setBrush(colour);
                            p.drawPath(path);
                        }
                    });
                };
                // The comparison is exact, since keeping a flattened path is meant to save work
                // and not to change a pixel.
                const QImage kept = shot(true), anew = shot(false);
                QVERIFY2(
                    kept == anew,
                    qPrintable(QStringLiteral("%1x frame %2: %3").arg(scale).arg(i).arg(worst(kept, anew))));
            }
    }

    // A fill through VectorLayer::fill right after the painter's state has
    // changed: the same pixels as the painter's own fill in that state, and
    // the painter's pen and brush stay as they were.
    void fillsTakeThePaintersState_data() {
        // A row changes the painter's state and nothing more, apart from the last one, which also
        // draws while its clip is on.
        QTest::addColumn<Draw>("state");
        QTest::newRow("turned") << Draw([](QPainter& p) {
            p.translate(30, 25);
            p.rotate(23);
            p.translate(-30, -25);
        });
        QTest::newRow("faded") << Draw([](QPainter& p) { p.setOpacity(0.45); });
        QTest::newRow("source mode") << Draw(
            [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Source); });
        QTest::newRow("aliased, drawn by Qt")
            << Draw([](QPainter& p) { p.setRenderHint(QPainter::Antialiasing, false); });
        QTest::newRow("clipped, drawn through the painter")
            << Draw([](QPainter& p) { p.setClipRect(QRectF(10.5, 4, 30, 40)); });
        // The small fill lies from 0 to 5, outside a clip that starts at x 10.5, so it paints
        // nothing. It still makes the painter draw once with the clip on before the clip is
        // switched off.
        QTest::newRow("clip taken off") << Draw([](QPainter& p) {
            p.setClipRect(QRectF(10.5, 4, 30, 40));
            p.fillRect(QRectF(0, 0, 5, 5), Qt::black);
            p.setClipping(false);
        });
    }

    void fillsTakeThePaintersState() {
        QFETCH(Draw, state);
        QPainterPath path;
        path.addEllipse(QRectF(5.5, 6.25, 44, 31));
        const QPointF triangle[] = {{12.3, 40.2}, {52.4, 8.1}, {55.3, 44.8}};
        const QBrush colour(QColor(200, 70, 30, 220)), other(QColor(20, 160, 60, 200));
        const QPen pen(QColor(10, 10, 10), 1.5);
        for (double scale : {1.0, 2.0})
            for (int polygon = 0; polygon < 2; ++polygon) {
                // Both variants start from the same ground, pen and brush. One passes the colour
                // to VectorLayer, the other sets it on the painter and draws the same shape.
                const auto shot = [&](bool direct) {
                    return render({60, 50}, scale, [&](QPainter& p) {
                        p.fillRect(QRectF(0, 0, 60, 50), QColor(240, 230, 200));
                        p.setPen(pen);
                        // This brush and the dark pen differ from the fill's colour, so a direct
                        // fill that used the painter's own would show in the image.
                        p.setBrush(other);
                        // The state changes last, directly before the fill, so nothing has been
                        // drawn that would make the layer notice the change earlier.
                        state(p);
                        if (direct) {
                            if (polygon)
                                VectorLayer::fillPolygon(p, triangle, 3, colour);
                            else
                                VectorLayer::fill(p, path, colour);
                            // A failing QCOMPARE returns from this lambda and not from the test
                            // function; the test is still marked as failed and goes on to the
                            // image comparison.
                            QCOMPARE(p.pen(), pen);
                            QCOMPARE(p.brush(), other);
                        } else {
                            p.setPen(Qt::NoPen);
                            p.setBrush(colour);
                            // A triangle doesn't overlap itself, so either fill rule would give
                            // the same area here.
                            if (polygon)
                                p.drawPolygon(triangle, 3, Qt::WindingFill);
                            else
                                p.drawPath(path);
                        }
                    });
                };
                const QImage direct = shot(true), painted = shot(false);
                QVERIFY2(direct == painted, qPrintable(QStringLiteral("%1x %2: %3")
                                                           .arg(scale)
                                                           .arg(polygon ? "polygon" : "path")
                                                           .arg(worst(direct, painted))));
            }
    }

    // A painter clipped by its caller, turned or faded: the layer keeps to
    // the clip and fades the drawing as a whole piece by piece, as Qt does.
    void followsTheTargetPainter_data() {
        // The rows change the target painter itself, before a layer is built on it, unlike the
        // other tests, which change the layer's painter.
        QTest::addColumn<Draw>("setup");
        QTest::newRow("clip rectangle") << Draw([](QPainter& p) { p.setClipRect(QRect(12, 0, 30, 50)); });
        QTest::newRow("clip path") << Draw([](QPainter& p) {
            QPainterPath c;
            c.addEllipse(QRectF(10, 5, 40, 40));
            p.setClipPath(c);
        });
        QTest::newRow("turned") << Draw([](QPainter& p) {
            p.translate(30, 25);
            p.rotate(-12);
            p.translate(-30, -25);
        });
        QTest::newRow("opacity") << Draw([](QPainter& p) { p.setOpacity(0.6); });
    }

    // The ellipse and the rectangle overlap from x 20 to 44 and y 20 to 36. With opacity 0.6,
    // fading each piece and fading the finished picture give different colours there, which is
    // what the opacity row can tell apart.
    void followsTheTargetPainter() {
        QFETCH(Draw, setup);
        const Draw draw = [](QPainter& p) {
            QPainterPath path;
            path.addEllipse(QRectF(4, 6, 40, 30));
            p.fillPath(path, QColor(200, 60, 20));
            p.fillRect(QRectF(20, 20, 36, 24), QColor(20, 60, 200, 160));
        };
        for (double scale : {1.0, 2.0}) {
            const QImage ref = reference({60, 50}, scale, draw, setup);
            const QImage fast = render({60, 50}, scale, draw, setup);
            QVERIFY2(worst(ref, fast) <= 4,
                     qPrintable(QStringLiteral("%1x: %2").arg(scale).arg(worst(ref, fast))));
        }
    }

    // Drawn into a widget rendered at an offset: the pixels land where Qt
    // puts them, and nothing outside the widget changes.
    void paintsInsideAWidget() {
        // A local class is enough: it overrides a virtual function and has no signals or slots, so
        // it needs no Q_OBJECT.
        class Canvas : public QWidget {
        public:
            void paintEvent(QPaintEvent*) override {
                QPainter p(this);
                p.setRenderHint(QPainter::Antialiasing);
                // The layer's rectangle is much larger than the 50 by 40 widget, so the widget's
                // own bounds have to limit what is painted.
                VectorLayer layer(p, QRectF(-20, -20, 100, 100));
                QPainterPath path;
                path.addEllipse(QRectF(-10, 4, 60, 40)); // beyond the widget's left edge
                layer.painter().fillPath(path, QColor(20, 120, 60));
            }
        };
        for (double scale : {1.0, 2.0}) {
            QImage shots[2];
            for (int i = 0; i < 2; ++i) {
                // The first shot is Qt's and the second the layer's. The switch must be set before
                // render, because that is when paintEvent builds its layer.
                VectorLayer::setBypassed(i == 0);
                Canvas canvas;
                canvas.resize(50, 40);
                shots[i] = QImage(QSize(90, 80) * scale, QImage::Format_ARGB32_Premultiplied);
                shots[i].setDevicePixelRatio(scale);
                shots[i].fill(QColor(250, 250, 250));
                // The widget lands at (17, 23), so it takes x 17 to 67 and y 23 to 63 of the
                // image. Empty flags leave out the window background, so the ground stays visible
                // around the ellipse.
                canvas.render(&shots[i], QPoint(17, 23), QRegion(), QWidget::RenderFlags());
            }
            // Has to come before the checks, as a failing one returns at once.
            VectorLayer::setBypassed(false);
            QVERIFY2(worst(shots[0], shots[1]) <= 4, qPrintable(QString::number(worst(shots[0], shots[1]))));
            // Point (10, 40) is left of the widget but inside the full ellipse, which starts at
            // about x 8.9 at that height. It would be coloured if the widget's left edge weren't
            // kept. QImage::pixel counts device pixels, hence the factor.
            QCOMPARE(shots[1].pixel(int(10 * scale), int(40 * scale)), QColor(250, 250, 250).rgba());
        }
    }

    // A drawing outside the painter's device draws nothing and is cheap.
    void nothingOutsideTheDevice() {
        // The rectangle starts at 60 on a canvas of 40, so no pixel is touched and the image must
        // stay as transparent as render made it.
        const QImage img =
            render({40, 40}, 1, [](QPainter& p) { p.fillRect(QRectF(60, 60, 20, 20), Qt::red); });
        QImage empty(img.size(), img.format());
        empty.fill(Qt::transparent);
        QCOMPARE(img, empty);
    }

    // A widget's paint region of several rectangles: the layer draws only
    // inside it, there exactly as a paint of the whole image does, and
    // leaves every pixel outside it as it was.
    void paintsOnlyInsideItsPaintRegion_data() {
        QTest::addColumn<Draw>("draw");
        QTest::addColumn<QRegion>("region");
        QTest::addColumn<double>("scale");

        const Draw clippedLines = [](QPainter& p) {
            QLinearGradient g(QPointF(0, 2), QPointF(0, 48));
            g.setColorAt(0, QColor(20, 80, 140));
            g.setColorAt(1, QColor(10, 30, 60));
            QPainterPath shape;
            shape.addEllipse(QRectF(3.5, 2.25, 53, 45));
            p.fillPath(shape, g);
            // The clip applies to the three bars only. After the restore, the outline's stroke of
            // width 3 lies half outside the shape, which that clip would have cut off.
            p.save();
            p.setClipPath(shape, Qt::IntersectClip);
            for (double y : {12.3, 24.6, 36.9})
                p.fillRect(QRectF(-5, y, 70, 2.5), QColor(250, 240, 200, 80));
            p.restore();
            p.setPen(QPen(QColor(250, 240, 200, 200), 3));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(3.5, 2.25, 53, 45));
        };
        const Draw radial = [](QPainter& p) {
            QRadialGradient g(QPointF(30, 25), 26);
            g.setColorAt(0, QColor(180, 220, 250, 230));
            g.setColorAt(1, QColor(20, 40, 90, 178));
            p.fillRect(QRectF(1.5, 1.5, 57, 47), g);
        };
        const Draw byQt = drawnByQt;
        const Draw source = [](QPainter& p) {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            QPainterPath path;
            path.addEllipse(QRectF(8.3, 6.7, 44, 37));
            p.fillPath(path, QColor(0, 100, 200, 120));
        };
        // A rippled rim's ring and a band across it; bands apart.
        const QRegion ring = QRegion(2, 3, 56, 44) - QRegion(9, 10, 42, 30) + QRegion(2, 20, 56, 6);
        QRegion bands;
        // The division is whole, so the bands start at x 7, 10 and 14. They don't touch each
        // other, and their sides don't line up.
        for (int y : {4, 17, 33})
            bands += QRect(6 + y / 4, y, 40, 7);
        for (double scale : {1.0, 2.0}) {
            const QString at = scale == 1 ? QStringLiteral(" 1x") : QStringLiteral(" 2x");
            QTest::newRow(qPrintable("clipped lines in a ring" + at)) << clippedLines << ring << scale;
            QTest::newRow(qPrintable("clipped lines in bands" + at)) << clippedLines << bands << scale;
            QTest::newRow(qPrintable("radial gradient in a ring" + at)) << radial << ring << scale;
            QTest::newRow(qPrintable("drawn by Qt in bands" + at)) << byQt << bands << scale;
            QTest::newRow(qPrintable("source mode in a ring" + at)) << source << ring << scale;
        }
    }

    void paintsOnlyInsideItsPaintRegion() {
        QFETCH(Draw, draw);
        QFETCH(QRegion, region);
        QFETCH(double, scale);
        // The system clip is given in device pixels, so the logical region has to be scaled first.
        // At 2x a width of 56 becomes 112.
        const QRegion inPixels = QTransform::fromScale(scale, scale).map(region);
        // Guards the premise of the test: a region of one rectangle would be a plain rectangular
        // clip.
        QVERIFY(inPixels.rectCount() > 1);
        // The ground is translucent, so a stray write outside the region shows in alpha as well as
        // in colour.
        const QColor ground(240, 230, 210, 200);
        const auto paint = [&](bool clipped) {
            QImage img(QSize(60, 50) * scale, QImage::Format_ARGB32_Premultiplied);
            img.setDevicePixelRatio(scale);
            img.fill(ground);
            // Set on the image's engine before a painter begins, in the way a widget's paint
            // region reaches its painter. The painter itself then reports no clip of its own.
            if (clipped)
                img.paintEngine()->setSystemClip(inPixels);
            {
                // The painter and its layer live in this inner block, so both are finished before
                // the system clip is taken off the engine.
                QPainter p(&img);
                p.setRenderHint(QPainter::Antialiasing);
                VectorLayer layer(p, QRectF(0, 0, 60, 50));
                draw(layer.painter());
            }
            img.paintEngine()->setSystemClip(QRegion());
            return img;
        };
        // These two use the layer, without and with the region. Qt's version is made afterwards
        // with the switch on, and the switch is off again before the first check.
        const QImage whole = paint(false), fast = paint(true);
        VectorLayer::setBypassed(true);
        const QImage reference = paint(true);
        VectorLayer::setBypassed(false);
        QImage untouched(fast.size(), fast.format());
        untouched.fill(ground);
        // Read back from an image instead of taken from the colour, because premultiplied storage
        // rounds a translucent colour and pixel() would return the rounded one.
        const QRgb groundPixel = untouched.pixel(0, 0);
        for (int y = 0; y < fast.height(); ++y)
            for (int x = 0; x < fast.width(); ++x) {
                const QRgb got = fast.pixel(x, y);
                // Inside the region a pixel must equal that of the unclipped paint exactly, so
                // splitting the drawing into rectangles must not shift gradients or edges. Outside
                // it must be the ground.
                const QRgb expected = inPixels.contains(QPoint(x, y)) ? whole.pixel(x, y) : groundPixel;
                QVERIFY2(got == expected, qPrintable(QStringLiteral("at %1, %2: %3 expected %4")
                                                         .arg(x)
                                                         .arg(y)
                                                         .arg(got, 8, 16)
                                                         .arg(expected, 8, 16)));
            }
        // The exact check compares the layer with itself; this one ties the result to Qt's under
        // the same region.
        QVERIFY2(worst(reference, fast) <= 4, qPrintable(QString::number(worst(reference, fast))));
    }

    // An opaque window's RGB32 pixels, drawn on in place: as Qt draws them,
    // each pixel's alpha exactly as Qt leaves it (255 but where Qt's own
    // source mode lowers it).
    void drawsOnOpaquePixelsAsQtDoes_data() {
        QTest::addColumn<Draw>("draw");
        QTest::addColumn<double>("scale");

        // Translucent fills and a stroke over each other, so later pieces blend with colours
        // already written to the image, and a rounding error would add up.
        const Draw overlapping = [](QPainter& p) {
            QPainterPath path;
            path.addEllipse(QRectF(4.3, 6.1, 40, 30));
            p.fillPath(path, QColor(200, 60, 20, 140));
            p.fillRect(QRectF(20.5, 20.25, 36, 24), QColor(20, 60, 200, 160));
            p.setPen(QPen(QColor(250, 240, 200, 200), 2.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(10.2, 4.7, 30, 36));
        };
        const Draw gradients = [](QPainter& p) {
            QRadialGradient r(QPointF(22, 22), 18);
            r.setColorAt(0, QColor(180, 220, 250, 230));
            r.setColorAt(1, QColor(20, 40, 90, 100));
            p.fillRect(QRectF(3.5, 3.5, 38, 38), r);
            QLinearGradient l(QPointF(30, 10), QPointF(58, 46));
            l.setColorAt(0, QColor(250, 200, 40));
            l.setColorAt(1, QColor(40, 160, 90, 60));
            QPainterPath path;
            path.addRoundedRect(QRectF(28.4, 8.6, 29, 38), 7, 7);
            p.fillPath(path, l);
        };
        const Draw clippedSource = [](QPainter& p) {
            QPainterPath clip;
            clip.addEllipse(QRectF(6, 4, 48, 42));
            // The clip stays for all three fills, while the mode changes after the first. From
            // then on translucent colours replace the pixels, partly along the shapes' edges and
            // the clip's, which is where the stored alpha can drop.
            p.setClipPath(clip);
            p.fillRect(QRectF(0, 14.5, 60, 9), QColor(30, 200, 120, 90));
            p.setCompositionMode(QPainter::CompositionMode_Source);
            QPainterPath path;
            path.addEllipse(QRectF(18.3, 16.7, 24, 27));
            p.fillPath(path, QColor(0, 100, 200, 120));
            QLinearGradient l(QPointF(8, 30), QPointF(50, 44));
            l.setColorAt(0, QColor(250, 200, 40));
            l.setColorAt(1, QColor(40, 160, 90, 60));
            QPainterPath band;
            band.addRoundedRect(QRectF(8.6, 30.2, 42, 12), 5, 5);
            p.fillPath(band, l);
        };
        const Draw byQt = drawnByQt;
        // Opaque parts in source mode, as the figure draws them.
        const Draw opaqueSource = [](QPainter& p) {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            QPainterPath path;
            path.addEllipse(QRectF(5.3, 4.6, 34, 28));
            p.fillPath(path, QColor(90, 40, 160));
            // Switching the mode there and back checks that every fill takes the mode in force at
            // its own call.
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.fillRect(QRectF(12.5, 12.5, 30, 12), QColor(250, 250, 250, 120));
            p.setCompositionMode(QPainter::CompositionMode_Source);
            QLinearGradient l(QPointF(24, 18), QPointF(56, 46));
            l.setColorAt(0, QColor(250, 200, 40));
            l.setColorAt(1, QColor(40, 160, 90));
            QPainterPath rounded;
            rounded.addRoundedRect(QRectF(24.4, 18.6, 31, 27), 6, 6);
            p.fillPath(rounded, l);
        };
        for (double scale : {1.0, 2.0}) {
            const QString at = scale == 1 ? QStringLiteral(" 1x") : QStringLiteral(" 2x");
            QTest::newRow(qPrintable("translucent fills and a stroke" + at)) << overlapping << scale;
            QTest::newRow(qPrintable("opaque colours in source mode" + at)) << opaqueSource << scale;
            QTest::newRow(qPrintable("gradients" + at)) << gradients << scale;
            QTest::newRow(qPrintable("clipped, then source mode" + at)) << clippedSource << scale;
            QTest::newRow(qPrintable("drawn by Qt" + at)) << byQt << scale;
        }
    }

    void drawsOnOpaquePixelsAsQtDoes() {
        QFETCH(Draw, draw);
        QFETCH(double, scale);
        // The test calls this twice and flips the switch in between, so both images share the same
        // steps. RGB32 differs here from the premultiplied ARGB used by the other tests.
        const auto paint = [&] {
            QImage img(QSize(60, 50) * scale, QImage::Format_RGB32);
            img.setDevicePixelRatio(scale);
            img.fill(QColor(240, 230, 210));
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            VectorLayer layer(p, QRectF(0, 0, 60, 50));
            draw(layer.painter());
            return img;
        };
        const QImage fast = paint();
        VectorLayer::setBypassed(true);
        const QImage ref = paint();
        VectorLayer::setBypassed(false);
        // The stored alpha, which QImage::pixel reads as 255 in RGB32.
        for (int y = 0; y < fast.height(); ++y) {
            // Scan lines give the raw 32-bit words, in which RGB32 has the same layout as QRgb, so
            // the unused top byte can be read as alpha.
            const auto* row = reinterpret_cast<const QRgb*>(fast.constScanLine(y));
            const auto* qt = reinterpret_cast<const QRgb*>(ref.constScanLine(y));
            for (int x = 0; x < fast.width(); ++x)
                QVERIFY2(qAlpha(row[x]) == qAlpha(qt[x]),
                         qPrintable(QStringLiteral("alpha %1 at %2, %3, Qt's %4")
                                        .arg(qAlpha(row[x]))
                                        .arg(x)
                                        .arg(y)
                                        .arg(qAlpha(qt[x]))));
        }
        // Colours may differ by up to four levels, while the alpha check above allows no
        // difference.
        QVERIFY2(worst(ref, fast) <= 4, qPrintable(QString::number(worst(ref, fast))));
    }
};

// With Qt Widgets in use this makes a main with a QApplication, which the widget test needs. The
// class is declared in a source file, so its .moc file has to be included after it.
QTEST_MAIN(TestVectorLayer)
#include "tst_vectorlayer.moc"
