#pragma once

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

// A colour at a scaled opacity, held inside the valid range.
QColor faded(const QColor& color, double opacity);

} // namespace CanvasPaths
