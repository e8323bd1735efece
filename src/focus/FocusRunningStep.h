#pragma once

#include "focus/FocusScreens.h"

#include <QList>
#include <QWidget>

class Dot;
class FocusTimerModel;
class FrameTicker;
class PillButton;
class QLabel;

// The ring and the texts over it, computed afresh from the model at every
// frame (at most 30 a second); the only part of a running screen that repaints.
class GaugeGroup : public QWidget {
    Q_OBJECT
public:
    GaugeGroup(FocusTimerModel* model, int side, QWidget* parent = nullptr);

    int side() const { return m_side; }
    FrameTicker* ticker() const { return m_ticker; }
    FocusScreens::RunningFrame currentFrame() const;

    // One frame into a rectangle: the ring of the given side centred in it.
    static void paint(QPainter& painter, const QRectF& area, TimerKind kind, int side,
                      const FocusScreens::RunningFrame& frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FocusTimerModel* m_model;
    int m_side;
    FrameTicker* m_ticker;
};

// The running step: by kind a race against the record, the zone's open clock
// or small timed steps.
class FocusRunningStep : public QWidget {
    Q_OBJECT
public:
    explicit FocusRunningStep(FocusTimerModel* model, QWidget* parent = nullptr);

    GaugeGroup* gauge() const { return m_gauge; }
    QLabel* taskLabel() const { return m_task; }
    QLabel* stepLabel() const { return m_stepLabel; }
    const QList<Dot*>& dots() const { return m_dots; }

private:
    void refreshSteps();
    QWidget* runningButtons(const QString& stopTitle);

    FocusTimerModel* m_model;
    GaugeGroup* m_gauge = nullptr;
    QLabel* m_task = nullptr;
    QLabel* m_stepLabel = nullptr;
    QWidget* m_dotRow = nullptr;
    QList<Dot*> m_dots;
};
