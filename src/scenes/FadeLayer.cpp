/*
 * Composes the drawing in a transparent image covering only the visible part of bounds, then
 * blends that image once, so overlapping parts don't show through one another.
 */
#include "scenes/FadeLayer.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

void drawFaded(QPainter& painter, double alpha, const QRectF& bounds,
               const std::function<void(QPainter&)>& draw) {
    if (alpha <= 0)
        return;
    if (alpha >= 1) {
        draw(painter);
        return;
    }
    const QTransform toDevice = painter.deviceTransform();
    QPaintDevice* device = painter.device();
    QRect box = toDevice.mapRect(bounds).toAlignedRect();
    if (device)
        box &= QRect(0, 0, device->width() * device->devicePixelRatio(),
                     device->height() * device->devicePixelRatio());
    if (box.isEmpty())
        return;
    QImage layer(box.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter l(&layer);
        l.setRenderHints(painter.renderHints());
        // The shift applies after the device transform, so it is in pixels: device pixel (300,
        // 200) of a box starting there lands on the layer's (0, 0).
        l.setTransform(toDevice * QTransform::fromTranslate(-box.x(), -box.y()));
        draw(l);
    }
    const double ratio = device ? device->devicePixelRatioF() : 1.0;
    layer.setDevicePixelRatio(ratio);
    painter.save();
    painter.resetTransform();
    painter.setOpacity(painter.opacity() * alpha);
    // Positions here are logical points: at ratio 2, pixel 300 is point 150.
    painter.drawImage(QPointF(box.topLeft()) / ratio, layer);
    painter.restore();
}
