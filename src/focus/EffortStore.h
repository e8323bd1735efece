#pragma once

#include "kit/DevaVocabulary.h"
#include "kit/TextTime.h"
#include "platform/JsonFile.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QVector>
#include <optional>
#include <string>

// One stopped attempt at a task.
struct Effort {
    QDateTime date; // when it was stopped; whole seconds only once it went through the file
    double seconds = 0;
    std::optional<QString> kind; // a TimerKind's raw value; absent only in old files
    std::optional<qint64> steps; // steps attempts only

    bool isRace() const { return !kind || *kind == QLatin1String("race"); }
    friend bool operator==(const Effort&, const Effort&) = default;
};

// The attempts at one task, oldest first, under the name of its first attempt.
struct TaskSegment {
    QString name;
    QVector<Effort> efforts;

    QVector<Effort> races() const;
    qsizetype raceCount() const;
    std::optional<double> best() const;
    std::optional<QDateTime> lastDate() const;
    std::optional<double> average() const;

    friend bool operator==(const TaskSegment&, const TaskSegment&) = default;
};

// What recording one attempt gave.
struct EffortOutcome {
    double seconds = 0;
    qint64 rank = 1;
    qint64 count = 1;
    std::optional<double> previousBest;

    bool isRecord() const { return rank == 1; }
    bool isFirst() const { return count == 1; }
    friend bool operator==(const EffortOutcome&, const EffortOutcome&) = default;
};

size_t qHash(const Effort& e, size_t seed = 0);
size_t qHash(const TaskSegment& s, size_t seed = 0);
size_t qHash(const EffortOutcome& o, size_t seed = 0);

// The focus timer's attempts per task, kept in one JSON file that is written
// whole after every change. Tasks sit under the identity key of their name.
// Main thread only.
class EffortStore : public QObject {
    Q_OBJECT
public:
    using Segments = QMap<QString, TaskSegment>;
    using LoadStatus = JsonStoreFile::LoadStatus;

    // "…/Orvolane/efforts.json".
    static QString defaultURL();
    static QString key(const QString& name) { return EffortKey::key(name); }

    explicit EffortStore(const QString& url = defaultURL(), QObject* parent = nullptr);

    const Segments& segments() const { return m_segments; }
    const QString& url() const { return m_file.path(); }
    LoadStatus loadStatus() const { return m_file.status(); }
    const JsonStoreFile& file() const { return m_file; }
    // Tests fix the stamp of a damaged file's copy.
    JsonStoreFile& file() { return m_file; }

    // The task stored under the name's key, or nothing.
    const TaskSegment* segment(const QString& name) const;
    // Every task, the most recently attempted first.
    QVector<TaskSegment> recent() const;

    EffortOutcome record(const QString& name, double seconds, const QDateTime& date, TimerKind kind,
                         std::optional<qint64> steps = std::nullopt);
    EffortOutcome record(const QString& name, double seconds, TimerKind kind,
                         std::optional<qint64> steps = std::nullopt);
    void removeEffort(const QString& name, const QDateTime& date);

    // Seconds of zone attempts on the moment's calendar day in the zone.
    double zoneToday(const QDateTime& moment, const QTimeZone& zone) const;
    double zoneToday(const QDateTime& moment) const { return zoneToday(moment, QTimeZone::systemTimeZone()); }
    double zoneToday() const;

    // Forgets every task and deletes the file; writes nothing.
    void clear();

    // The file layout, shared with the tests (EffortReader reads it).
    static std::optional<QByteArray> encode(const Segments& segments);

signals:
    void segmentsChanged();

private:
    void save();
    // The task as it stands inside the top-level object; nothing when a
    // number cannot be written.
    std::optional<std::string> encodedMember(const QString& key, const TaskSegment& segment);

    JsonStoreFile m_file;
    Segments m_segments;
    // The last written text of each task, by key: a change rewrites only its task's text.
    QHash<QString, std::pair<TaskSegment, std::string>> m_encoded;
};
