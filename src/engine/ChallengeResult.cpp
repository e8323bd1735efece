/*
 * Turns the engine's loosely typed JSON reply into an immutable ChallengeResult and hashes such
 * results for Qt containers. fromJson insists on two objects, then passes each field through an
 * EngineJson reader that swaps a value of the wrong kind for an empty text, an empty list, 0 or
 * nothing, so one bad field costs only itself. The readers keep no state. The hash functions take
 * in the same members that the defaulted equality compares; a new member is read and hashed only
 * once it is listed in both places.
 */
#include "engine/ChallengeResult.h"

#include <QJsonArray>
#include <QVariant>
#include <cmath>
#include <limits>

namespace EngineJson {

QString text(const QJsonValue& v) {
    if (v.isString())
        return v.toString();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // The variant prints whole numbers without a fraction: 12 becomes "12" and 0.25 becomes
    // "0.25".
    if (v.isDouble())
        return v.toVariant().toString();
    return {};
}

std::optional<QString> optionalText(const QJsonValue& v) {
    if (v.isString())
        return v.toString();
    return std::nullopt;
}

int integer(const QJsonValue& v) {
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // Checked before the cast, because converting an out-of-range double to int is undefined. 25.0
    // passes as 25, while 25.5 and 3e9 both give 0.
    if (!std::isfinite(d) || d != std::floor(d) || std::abs(d) > std::numeric_limits<int>::max())
        return 0;
    return int(d);
}

// The array's elements converted, or nothing when one of them is of another kind.
template <typename T, typename Is, typename To> QList<T> allOf(const QJsonValue& v, Is is, To to) {
    QList<T> out;
    if (!v.isArray())
        return out;
    for (const QJsonValue& e : v.toArray()) {
        // One wrong element discards the whole list: ["a", 3, "b"] read as texts is empty, not "a"
        // and "b".
        if (!is(e))
            return {};
        out.append(to(e));
    }
    return out;
}

QList<QString> texts(const QJsonValue& v) {
    return allOf<QString>(
        v, [](const QJsonValue& e) { return e.isString(); },
        [](const QJsonValue& e) { return e.toString(); });
}

QList<QJsonObject> objects(const QJsonValue& v) {
    return allOf<QJsonObject>(
        v, [](const QJsonValue& e) { return e.isObject(); },
        [](const QJsonValue& e) { return e.toObject(); });
}

} // namespace EngineJson

std::optional<ChallengeResult> ChallengeResult::fromJson(const QJsonObject& json) {
    using namespace EngineJson;
    // A missing key yields an undefined value, which fails isObject just as a value of another
    // kind does.
    const QJsonValue challengeValue = json.value(QLatin1String("challenge"));
    const QJsonValue metaValue = json.value(QLatin1String("meta"));
    if (!challengeValue.isObject() || !metaValue.isObject())
        return std::nullopt;
    const QJsonObject c = challengeValue.toObject();
    const QJsonObject m = metaValue.toObject();

    ChallengeResult r;
    r.m_title = text(c.value(QLatin1String("title")));
    r.m_goal = text(c.value(QLatin1String("goal")));
    r.m_feedback = text(c.value(QLatin1String("feedback_signal")));
    r.m_success = text(c.value(QLatin1String("success_criteria")));
    r.m_stopRule = text(c.value(QLatin1String("stop_rule")));
    r.m_steps = texts(c.value(QLatin1String("steps")));
    r.m_difficulty = integer(c.value(QLatin1String("difficulty")));
    r.m_minutes = integer(c.value(QLatin1String("time_box_min")));
    for (const QJsonObject& o : objects(c.value(QLatin1String("deva_rationale"))))
        r.m_criteria.append({text(o.value(QLatin1String("criterion"))), text(o.value(QLatin1String("how")))});
    r.m_conceptIds = texts(c.value(QLatin1String("concept_ids")));

    r.m_source = text(m.value(QLatin1String("source")));
    r.m_reason = text(m.value(QLatin1String("reason")));
    r.m_roleEngine = text(m.value(QLatin1String("role_engine")));
    r.m_costUSD = text(m.value(QLatin1String("cost_usd")));
    // Only a JSON text counts here: the number 0.5 reads as nothing, whereas cost_usd above would
    // turn it into "0.5".
    r.m_spentTodayUSD = optionalText(m.value(QLatin1String("spent_today_usd")));
    r.m_dailyBudgetUSD = optionalText(m.value(QLatin1String("daily_budget_usd")));
    for (const QJsonObject& o : objects(m.value(QLatin1String("rounds"))))
        r.m_rounds.append({text(o.value(QLatin1String("model"))), text(o.value(QLatin1String("usd"))),
                           texts(o.value(QLatin1String("issues"))),
                           optionalText(o.value(QLatin1String("error")))});
    r.m_issues = texts(m.value(QLatin1String("issues")));
    r.m_state = text(m.value(QLatin1String("state")));
    return r;
}

size_t qHash(const ChallengeResult::Criterion& c, size_t seed) {
    return qHashMulti(seed, c.id, c.how);
}

size_t qHash(const ChallengeResult::Round& r, size_t seed) {
    // Hashing has_value as well keeps a missing error apart from an empty one, as equality does.
    return qHashMulti(seed, r.model, r.usd, qHashRange(r.issues.begin(), r.issues.end()), r.error.has_value(),
                      r.error.value_or(QString()));
}

size_t qHash(const ChallengeResult& r, size_t seed) {
    const auto range = [](const auto& list) { return qHashRange(list.begin(), list.end()); };
    // The first hash becomes the seed of the second, so both halves count. qHashRange picks up the
    // Criterion and Round overloads above for those lists.
    seed = qHashMulti(seed, r.title(), r.goal(), r.feedback(), r.success(), r.stopRule(), range(r.steps()),
                      r.difficulty(), r.minutes(), range(r.criteria()), range(r.conceptIds()));
    return qHashMulti(seed, r.source(), r.reason(), r.roleEngine(), r.costUSD(),
                      r.spentTodayUSD().has_value(), r.spentTodayUSD().value_or(QString()),
                      r.dailyBudgetUSD().has_value(), r.dailyBudgetUSD().value_or(QString()),
                      range(r.rounds()), range(r.issues()), r.state());
}
