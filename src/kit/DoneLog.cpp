#include "kit/DoneLog.h"

#include "kit/TextTime.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

QString DoneLog::defaultURL() {
    return Paths::join(Paths::appSupport(), QStringLiteral("done-tasks.json"));
}

namespace {
void writeEntry(Json::Writer& w, const DoneEntry& e);
} // namespace

DoneLog::DoneLog(const QString& url, QObject* parent)
    : DoneLog(url, JsonStoreFile::Access::ReadWrite, parent) {}

DoneLog::DoneLog(const QString& url, JsonStoreFile::Access access, QObject* parent)
    : QObject(parent)
    , m_file(url, access)
    , m_texts(&writeEntry) {
    const auto value = m_file.load();
    if (!value)
        return;
    auto decoded = decode(*value);
    if (!decoded) {
        m_file.markUndecodable();
        return;
    }
    m_entries = std::move(*decoded);
    m_file.markLoaded();
    // Ready the entries' texts now, so that even the first change is quick.
    m_texts.prime(m_entries);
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

void DoneLog::forget(const QVector<DoneEntry>& removed) {
    for (const DoneEntry& e : removed)
        m_texts.forget(e.id);
}

void DoneLog::persist() {
    // The whole file is written every time; entries that did not change reuse
    // their text from the last write, so a change costs little in a long log.
    // A failed write is kept and reported by the file; the entries keep the change.
    if (const auto bytes = m_texts.arrayBytes(m_entries))
        m_file.writeBytes(*bytes);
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
