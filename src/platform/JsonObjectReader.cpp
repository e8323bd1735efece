/*
 * Pulls typed fields out of one JSON object and remembers in m_ok whether one was wrong. The
 * getters go through present, which gives nothing once m_ok is false, and no read sets it back to
 * true. Except for number, the required getters call their optional twin and then treat an absent
 * value as an error as well.
 */
#include "platform/JsonObjectReader.h"

#include "platform/JsonFile.h"

#include <cmath>
#include <limits>

std::optional<QJsonValue> JsonObjectReader::present(QLatin1StringView key) {
    if (!m_ok)
        return std::nullopt;
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return v;
}

std::optional<qint64> JsonObjectReader::wholeNumber(const QJsonValue& v) {
    if (!v.isDouble())
        return std::nullopt;
    // Integers that fit are kept exactly; a double only when it has no fraction.
    const qint64 exact = v.toInteger(std::numeric_limits<qint64>::min());
    // exact is the lowest 64-bit value both when the number does not fit and when that very value
    // is stored; comparing d with it below tells the two apart. 2.5 gives nothing, 1e30 becomes
    // the highest value and -1e30 the lowest.
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::trunc(d))
        return std::nullopt;
    if (exact != std::numeric_limits<qint64>::min() || d == double(exact))
        return exact;
    // Written as a double beyond the range (a huge page count): clamp rather
    // than lose the whole record.
    return d > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

QString JsonObjectReader::text(QLatin1StringView key) {
    auto v = optionalText(key);
    // Also covers an absent key, which optionalText lets pass without an error.
    if (!v)
        m_ok = false;
    return v.value_or(QString());
}

std::optional<QString> JsonObjectReader::optionalText(QLatin1StringView key) {
    const auto v = present(key);
    if (!v)
        return std::nullopt;
    if (!v->isString()) {
        m_ok = false;
        return std::nullopt;
    }
    return v->toString();
}

qint64 JsonObjectReader::integer(QLatin1StringView key) {
    auto v = optionalInteger(key);
    if (!v)
        m_ok = false;
    return v.value_or(0);
}

std::optional<qint64> JsonObjectReader::optionalInteger(QLatin1StringView key) {
    const auto v = present(key);
    if (!v)
        return std::nullopt;
    auto n = wholeNumber(*v);
    // The key is there but holds no whole number, so even the optional read fails the record.
    if (!n)
        m_ok = false;
    return n;
}

double JsonObjectReader::number(QLatin1StringView key) {
    const auto v = present(key);
    if (!v || !v->isDouble() || !std::isfinite(v->toDouble())) {
        m_ok = false;
        return 0;
    }
    return v->toDouble();
}

QDateTime JsonObjectReader::date(QLatin1StringView key) {
    auto v = optionalDate(key);
    if (!v)
        m_ok = false;
    return v.value_or(QDateTime());
}

std::optional<QDateTime> JsonObjectReader::optionalDate(QLatin1StringView key) {
    const auto v = present(key);
    if (!v)
        return std::nullopt;
    // A wrong type or another date form clears m_ok although the key is optional; only absent or
    // null passes.
    auto d = v->isString() ? Json::parseDate(v->toString()) : std::nullopt;
    if (!d)
        m_ok = false;
    return d;
}

QUuid JsonObjectReader::uuid(QLatin1StringView key) {
    auto v = optionalUuid(key);
    if (!v)
        m_ok = false;
    return v.value_or(QUuid());
}

std::optional<QUuid> JsonObjectReader::optionalUuid(QLatin1StringView key) {
    const auto v = present(key);
    if (!v)
        return std::nullopt;
    auto id = v->isString() ? Json::parseUuid(v->toString()) : std::nullopt;
    if (!id)
        m_ok = false;
    return id;
}
