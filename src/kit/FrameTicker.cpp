/*
 * Calls a frame function for a widget from one of two sources: a shared FramePulse when
 * pulsesFor() returns a non-zero count, or else the object's own timer. Show events and
 * setPaused() go through update(), which starts the chosen source or stops both, while a hide
 * event stops both directly.
 */
#include "kit/FrameTicker.h"

#include "platform/FloatingPanel.h"
#include "platform/FramePulse.h"

#include <QEvent>
#include <QWidget>
#include <cmath>

// The interval is computed from m_pulses, so m_pulses must stay declared before it. On the timer
// path 0.0504 s becomes 51 ms.
FrameTicker::FrameTicker(QWidget* widget, double minimumInterval, std::function<void()> frame)
    : QObject(widget)
    , m_widget(widget)
    , m_frame(frame ? std::move(frame) : [widget] { FloatingPanel::updateFrame(widget, widget->rect()); })
    , m_pulses(FramePulse::pulsesFor(minimumInterval))
    // Rounded up: a timer may never fire faster than the stated rate.
    , m_intervalMs(m_pulses ? m_pulses * FramePulse::periodMs
                            : static_cast<int>(std::ceil(minimumInterval * 1000.0))) {
    m_timer.setInterval(m_intervalMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_frame(); });
    m_widget->installEventFilter(this);
    update();
}

void FrameTicker::setPaused(bool paused) {
    m_paused = paused;
    update();
}

bool FrameTicker::isRunning() const {
    return m_pulses ? m_frames && m_frames->isActive() : m_timer.isActive();
}

bool FrameTicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_widget && event->type() == QEvent::Show)
        update();
    else if (watched == m_widget && event->type() == QEvent::Hide) {
        m_timer.stop();
        m_frames.reset();
    }
    return QObject::eventFilter(watched, event);
}

// A source that already runs is left alone, so repeated calls neither join the pulse twice nor
// restart the timer's current interval.
void FrameTicker::update() {
    const bool run = !m_paused && m_widget->isVisible();
    if (run && !isRunning()) {
        if (m_pulses) {
            m_frames = FramePulse::join(m_pulses, [this] { m_frame(); });
        } else {
            m_timer.start();
        }
    } else if (!run) {
        m_timer.stop();
        m_frames.reset();
    }
}
