#pragma once

#include "companion/MascotPose.h"

#include <QPainterPath>

class QPainter;

// The companion figure as vector paths, drawn into a painter whose space is
// figure units: a 140 x 180 box, ground line y = 160, the cover from (30, 30)
// to (110, 130). Each call leaves the painter's state as it found it.

// The whole figure in a pose; t (seconds) drives the blink and the cover's waves.
// Its parts overlap: to fade the figure, draw it into a layer (an image, an
// opacity effect) rather than with a painter opacity.
void drawMascot(QPainter& p, const MascotPose& pose, double t);

// Everything drawMascot paints for a pose, in the units of its painter:
// for repainting only the part of a view that the figure covers.
QRectF mascotBounds(const MascotPose& pose);

// The book alone: pages, cover, spine, ribbon (its free end moved sideways by
// ribbonOffset) and the waves on the cover at time t.
void drawBookCover(QPainter& p, double ribbonOffset, double t);

// The bag with the top of its handle at `handle`, turned by `angle` radians about it.
void drawBag(QPainter& p, QPointF handle, double angle);

// The title "ORVO" in the heavy serif, centred on a point, `size` units high.
void drawBookTitle(QPainter& p, QPointF centre, double size);

// A rounded rectangle with continuous corners that ease into the sides. A
// radius too large for a continuous corner falls back to a circular one.
QPainterPath continuousRoundedRect(const QRectF& r, double radius);
