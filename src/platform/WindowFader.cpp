/*
 * Moves a window's opacity in a straight line from its present value to a target. fade stores an
 * entry with its own timer, whose ticks run step; step works from the elapsed time, so a late tick
 * does not stretch the fade. Erasing the entry drops the timer and the completion with it.
 */
#include "platform/WindowFader.h"

#include <algorithm>

WindowFader::WindowFader(Clock& clock)
    : m_clock(clock) {}

WindowFader::~WindowFader() = default;

void WindowFader::fade(QWidget* window, double to, double seconds, std::function<void()> done) {
    stop(window);
    if (!window)
        return;
    if (seconds <= 0) {
        window->setWindowOpacity(to);
        if (done)
            done();
        return;
    }
    auto fade = std::make_unique<Fade>();
    fade->window = window;
    fade->from = window->windowOpacity();
    fade->to = to;
    fade->startedAt = m_clock.uptime();
    fade->seconds = seconds;
    fade->done = std::move(done);
    fade->timer = m_clock.every(1.0 / 60.0, [this, window] { step(window); });
    m_fades[window] = std::move(fade);
}

void WindowFader::step(QWidget* window) {
    auto it = m_fades.find(window);
    if (it == m_fades.end())
        return;
    Fade& f = *it->second;
    if (!f.window) {
        m_fades.erase(it);
        return;
    }
    // Held to 1, so a late tick cannot pass the target. From 1 to 0 over 0.2 s, 0.05 s in: p is
    // 0.25, the opacity 0.75.
    const double p = std::min((m_clock.uptime() - f.startedAt) / f.seconds, 1.0);
    f.window->setWindowOpacity(f.from + (f.to - f.from) * p);
    if (p < 1)
        return;
    // The clock tolerates a timer that ends inside its own tick.
    std::unique_ptr<Fade> finished = std::move(it->second);
    // Erased before the completion runs, so that it may start a new fade of the same window.
    m_fades.erase(it);
    if (finished->done)
        finished->done();
}

void WindowFader::stop(QWidget* window) {
    m_fades.erase(window);
}

bool WindowFader::isFading(QWidget* window) const {
    return m_fades.count(window) > 0;
}
