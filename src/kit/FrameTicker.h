#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/Clock.h"

class QWidget;

// Repaints an animated widget at most once per interval while it is shown and
// not paused; hiding the widget stops the timer. Intervals of one or two
// frames share the program's frame pulse.
class FrameTicker : public QObject {
    Q_OBJECT
public:
    // frame asks for each frame; without one the whole widget is updated.
    FrameTicker(QWidget* widget, double minimumInterval, std::function<void()> frame = {});

    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    bool isRunning() const;
    int intervalMs() const { return m_intervalMs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    QWidget* m_widget;
    std::function<void()> m_frame;
    int m_pulses;
    int m_intervalMs;
    QTimer m_timer;                         // other intervals
    std::unique_ptr<Clock::Timer> m_frames; // on the frame pulse
    bool m_paused = false;
};
