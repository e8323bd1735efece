#include "shell/WaveBackdrop.h"

#include "kit/WaveDrawings.h"
#include "platform/ScreenSpace.h"

#include <QPainter>

WaveBackdrop::WaveBackdrop(ScreenSpace& screens)
    : FloatingPanel(QSize(1, 1))
    , m_screens(screens) {
    setObjectName(QStringLiteral("waveBackdrop"));
    setLevel(WindowLevel::floating);
}

bool WaveBackdrop::place(const QRectF& rect) {
    if (m_screens.isEmpty())
        return false;
    // Only the wave and its rippled rim: a window over the whole screen would
    // catch every click, and compositors lift screen-sized windows above others.
    m_screens.setFrame(this, rect.adjusted(-rim, -rim, rim, rim));
    m_local = QRectF(rim, rim, rect.width(), rect.height());
    m_hasWave = true;
    update();
    return true;
}

void WaveBackdrop::clear() {
    m_hasWave = false;
    update();
}

void WaveBackdrop::paintEvent(QPaintEvent*) {
    if (!m_hasWave)
        return;
    QPainter p(this);
    // Still water: the drawing is redrawn only when the wave is placed.
    drawWaveMorph(p, 1.0, 0.0, m_local);
}
