#pragma once

#include "platform/FloatingPanel.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTest>
#include <QWidget>

// A disc that moves: what one frame changes lies in its last and next boxes.
class MovingDisc : public QWidget {
public:
    using QWidget::QWidget;
    QRect box() const { return QRect(m_at, QSize(13, 13)); }
    void step() {
        const QRect before = box();
        m_at += QPoint(3, 2);
        FloatingPanel::updateFrame(this, before | box());
    }
    // What Qt itself painted into the window's copy, and how often it painted at all.
    QRegion paintedByQt;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        QPainter p(this);
        if (p.paintEngine()->paintDevice() == window()->backingStore()->paintDevice())
            paintedByQt += event->region();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 40, 90, 180));
        p.drawEllipse(QRectF(box()).adjusted(0.3, 0.3, -0.3, -0.3));
    }

private:
    QPoint m_at{4, 3};
};

// Shows panel with a moving disc as its content, once Qt has painted it.
inline MovingDisc* showDisc(FloatingPanel& panel) {
    auto* disc = new MovingDisc;
    panel.setContentView(disc);
    panel.show();
    if (!QTest::qWaitForWindowExposed(&panel))
        return nullptr;
    QCoreApplication::processEvents();
    return disc;
}

// The panel painted anew over a clear picture, as its window should show it.
inline QImage freshPicture(QWidget& panel) {
    const qreal dpr = panel.devicePixelRatioF();
    QImage picture(panel.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    panel.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}
