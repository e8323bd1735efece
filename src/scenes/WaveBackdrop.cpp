#include "scenes/WaveBackdrop.h"

#include "kit/WaveBlocks.h"
#include "platform/Clock.h"
#include "platform/ScreenSpace.h"
#include "scenes/OpeningViews.h"

#include <cmath>

WaveBackdrop::WaveBackdrop(ScreenSpace& screens, Clock& clock)
    : FloatingPanel(QSize(1, 1))
    , m_screens(screens)
    , m_clock(clock) {
    setObjectName(QStringLiteral("waveBackdrop"));
    setLevel(WindowLevel::floating);
}

bool WaveBackdrop::place(const QRectF& rect) {
    if (m_screens.isEmpty())
        return false;
    // Only the wave and its rippled rim: a window over the whole screen would
    // catch every click, and compositors lift screen-sized windows above others.
    m_screens.setFrame(this, rect.adjusted(-rim, -rim, rim, rim));
    m_growing = false;
    setPassesClicks(false);
    // The rippled rim moves: the whole frame takes the press that drags the
    // wave, wherever the ripples stand at that moment.
    setBackground(devaCatchClicks());
    const QRectF local(rim, rim, rect.width(), rect.height());
    show(local, m_clock.uptime() - grownFor);
    // The grown wave's water is opaque inside its ripples, which reach at
    // most 5.5 points in from the frame.
    const QRectF water = local.adjusted(8, 8, -8, -8);
    setOpaqueArea(water.isEmpty() ? QRect()
                                  : QRect(QPoint(int(std::ceil(water.left())), int(std::ceil(water.top()))),
                                          QPoint(int(std::floor(water.right())) - 1,
                                                 int(std::floor(water.bottom())) - 1)));
    return true;
}

void WaveBackdrop::grow(const QRectF& area, const QRectF& rect, double start) {
    m_screens.setFrame(this, area);
    m_growing = true;
    // The growing wave is only a picture under the sea.
    setBackground(Qt::transparent);
    setOpaqueArea(QRect());
    setPassesClicks(true);
    // In bottom-left space bottom() is the top edge.
    show(QRectF(rect.x() - area.x(), area.bottom() - rect.bottom(), rect.width(), rect.height()), start);
}

void WaveBackdrop::show(const QRectF& local, double start) {
    m_local = local;
    setContentView(m_view = new WaveMorphView(start, local, growSeconds, m_clock));
}

void WaveBackdrop::clear() {
    m_growing = false;
    setOpaqueArea(QRect());
    setContentView(nullptr);
}
