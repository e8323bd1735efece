#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

// The canvas conventions every vector drawing of the system follows: closed
// outlines fill by the non-zero rule, strokes have butt caps and mitre joins.
namespace CanvasPaths {

// Moves to the first point, draws lines through the others and closes.
QPainterPath closed(const QPolygonF& points);
// Moves to the first point and draws lines through the others.
QPainterPath open(const QPolygonF& points);

QPen stroke(const QColor& color, double width);

// The area a stroke of the given width covers along the lines through the
// points, as a path to fill: butt caps at the ends of an open line, mitre
// joins (bevelled past the usual limit of 10); closed joins the last point to
// the first. The area that drawing closed(points) or open(points) with
// stroke() covers, without the general stroker's cost (and without its pieces
// overlapping at inner joins, which Qt then paints a shade too dark).
QPainterPath strokeArea(const QPolygonF& points, double width, bool closed);
// The same outline as one polygon, to fill by the non-zero rule without
// building a path: a closed line's two rings follow one another, each closed,
// joined by a step there and back that covers nothing.
QPolygonF strokePolygon(const QPolygonF& points, double width, bool closed);

// A colour at a scaled opacity, held inside the valid range.
QColor faded(const QColor& color, double opacity);

// Softens an 8-bit alpha image in place, as a Gaussian blur of the given
// radius would: three box passes each way.
void blurAlpha(QImage& image, double radius);

} // namespace CanvasPaths
