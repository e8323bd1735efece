#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <QVector>
#include <algorithm>
#include <optional>

// The kind of goal of a reading session; not stored in the library.
enum class ReadingGoal { time, pages };
QString rawValue(ReadingGoal goal);

// One book of the library. Its title is its identity (see sameTitle).
struct ReadingBook {
    QString title;
    qint64 totalPages = 0; // 0: not given
    qint64 currentPage = 1;
    QDateTime updated;
    std::optional<QString> author;
    std::optional<QDateTime> started;
    std::optional<QDateTime> finishedAt;

    bool finished() const { return finishedAt.has_value(); }
    bool operator==(const ReadingBook&) const = default;
};

// One recorded reading session.
struct ReadingSession {
    QUuid id = QUuid::createUuid();
    QDateTime date; // when it ended
    QString book;
    double seconds = 0;
    qint64 startPage = 1;
    qint64 endPage = 1;
    // Old fields: loading moves them into a thought.
    std::optional<QString> note;
    std::optional<QString> voiceNote;

    qint64 pages() const { return std::max<qint64>(0, endPage - startPage); }
    // Pages per hour; 0 for a session of 30 s or less.
    double perHour() const { return seconds > 30 ? double(pages()) / (seconds / 3600) : 0; }
    bool operator==(const ReadingSession&) const = default;
};

// One thought noted about a book.
struct ReadingThought {
    QUuid id = QUuid::createUuid();
    QDateTime date;
    QString book;
    std::optional<QString> text;
    std::optional<QString> voiceNote; // a file name in VoiceNote::folder()
    std::optional<qint64> page;
    std::optional<QUuid> sessionId;

    bool operator==(const ReadingThought&) const = default;
};

// The failures the library reports to the screens.
struct ReadingLibraryError {
    enum class Kind { emptyTitle, unreadable, writeFailed };
    Kind kind;
    // The system's own text of a failed write.
    QString systemText;

    static ReadingLibraryError emptyTitle() { return {Kind::emptyTitle, {}}; }
    static ReadingLibraryError unreadable() { return {Kind::unreadable, {}}; }
    static ReadingLibraryError writeFailed(const QString& text) { return {Kind::writeFailed, text}; }

    // What the screens show.
    QString description() const;
    bool operator==(const ReadingLibraryError&) const = default;
};

namespace ReadingTitle {
// The locale-independent lower-case form that identifies a book.
inline QString key(const QString& title) {
    return title.toLower();
}
// Two titles name one book when their lower-case forms are equal: no
// trimming, no folding of diacritics.
inline bool same(const QString& a, const QString& b) {
    return key(a) == key(b);
}
// Surrounding white space and line breaks removed.
QString trimmed(const QString& text);
} // namespace ReadingTitle

// The library file's three lists.
struct ReadingStore {
    QVector<ReadingSession> sessions;
    QVector<ReadingBook> books;
    QVector<ReadingThought> thoughts;

    // The whole file in the stored layout; nothing when a number cannot be written.
    std::optional<QByteArray> encode() const;
    // Strict: every required key with its type; "thoughts" may be absent or null.
    static std::optional<ReadingStore> decode(const QJsonValue& value);
};
