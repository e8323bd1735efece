#pragma once

#include "kit/ResultChoice.h"
#include "solo/SoloHistory.h"

#include <QWidget>
#include <functional>
#include <optional>

class DoneLog;
class GuardedNav;
class MotivationLibrary;
class PillButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class SaveOrBurn;
class VoiceNote;

// Where a finished solo task lands: the run against the plan and the record,
// advice with the next target, a line from the knowledge base, a rule and a
// voice note for next time, then keep or burn. The owner has stored the run
// already; burning and going back ask it to undo that.
class SoloDoneView : public QWidget {
    Q_OBJECT

public:
    using SaveResult = std::function<void(const QString& rule, const std::optional<QString>& voice)>;

    // log: the wins entries, read so that a voice note one of them names
    // survives an undo.
    SoloDoneView(const SoloResult& result, SoloHistory* history, MotivationLibrary* library,
                 std::function<void()> again, std::function<void()> finish, SaveResult saveResult,
                 std::function<void()> back, std::function<void()> close, std::function<void()> discard,
                 bool scrolls = true, const DoneLog* log = nullptr, QWidget* parent = nullptr);
    ~SoloDoneView() override;

    ResultChoice choice() const { return m_choice; }
    const SoloResult& result() const { return m_result; }
    GuardedNav* nav() const { return m_nav; }
    SaveOrBurn* decision() const { return m_decision; }
    QLineEdit* ruleField() const { return m_rule; }
    QWidget* ruleCard() const { return m_ruleCard; }
    VoiceNote* voice() const { return m_voice; }
    PillButton* againButton() const { return m_again; }
    PillButton* finishButton() const { return m_finish; }
    QLabel* recordLabel() const { return m_record; }
    QLabel* knowledgeLabel() const { return m_knowledge; }
    QLabel* decideFirst() const { return m_decideFirst; }
    QStringList adviceTexts() const;
    QStringList figureTexts() const;

    // The save-or-burn block's two actions, as its buttons run them.
    void saveChoice();
    void burnChoice();

private:
    void save();
    void leaveWith(const std::function<void()>& action);
    // A recording made here goes with a run that is undone: stops it and
    // gives the step that deletes its file after the undo, unless the
    // restored record or a wins entry still names it.
    std::function<void()> releaseVoiceNote();
    void refresh();
    void rebuildDecision();

    SoloResult m_result;
    SoloHistory* m_history;
    MotivationLibrary* m_library;
    const DoneLog* m_log;
    std::function<void()> m_againAction;
    std::function<void()> m_finishAction;
    SaveResult m_saveResult;
    std::function<void()> m_backAction;
    std::function<void()> m_closeAction;
    std::function<void()> m_discardAction;
    ResultChoice m_choice = ResultChoice::open;

    VoiceNote* m_voice;
    GuardedNav* m_nav = nullptr;
    QLabel* m_record = nullptr;
    QVBoxLayout* m_adviceBox = nullptr;
    QLabel* m_knowledge = nullptr;
    QWidget* m_ruleCard = nullptr;
    QLineEdit* m_rule = nullptr;
    QVBoxLayout* m_decisionBox = nullptr;
    SaveOrBurn* m_decision = nullptr;
    QWidget* m_buttons = nullptr;
    PillButton* m_again = nullptr;
    PillButton* m_finish = nullptr;
    QLabel* m_decideFirst = nullptr;
    QWidget* m_figures = nullptr;
};
