/*
 * Draws motivation thoughts from two JSON files and lets the engine improve them afterwards.
 * Creation fills the concept, source and evidence tables from the knowledge file, and the concept
 * ids and comments per state from the content file. A draw in next publishes a complete local item
 * at once and then calls refine; the reply comes back later through merged and setCurrent. All of
 * this meets in m_current, and m_token decides which reply may still change it.
 */
#include "guidance/MotivationLibrary.h"

#include "engine/ChallengeResult.h"
#include "engine/EngineTask.h"
#include "platform/Paths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace {

// A missing key and a value that is not a string both give an empty text. A source's year
// therefore has to be a JSON string to appear in its label; a bare number leaves the brackets
// empty.
QString textOf(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

std::optional<QString> optionalTextOf(const QJsonObject& o, const char* key) {
    return EngineJson::optionalText(o.value(QLatin1String(key)));
}

std::optional<QJsonObject> readObject(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // Valid JSON with an array at the top is refused just like broken JSON, so callers have a
    // single failure to handle.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// An object of objects, taken whole; anything else is empty. Kept as it is:
// its entries are only looked up, a few at a time.
QJsonObject objectOfObjects(const QJsonValue& value) {
    if (!value.isObject())
        return {};
    const QJsonObject o = value.toObject();
    // One wrong entry empties the whole table, not only itself: {"a": {}, "b": 3} gives no entries
    // at all.
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        if (!it->isObject())
            return {};
    return o;
}

// Accepts 3 and 3.0, but neither 3.5 nor the string "3". The limit lies just below 2^53, about
// 9.007e15, up to which a double holds every whole number exactly, so the cast loses nothing.
std::optional<qint64> wholeNumber(const QJsonValue& v) {
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || std::abs(d) > 9.0e15)
        return std::nullopt;
    return qint64(d);
}

} // namespace

// Covers the same nine fields as the defaulted equality, so equal items hash alike. A field added
// to the struct joins the equality by itself but this list only by hand; leaving it out costs
// collisions, not wrong lookups.
size_t qHash(const MotivationItem& i, size_t seed) {
    return qHashMulti(seed, i.conceptId, i.conceptName, i.text, i.partial, i.sources, i.business, i.comment,
                      i.lensLabel, i.chapter);
}

MotivationSetup MotivationSetup::fromEnvironment(const QProcessEnvironment& variables) {
    MotivationSetup setup;
    EngineSetup engine;
    engine.environment = variables;
    engine.resources = Paths::resources();
    // The lambda keeps its own copy of the engine setup because it is called again for each
    // refinement, long after this function has returned.
    setup.locate = [engine] { return EngineClient::locate(engine); };
    const QString key = QStringLiteral("ORVO_CONTENT");
    if (variables.contains(key)) {
        setup.contentFile = variables.value(key);
    } else {
        const QString shipped = Paths::join(Paths::resources(), QStringLiteral("orvo-content.json"));
        // Without the shipped file contentFile stays unset, and loadContent then leaves the
        // content empty. The random source is not set here either; the constructor supplies it.
        if (QFile::exists(shipped))
            setup.contentFile = shipped;
    }
    return setup;
}

MotivationLibrary::MotivationLibrary(MotivationSetup setup, QObject* parent)
    : QObject(parent)
    , m_setup(std::move(setup)) {
    // The defaults must be in place before loading: loadKnowledge calls locate straight away, and
    // calling an empty std::function throws.
    if (!m_setup.locate)
        m_setup.locate = [] { return EngineClient::locate(); };
    if (!m_setup.random)
        m_setup.random = [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); };
    loadKnowledge();
    loadContent();
}

// Every early return leaves the tables empty. available() is then false and next finds no
// candidate, which is how a missing engine or knowledge file shows itself.
void MotivationLibrary::loadKnowledge() {
    const EngineResult<EngineClient> engine = m_setup.locate();
    if (!engine)
        return;
    const std::optional<QJsonObject> base = readObject(engine->base());
    if (!base)
        return;
    for (const QJsonObject& node : EngineJson::objects(base->value(QLatin1String("concepts")))) {
        const QJsonValue id = node.value(QLatin1String("id"));
        // Nodes without a string id are skipped, and of two nodes with the same id the later one
        // wins.
        if (id.isString())
            m_concepts.insert(id.toString(), node);
    }
    m_sources = objectOfObjects(base->value(QLatin1String("sources")));
    m_evidence = objectOfObjects(base->value(QLatin1String("evidence")));
}

void MotivationLibrary::loadContent() {
    if (!m_setup.contentFile)
        return;
    const std::optional<QJsonObject> file = readObject(*m_setup.contentFile);
    if (!file)
        return;
    const QJsonObject states = objectOfObjects(file->value(QLatin1String("states")));
    for (auto it = states.constBegin(); it != states.constEnd(); ++it) {
        const QJsonObject state = it->toObject();
        // The key has to equal rawValue of a state, because that is what next looks up.
        m_content.insert(it.key(), {EngineJson::texts(state.value(QLatin1String("concepts"))),
                                    EngineJson::texts(state.value(QLatin1String("comments")))});
    }
}

// The one place that writes m_current. An equal item raises no signal, so a reply that adds
// nothing causes no redraw. The value is stored before the signal because listeners read it back
// through current().
void MotivationLibrary::setCurrent(std::optional<MotivationItem> item) {
    if (item == m_current)
        return;
    m_current = std::move(item);
    emit currentChanged();
}

// Returns a position in the list, which must not be empty. With A, B, B and A to avoid, the
// positions are 1 and 2, and a draw of 1 returns 2. Repeated texts count once per position, so
// they come up more often.
int MotivationLibrary::pick(const QStringList& list, const std::optional<QString>& avoid) const {
    // Drawing again until the pick differs from the previous one is the same
    // as drawing among the positions that differ.
    QList<int> positions;
    for (int i = 0; i < list.size(); ++i)
        if (!avoid || list.at(i) != *avoid)
            positions.append(i);
    // When every entry equals the one to avoid, all are allowed again; a list with a single text
    // thus keeps working and repeats it.
    if (positions.isEmpty())
        for (int i = 0; i < list.size(); ++i)
            positions.append(i);
    // The random source can be handed in from outside, so its answer is forced into range: with
    // two positions, a 5 becomes 1.
    const int at = std::clamp(m_setup.random(int(positions.size())), 0, int(positions.size()) - 1);
    return positions.at(at);
}

std::optional<MotivationItem> MotivationLibrary::next(DevaState state) {
    const QString key = rawValue(state);
    const auto entry = m_content.constFind(key);
    QStringList candidates;
    if (entry != m_content.constEnd())
        for (const QString& id : entry->concepts)
            if (m_concepts.contains(id))
                candidates.append(id);
    if (candidates.isEmpty() || entry->comments.isEmpty()) {
        setCurrent(std::nullopt);
        return std::nullopt;
    }
    // The previous pair for this state steers both draws, each on its own: after A with comment x,
    // neither A nor x returns if there is an alternative. The new pair may be stored only after
    // both draws, as the insert overwrites the entry this iterator points to.
    const auto last = m_last.constFind(key);
    const bool hasLast = last != m_last.constEnd();
    const QString conceptId =
        candidates.at(pick(candidates, hasLast ? std::optional<QString>(last->first) : std::nullopt));
    const QString comment = entry->comments.at(
        pick(entry->comments, hasLast ? std::optional<QString>(last->second) : std::nullopt));
    m_last.insert(key, {conceptId, comment});

    const QJsonObject node = m_concepts.value(conceptId);
    const QJsonObject practice = node.value(QLatin1String("practice")).toObject();
    QStringList business;
    // Only the parts that exist are collected, so a missing one leaves no stray space when they
    // are joined.
    for (const char* part : {"meaning", "environment"})
        if (const std::optional<QString> t = optionalTextOf(practice, part))
            business << *t;
    MotivationItem item;
    item.conceptId = conceptId;
    item.conceptName = optionalTextOf(node, "name").value_or(conceptId);
    item.text = textOf(node, "definition");
    item.partial = textOf(node, "status") == QLatin1String("PARTIAL");
    item.sources = labels(node);
    item.business = business.join(QLatin1Char(' '));
    item.comment = comment;
    setCurrent(item);
    // Must follow setCurrent, since refine takes the concept id from m_current. The caller gets
    // the unrefined item; an improved one arrives only through currentChanged.
    refine(state, QString(), true);
    return item;
}

// Gathers distinct source ids first and formats them afterwards. Evidence from S2, S10 and S2
// again gives two labels, S10 before S2, because the ids are sorted as text.
QStringList MotivationLibrary::labels(const QJsonObject& node) const {
    QStringList ids;
    for (const QString& evidenceId : EngineJson::texts(node.value(QLatin1String("evidence_ids")))) {
        const QJsonValue entry = m_evidence.value(evidenceId);
        if (!entry.isObject())
            continue;
        const QJsonValue source = entry.toObject().value(QLatin1String("source_id"));
        if (source.isString() && !ids.contains(source.toString()))
            ids.append(source.toString());
    }
    std::sort(ids.begin(), ids.end());
    QStringList out;
    for (const QString& id : ids) {
        const QJsonObject source = m_sources.value(id).toObject();
        out << QStringLiteral("[") + id + QStringLiteral("] ") + textOf(source, "author") +
                   QStringLiteral(" (") + textOf(source, "year") + QStringLiteral(")");
    }
    return out;
}

void MotivationLibrary::refine(DevaState state, const QString& task, bool keepConcept) {
    const EngineResult<EngineClient> engine = m_setup.locate();
    if (!engine)
        return;
    // Counted only once an engine is found, so a failed attempt does not invalidate a request that
    // is still running.
    const int mine = ++m_token;
    QJsonObject request{{QStringLiteral("action"), QStringLiteral("thought")},
                        {QStringLiteral("role"), m_role},
                        {QStringLiteral("state"), rawValue(state)},
                        {QStringLiteral("task"), task}};
    if (keepConcept && m_current)
        request.insert(QStringLiteral("concept"), m_current->conceptId);
    // The client and the request are copied into the work below, which runs on an engine thread
    // and so touches no member of the library.
    const EngineClient client = engine.value();
    runEngineTask(
        this,
        [client, request]() -> std::optional<QJsonObject> {
            const EngineResult<QJsonObject> reply = client.run(request);
            if (!reply)
                return std::nullopt;
            const QJsonValue thought = reply->value(QLatin1String("thought"));
            if (!thought.isObject())
                return std::nullopt;
            return thought.toObject();
        },
        [this, mine](const std::optional<QJsonObject>& thought) {
            // With requests 4 and 5 under way, the reply to 4 finds m_token at 5 and is dropped,
            // whichever arrives first.
            if (!thought || mine != m_token)
                return;
            if (std::optional<MotivationItem> item = merged(*thought))
                setCurrent(std::move(item));
        });
}

// Works on a copy of the current item, so the drawn comment always survives; publishing the result
// is left to refine.
std::optional<MotivationItem> MotivationLibrary::merged(const QJsonObject& thought) const {
    const std::optional<QString> conceptId = optionalTextOf(thought, "concept_id");
    if (!conceptId || !m_current)
        return std::nullopt;
    const QString lens = textOf(thought, "lens");
    QString chapter;
    const QJsonValue chapterValue = thought.value(QLatin1String("chapter"));
    if (chapterValue.isObject()) {
        const QJsonObject c = chapterValue.toObject();
        const std::optional<qint64> no = wholeNumber(c.value(QLatin1String("no")));
        const std::optional<QString> pl = optionalTextOf(c, "pl");
        // Needs both parts: 3 and "Woda" give "Rozdział 3 · Woda (mapa robocza)". Otherwise the
        // chapter is empty, which also clears one set by an earlier reply.
        if (no && pl)
            chapter = QStringLiteral("Rozdział %1 · %2 (mapa robocza)").arg(*no).arg(*pl);
    }
    MotivationItem item = *m_current;
    // When the engine answers with another known concept, everything tied to the old one is
    // replaced together. The business text becomes the lens even if that is empty, as the old text
    // would describe the wrong concept.
    if (*conceptId != m_current->conceptId && m_concepts.contains(*conceptId)) {
        const QJsonObject node = m_concepts.value(*conceptId);
        item.conceptId = *conceptId;
        item.conceptName = optionalTextOf(node, "name").value_or(*conceptId);
        item.text = textOf(node, "definition");
        item.partial = textOf(node, "status") == QLatin1String("PARTIAL");
        item.sources = labels(node);
        item.business = lens;
    } else if (!lens.isEmpty()) {
        // Reached for the same concept and also for an id the knowledge file lacks; the concept's
        // fields stay, and an empty lens keeps the business text.
        item.business = lens;
    }
    item.lensLabel = optionalTextOf(thought, "lens_label").value_or(MotivationItem::defaultLensLabel());
    item.chapter = chapter;
    return item;
}

// Gives a result only for a known concept whose practice object holds an experiment text. The name
// falls back to the id, as it does in next.
std::optional<MotivationExperiment> MotivationLibrary::experiment(const QString& conceptId) const {
    const auto node = m_concepts.constFind(conceptId);
    if (node == m_concepts.constEnd())
        return std::nullopt;
    const QJsonValue practice = node->value(QLatin1String("practice"));
    if (!practice.isObject())
        return std::nullopt;
    const std::optional<QString> text = optionalTextOf(practice.toObject(), "experiment");
    if (!text)
        return std::nullopt;
    return MotivationExperiment{optionalTextOf(*node, "name").value_or(conceptId), *text};
}
