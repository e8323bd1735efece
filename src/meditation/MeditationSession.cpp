/*
 * Converts meditation records to and from their stored JSON and hashes them. write() and decode()
 * must agree on key names and on which keys are optional, and decodeMeditationSessions() applies
 * decode() to each array element.
 */
#include "meditation/MeditationSession.h"

#include "platform/JsonFile.h"
#include "platform/JsonObjectReader.h"

#include <QJsonArray>
#include <QJsonObject>

// The calls are in alphabetical order, so a new key belongs at its sorted place.
void MeditationSession::write(Json::Writer& w) const {
    w.beginObject();
    w.field(QLatin1StringView("breath"), breath);
    w.field(QLatin1StringView("date"), date);
    w.field(QLatin1StringView("id"), id);
    if (mood)
        w.field(QLatin1StringView("mood"), *mood);
    if (note)
        w.field(QLatin1StringView("note"), *note);
    w.field(QLatin1StringView("planned"), planned);
    w.field(QLatin1StringView("seconds"), seconds);
    w.field(QLatin1StringView("sound"), sound);
    if (voiceNote)
        w.field(QLatin1StringView("voiceNote"), *voiceNote);
    w.endObject();
}

std::optional<MeditationSession> MeditationSession::decode(const QJsonValue& value) {
    JsonObjectReader r(value);
    MeditationSession s;
    s.id = r.uuid(QLatin1StringView("id"));
    s.date = r.date(QLatin1StringView("date"));
    s.seconds = r.number(QLatin1StringView("seconds"));
    s.planned = r.number(QLatin1StringView("planned"));
    s.sound = r.text(QLatin1StringView("sound"));
    s.breath = r.text(QLatin1StringView("breath"));
    s.mood = r.optionalText(QLatin1StringView("mood"));
    s.note = r.optionalText(QLatin1StringView("note"));
    s.voiceNote = r.optionalText(QLatin1StringView("voiceNote"));
    // Reading errors are checked once, after all the fields, so a partly filled record never gets
    // out.
    if (!r.ok())
        return std::nullopt;
    return s;
}

// An absent optional hashes like an empty text. That collision is harmless, as operator== still
// tells the two apart.
size_t qHash(const MeditationSession& s, size_t seed) {
    return qHashMulti(seed, s.id, s.date, s.seconds, s.planned, s.sound, s.breath, s.mood.value_or(QString()),
                      s.note.value_or(QString()), s.voiceNote.value_or(QString()));
}

std::optional<QVector<MeditationSession>> decodeMeditationSessions(const QJsonValue& value) {
    // Anything but an array gives nullopt, while an empty array gives an empty list.
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QVector<MeditationSession> out;
    out.reserve(array.size());
    for (const QJsonValue& item : array) {
        auto s = MeditationSession::decode(item);
        if (!s)
            return std::nullopt;
        out.push_back(std::move(*s));
    }
    return out;
}
