/*
 * Reads a JSON object of named tasks, each with its list of efforts, straight from the bytes into
 * segments, without building a document tree. Parser is a cursor over the bytes, and readTask,
 * readEfforts and readEffort drive it downwards from read. Two failures are kept apart: a false
 * return means broken JSON and ends the read at once, while a valid flag marks well-formed JSON of
 * the wrong layout and lets reading go on, since a later equal key may still replace it. The
 * caller of read gets nullopt for either. One text buffer is handed down and reused for keys and
 * values.
 */
#include "focus/EffortReader.h"

#include "platform/JsonFile.h"

#include <QSet>
#include <charconv>
#include <cmath>

namespace EffortReader {

namespace {

// skipValue calls itself for nested values, so this bounds the stack: the 1025th bracket open at
// once makes open fail.
constexpr int maxDepth = 1024;

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Up to 2^53 a double holds each whole number exactly, and the result fits a qint64. NaN and the
// infinities are turned away first.
bool integral(double v) {
    return std::isfinite(v) && v == std::trunc(v) && std::abs(v) <= 9007199254740992.0;
}

// Strict JSON, one token at a time.
class Parser {
public:
    // The parser borrows the bytes, which must outlive it.
    Parser(const char* begin, const char* end)
        : m_p(begin)
        , m_end(end) {}

    void ws() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }
    // Takes c if it comes next. Otherwise just whitespace is passed over, so a caller can go on to
    // try another character.
    bool eat(char c) {
        ws();
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }
    // The first character of the next value.
    char next() {
        ws();
        // At the end the '\0' starts no value: skipValue hands it to number, which fails.
        return m_p < m_end ? *m_p : '\0';
    }
    bool atEnd() {
        ws();
        return m_p == m_end;
    }
    // A failed open leaves the depth raised, which does no harm because the whole read stops
    // there.
    bool open(char c) {
        if (!eat(c))
            return false;
        return ++m_depth <= maxDepth;
    }
    // Lowers the depth alone; the closing bracket has been taken by eat.
    void close() { --m_depth; }

    bool string(QString& out);
    bool number(double& out);
    bool literal(const char* word);
    bool skipValue();

private:
    bool skipMembers();
    bool skipItems();

    const char* m_p;
    const char* m_end;
    int m_depth = 0;
    // Receives the strings of skipped values, whose contents nobody reads.
    QString m_scratch;
};

// Decodes a quoted string into out, replacing what it held. On failure out keeps the part decoded
// so far, so callers must not use it.
bool Parser::string(QString& out) {
    if (next() != '"')
        return false;
    ++m_p;
    // Unlike clear, resize(0) can keep the allocated buffer for the next string.
    out.resize(0);
    for (;;) {
        // Plain ASCII is gathered into a run and appended in one go; quotes, backslashes and bytes
        // from 0x80 up end the run.
        const char* run = m_p;
        while (m_p < m_end) {
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"' || c == '\\' || c >= 0x80)
                break;
            ++m_p;
        }
        if (m_p > run)
            out.append(QLatin1StringView(run, m_p - run));
        if (m_p >= m_end)
            return false;
        const auto c = static_cast<unsigned char>(*m_p);
        if (c == '"') {
            ++m_p;
            return true;
        }
        if (c == '\\') {
            if (m_end - m_p < 2)
                return false;
            const char e = m_p[1];
            m_p += 2;
            switch (e) {
            case '"':
                out += u'"';
                break;
            case '\\':
                out += u'\\';
                break;
            case '/':
                out += u'/';
                break;
            case 'b':
                out += u'\b';
                break;
            case 'f':
                out += u'\f';
                break;
            case 'n':
                out += u'\n';
                break;
            case 'r':
                out += u'\r';
                break;
            case 't':
                out += u'\t';
                break;
            case 'u': {
                if (m_end - m_p < 4)
                    return false;
                uint unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const int d = hexDigit(m_p[i]);
                    if (d < 0)
                        return false;
                    // The digits 0105 build up as 0, 1, 16 and 261.
                    unit = unit * 16 + uint(d);
                }
                m_p += 4;
                // A single UTF-16 unit is appended as it stands, so two escapes in a row can form
                // a surrogate pair.
                out += QChar(char16_t(unit));
                break;
            }
            default:
                // As the shared reader does: any other escaped character stands for itself.
                out += QChar(static_cast<unsigned char>(e));
                break;
            }
            continue;
        }
        // One UTF-8 sequence: no overlong form, no surrogate, nothing past U+10FFFF.
        uint cp;
        // How many continuation bytes follow the lead byte.
        int more;
        if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            more = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            more = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            more = 3;
        } else {
            // A continuation byte, or one from 0xF8 up, cannot start a sequence.
            return false;
        }
        // The lead byte and its followers must all lie before the end: with two more, at least
        // three bytes have to be left.
        if (m_end - m_p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            const auto cc = static_cast<unsigned char>(m_p[i]);
            if ((cc & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: C4 85 starts as 4 and becomes 4 * 64 + 5 =
            // 261.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // C0 AF, for example, decodes to 0x2F, which fits in one byte, and is refused as overlong.
        if ((more == 1 && cp < 0x80) || (more == 2 && cp < 0x800) ||
            (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        m_p += more + 1;
        if (cp >= 0x10000) {
            out += QChar(QChar::highSurrogate(cp));
            out += QChar(QChar::lowSurrogate(cp));
        } else {
            out += QChar(char16_t(cp));
        }
    }
}

bool Parser::number(double& out) {
    // The shared reader's grammar: a sign, digits, a point with any digits,
    // an exponent with any digits; the conversion then takes the whole or fails.
    ws();
    const char* start = m_p;
    if (m_p < m_end && *m_p == '-')
        ++m_p;
    // After a leading zero no further digit is taken: 012 reads as 0, and the caller then fails on
    // the 1 where it wants a comma or a bracket.
    if (m_p < m_end && *m_p == '0')
        ++m_p;
    else
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    if (m_p < m_end && *m_p == '.') {
        ++m_p;
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
        ++m_p;
        if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
            ++m_p;
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    // Out of range, too large or too small, fails there too.
    const auto [ptr, error] = std::from_chars(start, m_p, out);
    // The conversion must use all that was scanned: for "1e" it stops after the 1, so ptr falls
    // short of m_p and the number fails.
    return error == std::errc() && ptr == m_p && std::isfinite(out);
}

// A mismatch leaves the cursor inside the word; callers give up then and do not resume.
bool Parser::literal(const char* word) {
    ws();
    for (const char* w = word; *w; ++w, ++m_p)
        if (m_p >= m_end || *m_p != *w)
            return false;
    return true;
}

// The opening brace is already taken. The empty object is tried first because the loop demands a
// member, and a comma before the closing brace fails as the next key has no quote.
bool Parser::skipMembers() {
    if (eat('}'))
        return true;
    do {
        if (!string(m_scratch) || !eat(':') || !skipValue())
            return false;
    } while (eat(','));
    return eat('}');
}

bool Parser::skipItems() {
    if (eat(']'))
        return true;
    do {
        if (!skipValue())
            return false;
    } while (eat(','));
    return eat(']');
}

// Skipping checks the syntax in full, so broken JSON inside an ignored member still ends the read.
bool Parser::skipValue() {
    switch (next()) {
    case '"':
        return string(m_scratch);
    case '{': {
        if (!open('{') || !skipMembers())
            return false;
        close();
        return true;
    }
    case '[': {
        if (!open('[') || !skipItems())
            return false;
        close();
        return true;
    }
    case 't':
        return literal("true");
    case 'f':
        return literal("false");
    case 'n':
        return literal("null");
    default: {
        double ignored;
        return number(ignored);
    }
    }
}

// A member read so far: not there, there and right, or there and wrong. The
// last of two equal keys is the one that counts.
enum class Seen { absent, good, bad };

// The shared reader reads anything that starts no other value as a number.
bool startsNumber(char c) {
    // Stray characters such as ']' or '+' count as numbers here, so number fails on them and they
    // end the read as broken JSON, not as a member of the wrong type.
    return c != '"' && c != '{' && c != '[' && c != 't' && c != 'f' && c != 'n';
}

const QString& kindText(const QString& read) {
    // The three kinds share one text each instead of one per attempt.
    static const QString race = QStringLiteral("race");
    static const QString zone = QStringLiteral("zone");
    static const QString steps = QStringLiteral("steps");
    if (read == race)
        return race;
    if (read == zone)
        return zone;
    if (read == steps)
        return steps;
    // A kind outside the three is kept as it came. The reference is then to the caller's own
    // buffer and must be copied before that buffer is reused.
    return read;
}

// An object's members, each through member(key); false only on broken JSON.
template <typename Member> bool readObject(Parser& ps, QString& key, Member member) {
    // member has to consume the whole value, since a comma or the closing brace is expected right
    // after it. It may overwrite key, which is filled anew for each member.
    if (!ps.open('{'))
        return false;
    if (!ps.eat('}')) {
        do {
            if (!ps.string(key) || !ps.eat(':') || !member())
                return false;
        } while (ps.eat(','));
        if (!ps.eat('}'))
            return false;
    }
    ps.close();
    return true;
}

// A member of the wrong type: noted, and passed over.
bool wrong(Parser& ps, Seen& seen) {
    seen = Seen::bad;
    return ps.skipValue();
}

// One attempt object; false only on broken JSON, valid tells the layout.
bool readEffort(Parser& ps, QString& text, Effort& e, bool& valid) {
    if (ps.next() != '{') {
        valid = false;
        return ps.skipValue();
    }
    Seen date = Seen::absent, seconds = Seen::absent, kind = Seen::absent, steps = Seen::absent;
    // text holds the key when the callback starts. A branch may reuse it for a string value,
    // because the key is not compared again after that.
    const bool read = readObject(ps, text, [&] {
        const char c = ps.next();
        if (text == QLatin1StringView("date")) {
            if (c != '"')
                return wrong(ps, date);
            if (!ps.string(text))
                return false;
            const auto when = Json::parseDate(text);
            // A date that does not parse is a fault of layout, so reading goes on.
            date = when ? Seen::good : Seen::bad;
            if (when)
                e.date = *when;
        } else if (text == QLatin1StringView("seconds")) {
            if (!startsNumber(c))
                return wrong(ps, seconds);
            if (!ps.number(e.seconds))
                return false;
            seconds = Seen::good;
        } else if (text == QLatin1StringView("kind")) {
            if (c == 'n') {
                // null counts as absent and also cancels an earlier value of the same key.
                kind = Seen::absent;
                return ps.literal("null");
            }
            if (c != '"')
                return wrong(ps, kind);
            if (!ps.string(text))
                return false;
            e.kind = kindText(text);
            kind = Seen::good;
        } else if (text == QLatin1StringView("steps")) {
            if (c == 'n') {
                steps = Seen::absent;
                return ps.literal("null");
            }
            if (!startsNumber(c))
                return wrong(ps, steps);
            double n;
            if (!ps.number(n))
                return false;
            // 1500 and 1.5e3 are both good, 1.5 is not. A bad value is replaced by 0 before the
            // cast, since converting a double out of range is undefined.
            steps = integral(n) ? Seen::good : Seen::bad;
            e.steps = qint64(steps == Seen::good ? n : 0);
        } else {
            return ps.skipValue();
        }
        return true;
    });
    // An earlier equal key may have left a value in e that a later null or wrong one cancelled, so
    // it is cleared here.
    if (kind != Seen::good)
        e.kind.reset();
    if (steps != Seen::good)
        e.steps.reset();
    // The date and the seconds are required; kind and steps may be absent but not wrong.
    valid = date == Seen::good && seconds == Seen::good && kind != Seen::bad && steps != Seen::bad;
    return read;
}

bool readEfforts(Parser& ps, QString& text, QVector<Effort>& out, bool& valid) {
    if (!ps.open('['))
        return false;
    valid = true;
    // A repeated efforts key replaces the earlier list instead of adding to it.
    out.clear();
    if (!ps.eat(']')) {
        do {
            Effort e;
            bool ok = true;
            if (!readEffort(ps, text, e, ok))
                return false;
            // After the first invalid effort nothing more is collected, but the rest is still read
            // to check its syntax.
            valid = valid && ok;
            if (valid)
                out.append(std::move(e));
        } while (ps.eat(','));
        if (!ps.eat(']'))
            return false;
    }
    ps.close();
    return true;
}

// One task object; false only on broken JSON, valid tells the layout.
bool readTask(Parser& ps, QString& text, TaskSegment& segment, bool& valid) {
    if (ps.next() != '{') {
        valid = false;
        return ps.skipValue();
    }
    Seen name = Seen::absent, efforts = Seen::absent;
    const bool read = readObject(ps, text, [&] {
        const char c = ps.next();
        if (text == QLatin1StringView("name")) {
            if (c != '"')
                return wrong(ps, name);
            name = Seen::good;
            return ps.string(segment.name);
        }
        if (text == QLatin1StringView("efforts")) {
            if (c != '[')
                return wrong(ps, efforts);
            bool ok = true;
            if (!readEfforts(ps, text, segment.efforts, ok))
                return false;
            efforts = ok ? Seen::good : Seen::bad;
            return true;
        }
        return ps.skipValue();
    });
    // Both members are required. A list cut short by an invalid effort is marked bad, so its task
    // is not kept.
    valid = name == Seen::good && efforts == Seen::good;
    return read;
}

} // namespace

std::optional<EffortStore::Segments> read(const QByteArray& bytes) {
    const char* begin = bytes.constData();
    // A byte order mark is passed over, as the shared reader does.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        begin += 3;
    Parser ps(begin, bytes.constData() + bytes.size());
    if (!ps.open('{'))
        return std::nullopt;
    EffortStore::Segments out;
    QSet<QString> wrong; // keys whose last value breaks the layout
    QString key;
    QString text;
    if (!ps.eat('}')) {
        do {
            if (!ps.string(key) || !ps.eat(':'))
                return std::nullopt;
            TaskSegment segment;
            bool valid = true;
            if (!readTask(ps, text, segment, valid))
                return std::nullopt;
            // The last of equal keys decides: a right task clears the mark of an earlier wrong
            // one, and a wrong task removes an earlier right one.
            if (valid) {
                wrong.remove(key);
                out.insert(key, std::move(segment));
            } else {
                wrong.insert(key);
                out.remove(key);
            }
        } while (ps.eat(','));
        if (!ps.eat('}'))
            return std::nullopt;
    }
    ps.close();
    // Only whitespace may follow the object, and a single task still wrong rejects the whole
    // input. An empty object gives empty segments, not nullopt.
    if (!ps.atEnd() || !wrong.isEmpty())
        return std::nullopt;
    return out;
}

} // namespace EffortReader
