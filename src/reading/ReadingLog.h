#pragma once

#include "platform/StoreFile.h"
#include "reading/ReadingRecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTimeZone>
#include <optional>
#include <vector>

class Clock;
struct DoneEntry;

// The outcome of adding a book: the book, or why it could not be added.
struct AddedBook {
    std::optional<ReadingBook> book;
    std::optional<ReadingLibraryError> error;
};

// The book library: every book, reading session and thought, kept in one
// JSON file that is rewritten whole after each change, and a Markdown file
// per book. A file that exists but cannot be read makes the library
// unreadable for the life of the store: it is never moved, replaced or
// written, and the screens say so. Main thread only; its background check
// works on a copy of the records.
class ReadingLog : public QObject {
    Q_OBJECT
public:
    // Application Support "Orvolane/reading.json".
    static QString defaultURL();
    // Documents "ORVO/Książki": the books' Markdown files.
    static QString booksFolder();

    // exportFolder nothing: no Markdown file is written, deleted or named.
    // clock nullptr: Clock::current() at each use.
    explicit ReadingLog(const QString& url = defaultURL(),
                        const std::optional<QString>& exportFolder = booksFolder(), Clock* clock = nullptr,
                        QObject* parent = nullptr);

    // Calendar days (streak, Markdown dates) follow this zone; the user's own by default.
    void setTimeZone(const QTimeZone& zone);
    const QTimeZone& timeZone() const { return m_zone; }

    const QVector<ReadingSession>& sessions() const { return m_sessions; }
    const QVector<ReadingBook>& books() const { return m_books; }
    const QVector<ReadingThought>& thoughts() const { return m_thoughts; }

    const QString& url() const { return m_file.path(); }
    const std::optional<QString>& exportFolder() const { return m_exportFolder; }
    bool hasSavedLibrary() const { return m_hasSavedLibrary; }
    bool unreadable() const { return m_unreadable; }

    // Questions.
    std::optional<ReadingBook> book(const QString& title) const;
    // Newest first; equal dates keep their stored order.
    QVector<ReadingSession> sessions(const QString& title) const;
    QVector<ReadingThought> thoughts(const QString& title) const;
    // Stored order, without the session of the given id.
    QVector<ReadingSession> previous(const QString& title, const std::optional<QUuid>& except = {}) const;
    qint64 pagesRead(const QString& title) const;
    qint64 allPagesRead() const;
    struct Totals {
        qint64 sessions = 0;
        qint64 pages = 0;
        double seconds = 0;
    };
    Totals totals(const QString& title) const;
    // Newest update first; equal dates keep their stored order.
    QVector<ReadingBook> recentBooks() const;
    int streakDays() const;
    QVector<QUuid> orphanSessions(const QVector<DoneEntry>& entries) const;

    // Changes. Each writes the file and, when that works, every Markdown file.
    std::optional<ReadingLibraryError> prepareShelf();
    AddedBook addBook(const QString& title, const QString& author, qint64 totalPages);
    void saveBook(const ReadingBook& book);
    void setPages(const QString& title, std::optional<qint64> current, std::optional<qint64> total,
                  const std::optional<QString>& author);
    void setAuthor(const QString& title, const QString& author);
    void setFinished(const QString& title, bool finished);
    void add(const ReadingSession& session);
    void update(const ReadingSession& session);
    void addThought(const ReadingThought& thought);
    void removeThought(const QUuid& id);
    void removeSession(const QUuid& id);
    QVector<QUuid> resetBook(const QString& title);
    void restoreBook(const QString& title, const std::optional<ReadingBook>& before);
    void removeBook(const QString& title);

    // Markdown.
    std::optional<QString> markdownURL(const QString& title) const;
    QString markdown(const QString& title) const;
    QString markdownAll() const;
    // "A/B" and "A:B" both give "A-B.md".
    static QString markdownFileName(const QString& title);

    // Composes every book's Markdown and compares it with its file on a
    // worker thread, so that the first change after a start writes and reads
    // only what that change touched. A change before the check is done
    // makes the store ignore its findings.
    void checkExportsInBackground();
    bool checkingExports() const { return m_checking; }

    // The last write's failure, if the last write failed.
    const std::optional<ReadingLibraryError>& lastWriteError() const { return m_lastWriteError; }

signals:
    // After every change of a list, once its writes are done.
    void changed();
    // The background check of the Markdown files is over, used or not.
    void exportsChecked();

private:
    // What each Markdown file was last written with, to skip files whose
    // text and file are unchanged.
    struct Exported {
        QByteArray bytes;
        qint64 size = -1;
        QDateTime modified;
        // The bytes are the book's Markdown as it stands: nothing of the title changed since.
        bool current = true;
    };
    // A book's Markdown found already in its file by the background check.
    struct Checked {
        QString path;
        Exported exported;
        QString key;
        QString markdown;
    };
    // A copy of the records for the worker thread; it never loads or writes.
    struct Records {
        QVector<ReadingSession> sessions;
        QVector<ReadingBook> books;
        QVector<ReadingThought> thoughts;
        QTimeZone zone;
        QString exportFolder;
        QString voiceFolder;
    };
    static std::vector<Checked> check(const QString& url, const Records& records);
    ReadingLog(const QString& url, const Records& records);
    struct Index {
        QHash<QString, QVector<int>> sessions; // stored order
        QHash<QString, QVector<int>> thoughts;
        QHash<QString, int> book; // the first book of each title
    };

    QDateTime now() const;
    void load();
    void migrateNotes();
    std::optional<ReadingLibraryError> writeStore(const QVector<ReadingBook>& books);
    // Write and export after a change; errors are dropped.
    void persist();
    void exportMarkdown();
    // The index of each book whose Markdown file it is: of books whose names
    // share a file, the later one in stored order.
    QVector<int> fileOwners() const;
    static std::optional<Exported> fileHolding(const QString& path, const QByteArray& bytes);
    // Whether the file at path is the one last written or found current, and
    // nothing of its book changed since.
    bool unchanged(const QString& path) const;
    // Whether the file at path holds exactly these bytes already.
    bool holds(const QString& path, const QByteArray& bytes);
    void deleteMarkdown(const QString& title);
    // Removes every book of the title with its Markdown file; writes nothing.
    void dropBooks(const QString& title);
    void recomputePage(const QString& title, qint64 fallback);
    // After a change of the title's records: the look-ups and its Markdown go stale.
    void touched(const QString& title);
    const Index& index() const;
    int bookIndex(const QString& title) const;
    QString markdown(const QString& title, const QString& voiceFolder) const;
    QString compose(const QString& title, const QString& voiceFolder) const;

    // Read all or nothing: a file that fails to load is never moved aside or
    // written while the store lives, so the store only reads through it and
    // guards every write.
    StoreFile m_file;
    std::optional<QString> m_exportFolder;
    Clock* m_clock;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    bool m_hasSavedLibrary = false;
    bool m_unreadable = false;
    std::optional<ReadingLibraryError> m_lastWriteError;

    QVector<ReadingSession> m_sessions;
    QVector<ReadingBook> m_books;
    QVector<ReadingThought> m_thoughts;

    mutable std::optional<Index> m_index;
    QHash<QString, Exported> m_exported;
    // Each title's Markdown text, by the title's key, until its records change.
    mutable QHash<QString, QString> m_markdown;
    // Counts the changes, so that a background check of an older state is dropped.
    quint64 m_changes = 0;
    bool m_checking = false;
};
