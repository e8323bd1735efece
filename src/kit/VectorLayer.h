#pragma once

#include <QPainter>
#include <QPainterPath>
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
    // An outline that never changes once made and is filled again and again
    // (a part of a figure): a layer keeps its curves flattened, once for
    // each device scale it is drawn at, instead of flattening them on every
    // fill. Drawn anywhere else, it is its path.
    class FixedPath {
    public:
        FixedPath();
        FixedPath(QPainterPath path);
        const QPainterPath& path() const { return m_path; }
        int id() const { return m_id; }

    private:
        QPainterPath m_path;
        int m_id;
    };

    // Fill with the pen off in the painter's state, as setting no pen and
    // the brush and drawing the path or the polygon (winding) would; the
    // painter's own pen and brush stay as they are. On a layer's painter
    // they skip the painter's work for each call.
    static void fill(QPainter& p, const QPainterPath& path, const QBrush& brush);
    static void fill(QPainter& p, const FixedPath& path, const QBrush& brush);
    static void fillPolygon(QPainter& p, const QPointF* points, int count, const QBrush& brush);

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
