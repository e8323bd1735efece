#pragma once

#include "kit/WaveStyle.h"
#include "solo/SoloTimerModel.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class FrameTicker;
class PillButton;
class QLabel;
class QMenu;
class ReduceMotionSetting;
class SoloAgentButton;
class SoloCountdown;

// The face of a running solo task, alone in a small floating panel: the name
// and the time left (or past the plan), a bar of the time used, pause,
// overtime, finish, an options menu and the agent stopwatch. It reads the
// model every half second and sends leaving to its owner only after an
// inline confirmation. The wave behind it moves at up to 30 frames a second
// and stands still under reduced motion.
class SoloClockView : public QWidget {
    Q_OBJECT

public:
    // The floating panel is made exactly this size.
    static constexpr QSize panelSize{336, 134};
    // The pointer in the panel's own coordinates (origin top left) and
    // whether the drag has ended.
    using Drag = std::function<void(const QPointF& location, bool ended)>;

    SoloClockView(SoloTimerModel* model, Drag drag, std::function<void()> back, std::function<void()> close,
                  ReduceMotionSetting* motion = nullptr, QWidget* parent = nullptr);
    ~SoloClockView() override;

    // What the countdown shows at a moment.
    struct Face {
        QString name;
        QString label;
        QString symbol;
        QString clock;
        bool gold = false;
        double used = 0;
        QString stateText;
    };
    static Face face(const SoloTimerModel& model, const QDateTime& at);
    // The options menu's items for the phase ("" stands for the divider).
    static QStringList menuItems(SoloTimerModel::Phase phase);
    // The wave behind the content at time t, as each frame draws it.
    static void paintWave(QPainter& painter, const QSizeF& size, double t);
    // Every pixel of a view of that size the wave may change between two
    // frames at the device pixel ratio: what each frame repaints.
    static QRegion movingArea(const QSize& size, qreal ratio);
    double waveTime() const;

    // The half-second redraw: reads the model at the clock's now.
    void refresh();
    const Face& shown() const { return m_face; }
    PillButton* firstControl() const { return m_first; }
    PillButton* finishButton() const { return m_finish; }
    PillButton* menuButton() const { return m_menuButton; }
    SoloAgentButton* agentButton() const { return m_agent; }
    QWidget* countdown() const;
    // The menu as it opens now; the caller owns it.
    QMenu* buildMenu();
    bool confirming() const;
    QWidget* confirmation() const { return m_confirm; }
    PillButton* confirmLeave() const { return m_leave; }
    PillButton* confirmStay() const { return m_stay; }
    bool waveAnimating() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum class CancelTarget { settings, close };
    void ask(CancelTarget target);
    void answer(bool leave);
    void applyMotion();

    SoloTimerModel* m_model;
    std::function<void()> m_back;
    std::function<void()> m_close;
    QPointer<ReduceMotionSetting> m_motion;
    CancelTarget m_cancelTarget = CancelTarget::close;
    Face m_face;

    SoloCountdown* m_countdown = nullptr;
    PillButton* m_first = nullptr;
    PillButton* m_finish = nullptr;
    PillButton* m_menuButton = nullptr;
    SoloAgentButton* m_agent = nullptr;
    QWidget* m_confirm = nullptr;
    PillButton* m_leave = nullptr;
    PillButton* m_stay = nullptr;
    FrameTicker* m_ticker = nullptr;
    QRegion m_moving;
    QPair<QSize, qreal> m_movingFor{QSize(), 0};
    QImage m_shadow;
    std::unique_ptr<Clock::Timer> m_redraw;
};

// The agent stopwatch's button: play or stop, the chip symbol and the time.
class SoloAgentButton : public PlainButton {
    Q_OBJECT

public:
    explicit SoloAgentButton(std::function<void()> action, QWidget* parent = nullptr);
    void setState(bool running, const QString& text);
    bool running() const { return m_running; }
    QString text() const { return m_text; }
    QSize sizeHint() const override { return QSize(132, 33); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintFace(QPainter& p) const;

    bool m_running = false;
    QString m_text;
    QImage m_kept;
};
