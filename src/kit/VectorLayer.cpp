#include "kit/VectorLayer.h"

#include "kit/VectorRaster.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainterPathStroker>
#include <QPixmap>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

bool g_bypassed = false;

constexpr QPaintEngine::Type vectorEngineType = QPaintEngine::Type(QPaintEngine::User + 17);

// Paints with VectorRaster into a pixel buffer whose pixel (0, 0) is device
// pixel origin; what it cannot paint itself goes to Qt's raster engine on
// the same pixels.
class VectorEngine : public QPaintEngine {
public:
    VectorEngine()
        : QPaintEngine(QPaintEngine::AllFeatures) {}

    // bits: device pixel rect.topLeft(); pixelRatio: of the device the
    // pixels belong to, for what Qt draws itself; opaque: the pixels are
    // RGB32, alpha always 255.
    void setTarget(uchar* bits, qsizetype stride, const QRect& rect, double pixelRatio, bool opaque) {
        flush();
        m_target = {bits, stride, rect.topLeft()};
        m_rect = rect;
        m_pixelRatio = pixelRatio;
        m_opaque = opaque;
        m_dirty = QRect();
        m_region = QRegion();
    }
    // Limits every fill to region (device pixels, within the target's rect).
    void setRegion(const QRegion& region) {
        m_region = region;
        // A view that repaints what moves asks for the same region each frame.
        if (region == m_maskRegion && m_rect == m_maskRect)
            return;
        m_maskRegion = region;
        m_maskRect = m_rect;
        m_regionPath.clear();
        m_regionPath.addRegion(region);
        m_coverage.reset(m_rect);
        for (const QRect& r : region)
            m_coverage.addRect(QRectF(r), QTransform());
        m_regionMask.take(m_coverage);
    }
    QRect dirty() {
        flush();
        return m_dirty;
    }

    // Takes what a fill needs of the painter's state straight from it, which
    // has it even where it has not yet told the engine. False under a clip:
    // those fills go through the painter.
    bool takeState(const QPainter& p) {
        if (p.hasClipping() || (m_clipEnabled && !m_clips.empty()))
            return false;
        m_matrix = p.deviceTransform();
        m_opacity = p.opacity();
        const QPainter::CompositionMode mode = p.compositionMode();
        m_source = mode == QPainter::CompositionMode_Source;
        m_otherMode = !m_source && mode != QPainter::CompositionMode_SourceOver;
        m_antialiased = p.testRenderHint(QPainter::Antialiasing);
        return true;
    }

    // Fills in the state taken, the pen off.
    void fillPath(const QPainterPath& path, const QBrush& brush) {
        fill(
            brush, path.fillRule() == Qt::OddEvenFill, path.controlPointRect(),
            [&](VectorRaster::Coverage& c) { c.addPath(path, m_matrix); },
            [&](QPainter& q) { q.fillPath(path, brush); });
    }
    void fillFixed(const VectorLayer::FixedPath& fixed, const QBrush& brush) {
        const QPainterPath& path = fixed.path();
        fill(
            brush, path.fillRule() == Qt::OddEvenFill, path.controlPointRect(),
            [&](VectorRaster::Coverage& c) { addFixed(c, fixed); },
            [&](QPainter& q) { q.fillPath(path, brush); });
    }
    void fillPolygon(const QPointF* points, int count, const QBrush& brush) {
        fill(
            brush, false, boundsOf(points, count),
            [&](VectorRaster::Coverage& c) { c.addPolygon(points, count, m_matrix); },
            [&](QPainter& q) {
                q.setBrush(brush);
                q.setPen(Qt::NoPen);
                q.drawPolygon(points, count, Qt::WindingFill);
            });
    }

    bool begin(QPaintDevice*) override {
        flush();
        m_matrix = QTransform();
        m_brush = QBrush();
        m_pen = QPen();
        m_opacity = 1;
        m_source = false;
        m_otherMode = false;
        m_antialiased = false;
        m_clipEnabled = false;
        m_clips.clear();
        m_mask.clear();
        return true;
    }
    bool end() override {
        flush();
        return true;
    }
    Type type() const override { return vectorEngineType; }

    void updateState(const QPaintEngineState& s) override {
        const DirtyFlags f = s.state();
        if (f & DirtyTransform)
            m_matrix = s.transform();
        if (f & DirtyBrush)
            m_brush = s.brush();
        if (f & DirtyPen)
            m_pen = s.pen();
        if (f & DirtyOpacity)
            m_opacity = s.opacity();
        if (f & DirtyCompositionMode) {
            const QPainter::CompositionMode mode = s.compositionMode();
            m_source = mode == QPainter::CompositionMode_Source;
            m_otherMode = !m_source && mode != QPainter::CompositionMode_SourceOver;
        }
        if (f & DirtyHints)
            m_antialiased = s.renderHints() & QPainter::Antialiasing;
        if (f & DirtyClipPath)
            clip(s.clipOperation(), s.clipPath());
        if (f & DirtyClipRegion) {
            QPainterPath p;
            p.addRegion(s.clipRegion());
            clip(s.clipOperation(), p);
        }
        if (f & DirtyClipEnabled)
            m_clipEnabled = s.isClipEnabled();
    }

    void drawPath(const QPainterPath& path) override {
        if (m_brush.style() != Qt::NoBrush) {
            const bool evenOdd = path.fillRule() == Qt::OddEvenFill;
            fill(
                m_brush, evenOdd, path.controlPointRect(),
                [&](VectorRaster::Coverage& c) { c.addPath(path, m_matrix); },
                [&](QPainter& q) { q.fillPath(path, m_brush); }, &path);
        }
        if (m_pen.style() != Qt::NoPen)
            stroke(path);
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        if (mode == PolylineMode) {
            if (m_pen.style() != Qt::NoPen)
                strokePolyline(points, count, false);
            return;
        }
        if (m_brush.style() != Qt::NoBrush) {
            fill(
                m_brush, mode == OddEvenMode, boundsOf(points, count),
                [&](VectorRaster::Coverage& c) { c.addPolygon(points, count, m_matrix); },
                [&](QPainter& q) {
                    q.setBrush(m_brush);
                    q.setPen(Qt::NoPen);
                    q.drawPolygon(points, count, mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
                });
        }
        if (m_pen.style() != Qt::NoPen)
            strokePolyline(points, count, true);
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
        std::vector<QPointF> f(points, points + count);
        drawPolygon(f.data(), count, mode);
    }

    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            if (m_brush.style() != Qt::NoBrush)
                fill(
                    m_brush, false, rects[i].normalized(),
                    [&](VectorRaster::Coverage& c) { c.addRect(rects[i], m_matrix); },
                    [&](QPainter& q) { q.fillRect(rects[i], m_brush); });
            if (m_pen.style() != Qt::NoPen) {
                QPainterPath p;
                p.addRect(rects[i]);
                stroke(p);
            }
        }
    }
    void drawRects(const QRect* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }

    void drawLines(const QLineF* lines, int count) override {
        if (m_pen.style() == Qt::NoPen)
            return;
        if (m_pen.style() != Qt::SolidLine || m_pen.isCosmetic() || m_pen.widthF() <= 0 ||
            m_pen.capStyle() == Qt::RoundCap) {
            QPainterPath p;
            for (int i = 0; i < count; ++i) {
                p.moveTo(lines[i].p1());
                p.lineTo(lines[i].p2());
            }
            stroke(p);
            return;
        }
        // Butt or square caps: each line is a rectangle along it, filled on
        // its own as Qt's line rasterizer does.
        const double half = m_pen.widthF() / 2;
        const double extend = m_pen.capStyle() == Qt::SquareCap ? half : 0;
        for (int i = 0; i < count; ++i) {
            const QLineF& l = lines[i];
            const double len = l.length();
            if (len <= 0)
                continue;
            const QPointF d = (l.p2() - l.p1()) / len, n(-d.y() * half, d.x() * half);
            const QPointF a = l.p1() - d * extend, b = l.p2() + d * extend;
            const QPointF q[] = {a + n, b + n, b - n, a - n};
            fill(
                m_pen.brush(), false, boundsOf(q, 4),
                [&](VectorRaster::Coverage& c) { c.addPolygon(q, 4, m_matrix); },
                [&](QPainter& painter) {
                    painter.setPen(m_pen);
                    painter.drawLine(l);
                });
        }
    }
    void drawLines(const QLine* lines, int count) override {
        std::vector<QLineF> f(lines, lines + count);
        drawLines(f.data(), count);
    }

    void drawEllipse(const QRectF& r) override {
        QPainterPath p;
        p.addEllipse(r);
        drawPath(p);
    }

    // Glyphs come from Qt's glyph cache, hinted and gamma-corrected: Qt draws them.
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        fallback([&](QPainter& q) { q.drawTextItem(p, item); });
    }

    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
        fallback([&](QPainter& q) { q.drawPixmap(r, pm, sr); });
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                   Qt::ImageConversionFlags) override {
        fallback([&](QPainter& q) { q.drawImage(r, image, sr); });
    }
    void drawTiledPixmap(const QRectF& r, const QPixmap& pm, const QPointF& s) override {
        fallback([&](QPainter& q) { q.drawTiledPixmap(r, pm, s); });
    }

private:
    // A fixed outline's edges, from its curves flattened at this transform's
    // flatness. Two flatnesses are kept, for a part drawn at two sizes in
    // turn; once both are taken, another is kept only when it comes again:
    // one that changes from frame to frame (a figure turning about its
    // vertical axis) would be flattened for nothing.
    void addFixed(VectorRaster::Coverage& c, const VectorLayer::FixedPath& fixed) {
        const int id = fixed.id();
        constexpr int mostKept = 4096;
        if (id <= 0 || id > mostKept) {
            c.addPath(fixed.path(), m_matrix);
            return;
        }
        if (m_fixed.size() <= size_t(id))
            m_fixed.resize(size_t(id) + 1);
        Fixed& f = m_fixed[size_t(id)];
        const double threshold = VectorRaster::Coverage::flatness(m_matrix);
        // Within rounding: the same scale turned gives a threshold a bit or two apart.
        const auto same = [&](double a) { return std::abs(a - threshold) <= 1e-9 * threshold; };
        for (int i = 0; i < 2; ++i) {
            if (f.flat[i].valid && same(f.flat[i].threshold)) {
                f.last = i;
                c.addFlattened(f.flat[i], m_matrix);
                return;
            }
        }
        // In place of the one not used last.
        const int spare = 1 - f.last;
        if (f.flat[spare].valid && !same(f.seen[0]) && !same(f.seen[1])) {
            f.seen[1] = f.seen[0];
            f.seen[0] = threshold;
            c.addPath(fixed.path(), m_matrix);
            return;
        }
        f.last = spare;
        VectorRaster::Flattened& flat = f.flat[f.last];
        if (flat.build(fixed.path(), threshold))
            c.addFlattened(flat, m_matrix);
        else
            c.addPath(fixed.path(), m_matrix);
    }

    void clip(Qt::ClipOperation op, const QPainterPath& path) {
        if (op == Qt::NoClip) {
            flush();
            m_clips.clear();
            m_mask.clear();
            return;
        }
        const bool evenOdd = path.fillRule() == Qt::OddEvenFill;
        if (m_pending.active && m_pending.matrix == m_matrix && sameOutline(m_pending.path, path)) {
            // A fill of this outline just now: its cells are the mask.
            m_pending.active = false;
            m_dirty |= m_coverage.paint(evenOdd, m_paint, m_target, fillMask(m_pending.clipped), &m_nextMask);
        } else {
            flush();
            // Rasterized as a fill of the path is, so that both give one mask.
            m_coverage.reset(deviceBox(path.controlPointRect(), m_matrix));
            m_coverage.addPath(path, m_matrix);
            m_nextMask.take(m_coverage, evenOdd);
        }
        m_pending.path = QPainterPath();
        if (op == Qt::IntersectClip && !m_clips.empty()) {
            m_mask.intersect(m_nextMask);
        } else {
            m_clips.clear();
            std::swap(m_mask, m_nextMask);
        }
        if (!m_region.isEmpty())
            m_mask.intersect(m_regionMask);
        m_clips.push_back({path, m_matrix});
    }

    // Equal elements and rule: the same cells under one transform.
    static bool sameOutline(const QPainterPath& a, const QPainterPath& b) {
        const int n = a.elementCount();
        if (n != b.elementCount() || a.fillRule() != b.fillRule())
            return false;
        for (int i = 0; i < n; ++i) {
            const QPainterPath::Element e = a.elementAt(i), f = b.elementAt(i);
            if (e.type != f.type || e.x != f.x || e.y != f.y)
                return false;
        }
        return true;
    }

    // What limits a fill: the clip (which holds the paint region), else the
    // paint region, if any.
    const VectorRaster::Mask* fillMask(bool clipped) const {
        return clipped ? &m_mask : m_region.isEmpty() ? nullptr : &m_regionMask;
    }

    // Paints the fill that waits for a clip by its outline.
    void flush() {
        if (!m_pending.active)
            return;
        m_pending.active = false;
        m_pending.path = QPainterPath();
        m_dirty |= m_coverage.paint(m_pending.evenOdd, m_paint, m_target, fillMask(m_pending.clipped));
    }

    // The device pixels an outline within area (in the painter's
    // coordinates) may cover: a small box keeps its cells close together.
    QRect deviceBox(const QRectF& area, const QTransform& toDevice) const {
        const QRectF r = toDevice.mapRect(area);
        if (!std::isfinite(r.left() + r.right() + r.top() + r.bottom()) || std::abs(r.left()) > 1e6 ||
            std::abs(r.right()) > 1e6 || std::abs(r.top()) > 1e6 || std::abs(r.bottom()) > 1e6)
            return m_rect;
        return r.toAlignedRect().adjusted(-1, -1, 1, 1) & m_rect;
    }

    static QRectF boundsOf(const QPointF* points, int count) {
        if (count <= 0)
            return QRectF();
        double left = points[0].x(), right = left, top = points[0].y(), bottom = top;
        for (int i = 1; i < count; ++i) {
            left = std::min(left, points[i].x());
            right = std::max(right, points[i].x());
            top = std::min(top, points[i].y());
            bottom = std::max(bottom, points[i].y());
        }
        return QRectF(QPointF(left, top), QPointF(right, bottom));
    }

    // A path's fill waits for the next call (see clip()).
    template <class Build, class Other>
    void fill(const QBrush& brush, bool evenOdd, const QRectF& area, Build build, Other other,
              const QPainterPath* path = nullptr) {
        flush();
        // Over pixels of alpha 255 a blend keeps it 255, and so does a
        // replacing one in opaque colours; translucent ones Qt draws.
        if (m_otherMode || !m_antialiased || !m_paint.set(brush, m_matrix, m_opacity, m_source) ||
            (m_source && m_opaque && !m_paint.isOpaque())) {
            fallback(other);
            return;
        }
        m_coverage.reset(deviceBox(area, m_matrix));
        build(m_coverage);
        const bool clipped = m_clipEnabled && !m_clips.empty();
        if (path) {
            m_pending = {true, evenOdd, clipped, *path, m_matrix};
            return;
        }
        m_dirty |= m_coverage.paint(evenOdd, m_paint, m_target, fillMask(clipped));
    }

    void stroke(const QPainterPath& path) {
        if (m_pen.isCosmetic() || m_pen.widthF() <= 0) {
            fallback([&](QPainter& q) {
                q.setPen(m_pen);
                q.setBrush(Qt::NoBrush);
                q.drawPath(path);
            });
            return;
        }
        QPainterPathStroker stroker(m_pen);
        const QPainterPath area = stroker.createStroke(path);
        fill(
            m_pen.brush(), false, area.controlPointRect(),
            [&](VectorRaster::Coverage& c) { c.addPath(area, m_matrix); },
            [&](QPainter& q) {
                q.setPen(m_pen);
                q.setBrush(Qt::NoBrush);
                q.drawPath(path);
            });
    }

    void strokePolyline(const QPointF* points, int count, bool closed) {
        if (count < 2)
            return;
        QPainterPath p(points[0]);
        for (int i = 1; i < count; ++i)
            p.lineTo(points[i]);
        if (closed)
            p.closeSubpath();
        stroke(p);
    }

    // Qt's raster engine on the same pixels, in the same state.
    template <class Draw> void fallback(Draw draw) {
        flush();
        if (m_rect.isEmpty())
            return;
        QImage view(m_target.bits, m_rect.width(), m_rect.height(), m_target.stride,
                    m_opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        // In the device's own scale, which Qt's aliased drawing depends on.
        view.setDevicePixelRatio(m_pixelRatio);
        QPainter q(&view);
        const QTransform toView = QTransform::fromTranslate(-m_rect.left(), -m_rect.top()) *
                                  QTransform::fromScale(1 / m_pixelRatio, 1 / m_pixelRatio);
        q.setTransform(toView);
        if (!m_region.isEmpty()) {
            // Antialiased, the rectangles' whole-pixel edges cut exactly;
            // aliased, Qt snaps them to its grid at other scales.
            q.setRenderHint(QPainter::Antialiasing);
            q.setClipPath(m_regionPath);
            q.setRenderHint(QPainter::Antialiasing, false);
        }
        if (m_clipEnabled)
            for (const auto& [path, matrix] : m_clips) {
                q.setTransform(matrix * toView);
                q.setClipPath(path, Qt::IntersectClip);
            }
        q.setTransform(m_matrix * toView);
        q.setRenderHint(QPainter::Antialiasing, m_antialiased);
        q.setOpacity(m_opacity);
        q.setBrush(m_brush);
        q.setPen(m_pen);
        if (m_source)
            q.setCompositionMode(QPainter::CompositionMode_Source);
        draw(q);
        m_dirty = m_rect; // anything may have changed
    }

    VectorRaster::Target m_target;
    QRect m_rect;
    QRect m_dirty;
    double m_pixelRatio = 1;
    bool m_opaque = false;
    QTransform m_matrix;
    QBrush m_brush;
    QPen m_pen;
    double m_opacity = 1;
    bool m_source = false;
    bool m_otherMode = false;
    bool m_antialiased = false;
    bool m_clipEnabled = false;
    std::vector<std::pair<QPainterPath, QTransform>> m_clips; // with the transform each came with
    VectorRaster::Mask m_mask;
    // A widget's paint region of several rectangles, in device pixels (none
    // when empty), and the path and mask of the last one set.
    QRegion m_region;
    QRegion m_maskRegion;
    QRect m_maskRect;
    QPainterPath m_regionPath;
    VectorRaster::Mask m_regionMask;
    VectorRaster::Mask m_nextMask; // kept for its storage
    VectorRaster::Coverage m_coverage;
    VectorRaster::Paint m_paint;
    // Fixed outlines flattened, by their id.
    struct Fixed {
        VectorRaster::Flattened flat[2];
        int last = 0;              // the one used last
        double seen[2] = {-1, -1}; // the last two flatnesses drawn at, unkept
    };
    std::vector<Fixed> m_fixed;
    // A path's fill rasterized into m_coverage with m_paint, not yet painted.
    struct Pending {
        bool active = false;
        bool evenOdd = false;
        bool clipped = false;
        QPainterPath path;
        QTransform matrix;
    } m_pending;
};

} // namespace

class VectorDevice : public QPaintDevice {
public:
    VectorEngine* engine() const { return &m_engine; }
    QPaintEngine* paintEngine() const override { return &m_engine; }
    void setTarget(uchar* bits, qsizetype stride, const QRect& rect, double pixelRatio, bool opaque = false,
                   const QRegion& region = QRegion()) {
        m_rect = rect;
        m_engine.setTarget(bits, stride, rect, pixelRatio, opaque);
        if (!region.isEmpty())
            m_engine.setRegion(region);
    }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return std::max(1, m_rect.right() + 1);
        case PdmHeight:
            return std::max(1, m_rect.bottom() + 1);
        case PdmWidthMM:
            return std::max(1, m_rect.right() + 1) * 254 / 960;
        case PdmHeightMM:
            return std::max(1, m_rect.bottom() + 1) * 254 / 960;
        case PdmNumColors:
            return 0;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    mutable VectorEngine m_engine;
    QRect m_rect;
};

namespace {

struct Scratch {
    QImage image; // kept transparent outside a layer's drawing
    VectorDevice device;
    QPainter painter;
    bool busy = false;
};

Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

} // namespace

void VectorLayer::setBypassed(bool bypassed) {
    g_bypassed = bypassed;
}

bool VectorLayer::isBypassed() {
    return g_bypassed;
}

VectorLayer::VectorLayer(QPainter& target, const QRectF& bounds)
    : m_target(target) {
    QPaintEngine* engine = target.paintEngine();
    if (g_bypassed || !engine || engine->type() != QPaintEngine::Raster ||
        target.compositionMode() != QPainter::CompositionMode_SourceOver ||
        target.worldTransform().type() == QTransform::TxProject)
        return;
    Scratch& s = scratch();
    if (s.busy)
        return;
    if (!beginDirect(bounds))
        beginLayer(bounds);
}

bool VectorLayer::beginDirect(const QRectF& bounds) {
    // Straight into the image the painter paints on, when nothing but its
    // own area and a widget's paint region limit it.
    QPaintEngine* engine = m_target.paintEngine();
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image || m_target.hasClipping() || m_target.opacity() < 1)
        return false;
    auto* image = static_cast<QImage*>(device);
    // An opaque window's backing store is RGB32.
    const bool opaque = image->format() == QImage::Format_RGB32;
    if (image->format() != QImage::Format_ARGB32_Premultiplied && !opaque)
        return false;
    QRect allowed = image->rect();
    const QRegion paintRegion = engine->systemClip();
    if (!paintRegion.isEmpty())
        allowed &= paintRegion.boundingRect();
    const QTransform toPixels = m_target.deviceTransform();
    const QRectF area = toPixels.mapRect(bounds);
    if (!std::isfinite(area.width()) || !std::isfinite(area.height()))
        return false;
    m_box = area.toAlignedRect().adjusted(-1, -1, 1, 1) & allowed;
    // Several rectangles: every fill is masked to them.
    QRegion region;
    if (paintRegion.rectCount() > 1 && !m_box.isEmpty()) {
        region = paintRegion & m_box;
        m_box = region.boundingRect();
        if (region.rectCount() == 1)
            region = QRegion();
    }
    Scratch& s = scratch();
    if (m_box.isEmpty()) {
        // Nothing of the drawing can show.
        s.device.setTarget(nullptr, 0, QRect(), 1);
        if (!s.painter.begin(&s.device))
            return false;
        start(toPixels);
        m_direct = true;
        return true;
    }
    uchar* bits = const_cast<uchar*>(image->constBits()) + qsizetype(m_box.top()) * image->bytesPerLine() +
                  qsizetype(m_box.left()) * 4;
    s.device.setTarget(bits, image->bytesPerLine(), m_box, image->devicePixelRatio(), opaque, region);
    if (!s.painter.begin(&s.device))
        return false;
    start(toPixels);
    m_direct = true;
    return true;
}

void VectorLayer::beginLayer(const QRectF& bounds) {
    Scratch& s = scratch();
    QPaintDevice* device = m_target.device();
    m_pixelRatio = device->devicePixelRatio();
    // Unredirected device pixels: the blend at the end goes through the
    // painter, which adds a widget's offset.
    const QTransform toPixels = m_target.worldTransform() * QTransform::fromScale(m_pixelRatio, m_pixelRatio);
    QRectF area = toPixels.mapRect(bounds);
    if (m_target.hasClipping())
        area &= toPixels.mapRect(m_target.clipBoundingRect());
    const QRect deviceRect(0, 0, int(std::ceil(device->width() * m_pixelRatio)),
                           int(std::ceil(device->height() * m_pixelRatio)));
    if (!std::isfinite(area.width()) || !std::isfinite(area.height()))
        return;
    m_box = area.toAlignedRect().adjusted(-1, -1, 1, 1) & deviceRect;
    if (m_box.isEmpty())
        return;
    if (s.image.width() < m_box.width() || s.image.height() < m_box.height()) {
        s.image = QImage(m_box.size().expandedTo(s.image.size()), QImage::Format_ARGB32_Premultiplied);
        s.image.fill(Qt::transparent);
    }
    s.device.setTarget(s.image.bits(), s.image.bytesPerLine(), m_box, m_pixelRatio);
    if (!s.painter.begin(&s.device))
        return;
    start(toPixels);
}

void VectorLayer::start(const QTransform& toPixels) {
    Scratch& s = scratch();
    s.busy = true;
    m_painter = &s.painter;
    m_painter->setTransform(toPixels);
    m_painter->setRenderHints(m_target.renderHints());
    m_painter->setOpacity(m_target.opacity());
    m_painter->setPen(m_target.pen());
    m_painter->setBrush(m_target.brush());
    m_painter->setFont(m_target.font());
    m_active = true;
}

QPainter& VectorLayer::painter() {
    return m_active ? *m_painter : m_target;
}

VectorLayer::~VectorLayer() {
    if (!m_active)
        return;
    Scratch& s = scratch();
    s.painter.end();
    s.busy = false;
    if (m_direct)
        return;
    const QRect dirty = s.device.engine()->dirty() & m_box;
    if (dirty.isEmpty())
        return;
    const QRect source = dirty.translated(-m_box.topLeft());
    m_target.save();
    m_target.resetTransform();
    m_target.setOpacity(1);
    if (m_pixelRatio == 1)
        m_target.drawImage(dirty.topLeft(), s.image, source);
    else
        m_target.drawImage(
            QRectF(QPointF(dirty.topLeft()) / m_pixelRatio, QSizeF(dirty.size()) / m_pixelRatio), s.image,
            source);
    m_target.restore();
    for (int y = source.top(); y <= source.bottom(); ++y)
        std::memset(s.image.scanLine(y) + source.left() * 4, 0, size_t(source.width()) * 4);
}

namespace {

std::atomic<int> g_fixedPaths{0};

VectorEngine* vectorEngine(QPainter& p) {
    QPaintEngine* e = p.paintEngine();
    return e && e->type() == vectorEngineType ? static_cast<VectorEngine*>(e) : nullptr;
}

// The same fill through the painter, its pen and brush kept.
template <class Draw> void fillPlainly(QPainter& p, const QBrush& brush, Draw draw) {
    const QPen pen = p.pen();
    const QBrush kept = p.brush();
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    draw();
    p.setBrush(kept);
    p.setPen(pen);
}

} // namespace

VectorLayer::FixedPath::FixedPath()
    : m_id(0) {}

VectorLayer::FixedPath::FixedPath(QPainterPath path)
    : m_path(std::move(path))
    , m_id(++g_fixedPaths) {}

void VectorLayer::fill(QPainter& p, const QPainterPath& path, const QBrush& brush) {
    if (VectorEngine* e = vectorEngine(p); e && e->takeState(p))
        e->fillPath(path, brush);
    else
        fillPlainly(p, brush, [&] { p.drawPath(path); });
}

void VectorLayer::fill(QPainter& p, const FixedPath& path, const QBrush& brush) {
    if (VectorEngine* e = vectorEngine(p); e && e->takeState(p))
        e->fillFixed(path, brush);
    else
        fillPlainly(p, brush, [&] { p.drawPath(path.path()); });
}

void VectorLayer::fillPolygon(QPainter& p, const QPointF* points, int count, const QBrush& brush) {
    if (VectorEngine* e = vectorEngine(p); e && e->takeState(p))
        e->fillPolygon(points, count, brush);
    else
        fillPlainly(p, brush, [&] { p.drawPolygon(points, count, Qt::WindingFill); });
}
