#pragma once

#include <QPainterPath>
#include <QRectF>

// The tail of a speech bubble, pointing down when placed under its card: the
// closed triangle from the rectangle's top-left corner to the middle of its
// bottom edge and on to its top-right corner. The opening's question and the
// scene's poll share it.
struct BubbleTail {
    static QPainterPath path(const QRectF& rect);
};
