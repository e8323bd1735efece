#include "scenes/WaveBackdrop.h"

#include "kit/WaveBlocks.h"
#include "platform/Clock.h"
#include "platform/ScreenSpace.h"
#include "scenes/OpeningViews.h"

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
    show(QRectF(rim, rim, rect.width(), rect.height()), m_clock.uptime() - grownFor);
    return true;
}

void WaveBackdrop::grow(const QRectF& area, const QRectF& rect, double start) {
    m_screens.setFrame(this, area);
    m_growing = true;
    // The growing wave is only a picture under the sea.
    setBackground(Qt::transparent);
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
    setContentView(nullptr);
}
