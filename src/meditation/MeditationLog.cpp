#include "meditation/MeditationLog.h"

#include "platform/Clock.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>

namespace {

void writeSession(Json::Writer& w, const MeditationSession& s) {
    s.write(w);
}

} // namespace

QString MeditationLog::defaultURL() {
    return Paths::join(Paths::appSupport(), QStringLiteral("meditation.json"));
}

MeditationLog::MeditationLog(const QString& url, Clock* clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_file(url)
    , m_texts(&writeSession) {
    const auto value = m_file.load();
    if (!value)
        return;
    auto decoded = decodeMeditationSessions(*value);
    if (!decoded) {
        m_file.markUndecodable();
        return;
    }
    m_sessions = std::move(*decoded);
    m_file.markLoaded();
    m_texts.prime(m_sessions);
}

void MeditationLog::add(const MeditationSession& session) {
    m_sessions.push_back(session);
    changed();
}

void MeditationLog::remove(const QUuid& id) {
    m_sessions.removeIf([&](const MeditationSession& s) { return s.id == id; });
    m_texts.forget(id);
    changed();
}

void MeditationLog::changed() {
    m_days.reset();
    persist();
    emit sessionsChanged();
}

int MeditationLog::totalMinutes() const {
    double seconds = 0;
    for (const MeditationSession& s : m_sessions)
        seconds += s.seconds;
    return int(std::round(seconds / 60));
}

QTimeZone MeditationLog::zone() const {
    return m_zone ? *m_zone : QTimeZone::systemTimeZone();
}

namespace {

constexpr qint64 msPerDay = 86400000;

qint64 dayNumber(qint64 utcMs, int offsetSeconds) {
    const qint64 local = utcMs + qint64(offsetSeconds) * 1000;
    return local >= 0 ? local / msPerDay : -((-local + msPerDay - 1) / msPerDay);
}

} // namespace

// A session's day is that of its local time: the instant plus the zone's
// offset then. Offsets change only at the zone's transitions, so one walk over
// the sorted instants beside the transitions places every session.
const std::vector<qint64>& MeditationLog::days() const {
    if (m_days)
        return *m_days;
    std::vector<qint64> instants;
    instants.reserve(size_t(m_sessions.size()));
    for (const MeditationSession& s : m_sessions)
        instants.push_back(s.date.toMSecsSinceEpoch());
    std::sort(instants.begin(), instants.end());
    std::vector<qint64> days;
    days.reserve(instants.size());
    if (!instants.empty()) {
        const QTimeZone z = zone();
        if (!z.isValid()) {
            // No zone data: the local time of each instant, slowly.
            for (const qint64 at : instants) {
                const qint64 day = dayNumber(at, QDateTime::fromMSecsSinceEpoch(at).offsetFromUtc());
                if (days.empty() || days.back() != day)
                    days.push_back(day);
            }
            std::sort(days.begin(), days.end());
            days.erase(std::unique(days.begin(), days.end()), days.end());
            m_days = std::move(days);
            return *m_days;
        }
        const QDateTime first = QDateTime::fromMSecsSinceEpoch(instants.front(), Qt::UTC);
        const QDateTime last = QDateTime::fromMSecsSinceEpoch(instants.back(), Qt::UTC);
        int offset = z.offsetFromUtc(first);
        const QTimeZone::OffsetDataList changes =
            z.hasTransitions() ? z.transitions(first, last) : QTimeZone::OffsetDataList();
        qsizetype next = 0;
        for (const qint64 at : instants) {
            while (next < changes.size() && changes.at(next).atUtc.toMSecsSinceEpoch() <= at)
                offset = changes.at(next++).offsetFromUtc;
            const qint64 day = dayNumber(at, offset);
            if (days.empty() || days.back() != day)
                days.push_back(day);
        }
    }
    // A transition at midnight can step local time back into the day before.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    m_days = std::move(days);
    return *m_days;
}

int MeditationLog::streakDays() const {
    const std::vector<qint64>& have = days();
    if (have.empty())
        return 0;
    const QDateTime now = (m_clock ? *m_clock : Clock::current()).now();
    const QTimeZone z = zone();
    qint64 day = dayNumber(now.toMSecsSinceEpoch(),
                           z.isValid() ? z.offsetFromUtc(now) : now.toLocalTime().offsetFromUtc());
    auto on = [&](qint64 d) { return std::binary_search(have.begin(), have.end(), d); };
    // A streak that reaches yesterday still counts until today ends.
    if (!on(day))
        --day;
    // Days before today lie below it in the sorted list: walk down from there.
    auto it = std::upper_bound(have.begin(), have.end(), day);
    int count = 0;
    while (it != have.begin() && *(it - 1) == day) {
        ++count;
        --day;
        --it;
    }
    return count;
}

std::optional<QByteArray> MeditationLog::encodeBytes(const QVector<MeditationSession>& sessions) {
    return encodeRecords(sessions);
}

void MeditationLog::persist() {
    // A failed write keeps the change in memory; the next write carries it.
    if (const auto bytes = m_texts.arrayBytes(m_sessions))
        m_file.writeBytes(*bytes);
}
