/*
 * Draws a round gauge that fills with moving water and carries an arc for the same fraction. Size
 * and fraction are first turned into a centre, a radius and a water level, and both the path
 * builders and the pixel filler work from these. Painting copies a cached disc, blends two waves
 * into it column by column, then puts the rim and the arc on top. The time argument is the only
 * source of motion, so equal arguments give the same picture.
 */
#include "focus/WaterRing.h"

#include "kit/Palette.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>

namespace WaterRing {

// The negated test sends NaN to 0, since every comparison with NaN is false. So -0.2 gives 0 and
// 1.7 gives 1.
double clamped(double fraction) {
    if (!(fraction >= 0)) // also NaN
        return 0;
    return std::min(fraction, 1.0);
}

Geometry geometry(const QSizeF& size, double fraction) {
    Geometry g;
    g.centre = QPointF(size.width() / 2, size.height() / 2);
    // The 6 points of margin hold the strokes outside the radius: the arc is 5 wide on a radius
    // 0.5 larger and so reaches 3 points out.
    g.radius = std::min(size.width(), size.height()) / 2 - 6;
    // y grows downwards, so an empty ring has its level at the bottom and a full one at the top. A
    // 212 by 212 size has centre 106 and radius 100, and fraction 0.25 puts the level at 106 + 100
    // - 50 = 156.
    g.level = g.centre.y() + g.radius - 2 * g.radius * clamped(fraction);
    return g;
}

// The area under the wave inside the ring's bounding square, not cut to the circle. The surface
// swings 5 points either side of the level and is sampled every 4 points.
QPainterPath wave(const Geometry& g, double t, double speed, double phase) {
    const double left = g.centre.x() - g.radius;
    const double right = g.centre.x() + g.radius;
    const double bottom = g.centre.y() + g.radius;
    QPainterPath path(QPointF(left, bottom));
    for (double x = left; x <= right; x += 4)
        path.lineTo(x, g.level + 5 * std::sin(speed * t + x / 24 + phase));
    path.lineTo(right, bottom);
    path.closeSubpath();
    return path;
}

// The same wave cut to the circle: each surface point is clamped between the upper and lower rim
// at its x.
QPainterPath water(const Geometry& g, double t, double speed, double phase) {
    const double left = g.centre.x() - g.radius;
    const double right = g.centre.x() + g.radius;
    const double r2 = g.radius * g.radius;
    QPolygonF points;
    // Room for the surface and the lower rim without growing. Radius 100 reserves 114 and needs
    // 111: 51 samples, the right end and 59 rim points.
    points.reserve(int(2 * g.radius / 4) + 64);
    auto add = [&](double x, double y) {
        const double dx = x - g.centre.x();
        // Rounding at the rim can make the difference slightly negative, and the square root would
        // then be NaN.
        const double h = std::sqrt(std::max(0.0, r2 - dx * dx));
        points.append(QPointF(x, std::clamp(y, g.centre.y() - h, g.centre.y() + h)));
    };
    double x = left;
    for (; x <= right; x += 4)
        add(x, g.level + 5 * std::sin(speed * t + x / 24 + phase));
    // At the right end the circle has no height, so the clamp puts this point on the rim whatever
    // y is passed.
    add(right, g.centre.y());
    // Back along the lower rim, right to left, in steps of 3 degrees.
    for (int i = 1; i < 60; ++i) {
        // Indices 0 and 60 are left out because the right and left ends are already in the
        // polygon.
        const double a = M_PI * i / 60;
        points.append(QPointF(g.centre.x() + g.radius * std::cos(a), g.centre.y() + g.radius * std::sin(a)));
    }
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

namespace {

// Must stay the same formula as in wave and water, or the filled pixels would follow another
// surface than the paths.
double waveAt(const Geometry& g, double t, double speed, double phase, double x) {
    return g.level + 5 * std::sin(speed * t + x / 24 + phase);
}

} // namespace

// Gives the surface height at one x, so a column can be filled without building a path. An x
// outside the ring is treated as its nearest end.
double waterTop(const Geometry& g, double t, double speed, double phase, double x) {
    const double left = g.centre.x() - g.radius;
    const double right = g.centre.x() + g.radius;
    // Between the polyline's points, every 4 points from the left; flat past the last one.
    const double last = left + 4 * std::floor((right - left) / 4);
    const double at = std::clamp(x, left, right);
    double y;
    if (at >= last) {
        y = waveAt(g, t, speed, phase, last);
    } else {
        const double i = std::floor((at - left) / 4);
        const double x0 = left + 4 * i;
        // The position between two samples, from 0 to 1. An x 5 points from the left gives i = 1
        // and k = 0.25, so the height is three quarters of the sample at 4 and one quarter of the
        // one at 8.
        const double k = (at - x0) / 4;
        y = (1 - k) * waveAt(g, t, speed, phase, x0) + k * waveAt(g, t, speed, phase, x0 + 4);
    }
    const double dx = at - g.centre.x();
    const double h = std::sqrt(std::max(0.0, g.radius * g.radius - dx * dx));
    return std::clamp(y, g.centre.y() - h, g.centre.y() + h);
}

namespace {

// A premultiplied source of alpha a over the pixel.
inline QRgb over(QRgb d, int r, int g, int b, int a) {
    // Adding 127 before dividing by 255 rounds to the nearest value. With alpha 0 a channel of 200
    // stays 200.
    const int keep = 255 - a;
    return qRgba(r + (qRed(d) * keep + 127) / 255, g + (qGreen(d) * keep + 127) / 255,
                 b + (qBlue(d) * keep + 127) / 255, a + (qAlpha(d) * keep + 127) / 255);
}

} // namespace

// Blends one wave into the image a pixel column at a time. The image must have 32-bit
// premultiplied pixels, because the rows are read and written directly as QRgb.
void fillWater(QImage& image, const Geometry& g, double t, double speed, double phase, const QColor& colour) {
    const qreal ratio = image.devicePixelRatio();
    const QRgb source = colour.rgba();
    const int sa = qAlpha(source);
    // Premultiplied source channels.
    const int sr = (qRed(source) * sa + 127) / 255;
    const int sg = (qGreen(source) * sa + 127) / 255;
    const int sb = (qBlue(source) * sa + 127) / 255;
    // The fully covered pixels, which are most of them, through one table.
    std::array<quint8, 256> kept;
    // Holds what remains of a channel under the source. For alpha 51, a value of 200 keeps 160. A
    // source channel is at most sa and a kept one at most 255 - sa, so their sum fits in 255.
    for (int v = 0; v < 256; ++v)
        kept[size_t(v)] = quint8((v * (255 - sa) + 127) / 255);
    const int width = image.width();
    const int height = image.height();
    // The row step is counted in pixels, not bytes, to suit the QRgb pointer.
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    QRgb* bits = reinterpret_cast<QRgb*>(image.bits());
    const double r2 = g.radius * g.radius;
    auto partial = [&](QRgb* pixel, double cover) {
        // Coverage becomes 0 to 256, so the shift by 8 returns the whole source at full cover and
        // half of it at 128.
        const int c = int(cover * 256);
        *pixel = over(*pixel, sr * c >> 8, sg * c >> 8, sb * c >> 8, sa * c >> 8);
    };
    for (int px = 0; px < width; ++px) {
        // Samples at the pixel's centre, in the geometry's logical units: pixel 10 at ratio 2 lies
        // at 5.25.
        const double x = (px + 0.5) / ratio;
        const double dx = x - g.centre.x();
        // Columns outside the circle hold no water, and skipping them keeps the square root below
        // positive.
        if (dx * dx >= r2)
            continue;
        const double top = std::max(0.0, waterTop(g, t, speed, phase, x) * ratio);
        const double bottom = std::min<double>(height, (g.centre.y() + std::sqrt(r2 - dx * dx)) * ratio);
        if (bottom <= top)
            continue;
        // With top 10.3 and bottom 20.6, rows 11 to 19 are filled whole, row 10 gets a cover of
        // 0.7 and row 20 gets 0.6.
        const int firstFull = int(std::ceil(top));
        const int endFull = int(std::floor(bottom));
        QRgb* column = bits + px;
        // With top 10.3 and bottom 10.8 the limits cross, 11 and 10, and row 10 gets the cover 0.5
        // once.
        if (endFull < firstFull) { // both ends in one pixel
            partial(column + stride * (firstFull - 1), bottom - top);
            continue;
        }
        // A top on a whole pixel has no partial row. This also keeps a top of 0 from reaching for
        // row -1.
        if (firstFull > top)
            partial(column + stride * (firstFull - 1), firstFull - top);
        for (int row = firstFull; row < endFull; ++row) {
            QRgb* pixel = column + stride * row;
            const QRgb d = *pixel;
            *pixel =
                qRgba(sr + kept[qRed(d)], sg + kept[qGreen(d)], sb + kept[qBlue(d)], sa + kept[qAlpha(d)]);
        }
        if (bottom > endFull && endFull < height)
            partial(column + stride * endFull, bottom - endFull);
    }
}

double arcDegrees(double fraction) {
    return clamped(fraction) * 360;
}

namespace {

// The disc and the rim do not move: drawn once per size and kept.
struct Still {
    QSizeF size;
    // A ratio of 0 matches no real device, so the first call builds the layers.
    qreal ratio = 0;
    QImage disc;
    QImage rim;
    QImage water; // the frame's waves, redrawn every frame
};

QImage stillLayer(const QSizeF& size, qreal ratio, bool rim) {
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // The image has size times ratio pixels, and this lets the painter keep drawing in logical
    // units.
    image.setDevicePixelRatio(ratio);
    // A new QImage has undefined contents, so it is cleared before anything is blended in.
    image.fill(Qt::transparent);
    // The fraction moves only the level, which the disc and the rim do not use.
    const Geometry g = geometry(size, 0);
    const QRectF circle(g.centre.x() - g.radius, g.centre.y() - g.radius, 2 * g.radius, 2 * g.radius);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (rim) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Color::withOpacity(Color::devaCream(), 0.8), 3));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Color::white(0.1));
    }
    p.drawEllipse(circle);
    return image;
}

Still& still(const QSizeF& size, qreal ratio) {
    // Keeps one size and ratio at a time. Another pair replaces the layers behind the returned
    // reference.
    static Still cached;
    if (cached.size != size || cached.ratio != ratio)
        cached = {size, ratio, stillLayer(size, ratio, false), stillLayer(size, ratio, true),
                  QImage((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied)};
    cached.water.setDevicePixelRatio(ratio);
    return cached;
}

} // namespace

void paint(QPainter& p, const QSizeF& size, double fraction, double t) {
    const Geometry g = geometry(size, fraction);
    // A size of 12 or less on its shorter side leaves no radius, so nothing is drawn or cached.
    if (g.radius <= 0)
        return;
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1;
    Still& layers = still(size, ratio);
    // The disc and the waves meet in one layer, blended onto the target once.
    layers.water = layers.disc.copy();
    // The two waves differ in speed and phase, so they drift against each other; the cream one is
    // blended over the blue.
    fillWater(layers.water, g, t, 2.2, 0, Color::withOpacity(Color::oceanLight(), 0.55));
    fillWater(layers.water, g, t, 2.9, 1, Color::withOpacity(Color::devaCream(), 0.35));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(QPointF(0, 0), layers.water);
    // The rim goes over the waves and covers the edge where they meet the circle.
    p.drawImage(QPointF(0, 0), layers.rim);
    // Fraction 0.25 gives 90 degrees, drawn as -1440 sixteenths: the start at 90 degrees is twelve
    // o'clock, and the minus sign makes the arc run clockwise.
    const double sweep = arcDegrees(fraction);
    if (sweep > 0) {
        QPen arc(Qt::white, 5);
        arc.setCapStyle(Qt::RoundCap);
        p.setPen(arc);
        p.setBrush(Qt::NoBrush);
        const double r = g.radius + 0.5;
        // Qt's angles run counter-clockwise from three o'clock in 1/16 degree.
        p.drawArc(QRectF(g.centre.x() - r, g.centre.y() - r, 2 * r, 2 * r), 90 * 16,
                  -int(std::lround(sweep * 16)));
    }
    p.restore();
}

} // namespace WaterRing
