#include "companion/Aura.h"

#include "kit/AnimationTime.h"
#include "kit/CanvasPaths.h"
#include "kit/FrameTicker.h"
#include "kit/Palette.h"
#include "kit/VectorLayer.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace AuraShape {

int ringSegments(double R) {
    const double n = std::floor(2.5 * R);
    return std::isfinite(n) && n > 96 ? static_cast<int>(n) : 96;
}

QPolygonF ring(const QPointF& c, double R, double A, double k, double s, double t) {
    const int n = ringSegments(R);
    QPolygonF points;
    points.reserve(n + 1);
    for (int i = 0; i <= n; ++i) {
        const double theta = 2.0 * std::numbers::pi * i / n;
        const double rho = R + A * std::sin(s * t + k * theta);
        points.append(QPointF(c.x() + rho * std::cos(theta), c.y() + rho * std::sin(theta)));
    }
    return points;
}

QPolygonF waveLine(const QPointF& c, double r, int i, double t) {
    QPolygonF points;
    if (!(r > 0) || !std::isfinite(r))
        return points;
    const double y = c.y() - 0.35 * r + i * 0.35 * r;
    const double phase = (2.2 + 0.5 * i) * t;
    const double start = c.x() - 1.2 * r;
    const double end = c.x() + 1.2 * r;
    for (int step = 0;; ++step) {
        const double x = start + 3.0 * step;
        if (!(x <= end))
            break;
        // The phase follows the canvas x, not the distance from the centre.
        points.append(QPointF(x, y + 0.08 * r * std::sin(phase + x / (0.35 * r))));
    }
    return points;
}

QPointF center(const QSizeF& size, double verticalOffset, double floatAmplitude, double t) {
    return QPointF(size.width() / 2.0,
                   size.height() / 2.0 + verticalOffset + floatAmplitude * std::sin(1.5 * t));
}

} // namespace AuraShape

void drawAura(QPainter& painter, const QPointF& c, double r, double t, double alpha) {
    if (!(r > 0) || !std::isfinite(r) || !std::isfinite(c.x()) || !std::isfinite(c.y()))
        return;
    const double a = std::clamp(alpha, 0.0, 1.0);
    using CanvasPaths::faded;

    // The glow is the widest part.
    VectorLayer layer(painter, QRectF(c.x() - 1.55 * r, c.y() - 1.55 * r, 3.1 * r, 3.1 * r));
    QPainter& p = layer.painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    QPainterPath glow;
    glow.addEllipse(c, 1.55 * r, 1.55 * r);
    p.fillPath(glow, faded(Color::oceanLight(), 0.18 * a));

    const QPolygonF rim = AuraShape::ring(c, r, 0.1 * r, 6, 3, t);
    const QPainterPath body = CanvasPaths::closed(rim);
    QRadialGradient water(c, 1.1 * r);
    water.setColorAt(0.0, faded(Color::oceanLight(), 0.9 * a));
    water.setColorAt(0.5, faded(Color::oceanMid(), 0.8 * a));
    water.setColorAt(1.0, faded(Color::oceanDeep(), 0.7 * a));
    p.fillPath(body, water);

    p.save();
    p.setClipPath(body, Qt::IntersectClip);
    const QColor lines = faded(Color::devaCream(), 0.6 * a);
    for (int i = 0; i < 3; ++i)
        p.fillPath(CanvasPaths::strokeArea(AuraShape::waveLine(c, r, i, t), 1.6, false), lines);
    p.restore();

    p.fillPath(CanvasPaths::strokeArea(rim, 2.0, true), faded(Color::devaCream(), 0.9 * a));
    p.fillPath(CanvasPaths::strokeArea(AuraShape::ring(c, 1.28 * r, 0.08 * r, 4, -2, t), 1.2, true),
               faded(Color::devaCream(), 0.35 * a));
    p.restore();
}

AuraCanvas::AuraCanvas(double radius, bool reduceMotion, double verticalOffset, double floatAmplitude,
                       QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_reduceMotion(reduceMotion)
    , m_verticalOffset(verticalOffset)
    , m_floatAmplitude(floatAmplitude)
    , m_ticker(new FrameTicker(this, 1.0 / 30.0)) {
    m_ticker->setPaused(reduceMotion);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void AuraCanvas::setRadius(double radius) {
    m_radius = radius;
    update();
}

void AuraCanvas::setReduceMotion(bool reduceMotion) {
    m_reduceMotion = reduceMotion;
    m_ticker->setPaused(reduceMotion);
    update();
}

void AuraCanvas::setVerticalOffset(double offset) {
    m_verticalOffset = offset;
    update();
}

void AuraCanvas::setFloatAmplitude(double amplitude) {
    m_floatAmplitude = amplitude;
    update();
}

bool AuraCanvas::isAnimating() const {
    return m_ticker->isRunning();
}

double AuraCanvas::frameTime() const {
    return m_reduceMotion ? 0.0 : AnimationTime::now();
}

void AuraCanvas::paintFrame(QPainter& painter, double t) const {
    drawAura(painter, AuraShape::center(size(), m_verticalOffset, m_floatAmplitude, t), m_radius, t, 1.0);
}

void AuraCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFrame(painter, frameTime());
}
