#include "shell/WaveBackdrop.h"

#include "kit/WaveDrawings.h"
#include "platform/ScreenSpace.h"

#include <QPainter>
#include <QRegion>

WaveBackdrop::WaveBackdrop(ScreenSpace& screens)
    : FloatingPanel(QSize(1, 1))
    , m_screens(screens) {
    setWindowTitle(QStringLiteral("Fala deva"));
    setLevel(WindowLevel::floating);
}

bool WaveBackdrop::place(const QRectF& rect) {
    const auto screen = m_screens.mainOrFirst();
    if (!screen)
        return false;
    const QRectF visible = screen->visibleFrame;
    m_screens.setFrame(this, visible);
    // Panel coordinates run top-down from the visible frame's top edge.
    m_local = QRectF(rect.x() - visible.x(), visible.y() + visible.height() - rect.y() - rect.height(),
                     rect.width(), rect.height());
    m_hasWave = true;
    updateMask();
    update();
    return true;
}

void WaveBackdrop::clear() {
    m_hasWave = false;
    updateMask();
    update();
}

void WaveBackdrop::updateMask() {
    if (!m_hasWave) {
        clearMask();
        return;
    }
    setMask(QRegion(m_local.adjusted(-rim, -rim, rim, rim).toAlignedRect()));
}

void WaveBackdrop::resizeEvent(QResizeEvent* event) {
    FloatingPanel::resizeEvent(event);
    updateMask();
}

void WaveBackdrop::paintEvent(QPaintEvent*) {
    if (!m_hasWave)
        return;
    QPainter p(this);
    // Still water: the drawing is redrawn only when the wave is placed.
    drawWaveMorph(p, 1.0, 0.0, m_local);
}
