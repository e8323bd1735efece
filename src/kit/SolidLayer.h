#pragma once

#include <QImage>
#include <QPainterPath>
#include <QTransform>

class QBrush;
class QPainter;

// Fills paths one after another as the painter would, in fewer of its costs.
//
// Qt 6.4's raster engine hands every translucent fill of 96 or more spans to
// its thread pool and waits for all of it, which on a small animated drawing
// costs more than the painting. Here each fill is drawn alone into a scratch
// image in Source mode, which stays on the calling thread, and then blended
// onto the painter by the image blitter: the same pixels, at well under half
// the time. On other paint engines, or with another composition mode, the
// fills go straight to the painter.
class SolidLayer {
public:
    // bounds: in the painter's coordinates, everything the fills will touch.
    SolidLayer(QPainter& painter, const QRectF& bounds);

    // fillPath(area, brush), clipped to clip (in the painter's coordinates)
    // when one is given.
    void fill(const QPainterPath& area, const QBrush& brush, const QPainterPath* clip = nullptr);

    bool usesScratch() const { return m_scratch != nullptr; }

private:
    void blend(const QRect& box);

    QPainter& m_painter;
    QImage* m_scratch = nullptr;
    QTransform m_toScratch; // painter coordinates to scratch pixels
    QPoint m_origin;        // scratch pixel (0, 0) in the painter's unredirected device pixels
    double m_pixelRatio = 1;
};
