/*
 * Keeps books, reading sessions and thoughts in memory, saves them together as one JSON store and
 * maintains a Markdown file per book when an export folder is set. Records refer to books by
 * title, compared through ReadingTitle::key(), and a lazily built index maps each key to positions
 * in the lists. A change edits the lists, calls touched() to drop the index and cached Markdown,
 * then persist() to write, export and emit changed. addBook() differs: it writes first and changes
 * memory only on success. A store that exists but cannot be read blocks all writing, so its
 * content is not overwritten.
 */
#include "reading/ReadingLog.h"

#include "kit/DoneLog.h"
#include "platform/Clock.h"
#include "platform/JsonFile.h"
#include "platform/Paths.h"
#include "reading/ZoneDays.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace {

const QString kDefaultTitle = QStringLiteral("Deva");
const QString kDefaultAuthor = QStringLiteral("Morrowen");
// Together with the book's title this forms the task name by which orphanSessions() recognises
// entries without a reading id.
const QString kWinPrefix = QStringLiteral("Czytanie: ");

// Turns blank text into no value, so an author is either absent or has visible characters.
std::optional<QString> trimmedOrNone(const QString& text) {
    QString t = ReadingTitle::trimmed(text);
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// Newest first, equal dates in stored order.
template <typename T> QVector<T> newestFirst(QVector<T> list) {
    std::stable_sort(list.begin(), list.end(), [](const T& a, const T& b) { return a.date > b.date; });
    return list;
}

} // namespace

QString ReadingLog::defaultURL() {
    return Paths::join(Paths::appSupport(), QStringLiteral("reading.json"));
}

QString ReadingLog::booksFolder() {
    return Paths::join(Paths::documents(), QStringLiteral("Książki"));
}

ReadingLog::ReadingLog(const QString& url, const std::optional<QString>& exportFolder, Clock* clock,
                       QObject* parent)
    : QObject(parent)
    , m_file(url)
    , m_exportFolder(exportFolder)
    , m_clock(clock) {
    // Migration works on the loaded lists, so load() has to come first.
    load();
    migrateNotes();
}

// Works on copies of the given records and neither loads nor migrates. The file is opened
// read-only, and without a clock now() uses the current one.
ReadingLog::ReadingLog(const QString& url, const Records& records)
    : m_file(url, StoreFile::Access::ReadOnly)
    , m_clock(nullptr)
    // A zone of its own: nothing of the store's is shared with this thread.
    , m_zone(records.zone.isValid() ? QTimeZone(records.zone.id()) : records.zone)
    , m_sessions(records.sessions)
    , m_books(records.books)
    , m_thoughts(records.thoughts) {}

// Days depend on the zone, so the cached Markdown of every book is dropped and each exported file
// marked as out of date. Nothing is written or emitted here.
void ReadingLog::setTimeZone(const QTimeZone& zone) {
    ++m_changes;
    m_zone = zone;
    m_markdown.clear();
    for (Exported& e : m_exported)
        e.current = false;
}

QDateTime ReadingLog::now() const {
    return (m_clock ? *m_clock : Clock::current()).now();
}

// Loading.

void ReadingLog::load() {
    const std::optional<QByteArray> data = m_file.load();
    if (!data) {
        // A missing file is a new, empty library; anything else is unreadable.
        m_unreadable = m_file.status() != StoreFile::LoadStatus::Missing;
        return;
    }
    std::optional<ReadingStore> store;
    if (const auto value = Json::parse(*data))
        store = ReadingStore::decode(*value);
    if (!store) {
        // Data that does not parse or decode sets the same flag as an unreadable file, and
        // writeStore() then refuses to replace it.
        m_unreadable = true;
        return;
    }
    m_file.markLoaded();
    m_sessions = std::move(store->sessions);
    m_books = std::move(store->books);
    m_thoughts = std::move(store->thoughts);
    m_hasSavedLibrary = true;
}

// Moves notes stored inside sessions into thoughts of their own, dated like the session and placed
// at its end page. A session that already has a linked thought gets no second one, but its note is
// cleared all the same. A second run finds nothing left to move.
void ReadingLog::migrateNotes() {
    QSet<QUuid> linked;
    for (const ReadingThought& t : std::as_const(m_thoughts))
        if (t.sessionId)
            linked.insert(*t.sessionId);
    bool migrated = false;
    for (ReadingSession& s : m_sessions) {
        if (!s.note && !s.voiceNote)
            continue;
        if (!linked.contains(s.id)) {
            ReadingThought t;
            t.date = s.date;
            t.book = s.book;
            t.text = s.note;
            t.voiceNote = s.voiceNote;
            t.page = s.endPage;
            t.sessionId = s.id;
            m_thoughts.append(t);
            // Keeps a repeated session id from producing a second thought.
            linked.insert(s.id);
        }
        s.note.reset();
        s.voiceNote.reset();
        migrated = true;
    }
    if (migrated && !writeStore(m_books))
        exportMarkdown();
}

// Writing.

std::optional<ReadingLibraryError> ReadingLog::writeStore(const QVector<ReadingBook>& books) {
    if (m_unreadable)
        return ReadingLibraryError::unreadable();
    const ReadingStore store{m_sessions, books, m_thoughts};
    const auto bytes = store.encode();
    if (!bytes)
        return ReadingLibraryError::writeFailed(QStringLiteral("Invalid number"));
    if (const auto error = m_file.writeReporting(*bytes))
        return ReadingLibraryError::writeFailed(*error);
    // From now on an empty list of books means that the user emptied it, and prepareShelf() adds
    // no default book.
    m_hasSavedLibrary = true;
    return std::nullopt;
}

// The lists have already changed when this runs. If writing fails, the change stays in memory, the
// error is kept and the export skipped, but changed is still emitted; the next successful write
// saves everything.
void ReadingLog::persist() {
    m_lastWriteError = writeStore(m_books);
    if (!m_lastWriteError)
        exportMarkdown();
    emit changed();
}

// Needed after every insertion or removal, before the index is read again, because the index holds
// list positions that would otherwise point to wrong or missing records. The exported file is only
// marked stale here.
void ReadingLog::touched(const QString& title) {
    ++m_changes;
    m_index.reset();
    m_markdown.remove(ReadingTitle::key(title));
    if (m_exportFolder) {
        const auto it = m_exported.find(Paths::join(*m_exportFolder, markdownFileName(title)));
        if (it != m_exported.end())
            it->current = false;
    }
}

// Look-ups.

const ReadingLog::Index& ReadingLog::index() const {
    if (!m_index) {
        Index ix;
        for (int i = 0; i < m_sessions.size(); ++i)
            ix.sessions[ReadingTitle::key(m_sessions[i].book)].append(i);
        for (int i = 0; i < m_thoughts.size(); ++i)
            ix.thoughts[ReadingTitle::key(m_thoughts[i].book)].append(i);
        for (int i = 0; i < m_books.size(); ++i)
            ix.book.insert(ReadingTitle::key(m_books[i].title), i); // later ones first…
        for (int i = int(m_books.size()) - 1; i >= 0; --i)
            ix.book.insert(ReadingTitle::key(m_books[i].title), i); // …then the first wins
        m_index = std::move(ix);
    }
    return *m_index;
}

int ReadingLog::bookIndex(const QString& title) const {
    // Gives -1 for an unknown title, which callers must check before indexing m_books.
    return index().book.value(ReadingTitle::key(title), -1);
}

std::optional<ReadingBook> ReadingLog::book(const QString& title) const {
    const int i = bookIndex(title);
    if (i < 0)
        return std::nullopt;
    return m_books[i];
}

// Returns the sessions in stored order, not by date. except leaves out one session, so that the
// others can be looked at without it.
QVector<ReadingSession> ReadingLog::previous(const QString& title, const std::optional<QUuid>& except) const {
    QVector<ReadingSession> out;
    for (int i : index().sessions.value(ReadingTitle::key(title)))
        if (!except || m_sessions[i].id != *except)
            out.append(m_sessions[i]);
    return out;
}

QVector<ReadingSession> ReadingLog::sessions(const QString& title) const {
    return newestFirst(previous(title));
}

QVector<ReadingThought> ReadingLog::thoughts(const QString& title) const {
    QVector<ReadingThought> out;
    for (int i : index().thoughts.value(ReadingTitle::key(title)))
        out.append(m_thoughts[i]);
    return newestFirst(std::move(out));
}

ReadingLog::Totals ReadingLog::totals(const QString& title) const {
    Totals t;
    for (int i : index().sessions.value(ReadingTitle::key(title))) {
        ++t.sessions;
        t.pages += m_sessions[i].pages();
        t.seconds += m_sessions[i].seconds;
    }
    return t;
}

// The larger of the session sum and the current page, since pages may have been read without a
// recorded session. With 30 pages in sessions and the book at page 120 the result is 120. A new
// book stands at page 1 without sessions and counts as 0.
qint64 ReadingLog::pagesRead(const QString& title) const {
    const qint64 sum = totals(title).pages;
    qint64 share = 0;
    const int b = bookIndex(title);
    if (b >= 0 && (sum != 0 || m_books[b].currentPage > 1))
        share = m_books[b].currentPage;
    return std::max(sum, share);
}

qint64 ReadingLog::allPagesRead() const {
    qint64 sum = 0;
    for (const ReadingBook& b : m_books)
        sum += pagesRead(b.title);
    return sum;
}

QVector<ReadingBook> ReadingLog::recentBooks() const {
    QVector<ReadingBook> list = m_books;
    std::stable_sort(list.begin(), list.end(),
                     [](const ReadingBook& a, const ReadingBook& b) { return a.updated > b.updated; });
    return list;
}

// Counts consecutive days with a session back from today. A day still without reading does not
// break the streak: with sessions on Monday and Tuesday only, Wednesday still gives 2 and Thursday
// gives 0.
int ReadingLog::streakDays() const {
    ZoneDays zone(m_zone);
    QSet<QDate> days;
    for (const ReadingSession& s : m_sessions)
        days.insert(zone.day(s.date));
    QDate day = zone.day(now());
    if (!days.contains(day))
        day = day.addDays(-1);
    int streak = 0;
    while (days.contains(day)) {
        ++streak;
        day = day.addDays(-1);
    }
    return streak;
}

// Finds sessions that no done entry accounts for. An entry with a reading id matches by that id
// alone; one without must have the book's task name and a finish time less than 2000 ms from the
// session's date, so 1999 ms matches and 2000 does not.
QVector<QUuid> ReadingLog::orphanSessions(const QVector<DoneEntry>& entries) const {
    QSet<QUuid> linked;
    QHash<QString, QVector<QDateTime>> unlinked; // old entries: task → finish times
    for (const DoneEntry& e : entries) {
        if (e.readingId)
            linked.insert(*e.readingId);
        else
            unlinked[e.task].append(e.finished);
    }
    QVector<QUuid> out;
    for (const ReadingSession& s : m_sessions) {
        if (linked.contains(s.id))
            continue;
        bool named = false;
        const auto it = unlinked.constFind(kWinPrefix + s.book);
        if (it != unlinked.cend())
            for (const QDateTime& finished : it.value())
                named = named || std::abs(finished.msecsTo(s.date)) < 2000;
        if (!named)
            out.append(s.id);
    }
    return out;
}

// Changes.

std::optional<ReadingLibraryError> ReadingLog::prepareShelf() {
    if (m_unreadable)
        return ReadingLibraryError::unreadable();
    // Both tests are needed: a library saved once and then emptied must stay empty.
    if (!m_hasSavedLibrary && m_books.isEmpty())
        return addBook(kDefaultTitle, kDefaultAuthor, 0).error;
    return std::nullopt;
}

AddedBook ReadingLog::addBook(const QString& title, const QString& author, qint64 totalPages) {
    if (m_unreadable)
        return {std::nullopt, ReadingLibraryError::unreadable()};
    const QString clean = ReadingTitle::trimmed(title);
    if (clean.isEmpty())
        return {std::nullopt, ReadingLibraryError::emptyTitle()};
    // A known title is not an error. The stored book is returned as it is, and the author and page
    // count passed in are ignored.
    if (auto existing = book(clean))
        return {existing, std::nullopt};
    ReadingBook b;
    b.title = clean;
    b.totalPages = std::max<qint64>(0, totalPages);
    b.currentPage = 1;
    b.updated = now();
    b.author = trimmedOrNone(author);
    // The new book goes into a copy that is written first, so a failed write leaves the library in
    // memory as it was and emits nothing.
    QVector<ReadingBook> books = m_books;
    books.append(b);
    if (auto error = writeStore(books))
        return {std::nullopt, error};
    m_lastWriteError.reset();
    m_books = std::move(books);
    touched(clean);
    exportMarkdown();
    emit changed();
    return {b, std::nullopt};
}

// Replaces the book with the same title key or appends a new one. The whole record is replaced, so
// callers start from a copy of the stored book to keep its other fields.
void ReadingLog::saveBook(const ReadingBook& b) {
    const int i = bookIndex(b.title);
    if (i >= 0) {
        m_books[i] = b;
    } else {
        m_books.append(b);
    }
    touched(b.title);
    persist();
}

void ReadingLog::setPages(const QString& title, std::optional<qint64> current, std::optional<qint64> total,
                          const std::optional<QString>& author) {
    const QString clean = ReadingTitle::trimmed(title);
    if (clean.isEmpty())
        return;
    ReadingBook b;
    if (auto existing = book(clean)) {
        b = *existing;
    } else {
        // Only a book created here gets its dates; for a known one both stay as they were.
        b.title = clean;
        b.updated = now();
        b.started = b.updated;
    }
    if (current)
        b.currentPage = std::max<qint64>(0, *current);
    if (total)
        b.totalPages = std::max<qint64>(0, *total);
    // A blank author leaves the stored one in place, whereas setAuthor() clears it.
    if (author)
        if (auto a = trimmedOrNone(*author))
            b.author = a;
    // Moving back before the last page makes the book unfinished, as with page 150 of 200. Without
    // a known length the finish date stays.
    if (b.totalPages > 0 && b.currentPage < b.totalPages)
        b.finishedAt.reset();
    saveBook(b);
}

void ReadingLog::setAuthor(const QString& title, const QString& author) {
    auto b = book(title);
    if (!b)
        return;
    b->author = trimmedOrNone(author);
    saveBook(*b);
}

void ReadingLog::setFinished(const QString& title, bool finished) {
    auto b = book(title);
    if (!b)
        return;
    if (finished) {
        b->finishedAt = now();
        // Finishing moves the book to its last page; undoing it below does not bring the earlier
        // page back.
        if (b->totalPages > 0)
            b->currentPage = b->totalPages;
    } else {
        b->finishedAt.reset();
    }
    saveBook(*b);
}

void ReadingLog::add(const ReadingSession& session) {
    m_sessions.append(session);
    touched(session.book);
    persist();
}

void ReadingLog::update(const ReadingSession& session) {
    const auto it = std::find_if(m_sessions.begin(), m_sessions.end(),
                                 [&](const ReadingSession& s) { return s.id == session.id; });
    if (it == m_sessions.end())
        return;
    // The session may move to another book, so both titles are marked, the old one before it is
    // overwritten.
    touched(it->book);
    *it = session;
    touched(session.book);
    persist();
}

void ReadingLog::addThought(const ReadingThought& thought) {
    m_thoughts.append(thought);
    touched(thought.book);
    persist();
}

void ReadingLog::removeThought(const QUuid& id) {
    m_thoughts.removeIf([&](const ReadingThought& t) {
        if (t.id != id)
            return false;
        touched(t.book);
        return true;
    });
    persist();
}

void ReadingLog::removeSession(const QUuid& id) {
    const auto it = std::find_if(m_sessions.cbegin(), m_sessions.cend(),
                                 [&](const ReadingSession& s) { return s.id == id; });
    if (it == m_sessions.cend())
        return;
    // A copy, because removeIf() invalidates the iterator and the book and start page are needed
    // afterwards.
    const ReadingSession removed = *it;
    m_sessions.removeIf([&](const ReadingSession& s) { return s.id == id; });
    m_thoughts.removeIf([&](const ReadingThought& t) {
        if (t.sessionId != id)
            return false;
        touched(t.book);
        return true;
    });
    touched(removed.book);
    // Has to follow touched(), so that the index is rebuilt without the removed session.
    recomputePage(removed.book, removed.startPage);
    persist();
}

// Sets the current page to the furthest end page among the remaining sessions: 40 and 55 give 55.
// With none left it returns to the fallback, but not below page 1. The caller has to persist.
void ReadingLog::recomputePage(const QString& title, qint64 fallback) {
    const int i = bookIndex(title);
    if (i < 0)
        return;
    const QVector<int> left = index().sessions.value(ReadingTitle::key(title));
    qint64 page = std::max<qint64>(1, fallback);
    if (!left.isEmpty()) {
        page = m_sessions[left.first()].endPage;
        for (int s : left)
            page = std::max(page, m_sessions[s].endPage);
    }
    ReadingBook& b = m_books[i];
    b.currentPage = page;
    if (b.totalPages == 0 || b.currentPage < b.totalPages)
        b.finishedAt.reset();
}

QVector<QUuid> ReadingLog::resetBook(const QString& title) {
    QVector<QUuid> ids;
    // Collected before the removal and returned, so that the caller can clean up whatever refers
    // to these sessions.
    for (const ReadingSession& s : previous(title))
        ids.append(s.id);
    m_sessions.removeIf([&](const ReadingSession& s) { return ReadingTitle::same(s.book, title); });
    m_thoughts.removeIf([&](const ReadingThought& t) { return ReadingTitle::same(t.book, title); });
    touched(title);
    // A known book is kept and put back to page 1; saveBook() persists, so the other branch does
    // it only when there is no book.
    if (auto b = book(title)) {
        b->currentPage = 1;
        b->finishedAt.reset();
        saveBook(*b);
    } else {
        persist();
    }
    return ids;
}

// Puts back the state held in before. No value means that the book did not exist then, so it is
// removed, unless sessions or thoughts have come to depend on it.
void ReadingLog::restoreBook(const QString& title, const std::optional<ReadingBook>& before) {
    if (before) {
        saveBook(*before);
        return;
    }
    const Index& ix = index();
    const QString key = ReadingTitle::key(title);
    if (ix.sessions.contains(key) || ix.thoughts.contains(key))
        return;
    dropBooks(title);
    persist();
}

// Removes the books and their Markdown files but neither their sessions nor the saved copy;
// callers persist afterwards.
void ReadingLog::dropBooks(const QString& title) {
    // The files go by the stored titles, which may differ in letter case from
    // the one asked for; the asked one's file too when no book had it.
    QStringList files;
    // The names are gathered before the removal, when the stored spelling is still known.
    for (const ReadingBook& b : std::as_const(m_books))
        if (ReadingTitle::same(b.title, title))
            files << b.title;
    if (files.isEmpty())
        files << title;
    m_books.removeIf([&](const ReadingBook& b) { return ReadingTitle::same(b.title, title); });
    touched(title);
    for (const QString& name : std::as_const(files))
        deleteMarkdown(name);
}

void ReadingLog::removeBook(const QString& title) {
    dropBooks(title);
    m_sessions.removeIf([&](const ReadingSession& s) { return ReadingTitle::same(s.book, title); });
    m_thoughts.removeIf([&](const ReadingThought& t) { return ReadingTitle::same(t.book, title); });
    // Repeated because sessions and thoughts were removed after the call inside dropBooks().
    touched(title);
    persist();
}
