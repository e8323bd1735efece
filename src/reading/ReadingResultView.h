#pragma once

#include "kit/SaveOrBurn.h"
#include "kit/VoiceNoteControls.h"
#include "reading/ReadingRecords.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class BookProgressBar;
class GuardedNav;
class PillButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class ReadingLog;
class ReadingModel;
class StatTile;
class VoiceNote;
class VoiceNoteControls;

struct ReadingResultActions {
    std::function<void()> again;
    std::function<void()> finish;
    // The kept thought's trimmed text (possibly empty) and its voice note's file.
    std::function<void(const QString&, const std::optional<QString>&)> saveNote;
    // The open-book button exists only with this action.
    std::function<void()> openBook;
    std::function<void()> back;
    std::function<void()> close;
    std::function<void()> discard;
};

// The screen after a reading session that the owner has already stored:
// its figures against the book's other sessions, save or burn, a thought and
// a voice note that become one thought of the book when the user leaves
// forward. It finds its session in the library on every redraw.
class ReadingResultView : public QWidget {
    Q_OBJECT
public:
    ReadingResultView(ReadingModel* model, ReadingLog* log, const QUuid& sessionId,
                      ReadingResultActions actions, bool scrolls = true, QWidget* parent = nullptr);
    ~ReadingResultView() override;

    ResultChoice choice() const { return m_choice; }
    std::optional<ReadingSession> session() const;
    QStringList records() const;
    // Turns the typed thought into a thought of the book, at most once.
    void commitNote();
    // Once the thought is kept the note box only plays its voice note.
    bool noteKept() const { return m_kept; }

    GuardedNav* nav() const { return m_nav; }
    QLabel* titleLabel() const { return m_title; }
    const std::array<StatTile*, 4>& tiles() const { return m_tiles; }
    QLabel* recordLabel() const { return m_record; }
    BookProgressBar* progressBar() const { return m_progress; }
    SaveOrBurn* saveOrBurn() const { return m_saveOrBurn; }
    QWidget* noteBox() const { return m_noteBox; }
    QLineEdit* noteField() const { return m_note; }
    VoiceNote* voice() const { return m_voice; }
    VoiceNoteControls* voiceControls() const { return m_voiceControls; }
    PillButton* openBookButton() const { return m_openBook; }
    PillButton* againButton() const { return m_again; }
    PillButton* finishButton() const { return m_finish; }
    QLabel* decideHint() const { return m_decide; }

private:
    QWidget* buildContent();
    void refresh();
    void rebuildVoiceControls();
    // Before the session is undone: a recording made here goes with it,
    // unless another thought keeps the file.
    void dropVoice();
    void save();
    void burn();

    ReadingModel* m_model;
    ReadingLog* m_log;
    QUuid m_sessionId;
    ReadingResultActions m_actions;
    ResultChoice m_choice = ResultChoice::open;
    bool m_kept = false;
    VoiceNote* m_voice;

    GuardedNav* m_nav = nullptr;
    QLabel* m_title = nullptr;
    std::array<StatTile*, 4> m_tiles{};
    QLabel* m_record = nullptr;
    BookProgressBar* m_progress = nullptr;
    SaveOrBurn* m_saveOrBurn = nullptr;
    QWidget* m_noteBox = nullptr;
    QLineEdit* m_note = nullptr;
    QVBoxLayout* m_noteLayout = nullptr;
    QPointer<VoiceNoteControls> m_voiceControls;
    PillButton* m_openBook = nullptr;
    QWidget* m_buttons = nullptr;
    PillButton* m_again = nullptr;
    PillButton* m_finish = nullptr;
    QLabel* m_decide = nullptr;
};
