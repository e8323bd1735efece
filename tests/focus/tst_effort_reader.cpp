/*
 * Holds the one-pass reader of the attempts file against a second reading made here from the
 * shared parser's JSON document. Both get the same bytes and must give the same answer: nothing,
 * or equal tasks. The table goes through chosen edge cases and also states whether each one reads,
 * which catches a mistake that both readers share. The random rounds damage two stored files in
 * thousands of ways and compare the readers only with each other.
 */
#include "TestSupport.h"
#include "focus/EffortReader.h"
#include "platform/JsonFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>
#include <cmath>

namespace {

// The file's rules over the shared reader's document: what the one-pass
// reader must agree with.
std::optional<EffortStore::Segments> reference(const QByteArray& bytes) {
    // All or nothing: one member that breaks a rule below refuses the whole file, so a history is
    // never taken in part.
    const auto value = Json::parse(bytes);
    if (!value || !value->isObject())
        return std::nullopt;
    // Of repeated keys the document holds only the last, so the rules below never see the earlier
    // ones.
    const QJsonObject top = value->toObject();
    EffortStore::Segments out;
    for (auto it = top.constBegin(); it != top.constEnd(); ++it) {
        if (!it->isObject())
            return std::nullopt;
        const QJsonObject task = it->toObject();
        // A missing member comes back as undefined, which is neither a string nor an array, so it
        // is refused just like one of the wrong type.
        const QJsonValue name = task.value(QLatin1String("name"));
        const QJsonValue efforts = task.value(QLatin1String("efforts"));
        if (!name.isString() || !efforts.isArray())
            return std::nullopt;
        TaskSegment segment;
        segment.name = name.toString();
        // An empty list is allowed and gives a task without attempts.
        for (const QJsonValue& item : efforts.toArray()) {
            if (!item.isObject())
                return std::nullopt;
            const QJsonObject o = item.toObject();
            const QJsonValue date = o.value(QLatin1String("date"));
            const QJsonValue seconds = o.value(QLatin1String("seconds"));
            if (!date.isString() || !seconds.isDouble())
                return std::nullopt;
            const auto when = Json::parseDate(date.toString());
            if (!when)
                return std::nullopt;
            Effort e;
            e.date = *when;
            e.seconds = seconds.toDouble();
            // Any string is taken, whether or not it names a known kind. A missing or null kind
            // leaves the field empty; a number or another type refuses the file.
            const QJsonValue kind = o.value(QLatin1String("kind"));
            if (kind.isString())
                e.kind = kind.toString();
            else if (!kind.isUndefined() && !kind.isNull())
                return std::nullopt;
            const QJsonValue steps = o.value(QLatin1String("steps"));
            // This is 0 when steps are missing, so the type has to be tested before the number is
            // used; otherwise an attempt without steps would get 0 of them.
            const double n = steps.toDouble();
            // Up to 2^53 a double holds every whole number exactly, and the bound also keeps the
            // cast within qint64. 2E+1 gives 20, while 1.5 and 1e300 fall through to the refusal.
            if (steps.isDouble() && n == std::trunc(n) && std::abs(n) <= 9007199254740992.0)
                e.steps = qint64(n);
            else if (!steps.isUndefined() && !steps.isNull())
                return std::nullopt;
            segment.efforts.append(e);
        }
        // The key is taken as the file has it and is not made again from the name.
        out.insert(it.key(), segment);
    }
    return out;
}

// A fixture that cannot be opened comes back empty, which reads as nothing, so the rows that
// expect a reading fail.
QByteArray fixture(const QString& name) {
    QFile f(TestSupport::fixture(QStringLiteral("efforts/") + name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString describe(const std::optional<EffortStore::Segments>& s) {
    return s ? QStringLiteral("%1 tasks").arg(s->size()) : QStringLiteral("nothing");
}

} // namespace

// The slots are defined below the class: moc loses its way in raw strings.
class TestEffortReader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }
    void agreesWithTheSharedReader_data();
    void agreesWithTheSharedReader();
    // Thousands of damaged copies of the stored file: both readers take the
    // same ones and give the same tasks.
    void agreesOnDamagedCopies();
};

void TestEffortReader::agreesWithTheSharedReader_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("reads");
    const QByteArray one =
        R"({"a": {"name": "A", "efforts": [{"date": "2026-12-17T09:00:00Z", "seconds": 1.5}]}})";
    QTest::newRow("stored layout") << fixture(QStringLiteral("stored.json")) << true;
    QTest::newRow("kind-less with unknown members") << fixture(QStringLiteral("kindless.json")) << true;
    QTest::newRow("fractional date") << fixture(QStringLiteral("fractional-date.json")) << false;
    QTest::newRow("no name") << fixture(QStringLiteral("no-name.json")) << false;
    QTest::newRow("not JSON") << fixture(QStringLiteral("not-json.json")) << false;
    QTest::newRow("one attempt") << one << true;
    // No tasks is still a reading: the result is an empty map, not nothing.
    QTest::newRow("empty object") << QByteArray(" {\n} \r\n\t") << true;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF") + one << true;
    QTest::newRow("trailing text") << one + "x" << false;
    QTest::newRow("two documents") << one + one << false;
    QTest::newRow("a list") << QByteArray("[]") << false;
    QTest::newRow("trailing comma") << QByteArray(R"({"a": {"name": "A", "efforts": [],}})") << false;
    QTest::newRow("null kind and steps")
        << QByteArray(R"({"a": {"name": "A", "efforts": [{"date": "2026-12-17T09:00:00Z", "seconds": 1,
             "kind": null, "steps": null}]}})")
        << true;
    // Wrong values may stand before the right one: name is 5 and then "A", seconds "x" and then 2,
    // b ends as "B2". A one-pass reader therefore cannot refuse a member at first sight, as a
    // later one may replace it.
    QTest::newRow("last of two keys counts")
        << QByteArray(R"({"a": {"name": 5, "name": "A", "efforts": 1, "efforts": [{"seconds": "x",
             "date": "2026-12-17T09:00:00Z", "seconds": 2, "kind": "zone", "kind": null}]},
             "b": {"name": "B", "efforts": []}, "b": 7, "b": {"name": "B2", "efforts": []}})")
        << true;
    // The reverse case: the complete first "a" does not save the last one, which has no efforts.
    QTest::newRow("a wrong duplicate last")
        << QByteArray(R"({"a": {"name": "A", "efforts": []}, "a": {"name": "A"}})") << false;
    QTest::newRow("unknown values of every kind")
        << QByteArray(R"({"a": {"x": [1, -2.5e3, true, false, null, {"y": [[]]}, "\u00e9\ud83d\ude00"],
             "name": "A\n\"\\\/\b\f\r\t\u0041", "efforts": []}})")
        << true;
    // A lone surrogate is not valid text, but a QString can hold it, so the escape passes while
    // the same thing in raw bytes is refused below.
    QTest::newRow("raw UTF-8 and a lone surrogate escape")
        << QByteArray("{\"zażółć \xF0\x9F\x98\x80\": {\"name\": \"\\udc00\", \"efforts\": []}}") << true;
    QTest::newRow("invalid UTF-8") << QByteArray("{\"a\xC3\": {\"name\": \"A\", \"efforts\": []}}") << false;
    QTest::newRow("overlong UTF-8") << QByteArray("{\"a\xC0\xAF\": {\"name\": \"A\", \"efforts\": []}}")
                                    << false;
    QTest::newRow("UTF-8 surrogate") << QByteArray("{\"a\xED\xA0\x80\": {\"name\": \"A\", \"efforts\": []}}")
                                     << false;
    // The shared reader lets these pass, so the file reader does too.
    QTest::newRow("control character")
        << QByteArray("{\"a\x01\": {\"name\": \"A\", \"efforts\": []}}") << true;
    // The length is given because the constructor would otherwise stop at the NUL; 37 counts that
    // byte too.
    QTest::newRow("NUL in a string") << QByteArray("{\"a\": {\"name\": \"A\0B\", \"efforts\": []}}", 37)
                                     << true;
    QTest::newRow("unknown escape") << QByteArray(R"({"a\q": {"name": "A", "efforts": []}})") << true;
    QTest::newRow("escaped non-ASCII byte")
        << QByteArray("{\"a\\\xC3\xA9\": {\"name\": \"A\", \"efforts\": []}}") << false;
    // The number rows follow the shared reader and not strict JSON: "1.", "-.5" and ".5" pass,
    // while "01", "+5", "1e" and a bare minus do not.
    QTest::newRow("leading zero") << QByteArray(R"({"a": {"name": "A", "n": 01, "efforts": []}})") << false;
    QTest::newRow("bare point") << QByteArray(R"({"a": {"name": "A", "n": 1., "efforts": []}})") << true;
    QTest::newRow("no integer part") << QByteArray(R"({"a": {"name": "A", "n": -.5, "efforts": []}})")
                                     << true;
    QTest::newRow("a point first")
        << QByteArray(R"({"a": {"name": "A", "efforts": [{"date": "2026-12-17T09:00:00Z", "seconds": .5}]}})")
        << true;
    QTest::newRow("a plus first")
        << QByteArray(R"({"a": {"name": "A", "efforts": [{"date": "2026-12-17T09:00:00Z", "seconds": +5}]}})")
        << false;
    QTest::newRow("bare exponent") << QByteArray(R"({"a": {"name": "A", "n": 1e, "efforts": []}})") << false;
    QTest::newRow("bare minus") << QByteArray(R"({"a": {"name": "A", "n": -, "efforts": []}})") << false;
    // Too small for a double. The next row is too large for one, and it refuses the file although
    // its member is unknown and would not be kept.
    QTest::newRow("tiny number")
        << QByteArray(
               R"({"a": {"name": "A", "efforts": [{"date": "2026-12-17T09:00:00Z", "seconds": 1e-400}]}})")
        << false;
    QTest::newRow("huge exponent") << QByteArray(R"({"a": {"name": "A", "n": 1e999, "efforts": []}})")
                                   << false;
    // Thirty digits do not fit a double exactly, but seconds need not be exact, so the rounded
    // value passes.
    QTest::newRow("big integer") << QByteArray(
                                        R"({"a": {"name": "A", "efforts": [{"date": "2026-12-17T09:00:00Z",
             "seconds": 123456789012345678901234567890}]}})")
                                 << true;
    // A valid JSON number this time; it is the rule for steps that refuses it.
    QTest::newRow("steps too large to be exact")
        << QByteArray(R"({"a": {"name": "A", "efforts": [{"date": "2026-12-17T09:00:00Z", "seconds": 1,
             "steps": 1e300}]}})")
        << false;
    QTest::newRow("minus zero and exponents")
        << QByteArray(R"({"a": {"name": "A", "efforts": [{"date": "2026-12-17T09:00:00Z", "seconds": -0,
             "steps": 2E+1}, {"date": "2026-12-17T09:00:01Z", "seconds": 15e-1}]}})")
        << true;
    QTest::newRow("true is no number")
        << QByteArray(R"({"a": {"name": "A", "n": tru, "efforts": []}})") << false;
    // The lists begin inside two objects, so the depths reached are 1102 here and 1002 in the last
    // row; the limit lies between them. It counts in a skipped member as well.
    QByteArray deep = R"({"a": {"name": "A", "efforts": [], "x": )";
    deep += QByteArray(1100, '[') + QByteArray(1100, ']') + "}}";
    QTest::newRow("too deep") << deep << false;
    QByteArray deepEnough = R"({"a": {"name": "A", "efforts": [], "x": )";
    deepEnough += QByteArray(1000, '[') + QByteArray(1000, ']') + "}}";
    QTest::newRow("deep but within the limit") << deepEnough << true;
}
void TestEffortReader::agreesWithTheSharedReader() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, reads);
    const auto expected = reference(bytes);
    const auto read = EffortReader::read(bytes);
    // Compared first for a readable message: a difference in the number of tasks shows as text,
    // before the full comparison below.
    QCOMPARE(describe(read), describe(expected));
    QCOMPARE(read, expected);
    QCOMPARE(bool(read), reads);
}

void TestEffortReader::agreesOnDamagedCopies() {
    // The fixed seed gives the same copies on every run, so the round named in a failure can be
    // repeated.
    QRandomGenerator random(1729);
    int taken = 0;
    for (int round = 0; round < 8000; ++round) {
        const QByteArray original =
            fixture(round % 2 ? QStringLiteral("kindless.json") : QStringLiteral("stored.json")) + "\n";
        QByteArray bytes = original;
        const int edits = 1 + int(random.bounded(3));
        // An earlier cut may have left nothing, and then there is no position to draw.
        for (int i = 0; i < edits && !bytes.isEmpty(); ++i) {
            const int at = int(random.bounded(bytes.size()));
            switch (random.bounded(4)) {
            case 0:
                bytes.truncate(at);
                break;
            case 1:
                // The byte drawn may equal the old one, so a copy can also come through unchanged.
                bytes[at] = char(random.bounded(256));
                break;
            case 2:
                // Mostly characters that JSON itself is built of, which reach deeper into the
                // readers than random bytes do. The string has 29 bytes; the thirtieth choice is
                // its closing NUL.
                bytes.insert(at, "{}[],:\"\\0123456789eE.-+ntfu\xC3\x80"[random.bounded(30)]);
                break;
            default:
                bytes.remove(at, 1);
                break;
            }
        }
        const auto expected = reference(bytes);
        const auto read = EffortReader::read(bytes);
        // The bytes are reported in hex, as a damaged copy may not be printable text.
        if (read != expected)
            QFAIL(
                qPrintable(QStringLiteral("round %1: %2 against %3 for %4")
                               .arg(round)
                               .arg(describe(read), describe(expected), QString::fromLatin1(bytes.toHex()))));
        // Both readers agree at this point, so this counts the copies that both took. Without the
        // floor below, the test would pass even if every copy were refused and no tasks were ever
        // compared.
        taken += bool(read);
    }
    // Some copies still hold a valid file (a changed digit or letter).
    QVERIFY(taken > 50);
}

QTEST_GUILESS_MAIN(TestEffortReader)
#include "tst_effort_reader.moc"
