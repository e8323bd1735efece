#pragma once

#include <QWidget>
#include <functional>

class GoalBar;
class GuardedNav;
class NumberField;
class Chip;
class PillButton;
class QLabel;
class QPlainTextEdit;
class SessionClockText;
class SymbolLabel;
class WritingModel;
class QGraphicsOpacityEffect;

// The running session in the app: the text area, the live counts, the
// streak badge and the nudge after a pause.
class WritingEditorView : public QWidget {
    Q_OBJECT

public:
    WritingEditorView(WritingModel* model, std::function<void()> finish, std::function<void()> back,
                      std::function<void()> close, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_edit; }
    GuardedNav* nav() const { return m_nav; }
    QLabel* clock() const { return m_clock; }
    QLabel* counts() const { return m_counts; }
    SymbolLabel* streakBadge() const { return m_streak; }
    // The banner over the text area; its capsule is hidden when there is none.
    SymbolLabel* banner() const { return m_banner; }
    bool bannerShown() const;
    PillButton* finishButton() const { return m_finish; }

private:
    void refresh();
    void textFromModel();
    void placeBanner();

    WritingModel* m_model;
    GuardedNav* m_nav;
    QLabel* m_clock;
    QWidget* m_card;
    QPlainTextEdit* m_edit;
    QWidget* m_bannerPill;
    SymbolLabel* m_banner;
    QGraphicsOpacityEffect* m_bannerFade;
    QString m_bannerText;
    GoalBar* m_goal;
    QLabel* m_counts;
    SymbolLabel* m_streak;
    PillButton* m_finish;
    bool m_pushing = false;
};

// The running session on paper: the big clock while the user writes by hand,
// then the number of pages written.
class WritingPaperView : public QWidget {
    Q_OBJECT

public:
    WritingPaperView(WritingModel* model, std::function<void()> finish, std::function<void()> save,
                     std::function<void()> back, std::function<void()> close, QWidget* parent = nullptr);

    GuardedNav* nav() const { return m_nav; }
    QWidget* clockStep() const { return m_clockStep; }
    QWidget* countStep() const { return m_countStep; }
    SessionClockText* clock() const { return m_clock; }
    QLabel* goalLine() const { return m_goalLine; }
    GoalBar* goalBar() const { return m_bar; }
    NumberField* pagesField() const { return m_pages; }
    PillButton* minusButton() const { return m_minus; }
    PillButton* plusButton() const { return m_plus; }
    PillButton* finishButton() const { return m_finish; }
    PillButton* saveButton() const { return m_save; }
    const QList<Chip*>& formatChips() const { return m_formats; }

private:
    void refresh();
    void step(double delta);

    WritingModel* m_model;
    GuardedNav* m_nav;
    SymbolLabel* m_title;
    QWidget* m_clockStep;
    QWidget* m_countStep;
    SessionClockText* m_clock;
    QLabel* m_goalLine;
    GoalBar* m_bar;
    PillButton* m_finish;
    PillButton* m_minus;
    NumberField* m_pages;
    PillButton* m_plus;
    QList<Chip*> m_formats;
    QLabel* m_took;
    PillButton* m_save;
};
