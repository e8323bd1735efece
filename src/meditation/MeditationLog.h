#pragma once

#include "meditation/MeditationSession.h"
#include "platform/JsonFile.h"
#include "platform/JsonRecordCache.h"

#include <QObject>
#include <QTimeZone>
#include <optional>
#include <vector>

class Clock;

// The saved meditations, "…/Orvolane/meditation.json": one array, oldest
// first, rewritten whole after every change. A file that exists but does not
// read or decode gives an empty log and is moved aside before the first
// write. Main thread only.
class MeditationLog : public QObject {
    Q_OBJECT
public:
    using LoadStatus = JsonStoreFile::LoadStatus;

    static QString defaultURL();

    // clock nullptr: the process-wide clock, looked up at each use.
    explicit MeditationLog(const QString& url = defaultURL(), Clock* clock = nullptr,
                           QObject* parent = nullptr);

    const QVector<MeditationSession>& sessions() const { return m_sessions; }
    const QString& url() const { return m_file.path(); }
    LoadStatus loadStatus() const { return m_file.status(); }
    const JsonStoreFile& file() const { return m_file; }

    void add(const MeditationSession& session);
    // Removes every session with that id; writes even when none had it.
    void remove(const QUuid& id);

    // All meditated seconds in minutes, halves away from zero.
    int totalMinutes() const;
    // Days in a row with a meditation, ending today, or yesterday while today
    // has none yet; days are the calendar days of the time zone.
    int streakDays() const;

    // The user's own local time unless a test sets a zone.
    void setTimeZone(const std::optional<QTimeZone>& zone) {
        m_zone = zone;
        m_days.reset();
    }

    static std::optional<QByteArray> encodeBytes(const QVector<MeditationSession>& sessions);

signals:
    void sessionsChanged();

private:
    void persist();
    void changed();
    QTimeZone zone() const;
    // The local calendar day of each session, as a day number, each once and
    // sorted; built when first needed after a change.
    const std::vector<qint64>& days() const;

    Clock* m_clock;
    JsonStoreFile m_file;
    QVector<MeditationSession> m_sessions;
    JsonRecordCache<MeditationSession> m_texts;
    std::optional<QTimeZone> m_zone;
    mutable std::optional<std::vector<qint64>> m_days;
};
