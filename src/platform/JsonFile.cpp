/*
 * Turns JSON values, dates and UUIDs into the stored text layout and reads them back. write and
 * writeCompact build the text of a finished QJsonValue by recursion, while Writer puts out the
 * layout piece by piece; both use the same string, number and indentation helpers, so a change to
 * one of those changes both. Writer relies on its caller to follow each key with one value and to
 * pair its opens and closes. JsonStoreFile joins parse and write to a StoreFile, which does the
 * work on the disk.
 */
#include "platform/JsonFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <charconv>
#include <cmath>

namespace Json {

namespace {

// Starts a new line and pads it with two blanks per level, so level 2 gives a line break and four
// blanks. Deeper levels than the constant covers are filled in several chunks.
void indent(std::string& out, qsizetype level) {
    static const char spaces[] = "                                                                ";
    qsizetype n = 2 * level;
    out += '\n';
    while (n > 0) {
        const qsizetype chunk = std::min<qsizetype>(n, sizeof spaces - 1);
        out.append(spaces, chunk);
        n -= chunk;
    }
}

// Bytes that need no escape are gathered in a run and copied in one go when an escape or the end
// comes: a/b appends a, then the escaped slash, then the tail b.
void writeString(std::string& out, const QString& s) {
    out += '"';
    const QByteArray utf8 = s.toUtf8();
    const char* p = utf8.constData();
    const char* end = p + utf8.size();
    const char* run = p;
    for (; p != end; ++p) {
        // The cast matters where char is signed: bytes of multi-byte UTF-8 sequences would
        // otherwise be negative, fall below 0x20 and be escaped as control characters.
        const auto u = static_cast<unsigned char>(*p);
        if (u >= 0x20 && u != '"' && u != '\\' && u != '/')
            continue;
        out.append(run, p - run);
        run = p + 1;
        switch (u) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default: {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        }
        }
    }
    out.append(run, end - run);
    out += '"';
}

bool writeNumber(std::string& out, double d) {
    if (!std::isfinite(d))
        return false;
    char buf[64];
    if (d == 0) {
        out += '0';
        return true;
    }
    // Whole numbers are written without a fraction or an exponent.
    if (std::abs(d) < 9.0e15 && d == std::trunc(d)) {
        const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(d));
        out.append(buf, res.ptr - buf);
        return true;
    }
    // Without a format argument to_chars gives the shortest text that reads back as the same
    // double, such as 0.1, whatever the locale.
    const auto res = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, res.ptr - buf);
    return true;
}

// Appends v and everything inside it; level is the depth of the line v starts on. A false from a
// nested value is passed up at once and leaves out cut off in the middle.
bool writeValue(std::string& out, const QJsonValue& v, int level, bool pretty) {
    const auto newline = [&](int l) {
        if (!pretty)
            return;
        indent(out, l);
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

std::optional<QByteArray> write(const QJsonValue& value) {
    std::string out;
    if (!writeValue(out, value, 0, true))
        return std::nullopt;
    return QByteArray(out.data(), qsizetype(out.size()));
}

std::optional<QByteArray> writeCompact(const QJsonValue& value) {
    std::string out;
    if (!writeValue(out, value, 0, false))
        return std::nullopt;
    return QByteArray(out.data(), qsizetype(out.size()));
}

std::optional<QJsonValue> parse(const QByteArray& data) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || doc.isNull())
        return std::nullopt;
    if (doc.isArray())
        return QJsonValue(doc.array());
    return QJsonValue(doc.object());
}

namespace {

// Hand-rolled formatting and parsing: stores convert thousands of these.
void appendDigits(char*& p, int value, int width) {
    // Fills from the right, padding with zeros, then moves p past the field: 7 in width 2 gives
    // 07. Digits beyond the width would be lost, so callers keep value within it.
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + value % 10);
        value /= 10;
    }
    p += width;
}

void appendDate(std::string& out, const QDateTime& when) {
    // Days to a civil date (proleptic Gregorian), so that no calendar object
    // is built per entry.
    const qint64 secs = when.toSecsSinceEpoch();
    // Rounds down also before 1970, where plain division would round towards zero: -1 second gives
    // day -1 and 86399 seconds into it, which is 23:59:59 on 1969-12-31.
    qint64 days = secs >= 0 ? secs / 86400 : (secs - 86399) / 86400;
    const int daySecs = int(secs - days * 86400);
    // Counts from 0000-03-01 instead of 1970-01-01. With years beginning in March the leap day
    // falls at the end of a year, and each era of 400 years has exactly 146097 days.
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = unsigned(days - era * 146097);
    // For 1970-01-01 days is 719468, which gives era 4, doe 135080, yoe 369 and doy 306. From that
    // follow mp 10, day 1, month 1 and the year 369 + 1600 + 1 = 1970, because January belongs to
    // the March-based year before.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const int year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
    // The buffer below has room for four year digits only, so other years go through Qt.
    if (year < 0 || year > 9999) {
        out += when.toUTC().toString(Qt::ISODate).toStdString();
        return;
    }
    char buf[20];
    char* p = buf;
    appendDigits(p, year, 4);
    *p++ = '-';
    appendDigits(p, month, 2);
    *p++ = '-';
    appendDigits(p, day, 2);
    *p++ = 'T';
    appendDigits(p, daySecs / 3600, 2);
    *p++ = ':';
    appendDigits(p, daySecs / 60 % 60, 2);
    *p++ = ':';
    appendDigits(p, daySecs % 60, 2);
    *p++ = 'Z';
    out.append(buf, p - buf);
}

// Both readers work on code units, so that the bytes of a file and a QString
// are read by the same rules.
template <class Char> int digits(const Char* s, int count) {
    // A sign or blank counts as a non-digit, so -1 can only mean a failed read.
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const auto c = s[i];
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + int(c - '0');
    }
    return v;
}

// Days since 1970-01-01 of a civil date in the proleptic Gregorian calendar.
qint64 daysFromCivil(int y, int m, int d) {
    // January and February count as the end of the previous year, the same March-based calendar
    // appendDate uses.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = int(y - era * 400);
    // Days since 1 March: 1 March gives 0 and 1 January gives (153 * 10 + 2) / 5 = 306.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

template <class Char> std::optional<QDateTime> readDate(const Char* t, qsizetype size) {
    // yyyy-MM-ddTHH:mm:ssZ
    if (size != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' ||
        t[19] != 'Z')
        return std::nullopt;
    // The size test came first, so these offsets lie within the text. A field with a non-digit is
    // -1 and fails the range checks below.
    const int y = digits(t, 4), mo = digits(t + 5, 2), d = digits(t + 8, 2);
    const int h = digits(t + 11, 2), mi = digits(t + 14, 2), s = digits(t + 17, 2);
    // What QDate and QTime take: no year 0, real days of the month, no leap second.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return std::nullopt;
    // mo is already known to be 1 to 12 here, so the index is in range. 29 February passes for
    // 2000 and 2024 but not for 1900.
    static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > monthDays[mo - 1] + (mo == 2 && leap ? 1 : 0))
        return std::nullopt;
    const qint64 secs = daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
}

template <class Char> std::optional<QUuid> readUuid(const Char* t, qsizetype size) {
    if (size != 36)
        return std::nullopt;
    const auto nibble = [](auto c) {
        return c >= '0' && c <= '9'   ? int(c - '0')
               : c >= 'a' && c <= 'f' ? int(c - 'a' + 10)
               : c >= 'A' && c <= 'F' ? int(c - 'A' + 10)
                                      : -1;
    };
    uchar raw[16];
    int n = 0;
    for (int i = 0; i < 36; ++i) {
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenPlace) {
            if (t[i] != '-')
                return std::nullopt;
            continue;
        }
        // Two digits make one byte. The groups have 8, 4, 4, 4 and 12 digits, all even, so a pair
        // never straddles a hyphen place and i + 1 stays below 36.
        const int hi = nibble(t[i]), lo = nibble(t[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        raw[n++] = uchar(hi << 4 | lo);
        ++i;
    }
    return QUuid(uint(raw[0]) << 24 | uint(raw[1]) << 16 | uint(raw[2]) << 8 | raw[3],
                 ushort(raw[4] << 8 | raw[5]), ushort(raw[6] << 8 | raw[7]), raw[8], raw[9], raw[10], raw[11],
                 raw[12], raw[13], raw[14], raw[15]);
}

void appendUuid(std::string& out, const QUuid& id) {
    static const char hex[] = "0123456789ABCDEF";
    const unsigned char raw[16] = {
        uchar(id.data1 >> 24), uchar(id.data1 >> 16), uchar(id.data1 >> 8), uchar(id.data1),
        uchar(id.data2 >> 8),  uchar(id.data2),       uchar(id.data3 >> 8), uchar(id.data3),
        id.data4[0],           id.data4[1],           id.data4[2],          id.data4[3],
        id.data4[4],           id.data4[5],           id.data4[6],          id.data4[7]};
    char buf[36];
    int o = 0;
    for (int i = 0; i < 16; ++i) {
        // A hyphen goes before bytes 4, 6, 8 and 10, which gives the 8-4-4-4-12 grouping.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            buf[o++] = '-';
        buf[o++] = hex[raw[i] >> 4];
        buf[o++] = hex[raw[i] & 15];
    }
    out.append(buf, sizeof buf);
}

} // namespace

QString dateText(const QDateTime& when) {
    std::string out;
    appendDate(out, when);
    return QString::fromStdString(out);
}

std::optional<QDateTime> parseDate(QStringView text) {
    return readDate(text.utf16(), text.size());
}

std::optional<QDateTime> parseDate(QByteArrayView text) {
    return readDate(text.data(), text.size());
}

QString uuidText(const QUuid& id) {
    std::string out;
    appendUuid(out, id);
    return QString::fromStdString(out);
}

std::optional<QUuid> parseUuid(QStringView text) {
    return readUuid(text.utf16(), text.size());
}

std::optional<QUuid> parseUuid(QByteArrayView text) {
    return readUuid(text.data(), text.size());
}

void Writer::open(char c) {
    // Must run before the push, since it puts the comma and line break by the state of the
    // enclosing level.
    beforeValue();
    m_out += c;
    m_hasItem.push_back(false);
}

void Writer::close(char c) {
    // The level is popped before indenting, so the closing bracket lines up with the line that
    // opened it. A level without items closes as [] or {}.
    const bool had = !m_hasItem.empty() && m_hasItem.back();
    if (!m_hasItem.empty())
        m_hasItem.pop_back();
    if (had && m_pretty) {
        indent(m_out, qsizetype(m_hasItem.size()));
    }
    m_out += c;
}

void Writer::beforeValue() {
    // The key already put the comma and the line break for this pair, so its value follows on the
    // same line.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_hasItem.empty())
        return;
    if (m_hasItem.back())
        m_out += ',';
    m_hasItem.back() = true;
    if (m_pretty) {
        indent(m_out, qsizetype(m_hasItem.size()));
    }
}

void Writer::key(QLatin1StringView name) {
    beforeValue();
    m_out += '"';
    // The name goes out unescaped, so it must be plain ASCII without quotes, backslashes or
    // control characters.
    m_out.append(name.data(), name.size());
    m_out += m_pretty ? "\" : " : "\":";
    m_afterKey = true;
}

void Writer::value(const QString& text) {
    beforeValue();
    writeString(m_out, text);
}

void Writer::value(double number) {
    beforeValue();
    // number is tested itself as well, so one that is not finite clears m_ok whatever its
    // conversion to QJsonValue yields.
    if (!writeValue(m_out, QJsonValue(number), 0, m_pretty) || !std::isfinite(number))
        m_ok = false;
}

void Writer::value(bool flag) {
    beforeValue();
    m_out += flag ? "true" : "false";
}

void Writer::value(const QDateTime& when) {
    beforeValue();
    m_out += '"';
    appendDate(m_out, when);
    m_out += '"';
}

void Writer::value(const QUuid& id) {
    beforeValue();
    m_out += '"';
    appendUuid(m_out, id);
    m_out += '"';
}

void Writer::value(const QJsonValue& any) {
    beforeValue();
    if (!writeValue(m_out, any, qsizetype(m_hasItem.size()), m_pretty))
        m_ok = false;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes) {
    return StoreFile(path).write(bytes);
}

std::optional<QString> writeFileReportingError(const QString& path, const QByteArray& bytes) {
    return StoreFile(path).writeReporting(bytes);
}

} // namespace Json

JsonStoreFile::JsonStoreFile(QString path, Access access)
    : m_file(std::move(path), access) {}

std::optional<QJsonValue> JsonStoreFile::load() {
    const std::optional<QByteArray> data = m_file.load();
    if (!data)
        return std::nullopt;
    auto value = Json::parse(*data);
    if (!value) {
        // The file was there but held no usable JSON. Good JSON is not marked here, as only the
        // store can tell whether its content decodes.
        markUndecodable();
        return std::nullopt;
    }
    return value;
}

bool JsonStoreFile::write(const QJsonValue& value) {
    // Encodes first, so a value that cannot be written fails before the file is touched.
    const auto bytes = Json::write(value);
    if (!bytes)
        return false;
    return writeBytes(*bytes);
}
