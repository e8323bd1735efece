#pragma once

#include "kit/TextTime.h"
#include "writing/WritingSession.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The outcome of writing a text file: its path, or the system's reason.
struct SavedFile {
    QString path;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// A page count to one decimal, halves away from zero: "1", "1,1", "0".
QString pagesText(double pages);

// A title as a folder name inside Documents/ORVO: "/", ":" and NUL become
// "-", "." and ".." become dashes, and the name is cut at a character boundary
// to 255 bytes of UTF-8. Nothing else changes.
QString folderTitle(const QString& title);
// "yyyy-MM-dd HH.mm" in local time: the stem of a text file's name.
QString textFileStem(const QDateTime& when);

// Writes bytes as a new file "<stem>.md" in folder (created with its parents),
// or, when that name is taken, "<stem> (2).md", "<stem> (3).md", …: atomically,
// and never over an existing file. The meditation reflection saves through
// this too.
SavedFile saveNewTextFile(const QString& folder, const QString& stem, const QByteArray& bytes);
// Replaces a file's content atomically.
SavedFile rewriteTextFile(const QString& path, const QByteArray& bytes);
// The whole file as UTF-8; nothing when it is missing, unreadable or not valid UTF-8.
std::optional<QString> readUtf8File(const QString& path);

// The three blocks of a saved writing text: heading, italic stats line, body.
QString writingFileContent(const QString& title, double seconds, qint64 words, double pages,
                           PageFormat format, const QString& text);

// The body of a record's file: after the heading and the stats line when the
// file begins with "# ", trimmed; nothing without a readable file.
std::optional<QString> writingBody(const WritingSession& session);
// Rewrites the body and keeps the first two blocks; nothing without a file.
SavedFile writingSaveBody(const WritingSession& session, const QString& body);
// The text with its data header, for the pasteboard.
QString writingMarkdown(const WritingSession& session, const QString& body);
