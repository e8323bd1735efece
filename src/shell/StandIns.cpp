/*
 * Stands in for the opening by managing a single wave backdrop: starting plays nothing and reports
 * settled at once, and the wave is then faded in, placed directly or dismissed through the shared
 * fader.
 */
#include "shell/StandIns.h"

#include "shell/WaveBackdrop.h"
#include "shell/WindowFader.h"

OpeningStandIn::OpeningStandIn(ScreenSpace& screens, WindowFader& fader)
    : m_screens(screens)
    , m_fader(fader)
    , m_morph(std::make_unique<WaveBackdrop>(screens)) {}

OpeningStandIn::~OpeningStandIn() {
    m_fader.stop(m_morph.get());
}

void OpeningStandIn::start(bool reduceMotion) {
    Q_UNUSED(reduceMotion);
    if (onSettled)
        onSettled();
}

void OpeningStandIn::cancel() {
    dismissWave();
}

void OpeningStandIn::showWave(const QRectF& rect, bool reduceMotion) {
    if (!m_morph->place(rect))
        return;
    m_morph->setLevel(WindowLevel::floating);
    m_morph->setWindowOpacity(0);
    m_morph->orderFront();
    m_fader.fade(m_morph.get(), 1, reduceMotion ? 0 : 0.5);
}

void OpeningStandIn::placeWave(const QRectF& rect) {
    if (!m_morph->place(rect))
        return;
    // A fade still under way would go on changing the opacity set next, so it is stopped first.
    m_fader.stop(m_morph.get());
    m_morph->setWindowOpacity(1);
    if (!m_morph->isVisible())
        m_morph->orderFront();
}

void OpeningStandIn::dismissWave() {
    m_fader.stop(m_morph.get());
    m_morph->hide();
    m_morph->clear();
}
