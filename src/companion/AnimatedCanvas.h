#pragma once

#include "platform/Clock.h"

#include <QWidget>
#include <functional>
#include <memory>

// A widget that draws a pure function of time. With a time source it repaints
// at a fixed rate while it is shown and stops when it hides; without one it
// shows its fixed time and never ticks.
class AnimatedCanvas : public QWidget {
    Q_OBJECT

public:
    AnimatedCanvas(double framesPerSecond, QWidget* parent);
    ~AnimatedCanvas() override;

    // `time` gives the drawing's time in seconds at each frame; an empty
    // function goes back to the fixed time.
    void follow(std::function<double()> time);
    bool isFollowing() const { return bool(m_time); }
    // True while frames are being scheduled.
    bool isTicking() const;

protected:
    // The time of the frame being painted.
    double frameTime(double fixed) const { return m_time ? m_time() : fixed; }
    // Whether the current content moves at all; call updateTicking() when it changes.
    virtual bool moves() const { return true; }
    void updateTicking();
    // Asks for the next frame: the whole widget, unless a canvas knows what moves.
    virtual void updateFrame();

    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    double m_interval;
    bool m_shown = false;
    std::function<double()> m_time;
    std::unique_ptr<Clock::Timer> m_ticks;
};
