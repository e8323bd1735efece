#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QSizeF>

class QPainter;

// The round water gauge of the running screens: a faint disc, two waves
// clipped to it at the water level, its rim and a progress arc from twelve
// o'clock. Pure drawing from the size, the fill and the waves' time.
namespace WaterRing {

// Within 0…1; a value below 0 or not a number is 0.
double clamped(double fraction);

struct Geometry {
    QPointF centre;
    double radius = 0;
    double level = 0; // the water's y, growing downwards
};
Geometry geometry(const QSizeF& size, double fraction);

// One wave: from the circle's bottom left along the water, a point every
// 4 points of width, to its bottom right, closed.
QPainterPath wave(const Geometry& g, double t, double speed, double phase);
// The arc's sweep in degrees, clockwise from twelve o'clock.
double arcDegrees(double fraction);

void paint(QPainter& painter, const QSizeF& size, double fraction, double t);

} // namespace WaterRing
