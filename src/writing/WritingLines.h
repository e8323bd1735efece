#pragma once

#include "writing/WritingLog.h"
#include "writing/WritingSession.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The texts the writing screens compute from the model and the log.
namespace WritingLines {

// "10 min"; "1 strona", "2 strony".
QString minuteChip(int minutes);
QString pageChip(int pages);

// The record to beat on the setup: the most words, then the most pages; the
// earlier record on a full tie.
std::optional<WritingSession> bestToBeat(const WritingLog& log, const QString& title, WritingPlace place);
// "Do pobicia: 412 słów · 1,4 str. A4 · ciąg 3:07".
QString toBeatLine(const WritingSession& best);

// "120 słów · 0,4 str. A5".
QString counts(qint64 words, double pages, PageFormat format);
// The remaining time for a time goal (never below zero), else the time so far.
double clockValue(WritingGoal goal, int minutes, double elapsed);

struct Banner {
    QString text;
    QString symbol;
    quint32 color;
};
// Over the editor: the reached goal, else a nudge after 8 s without typing.
std::optional<Banner> nudge(double progress, double idle);
// The streak badge shows past 20 s.
inline bool showsStreak(double currentStreak) {
    return currentStreak > 20;
}

// The editor asks only while the text holds more than blanks.
std::optional<QString> editorBack(const QString& text);
std::optional<QString> editorClose(const QString& text);
// The paper screen asks after a minute; back never asks in the page count.
std::optional<QString> paperBack(bool counting, double elapsed);
std::optional<QString> paperClose(double elapsed);

// The result's new records against the earlier sessions of its title and place.
QStringList newRecords(const WritingSession& session, const QVector<WritingSession>& previous);
// "Pierwsza sesja — …", "Nowy rekord: …!", "Bez nowego rekordu — …".
QString recordLine(bool first, const QStringList& records);
// Words a minute, 0 for five seconds or less.
qint64 tempo(const WritingSession* session);

struct Tile {
    QString label;
    QString value;
    QString symbol;
};
// One row on paper, two in the app. Without the session: its zeros and the model's time.
QVector<QVector<Tile>> resultTiles(const WritingSession* session, WritingPlace place, PageFormat format,
                                   double elapsed);

std::optional<QString> resultBack(bool hasText, bool saved);
std::optional<QString> resultClose(bool open, bool textMode);

} // namespace WritingLines
