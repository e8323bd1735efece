#pragma once

#include "kit/VoiceNoteControls.h"
#include "platform/Clock.h"
#include "reading/AddReadingBookView.h"
#include "reading/ReadingRecords.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AddReadingBookView;
class BookDetail;
class BookProgressBar;
class NumberField;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class Chip;
class DeleteButton;
class FileViewer;
class PillButton;
class QLabel;
class QStackedLayout;
class QVBoxLayout;
class ReadingLog;
class StatTile;
class SymbolLabel;
class VoiceNote;
class VoiceNoteControls;

struct BookLibraryActions {
    // Without it the list has no back button.
    std::function<void()> back;
    std::function<void()> close;
    // "Czytaj dalej" on a book; without it that button never shows.
    std::function<void(const QString&)> continueReading;
    // After every deletion that removed reading sessions, with their ids.
    std::function<void(const QVector<QUuid>&)> removedSessions;
};

// The book library of the deva wave: the list of books with a summary, a
// filter and a Markdown copy of everything; one book's detail; or the
// add-book form. Every change goes straight to the library.
class BookLibraryView : public QWidget {
    Q_OBJECT
public:
    // files nullptr: FileViewer::shared() at each use.
    BookLibraryView(ReadingLog* log, BookLibraryActions actions, bool scrolls = true,
                    std::optional<QString> selected = std::nullopt, FileViewer* files = nullptr,
                    QWidget* parent = nullptr);
    ~BookLibraryView() override;

    enum class Face { list, detail, adding };
    Face face() const;

    // Screen state.
    std::optional<QString> selected() const { return m_selected; }
    int filter() const { return m_filter; }
    void setFilter(int filter);
    std::optional<QString> copied() const { return m_copied; }
    std::optional<QString> confirming() const { return m_confirming; }
    void setConfirming(const std::optional<QString>& key);
    void setAddingBook(bool adding);
    void openBook(const QString& title);
    void closeBook();

    // Parts the detail shares.
    QWidget* header(const QString& title, std::function<void()> back);
    // Shows a copy confirmation for 1.8 s, unless another replaced it by then.
    void flash(const QString& key);
    ReadingLog* log() const { return m_log; }
    const BookLibraryActions& actions() const { return m_actions; }
    FileViewer& files() const;
    // The date form of sessions and thoughts: "d MMM yyyy" in Polish.
    static QString day(const QDateTime& when);

    // The list's parts.
    SymbolLabel* listTitle() const { return m_listTitle; }
    const std::vector<StatTile*>& summaryTiles() const { return m_tiles; }
    const QList<Chip*>& filterChips() const { return m_filterChips; }
    PillButton* folderButton() const { return m_folder; }
    QLabel* emptyText() const { return m_emptyText; }
    QWidget* emptyState() const { return m_empty; }
    // The shown cards in order, each named "book:" and its title.
    QList<QWidget*> cards() const;
    DeleteButton* cardDelete(const QString& title) const;
    PillButton* copyAllButton() const { return m_copyAll; }
    BookDetail* detail() const { return m_detail; }
    AddReadingBookView* addBookForm() const { return m_form; }

private:
    QWidget* buildList();
    void refresh();
    void refreshList();
    void rebuildCards();
    void refreshConfirming();

    ReadingLog* m_log;
    BookLibraryActions m_actions;
    FileViewer* m_files;
    std::optional<QString> m_selected;
    int m_filter = 0;
    std::optional<QString> m_copied;
    std::optional<QString> m_confirming;
    std::vector<std::unique_ptr<Clock::Timer>> m_flashes;

    QStackedLayout* m_faces = nullptr;
    QWidget* m_list = nullptr;
    SymbolLabel* m_listTitle = nullptr;
    std::vector<StatTile*> m_tiles;
    QList<Chip*> m_filterChips;
    PillButton* m_folder = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyText = nullptr;
    QVBoxLayout* m_cardsLayout = nullptr;
    QHash<QString, DeleteButton*> m_cardDeletes;
    PillButton* m_copyAll = nullptr;
    QPointer<BookDetail> m_detail;
    QPointer<AddReadingBookView> m_form;
    // What the cards were last built from.
    QVector<ReadingBook> m_builtBooks;
    int m_builtFilter = -1;
    quint64 m_builtVersion = 0;
    quint64 m_version = 0;
};

// The detail of one book: its fields, figures, thoughts and history.
class BookDetail : public QWidget {
    Q_OBJECT
public:
    BookDetail(BookLibraryView* library, const QString& title, QWidget* parent = nullptr);
    ~BookDetail() override;

    QString title() const { return m_title; }
    void refresh();
    void refreshConfirming();
    void addThought();

    QLineEdit* authorField() const { return m_author; }
    PillButton* finishedButton() const { return m_finished; }
    NumberField* currentField() const { return m_current; }
    NumberField* totalField() const { return m_total; }
    BookProgressBar* progressBar() const { return m_progress; }
    const std::vector<StatTile*>& tiles() const { return m_tiles; }
    PillButton* continueButton() const { return m_continue; }
    PillButton* copyButton() const { return m_copy; }
    PillButton* revealButton() const { return m_reveal; }
    DeleteButton* deleteButton() const { return m_delete; }
    QLabel* thoughtsHeading() const { return m_thoughtsHeading; }
    QPlainTextEdit* thoughtField() const { return m_thoughtText; }
    VoiceNote* voice() const { return m_voice; }
    PillButton* addThoughtButton() const { return m_addThought; }
    // Rows named "thought:" and "session:" followed by the id.
    QList<QWidget*> thoughtRows() const;
    QList<QWidget*> sessionRows() const;
    DeleteButton* rowDelete(const QUuid& id) const;
    QWidget* resetControl() const { return m_reset; }
    PillButton* resetButton() const { return m_resetAsk; }
    PillButton* resetConfirmButton() const { return m_resetYes; }
    PillButton* resetCancelButton() const { return m_resetNo; }
    QLabel* noSessionsLabel() const { return m_noSessions; }

private:
    void rebuildThoughts(const QVector<ReadingThought>& thoughts);
    void rebuildSessions(const QVector<ReadingSession>& sessions);
    void refreshAddButton();
    DeleteButton* deleteFor(const QString& key, const QString& help, std::function<void()> remove);

    BookLibraryView* m_library;
    ReadingLog* m_log;
    QString m_title;
    VoiceNote* m_voice = nullptr;

    QLabel* m_heading = nullptr;
    QLineEdit* m_author = nullptr;
    PillButton* m_finished = nullptr;
    NumberField* m_current = nullptr;
    NumberField* m_total = nullptr;
    BookProgressBar* m_progress = nullptr;
    std::vector<StatTile*> m_tiles;
    PillButton* m_continue = nullptr;
    PillButton* m_copy = nullptr;
    PillButton* m_reveal = nullptr;
    DeleteButton* m_delete = nullptr;
    QLabel* m_thoughtsHeading = nullptr;
    QPlainTextEdit* m_thoughtText = nullptr;
    QHBoxLayout* m_composerRow = nullptr;
    QPointer<VoiceNoteControls> m_voiceControls;
    PillButton* m_addThought = nullptr;
    QVBoxLayout* m_thoughtRows = nullptr;
    QWidget* m_reset = nullptr;
    PillButton* m_resetAsk = nullptr;
    PillButton* m_resetYes = nullptr;
    PillButton* m_resetNo = nullptr;
    QLabel* m_resetQuestion = nullptr;
    QLabel* m_noSessions = nullptr;
    QWidget* m_history = nullptr;
    QVBoxLayout* m_sessionRows = nullptr;
    QHash<QString, DeleteButton*> m_rowDeletes;
    QVector<ReadingThought> m_builtThoughts;
    QVector<ReadingSession> m_builtSessions;
    bool m_built = false;
};
