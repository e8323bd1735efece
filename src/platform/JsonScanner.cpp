#include "platform/JsonScanner.h"

#include "platform/JsonFile.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace Json {

void Scanner::space() {
    while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
        ++m_p;
}

bool Scanner::take(char c) {
    space();
    if (m_p < m_end && *m_p == c) {
        ++m_p;
        return true;
    }
    return false;
}

// Skips no blanks itself, so callers run space first. m_p stays put on a mismatch, which lets
// boolean try false after true.
bool Scanner::word(const char* w, qsizetype n) {
    if (m_end - m_p < n || std::memcmp(m_p, w, size_t(n)) != 0)
        return false;
    m_p += n;
    return true;
}

bool Scanner::rawString(QByteArrayView& raw, bool& escaped) {
    if (!take('"'))
        return false;
    const char* start = m_p;
    escaped = false;
    while (m_p < m_end && *m_p != '"') {
        const auto c = uchar(*m_p);
        if (c < 0x20)
            return false;
        // The byte after a backslash is stepped over here, so an escaped quote does not end the
        // string. Each escape in raw therefore has its second byte, which text relies on when it
        // steps ahead.
        if (c == '\\') {
            escaped = true;
            if (++m_p == m_end)
                return false;
        }
        ++m_p;
    }
    if (m_p == m_end)
        return false;
    raw = QByteArrayView(start, m_p - start);
    ++m_p;
    return true;
}

bool Scanner::unescapedString(QByteArrayView& raw) {
    bool escaped = false;
    return rawString(raw, escaped) && !escaped;
}

bool Scanner::text(QString& out) {
    QByteArrayView raw;
    bool escaped;
    if (!rawString(raw, escaped))
        return false;
    QByteArray plain;
    // Without escapes raw still points into the scanned text and no copy of the bytes is made.
    if (escaped) {
        plain.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\') {
                plain += raw[i];
                continue;
            }
            switch (raw[++i]) {
            case '"':
            case '\\':
            case '/':
                plain += raw[i];
                break;
            case 'b':
                plain += '\b';
                break;
            case 'f':
                plain += '\f';
                break;
            case 'n':
                plain += '\n';
                break;
            case 'r':
                plain += '\r';
                break;
            case 't':
                plain += '\t';
                break;
            default: // \u escapes and anything else: the strict reader's
                return false;
            }
        }
        raw = plain;
    }
    // A text that really holds U+FFFD fails too, and out is already overwritten by then.
    out = QString::fromUtf8(raw);
    // Invalid UTF-8 came out replaced; the strict reader rejects it.
    return !out.contains(QChar::ReplacementCharacter);
}

bool Scanner::optionalText(std::optional<QString>& out) {
    space();
    if (word("null", 4)) {
        out.reset();
        return true;
    }
    // A temporary keeps out unchanged when the read fails.
    QString t;
    if (!text(t))
        return false;
    out = std::move(t);
    return true;
}

bool Scanner::number(double& out) {
    space();
    const char* start = m_p;
    if (m_p < m_end && *m_p == '-')
        ++m_p;
    const auto digits = [&] {
        const char* from = m_p;
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        return m_p - from;
    };
    const char* whole = m_p;
    const qsizetype wholeDigits = digits();
    // Leading zeros are refused: 0 and 0.5 pass, 01 does not.
    if (wholeDigits == 0 || (wholeDigits > 1 && *whole == '0'))
        return false;
    bool integer = true;
    if (m_p < m_end && *m_p == '.') {
        ++m_p;
        integer = false;
        if (digits() == 0)
            return false;
    }
    if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
        ++m_p;
        integer = false;
        if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
            ++m_p;
        if (digits() == 0)
            return false;
    }
    if (integer) {
        // Whole numbers as QJsonValue keeps them: exactly, as integers.
        if (wholeDigits > 15 || (*start == '-' && *whole == '0'))
            return false;
        // At most 15 digits are left here, so v cannot overflow and its double is exact. Minus
        // zero was refused above because an integer would lose its sign.
        qint64 v = 0;
        for (const char* d = whole; d < m_p; ++d)
            v = v * 10 + (*d - '0');
        out = double(*start == '-' ? -v : v);
        return true;
    }
    // Correctly rounded, as Qt's own conversion; out of range is the strict reader's.
    const auto [end, error] = std::from_chars(start, m_p, out);
    return error == std::errc() && end == m_p && std::isfinite(out);
}

bool Scanner::count(qint64& out) {
    // Judges the value, not the spelling: 2.0 and 1e3 pass as 2 and 1000, while 2.5 fails. Up to
    // the limit, 2 to the power 53, whole numbers are exact in a double and fit qint64.
    double d = 0;
    if (!number(d) || std::trunc(d) != d || std::fabs(d) > 9007199254740992.0)
        return false;
    out = qint64(d);
    return true;
}

bool Scanner::boolean(bool& out) {
    space();
    if (word("true", 4))
        out = true;
    else if (word("false", 5))
        out = false;
    else
        return false;
    return true;
}

bool Scanner::uuid(QUuid& out) {
    QByteArrayView raw;
    // A UUID spelled with escapes fails even if it would decode to a good one.
    if (!unescapedString(raw))
        return false;
    const auto id = parseUuid(raw);
    if (!id)
        return false;
    out = *id;
    return true;
}

bool Scanner::optionalUuid(std::optional<QUuid>& out) {
    space();
    if (word("null", 4)) {
        out.reset();
        return true;
    }
    QUuid id;
    if (!uuid(id))
        return false;
    out = id;
    return true;
}

bool Scanner::date(QDateTime& out) {
    QByteArrayView raw;
    if (!unescapedString(raw))
        return false;
    // The view goes to the byte overload, so no QString is made for the date.
    const auto when = parseDate(raw);
    if (!when)
        return false;
    out = *when;
    return true;
}

} // namespace Json
