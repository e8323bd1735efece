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
    m_instants.reset();
    persist();
    emit sessionsChanged();
}

int MeditationLog::totalMinutes() const {
    double seconds = 0;
    for (const MeditationSession& s : m_sessions)
        seconds += s.seconds;
    return int(std::round(seconds / 60));
}

QDateTime MeditationLog::startOfDay(const QDate& day) const {
    return m_zone ? day.startOfDay(*m_zone) : day.startOfDay(Qt::LocalTime);
}

bool MeditationLog::hasSessionOn(const QDate& day) const {
    if (!m_instants) {
        std::vector<qint64> instants;
        instants.reserve(size_t(m_sessions.size()));
        for (const MeditationSession& s : m_sessions)
            instants.push_back(s.date.toMSecsSinceEpoch());
        std::sort(instants.begin(), instants.end());
        m_instants = std::move(instants);
    }
    const qint64 from = startOfDay(day).toMSecsSinceEpoch();
    const qint64 to = startOfDay(day.addDays(1)).toMSecsSinceEpoch();
    const auto it = std::lower_bound(m_instants->begin(), m_instants->end(), from);
    return it != m_instants->end() && *it < to;
}

int MeditationLog::streakDays() const {
    if (m_sessions.isEmpty())
        return 0;
    const QDateTime now = (m_clock ? *m_clock : Clock::current()).now();
    QDate day = m_zone ? now.toTimeZone(*m_zone).date() : now.toLocalTime().date();
    // A streak that reaches yesterday still counts until today ends.
    if (!hasSessionOn(day))
        day = day.addDays(-1);
    int count = 0;
    while (hasSessionOn(day)) {
        ++count;
        day = day.addDays(-1);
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
