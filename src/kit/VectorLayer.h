#pragma once

#include <QPainter>
#include <QRect>

// Runs a vector drawing through VectorRaster instead of Qt's raster engine:
// the drawing paints on painter(), which draws straight into the image the
// target paints on where nothing but rectangles (a widget's paint region)
// limit it, else into a
// scratch layer in the target's device pixels that is blended onto the target,
// pixel for pixel, when this goes out of scope. The drawing code stays the same; only
// the rasterizer differs, and its pixels match the raster engine's within a
// level or two. Where the target is no raster painter (a printer, a picture),
// or paints with another composition mode, painter() is the target itself.
class VectorLayer {
public:
    // bounds: in the target's coordinates, everything the drawing may touch.
    VectorLayer(QPainter& target, const QRectF& bounds);
    ~VectorLayer();
    VectorLayer(const VectorLayer&) = delete;
    VectorLayer& operator=(const VectorLayer&) = delete;

    QPainter& painter();
    bool isActive() const { return m_active; }

    // Draws every layer with Qt's raster engine instead: the reference the
    // fast drawings are compared with.
    static void setBypassed(bool bypassed);
    static bool isBypassed();

private:
    bool beginDirect(const QRectF& bounds);
    void beginLayer(const QRectF& bounds);
    void start(const QTransform& toPixels);

    QPainter& m_target;
    QPainter* m_painter = nullptr;
    QRect m_box;
    double m_pixelRatio = 1;
    bool m_active = false;
    bool m_direct = false;
};
