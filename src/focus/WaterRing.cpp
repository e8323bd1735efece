#include "focus/WaterRing.h"

#include "kit/Palette.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace WaterRing {

double clamped(double fraction) {
    if (!(fraction >= 0)) // also NaN
        return 0;
    return std::min(fraction, 1.0);
}

Geometry geometry(const QSizeF& size, double fraction) {
    Geometry g;
    g.centre = QPointF(size.width() / 2, size.height() / 2);
    g.radius = std::min(size.width(), size.height()) / 2 - 6;
    g.level = g.centre.y() + g.radius - 2 * g.radius * clamped(fraction);
    return g;
}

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

double arcDegrees(double fraction) {
    return clamped(fraction) * 360;
}

void paint(QPainter& p, const QSizeF& size, double fraction, double t) {
    const Geometry g = geometry(size, fraction);
    if (g.radius <= 0)
        return;
    const QRectF circle(g.centre.x() - g.radius, g.centre.y() - g.radius, 2 * g.radius, 2 * g.radius);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Color::white(0.1));
    p.drawEllipse(circle);

    QPainterPath clip;
    clip.addEllipse(circle);
    p.save();
    p.setClipPath(clip);
    p.fillPath(wave(g, t, 2.2, 0), Color::withOpacity(Color::oceanLight(), 0.55));
    p.fillPath(wave(g, t, 2.9, 1), Color::withOpacity(Color::devaCream(), 0.35));
    p.restore();

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Color::withOpacity(Color::devaCream(), 0.8), 3));
    p.drawEllipse(circle);
    const double sweep = arcDegrees(fraction);
    if (sweep > 0) {
        QPen arc(Qt::white, 5);
        arc.setCapStyle(Qt::RoundCap);
        p.setPen(arc);
        const double r = g.radius + 0.5;
        // Qt's angles run counter-clockwise from three o'clock in 1/16 degree.
        p.drawArc(QRectF(g.centre.x() - r, g.centre.y() - r, 2 * r, 2 * r), 90 * 16,
                  -int(std::lround(sweep * 16)));
    }
    p.restore();
}

} // namespace WaterRing
