#include "platform/JsonFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <charconv>
#include <cmath>

namespace Json {

namespace {

void writeString(QByteArray& out, const QString& s)
{
    out += '"';
    const QByteArray utf8 = s.toUtf8();
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (u < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", u);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

bool writeNumber(QByteArray& out, double d)
{
    if (!std::isfinite(d))
        return false;
    if (d == 0) {
        out += '0';
        return true;
    }
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, res.ptr - buf);
    return true;
}

bool writeValue(QByteArray& out, const QJsonValue& v, int level, bool pretty)
{
    const auto newline = [&](int l) {
        if (!pretty)
            return;
        out += '\n';
        out.append(QByteArray(2 * l, ' '));
    };
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        return true;
    case QJsonValue::Bool:
        out += v.toBool() ? "true" : "false";
        return true;
    case QJsonValue::Double:
        if (v.isDouble() && v.toDouble() == static_cast<double>(v.toInteger()) && std::abs(v.toDouble()) < 9.0e15) {
            out += QByteArray::number(v.toInteger());
            return true;
        }
        return writeNumber(out, v.toDouble());
    case QJsonValue::String:
        writeString(out, v.toString());
        return true;
    case QJsonValue::Array: {
        const QJsonArray a = v.toArray();
        out += '[';
        if (a.isEmpty()) {
            out += ']';
            return true;
        }
        bool first = true;
        for (const QJsonValue& item : a) {
            if (!first)
                out += ',';
            first = false;
            newline(level + 1);
            if (!writeValue(out, item, level + 1, pretty))
                return false;
        }
        newline(level);
        out += ']';
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject o = v.toObject();
        out += '{';
        if (o.isEmpty()) {
            out += '}';
            return true;
        }
        bool first = true;
        // QJsonObject iterates its keys in sorted order.
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            newline(level + 1);
            writeString(out, it.key());
            out += pretty ? " : " : ":";
            if (!writeValue(out, it.value(), level + 1, pretty))
                return false;
        }
        newline(level);
        out += '}';
        return true;
    }
    }
    return false;
}

} // namespace

std::optional<QByteArray> write(const QJsonValue& value)
{
    QByteArray out;
    if (!writeValue(out, value, 0, true))
        return std::nullopt;
    return out;
}

std::optional<QByteArray> writeCompact(const QJsonValue& value)
{
    QByteArray out;
    if (!writeValue(out, value, 0, false))
        return std::nullopt;
    return out;
}

std::optional<QJsonValue> parse(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || doc.isNull())
        return std::nullopt;
    if (doc.isArray())
        return QJsonValue(doc.array());
    return QJsonValue(doc.object());
}

QString dateText(const QDateTime& when)
{
    const QDateTime utc = when.toUTC();
    return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> parseDate(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})Z$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

std::optional<QUuid> parseUuid(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace Json

JsonStoreFile::JsonStoreFile(QString path)
    : m_path(std::move(path))
{
}

std::optional<QJsonValue> JsonStoreFile::load()
{
    QFile file(m_path);
    if (!file.exists()) {
        m_status = LoadStatus::Missing;
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_status = LoadStatus::Unreadable;
        m_damagedPending = true;
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_status = LoadStatus::Unreadable;
        m_damagedPending = true;
        return std::nullopt;
    }
    auto value = Json::parse(data);
    if (!value) {
        markUndecodable();
        return std::nullopt;
    }
    return value;
}

void JsonStoreFile::markUndecodable()
{
    m_status = LoadStatus::Undecodable;
    m_damagedPending = true;
}

void JsonStoreFile::moveDamagedAside()
{
    if (!m_damagedPending)
        return;
    if (!QFileInfo::exists(m_path)) {
        m_damagedPending = false;
        return;
    }
    const QDateTime when = (m_stamp.isValid() ? m_stamp : QDateTime::currentDateTimeUtc()).toUTC();
    const QString base = m_path + QStringLiteral(".damaged-") + when.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QStringLiteral("-%1").arg(n);
    if (QFile::rename(m_path, target)) {
        m_damagedCopy = target;
        m_damagedPending = false;
    }
}

bool JsonStoreFile::writeBytes(const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    moveDamagedAside();
    if (m_damagedPending)
        return false; // never write over a damaged file we could not keep
    return Json::writeFileAtomically(m_path, bytes);
}

bool JsonStoreFile::write(const QJsonValue& value)
{
    const auto bytes = Json::write(value);
    if (!bytes)
        return false;
    return writeBytes(*bytes);
}
