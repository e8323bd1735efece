#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <limits>

// The calendar day of many moments in one time zone. Asking the zone for
// each moment is slow; the offset holds from one transition to the next, so
// it is asked again only when a moment falls outside the last interval.
class ZoneDays {
public:
    explicit ZoneDays(QTimeZone zone)
        : m_zone(std::move(zone)) {}

    QDate day(const QDateTime& when) {
        const qint64 s = when.toSecsSinceEpoch();
        if (s < m_from || s >= m_to)
            learn(when);
        const qint64 local = s + m_offset;
        const qint64 days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
        return QDate::fromJulianDay(days + 2440588); // 1970-01-01
    }

private:
    void learn(const QDateTime& when) {
        const QDateTime utc = when.toUTC();
        m_offset = m_zone.offsetFromUtc(utc);
        const auto before = m_zone.previousTransition(utc.addSecs(1));
        const auto after = m_zone.nextTransition(utc);
        m_from =
            before.atUtc.isValid() ? before.atUtc.toSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        m_to = after.atUtc.isValid() ? after.atUtc.toSecsSinceEpoch() : std::numeric_limits<qint64>::max();
        // A zone that reports no transitions around a moment it cannot place: ask every time.
        if (m_from > utc.toSecsSinceEpoch() || m_to <= utc.toSecsSinceEpoch())
            m_from = m_to = 0;
    }

    QTimeZone m_zone;
    qint64 m_from = 1;
    qint64 m_to = 0;
    int m_offset = 0;
};
