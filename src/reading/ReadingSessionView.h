/*
 * Declares a widget made of two steps, a clock step and an end step, each with its own build
 * function and its own QWidget field. The constructor takes the model and four callbacks for what
 * lies beyond this view. The accessors lend out the inner widgets as plain pointers, so code
 * outside can reach the clock, labels, bars and buttons directly.
 */
#pragma once

#include <QWidget>
#include <functional>

class BookProgressBar;
class GoalBar;
class GuardedNav;
class PageStepper;
class PillButton;
class QLabel;
class ReadingModel;
class SessionClockText;
class SymbolLabel;

// The running reading session and its end-page step. It changes nothing in
// the model but the end page; every other step goes through its owner's
// actions.
class ReadingSessionView : public QWidget {
    Q_OBJECT
public:
    ReadingSessionView(ReadingModel* model, std::function<void()> finish, std::function<void()> save,
                       std::function<void()> back, std::function<void()> close, QWidget* parent = nullptr);

    bool showsEndStep() const;
    GuardedNav* nav() const { return m_nav; }
    SymbolLabel* titleLabel() const { return m_title; }
    SessionClockText* clock() const { return m_clock; }
    QLabel* goalLabel() const { return m_goal; }
    GoalBar* goalBar() const { return m_goalBar; }
    QLabel* fromLabel() const { return m_from; }
    BookProgressBar* clockProgress() const { return m_clockProgress; }
    PillButton* finishButton() const { return m_finish; }
    PageStepper* endStepper() const { return m_endStepper; }
    QLabel* resultLabel() const { return m_result; }
    BookProgressBar* endProgress() const { return m_endProgress; }
    PillButton* saveButton() const { return m_save; }

private:
    QWidget* buildClockStep();
    QWidget* buildEndStep();
    void refresh();

    ReadingModel* m_model;
    // Of the four constructor callbacks only finish and save have a field; back and close are not
    // kept as members here.
    std::function<void()> m_finishAction;
    std::function<void()> m_saveAction;

    // From here on each widget pointer starts as null, and the accessors above return it
    // unchecked.
    GuardedNav* m_nav = nullptr;
    SymbolLabel* m_title = nullptr;
    QWidget* m_clockStep = nullptr;
    QWidget* m_endStep = nullptr;
    SessionClockText* m_clock = nullptr;
    QLabel* m_goal = nullptr;
    GoalBar* m_goalBar = nullptr;
    QLabel* m_from = nullptr;
    BookProgressBar* m_clockProgress = nullptr;
    PillButton* m_finish = nullptr;
    PageStepper* m_endStepper = nullptr;
    QLabel* m_result = nullptr;
    BookProgressBar* m_endProgress = nullptr;
    PillButton* m_save = nullptr;
};
