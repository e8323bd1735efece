#include "kit/DoneLog.h"

#include "kit/TextTime.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

QString DoneLog::defaultURL() {
    return Paths::join(Paths::appSupport(), QStringLiteral("done-tasks.json"));
}

DoneLog::DoneLog(const QString& url, QObject* parent)
    : DoneLog(url, JsonStoreFile::Access::ReadWrite, parent) {}

DoneLog::DoneLog(const QString& url, JsonStoreFile::Access access, QObject* parent)
    : QObject(parent)
    , m_file(url, access) {
    const auto bytes = m_file.loadBytes();
    if (!bytes)
        return;
    auto decoded = decodeBytes(*bytes);
    if (!decoded) {
        m_file.markUndecodable();
        return;
    }
    m_entries = std::move(*decoded);
    m_file.markLoaded();
    // Ready the entries' texts once the program is up (a second after its
    // start), so that even the first change is quick; until then a change
    // prepares them itself.
    QTimer::singleShot(1000, this, [this] {
        for (const DoneEntry& e : std::as_const(m_entries))
            encodedEntry(e);
    });
}

namespace {

std::optional<QUuid> optionalUuid(const QJsonObject& o, const QString& key, bool& ok) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString()) {
        ok = false;
        return std::nullopt;
    }
    auto id = Json::parseUuid(v.toString());
    if (!id)
        ok = false;
    return id;
}

std::optional<QString> optionalText(const QJsonObject& o, const QString& key, bool& ok) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString()) {
        ok = false;
        return std::nullopt;
    }
    return v.toString();
}

bool finiteNumber(const QJsonObject& o, const QString& key, double& out) {
    const QJsonValue v = o.value(key);
    if (!v.isDouble())
        return false;
    out = v.toDouble();
    return std::isfinite(out);
}

} // namespace

std::optional<QVector<DoneEntry>> DoneLog::decode(const QJsonValue& value) {
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QVector<DoneEntry> out;
    out.reserve(array.size());
    // Every stored entry brings its id: copies of one blank entry spare a
    // new random id for each.
    const DoneEntry blank;
    for (const QJsonValue& item : array) {
        if (!item.isObject())
            return std::nullopt;
        const QJsonObject o = item.toObject();
        DoneEntry e = blank;
        const QJsonValue id = o.value(QLatin1String("id"));
        const QJsonValue task = o.value(QLatin1String("task"));
        const QJsonValue finished = o.value(QLatin1String("finished"));
        const QJsonValue done = o.value(QLatin1String("done"));
        if (!id.isString() || !task.isString() || !finished.isString() || !done.isBool())
            return std::nullopt;
        auto uuid = Json::parseUuid(id.toString());
        auto date = Json::parseDate(finished.toString());
        if (!uuid || !date)
            return std::nullopt;
        e.id = *uuid;
        e.task = task.toString();
        e.finished = *date;
        e.done = done.toBool();
        if (!finiteNumber(o, QStringLiteral("worked"), e.worked) ||
            !finiteNumber(o, QStringLiteral("planned"), e.planned) ||
            !finiteNumber(o, QStringLiteral("agent"), e.agent))
            return std::nullopt;
        bool ok = true;
        e.note = optionalText(o, QStringLiteral("note"), ok);
        e.voiceNote = optionalText(o, QStringLiteral("voiceNote"), ok);
        e.writingId = optionalUuid(o, QStringLiteral("writingId"), ok);
        e.readingId = optionalUuid(o, QStringLiteral("readingId"), ok);
        e.meditationId = optionalUuid(o, QStringLiteral("meditationId"), ok);
        if (!ok)
            return std::nullopt;
        out.push_back(std::move(e));
    }
    return out;
}

namespace {

// The wins log as this program writes it, read straight from its bytes: a
// long log loads in a fraction of the time QJsonDocument and QJsonObject
// take. It gives up (nothing) on whatever it does not know for certain to
// be valid and mean the same (escapes it does not read, unknown keys, a
// missing key, a value of another type, anything past the array), and the
// strict JSON reader then decides, so the rules stay the same for every file.
class LogReader {
    // The keys every entry must have.
    enum : unsigned {
        hasId = 1,
        hasTask = 2,
        hasFinished = 4,
        hasDone = 8,
        hasWorked = 16,
        hasPlanned = 32,
        hasAgent = 64
    };

public:
    explicit LogReader(const QByteArray& bytes)
        : m_p(bytes.constData())
        , m_end(bytes.constData() + bytes.size()) {}

    std::optional<QVector<DoneEntry>> entries() {
        QVector<DoneEntry> out;
        // About 230 bytes an entry as this program writes them.
        out.reserve((m_end - m_p) / 200);
        // Every stored entry brings its id: copies of one blank entry spare a
        // new random id for each.
        const DoneEntry blank;
        if (!take('['))
            return std::nullopt;
        if (!take(']')) {
            do {
                DoneEntry e = blank;
                if (!entry(e))
                    return std::nullopt;
                out.push_back(std::move(e));
            } while (take(','));
            if (!take(']'))
                return std::nullopt;
        }
        space();
        if (m_p != m_end)
            return std::nullopt;
        return out;
    }

private:
    void space() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    bool take(char c) {
        space();
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }
    bool word(const char* w, size_t n) {
        if (size_t(m_end - m_p) < n || std::memcmp(m_p, w, n) != 0)
            return false;
        m_p += n;
        return true;
    }

    // The raw bytes of a string without escapes; escaped is set when it has
    // some (then only text() reads it).
    bool rawString(QByteArrayView& raw, bool& escaped) {
        if (!take('"'))
            return false;
        const char* start = m_p;
        escaped = false;
        while (m_p < m_end && *m_p != '"') {
            const auto c = uchar(*m_p);
            if (c < 0x20)
                return false;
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

    bool text(QString& out) {
        QByteArrayView raw;
        bool escaped;
        if (!rawString(raw, escaped))
            return false;
        QByteArray plain;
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
        out = QString::fromUtf8(raw);
        // Invalid UTF-8 came out replaced; the strict reader rejects it.
        return !out.contains(QChar::ReplacementCharacter);
    }

    bool number(double& out) {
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

    bool entry(DoneEntry& e) {
        if (!take('{'))
            return false;
        // A key given twice keeps its last value, as in QJsonObject.
        unsigned seen = 0;
        if (!take('}')) {
            do {
                QByteArrayView key;
                bool escaped;
                if (!rawString(key, escaped) || escaped || !take(':'))
                    return false;
                if (!member(e, key, seen))
                    return false;
            } while (take(','));
            if (!take('}'))
                return false;
        }
        return seen == (hasId | hasTask | hasFinished | hasDone | hasWorked | hasPlanned | hasAgent);
    }

    bool uuid(std::optional<QUuid>& out, bool optional) {
        space();
        if (optional && word("null", 4)) {
            out.reset();
            return true;
        }
        QByteArrayView raw;
        bool escaped;
        if (!rawString(raw, escaped) || escaped)
            return false;
        out = Json::parseUuid(raw);
        return out.has_value();
    }

    bool optionalText(std::optional<QString>& out) {
        space();
        if (word("null", 4)) {
            out.reset();
            return true;
        }
        QString t;
        if (!text(t))
            return false;
        out = std::move(t);
        return true;
    }

    bool member(DoneEntry& e, QByteArrayView key, unsigned& seen) {
        const auto is = [&](const char* name) { return key == QByteArrayView(name); };
        if (is("agent")) {
            seen |= hasAgent;
            return number(e.agent);
        }
        if (is("planned")) {
            seen |= hasPlanned;
            return number(e.planned);
        }
        if (is("worked")) {
            seen |= hasWorked;
            return number(e.worked);
        }
        if (is("done")) {
            seen |= hasDone;
            space();
            if (word("true", 4))
                e.done = true;
            else if (word("false", 5))
                e.done = false;
            else
                return false;
            return true;
        }
        if (is("finished")) {
            seen |= hasFinished;
            QByteArrayView raw;
            bool escaped;
            if (!rawString(raw, escaped) || escaped)
                return false;
            const auto when = Json::parseDate(raw);
            if (!when)
                return false;
            e.finished = *when;
            return true;
        }
        if (is("id")) {
            seen |= hasId;
            std::optional<QUuid> id;
            if (!uuid(id, false))
                return false;
            e.id = *id;
            return true;
        }
        if (is("task")) {
            seen |= hasTask;
            space();
            return text(e.task);
        }
        if (is("note"))
            return optionalText(e.note);
        if (is("voiceNote"))
            return optionalText(e.voiceNote);
        if (is("writingId"))
            return uuid(e.writingId, true);
        if (is("readingId"))
            return uuid(e.readingId, true);
        if (is("meditationId"))
            return uuid(e.meditationId, true);
        return false;
    }

    const char* m_p;
    const char* m_end;
};

} // namespace

std::optional<QVector<DoneEntry>> DoneLog::decodeBytes(const QByteArray& bytes) {
    if (auto fast = LogReader(bytes).entries())
        return fast;
    const auto value = Json::parse(bytes);
    if (!value)
        return std::nullopt;
    return decode(*value);
}

namespace {

void writeEntry(Json::Writer& w, const DoneEntry& e) {
    // Keys in sorted order, as the file layout has them.
    w.beginObject();
    w.field(QLatin1StringView("agent"), e.agent);
    w.field(QLatin1StringView("done"), e.done);
    w.field(QLatin1StringView("finished"), e.finished);
    w.field(QLatin1StringView("id"), e.id);
    if (e.meditationId)
        w.field(QLatin1StringView("meditationId"), *e.meditationId);
    if (e.note)
        w.field(QLatin1StringView("note"), *e.note);
    w.field(QLatin1StringView("planned"), e.planned);
    if (e.readingId)
        w.field(QLatin1StringView("readingId"), *e.readingId);
    w.field(QLatin1StringView("task"), e.task);
    if (e.voiceNote)
        w.field(QLatin1StringView("voiceNote"), *e.voiceNote);
    w.field(QLatin1StringView("worked"), e.worked);
    if (e.writingId)
        w.field(QLatin1StringView("writingId"), *e.writingId);
    w.endObject();
}

} // namespace

std::optional<QByteArray> DoneLog::encodeBytes(const QVector<DoneEntry>& entries) {
    Json::Writer w;
    w.reserve(entries.size() * 320);
    w.beginArray();
    for (const DoneEntry& e : entries)
        writeEntry(w, e);
    w.endArray();
    if (!w.ok())
        return std::nullopt;
    return w.bytes();
}

const std::string* DoneLog::encodedEntry(const DoneEntry& e) {
    auto cached = m_encoded.constFind(e.id);
    if (cached != m_encoded.constEnd() && cached->first == e)
        return &cached->second;
    Json::Writer w;
    w.beginArray();
    writeEntry(w, e);
    w.endArray();
    if (!w.ok())
        return nullptr;
    // The object as it stands inside the array: without "[\n" and "\n]".
    const QByteArray bytes = w.bytes();
    std::string text(bytes.constData() + 2, size_t(bytes.size() - 4));
    return &m_encoded.insert(e.id, {e, std::move(text)})->second;
}

void DoneLog::forget(const QVector<DoneEntry>& removed) {
    for (const DoneEntry& e : removed)
        m_encoded.remove(e.id);
}

void DoneLog::persist() {
    // The whole file is written every time; entries that did not change reuse
    // their text from the last write, so a change costs little in a long log.
    QByteArray out;
    out.reserve(m_entries.size() * 320 + 4);
    out += '[';
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const std::string* text = encodedEntry(m_entries.at(i));
        if (!text)
            return;
        out += i == 0 ? "\n" : ",\n";
        out.append(text->data(), qsizetype(text->size()));
    }
    out += m_entries.isEmpty() ? "]" : "\n]";
    // A failed write is kept and reported by the file; the entries keep the change.
    m_file.writeBytes(out);
}

void DoneLog::add(const DoneEntry& entry) {
    m_entries.push_back(entry);
    persist();
    emit entriesChanged();
}

void DoneLog::remove(const QUuid& id) {
    QVector<DoneEntry> removed;
    QVector<DoneEntry> kept;
    for (const DoneEntry& e : std::as_const(m_entries))
        (e.id == id ? removed : kept).push_back(e);
    m_entries = std::move(kept);
    forget(removed);
    persist();
    emit entriesChanged();
    if (!removed.isEmpty() && onRemoved)
        onRemoved(removed);
}

void DoneLog::removeReading(const QSet<QUuid>& readingIds) {
    QVector<DoneEntry> removed;
    QVector<DoneEntry> kept;
    for (const DoneEntry& e : std::as_const(m_entries))
        (e.readingId && readingIds.contains(*e.readingId) ? removed : kept).push_back(e);
    m_entries = std::move(kept);
    forget(removed);
    persist();
    emit entriesChanged();
}

void DoneLog::removeTask(const QString& taskKey) {
    QVector<DoneEntry> removed;
    QVector<DoneEntry> kept;
    for (const DoneEntry& e : std::as_const(m_entries))
        (EffortKey::same(EffortKey::key(e.task), taskKey) ? removed : kept).push_back(e);
    m_entries = std::move(kept);
    forget(removed);
    persist();
    emit entriesChanged();
    if (!removed.isEmpty() && onRemoved)
        onRemoved(removed);
}

void DoneLog::annotate(const QUuid& id, const QString& note, const std::optional<QString>& voice) {
    auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const DoneEntry& e) { return e.id == id; });
    if (it == m_entries.end())
        return;
    it->note = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
    it->voiceNote = voice;
    persist();
    emit entriesChanged();
}

QVector<DoneEntry> DoneLog::newestFirst() const {
    QVector<DoneEntry> copy = m_entries;
    std::stable_sort(copy.begin(), copy.end(),
                     [](const DoneEntry& a, const DoneEntry& b) { return a.finished > b.finished; });
    return copy;
}

WinsSummary::WinsSummary(const DoneLog& log)
    : WinsSummary(log.entries(), Clock::current().now(), QTimeZone::systemTimeZone()) {}

WinsSummary::WinsSummary(const QVector<DoneEntry>& entries, const QDateTime& now, const QTimeZone& zone) {
    QSet<QDate> days;
    const QDate today = now.toTimeZone(zone).date();
    for (const DoneEntry& e : entries) {
        ++count;
        total += e.worked;
        const QDate day = e.finished.toTimeZone(zone).date();
        if (day == today)
            ++this->today;
        days.insert(day);
    }
    QDate cursor = today;
    if (!days.contains(cursor))
        cursor = cursor.addDays(-1);
    while (days.contains(cursor)) {
        ++streak;
        cursor = cursor.addDays(-1);
    }
}
