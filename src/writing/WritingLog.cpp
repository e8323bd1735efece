/*
 * Holds the writing sessions in memory and mirrors them to a JSON file. The constructor loads the
 * file once; after that the vector is what lookups read. A change goes through the vector first,
 * then to disk, and then out as a signal, so listeners that read the log again see the new state.
 */
#include "writing/WritingLog.h"

#include "platform/Paths.h"

#include <QSet>
#include <QTimer>

namespace {

void writeSession(Json::Writer& w, const WritingSession& s) {
    s.write(w);
}

} // namespace

QString WritingLog::defaultURL() {
    return Paths::join(Paths::appSupport(), QStringLiteral("writing-sessions.json"));
}

WritingLog::WritingLog(const QString& url, QObject* parent)
    : QObject(parent)
    , m_file(url)
    , m_texts(&writeSession) {
    const auto bytes = m_file.loadBytes();
    if (!bytes)
        return;
    auto decoded = decodeWritingBytes(*bytes);
    if (!decoded) {
        m_file.markUndecodable();
        return;
    }
    m_sessions = std::move(*decoded);
    m_file.markLoaded();
    // Ready the records' texts once the program is up, as the wins log does,
    // so that even the first change is quick; until then a change prepares them.
    QTimer::singleShot(1000, this, [this] { m_texts.prime(m_sessions); });
}

// The pointer leads into the vector and may dangle after the next add or remove. Copy the record
// before changing it and hand the copy to update.
const WritingSession* WritingLog::find(const QUuid& id) const {
    for (const WritingSession& s : m_sessions)
        if (s.id == id)
            return &s;
    return nullptr;
}

void WritingLog::add(const WritingSession& session) {
    m_sessions.push_back(session);
    persist();
    emit sessionsChanged();
}

void WritingLog::remove(const QUuid& id) {
    m_sessions.removeIf([&](const WritingSession& s) { return s.id == id; });
    // The cached text goes with the record, before the array is written again.
    m_texts.forget(id);
    persist();
    emit sessionsChanged();
}

void WritingLog::update(const WritingSession& session) {
    for (WritingSession& s : m_sessions)
        if (s.id == session.id) {
            s = session;
            persist();
            emit sessionsChanged();
            // Leaving right after the signal matters: a listener may have changed the vector this
            // loop walks.
            return;
        }
}

// A finished session is already in the log when its result is judged, so except keeps it from
// being compared with itself.
QVector<WritingSession> WritingLog::previous(const QString& title, WritingPlace place,
                                             const std::optional<QUuid>& except) const {
    const QString key = title.toLower();
    QVector<WritingSession> out;
    for (const WritingSession& s : m_sessions)
        if (s.place == place && (!except || s.id != *except) && s.title.toLower() == key)
            out.push_back(s);
    return out;
}

QStringList WritingLog::projects() const {
    QStringList out;
    QSet<QString> seen;
    // Walking backwards makes the newest spelling the first one seen: stored "Esej", "list",
    // "esej" gives "esej", "list". Streams are skipped because their title is not a project name.
    for (auto it = m_sessions.crbegin(); it != m_sessions.crend(); ++it) {
        if (it->stream)
            continue;
        const QString key = it->title.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.push_back(it->title);
    }
    return out;
}

std::optional<QByteArray> WritingLog::encodeBytes(const QVector<WritingSession>& sessions) {
    return encodeRecords(sessions);
}

void WritingLog::persist() {
    // A failed write keeps the change in memory; the next write carries it.
    if (const auto bytes = m_texts.arrayBytes(m_sessions))
        m_file.writeBytes(*bytes);
}
