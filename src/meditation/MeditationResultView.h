#pragma once

#include "kit/ResultChoice.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class Chip;
class GuardedNav;
class MeditationLog;
class MeditationModel;
class PillButton;
class PlainButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class SaveOrBurn;
class ShrinkingLabel;
class VoiceNote;

// The result of a finished meditation: the meditated time, the plan, sound,
// breathing and streak, the mood, a note and a voice note, and save or burn.
// Nothing is stored before the save; the decision moves once and never back.
class MeditationResultView : public QWidget {
    Q_OBJECT
public:
    // The mood, the note trimmed, the voice note's file name.
    using Save =
        std::function<void(const std::optional<QString>&, const QString&, const std::optional<QString>&)>;

    // Without reflect the reflection button is not shown.
    MeditationResultView(MeditationModel* model, MeditationLog* log, Save save, std::function<void()> again,
                         std::function<void()> finish, std::function<void()> back,
                         std::function<void()> close, std::function<void()> reflect, bool scrolls = true,
                         QWidget* parent = nullptr);
    ~MeditationResultView() override;

    ResultChoice choice() const { return m_choice; }
    std::optional<QString> mood() const { return m_mood; }

    GuardedNav* nav() const { return m_nav; }
    QLabel* timeLabel() const { return m_time; }
    // Plan, Dźwięk, Oddech, Seria.
    QStringList tileValues() const;
    const QList<Chip*>& moodChips() const { return m_moodChips; }
    QWidget* moodBlock() const { return m_moodBlock; }
    QLineEdit* noteField() const { return m_note; }
    VoiceNote* voiceNote() const { return m_voice; }
    // The voice-note row as it stands: it records only until the save.
    QWidget* voiceControls() const { return m_voiceControls; }
    SaveOrBurn* decision() const { return m_decision; }
    PlainButton* reflectButton() const { return m_reflect; }
    PillButton* againButton() const { return m_again; }
    PillButton* finishButton() const { return m_finish; }
    QLabel* decideLine() const { return m_decideFirst; }

private:
    void commit();
    void burn();
    void dropOwnRecording();
    void rebuildVoiceControls();
    void refresh();

    MeditationModel* m_model;
    MeditationLog* m_log;
    Save m_save;
    std::function<void()> m_againAction;
    std::function<void()> m_finishAction;
    std::function<void()> m_backAction;
    std::function<void()> m_closeAction;
    std::function<void()> m_reflectAction;

    ResultChoice m_choice = ResultChoice::open;
    std::optional<QString> m_mood;
    VoiceNote* m_voice;

    GuardedNav* m_nav;
    QLabel* m_time;
    QList<ShrinkingLabel*> m_tileValues;
    QWidget* m_moodBlock;
    QList<Chip*> m_moodChips;
    QLineEdit* m_note;
    QVBoxLayout* m_voiceBox;
    QWidget* m_voiceControls = nullptr;
    SaveOrBurn* m_decision;
    PlainButton* m_reflect = nullptr;
    QWidget* m_buttons;
    PillButton* m_again;
    PillButton* m_finish;
    QLabel* m_decideFirst;
};
