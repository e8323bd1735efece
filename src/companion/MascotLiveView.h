#pragma once

#include "companion/MascotPose.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AuraCanvas;
class MascotState;

// The five ways the companion can show itself, chosen from its state.
enum class LiveMode { aura, still, frozen, ghost, moving };

// The first rule that applies: the aura (never for a ghost), the still figure
// under reduced motion, a frozen pose, the ghost streak, the moving figure.
LiveMode liveMode(bool showsAura, bool ghost, bool reduceMotion, bool frozen);
LiveMode liveMode(const MascotState& state);

// The companion's content: follows its state at once and animates at 60
// frames a second only while the figure moves and the view is shown.
class MascotLiveView : public QWidget {
    Q_OBJECT
public:
    explicit MascotLiveView(MascotState& state, QWidget* parent = nullptr);
    ~MascotLiveView() override;

    LiveMode mode() const { return m_mode; }
    bool isTicking() const { return bool(m_ticks); }

    // The switch between book and aura fades one into the other.
    static constexpr double switchDuration = 0.25;
    bool isSwitching() const { return m_switchFrom.has_value(); }
    // How far the fade has come, eased in and out: 0 at its start, 1 at its end.
    double switchProgress() const;

    // One frame as the view paints it, at the given animation time.
    void paintFrame(QPainter& painter, double elapsed);

    QSize sizeHint() const override { return {182, 238}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void updateTicking();
    void updateFigure();
    void paintGhost(QPainter& painter, double elapsed);
    void paintMode(QPainter& painter, LiveMode mode, double elapsed);
    void paintFaded(QPainter& painter, LiveMode mode, double elapsed, double opacity);

    MascotState& m_state;
    LiveMode m_mode = LiveMode::moving;
    QRect m_figureArea; // what the last tick asked to repaint for the figure
    // The moving figure as its last tick worked it out: painted as it is.
    struct Frame {
        double time;
        bool walking;
        SceneAct act;
        MascotPose pose;
    };
    std::optional<Frame> m_frame;
    bool m_showsAura = false;
    // The mode faded out and the uptime the fade began at.
    std::optional<LiveMode> m_switchFrom;
    double m_switchStart = 0;
    AuraCanvas* m_aura = nullptr;
    std::unique_ptr<Clock::Timer> m_ticks;
    QImage m_stack; // reused between ghost frames
    QImage m_layer;
    QImage m_glow;
    QImage m_fade;
};

// The round button above the companion that switches its form; its picture
// shows the form a press leads to.
class CompanionFormButton : public QWidget {
    Q_OBJECT
public:
    CompanionFormButton(bool showsAura, bool reduceMotion, std::function<void()> action,
                        QWidget* parent = nullptr);

    bool showsAura() const { return m_showsAura; }
    QSize sizeHint() const override { return {46, 46}; }

    // When the button was first shown: the time base of its book picture,
    // handed on to the button that replaces it at a switch.
    QDateTime start() const { return m_start; }
    void setStart(const QDateTime& start) { m_start = start; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool inCircle(const QPointF& pos) const;

    bool m_showsAura;
    bool m_reduceMotion;
    std::function<void()> m_action;
    QWidget* m_picture = nullptr;
    QDateTime m_start;
    bool m_pressed = false;
};

// Shows a form button made from the state's two flags, rebuilt when they change.
class CompanionFormSwitcher : public QWidget {
    Q_OBJECT
public:
    CompanionFormSwitcher(MascotState& state, std::function<void()> action, QWidget* parent = nullptr);

    CompanionFormButton* button() const { return m_button; }
    QSize sizeHint() const override { return {50, 50}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    MascotState& m_state;
    std::function<void()> m_action;
    CompanionFormButton* m_button = nullptr;
};
