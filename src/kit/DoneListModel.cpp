/*
 * Prepares finished tasks for display: badges, day groups and short texts. WinBadges first goes
 * through the entries to collect a count and a fastest time per effort key, and badge() then
 * judges a single entry against that table. The DoneListModel functions keep no such state; they
 * take the time zone as an argument, so a day boundary depends on the zone passed in.
 */
#include "kit/DoneListModel.h"

#include "kit/Palette.h"
#include "kit/TextTime.h"

#include <QLocale>
#include <algorithm>
#include <map>

WinBadge WinBadge::of(Kind kind) {
    switch (kind) {
    case Kind::reading:
        return {kind, QStringLiteral("book.fill"), Color::hex(0xFFB86B), QStringLiteral("Czytanie")};
    case Kind::meditation:
        return {kind, QStringLiteral("leaf.fill"), Color::hex(0xB9F3D0), QStringLiteral("Medytacja")};
    case Kind::record:
        return {kind, QStringLiteral("crown.fill"), Color::winGold(), QStringLiteral("Rekord")};
    case Kind::early:
        return {kind, QStringLiteral("bolt.fill"), Color::hex(0xB9F3D0), QStringLiteral("Przed czasem")};
    case Kind::onTime:
        return {kind, QStringLiteral("checkmark"), Color::hex(0xB9F3D0), QStringLiteral("W czasie")};
    case Kind::late:
        return {kind, QStringLiteral("flame.fill"), Color::hex(0xFF9F6B),
                QStringLiteral("Dokończone po czasie")};
    case Kind::done:
        break;
    }
    // Kind::done leaves the switch to arrive here, so a value outside the enum gets this badge
    // too.
    return {Kind::done, QStringLiteral("flag.checkered"), Color::hex(0x9CC8FF), QStringLiteral("Wykonane")};
}

WinBadges::WinBadges(const QVector<DoneEntry>& entries) {
    for (const DoneEntry& e : entries) {
        // Tasks whose names give the same key share one record; the first entry seeds the fastest
        // time, as there is nothing to compare with yet.
        Task& t = m_tasks[EffortKey::key(e.task)];
        t.fastest = t.count == 0 ? e.worked : std::min(t.fastest, e.worked);
        ++t.count;
    }
}

// The first matching rule wins, so the order matters: a repeated reading or meditation never
// becomes a record, and a record hides how the time compared with the plan.
WinBadge WinBadges::badge(const DoneEntry& e) const {
    using Kind = WinBadge::Kind;
    if (e.task.startsWith(QLatin1String("Czytanie:")))
        return WinBadge::of(Kind::reading);
    if (e.task.startsWith(QLatin1String("Medytacja")))
        return WinBadge::of(Kind::meditation);
    // A record needs at least two entries under the key, so a task done once cannot beat itself.
    // Entries that tie for the fastest time all get the badge.
    const auto it = m_tasks.constFind(EffortKey::key(e.task));
    if (it != m_tasks.cend() && it->count >= 2 && e.worked <= it->fastest)
        return WinBadge::of(Kind::record);
    // With a plan of 1500 the limit is 1200: 1199 is early, 1200 to 1500 is on time and 1501 is
    // late. Without a positive plan these three rules are skipped.
    if (e.planned > 0 && e.worked < 0.8 * e.planned)
        return WinBadge::of(Kind::early);
    if (e.planned > 0 && e.worked <= e.planned)
        return WinBadge::of(Kind::onTime);
    if (e.planned > 0)
        return WinBadge::of(Kind::late);
    return WinBadge::of(Kind::done);
}

namespace DoneListModel {

QVector<DayGroup> days(const QVector<DoneEntry>& entries, const QTimeZone& zone) {
    QVector<DoneEntry> sorted = entries;
    // Newest first; entries finished at the same moment keep their input order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const DoneEntry& a, const DoneEntry& b) { return a.finished > b.finished; });
    // The reversed comparison puts the latest day first, and filling from the sorted list keeps
    // each day newest first.
    std::map<QDate, QVector<DoneEntry>, std::greater<>> byDay;
    for (const DoneEntry& e : std::as_const(sorted))
        byDay[e.finished.toTimeZone(zone).date()].push_back(e);
    QVector<DayGroup> groups;
    groups.reserve(int(byDay.size()));
    for (auto& [day, list] : byDay)
        groups.push_back({day, std::move(list)});
    return groups;
}

QString capitalizeWords(const QString& text) {
    // Words are delimited by white space only, so "3 marca" keeps its digit
    // and "Marca" still gets its capital.
    QString out;
    out.reserve(text.size());
    bool wordStart = true;
    for (QChar c : text) {
        out += wordStart ? c.toUpper() : c.toLower();
        wordStart = c.isSpace();
    }
    return out;
}

// Both days are taken in the same zone, so "Dziś" changes at that zone's midnight.
QString dayTitle(const QDate& day, const QDateTime& now, const QTimeZone& zone) {
    const QDate today = now.toTimeZone(zone).date();
    if (day == today)
        return QStringLiteral("Dziś");
    if (day == today.addDays(-1))
        return QStringLiteral("Wczoraj");
    static const QLocale polish(QLocale::Polish, QLocale::Poland);
    return capitalizeWords(polish.toString(day, QStringLiteral("dddd, d MMMM")));
}

QString detailText(const DoneEntry& entry, const QTimeZone& zone) {
    QString text = entry.finished.toTimeZone(zone).toString(QStringLiteral("HH:mm"));
    if (entry.planned > 0)
        text += QStringLiteral(" · plan ") + clockText(entry.planned);
    return text;
}

// The count needs three Polish plural forms, but the streak only two: "dzień" for 1 and "dni" for
// any other number, 0 included.
std::array<Tile, 3> summaryTiles(const WinsSummary& s) {
    return {{
        {QString::number(s.count),
         plural(s.count, QStringLiteral("zwycięstwo"), QStringLiteral("zwycięstwa"),
                QStringLiteral("zwycięstw")),
         QStringLiteral("trophy.fill")},
        {clockText(s.total), QStringLiteral("w grze"), QStringLiteral("clock.fill")},
        {QString::number(s.streak),
         s.streak == 1 ? QStringLiteral("dzień z rzędu") : QStringLiteral("dni z rzędu"),
         QStringLiteral("flame.fill")},
    }};
}

} // namespace DoneListModel
