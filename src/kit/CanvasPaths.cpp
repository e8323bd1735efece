#include "kit/CanvasPaths.h"

#include <algorithm>

namespace CanvasPaths {

QPainterPath open(const QPolygonF& points) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    return path;
}

QPainterPath closed(const QPolygonF& points) {
    QPainterPath path = open(points);
    if (!points.isEmpty())
        path.closeSubpath();
    return path;
}

QPen stroke(const QColor& color, double width) {
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt measures the limit from the join point in widths; 5 is the usual
    // canvas limit of 10 measured across the whole join.
    pen.setMiterLimit(5);
    return pen;
}

QColor faded(const QColor& color, double opacity) {
    QColor c = color;
    c.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

} // namespace CanvasPaths
