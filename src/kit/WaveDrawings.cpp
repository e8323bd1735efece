#include "kit/WaveDrawings.h"

#include "kit/AnimationTime.h"
#include "kit/CanvasPaths.h"
#include "kit/FrameTicker.h"
#include "kit/VectorLayer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;

double smoothstep(double x) {
    const double s = std::clamp(x, 0.0, 1.0);
    return s * s * (3.0 - 2.0 * s);
}

// cos and sin of n θ at θ = 2π i / steps for i = 0 … steps, the last equal to
// the first: built once per step count and harmonic, so an outline costs no
// trigonometry per point.
struct Harmonic {
    std::vector<double> cos, sin;
};

Harmonic makeHarmonic(int steps, int n) {
    Harmonic h;
    h.cos.resize(steps + 1);
    h.sin.resize(steps + 1);
    for (int i = 0; i <= steps; ++i) {
        const double theta = twoPi * double(qint64(n) * (i % steps) % steps) / steps;
        h.cos[i] = std::cos(theta);
        h.sin[i] = std::sin(theta);
    }
    return h;
}

// Points around the target's centre for i = 0 … steps, at the radius rho(i):
// direction θ = 2π i / steps, whose cos and sin base holds.
template <typename Radius> QPolygonF around(const QRectF& target, const Harmonic& base, Radius rho) {
    const QPointF c = target.center();
    const int steps = int(base.cos.size()) - 1;
    QPolygonF points(steps + 1);
    for (int i = 0; i <= steps; ++i) {
        const double r = rho(i);
        points[i] = QPointF(c.x() + r * base.cos[i], c.y() + r * base.sin[i]);
    }
    return points;
}

// rectRadius with the direction's cos and sin at hand.
double rectRadiusAt(double cos, double sin, double hw, double hh) {
    return std::min(hh / std::max(std::abs(sin), 1e-6), hw / std::max(std::abs(cos), 1e-6));
}

// Line j's points at x = start + 8 step for the steps from first to last.
QPolygonF linePoints(int j, double m, double t, const QRectF& target, qsizetype first, qsizetype last) {
    const double y = target.top() + (0.2 + 0.11 * j) * target.height();
    const double amplitude = (1.0 - 0.6 * m) * 9.0;
    const double phase = (2.2 + 0.3 * j) * t + j;
    const double start = target.left() - target.width();
    QPolygonF points;
    if (last < first)
        return points;
    points.resize(last - first + 1);
    // sin(phase + x / 48) stepped by rotation: one sincos per line.
    const double x0 = start + 8.0 * double(first);
    double s = std::sin(phase + x0 / 48.0), c = std::cos(phase + x0 / 48.0);
    const double ds = std::sin(8.0 / 48.0), dc = std::cos(8.0 / 48.0);
    for (qsizetype i = 0; i < points.size(); ++i) {
        points[i] = QPointF(start + 8.0 * double(first + i), y + amplitude * s);
        const double next = s * dc + c * ds;
        c = c * dc - s * ds;
        s = next;
    }
    return points;
}

// The steps of line points from start whose x is at most end.
qsizetype lastLineStep(double start, double end) {
    if (!(end >= start))
        return -1;
    qsizetype last = qsizetype(std::floor((end - start) / 8.0));
    while (start + 8.0 * double(last + 1) <= end)
        ++last;
    while (last >= 0 && !(start + 8.0 * double(last) <= end))
        --last;
    return last;
}

// The part of the closed polygon between the rows y0 and y1, as a closed
// polygon: each edge cut to the rows, the pieces joined along the cuts. The
// joins are horizontal, so it covers the same pixels as the whole polygon in
// every row strictly between the two.
QPolygonF slab(const QPolygonF& polygon, double y0, double y1) {
    QPolygonF out;
    const qsizetype n = polygon.size();
    const QPointF* p = polygon.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = p[i], b = p[i + 1 < n ? i + 1 : 0];
        if ((a.y() < y0 && b.y() < y0) || (a.y() > y1 && b.y() > y1))
            continue;
        QPointF from = a, to = b;
        if (a.y() != b.y()) {
            const auto at = [&](double y) {
                return QPointF(a.x() + (y - a.y()) / (b.y() - a.y()) * (b.x() - a.x()), y);
            };
            if (a.y() < y0)
                from = at(y0);
            else if (a.y() > y1)
                from = at(y1);
            if (b.y() < y0)
                to = at(y0);
            else if (b.y() > y1)
                to = at(y1);
        }
        if (out.isEmpty() || out.constLast() != from)
            out.append(from);
        out.append(to);
    }
    return out;
}

} // namespace

namespace WaveMorph {

double roundRadius(double k, const QRectF& target) {
    const double rest = 1.0 - std::min(k / 0.6, 1.0);
    return (1.0 - rest * rest * rest) * 0.92 * std::hypot(target.width() / 2.0, target.height() / 2.0);
}

double blend(double k) {
    return smoothstep((k - 0.4) / 0.6);
}

double rectRadius(double theta, double hw, double hh) {
    return rectRadiusAt(std::cos(theta), std::sin(theta), hw, hh);
}

QPolygonF outline(double k, double t, const QRectF& target) {
    const double hw = target.width() / 2.0;
    const double hh = target.height() / 2.0;
    const double m = blend(k);
    if (m >= 0.999) {
        static const Harmonic base = makeHarmonic(720, 1), six = makeHarmonic(720, 6),
                              eleven = makeHarmonic(720, 11);
        // sin(6θ + 2.2 t) and sin(11θ − 3 t) by their sums.
        const double c6 = std::cos(2.2 * t), s6 = std::sin(2.2 * t);
        const double c11 = std::cos(3.0 * t), s11 = std::sin(3.0 * t);
        return around(target, base, [&](int i) {
            return rectRadiusAt(base.cos[i], base.sin[i], hw, hh) +
                   rippleSix * (six.sin[i] * c6 + six.cos[i] * s6) +
                   rippleEleven * (eleven.sin[i] * c11 - eleven.cos[i] * s11);
        });
    }
    static const Harmonic base = makeHarmonic(180, 1), five = makeHarmonic(180, 5),
                          three = makeHarmonic(180, 3);
    const double R = roundRadius(k, target);
    const double A = (1.0 - m) * std::min(0.07 * R, 16.0);
    const double A2 = 0.6 * A;
    const double c5 = std::cos(6.0 * t), s5 = std::sin(6.0 * t);
    const double c3 = std::cos(4.0 * t), s3 = std::sin(4.0 * t);
    return around(target, base, [&](int i) {
        return R + m * (rectRadiusAt(base.cos[i], base.sin[i], hw, hh) - R) +
               A * (five.sin[i] * c5 + five.cos[i] * s5) + A2 * (three.sin[i] * c3 - three.cos[i] * s3);
    });
}

QPolygonF line(int j, double m, double t, const QRectF& target) {
    const double start = target.left() - target.width();
    return linePoints(j, m, t, target, 0, lastLineStep(start, target.right() + target.width()));
}

double lineOpacity(int j) {
    return 0.32 - 0.03 * j;
}

QLinearGradient water(const QRectF& target) {
    QLinearGradient gradient(QPointF(target.center().x(), target.top()),
                             QPointF(target.center().x(), target.bottom()));
    gradient.setColorAt(0, Color::oceanMid());
    gradient.setColorAt(1, Color::oceanDeep());
    return gradient;
}

std::vector<LineBand> lineBands(double m, const QRectF& target, double devicePixel) {
    // A line's half width and swing, and a device pixel and more beyond them.
    const double amplitude = (1.0 - 0.6 * m) * 9.0;
    const double reach = amplitude + 2.5 + 2.0 * devicePixel;
    std::vector<LineBand> bands;
    for (int j = 0; j < 7; ++j) {
        const double y = target.top() + (0.2 + 0.11 * j) * target.height();
        if (!bands.empty() && y - reach <= bands.back().y1) {
            bands.back().y1 = y + reach;
            bands.back().lastLine = j;
        } else {
            bands.push_back({y - reach, y + reach, j, j});
        }
    }
    return bands;
}

QRegion movingArea(double k0, double k1, const QRectF& target, double devicePixel) {
    if (k0 > k1)
        std::swap(k0, k1);
    const QPointF c = target.center();
    const double hw = target.width() / 2.0, hh = target.height() / 2.0;
    // Antialiasing (a device pixel, never less than a unit) and the chords
    // between the outline's points.
    const double pixel = std::max(devicePixel, 1.0);
    const double margin = 1.0 + pixel;
    const auto outwards = [](const QRectF& r) { return r.toAlignedRect(); };
    const double m0 = blend(k0), m1 = blend(k1);
    if (m0 >= 1.0) {
        const double reach = rippleReach + margin;
        const QRectF outer = target.adjusted(-reach, -reach, reach, reach);
        const QRectF inner = target.adjusted(reach, reach, -reach, -reach);
        QRegion area(outwards(outer));
        if (inner.width() > 1 && inner.height() > 1)
            area -= QRect(QPoint(int(std::ceil(inner.left())), int(std::ceil(inner.top()))),
                          QPoint(int(std::floor(inner.right())) - 1, int(std::floor(inner.bottom())) - 1));
        for (const LineBand& band : lineBands(1.0, target, pixel))
            area +=
                outwards(QRectF(outer.left(), band.y0, outer.width(), band.y1 - band.y0)) & outwards(outer);
        return area;
    }
    // Growing: the radius and the blend only grow with k, so no outline
    // between k0 and k1 reaches further than (1 − m) R + m (the rectangle's
    // half size) at the larger R and either blend, plus the wobble at its
    // largest (the wobbles' amplitudes A and 0.6 A).
    const double R = roundRadius(k1, target);
    const double wobble = 1.6 * (1.0 - m0) * std::min(0.07 * R, 16.0);
    double ex = std::max((1 - m0) * R + m0 * hw, (1 - m1) * R + m1 * hw) + wobble;
    double ey = std::max((1 - m0) * R + m0 * hh, (1 - m1) * R + m1 * hh) + wobble;
    if (m1 >= 0.999) {
        ex = std::max(ex, hw + rippleReach);
        ey = std::max(ey, hh + rippleReach);
    }
    // The rim's half width, its mitres, antialiasing.
    const double reach = 4.0 + margin;
    return outwards(QRectF(c.x() - ex - reach, c.y() - ey - reach, 2 * (ex + reach), 2 * (ey + reach)));
}

} // namespace WaveMorph

void drawWaveMorph(QPainter& painter, double k, double t, const QRectF& target) {
    const double m = WaveMorph::blend(k);
    const QPolygonF outline = WaveMorph::outline(k, t, target);
    const QRectF bounds = outline.boundingRect();
    // The rippled edge and the rim's half width around the shape.
    VectorLayer layer(painter, bounds.adjusted(-4, -4, 4, 4));
    QPainter& p = layer.painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    p.setPen(Qt::NoPen);
    p.setBrush(WaveMorph::water(target));
    p.drawPolygon(outline, Qt::WindingFill);

    // The lines show only inside the shape, so the clip is the shape only in
    // the bands the lines cross (a device pixel and more beyond them, where
    // the cut makes no difference), and each line only as wide as the shape
    // is in its band: what is left out would be clipped away.
    const QTransform& toDevice = p.deviceTransform();
    const double devicePixel = 1.0 / std::max(std::sqrt(std::abs(toDevice.determinant())), 1e-9);
    struct Band : WaveMorph::LineBand {
        double left = 0, right = -1;
    };
    std::vector<Band> bands;
    for (const WaveMorph::LineBand& band : WaveMorph::lineBands(m, target, devicePixel))
        bands.push_back({band});
    QPainterPath clip;
    clip.setFillRule(Qt::WindingFill);
    for (Band& band : bands) {
        const QPolygonF part = slab(outline, band.y0, band.y1);
        if (part.size() < 3)
            continue;
        const QRectF extent = part.boundingRect();
        band.left = extent.left();
        band.right = extent.right();
        clip.addPolygon(part);
        clip.closeSubpath();
    }
    p.save();
    p.setClipPath(clip, Qt::IntersectClip);
    const double start = target.left() - target.width();
    const qsizetype lastStep = lastLineStep(start, target.right() + target.width());
    for (const Band& band : bands) {
        if (band.right < band.left)
            continue;
        // One point beyond the shape on each side keeps the line's ends
        // outside it.
        const qsizetype first = std::max<qsizetype>(0, qsizetype(std::floor((band.left - 8 - start) / 8.0)));
        const qsizetype last = std::min(lastStep, qsizetype(std::ceil((band.right + 8 - start) / 8.0)));
        for (int j = band.firstLine; j <= band.lastLine; ++j)
            p.fillPath(CanvasPaths::strokeArea(linePoints(j, m, t, target, first, last), 2.5, false),
                       CanvasPaths::faded(Color::devaCream(), WaveMorph::lineOpacity(j)));
    }
    p.restore();

    const double rim = 0.85 * (1.0 - m);
    if (rim > 0)
        p.fillPath(CanvasPaths::strokeArea(outline, 3.0, true), CanvasPaths::faded(Color::devaCream(), rim));
    p.restore();
}

namespace OceanWaveLayers {

QPolygonF layer(int i, const QSizeF& size, double T, double amplitude, double speed) {
    const double W = size.width();
    const double H = size.height();
    const double baseline = (0.3 + 0.24 * i) * H;
    const double phase = 1.7 * i + T * speed * (1.1 + 0.35 * i);
    // sin(phase + 2π 1.4 j / 60) stepped by rotation: one sincos per layer.
    const double step = W > 0 ? twoPi * 1.4 / 60.0 : 0.0;
    const double ds = std::sin(step), dc = std::cos(step);
    double s = std::sin(phase), c = std::cos(phase);
    QPolygonF points(63);
    points[0] = QPointF(0, H);
    for (int j = 0; j <= 60; ++j) {
        points[j + 1] = QPointF(j * W / 60.0, baseline + amplitude * s);
        const double next = s * dc + c * ds;
        c = c * dc - s * ds;
        s = next;
    }
    points[62] = QPointF(W, H);
    return points;
}

double opacity(int i) {
    return std::min(0.16 + 0.12 * i, 1.0);
}

} // namespace OceanWaveLayers

void drawOceanWaves(QPainter& painter, const QSizeF& size, double T, const QColor& color, int layers,
                    double amplitude, double speed) {
    if (size.isEmpty())
        return;
    VectorLayer layer(painter, QRectF(QPointF(0, 0), size).adjusted(-1, -std::abs(amplitude) - 1, 1, 1));
    QPainter& p = layer.painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < layers; ++i) {
        p.setBrush(CanvasPaths::faded(color, color.alphaF() * OceanWaveLayers::opacity(i)));
        p.drawPolygon(OceanWaveLayers::layer(i, size, T, amplitude, speed), Qt::WindingFill);
    }
    p.restore();
}

OceanWaves::OceanWaves(QWidget* parent)
    : OceanWaves(Color::oceanAccent(), 3, 5, 1, parent) {}

OceanWaves::OceanWaves(const QColor& color, int layers, double amplitude, double speed, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_layers(layers)
    , m_amplitude(amplitude)
    , m_speed(speed)
    , m_ticker(new FrameTicker(this, 1.0 / 30.0)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void OceanWaves::setColor(const QColor& color) {
    m_color = color;
    update();
}

void OceanWaves::setLayers(int layers) {
    m_layers = layers;
    update();
}

void OceanWaves::setAmplitude(double amplitude) {
    m_amplitude = amplitude;
    update();
}

void OceanWaves::setSpeed(double speed) {
    m_speed = speed;
    update();
}

bool OceanWaves::isAnimating() const {
    return m_ticker->isRunning();
}

void OceanWaves::paintFrame(QPainter& painter, double T) const {
    drawOceanWaves(painter, size(), T, m_color, m_layers, m_amplitude, m_speed);
}

void OceanWaves::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFrame(painter, AnimationTime::now());
}
