#include "meditation/MeditationSession.h"

#include "platform/JsonFile.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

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
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    MeditationSession s;
    QString id, date;
    if (!Json::readText(o, QLatin1StringView("id"), id) ||
        !Json::readText(o, QLatin1StringView("date"), date) ||
        !Json::readNumber(o, QLatin1StringView("seconds"), s.seconds) ||
        !Json::readNumber(o, QLatin1StringView("planned"), s.planned) ||
        !Json::readText(o, QLatin1StringView("sound"), s.sound) ||
        !Json::readText(o, QLatin1StringView("breath"), s.breath) ||
        !Json::readOptionalText(o, QLatin1StringView("mood"), s.mood) ||
        !Json::readOptionalText(o, QLatin1StringView("note"), s.note) ||
        !Json::readOptionalText(o, QLatin1StringView("voiceNote"), s.voiceNote))
        return std::nullopt;
    const auto uuid = Json::parseUuid(id);
    const auto when = Json::parseDate(date);
    if (!uuid || !when)
        return std::nullopt;
    s.id = *uuid;
    s.date = *when;
    return s;
}

size_t qHash(const MeditationSession& s, size_t seed) {
    return qHashMulti(seed, s.id, s.date, s.seconds, s.planned, s.sound, s.breath, s.mood.value_or(QString()),
                      s.note.value_or(QString()), s.voiceNote.value_or(QString()));
}

std::optional<QVector<MeditationSession>> decodeMeditationSessions(const QJsonValue& value) {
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
