#pragma once

#include "kit/SaveOrBurn.h"
#include "kit/WaveStyle.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class GuardedNav;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class VoiceNote;
class WritingLog;
class WritingModel;
struct WritingSession;

// After a session: its numbers against the earlier ones of its title and
// place, save or burn (the text as a Markdown file, in text mode), a note and
// a voice note for next time, and the way on. The owner has stored the record
// already; the screen finds it by id in the log on every redraw.
class WritingResultView : public QWidget {
    Q_OBJECT

public:
    WritingResultView(WritingModel* model, WritingLog* log, const QUuid& sessionId,
                      std::function<void()> again, std::function<void()> finish,
                      std::function<void(const QUuid&)> openText, std::function<void(bool saved)> back,
                      std::function<void()> close, std::function<void()> discard, bool scrolls = true,
                      QWidget* parent = nullptr);
    ~WritingResultView() override;

    ResultChoice choice() const { return m_choice; }
    bool textMode() const { return m_hadText; }
    const std::optional<QString>& savedPath() const { return m_savedPath; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* recordLabel() const { return m_record; }
    GuardedNav* nav() const { return m_nav; }
    SaveOrBurn* decision() const { return m_decision; }
    PillButton* burnTextButton() const { return m_burnText; }
    PillButton* openTextButton() const { return m_openTextButton; }
    PillButton* revealButton() const { return m_reveal; }
    QLineEdit* noteField() const { return m_note; }
    QWidget* noteBox() const { return m_noteBox; }
    VoiceNote* voice() const { return m_voice; }
    PillButton* againButton() const { return m_againButton; }
    PillButton* finishButton() const { return m_finishButton; }
    // The value shown on each tile, row by row.
    QStringList tileValues() const;
    QStringList tileLabels() const;

private:
    const WritingSession* session() const;
    bool hasText() const;
    void save();
    void saveNote();
    // A recording made here goes with a session that is undone.
    void dropOwnVoiceNote();
    void refresh();
    void rebuildDecision();
    void rebuildTiles();

    WritingModel* m_model;
    WritingLog* m_log;
    QUuid m_sessionId;
    std::function<void()> m_again;
    std::function<void()> m_finish;
    std::function<void(const QUuid&)> m_openText;
    std::function<void(bool)> m_back;
    std::function<void()> m_close;
    std::function<void()> m_discard;

    std::optional<QString> m_savedPath;
    bool m_burned = false;
    ResultChoice m_choice = ResultChoice::open;
    bool m_hadText = false;
    std::optional<QString> m_errorText;
    VoiceNote* m_voice;

    GuardedNav* m_nav;
    QLabel* m_title;
    QVBoxLayout* m_tiles;
    QStringList m_tileText;
    QLabel* m_record;
    QVBoxLayout* m_decisionBox;
    QPointer<SaveOrBurn> m_decision;
    QPointer<PillButton> m_burnText;
    QPointer<PillButton> m_openTextButton;
    QPointer<PillButton> m_reveal;
    QLabel* m_error;
    QWidget* m_noteBox;
    QLineEdit* m_note;
    QWidget* m_buttons;
    PillButton* m_againButton;
    PillButton* m_finishButton;
    QLabel* m_decideFirst;
};
