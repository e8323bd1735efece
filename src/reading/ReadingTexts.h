#pragma once

#include "reading/ReadingRecords.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class ReadingModel;

// The fixed colours of the reading screens besides the palette.
namespace ReadingColors {
QColor book();   // 0xFFB86B: the book symbol, unfinished books
QColor danger(); // 0xE5484D: the reset confirmation
} // namespace ReadingColors

// The texts and rules of the reading screens, apart from their widgets.
namespace ReadingTexts {

// A real number rounded half away from zero.
qint64 rounded(double value);
// "%d str./h" of a pace above 0 for a session over 30 s, else "—".
QString paceText(const ReadingSession& session);
// "dzień" for exactly 1, else "dni".
QString dayWord(qint64 days);

// Under a book's progress bar: "strona 12", "strona 40 z 320 · 13% książki".
QString progressCaption(qint64 page, qint64 total);
// A shelf card's status: "Przeczytana", "Str. 40 z 320", "Str. 1".
QString shelfStatus(const ReadingBook& book);
// The book an arrow of the shelf leads to (offset -1 or +1), or none when disabled.
std::optional<int> arrowTarget(const QVector<ReadingBook>& books, const std::optional<QString>& selected,
                               int offset);

// The setup's best earlier session: the first with the most pages.
std::optional<ReadingSession> bestSession(const QVector<ReadingSession>& previous);
// "Do pobicia: …", or nothing when there is no best session of 1 page or more.
std::optional<QString> targetLine(const std::optional<ReadingSession>& best, int streak);
// The setup's line under the progress bar.
QString remainingLine(qint64 startPage, qint64 totalPages);

// The session screen.
QString sessionClock(const ReadingModel& model);
QString goalLine(const ReadingModel& model);
// Leaving asks first once the session ran more than a minute.
std::optional<QString> confirmBack(const ReadingModel& model);
std::optional<QString> confirmClose(const ReadingModel& model);
QString endLine(const ReadingModel& model);

// The result screen's new records of a session against the book's others.
QStringList newRecords(const std::optional<ReadingSession>& session, const QVector<ReadingSession>& previous);
QString recordLine(const QStringList& records, bool firstSession);

// The add-book form's page count: empty text is 0; otherwise a whole number
// of at least 1 with an optional sign; nothing when the text is not one.
std::optional<qint64> pageCount(const QString& text);

} // namespace ReadingTexts
