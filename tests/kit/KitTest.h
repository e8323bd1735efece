#pragma once

#include "kit/Palette.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>
#include <QWidget>

namespace KitTest {

// A dark, wave-like backdrop like the deva wave's.
inline QImage waveBackground(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, Color::oceanMid());
    g.setColorAt(1, Color::oceanDeep());
    p.fillRect(image.rect(), g);
    return image;
}

// Renders a widget at its size onto the backdrop.
inline QImage renderOnWave(QWidget* widget, int margin = 16) {
    QImage image = waveBackground(widget->size() + QSize(2 * margin, 2 * margin));
    widget->render(&image, QPoint(margin, margin), QRegion(), QWidget::DrawChildren);
    return image;
}

// Writes the image under ORVO_RENDER_DIR when that is set, for looking at.
inline void keep(const QImage& image, const QString& name) {
    const QString dir = qEnvironmentVariable("ORVO_RENDER_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QVERIFY(image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

inline void click(QWidget* w) {
    QVERIFY(w);
    QVERIFY2(w->isVisible(), qPrintable(w->objectName() + QStringLiteral(" is hidden")));
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

template <typename T = QAbstractButton> T* find(QWidget* root, const char* name) {
    return root->findChild<T*>(QString::fromLatin1(name));
}

} // namespace KitTest
