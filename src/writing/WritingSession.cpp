/*
 * Turns writing sessions into stored JSON objects and back, and holds the tables behind page
 * formats and places. Writing puts out whatever the session holds. Reading is strict: one wrong
 * field fails its session, and one failed session fails the whole array. The raw names tie both
 * directions together, so changing one makes records already stored under it unreadable.
 */
#include "writing/WritingSession.h"

#include "platform/JsonFile.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

namespace PageFormats {

QString label(PageFormat format) {
    switch (format) {
    case PageFormat::a5:
        return QStringLiteral("A5");
    case PageFormat::a4:
        return QStringLiteral("A4");
    case PageFormat::norm:
        return QStringLiteral("Strona znorm.");
    }
    // Reached only by a value outside the enum. With no default case above, a compiler can warn
    // when a new format is left out.
    return {};
}

QString hint(PageFormat format) {
    switch (format) {
    case PageFormat::a5:
        return QStringLiteral("zeszyt · ok. 1500 znaków");
    case PageFormat::a4:
        return QStringLiteral("12 pt · ok. 3000 znaków");
    case PageFormat::norm:
        return QStringLiteral("1800 znaków ze spacjami");
    }
    return {};
}

double chars(PageFormat format) {
    switch (format) {
    case PageFormat::a5:
        return 1500;
    case PageFormat::a4:
        return 3000;
    case PageFormat::norm:
        return 1800;
    }
    // An unknown value counts like A4, so the result is never zero.
    return 3000;
}

QString raw(PageFormat format) {
    switch (format) {
    case PageFormat::a5:
        return QStringLiteral("a5");
    case PageFormat::a4:
        return QStringLiteral("a4");
    case PageFormat::norm:
        return QStringLiteral("norm");
    }
    return {};
}

// Searches through raw() instead of keeping a second table, so the two directions can't drift
// apart. The match is exact: "a4" is found, "A4" is not. A format missing from allCases could be
// written but not read back.
std::optional<PageFormat> fromRaw(const QString& raw) {
    for (PageFormat f : allCases)
        if (PageFormats::raw(f) == raw)
            return f;
    return std::nullopt;
}

} // namespace PageFormats

namespace WritingPlaces {

QString raw(WritingPlace place) {
    return place == WritingPlace::paper ? QStringLiteral("paper") : QStringLiteral("app");
}

std::optional<WritingPlace> fromRaw(const QString& raw) {
    if (raw == QLatin1String("app"))
        return WritingPlace::app;
    if (raw == QLatin1String("paper"))
        return WritingPlace::paper;
    return std::nullopt;
}

} // namespace WritingPlaces

void WritingSession::write(Json::Writer& w) const {
    w.beginObject();
    // A double holds whole numbers exactly up to 2^53, the same bound that count() accepts on
    // reading.
    w.field(QLatin1StringView("chars"), double(chars));
    w.field(QLatin1StringView("date"), date);
    // An empty optional leaves its key out instead of writing null; optionalText() reads that back
    // as empty.
    if (file)
        w.field(QLatin1StringView("file"), *file);
    w.field(QLatin1StringView("format"), PageFormats::raw(format));
    w.field(QLatin1StringView("id"), id);
    if (note)
        w.field(QLatin1StringView("note"), *note);
    w.field(QLatin1StringView("pages"), pages);
    w.field(QLatin1StringView("place"), WritingPlaces::raw(place));
    w.field(QLatin1StringView("seconds"), seconds);
    w.field(QLatin1StringView("streak"), streak);
    w.field(QLatin1StringView("stream"), stream);
    w.field(QLatin1StringView("title"), title);
    if (voiceNote)
        w.field(QLatin1StringView("voiceNote"), *voiceNote);
    w.field(QLatin1StringView("words"), double(words));
    w.endObject();
}

namespace {

bool number(const QJsonObject& o, QLatin1StringView key, double& out) {
    const QJsonValue v = o.value(key);
    if (!v.isDouble())
        return false;
    out = v.toDouble();
    // On a non-finite number out is already overwritten, so callers must drop it when this fails.
    return std::isfinite(out);
}

// A JSON integer: a whole number that a count can hold.
bool count(const QJsonObject& o, QLatin1StringView key, qint64& out) {
    double d = 0;
    // 12.0 passes; 12.5 fails because trunc gives 12. The size check has to come before the cast
    // below, as converting a double outside the range of qint64 is undefined.
    if (!number(o, key, d) || std::trunc(d) != d || std::fabs(d) > 9007199254740992.0)
        return false;
    out = qint64(d);
    return true;
}

bool text(const QJsonObject& o, QLatin1StringView key, QString& out) {
    // The type is checked first because toString() turns a number into an empty string without
    // complaint. An empty string in the file is accepted.
    const QJsonValue v = o.value(key);
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

// Absent and null both mean absent; any other non-text fails.
bool optionalText(const QJsonObject& o, QLatin1StringView key, std::optional<QString>& out) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) {
        out.reset();
        return true;
    }
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

} // namespace

std::optional<WritingSession> WritingSession::decode(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    WritingSession s;
    QString id, date, place, format;
    // Kept as a value until its type is checked below, since toBool() gives false for anything
    // that isn't a boolean.
    const QJsonValue stream = o.value(QLatin1StringView("stream"));
    if (!text(o, QLatin1StringView("id"), id) || !text(o, QLatin1StringView("date"), date) ||
        !text(o, QLatin1StringView("title"), s.title) || !stream.isBool() ||
        !text(o, QLatin1StringView("place"), place) || !text(o, QLatin1StringView("format"), format) ||
        !number(o, QLatin1StringView("seconds"), s.seconds) ||
        !count(o, QLatin1StringView("words"), s.words) || !count(o, QLatin1StringView("chars"), s.chars) ||
        !number(o, QLatin1StringView("pages"), s.pages) || !number(o, QLatin1StringView("streak"), s.streak))
        return std::nullopt;
    // The types are right by now; this second pass checks the meaning of the strings. All four are
    // parsed before any is dereferenced.
    const auto uuid = Json::parseUuid(id);
    const auto when = Json::parseDate(date);
    const auto where = WritingPlaces::fromRaw(place);
    const auto fmt = PageFormats::fromRaw(format);
    if (!uuid || !when || !where || !fmt)
        return std::nullopt;
    s.id = *uuid;
    s.date = *when;
    s.stream = stream.toBool();
    s.place = *where;
    s.format = *fmt;
    if (!optionalText(o, QLatin1StringView("file"), s.file) ||
        !optionalText(o, QLatin1StringView("note"), s.note) ||
        !optionalText(o, QLatin1StringView("voiceNote"), s.voiceNote))
        return std::nullopt;
    return s;
}

// An empty array gives an empty list, which is a success and differs from nullopt.
std::optional<QVector<WritingSession>> decodeWritingSessions(const QJsonValue& value) {
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QVector<WritingSession> out;
    out.reserve(array.size());
    for (const QJsonValue& item : array) {
        auto s = WritingSession::decode(item);
        if (!s)
            return std::nullopt;
        out.push_back(std::move(*s));
    }
    return out;
}
