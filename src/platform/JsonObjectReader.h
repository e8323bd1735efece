#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>
#include <QUuid>
#include <optional>

// Reads the fields of one stored record strictly: a required key must be
// there with the right JSON type, an optional one may be absent or null. The
// first wrong field clears ok() and every later read gives an empty value, so
// a decoder reads all its fields and checks once.
class JsonObjectReader {
public:
    explicit JsonObjectReader(const QJsonObject& object)
        : m_object(object) {}
    // A value that is not an object fails at once.
    explicit JsonObjectReader(const QJsonValue& value)
        : m_object(value.toObject())
        , m_ok(value.isObject()) {}

    bool ok() const { return m_ok; }

    QString text(QLatin1StringView key);
    std::optional<QString> optionalText(QLatin1StringView key);
    // A whole number; values beyond the 64-bit range are clamped to it.
    qint64 integer(QLatin1StringView key);
    std::optional<qint64> optionalInteger(QLatin1StringView key);
    // A finite number.
    double number(QLatin1StringView key);
    // ISO-8601 UTC with whole seconds and a trailing Z, as the stores write it.
    QDateTime date(QLatin1StringView key);
    std::optional<QDateTime> optionalDate(QLatin1StringView key);
    QUuid uuid(QLatin1StringView key);
    std::optional<QUuid> optionalUuid(QLatin1StringView key);

private:
    // The value of key, or nothing when it is absent or null.
    std::optional<QJsonValue> present(QLatin1StringView key);
    static std::optional<qint64> wholeNumber(const QJsonValue& v);

    QJsonObject m_object;
    bool m_ok = true;
};
