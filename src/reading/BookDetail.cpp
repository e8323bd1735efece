/*
 * Shows one book of the log and lets the reader change it in place: author, pages, finished mark,
 * thoughts and reading sessions. The constructor builds the fixed controls once and leaves several
 * of them blank; refresh() then fills them from the log and must be called again after the log or
 * the library's state changes. Controls write straight to the log under m_title and look the book
 * up again each time instead of keeping a copy. Thought and session rows are rebuilt only when
 * their lists differ from those last built. Delete and reset controls share a single confirmation
 * key held by the library, which refreshConfirming() spreads over them.
 */
#include "kit/DeleteButton.h"
#include "kit/NumberField.h"
#include "kit/Palette.h"
#include "kit/SessionWidgets.h"
#include "kit/SetupControls.h"
#include "kit/TextTime.h"
#include "kit/VoiceNote.h"
#include "kit/VoiceNoteControls.h"
#include "platform/FileViewer.h"
#include "reading/BookLibraryView.h"
#include "reading/ReadingLog.h"
#include "reading/ReadingParts.h"
#include "reading/ReadingTexts.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <cmath>

using WaveStyle::Design;
using WaveStyle::textFont;

namespace {

// A text field that grows from one line to four as the text does.
class GrowingText : public QPlainTextEdit {
public:
    GrowingText() {
        setFrameShape(QFrame::NoFrame);
        setFont(textFont(13.5));
        setPlaceholderText(QStringLiteral("Nowa myśl z lektury…"));
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab moves on to the next control instead of typing a tab character.
        setTabChangesFocus(true);
        // fit() counts this margin twice, above and below the text, so the two numbers have to
        // change together.
        document()->setDocumentMargin(8);
        QPalette pal = palette();
        // The base colour is transparent and the viewport does not fill itself, so that the
        // rounded background drawn in paintEvent() stays visible behind the text.
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, Color::oceanInk());
        pal.setColor(QPalette::PlaceholderText, Color::withOpacity(Color::oceanInk(), 0.45));
        setPalette(pal);
        viewport()->setAutoFillBackground(false);
        WaveStyle::quietScrollBar(verticalScrollBar());
        connect(this, &QPlainTextEdit::textChanged, this, &GrowingText::fit);
        fit();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // This painter lives in its own block because it must be finished before the base
            // class opens another one on the same viewport.
            QPainter p(viewport());
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(WaveStyle::continuousRect(QRectF(viewport()->rect()), 9), Color::white(0.95));
        }
        QPlainTextEdit::paintEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override {
        QPlainTextEdit::resizeEvent(event);
        // A new width wraps the text differently, so the number of lines can change without any
        // edit.
        fit();
    }

private:
    // Sets the height from the wrapped lines, not just the paragraphs; a paragraph not laid out
    // yet counts as one line. With a line spacing of 18, three lines give 18 * 3 + 16 + 4 = 74
    // pixels, and ten lines are held at four, 92 pixels, after which the text scrolls.
    void fit() {
        int lines = 0;
        for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next())
            lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
        lines = std::clamp(lines, 1, 4);
        const int h = int(std::ceil(QFontMetricsF(font()).lineSpacing() * lines + 2 * 8 + 4));
        // Setting the height causes a resize event, which calls fit() again; the comparison ends
        // that round as soon as the height is right.
        if (height() != h)
            setFixedHeight(h);
    }
};

QLabel* small(const QString& text, qreal points, const QColor& color, QFont::Weight weight = QFont::Normal) {
    return WaveStyle::label(text, textFont(points, weight), color);
}

} // namespace

BookDetail::BookDetail(BookLibraryView* library, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_library(library)
    , m_log(library->log())
    , m_title(title)
    , m_voice(new VoiceNote(QString(), this)) {
    setObjectName(QStringLiteral("detail"));
    // The spelling stored in the log replaces the one passed in, because m_title is the key for
    // every later lookup and is compared directly with the library's copied() title. Without such
    // a book the passed title stays.
    const std::optional<ReadingBook> book = m_log->book(title);
    if (book)
        m_title = book->title;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The callback holds the library rather than this page, so it needs nothing from the page
    // while the book is being closed.
    column->addWidget(
        m_library->header(QStringLiteral("TWOJE KSIĄŻKI"), [lib = m_library] { lib->closeBook(); }));
    m_heading = ReadingUi::wrapped(m_title, textFont(26, QFont::Bold, Design::serif), Qt::white);
    m_heading->setObjectName(QStringLiteral("bookTitle"));
    column->addWidget(m_heading);

    // The author and the finished mark.
    auto* authorRow = new QHBoxLayout;
    // The author is filled in here only; refresh() leaves the field alone, so a refresh during
    // typing cannot move the cursor or replace the text.
    m_author = new QLineEdit(book && book->author ? *book->author : QString());
    m_author->setObjectName(QStringLiteral("author"));
    m_author->setPlaceholderText(QStringLiteral("Autor"));
    m_author->setMaximumWidth(240);
    m_author->setFont(textFont(13));
    m_author->setStyleSheet(
        QStringLiteral("QLineEdit { background: rgba(255, 255, 255, 0.12); color: #F4EBD9;"
                       " border: none; border-radius: 8px; padding: 6px 9px; }"));
    const auto storeAuthor = [this] { m_log->setAuthor(m_title, m_author->text()); };
    // textEdited reports the user's typing but not setText(), so filling the field from code
    // stores nothing.
    connect(m_author, &QLineEdit::textEdited, this, storeAuthor);
    connect(m_author, &QLineEdit::returnPressed, this, storeAuthor);
    authorRow->addWidget(m_author, 1);
    authorRow->addStretch(1);
    // Created blank, since refresh() sets its text, symbol and colours from the book's state. A
    // click reads that state afresh from the log and stores the opposite.
    m_finished = ReadingUi::capsule(QString(), QString(), 12.5, QFont::Bold, Color::oceanInk(),
                                    Color::winGold(), 13, 7, [this] {
                                        const auto b = m_log->book(m_title);
                                        if (b)
                                            m_log->setFinished(m_title, !b->finished());
                                    });
    m_finished->setObjectName(QStringLiteral("finished"));
    authorRow->addWidget(m_finished, 0, Qt::AlignVCenter);
    column->addLayout(authorRow);

    // The current page and the page count, stored keystroke by keystroke.
    auto* pagesRow = new QHBoxLayout;
    pagesRow->setSpacing(14);
    // Builds one captioned number field bound to the log. The flag current picks which of the two
    // numbers is read and written; the other one is passed as nullopt. A book that is no longer in
    // the log reads as 0. The box goes into the layout, while the field is returned as well so
    // that refresh() can reach it.
    const auto pageField = [this](const QString& caption, const QString& placeholder, qreal width,
                                  bool current) {
        NumberFieldOptions options;
        options.placeholder = placeholder;
        options.width = width;
        auto* field =
            new NumberField(ReadingUi::whole({[this, current]() -> qint64 {
                                                  const auto b = m_log->book(m_title);
                                                  return b ? (current ? b->currentPage : b->totalPages) : 0;
                                              },
                                              [this, current](qint64 v) {
                                                  if (current)
                                                      m_log->setPages(m_title, v, std::nullopt, std::nullopt);
                                                  else
                                                      m_log->setPages(m_title, std::nullopt, v, std::nullopt);
                                              }}),
                            options);
        auto* box = new QVBoxLayout;
        box->setSpacing(4);
        box->addWidget(small(caption, 11, Color::withOpacity(Color::devaCream(), 0.85), QFont::DemiBold));
        box->addWidget(field);
        return std::pair{box, field};
    };
    auto [currentBox, currentField] = pageField(QStringLiteral("Jestem na stronie"), QString(), 72, true);
    auto [totalBox, totalField] =
        pageField(QStringLiteral("Wszystkich stron"), QStringLiteral("np. 320"), 84, false);
    m_current = currentField;
    m_current->setObjectName(QStringLiteral("current"));
    m_total = totalField;
    m_total->setObjectName(QStringLiteral("total"));
    pagesRow->addLayout(currentBox);
    pagesRow->addLayout(totalBox);
    pagesRow->addStretch(1);
    column->addLayout(pagesRow);

    m_progress = new BookProgressBar(0, 0);
    column->addWidget(m_progress);

    // The order of these symbols is fixed by refresh(), which fills the tiles by index: sessions,
    // pages, time, pace.
    column->addLayout(largeStatTiles({"calendar", "book.pages.fill", "clock.fill", "speedometer"}, m_tiles));

    // Continue, copy, reveal, delete.
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_continue = ReadingUi::capsule(QStringLiteral("Czytaj dalej"), QStringLiteral("play.fill"), 13,
                                    QFont::Bold, Color::oceanInk(), Color::winGold(), 14, 8, [this] {
                                        if (m_library->actions().continueReading)
                                            m_library->actions().continueReading(m_title);
                                    });
    m_continue->setObjectName(QStringLiteral("continue"));
    actions->addWidget(m_continue);
    // The caption depends on whether the library's copied() title equals this one, so refresh()
    // sets it and the button starts out blank.
    m_copy = ReadingUi::capsule(QString(), QString(), 13, QFont::Bold, Color::oceanInk(), Color::devaCream(),
                                14, 8, [this] {
                                    copyToPasteboard(m_log->markdown(m_title));
                                    m_library->flash(m_title);
                                });
    m_copy->setObjectName(QStringLiteral("copy"));
    actions->addWidget(m_copy);
    actions->addStretch(1);
    m_reveal = new PillButton(QString(), PillButton::circleLook(QStringLiteral("folder.fill"), 12));
    m_reveal->setObjectName(QStringLiteral("reveal"));
    m_reveal->setToolTip(QStringLiteral("Pokaż plik Markdown w menedżerze plików"));
    m_reveal->setAction([this] {
        // The file is looked for again at the click, since it may have gone after refresh() last
        // decided to show the button.
        if (const auto path = m_log->markdownURL(m_title); path && QFileInfo::exists(*path))
            m_library->files().reveal(*path);
    });
    actions->addWidget(m_reveal, 0, Qt::AlignVCenter);
    // This button's confirmation key is the book title, while the rows use their ids. The session
    // ids are gathered before anything is removed, because the log can no longer list them
    // afterwards, and the host is told of them last.
    m_delete = deleteFor(m_title, QStringLiteral("Usuń książkę z historią i myślami"), [this] {
        QVector<QUuid> ids;
        for (const ReadingSession& s : m_log->sessions(m_title))
            ids << s.id;
        BookLibraryView* library = m_library;
        const QString title = m_title;
        library->closeBook();
        m_log->removeBook(title);
        if (library->actions().removedSessions)
            library->actions().removedSessions(ids);
    });
    actions->addWidget(m_delete, 0, Qt::AlignVCenter);
    column->addLayout(actions);

    // Thoughts: the heading, the composer and the rows.
    m_thoughtsHeading = new SectionLabel(QString());
    m_thoughtsHeading->setObjectName(QStringLiteral("thoughtsHeading"));
    column->addWidget(m_thoughtsHeading);
    auto* composer = new RoundedBox(12, Color::white(0.12));
    auto* composerColumn = new QVBoxLayout(composer);
    composerColumn->setContentsMargins(11, 11, 11, 11);
    composerColumn->setSpacing(8);
    m_thoughtText = new GrowingText;
    m_thoughtText->setObjectName(QStringLiteral("thoughtText"));
    composerColumn->addWidget(m_thoughtText);
    auto* composerRow = new QHBoxLayout;
    // Kept so that addThought() can put fresh voice controls into the same row.
    m_composerRow = composerRow;
    m_voiceControls = new VoiceNoteControls(m_voice, true);
    composerRow->addWidget(m_voiceControls);
    composerRow->addStretch(1);
    m_addThought = ReadingUi::capsule(QStringLiteral("Dodaj myśl"), QStringLiteral("plus"), 12.5, QFont::Bold,
                                      Color::oceanInk(), Color::devaCream(), 13, 7, [this] { addThought(); });
    m_addThought->setObjectName(QStringLiteral("addThought"));
    composerRow->addWidget(m_addThought, 0, Qt::AlignVCenter);
    composerColumn->addLayout(composerRow);
    column->addWidget(composer);
    // Text and a voice file each suffice for a thought, so a change of either one has to update
    // the button.
    connect(m_thoughtText, &QPlainTextEdit::textChanged, this, &BookDetail::refreshAddButton);
    connect(m_voice, &VoiceNote::fileChanged, this, &BookDetail::refreshAddButton);
    refreshAddButton();
    m_thoughtRows = new QVBoxLayout;
    m_thoughtRows->setSpacing(8);
    column->addLayout(m_thoughtRows);

    // History: the heading with the reset control, then the sessions.
    auto* historyHeading = new QHBoxLayout;
    historyHeading->setContentsMargins(0, 4, 0, 0);
    historyHeading->addWidget(new SectionLabel(QStringLiteral("HISTORIA CZYTANIA")), 0, Qt::AlignVCenter);
    historyHeading->addStretch(1);
    // Holds the reset button together with its question and two answers: refresh() hides the whole
    // group when there is nothing to reset, and refreshConfirming() picks which half shows.
    m_reset = new QWidget;
    m_reset->setObjectName(QStringLiteral("reset"));
    auto* reset = new QHBoxLayout(m_reset);
    reset->setContentsMargins(0, 0, 0, 0);
    reset->setSpacing(8);
    m_resetAsk =
        ReadingUi::capsule(QStringLiteral("Wyzeruj książkę"), QStringLiteral("arrow.counterclockwise"), 12,
                           QFont::DemiBold, Color::devaCream(), Color::white(0.14), 11, 6,
                           [this] { m_library->setConfirming(QStringLiteral("reset")); });
    m_resetAsk->setToolTip(
        QStringLiteral("Usuń całą historię i myśli tej książki — książka zostaje na liście"));
    m_resetQuestion =
        small(QStringLiteral("Usunąć wszystkie sesje i myśli?"), 12, Color::devaCream(), QFont::DemiBold);
    m_resetYes = ReadingUi::capsule(QStringLiteral("Wyzeruj"), QString(), 12, QFont::Bold, Qt::white,
                                    ReadingColors::danger(), 12, 6, [this] {
                                        // The question is closed before the log changes.
                                        // resetBook() returns the ids of the sessions it removed,
                                        // and these are passed on to the host if it has set a
                                        // callback.
                                        m_library->setConfirming(std::nullopt);
                                        const QVector<QUuid> ids = m_log->resetBook(m_title);
                                        if (m_library->actions().removedSessions)
                                            m_library->actions().removedSessions(ids);
                                    });
    m_resetNo =
        ReadingUi::capsule(QStringLiteral("Nie"), QString(), 12, QFont::Bold, Color::oceanInk(),
                           Color::devaCream(), 12, 6, [this] { m_library->setConfirming(std::nullopt); });
    for (QWidget* w : {static_cast<QWidget*>(m_resetAsk), static_cast<QWidget*>(m_resetQuestion),
                       static_cast<QWidget*>(m_resetYes), static_cast<QWidget*>(m_resetNo)})
        reset->addWidget(w, 0, Qt::AlignVCenter);
    historyHeading->addWidget(m_reset, 0, Qt::AlignVCenter);
    column->addLayout(historyHeading);
    m_noSessions = small(QStringLiteral("Brak sesji."), 12, Color::withOpacity(Color::devaCream(), 0.6));
    m_noSessions->setObjectName(QStringLiteral("noSessions"));
    column->addWidget(m_noSessions);
    // The rows' layout belongs to this box, which makes each row its direct child; sessionRows()
    // depends on that.
    m_history = new RoundedBox(12, Color::white(0.08));
    m_history->setObjectName(QStringLiteral("history"));
    m_sessionRows = new QVBoxLayout(m_history);
    m_sessionRows->setContentsMargins(12, 4, 12, 4);
    m_sessionRows->setSpacing(0);
    column->addWidget(m_history);
    column->addStretch(1);
}

BookDetail::~BookDetail() = default;

// Makes a delete button tied to a confirmation key and registers it under that key for
// refreshConfirming() and rowDelete(). The button takes its first state from the library, so a row
// rebuilt while its question is open comes back with the question still open. Whoever discards the
// button must also remove its key, or the table keeps a dangling pointer.
DeleteButton* BookDetail::deleteFor(const QString& key, const QString& help, std::function<void()> remove) {
    auto* button = new DeleteButton(
        m_library->confirming() == key, [lib = m_library, key] { lib->setConfirming(key); },
        [lib = m_library] { lib->setConfirming(std::nullopt); },
        [lib = m_library, remove = std::move(remove)] {
            // The key is cleared before the removal, so that no confirmation stays open for an
            // entry that is gone.
            lib->setConfirming(std::nullopt);
            remove();
        });
    button->trashButton()->setToolTip(help);
    m_rowDeletes.insert(key, button);
    return button;
}

// Thoughts and sessions share one table, keyed by the id without braces as in deleteFor(); an id
// without a button gives null.
DeleteButton* BookDetail::rowDelete(const QUuid& id) const {
    return m_rowDeletes.value(id.toString(QUuid::WithoutBraces));
}

QList<QWidget*> BookDetail::thoughtRows() const {
    QList<QWidget*> out;
    for (int i = 0; i < m_thoughtRows->count(); ++i)
        if (QWidget* w = m_thoughtRows->itemAt(i)->widget())
            out << w;
    return out;
}

QList<QWidget*> BookDetail::sessionRows() const {
    QList<QWidget*> out;
    // Only direct children are searched, so labels inside a row are not considered. The dividers
    // are direct children too, and the name prefix keeps them out.
    for (QWidget* w : m_history->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        // Rows on their way out were hidden on purpose; new ones show with the next event.
        if (w->objectName().startsWith(QStringLiteral("session:")) &&
            !(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            out << w;
    return out;
}

// Brings every registered button and the reset group in line with the library's key. With no key
// set, nothing matches and all of them go back to their resting state.
void BookDetail::refreshConfirming() {
    const auto key = m_library->confirming();
    for (auto it = m_rowDeletes.cbegin(); it != m_rowDeletes.cend(); ++it)
        it.value()->setConfirming(key == it.key());
    const bool open = key == QStringLiteral("reset");
    m_resetAsk->setVisible(!open);
    m_resetQuestion->setVisible(open);
    m_resetYes->setVisible(open);
    m_resetNo->setVisible(open);
}

// Turns the composer's content into a thought, empties the composer and only then stores the
// thought. Blank text without a voice file is ignored, and if the book is gone the method returns
// with the typed text still in place.
void BookDetail::addThought() {
    const QString text = m_thoughtText->toPlainText().trimmed();
    if (text.isEmpty() && !m_voice->hasFile())
        return;
    const auto book = m_log->book(m_title);
    if (!book)
        return;
    // A note still being recorded is finished first.
    if (m_voice->phase() == VoiceNote::Phase::Recording)
        m_voice->toggleRecord();
    ReadingThought t;
    t.date = Clock::current().now();
    t.book = m_title;
    // A thought made of voice alone keeps its text unset rather than empty, because
    // rebuildThoughts() chooses the symbol and the text label by whether there is a text.
    if (!text.isEmpty())
        t.text = text;
    if (m_voice->hasFile())
        t.voiceNote = m_voice->file();
    // The page is the one the book stands at now; later progress does not alter the thought.
    t.page = book->currentPage;
    m_thoughtText->clear();
    // The file now belongs to the thought; the composer starts a new recorder.
    m_voice->disconnect(this);
    // Deletion waits for the event loop, so the old controls are hidden at once to keep them from
    // showing beside the new ones.
    m_voiceControls->hide();
    m_voiceControls->deleteLater();
    m_voice->deleteLater();
    m_voice = new VoiceNote(QString(), this);
    m_voiceControls = new VoiceNoteControls(m_voice, true);
    // Position 0 puts the new controls where the old ones were, ahead of the stretch and the add
    // button.
    m_composerRow->insertWidget(0, m_voiceControls);
    connect(m_voice, &VoiceNote::fileChanged, this, &BookDetail::refreshAddButton);
    refreshAddButton();
    // Stored last, so that anything reacting to the log finds the composer already cleared and its
    // new recorder connected.
    m_log->addThought(t);
}

// Tests the same two conditions as addThought(), so the button looks enabled exactly when there is
// text or a voice file to add.
void BookDetail::refreshAddButton() {
    WaveStyle::setEnabledLook(m_addThought,
                              !m_thoughtText->toPlainText().trimmed().isEmpty() || m_voice->hasFile());
}

// Replaces all thought rows. The old rows' keys leave m_rowDeletes first, so that
// refreshConfirming() never touches a button that went with its row; m_builtThoughts supplies
// those ids and is also what refresh() compares against.
void BookDetail::rebuildThoughts(const QVector<ReadingThought>& thoughts) {
    for (const ReadingThought& t : std::as_const(m_builtThoughts))
        m_rowDeletes.remove(t.id.toString(QUuid::WithoutBraces));
    clearLater(m_thoughtRows);
    m_builtThoughts = thoughts;
    for (const ReadingThought& t : thoughts) {
        auto* row = new RoundedBox(11, Color::white(0.08));
        row->setObjectName(QStringLiteral("thought:") + t.id.toString(QUuid::WithoutBraces));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(11, 10, 11, 10);
        line->setSpacing(10);
        // Text decides the symbol: a thought with both text and a voice note gets the light bulb,
        // and the waveform marks one without text.
        line->addWidget(
            ReadingUi::glyph(t.text ? QStringLiteral("lightbulb.fill") : QStringLiteral("waveform"), 13,
                             Color::winGold()),
            0, Qt::AlignTop);
        auto* body = new QVBoxLayout;
        body->setSpacing(4);
        QString date = BookLibraryView::day(t.date);
        // The page is optional; for page 42 the date is followed by " · str. 42".
        if (t.page)
            date += QStringLiteral(" · str. ") + QString::number(*t.page);
        auto* dateLabel = small(date, 11, Color::withOpacity(Color::devaCream(), 0.75));
        dateLabel->setObjectName(QStringLiteral("date"));
        body->addWidget(dateLabel);
        if (t.text) {
            auto* text = ReadingUi::wrapped(*t.text, textFont(14, QFont::Normal, Design::serif), Qt::white);
            text->setObjectName(QStringLiteral("text"));
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            body->addWidget(text);
        }
        if (t.voiceNote) {
            // Plays the thought's own note; a file that is gone says so.
            auto* note = new VoiceNote(*t.voiceNote, row);
            if (note->hasFile()) {
                body->addWidget(new VoiceNoteControls(note, false));
            } else {
                auto* gone = small(QStringLiteral("Notatka głosowa niedostępna"), 11, Color::white(0.5));
                gone->setObjectName(QStringLiteral("voiceGone"));
                body->addWidget(gone);
            }
        }
        body->addStretch(1);
        line->addLayout(body, 1);
        // The callback keeps its own copy of the id and the log pointer, since the loop variable
        // is gone by the time it runs.
        const QUuid id = t.id;
        line->addWidget(deleteFor(id.toString(QUuid::WithoutBraces), QStringLiteral("Usuń"),
                                  [log = m_log, id] { log->removeThought(id); }),
                        0, Qt::AlignTop);
        m_thoughtRows->addWidget(row);
    }
}

// Replaces all session rows in the same way as rebuildThoughts(): old keys out of the table, old
// rows cleared, then one row per session in the order the log gives.
void BookDetail::rebuildSessions(const QVector<ReadingSession>& sessions) {
    for (const ReadingSession& s : std::as_const(m_builtSessions))
        m_rowDeletes.remove(s.id.toString(QUuid::WithoutBraces));
    clearLater(m_sessionRows);
    m_builtSessions = sessions;
    const QColor ink = Color::withOpacity(Color::devaCream(), 0.9);
    for (int i = 0; i < sessions.size(); ++i) {
        const ReadingSession& s = sessions[i];
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("session:") + s.id.toString(QUuid::WithoutBraces));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 8, 0, 8);
        line->setSpacing(10);
        auto* date = small(BookLibraryView::day(s.date), 12, ink);
        // Fixed widths for the date here and the pace below keep those columns aligned from row to
        // row, whatever their text.
        date->setFixedWidth(96);
        line->addWidget(date);
        line->addWidget(small(QStringLiteral("str. %1–%2").arg(s.startPage).arg(s.endPage), 12, ink));
        auto* gained =
            small(QStringLiteral("+") + QString::number(s.pages()), 12, Color::success(), QFont::Bold);
        gained->setObjectName(QStringLiteral("gained"));
        line->addWidget(gained);
        line->addWidget(
            WaveStyle::label(clockText(s.seconds), textFont(12, QFont::Normal, Design::monoDigits), ink));
        line->addStretch(1);
        // Without a positive pace the row shows a dash instead of a zero.
        auto* pace = small(s.perHour() > 0 ? QString::number(ReadingTexts::rounded(s.perHour())) +
                                                 QStringLiteral(" str./h")
                                           : QStringLiteral("—"),
                           12, ink);
        pace->setObjectName(QStringLiteral("pace"));
        pace->setFixedWidth(66);
        pace->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(pace);
        const QUuid id = s.id;
        line->addWidget(
            deleteFor(id.toString(QUuid::WithoutBraces),
                      QStringLiteral("Usuń tę sesję (np. włączoną przypadkiem) razem z jej myślą"),
                      [lib = m_library, log = m_log, id] {
                          // The session leaves the log before the host hears of it. The host gets
                          // a list even for one id, as it does when a book is reset or deleted.
                          log->removeSession(id);
                          if (lib->actions().removedSessions)
                              lib->actions().removedSessions({id});
                      }));
        m_sessionRows->addWidget(row);
        // Dividers go between rows only: three sessions get two, and the last row has none below
        // it.
        if (i + 1 < sessions.size()) {
            auto* divider = new RoundedBox(0, Color::white(0.10));
            divider->setFixedHeight(1);
            m_sessionRows->addWidget(divider);
        }
    }
}

// Brings the page up to date with the log and the library. If the book is no longer in the log,
// everything is left as it was.
void BookDetail::refresh() {
    const auto book = m_log->book(m_title);
    if (!book)
        return;
    const ReadingLog::Totals totals = m_log->totals(m_title);
    m_heading->setText(book->title);

    const bool finished = book->finished();
    m_finished->setText(finished ? QStringLiteral("Przeczytana") : QStringLiteral("Oznacz jako przeczytaną"));
    // Only the symbol and colours are replaced in a copy of the current look, so font and padding
    // stay as they were built.
    PillButton::Look look = m_finished->look();
    look.symbol = finished ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("seal");
    look.textColor = finished ? Color::oceanInk() : Color::devaCream();
    look.fill = finished ? Color::winGold() : Color::white(0.14);
    m_finished->setLook(look);

    m_current->refresh();
    m_total->refresh();
    m_progress->set(book->currentPage, book->totalPages);

    // Pages per hour over all sessions: 40 pages in 7200 seconds give 40 / 2 = 20. A total of 60
    // seconds or less shows a dash, which also keeps the division away from zero.
    const QString pace =
        totals.seconds > 60
            ? QString::number(ReadingTexts::rounded(double(totals.pages) / (totals.seconds / 3600)))
            : QStringLiteral("—");
    m_tiles[0]->set(
        QString::number(totals.sessions),
        plural(totals.sessions, QStringLiteral("sesja"), QStringLiteral("sesje"), QStringLiteral("sesji")));
    m_tiles[1]->set(QString::number(m_log->pagesRead(m_title)), QStringLiteral("stron"));
    m_tiles[2]->set(clockText(totals.seconds), QStringLiteral("czasu"));
    m_tiles[3]->set(pace, QStringLiteral("str./h"));

    // Offered only when the host has set a callback for it and the book is not finished.
    m_continue->setVisible(m_library->actions().continueReading && !finished);
    const bool copied = m_library->copied() == m_title;
    m_copy->setText(copied ? QStringLiteral("Skopiowano") : QStringLiteral("Kopiuj jako Markdown"));
    PillButton::Look copyLook = m_copy->look();
    copyLook.symbol = copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc.fill");
    m_copy->setLook(copyLook);
    const auto path = m_log->markdownURL(m_title);
    // Shown only while the log names a Markdown file for the book and that file exists.
    m_reveal->setVisible(path && QFileInfo::exists(*path));

    const QVector<ReadingThought> thoughts = m_log->thoughts(m_title);
    m_thoughtsHeading->setText(QStringLiteral("MYŚLI · ") + QString::number(thoughts.size()));
    // Unchanged rows are kept, so a refresh caused by something else, such as a page number being
    // typed, does not interrupt a voice note or drop a text selection. m_built makes the first
    // call build regardless of the comparison.
    if (!m_built || thoughts != m_builtThoughts)
        rebuildThoughts(thoughts);
    const QVector<ReadingSession> sessions = m_log->sessions(m_title);
    if (!m_built || sessions != m_builtSessions)
        rebuildSessions(sessions);
    m_built = true;
    // Reset clears thoughts as well as sessions, so it is offered when either list has entries.
    m_reset->setVisible(!sessions.isEmpty() || !thoughts.isEmpty());
    m_noSessions->setVisible(sessions.isEmpty());
    m_history->setVisible(!sessions.isEmpty());
    // Runs after the rebuilds, so that kept rows, new rows and the reset question all follow the
    // library's current key.
    refreshConfirming();
}
