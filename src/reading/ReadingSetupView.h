/*
 * Declares the setup screen together with read access to its parts. The constructor takes the two
 * data sources and the callbacks for leaving, opening the book list and starting, and hands them
 * on to the widgets it builds. Private build functions fill the widget pointers once, and refresh
 * then works on those same widgets for the life of the view.
 */
#pragma once

#include "reading/AddReadingBookView.h"
#include "reading/ReadingRecords.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AddReadingBookView;
class BookProgressBar;
class Chip;
class NumberField;
class PageStepper;
class PillButton;
class QLabel;
class ReadingHeader;
class ReadingLog;
class ReadingModel;
class ReadingShelf;
class ReduceMotionSetting;
class ToggleRow;

// The screen on which the reader picks a book, checks its pages, sets a
// goal, the clock and the music, and starts. It redraws on every change of
// the model and the library; its only own state is the add-book form.
class ReadingSetupView : public QWidget {
    Q_OBJECT
public:
    ReadingSetupView(ReadingModel* model, ReadingLog* log, std::function<void()> back,
                     std::function<void()> openBooks, std::optional<QString> libraryError,
                     std::function<void()> start, std::function<void()> close,
                     ReduceMotionSetting* motion = nullptr, QWidget* parent = nullptr);

    // The library's book of the model's title, compared in lower case.
    std::optional<ReadingBook> selectedBook() const;
    // True when the library holds the model's start page and total for its title; false also when
    // there is no such book.
    bool pagesSaved() const;
    // The line about the result to beat, or nothing, in which case refresh hides its label.
    std::optional<QString> targetText() const;

    // Derived from the form pointer, so there is no separate flag that could disagree with it.
    bool addingBook() const { return bool(m_form); }
    // Opens or closes the form; asking for the state it is already in does nothing.
    void setAddingBook(bool adding);
    // Null while no form is open, so check it or addingBook before use.
    AddReadingBookView* addBookForm() const { return m_form; }

    ReadingShelf* shelf() const { return m_shelf; }
    ReadingHeader* header() const { return m_header; }
    QLabel* libraryErrorLabel() const { return m_error; }
    QWidget* bookBlock() const { return m_bookBlock; }
    PageStepper* startStepper() const { return m_startStepper; }
    NumberField* totalField() const { return m_total; }
    QLabel* pagesHint() const { return m_hint; }
    BookProgressBar* progressBar() const { return m_progress; }
    QLabel* remainingLabel() const { return m_remaining; }
    PillButton* savePagesButton() const { return m_savePages; }
    const QList<Chip*>& goalChips() const { return m_goalChips; }
    const QList<Chip*>& minuteChips() const { return m_minuteChips; }
    const QList<Chip*>& pageChips() const { return m_pageChips; }
    NumberField* minutesField() const { return m_minutesField; }
    NumberField* pageGoalField() const { return m_pageGoalField; }
    QLabel* targetPageLabel() const { return m_targetPage; }
    ToggleRow* hideClockRow() const { return m_hideClock; }
    QLabel* targetLabel() const { return m_target; }
    PillButton* startButton() const { return m_start; }

private:
    QWidget* buildSetup();
    QWidget* buildPagesRow();
    QWidget* buildGoalSection();
    void refresh();

    // Model and log are borrowed and never deleted here. The controls keep the model pointer in
    // their closures, so it must stay valid as long as they do.
    ReadingModel* m_model;
    ReadingLog* m_log;
    std::function<void()> m_back;
    std::function<void()> m_openBooks;
    std::optional<QString> m_libraryError;
    std::function<void()> m_startAction;
    std::function<void()> m_close;
    // May be null, which is the default; it is only passed on to the shelf.
    ReduceMotionSetting* m_motion;

    QWidget* m_setup = nullptr;
    // Goes back to null if the form is destroyed in some other way, so addingBook cannot rest on a
    // dangling pointer.
    QPointer<AddReadingBookView> m_form;
    ReadingHeader* m_header = nullptr;
    ReadingShelf* m_shelf = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_bookBlock = nullptr;
    PageStepper* m_startStepper = nullptr;
    NumberField* m_total = nullptr;
    QLabel* m_hint = nullptr;
    BookProgressBar* m_progress = nullptr;
    QLabel* m_remaining = nullptr;
    PillButton* m_savePages = nullptr;
    // In all three lists the position carries meaning: refresh pairs each chip with its goal or
    // preset by index.
    QList<Chip*> m_goalChips;
    QList<Chip*> m_minuteChips;
    QList<Chip*> m_pageChips;
    // After a refresh one of these two rows is enabled for display and the other hidden, depending
    // on the goal.
    QWidget* m_minutesRow = nullptr;
    QWidget* m_pagesGoalRow = nullptr;
    NumberField* m_minutesField = nullptr;
    NumberField* m_pageGoalField = nullptr;
    QLabel* m_targetPage = nullptr;
    ToggleRow* m_hideClock = nullptr;
    QLabel* m_target = nullptr;
    PillButton* m_start = nullptr;
};
