/*
 * Keeps a repaint timer only while a time source is set, the widget is shown and its content
 * moves; follow() and the show and hide events re-check this.
 */
#include "companion/AnimatedCanvas.h"

#include "platform/FloatingPanel.h"

AnimatedCanvas::AnimatedCanvas(double framesPerSecond, QWidget* parent)
    : QWidget(parent)
    , m_interval(1.0 / framesPerSecond) {}

AnimatedCanvas::~AnimatedCanvas() = default;

void AnimatedCanvas::updateFrame() {
    FloatingPanel::updateFrame(this, rect());
}

void AnimatedCanvas::follow(std::function<double()> time) {
    m_time = std::move(time);
    updateTicking();
    // An empty function leaves no timer running, so going back to the fixed time needs this
    // repaint.
    update();
}

bool AnimatedCanvas::isTicking() const {
    return m_ticks && m_ticks->isActive();
}

void AnimatedCanvas::updateTicking() {
    const bool wanted = m_time && m_shown && moves();
    // An existing timer is kept, so repeated calls do not restart its interval.
    if (!wanted)
        m_ticks.reset();
    else if (!m_ticks)
        m_ticks = Clock::current().every(m_interval, [this] { updateFrame(); });
}

void AnimatedCanvas::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    m_shown = true;
    updateTicking();
}

void AnimatedCanvas::hideEvent(QHideEvent* e) {
    // Also the spontaneous hides (a minimised window), which keep isVisible().
    QWidget::hideEvent(e);
    m_shown = false;
    updateTicking();
}
