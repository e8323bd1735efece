#pragma once

#include "companion/AnimatedCanvas.h"
#include "platform/Clock.h"

#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <limits>
#include <memory>

class AuraCanvas;
class OpeningState;
class PillButton;
class QGraphicsOpacityEffect;

// The full-screen picture of the opening: the sea and its rider, or the
// street. It redraws up to 60 times a second while it is shown and its
// picture moves, and only the band it paints (a still reduced-motion
// picture is never redrawn).
class SeaView : public QWidget {
    Q_OBJECT
public:
    explicit SeaView(OpeningState& state, Clock& clock, QWidget* parent = nullptr);
    ~SeaView() override;

    bool isTicking() const { return bool(m_ticks); }
    // Whether the picture changes with time.
    bool moves() const;

    // One frame at clock uptime `now`, and the part of the view it paints.
    void paintFrame(QPainter& painter, double now) const;
    QRectF paintedBounds(double now) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTicking();
    void tick();

    OpeningState& m_state;
    Clock& m_clock;
    bool m_shown = false;
    std::unique_ptr<Clock::Timer> m_ticks;
    QRectF m_lastBounds;
};

// The aura orb left on the desktop after "no", in its 150 × 150 panel: a
// click brings the rider back, a drag moves the panel, and while the pointer
// is over it two small buttons hide the orb or quit.
class AuraView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> tap;
        // Pointer in the view (y down), and whether the gesture ended; the
        // answer tells whether the gesture moved the orb.
        std::function<bool(bool ended, QPointF location)> drag;
        std::function<void()> minimize;
        std::function<void()> quit;
    };

    static constexpr QSize size{150, 150};
    // The orb takes presses within this distance of the view's centre.
    static constexpr double hitRadius = 49;

    AuraView(OpeningState& state, Clock& clock, Actions actions, QWidget* parent = nullptr);
    ~AuraView() override;

    AuraCanvas* orb() const { return m_orb; }
    PillButton* minimizeButton() const { return m_minimize; }
    PillButton* quitButton() const { return m_quit; }
    bool hovered() const { return m_hover; }
    // 0 at rest, 1 with the pointer over it; eases out over 0.15 s.
    double light() const { return m_light; }
    static bool onOrb(QPointF location);
    static QString orbTip();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHover(bool on);
    void stepLight();
    void applyLight();
    QPointF viewPoint(QMouseEvent* event) const;

    OpeningState& m_state;
    Clock& m_clock;
    Actions m_actions;
    AuraCanvas* m_orb;
    PillButton* m_minimize;
    PillButton* m_quit;
    QGraphicsOpacityEffect* m_minimizeFade;
    QGraphicsOpacityEffect* m_quitFade;
    bool m_hover = false;
    double m_light = 0;
    double m_lightFrom = 0;
    double m_lightSince = 0;
    std::unique_ptr<Clock::Timer> m_lightTicks;
    bool m_pressing = false;
};

// The wave that grows from a blob into the target (view space, y down) in
// `duration` seconds from `start` (clock uptime), then keeps rippling at up
// to 60 frames a second while shown. Each frame repaints only what can have
// moved since the oldest frame still on screen.
class WaveMorphView : public AnimatedCanvas {
    Q_OBJECT
public:
    WaveMorphView(double start, const QRectF& target, double duration, Clock& clock,
                  QWidget* parent = nullptr);

    double start() const { return m_start; }
    QRectF target() const { return m_target; }
    double duration() const { return m_duration; }
    // k and t of the frame at clock uptime `now`.
    double progressAt(double now) const;
    void paintFrame(QPainter& painter, double now) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateFrame() override;

private:
    double m_start;
    QRectF m_target;
    double m_duration;
    Clock& m_clock;
    // The time of the oldest frame that may still show somewhere; NaN until
    // the whole view is painted.
    double m_shownSince = std::numeric_limits<double>::quiet_NaN();
    // What the last frame asked to repaint.
    QRegion m_asked;
};
