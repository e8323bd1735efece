/*
 * Holds the attempts at each task in a map in memory and mirrors that map to one JSON file. The
 * constructor fills the map through EffortReader; record and removeEffort change it, save it and
 * then emit segmentsChanged, so listeners read the new state. Saving walks the map in key order
 * and joins one text per task, taking unchanged tasks from m_encoded. clear drops the map and that
 * cache together and deletes the file instead of saving. Ranks, bests and averages are worked out
 * from the attempts when asked for, so nothing derived has to be kept in step.
 */
#include "focus/EffortStore.h"

#include "focus/EffortReader.h"

#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <limits>

// Attempts, tasks and outcomes.

QVector<Effort> TaskSegment::races() const {
    QVector<Effort> out;
    for (const Effort& e : efforts)
        if (e.isRace())
            out.append(e);
    return out;
}

qsizetype TaskSegment::raceCount() const {
    return std::count_if(efforts.cbegin(), efforts.cend(), [](const Effort& e) { return e.isRace(); });
}

std::optional<double> TaskSegment::best() const {
    std::optional<double> out;
    for (const Effort& e : efforts)
        if (e.isRace() && (!out || e.seconds < *out))
            out = e.seconds;
    return out;
}

// Looks at each date instead of taking the last attempt, since record accepts a date from its
// caller and appends without sorting.
std::optional<QDateTime> TaskSegment::lastDate() const {
    std::optional<QDateTime> out;
    for (const Effort& e : efforts)
        if (!out || e.date > *out)
            out = e.date;
    return out;
}

std::optional<double> TaskSegment::average() const {
    double sum = 0;
    qsizetype n = 0;
    for (const Effort& e : efforts)
        if (e.isRace()) {
            sum += e.seconds;
            ++n;
        }
    if (n == 0)
        return std::nullopt;
    return sum / double(n);
}

size_t qHash(const Effort& e, size_t seed) {
    return qHashMulti(seed, e.date, e.seconds, e.kind.value_or(QString()), bool(e.kind), e.steps.value_or(0),
                      bool(e.steps));
}

size_t qHash(const TaskSegment& s, size_t seed) {
    return qHashMulti(seed, s.name, s.efforts);
}

size_t qHash(const EffortOutcome& o, size_t seed) {
    return qHashMulti(seed, o.seconds, o.rank, o.count, o.previousBest.value_or(0), bool(o.previousBest));
}

// The store.

QString EffortStore::defaultURL() {
    return Paths::join(Paths::appSupport(), QStringLiteral("efforts.json"));
}

EffortStore::EffortStore(const QString& url, QObject* parent)
    : QObject(parent)
    , m_file(url) {
    const auto bytes = m_file.loadBytes();
    if (!bytes)
        return;
    auto decoded = EffortReader::read(*bytes);
    if (!decoded) {
        m_file.markUndecodable();
        return;
    }
    m_segments = std::move(*decoded);
    m_file.markLoaded();
}

// The result points into m_segments, so it must not be held across a record, a removal or a clear.
const TaskSegment* EffortStore::segment(const QString& name) const {
    const auto it = m_segments.constFind(key(name));
    return it == m_segments.constEnd() ? nullptr : &*it;
}

QVector<TaskSegment> EffortStore::recent() const {
    struct Dated {
        qint64 last;
        const TaskSegment* segment;
    };
    // Finds each task's last date once, so the sort compares plain numbers and moves small pairs
    // rather than whole tasks. A task with no attempts gets the lowest number and ends up last;
    // ties keep the map's key order.
    QVector<Dated> dated;
    dated.reserve(m_segments.size());
    for (const TaskSegment& s : m_segments) {
        const auto last = s.lastDate();
        dated.append({last ? last->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), &s});
    }
    std::stable_sort(dated.begin(), dated.end(),
                     [](const Dated& a, const Dated& b) { return a.last > b.last; });
    QVector<TaskSegment> out;
    out.reserve(dated.size());
    for (const Dated& d : dated)
        out.append(*d.segment);
    return out;
}

EffortOutcome EffortStore::record(const QString& name, double seconds, TimerKind kind,
                                  std::optional<qint64> steps) {
    return record(name, seconds, Clock::current().now(), kind, steps);
}

EffortOutcome EffortStore::record(const QString& name, double seconds, const QDateTime& date, TimerKind kind,
                                  std::optional<qint64> steps) {
    const QString k = key(name);
    // Works on a copy that goes back under the same key below. A later spelling with the same key
    // leaves the stored name as it is.
    TaskSegment segment;
    if (const auto it = m_segments.constFind(k); it != m_segments.constEnd())
        segment = *it;
    else
        segment.name = name.trimmed();
    // Must be read before the append, or a new fastest time would be reported as its own previous
    // best.
    const std::optional<double> previousBest = segment.best();

    Effort effort;
    effort.date = date;
    effort.seconds = seconds;
    effort.kind = rawValue(kind);
    effort.steps = steps;
    segment.efforts.append(effort);
    m_segments.insert(k, segment);
    save();
    emit segmentsChanged();

    EffortOutcome outcome;
    outcome.seconds = seconds;
    outcome.previousBest = previousBest;
    if (kind == TimerKind::race) {
        // The segment already holds the new attempt, so it counts in races but is not faster than
        // itself. Equal times share a rank: with races of 60 and 50 stored, a new 55 finds one
        // faster and gets rank 2 of 3, while a new 50 finds none and gets rank 1.
        qint64 faster = 0;
        qint64 races = 0;
        for (const Effort& e : std::as_const(segment.efforts))
            if (e.isRace()) {
                ++races;
                if (e.seconds < seconds)
                    ++faster;
            }
        outcome.rank = 1 + faster;
        outcome.count = races;
    } else {
        // Zone and steps attempts are not ranked: rank stays 1, so isRecord() holds for each of
        // them, and count takes in attempts of all kinds at the task.
        outcome.rank = 1;
        outcome.count = segment.efforts.size();
    }
    return outcome;
}

void EffortStore::removeEffort(const QString& name, const QDateTime& date) {
    const QString k = key(name);
    const auto it = m_segments.find(k);
    if (it == m_segments.end())
        return;
    // Takes out every attempt with this exact moment, not just the first. A task left without
    // attempts goes too, along with its cached text.
    it->efforts.removeIf([&date](const Effort& e) { return e.date == date; });
    if (it->efforts.isEmpty()) {
        m_segments.erase(it);
        m_encoded.remove(k);
    }
    save();
    emit segmentsChanged();
}

double EffortStore::zoneToday() const {
    return zoneToday(Clock::current().now());
}

double EffortStore::zoneToday(const QDateTime& moment, const QTimeZone& zone) const {
    // The day's bounds once, so each attempt costs two comparisons of numbers.
    const QDate day = moment.toTimeZone(zone).date();
    // Midnight to the next midnight, with the end left out. Asking the zone for both bounds keeps
    // the sum right on days of 23 or 25 hours, where adding 24 hours would not.
    const qint64 start = QDateTime(day, QTime(0, 0), zone).toMSecsSinceEpoch();
    const qint64 end = QDateTime(day.addDays(1), QTime(0, 0), zone).toMSecsSinceEpoch();
    double sum = 0;
    for (const TaskSegment& s : m_segments)
        for (const Effort& e : s.efforts)
            if (e.kind && *e.kind == QLatin1String("zone")) {
                const qint64 at = e.date.toMSecsSinceEpoch();
                if (at >= start && at < end)
                    sum += e.seconds;
            }
    return sum;
}

void EffortStore::clear() {
    m_segments.clear();
    m_encoded.clear();
    QFile::remove(m_file.path());
    emit segmentsChanged();
}

// The file.

namespace {

void writeSegment(Json::Writer& w, const TaskSegment& s) {
    // Keys in sorted order, as the file layout has them.
    w.beginObject();
    w.key(QLatin1StringView("efforts"));
    w.beginArray();
    for (const Effort& e : s.efforts) {
        w.beginObject();
        w.field(QLatin1StringView("date"), e.date);
        if (e.kind)
            w.field(QLatin1StringView("kind"), *e.kind);
        w.field(QLatin1StringView("seconds"), e.seconds);
        if (e.steps)
            w.field(QLatin1StringView("steps"), double(*e.steps));
        w.endObject();
    }
    w.endArray();
    w.field(QLatin1StringView("name"), s.name);
    w.endObject();
}

// The text of one value as it stands one level deep in a pretty document.
std::optional<std::string> nestedText(const TaskSegment& s) {
    // The surrounding array makes the writer indent the object as it will stand inside the
    // top-level object.
    Json::Writer w;
    w.beginArray();
    writeSegment(w, s);
    w.endArray();
    if (!w.ok())
        return std::nullopt;
    // Without the "[\n  " before the object and the "\n]" after it.
    const QByteArray bytes = w.bytes();
    // Four bytes go from the front and two from the back: 106 bytes leave 100, starting at offset
    // 4.
    return std::string(bytes.constData() + 4, size_t(bytes.size() - 6));
}

std::string keyText(const QString& key) {
    Json::Writer w(false);
    w.value(key);
    const QByteArray bytes = w.bytes();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

std::string joinMembers(const QVector<std::string>& members) {
    if (members.isEmpty())
        return "{}";
    // Room for the braces and up to four bytes of separator per member, so the text grows without
    // reallocating: members of 10 and 20 bytes reserve 42 and fill 40.
    size_t size = 4;
    for (const std::string& m : members)
        size += m.size() + 4;
    std::string out;
    out.reserve(size);
    out += '{';
    for (qsizetype i = 0; i < members.size(); ++i) {
        out += i == 0 ? "\n  " : ",\n  ";
        out += members.at(i);
    }
    out += "\n}";
    return out;
}

} // namespace

std::optional<std::string> EffortStore::encodedMember(const QString& k, const TaskSegment& segment) {
    auto cached = m_encoded.constFind(k);
    // The cached copy is compared in full, so a changed task misses here without anyone having to
    // invalidate it.
    if (cached != m_encoded.constEnd() && cached->first == segment)
        return cached->second;
    auto body = nestedText(segment);
    if (!body)
        return std::nullopt;
    std::string text = keyText(k) + " : " + *body;
    m_encoded.insert(k, {segment, text});
    return text;
}

std::optional<QByteArray> EffortStore::encode(const Segments& segments) {
    QVector<std::string> members;
    members.reserve(segments.size());
    for (auto it = segments.cbegin(); it != segments.cend(); ++it) {
        auto body = nestedText(*it);
        if (!body)
            return std::nullopt;
        members.append(keyText(it.key()) + " : " + *body);
    }
    const std::string out = joinMembers(members);
    return QByteArray(out.data(), qsizetype(out.size()));
}

void EffortStore::save() {
    QVector<std::string> members;
    members.reserve(m_segments.size());
    // One task that cannot be encoded ends the save before anything is written, so the file is not
    // replaced by one that lacks that task.
    for (auto it = m_segments.cbegin(); it != m_segments.cend(); ++it) {
        auto text = encodedMember(it.key(), *it);
        if (!text)
            return;
        members.append(std::move(*text));
    }
    const std::string out = joinMembers(members);
    m_file.writeBytes(QByteArray(out.data(), qsizetype(out.size())));
}
