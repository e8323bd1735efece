#pragma once

#include "platform/Clock.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

// Fades top-level windows' opacity on the injectable clock, 60 steps a
// second. A new fade of a window replaces the one under way, whose completion
// then never runs; a fade of 0 s sets the opacity at once.
class WindowFader {
public:
    explicit WindowFader(Clock& clock);
    ~WindowFader();

    void fade(QWidget* window, double to, double seconds, std::function<void()> done = {});
    void stop(QWidget* window);
    bool isFading(QWidget* window) const;

private:
    struct Fade {
        QPointer<QWidget> window;
        double from = 0;
        double to = 1;
        double startedAt = 0;
        double seconds = 0;
        std::function<void()> done;
        std::unique_ptr<Clock::Timer> timer;
    };
    void step(QWidget* window);

    Clock& m_clock;
    std::map<QWidget*, std::unique_ptr<Fade>> m_fades;
};
