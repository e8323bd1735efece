/*
 * Builds a downward triangle; closeSubpath() draws the top edge back to the first corner.
 */
#include "kit/BubbleTail.h"

QPainterPath BubbleTail::path(const QRectF& rect) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(rect.topLeft());
    path.lineTo(rect.center().x(), rect.bottom());
    path.lineTo(rect.topRight());
    path.closeSubpath();
    return path;
}
