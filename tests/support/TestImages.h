#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdlib>

// Small helpers for pixel probes on rendered drawings.
namespace TestImages {

inline QImage transparent(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The share of pixels where some channel differs by more than 8: the
// tolerance of an optimised drawing against its plain one.
inline double differingShare(const QImage& a, const QImage& b) {
    qint64 bad = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            bad += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))}) > 8;
        }
    return double(bad) / (qint64(a.width()) * a.height());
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

// The largest difference of any channel between two pictures of one size.
inline int worstDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

} // namespace TestImages
