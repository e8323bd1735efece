#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QSizeF>

class QImage;
class QPainter;
class QColor;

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
// What of that wave the circle shows: the same points held inside the circle,
// closed along its lower rim.
QPainterPath water(const Geometry& g, double t, double speed, double phase);
// The top of that water at x: the wave's polyline, held inside the circle.
double waterTop(const Geometry& g, double t, double speed, double phase, double x);
// Fills that water into an image column by column, each column's ends
// covered by their fraction: what an antialiased fill of water() gives, for
// a fraction of its cost. The colour is blended over what the image holds.
void fillWater(QImage& image, const Geometry& g, double t, double speed, double phase, const QColor& colour);
// The arc's sweep in degrees, clockwise from twelve o'clock.
double arcDegrees(double fraction);

void paint(QPainter& painter, const QSizeF& size, double fraction, double t);

} // namespace WaterRing
