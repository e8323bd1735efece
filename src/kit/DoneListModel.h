#pragma once

#include "kit/DoneLog.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QString>
#include <QTimeZone>
#include <QVector>
#include <array>

// What kind of win an entry was, as its badge shows it.
struct WinBadge {
    enum class Kind { reading, meditation, record, early, onTime, late, done };

    Kind kind = Kind::done;
    QString symbol;
    QColor color;
    QString label;

    static WinBadge of(Kind kind);
};

// Decides the badges of the entries of one log. The record rule compares an
// entry with every entry of the same task, so the fastest times are gathered
// once for the whole list.
class WinBadges {
public:
    explicit WinBadges(const QVector<DoneEntry>& entries);

    WinBadge badge(const DoneEntry& entry) const;

private:
    struct Task {
        int count = 0;
        double fastest = 0;
    };
    QHash<QString, Task> m_tasks;
};

// The entries finished on one calendar day, newest first.
struct DayGroup {
    QDate day;
    QVector<DoneEntry> entries;
};

namespace DoneListModel {

// Newest day first; within a day the latest finish first, and entries with the
// same finish time in the order they were added.
QVector<DayGroup> days(const QVector<DoneEntry>& entries, const QTimeZone& zone);

// "Dziś", "Wczoraj", else the weekday and date as "Poniedziałek, 3 Marca".
QString dayTitle(const QDate& day, const QDateTime& now, const QTimeZone& zone);

// Upper case at the start of every word (delimited by white space), lower
// case elsewhere.
QString capitalizeWords(const QString& text);

// "14:05", and " · plan 25:00" after it when the entry had a plan.
QString detailText(const DoneEntry& entry, const QTimeZone& zone);

struct Tile {
    QString value;
    QString label;
    QString symbol;
};

// Wins, time in play and day streak, in that order.
std::array<Tile, 3> summaryTiles(const WinsSummary& summary);

} // namespace DoneListModel
