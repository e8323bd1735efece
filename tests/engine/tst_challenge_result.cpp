/*
 * Pins down how ChallengeResult reads an engine reply: what it refuses outright and what it turns
 * into an empty value. Each test passes JSON text through read(), which parses it and hands the
 * object to ChallengeResult::fromJson, and then compares the getters. The tables show the main
 * rule: only a challenge or meta that is missing or no object gives no result, while a wrong type
 * further inside costs just that field or list. The last test covers equality and hashing.
 */
#include "engine/ChallengeResult.h"

#include <QJsonDocument>
#include <QTest>

namespace {

std::optional<ChallengeResult> read(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Broken JSON stops the whole run, so an empty optional from read() can only mean that
    // fromJson refused the object, not that a test text has a typing error.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s", json.constData());
    return ChallengeResult::fromJson(doc.object());
}

} // namespace

class TestChallengeResult : public QObject {
    Q_OBJECT
private slots:
    void needsChallengeAndMeta_data();
    void needsChallengeAndMeta();
    void emptyObjectsGiveEmptyValues();
    void fullReply();
    void scalars_data();
    void scalars();
    void lists_data();
    void lists();
    void equalAndHashAlike();
};

// Both parts must be there and be objects, but they may be empty. A text, a list or null in place
// of one counts like a missing part.
void TestChallengeResult::needsChallengeAndMeta_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("result");
    QTest::newRow("both") << QByteArray(R"({"ok": true, "challenge": {}, "meta": {}})") << true;
    QTest::newRow("no meta") << QByteArray(R"({"ok": true, "challenge": {}})") << false;
    QTest::newRow("meta a text") << QByteArray(R"({"challenge": {}, "meta": "x"})") << false;
    QTest::newRow("challenge a list") << QByteArray(R"({"challenge": [], "meta": {}})") << false;
    QTest::newRow("challenge null") << QByteArray(R"({"challenge": null, "meta": {}})") << false;
}

void TestChallengeResult::needsChallengeAndMeta() {
    QFETCH(QByteArray, json);
    QFETCH(bool, result);
    QCOMPARE(read(json).has_value(), result);
}

void TestChallengeResult::emptyObjectsGiveEmptyValues() {
    const std::optional<ChallengeResult> r = read(R"({"ok": true, "challenge": {}, "meta": {}})");
    QVERIFY(r);
    // Missing texts come back as empty strings, so a caller needs no separate check for them. Cost
    // belongs to this group too.
    for (const QString& t : {r->title(), r->goal(), r->feedback(), r->success(), r->stopRule(), r->source(),
                             r->reason(), r->roleEngine(), r->costUSD(), r->state()})
        QVERIFY(t.isEmpty());
    QVERIFY(r->steps().isEmpty() && r->criteria().isEmpty() && r->conceptIds().isEmpty());
    QVERIFY(r->rounds().isEmpty() && r->issues().isEmpty());
    QCOMPARE(r->difficulty(), 0);
    QCOMPARE(r->minutes(), 0);
    // The spent amount and the budget are optionals, so "not reported" stays distinct from an
    // amount of zero.
    QVERIFY(!r->spentTodayUSD() && !r->dailyBudgetUSD());
}

void TestChallengeResult::fullReply() {
    const std::optional<ChallengeResult> r = read(R"({"challenge": {
        "title": "Szkic w 25 minut", "goal": "Cel", "feedback_signal": "Sygnał", "success_criteria": "Sukces",
        "stop_rule": "Stop", "steps": ["a", "b"], "difficulty": 4, "time_box_min": 25,
        "deva_rationale": [{"criterion": "clear_goals", "how": "jasno"}, {"criterion": 2}],
        "concept_ids": ["c1"]},
      "meta": {"source": "claude", "reason": "r", "role_engine": "ceo", "cost_usd": "0.0123",
        "spent_today_usd": "0.50", "daily_budget_usd": "1.00", "issues": ["i"], "state": "deva",
        "rounds": [{"model": "sonnet", "usd": "0.01", "issues": ["x"], "error": "zły"}, {"model": "opus", "error": null}]}})");
    QVERIFY(r);
    QCOMPARE(r->title(), QStringLiteral("Szkic w 25 minut"));
    QCOMPARE(r->feedback(), QStringLiteral("Sygnał"));
    QCOMPARE(r->success(), QStringLiteral("Sukces"));
    QCOMPARE(r->stopRule(), QStringLiteral("Stop"));
    QCOMPARE(r->steps(), (QList<QString>{"a", "b"}));
    QCOMPARE(r->difficulty(), 4);
    QCOMPARE(r->minutes(), 25);
    // The second criterion has the number 2 as its name and no "how": the number turns into the
    // text "2", and the missing part becomes an empty text instead of dropping the entry.
    QCOMPARE(r->criteria(), (QList<ChallengeResult::Criterion>{{"clear_goals", "jasno"}, {"2", ""}}));
    QCOMPARE(r->conceptIds(), QList<QString>{"c1"});
    QCOMPARE(r->source(), QStringLiteral("claude"));
    QCOMPARE(r->roleEngine(), QStringLiteral("ceo"));
    // The amount stays the text that was sent; going through a number would lose the last zero of
    // "0.50".
    QCOMPARE(r->spentTodayUSD(), std::optional<QString>("0.50"));
    QCOMPARE(r->dailyBudgetUSD(), std::optional<QString>("1.00"));
    QCOMPARE(r->rounds().size(), 2);
    QCOMPARE(r->rounds().at(0), (ChallengeResult::Round{"sonnet", "0.01", {"x"}, QString("zły")}));
    // The second round lacks "usd" and "issues", which become an empty text and an empty list. Its
    // null error reads as no error, unlike the text in the first round.
    QCOMPARE(r->rounds().at(1), (ChallengeResult::Round{"opus", "", {}, std::nullopt}));
    QCOMPARE(r->issues(), QList<QString>{"i"});
    QCOMPARE(r->state(), QStringLiteral("deva"));
}

// Each row gives the inside of challenge and meta, then the four values expected from them. Fields
// left out of a row are expected at their empty value, so a row also shows that one odd field does
// not disturb the others.
void TestChallengeResult::scalars_data() {
    QTest::addColumn<QByteArray>("challenge");
    QTest::addColumn<QByteArray>("meta");
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("spent"); // "-" for none
    QTest::addColumn<QString>("title");

    // A digit inside a text is not converted: "3" gives 0, the same as no difficulty at all.
    QTest::newRow("difficulty as text") << QByteArray(R"({"difficulty": "3"})") << QByteArray("{}") << 0 << ""
                                        << "-"
                                        << "";
    QTest::newRow("difficulty as number") << QByteArray(R"({"difficulty": 3})") << QByteArray("{}") << 3 << ""
                                          << "-"
                                          << "";
    // A fraction is neither rounded nor cut off: 3.5 gives 0, not 3 or 4.
    QTest::newRow("fractional difficulty")
        << QByteArray(R"({"difficulty": 3.5})") << QByteArray("{}") << 0 << ""
        << "-"
        << "";
    // What counts is the value and not how it is written, so 2.0 passes as the whole number 2.
    QTest::newRow("whole number written with a fraction")
        << QByteArray(R"({"difficulty": 2.0})") << QByteArray("{}") << 2 << ""
        << "-"
        << "";
    QTest::newRow("boolean difficulty")
        << QByteArray(R"({"difficulty": true})") << QByteArray("{}") << 0 << ""
        << "-"
        << "";
    // The two amounts follow different rules. Cost accepts a number and turns 0.25 into "0.25",
    // while the spent amount accepts only a text, so 0.5 gives none.
    QTest::newRow("money as numbers")
        << QByteArray("{}") << QByteArray(R"({"cost_usd": 0.25, "spent_today_usd": 0.5})") << 0 << "0.25"
        << "-"
        << "";
    QTest::newRow("money as texts") << QByteArray("{}")
                                    << QByteArray(R"({"cost_usd": "0.25", "spent_today_usd": "0.50"})") << 0
                                    << "0.25"
                                    << "0.50"
                                    << "";
    // Text fields take other scalars as well: the number 12 becomes "12" and true becomes "1".
    // This differs from difficulty, where true gives 0.
    QTest::newRow("title as number and boolean")
        << QByteArray(R"({"title": 12})") << QByteArray(R"({"cost_usd": true})") << 0 << "1"
        << "-"
        << "12";
    // Null behaves like a missing field and does not turn into the word "null".
    QTest::newRow("null texts") << QByteArray(R"({"title": null})") << QByteArray(R"({"cost_usd": null})")
                                << 0 << ""
                                << "-"
                                << "";
    // Objects and lists have no text form here, so they leave the field empty.
    QTest::newRow("object as text") << QByteArray(R"({"title": {"a": 1}})")
                                    << QByteArray(R"({"cost_usd": [1]})") << 0 << ""
                                    << "-"
                                    << "";
}

void TestChallengeResult::scalars() {
    QFETCH(QByteArray, challenge);
    QFETCH(QByteArray, meta);
    QFETCH(int, difficulty);
    QFETCH(QString, cost);
    QFETCH(QString, spent);
    QFETCH(QString, title);
    // The row's parts are pasted in as raw JSON, so each must be a complete object; a bare {}
    // stands for an empty one.
    const std::optional<ChallengeResult> r =
        read("{\"challenge\": " + challenge + ", \"meta\": " + meta + "}");
    QVERIFY(r);
    QCOMPARE(r->difficulty(), difficulty);
    QCOMPARE(r->costUSD(), cost);
    // The dash stands in for an absent amount, so that a plain text column can tell it from an
    // empty text.
    QCOMPARE(r->spentTodayUSD().value_or("-"), spent);
    QCOMPARE(r->title(), title);
}

void TestChallengeResult::lists_data() {
    QTest::addColumn<QByteArray>("challenge");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("criteria");
    QTest::newRow("texts") << QByteArray(R"({"steps": ["a", "b", "c"]})") << 3 << 0;
    // A list is taken whole or not at all: the 2 in the middle also discards "a" and "c", so the
    // count is 0 and not 2.
    QTest::newRow("one number among texts empties steps")
        << QByteArray(R"({"steps": ["a", 2, "c"]})") << 0 << 0;
    QTest::newRow("steps a text") << QByteArray(R"({"steps": "a"})") << 0 << 0;
    // The same holds for criteria: one entry that is no object empties the list, although the
    // first entry is well formed.
    QTest::newRow("one criterion that is no object")
        << QByteArray(R"({"deva_rationale": [{"criterion": "x"}, "y"]})") << 0 << 0;
    // An empty object still counts as a criterion, so two entries give 2; only the kind of an
    // entry matters, not what it contains.
    QTest::newRow("criteria objects")
        << QByteArray(R"({"deva_rationale": [{"criterion": "x"}, {}]})") << 0 << 2;
}

void TestChallengeResult::lists() {
    QFETCH(QByteArray, challenge);
    QFETCH(int, steps);
    QFETCH(int, criteria);
    const std::optional<ChallengeResult> r = read("{\"challenge\": " + challenge + ", \"meta\": {}}");
    QVERIFY(r);
    QCOMPARE(r->steps().size(), steps);
    QCOMPARE(r->criteria().size(), criteria);
}

// Parses the same text twice, so a and b are separate values and the comparison has to look at
// their contents. The text includes a round with an error and a spent amount, which brings nested
// and optional parts into it.
void TestChallengeResult::equalAndHashAlike() {
    const QByteArray json = R"({"challenge": {"title": "T", "steps": ["a"]},
                                "meta": {"rounds": [{"model": "m", "error": "e"}], "spent_today_usd": "1"}})";
    const std::optional<ChallengeResult> a = read(json);
    const std::optional<ChallengeResult> b = read(json);
    QVERIFY(a && b);
    QCOMPARE(*a, *b);
    // Equal values must have equal hashes, or a QHash or QSet would fail to find an entry that is
    // there.
    QCOMPARE(qHash(*a), qHash(*b));
    // The title is the same, but the step differs and the round and the spent amount are gone.
    // Only inequality is checked, because different values may share a hash.
    const std::optional<ChallengeResult> c =
        read(R"({"challenge": {"title": "T", "steps": ["b"]}, "meta": {}})");
    QVERIFY(!(*a == *c));
}

// Reading JSON needs no windows, so this main function creates only a QCoreApplication and the
// test runs without a display.
QTEST_GUILESS_MAIN(TestChallengeResult)
#include "tst_challenge_result.moc"
