/*
 * Keeps solo times per task in memory and mirrors them as one JSON value in the defaults, then
 * works out how a finished run compares with plan and record. The constructor decodes the stored
 * value or holds it as damaged; each change goes through save(), which encodes the whole map,
 * moves a damaged value aside before overwriting it, and signals. The record add() returns is the
 * undo state that restore() takes back.
 */
#include "solo/SoloHistory.h"

#include "kit/TextTime.h"
#include "kit/VoiceNote.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/JsonFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <cmath>

// Whether each optional is set is hashed beside its text, because operator== tells a missing rule
// from an empty one.
size_t qHash(const SoloRecord& r, size_t seed) {
    return qHashMulti(seed, r.name, r.best, r.last, r.count, r.rule.value_or(QString()), bool(r.rule),
                      r.voiceNote.value_or(QString()), bool(r.voiceNote));
}

SoloHistory::SoloHistory(Defaults& defaults, const QString& key, Clock* clock, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_key(key)
    , m_clock(clock) {
    const QVariant stored = m_defaults.value(m_key);
    if (!stored.isValid())
        return;
    // A value of the wrong type and one that fails to decode end alike: no records, and the raw
    // value held until the first save.
    const auto bytes = m_defaults.data(m_key);
    const auto decoded = bytes ? decode(*bytes) : std::nullopt;
    if (decoded)
        m_records = *decoded;
    else
        m_damaged = stored;
}

std::optional<SoloRecord> SoloHistory::record(const QString& name) const {
    const auto it = m_records.constFind(EffortKey::key(name));
    if (it == m_records.constEnd())
        return std::nullopt;
    return *it;
}

// A repeat starts from a copy of the old record, so name, rule and voice note carry over. With
// best 610 and count 2, a run of 650 gives best 610, last 650, count 3.
std::optional<SoloRecord> SoloHistory::add(const QString& name, double seconds) {
    const QString k = EffortKey::key(name);
    std::optional<SoloRecord> old;
    if (const auto it = m_records.constFind(k); it != m_records.constEnd())
        old = *it;
    SoloRecord r;
    if (old) {
        r = *old;
        r.best = seconds < old->best ? seconds : old->best;
        r.count = old->count + 1;
    } else {
        r.name = name.trimmed();
        r.best = seconds;
        r.count = 1;
    }
    r.last = seconds;
    m_records.insert(k, r);
    save();
    return old;
}

void SoloHistory::setRule(const QString& name, const QString& text) {
    const auto it = m_records.find(EffortKey::key(name));
    if (it == m_records.end())
        return;
    it->rule = text.trimmed();
    save();
}

// The two notes differ on empty input: blank text keeps the earlier rule, while a missing voice
// name clears the stored one.
void SoloHistory::setNotes(const QString& name, const QString& text, const std::optional<QString>& voice) {
    const auto it = m_records.find(EffortKey::key(name));
    if (it == m_records.end())
        return;
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        it->rule = trimmed;
    it->voiceNote = voice;
    save();
}

// Passing no record erases the task, which undoes a first attempt.
void SoloHistory::restore(const QString& name, const std::optional<SoloRecord>& record) {
    const QString k = EffortKey::key(name);
    if (record)
        m_records.insert(k, *record);
    else
        m_records.remove(k);
    save();
}

void SoloHistory::remove(const QString& key) {
    const auto it = m_records.constFind(key);
    // The name comes from stored data, so it must be a plain file name before it is joined to the
    // folder and deleted.
    if (it != m_records.constEnd() && it->voiceNote && VoiceNote::isPlainFileName(*it->voiceNote))
        QFile::remove(QDir(VoiceNote::folder()).filePath(*it->voiceNote));
    m_records.remove(key);
    save();
}

void SoloHistory::clear() {
    m_records.clear();
    save();
}

void SoloHistory::keepDamagedAside() {
    if (!m_damaged)
        return;
    // As the store files do: the unreadable value goes aside under a stamped
    // name, never over an earlier copy, before anything replaces it.
    const QDateTime when = (m_clock ? m_clock->now() : QDateTime::currentDateTimeUtc()).toUTC();
    const QString base =
        m_key + QStringLiteral(".damaged-") + when.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    // The stamp counts whole seconds, so a second copy within one second takes the suffix -2, then
    // -3.
    QString target = base;
    for (int n = 2; m_defaults.contains(target); ++n)
        target = base + QStringLiteral("-%1").arg(n);
    m_defaults.setValue(target, *m_damaged);
    m_damagedCopy = target;
    m_damaged.reset();
}

void SoloHistory::save() {
    const QByteArray bytes = encode(m_records);
    // A number JSON cannot hold leaves the stored value as it was.
    if (!bytes.isEmpty()) {
        keepDamagedAside();
        m_defaults.setValue(m_key, bytes);
    }
    // Listeners are told even when nothing was written, since the records in memory have changed.
    emit recordsChanged();
}

QByteArray SoloHistory::encode(const Records& records) {
    QJsonObject root;
    for (auto it = records.constBegin(); it != records.constEnd(); ++it) {
        const SoloRecord& r = *it;
        QJsonObject o;
        o.insert(QStringLiteral("name"), r.name);
        o.insert(QStringLiteral("best"), r.best);
        o.insert(QStringLiteral("last"), r.last);
        o.insert(QStringLiteral("count"), r.count);
        if (r.rule)
            o.insert(QStringLiteral("rule"), *r.rule);
        if (r.voiceNote)
            o.insert(QStringLiteral("voiceNote"), *r.voiceNote);
        root.insert(it.key(), o);
    }
    return Json::writeCompact(root).value_or(QByteArray());
}

// All or nothing: one malformed entry rejects the whole value, so a partial map can't later
// overwrite the rest.
std::optional<SoloHistory::Records> SoloHistory::decode(const QByteArray& bytes) {
    const std::optional<QJsonValue> doc = Json::parse(bytes);
    if (!doc || !doc->isObject())
        return std::nullopt;
    const QJsonObject root = doc->toObject();
    Records records;
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        if (!it->isObject())
            return std::nullopt;
        const QJsonObject o = it->toObject();
        const QJsonValue name = o.value(QStringLiteral("name"));
        const QJsonValue best = o.value(QStringLiteral("best"));
        const QJsonValue last = o.value(QStringLiteral("last"));
        const QJsonValue count = o.value(QStringLiteral("count"));
        if (!name.isString() || !best.isDouble() || !last.isDouble() || !count.isDouble())
            return std::nullopt;
        // JSON numbers are doubles; a count of 2.5 or one beyond int range is refused before the
        // cast.
        const double c = count.toDouble();
        if (c != std::floor(c) || std::abs(c) > 2147483647.0)
            return std::nullopt;
        SoloRecord r;
        r.name = name.toString();
        r.best = best.toDouble();
        r.last = last.toDouble();
        r.count = int(c);
        for (const auto& [field, slot] : {std::pair{QStringLiteral("rule"), &r.rule},
                                          std::pair{QStringLiteral("voiceNote"), &r.voiceNote}}) {
            // An absent field leaves the optional unset, but an explicit null is not a string and
            // fails the decode.
            const QJsonValue v = o.value(field);
            if (v.isUndefined())
                continue;
            if (!v.isString())
                return std::nullopt;
            *slot = v.toString();
        }
        records.insert(it.key(), r);
    }
    return records;
}

double SoloResult::overtime() const {
    return std::max(0.0, worked - planned);
}

// A first run counts as a record; equalling the old best does not.
bool SoloResult::isRecord() const {
    return !previous || worked < previous->best;
}

// 610 s gives 549 s, or 9.15 minutes, so 540 s; 30 s rounds to zero minutes and is lifted to 60.
double SoloResult::targetFor(double seconds) {
    return std::max(std::round(seconds * 0.9 / 60) * 60, 60.0);
}

double SoloResult::target() const {
    return targetFor(previous ? std::min(worked, previous->best) : worked);
}

// With 1500 s planned, 1199 s is early, 1200 to 1500 s is on time, and anything longer is over.
QString SoloResult::pace() const {
    if (worked < 0.8 * planned)
        return QStringLiteral("early");
    if (worked <= planned)
        return QStringLiteral("onTime");
    return QStringLiteral("over");
}
