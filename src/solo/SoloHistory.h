#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

class Clock;
class Defaults;

// One task's solo record.
struct SoloRecord {
    // The name as first typed, trimmed.
    QString name;
    double best = 0;
    double last = 0;
    int count = 0;
    std::optional<QString> rule;
    // A file name inside VoiceNote::folder().
    std::optional<QString> voiceNote;

    bool operator==(const SoloRecord&) const = default;
};

size_t qHash(const SoloRecord& record, size_t seed = 0);

// The records per task, kept as one compact JSON value in the user defaults
// and rewritten whole after every change. Tasks are keyed by EffortKey::key
// of their names. Main thread only.
class SoloHistory : public QObject {
    Q_OBJECT
public:
    using Records = QMap<QString, SoloRecord>;

    // Loads the records under key; creating the store writes nothing.
    SoloHistory(Defaults& defaults, const QString& key, Clock* clock = nullptr, QObject* parent = nullptr);

    const QString& key() const { return m_key; }
    const Records& records() const { return m_records; }
    std::optional<SoloRecord> record(const QString& name) const;

    // One more attempt; returns the record as it stood before, none for a first one.
    std::optional<SoloRecord> add(const QString& name, double seconds);
    void setRule(const QString& name, const QString& text);
    void setNotes(const QString& name, const QString& text, const std::optional<QString>& voice);
    void restore(const QString& name, const std::optional<SoloRecord>& record);
    // By the key as stored; deletes the record's voice-note file when its
    // name stays inside the voice-notes folder.
    void remove(const QString& key);
    void clear();

    // Where an undecodable value was kept, once the first change moved it aside.
    QString damagedCopy() const { return m_damagedCopy; }

    // The stored form: a compact JSON object of task keys to records, read in
    // any order; empty when a number cannot be written.
    static QByteArray encode(const Records& records);
    static std::optional<Records> decode(const QByteArray& bytes);

signals:
    void recordsChanged();

private:
    void save();
    void keepDamagedAside();

    Defaults& m_defaults;
    QString m_key;
    Clock* m_clock;
    Records m_records;
    // A value that did not decode, kept aside before the first write.
    std::optional<QVariant> m_damaged;
    QString m_damagedCopy;
};

// The outcome of one finished run, as the result screen shows it.
struct SoloResult {
    QString task;
    double worked = 0;
    double planned = 0;
    std::optional<SoloRecord> previous;
    double agent = 0;

    double overtime() const;
    bool isRecord() const;
    // 90 % of the better of this run and the old best, in whole minutes, at least one.
    double target() const;
    // "early", "onTime" or "over".
    QString pace() const;

    // The beat target of a best time: 90 % in whole minutes, at least 60 s.
    static double targetFor(double seconds);
};
