#pragma once

#include "focus/EffortStore.h"
#include "kit/WaveStyle.h"

#include <QList>
#include <QWidget>
#include <functional>

class BackButton;
class Chip;
class FocusTimerModel;
class QLabel;
class QLineEdit;
class QScrollArea;
class WaveCard;

// "Kim jesteś w pracy?": one card per work role.
class FocusRoleStep : public QWidget {
    Q_OBJECT
public:
    explicit FocusRoleStep(FocusTimerModel* model, QWidget* parent = nullptr);
    const QList<WaveCard*>& cards() const { return m_cards; }

private:
    QList<WaveCard*> m_cards;
};

// "Czy lubisz rywalizację?": yes or no, and back to the role.
class FocusStyleStep : public QWidget {
    Q_OBJECT
public:
    explicit FocusStyleStep(FocusTimerModel* model, QWidget* parent = nullptr);
    BackButton* backButton() const { return m_back; }
    WaveCard* yesCard() const { return m_yes; }
    WaveCard* noCard() const { return m_no; }

private:
    BackButton* m_back;
    WaveCard* m_yes;
    WaveCard* m_no;
};

// One task of the setup's list: its name, its races and its best.
class SegmentRow : public PlainButton {
    Q_OBJECT
public:
    SegmentRow(const TaskSegment& segment, bool selected, std::function<void()> action,
               QWidget* parent = nullptr);
    const TaskSegment& segment() const { return m_segment; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    // The line under the name, and the best race with its trophy when there is one.
    QString racesText() const;
    QString bestText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TaskSegment m_segment;
    bool m_selected;
};

// What to time and how: the kind, the step length, the task, the record to
// beat, the recent tasks and Start.
class FocusSetupStep : public QWidget {
    Q_OBJECT
public:
    FocusSetupStep(FocusTimerModel* model, EffortStore* efforts, QWidget* parent = nullptr);

    static constexpr int stepChoices[] = {5, 10, 15};
    static constexpr int listedTasks = 8;

    const QList<Chip*>& kindChips() const { return m_kindChips; }
    const QList<Chip*>& stepChips() const { return m_stepChips; }
    QWidget* stepRow() const { return m_stepRow; }
    QLabel* principle() const { return m_principle; }
    QLineEdit* taskField() const { return m_field; }
    QWidget* banner() const { return m_banner; }
    QLabel* bannerSymbol() const { return m_bannerSymbol; }
    QLabel* bannerText() const { return m_bannerText; }
    QLabel* bannerLimit() const { return m_bannerLimit; }
    QWidget* taskList() const { return m_listBox; }
    const QList<SegmentRow*>& rows() const { return m_rows; }
    PillButton* startButton() const { return m_start; }

    // Follows the model after a keystroke, a chip or a row: no widget is rebuilt.
    void refresh();

private:
    void rebuildList();

    FocusTimerModel* m_model;
    EffortStore* m_efforts;
    QList<Chip*> m_kindChips;
    QList<Chip*> m_stepChips;
    QWidget* m_stepRow;
    QLabel* m_principle;
    QLineEdit* m_field;
    QWidget* m_banner;
    QLabel* m_bannerSymbol;
    QLabel* m_bannerText;
    QLabel* m_bannerLimit;
    QWidget* m_listBox;
    QScrollArea* m_scroll;
    QWidget* m_listContent = nullptr;
    QList<SegmentRow*> m_rows;
    PillButton* m_start;
};
