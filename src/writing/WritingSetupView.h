#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class Chip;
class ChoiceTile;
class NumberField;
class PillButton;
class QLabel;
class QLineEdit;
class QHBoxLayout;
class ToggleRow;
class WritingLog;
class WritingModel;

// The writing setup: what, where, the goal, the page format, the switches,
// the music and the record to beat. Every control writes straight into the
// model; the screen keeps nothing of its own. With scrolls the column scrolls
// when it does not fit (off when the screen is rendered whole).
class WritingSetupView : public QWidget {
    Q_OBJECT

public:
    WritingSetupView(WritingModel* model, WritingLog* log, std::function<void()> back,
                     std::function<void()> openTexts, std::function<void()> start,
                     std::function<void()> close, bool scrolls = true, QWidget* parent = nullptr);

    // Saved records whose file is still on disk.
    int textCount() const;
    bool canStart() const;

    PillButton* startButton() const { return m_start; }
    PillButton* textsButton() const { return m_texts; }
    QLineEdit* projectField() const { return m_project; }
    const QList<Chip*>& projectChips() const { return m_projectChips; }
    const QList<Chip*>& minuteChips() const { return m_minuteChips; }
    const QList<Chip*>& pageChips() const { return m_pageChips; }
    NumberField* minutesField() const { return m_minutesField; }
    NumberField* pagesField() const { return m_pagesField; }
    QLabel* recordLabel() const { return m_record; }
    QWidget* switches() const { return m_switches; }

private:
    void refresh();
    void rebuildProjects();

    WritingModel* m_model;
    WritingLog* m_log;
    std::function<void()> m_back;
    std::function<void()> m_openTexts;
    std::function<void()> m_startAction;
    std::function<void()> m_close;

    PillButton* m_texts = nullptr;
    ChoiceTile* m_streamTile;
    ChoiceTile* m_projectTile;
    QWidget* m_projectBox;
    QLineEdit* m_project;
    QHBoxLayout* m_projectRow;
    QList<Chip*> m_projectChips;
    QStringList m_shownProjects;
    bool m_projectsBuilt = false;
    ChoiceTile* m_appTile;
    ChoiceTile* m_paperTile;
    Chip* m_timeChip;
    Chip* m_pagesChip;
    QWidget* m_timeRow;
    QWidget* m_pagesRow;
    QList<Chip*> m_minuteChips;
    QList<Chip*> m_pageChips;
    NumberField* m_minutesField;
    NumberField* m_pagesField;
    QList<Chip*> m_formatChips;
    QLabel* m_formatHint;
    QWidget* m_switches;
    ToggleRow* m_noBackspace;
    ToggleRow* m_hideClock;
    QLabel* m_record;
    PillButton* m_start;
};
