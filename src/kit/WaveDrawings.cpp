#include "kit/WaveDrawings.h"

#include "kit/AnimationTime.h"
#include "kit/CanvasPaths.h"
#include "kit/FrameTicker.h"
#include "kit/VectorLayer.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;

double smoothstep(double x) {
    const double s = std::clamp(x, 0.0, 1.0);
    return s * s * (3.0 - 2.0 * s);
}

// Points around the target's centre for i = 0 … steps, at the radius rho(θ).
template <typename Radius> QPolygonF around(const QRectF& target, int steps, Radius rho) {
    const QPointF c = target.center();
    QPolygonF points;
    points.reserve(steps + 1);
    for (int i = 0; i <= steps; ++i) {
        const double theta = twoPi * i / steps;
        const double r = rho(theta);
        points.append(QPointF(c.x() + r * std::cos(theta), c.y() + r * std::sin(theta)));
    }
    return points;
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
    return std::min(hh / std::max(std::abs(std::sin(theta)), 1e-6),
                    hw / std::max(std::abs(std::cos(theta)), 1e-6));
}

QPolygonF outline(double k, double t, const QRectF& target) {
    const double hw = target.width() / 2.0;
    const double hh = target.height() / 2.0;
    const double m = blend(k);
    if (m >= 0.999) {
        return around(target, 720, [&](double theta) {
            return rectRadius(theta, hw, hh) + 3.5 * std::sin(6.0 * theta + 2.2 * t) +
                   2.0 * std::sin(11.0 * theta - 3.0 * t);
        });
    }
    const double R = roundRadius(k, target);
    const double A = (1.0 - m) * std::min(0.07 * R, 16.0);
    const double A2 = 0.6 * A;
    return around(target, 180, [&](double theta) {
        return R + m * (rectRadius(theta, hw, hh) - R) + A * std::sin(5.0 * theta + 6.0 * t) +
               A2 * std::sin(3.0 * theta - 4.0 * t);
    });
}

QPolygonF line(int j, double m, double t, const QRectF& target) {
    const double y = target.top() + (0.2 + 0.11 * j) * target.height();
    const double amplitude = (1.0 - 0.6 * m) * 9.0;
    const double phase = (2.2 + 0.3 * j) * t + j;
    const double start = target.left() - target.width();
    const double end = target.right() + target.width();
    QPolygonF points;
    for (int step = 0;; ++step) {
        const double x = start + 8.0 * step;
        if (!(x <= end))
            break;
        points.append(QPointF(x, y + amplitude * std::sin(phase + x / 48.0)));
    }
    return points;
}

double lineOpacity(int j) {
    return 0.32 - 0.03 * j;
}

} // namespace WaveMorph

void drawWaveMorph(QPainter& painter, double k, double t, const QRectF& target) {
    const double m = WaveMorph::blend(k);
    const QPolygonF outline = WaveMorph::outline(k, t, target);
    const QPainterPath shape = CanvasPaths::closed(outline);
    const QRectF bounds = outline.boundingRect();
    // The rippled edge and the rim's half width around the shape.
    VectorLayer layer(painter, bounds.adjusted(-4, -4, 4, 4));
    QPainter& p = layer.painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient water(QPointF(target.center().x(), target.top()),
                          QPointF(target.center().x(), target.bottom()));
    water.setColorAt(0, Color::oceanMid());
    water.setColorAt(1, Color::oceanDeep());
    p.fillPath(shape, water);

    // The lines show only inside the shape: their points beyond it are left
    // out, which leaves every drawn pixel as it was.
    p.save();
    p.setClipPath(shape, Qt::IntersectClip);
    for (int j = 0; j < 7; ++j) {
        const QPolygonF line = WaveMorph::line(j, m, t, target);
        QPolygonF inside;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const bool near = line[i].x() >= bounds.left() - 8 && line[i].x() <= bounds.right() + 8;
            const bool neighbourNear = (i > 0 && line[i - 1].x() >= bounds.left() - 8) &&
                                       (i + 1 < line.size() && line[i + 1].x() <= bounds.right() + 8);
            if (near || neighbourNear)
                inside.append(line[i]);
        }
        p.fillPath(CanvasPaths::strokeArea(inside, 2.5, false),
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
    QPolygonF points;
    points.reserve(63);
    points.append(QPointF(0, H));
    points.append(QPointF(0, baseline + amplitude * std::sin(phase)));
    for (int j = 1; j <= 60; ++j) {
        const double x = j * W / 60.0;
        const double across = W > 0 ? x / W : 0.0;
        points.append(QPointF(x, baseline + amplitude * std::sin(phase + twoPi * 1.4 * across)));
    }
    points.append(QPointF(W, H));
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
    for (int i = 0; i < layers; ++i) {
        const QColor fill = CanvasPaths::faded(color, color.alphaF() * OceanWaveLayers::opacity(i));
        p.fillPath(CanvasPaths::closed(OceanWaveLayers::layer(i, size, T, amplitude, speed)), fill);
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
