// The reading road on the deva wave: the setup with a preselected book, the
// running session and its end-page step, the result, and the book library.

#include "shell/AppDelegate.h"

#include "kit/DoneLog.h"
#include "platform/FloatingPanel.h"
#include "reading/BookLibraryView.h"
#include "reading/ReadingLog.h"
#include "reading/ReadingModel.h"
#include "reading/ReadingResultView.h"
#include "reading/ReadingSessionView.h"
#include "reading/ReadingSetupView.h"
#include "reading/ReadingTexts.h"
#include "scenes/OpeningDirector.h"
#include "scenes/WaveBackdrop.h"

#include <QPointer>
#include <QSet>

namespace {

// The win's note of a session: its pages, its page range and its pace.
QString winNote(const ReadingSession& s) {
    QString note = QStringLiteral("%1 str. (%2–%3)").arg(s.pages()).arg(s.startPage).arg(s.endPage);
    // Without a positive pace the note simply ends after the page range.
    if (s.perHour() > 0)
        note += QStringLiteral(" · %1 str./h").arg(ReadingTexts::rounded(s.perHour()));
    return note;
}

} // namespace

// The preselected book is the first one found of these: the title asked for, the model's last
// title, the newest-listed unfinished book, the first recent one. With an empty log the model gets
// an empty title.
void AppDelegate::showReadingSetup(const std::optional<QString>& book) {
    m_reading->cancel();
    std::optional<QString> libraryError;
    // A shelf that cannot be prepared does not stop the setup; the error's text is handed to the
    // view instead.
    if (const auto error = m_readingLog->prepareShelf())
        libraryError = error->description();

    std::optional<ReadingBook> chosen;
    if (book)
        chosen = m_readingLog->book(*book);
    if (!chosen)
        chosen = m_readingLog->book(m_reading->bookTitle());
    const QVector<ReadingBook> recent = m_readingLog->recentBooks();
    // With recent books A (finished), B and C (both unfinished) the loop takes B, the first
    // unfinished in the list's order. If all three were finished, the next step falls back to A.
    if (!chosen)
        for (const ReadingBook& b : recent)
            if (!b.finished()) {
                chosen = b;
                break;
            }
    if (!chosen && !recent.isEmpty())
        chosen = recent.first();
    m_reading->choose(chosen ? chosen->title : QString(), *m_readingLog);

    QPointer<AppDelegate> self(this);
    auto* setup = new ReadingSetupView(
        m_reading.get(), m_readingLog.get(), toWhatsUp(),
        [self] {
            if (self)
                self->showBooks(std::nullopt, [self] {
                    if (self)
                        self->showReadingSetup(std::nullopt);
                });
        },
        libraryError,
        [self] {
            if (self)
                self->startReading();
        },
        toCloseDeva(true), &m_motion);
    presentOnWave(setup, false);
}

void AppDelegate::startReading() {
    const QString title = m_reading->title();
    m_reading->setBookTitle(title);
    // Taken before setPages writes to the log, so that undoing the session can bring back the book
    // as it was before the setup's changes. For a title the log does not know, the second half is
    // empty.
    m_readingBefore = std::pair{title, m_readingLog->book(title)};
    m_readingLog->setPages(title, m_reading->startPage(), m_reading->totalPages(), m_reading->author());
    m_reading->start();
    expandForSession();
    presentReadingSession();
}

// Also called from the result's way back, with the model already set to the end-page phase, so it
// must not start or reset anything itself.
void AppDelegate::presentReadingSession() {
    QPointer<AppDelegate> self(this);
    auto* session = new ReadingSessionView(
        m_reading.get(),
        [self] {
            if (!self)
                return;
            // The last logged session of the same title feeds the estimate given to the model as
            // it stops.
            const auto previous = self->m_readingLog->previous(self->m_reading->title());
            self->m_reading->stop(ReadingModel::estimate(previous));
        },
        [self] {
            if (self)
                self->finishReading();
        },
        [self] {
            if (!self)
                return;
            // Going back means two things here. From the end-page step it resumes the same
            // session; from the running session it gives the session up and returns to the setup.
            if (self->m_reading->phase() == ReadingModel::Phase::endPage) {
                self->m_reading->resume();
                return;
            }
            self->m_reading->cancel();
            self->restoreAfterWriting();
            self->showReadingSetup(std::nullopt);
        },
        toCloseDeva(false));
    presentOnWave(session, false);
}

void AppDelegate::finishReading() {
    m_reading->setPhase(ReadingModel::Phase::done);
    const ReadingSession session = m_reading->session();

    // The book as it stood before the session, taken before anything is written.
    std::optional<ReadingBook> before;
    // The snapshot counts only if it belongs to this session's title; otherwise the log's present
    // state has to serve.
    if (m_readingBefore && ReadingTitle::same(m_readingBefore->first, session.book))
        before = m_readingBefore->second;
    else
        before = m_readingLog->book(session.book);

    m_readingLog->add(session);

    ReadingBook book;
    // Starting from the old book keeps the fields that are not set below, such as its first start
    // date.
    if (before) {
        book = *before;
    } else {
        book.title = session.book;
        book.started = session.date;
    }
    book.totalPages = m_reading->totalPages();
    book.currentPage = session.endPage;
    book.updated = session.date;
    const QString author = m_reading->author().trimmed();
    // A blank author field does not erase an author already known.
    if (!author.isEmpty())
        book.author = author;
    if (!book.started)
        book.started = session.date;
    // With 300 pages, ending on 300 finishes the book and ending on 299 does not. A total of 0
    // means the length is unknown and never finishes it, and an earlier finishing date is kept.
    if (book.totalPages > 0 && session.endPage >= book.totalPages && !book.finishedAt)
        book.finishedAt = session.date;
    m_readingLog->saveBook(book);

    DoneEntry entry;
    entry.task = QStringLiteral("Czytanie: ") + session.book;
    entry.finished = session.date;
    entry.worked = session.seconds;
    // A time goal is stored in seconds, so 25 minutes become 1500; for other goals the plan is 0.
    entry.planned = m_reading->goal() == ReadingGoal::time ? double(m_reading->minutes()) * 60 : 0;
    entry.agent = 0;
    entry.done = true;
    entry.note = winNote(session);
    // This link lets the library's removal of sessions find and delete the matching done entries,
    // as showBooks does.
    entry.readingId = session.id;
    m_doneLog->add(entry);

    QPointer<AppDelegate> self(this);
    // Takes back the session, the book and the done entry written above. It captures copies,
    // because the view calls it long after this method has returned. An empty earlier book is
    // passed on as it is.
    const auto undo = [self, session, before, entryId = entry.id] {
        if (!self)
            return;
        self->m_readingLog->removeSession(session.id);
        self->m_readingLog->restoreBook(session.book, before);
        self->m_doneLog->remove(entryId);
    };
    ReadingResultActions actions;
    actions.again = [self] {
        if (!self)
            return;
        self->restoreAfterWriting();
        self->showReadingSetup(std::nullopt);
    };
    actions.finish = toWhatsUp(true);
    // Each save builds the note anew from the captured base, so saving "a" and then "b" leaves
    // only „b” after the session's figures rather than both.
    actions.saveNote = [self, entryId = entry.id, base = *entry.note](const QString& text,
                                                                      const std::optional<QString>& voice) {
        if (!self)
            return;
        QString note = base;
        if (!text.isEmpty())
            note += QStringLiteral(" · „") + text + QStringLiteral("”");
        self->m_doneLog->annotate(entryId, note, voice);
    };
    actions.openBook = [self, title = session.book] {
        if (!self)
            return;
        self->restoreAfterWriting();
        self->showBooks(title, [self] {
            if (self)
                self->showReadingSetup(std::nullopt);
        });
    };
    actions.back = [self, undo] {
        if (!self)
            return;
        // The writes are undone before the end-page step returns, so finishing again logs the
        // session once, not twice. The snapshot in m_readingBefore is still there for that second
        // finish.
        undo();
        self->m_reading->setPhase(ReadingModel::Phase::endPage);
        self->presentReadingSession();
    };
    actions.close = toCloseDeva(true);
    actions.discard = undo;
    presentOnWave(new ReadingResultView(m_reading.get(), m_readingLog.get(), session.id, std::move(actions)),
                  false);
}

void AppDelegate::showBooks(const std::optional<QString>& open, std::function<void()> back) {
    // The library can be opened while no wave is on the screen, and it needs one to be presented
    // on.
    if (WaveGeometry::isZero(m_waveRect) || !m_opening || !m_opening->morph()->isVisible())
        reopenDevaWave();
    QPointer<AppDelegate> self(this);
    BookLibraryActions actions;
    actions.back = [self, back = std::move(back)] {
        if (!self)
            return;
        self->m_profilePanel->hide();
        if (back)
            back();
    };
    actions.close = toCloseDeva(true);
    actions.continueReading = [self](const QString& title) {
        if (self)
            self->showReadingSetup(title);
    };
    // Sessions deleted in the library leave the done log too, so the two logs stay in step.
    actions.removedSessions = [self](const QVector<QUuid>& ids) {
        if (self)
            self->m_doneLog->removeReading(QSet<QUuid>(ids.cbegin(), ids.cend()));
    };
    presentOnWave(new BookLibraryView(m_readingLog.get(), std::move(actions), true, open), false);
}
