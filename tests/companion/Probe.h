#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdlib>
#include <functional>

// Small helpers for pixel probes on rendered drawings.
namespace Probe {

// A transparent image of the given size in points at `scale`, with `paint`
// drawing in points.
inline QImage render(QSize size, double scale, const std::function<void(QPainter&)>& paint) {
    QImage img(QSize(int(size.width() * scale), int(size.height() * scale)),
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.scale(scale, scale);
    paint(p);
    return img;
}

// The pixel under a point given in the painter's units.
inline QColor at(const QImage& img, QPointF point, double scale = 1) {
    return QColor::fromRgba(img.pixel(int(point.x() * scale), int(point.y() * scale)));
}

inline bool same(const QColor& a, const QColor& b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// Two pictures alike but for rounding: no channel of any pixel more than `tolerance` apart.
inline bool alike(const QImage& a, const QImage& b, int tolerance = 2) {
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!same(QColor::fromRgba(a.pixel(x, y)), QColor::fromRgba(b.pixel(x, y)), tolerance))
                return false;
    return true;
}

inline QString describe(const QColor& c) {
    return QString("#%1 alpha %2").arg(c.rgb() & 0xFFFFFF, 6, 16, QChar('0')).arg(c.alpha());
}

} // namespace Probe

#define QCOMPARE_COLOR(actual, expected)                                                                     \
    QVERIFY2(Probe::same(actual, expected),                                                                  \
             qPrintable(Probe::describe(actual) + " instead of " + Probe::describe(expected)))
