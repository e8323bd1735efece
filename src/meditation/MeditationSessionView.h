#pragma once

#include <QWidget>
#include <functional>

class FrameTicker;
class GoalBar;
class GuardedNav;
class MeditationModel;
class PillButton;
class QLabel;
class SymbolLabel;

// The aura that breathes with the pattern, the phase in words and its
// countdown: repainted on every display frame while shown, each frame asking
// the model for that very moment.
class BreathingBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr int auraSide = 470;
    static constexpr int spacing = 18;
    static constexpr int phaseHeight = 34;
    static constexpr int secondsHeight = 18;

    BreathingBlock(MeditationModel* model, bool reduceMotion, QWidget* parent = nullptr);

    // The aura's square: up to 470 points, less when the screen is shorter.
    QRectF auraRect() const;
    // The aura's radius and animation time at a moment.
    double radius(const QDateTime& at) const;
    double animationTime(const QDateTime& at) const;
    // The frame at a moment, as the widget paints it.
    void paintFrame(QPainter& painter, const QDateTime& at) const;

    FrameTicker* ticker() const { return m_ticker; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MeditationModel* m_model;
    bool m_reduceMotion;
    FrameTicker* m_ticker;
};

// The running meditation: the breathing block, the remaining time and its bar
// (unless hidden), pause or resume and finish. The model keeps the time; the
// screen only shows it and calls togglePause() and finish().
class MeditationSessionView : public QWidget {
    Q_OBJECT
public:
    MeditationSessionView(MeditationModel* model, std::function<void()> back, std::function<void()> close,
                          bool reduceMotion, QWidget* parent = nullptr);

    GuardedNav* nav() const { return m_nav; }
    SymbolLabel* heading() const { return m_heading; }
    BreathingBlock* breathing() const { return m_breathing; }
    QLabel* clock() const { return m_clock; }
    GoalBar* bar() const { return m_bar; }
    PillButton* pauseButton() const { return m_pause; }
    PillButton* finishButton() const { return m_finish; }

private:
    void refresh();

    MeditationModel* m_model;
    GuardedNav* m_nav;
    SymbolLabel* m_heading;
    BreathingBlock* m_breathing;
    QWidget* m_clockBox;
    QLabel* m_clock;
    GoalBar* m_bar;
    PillButton* m_pause;
    PillButton* m_finish;
};
