#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <QVector>
#include <optional>

namespace Json {
class Writer;
}

// One saved meditation: a record of "meditation.json".
struct MeditationSession {
    QUuid id = QUuid::createUuid();
    // When the meditation ended.
    QDateTime date;
    // Meditated seconds with their fraction; pauses and the preparation excluded.
    double seconds = 0;
    // Planned seconds: whole minutes times 60.
    double planned = 0;
    // Display names: the sound ("Cisza" for silence) and the breathing pattern.
    QString sound;
    QString breath;
    std::optional<QString> mood;
    std::optional<QString> note;
    // A file name inside the voice-note folder.
    std::optional<QString> voiceNote;

    bool operator==(const MeditationSession&) const = default;

    // The stored object: keys sorted, optional ones only when present.
    void write(Json::Writer& writer) const;
    // The six required keys with their types, an upper- or lower-case UUID and
    // a date in the stored form; optional keys missing or null are absent.
    static std::optional<MeditationSession> decode(const QJsonValue& value);
};

size_t qHash(const MeditationSession& session, size_t seed = 0);

// The stored array, oldest first; any record that does not decode fails the whole.
std::optional<QVector<MeditationSession>> decodeMeditationSessions(const QJsonValue& value);
