#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <cstdlib>

// Small helpers for pixel probes on rendered drawings.
namespace TestImages {

inline QImage transparent(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

inline bool isBlank(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// Opacity within alphaTolerance; colour channels within tolerance unless the
// pixel is meant to be clear.
inline bool near(const QColor& got, const QColor& expected, int tolerance = 8, int alphaTolerance = 4) {
    if (std::abs(got.alpha() - expected.alpha()) > alphaTolerance)
        return false;
    if (expected.alpha() == 0)
        return true;
    return std::abs(got.red() - expected.red()) <= tolerance &&
           std::abs(got.green() - expected.green()) <= tolerance &&
           std::abs(got.blue() - expected.blue()) <= tolerance;
}

inline QString describe(const QColor& got, const QColor& expected) {
    return got.name(QColor::HexArgb) + " expected " + expected.name(QColor::HexArgb);
}

} // namespace TestImages
