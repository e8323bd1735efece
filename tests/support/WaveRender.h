#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <cmath>

// Renders a transparent wave screen over a dark stand-in for the wave: the
// ocean gradient with a few faint cream wave lines.
namespace WaveRender {

inline QImage onWave(QWidget* view, const QSize& size) {
    view->resize(size);
    // Layouts and scroll bars settle through posted events.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, size.height());
        g.setColorAt(0, QColor(0x4A, 0x90, 0xC2));
        g.setColorAt(1, QColor(0x1D, 0x4E, 0x7A));
        p.fillRect(image.rect(), g);
        p.setPen(QPen(QColor(0xF4, 0xEB, 0xD9, 18), 2.5));
        for (int i = 1; i <= 7; ++i) {
            QPainterPath wave;
            const qreal y0 = size.height() * i / 8.0;
            wave.moveTo(0, y0);
            for (int x = 0; x <= size.width(); x += 8)
                wave.lineTo(x, y0 + 6 * std::sin(x / 60.0 + i));
            p.drawPath(wave);
        }
    }
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Writes the image into ORVO_RENDER_DIR when that is set; returns the path.
inline QString save(const QImage& image, const QString& name) {
    const QString dir = qEnvironmentVariable("ORVO_RENDER_DIR");
    if (dir.isEmpty())
        return QString();
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name);
    image.save(path);
    return path;
}

} // namespace WaveRender
