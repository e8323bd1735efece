#include "kit/SolidLayer.h"

#include <QBrush>
#include <QPaintEngine>
#include <QPainter>
#include <cmath>
#include <cstring>

namespace {

// One scratch image per thread, grown as needed and reused by every layer.
QImage& scratchImage(QSize atLeast) {
    thread_local QImage image;
    if (image.width() < atLeast.width() || image.height() < atLeast.height())
        image = QImage(atLeast.expandedTo(image.size()), QImage::Format_ARGB32_Premultiplied);
    return image;
}

void clear(QImage& image, const QRect& box) {
    for (int y = box.top(); y <= box.bottom(); ++y)
        std::memset(image.scanLine(y) + box.left() * 4, 0, static_cast<size_t>(box.width()) * 4);
}

} // namespace

SolidLayer::SolidLayer(QPainter& painter, const QRectF& bounds)
    : m_painter(painter) {
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        !painter.worldTransform().isInvertible())
        return;
    // Work in the device's pixels without the redirection offset of a widget
    // being rendered: the blend at the end goes through the painter, which adds it.
    m_pixelRatio = painter.device()->devicePixelRatio();
    const QTransform toPixels = painter.worldTransform() * QTransform::fromScale(m_pixelRatio, m_pixelRatio);
    const QRectF mapped = toPixels.mapRect(bounds);
    if (!mapped.isValid() || !std::isfinite(mapped.width()) || !std::isfinite(mapped.height()) ||
        mapped.width() * mapped.height() > 4096.0 * 4096.0)
        return;
    const QRect box = mapped.toAlignedRect().adjusted(-2, -2, 2, 2);
    m_origin = box.topLeft();
    m_toScratch = toPixels * QTransform::fromTranslate(-m_origin.x(), -m_origin.y());
    m_scratch = &scratchImage(box.size());
}

void SolidLayer::fill(const QPainterPath& area, const QBrush& brush, const QPainterPath* clip) {
    if (!m_scratch) {
        m_painter.save();
        if (clip)
            m_painter.setClipPath(*clip, Qt::IntersectClip);
        m_painter.fillPath(area, brush);
        m_painter.restore();
        return;
    }
    const QRect box =
        m_toScratch.mapRect(area.boundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1) & m_scratch->rect();
    if (box.isEmpty())
        return;
    clear(*m_scratch, box);
    {
        QPainter layer(m_scratch);
        layer.setRenderHint(QPainter::Antialiasing);
        layer.setTransform(m_toScratch);
        if (clip)
            layer.setClipPath(*clip);
        // Source over a cleared image is source over, and Qt keeps it on this thread.
        layer.setCompositionMode(QPainter::CompositionMode_Source);
        if (brush.style() == Qt::SolidPattern) {
            layer.fillPath(area, brush);
        } else {
            // Other brushes go through a span handler that uses the thread pool
            // per batch; as a mask and one span a row they rarely reach it.
            layer.fillPath(area, Qt::white);
            layer.setCompositionMode(QPainter::CompositionMode_SourceIn);
            layer.setClipping(false);
            QBrush inPixels = brush;
            inPixels.setTransform(brush.transform() * m_toScratch);
            layer.resetTransform();
            layer.fillRect(box, inPixels);
        }
    }
    blend(box);
}

void SolidLayer::blend(const QRect& box) {
    m_painter.save();
    m_painter.resetTransform();
    if (m_pixelRatio == 1) {
        m_painter.drawImage(box.topLeft() + m_origin, *m_scratch, box);
    } else {
        const QRectF target(QPointF(box.topLeft() + m_origin) / m_pixelRatio,
                            QSizeF(box.size()) / m_pixelRatio);
        m_painter.drawImage(target, *m_scratch, box);
    }
    m_painter.restore();
}
