/*
 * Keeps finished entries in memory and mirrors them in one JSON file that is rewritten whole after
 * a change. Loading tries a quick byte reader first and falls back to a strict parser. For saving,
 * each entry's text is cached and the full text is kept, so an added entry can be spliced onto the
 * end. Changes share one order: update the entries, bring the text up to date, write, then emit
 * entriesChanged. WinsSummary derives its totals and day streak from the same entries.
 */
#include "kit/DoneLog.h"

#include "kit/TextTime.h"
#include "platform/Clock.h"
#include "platform/JsonScanner.h"
#include "platform/Paths.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>
#include <cmath>

QString DoneLog::defaultURL() {
    return Paths::join(Paths::appSupport(), QStringLiteral("done-tasks.json"));
}

DoneLog::DoneLog(const QString& url, QObject* parent)
    : DoneLog(url, JsonStoreFile::Access::ReadWrite, parent) {}

// Loading ends in one of three ways: no bytes leaves an empty log with no mark on the file,
// unreadable bytes leave it empty and mark the file undecodable, and only a full decode fills the
// entries and marks the file loaded.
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
    QTimer::singleShot(1000, this, &DoneLog::readyTexts);
}

namespace {

// A missing or null key simply means no id, while a wrong type or malformed id clears ok. The flag
// is never set back to true, so several reads can share it and be checked once at the end.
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

// Unlike the optional readers, this one fails on a missing key, since an undefined value is not a
// number either.
bool finiteNumber(const QJsonObject& o, const QString& key, double& out) {
    const QJsonValue v = o.value(key);
    if (!v.isDouble())
        return false;
    out = v.toDouble();
    return std::isfinite(out);
}

} // namespace

// Accepts all entries or none. Each save writes the whole file from memory, so an entry skipped
// here would be lost for good at the next change. An empty array is a valid, empty log.
std::optional<QVector<DoneEntry>> DoneLog::decode(const QJsonValue& value) {
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QVector<DoneEntry> out;
    out.reserve(array.size());
    for (const QJsonValue& item : array) {
        if (!item.isObject())
            return std::nullopt;
        const QJsonObject o = item.toObject();
        DoneEntry e;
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
        // One flag covers all five optional keys: a null writingId passes, but a number there
        // rejects the log.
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

// The keys every entry must have, for the quick reader.
enum : unsigned {
    hasId = 1,
    hasTask = 2,
    hasFinished = 4,
    hasDone = 8,
    hasWorked = 16,
    hasPlanned = 32,
    hasAgent = 64,
    // The seven bits add up: 1 + 2 + 4 + 8 + 16 + 32 + 64 = 127. Another required key needs the
    // next bit, 128, and a total of 255. Optional keys have no bit, so their absence is not
    // noticed.
    hasAll = 127
};

// Required keys report their bit and optional ones report none. An unknown key gives nullopt,
// whereas decode looks up only the names it knows and passes over extra ones.
std::optional<unsigned> readMember(Json::Scanner& in, DoneEntry& e, QByteArrayView key) {
    const auto is = [&](const char* name) { return key == QByteArrayView(name); };
    if (is("agent"))
        return Json::readKey(in.number(e.agent), hasAgent);
    if (is("planned"))
        return Json::readKey(in.number(e.planned), hasPlanned);
    if (is("worked"))
        return Json::readKey(in.number(e.worked), hasWorked);
    if (is("done"))
        return Json::readKey(in.boolean(e.done), hasDone);
    if (is("finished"))
        return Json::readKey(in.date(e.finished), hasFinished);
    if (is("id"))
        return Json::readKey(in.uuid(e.id), hasId);
    if (is("task"))
        return Json::readKey(in.text(e.task), hasTask);
    if (is("note"))
        return Json::readKey(in.optionalText(e.note));
    if (is("voiceNote"))
        return Json::readKey(in.optionalText(e.voiceNote));
    if (is("writingId"))
        return Json::readKey(in.optionalUuid(e.writingId));
    if (is("readingId"))
        return Json::readKey(in.optionalUuid(e.readingId));
    if (is("meditationId"))
        return Json::readKey(in.optionalUuid(e.meditationId));
    return std::nullopt;
}

} // namespace

// Both readers have to know the same keys. One added to readMember but not to decode would be
// dropped without notice whenever a file takes the strict path.
std::optional<QVector<DoneEntry>> DoneLog::decodeBytes(const QByteArray& bytes) {
    // The log as this program writes it is read straight from its bytes;
    // whatever the quick reader is unsure of goes to the strict one.
    Json::Scanner in(bytes);
    if (auto fast = in.objects(DoneEntry(), hasAll,
                               [&](DoneEntry& e, QByteArrayView key) { return readMember(in, e, key); }))
        return fast;
    const auto value = Json::parse(bytes);
    if (!value)
        return std::nullopt;
    return decode(*value);
}

namespace {

// Optional values that are not set are left out rather than written as null; both readers take a
// missing key as no value. Errors gather in the writer, so callers check ok() at the end.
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

// Encodes any list from scratch, without the cache. The 320 bytes per entry only reserve memory
// and set no limit.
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

// The cached text counts only if the whole entry is equal, not just its id, so an edited note is
// encoded again without anyone clearing the cache. The pointer leads into the cache: copy the text
// before encoding or forgetting another entry. Null means the entry could not be encoded.
const std::string* DoneLog::encodedEntry(const DoneEntry& e) {
    auto cached = m_encoded.find(e.id);
    if (cached != m_encoded.end() && cached->first == e)
        return &cached->second;
    Json::Writer w;
    w.beginArray();
    writeEntry(w, e);
    w.endArray();
    if (!w.ok())
        return nullptr;
    // The object as it stands inside the array: without "[\n" and "\n]".
    const QByteArray bytes = w.bytes();
    // Two bytes go at each end, hence the 4: an object of 300 bytes arrives as an array of 304.
    auto kept = m_encoded.insert(e.id, {e, std::string(bytes.constData() + 2, size_t(bytes.size() - 4))});
    return &kept->second;
}

// Frees the memory of removed entries. Correctness does not depend on it, because encodedEntry
// compares the full entry before using a text.
void DoneLog::forget(const QVector<DoneEntry>& removed) {
    for (const DoneEntry& e : removed)
        m_encoded.remove(e.id);
}

// Brings m_text in line with m_entries. No entries give "[]", two give "[\nA,\nB\n]", and add
// relies on exactly these endings. The flag is lowered first, so a failure midway leaves m_text
// marked as out of date.
bool DoneLog::buildText() {
    // Entries that did not change reuse their text from the last write, so a
    // change costs little in a long log.
    m_textCurrent = false;
    QByteArray out;
    out.reserve(qsizetype(m_entries.size()) * 320 + 4);
    out += '[';
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const std::string* text = encodedEntry(m_entries.at(i));
        if (!text)
            return false;
        out += i == 0 ? "\n" : ",\n";
        out.append(text->data(), qsizetype(text->size()));
    }
    out += m_entries.isEmpty() ? "]" : "\n]";
    m_text = std::move(out);
    m_textCurrent = true;
    return true;
}

// Does nothing if a change has already built the text, and never writes the file.
void DoneLog::readyTexts() {
    if (!m_textCurrent)
        buildText();
}

// If an entry cannot be encoded, nothing is written and the file is left as it was.
void DoneLog::persist() {
    // The whole file is written every time.
    if (!buildText())
        return;
    // A failed write is kept and reported by the file; the entries keep the change.
    m_file.writeBytes(m_text);
}

// While m_textCurrent holds, only the new entry is encoded; otherwise the full text is built. Code
// that changes m_entries must therefore go through persist or keep m_text in step, or this splice
// would write stale entries back.
void DoneLog::add(const DoneEntry& entry) {
    const bool appends = m_textCurrent;
    m_entries.push_back(entry);
    const std::string* text = appends ? encodedEntry(entry) : nullptr;
    if (!text) {
        persist();
    } else {
        // The text as it stood, with the new entry before its closing bracket.
        m_text.chop(m_entries.size() == 1 ? 1 : 2);
        m_text += m_entries.size() == 1 ? "\n" : ",\n";
        m_text.append(text->data(), qsizetype(text->size()));
        m_text += "\n]";
        m_file.writeBytes(m_text);
    }
    emit entriesChanged();
}

// Takes out every entry with this id. Even with no match the file is written and the signal sent,
// but onRemoved runs only for real removals, after listeners have seen the shortened log.
void DoneLog::remove(const QUuid& id) {
    QVector<DoneEntry> removed;
    QVector<DoneEntry> kept;
    // Both lists keep the order in which entries were added, which decides between entries with
    // the same finish time.
    for (const DoneEntry& e : std::as_const(m_entries))
        (e.id == id ? removed : kept).push_back(e);
    m_entries = std::move(kept);
    forget(removed);
    persist();
    emit entriesChanged();
    if (!removed.isEmpty() && onRemoved)
        onRemoved(removed);
}

// Entries without a reading id always stay. onRemoved is not called here, unlike in remove and
// removeTask.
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

// taskKey must already be a key from EffortKey::key; only the entries' task names are converted
// here.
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

// Changes the first entry with this id; an unknown id causes neither a write nor a signal.
void DoneLog::annotate(const QUuid& id, const QString& note, const std::optional<QString>& voice) {
    auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const DoneEntry& e) { return e.id == id; });
    if (it == m_entries.end())
        return;
    it->note = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
    // Both fields are replaced on each call, so a caller that changes only the note must pass the
    // current voice file again, or it is cleared.
    it->voiceNote = voice;
    persist();
    emit entriesChanged();
}

// The stable sort keeps entries with equal times as they were added: A at 10:00, B at 12:00 and C
// at 10:00 come out as B, A, C.
QVector<DoneEntry> DoneLog::newestFirst() const {
    QVector<DoneEntry> copy = m_entries;
    std::stable_sort(copy.begin(), copy.end(),
                     [](const DoneEntry& a, const DoneEntry& b) { return a.finished > b.finished; });
    return copy;
}

WinsSummary::WinsSummary(const DoneLog& log)
    : WinsSummary(log.entries(), Clock::current().now(), QTimeZone::systemTimeZone()) {}

// Both now and the finish times are converted to the same zone before dates are compared, since
// the same instant can fall on different days in different zones.
WinsSummary::WinsSummary(const QVector<DoneEntry>& entries, const QDateTime& now, const QTimeZone& zone) {
    QSet<QDate> days;
    const QDate today = now.toTimeZone(zone).date();
    for (const DoneEntry& e : entries) {
        ++count;
        total += e.worked;
        const QDate day = e.finished.toTimeZone(zone).date();
        // The local date hides the member of the same name, so the counter has to be reached
        // through this.
        if (day == today)
            ++this->today;
        days.insert(day);
    }
    QDate cursor = today;
    // A day without a win yet does not end the streak. With wins on 1, 2 and 3 March, the streak
    // is still 3 on the 4th, counted from the day before; on the 5th the count starts at the empty
    // 4th and gives 0.
    if (!days.contains(cursor))
        cursor = cursor.addDays(-1);
    while (days.contains(cursor)) {
        ++streak;
        cursor = cursor.addDays(-1);
    }
}
