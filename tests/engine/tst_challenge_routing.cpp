/*
 * Checks the text formats around a challenge card: decide() turns an action string into a route,
 * minutes, kind and title, and ChallengeCard and timerNote() build the strings shown to the user.
 * Nearly every test is a pair: the _data function fills a table and Qt Test runs its partner once
 * per row, so a new case is usually just a new row. Columns are fetched by name and type, so both
 * halves of a pair must agree on them. The Polish texts are compared character by character, so a
 * changed blank, dash or quotation mark fails a row.
 */
#include "engine/ChallengeCard.h"
#include "engine/ChallengeRouting.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace ChallengeRouting;
using Route = ChallengeDecision::Route;

// Lets the two enums travel as table columns, which Qt Test stores by meta type.
Q_DECLARE_METATYPE(TimerKind)
Q_DECLARE_METATYPE(ChallengeDecision::Route)

namespace {

// Builds the sample through the same JSON decoding that ChallengeResult offers its callers, so the
// card tests rest on decoded data and not on hand-set fields.
ChallengeResult result(const QJsonObject& challenge, const QJsonObject& meta) {
    const std::optional<ChallengeResult> r =
        ChallengeResult::fromJson(QJsonObject{{"challenge", challenge}, {"meta", meta}});
    // QVERIFY contains a plain return and cannot be used in a function that returns a value, so a
    // sample that fails to decode ends the whole run through qFatal.
    if (!r)
        qFatal("sample challenge does not decode");
    return *r;
}

} // namespace

class TestChallengeRouting : public QObject {
    Q_OBJECT
private slots:
    void words_data();
    void words();
    void timerGrammar_data();
    void timerGrammar();
    void cardTimerStringRoundTrips_data();
    void cardTimerStringRoundTrips();
    void timerNotes_data();
    void timerNotes();
    void sourceLine_data();
    void sourceLine();
    void usd_data();
    void usd();
    void criterionLabels();
};

// Fixed action words must match exactly. Anything unmatched falls back to the settings route with
// an empty message and no adjustment.
void TestChallengeRouting::words_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<Route>("route");
    QTest::addColumn<QString>("message");
    // A string column cannot hold "no value", so "-" marks it and words() turns it back into
    // nullopt. An empty string would not do, because that is a value of its own.
    QTest::addColumn<QString>("adjust"); // "-" for none
    QTest::newRow("easier") << "easier" << Route::easier << "Łatwiej"
                            << "easier";
    QTest::newRow("harder") << "harder" << Route::harder << "Trudniej"
                            << "harder";
    // Has a user message like its two neighbours above but must leave adjust unset.
    QTest::newRow("again sends no adjustment") << "again" << Route::again << "Inny challenge"
                                               << "-";
    QTest::newRow("profile") << "profile" << Route::profile << ""
                             << "-";
    QTest::newRow("settings") << "settings" << Route::settings << ""
                              << "-";
    QTest::newRow("case matters") << "Easier" << Route::settings << ""
                                  << "-";
    QTest::newRow("whole word only") << "profile " << Route::settings << ""
                                     << "-";
    QTest::newRow("empty") << "" << Route::settings << ""
                           << "-";
    // The bar belongs to the timer prefix: "timer" alone goes to settings, while "timer|" in the
    // next table is already a timer.
    QTest::newRow("timer word without bar") << "timer" << Route::settings << ""
                                            << "-";
}

void TestChallengeRouting::words() {
    QFETCH(QString, action);
    QFETCH(Route, route);
    QFETCH(QString, message);
    QFETCH(QString, adjust);
    const ChallengeDecision d = decide(action);
    QCOMPARE(d.route, route);
    QCOMPARE(d.userMessage, message);
    // Compares optionals, so an adjustment that is present but empty would fail where none is
    // expected.
    QCOMPARE(d.adjust, adjust == QLatin1String("-") ? std::nullopt : std::optional<QString>(adjust));
}

// The form is timer|minutes|kind|title. Minutes that cannot be read become 25 and a kind that is
// not known becomes race, each without disturbing the other fields.
void TestChallengeRouting::timerGrammar_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<TimerKind>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("zone report") << "timer|15|zone|Raport" << 15 << TimerKind::zone << "Raport";
    QTest::newRow("minutes not a number") << "timer|abc|race|X" << 25 << TimerKind::race << "X";
    QTest::newRow("unknown kind") << "timer|10|fast|X" << 10 << TimerKind::race << "X";
    // Only the bars before the title separate fields; later ones are part of the title, so a title
    // needs no escaping.
    QTest::newRow("bars stay in the title") << "timer|10|race|A|B" << 10 << TimerKind::race << "A|B";
    // Empty fields are dropped before the positions are counted. Here "zone" lands in the minutes
    // place and gives 25, "X" lands in the kind place and gives race, and nothing is left for the
    // title.
    QTest::newRow("empty minutes field moves the others up")
        << "timer||zone|X" << 25 << TimerKind::race << "";
    QTest::newRow("prefix alone") << "timer|" << 25 << TimerKind::race << "";
    QTest::newRow("minutes only") << "timer|40" << 40 << TimerKind::race << "";
    QTest::newRow("no title") << "timer|40|steps" << 40 << TimerKind::steps << "";
    QTest::newRow("empty title") << "timer|40|steps|" << 40 << TimerKind::steps << "";
    QTest::newRow("signed minutes") << "timer|+5|zone|T" << 5 << TimerKind::zone << "T";
    // The sign is kept and the number is not clamped, so code that uses the minutes can receive a
    // value below zero.
    QTest::newRow("negative minutes") << "timer|-5|zone|T" << -5 << TimerKind::zone << "T";
    // The field is not trimmed: " 5" counts as unreadable and gives 25, not 5.
    QTest::newRow("blank in minutes") << "timer| 5|zone|T" << 25 << TimerKind::zone << "T";
    QTest::newRow("fraction") << "timer|2.5|zone|T" << 25 << TimerKind::zone << "T";
    // 99999999999 is beyond the 32-bit limit of 2147483647, so it must give the default and not a
    // wrapped number.
    QTest::newRow("overflow") << "timer|99999999999|zone|T" << 25 << TimerKind::zone << "T";
    QTest::newRow("kind in capitals") << "timer|10|Zone|T" << 10 << TimerKind::race << "T";
    QTest::newRow("title keeps blanks") << "timer|10|zone|  Szkic  " << 10 << TimerKind::zone << "  Szkic  ";
}

void TestChallengeRouting::timerGrammar() {
    QFETCH(QString, action);
    QFETCH(int, minutes);
    QFETCH(TimerKind, kind);
    QFETCH(QString, title);
    const ChallengeDecision d = decide(action);
    QCOMPARE(d.route, Route::timer);
    QCOMPARE(d.minutes, minutes);
    QCOMPARE(d.kind, kind);
    QCOMPARE(d.title, title);
}

// The state picks the timer kind: anxiety gives steps, deva gives zone, and boredom, an empty
// state or an unknown one gives race. The match is case-sensitive, which is why "Deva" ends as
// race.
void TestChallengeRouting::cardTimerStringRoundTrips_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<TimerKind>("kind");
    QTest::newRow("anxiety") << "anxiety" << 25 << "Szkic raportu"
                             << "timer|25|steps|Szkic raportu" << TimerKind::steps;
    QTest::newRow("deva with a bar") << "deva" << 40 << "A|B"
                                     << "timer|40|zone|A|B" << TimerKind::zone;
    QTest::newRow("boredom") << "boredom" << 10 << "X"
                             << "timer|10|race|X" << TimerKind::race;
    QTest::newRow("no state") << "" << 30 << "X"
                              << "timer|30|race|X" << TimerKind::race;
    QTest::newRow("unknown state") << "Deva" << 30 << "X"
                                   << "timer|30|race|X" << TimerKind::race;
}

void TestChallengeRouting::cardTimerStringRoundTrips() {
    QFETCH(QString, state);
    QFETCH(int, minutes);
    QFETCH(QString, title);
    QFETCH(QString, expected);
    QFETCH(TimerKind, kind);
    // Only the keys that matter here are given, so decoding has to accept a challenge without the
    // others.
    const ChallengeResult r = result({{"title", title}, {"time_box_min", minutes}}, {{"state", state}});
    QCOMPARE(ChallengeCard::timerKind(r), kind);
    QCOMPARE(ChallengeCard::timerAction(r), expected);
    // QCOMPARE leaves the test at the first mismatch, so at this point expected equals what the
    // card produced, and parsing it closes the circle from card to decision.
    const ChallengeDecision d = decide(expected);
    QCOMPARE(d.minutes, minutes);
    QCOMPARE(d.kind, kind);
    QCOMPARE(d.title, title);
}

// Every row runs against a limit of 15 minutes, which is 900 seconds, and the task "Raport". The
// limit is inclusive.
void TestChallengeRouting::timerNotes_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<TimerKind>("kind");
    QTest::addColumn<bool>("isFirst");
    QTest::addColumn<bool>("isRecord");
    QTest::addColumn<int>("rank");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("note");
    QTest::newRow("zone within the limit") << 870.0 << TimerKind::zone << false << false << 0 << 0 << 0
                                           << "Strefa „Raport”: 14:30 w skupieniu, w limicie 15 min.";
    QTest::newRow("zone exactly at the limit") << 900.0 << TimerKind::zone << false << false << 0 << 0 << 0
                                               << "Strefa „Raport”: 15:00 w skupieniu, w limicie 15 min.";
    QTest::newRow("zone one second over") << 901.0 << TimerKind::zone << false << false << 0 << 0 << 0
                                          << "Strefa „Raport”: 15:01 w skupieniu, ponad limit 15 min.";
    // The limit is tested on the unrounded seconds while the clock shows whole ones: 900.4 is over
    // 900 yet still reads 15:00.
    QTest::newRow("zone a fraction over") << 900.4 << TimerKind::zone << false << false << 0 << 0 << 0
                                          << "Strefa „Raport”: 15:00 w skupieniu, ponad limit 15 min.";
    // A first attempt is also a record, so both flags are set, and the wording for the first
    // attempt must win.
    QTest::newRow("race first attempt")
        << 600.0 << TimerKind::race << true << true << 1 << 1 << 0
        << "Wyścig z rekordem „Raport”: 10:00 — pierwsza próba ustaliła rekord, w limicie 15 min.";
    QTest::newRow("race new record") << 500.0 << TimerKind::race << false << true << 1 << 4 << 0
                                     << "Wyścig z rekordem „Raport”: 8:20 — nowy rekord!, w limicie 15 min.";
    // Rank and count appear only when neither flag is set. 1000 seconds is 16 × 60 + 40, shown as
    // 16:40.
    QTest::newRow("race third of seven")
        << 1000.0 << TimerKind::race << false << false << 3 << 7 << 0
        << "Wyścig z rekordem „Raport”: 16:40 — 3. wynik z 7, ponad limit 15 min.";
    QTest::newRow("steps") << 720.0 << TimerKind::steps << false << false << 0 << 0 << 4
                           << "Małe kroki „Raport”: 4 kroków w 12:00, w limicie 15 min.";
}

void TestChallengeRouting::timerNotes() {
    QFETCH(double, seconds);
    QFETCH(TimerKind, kind);
    QFETCH(bool, isFirst);
    QFETCH(bool, isRecord);
    QFETCH(int, rank);
    QFETCH(int, count);
    QFETCH(int, steps);
    QFETCH(QString, note);
    TimerOutcome o;
    o.seconds = seconds;
    o.kind = kind;
    o.isFirst = isFirst;
    o.isRecord = isRecord;
    o.rank = rank;
    o.count = count;
    o.stepsDone = steps;
    o.task = QStringLiteral("Raport");
    // Takes the limit from a parsed action, tying the note to the minutes that decide() returns.
    // The zone in that string has no effect on the row's own kind.
    o.limitMinutes = decide(QStringLiteral("timer|15|zone|Raport")).minutes;
    QCOMPARE(timerNote(o), note);
}

// Only the exact lowercase source value gives the line with models, rounds and cost; any other, or
// none, gives the offline line followed by the reason.
void TestChallengeRouting::sourceLine_data() {
    QTest::addColumn<QJsonObject>("meta");
    QTest::addColumn<QString>("line");
    const QJsonObject sonnet{{"model", "Claude Sonnet 5.5"}};
    const QJsonObject opus{{"model", "Claude Opus 5.5"}};
    // Models are joined in the order of the rounds, and amounts, stored as strings, are shown with
    // three decimals: "0.12" becomes 0.120 and "1" becomes 1.000.
    QTest::newRow("two rounds with spending") << QJsonObject{{"source", "claude"},
                                                             {"rounds", QJsonArray{sonnet, opus}},
                                                             {"cost_usd", "0.041"},
                                                             {"spent_today_usd", "0.12"},
                                                             {"daily_budget_usd", "1"}}
                                              << "Wygenerował Claude Sonnet 5.5 → Claude Opus 5.5 · 2 rundy "
                                                 "walidacji · 0.041 USD · dziś 0.120 USD z "
                                                 "1.000 USD";
    QTest::newRow("one round, no spending")
        << QJsonObject{{"source", "claude"}, {"rounds", QJsonArray{sonnet}}, {"cost_usd", "0.01"}}
        << "Wygenerował Claude Sonnet 5.5 · 1 runda walidacji · 0.010 USD";
    QTest::newRow("no rounds") << QJsonObject{{"source", "claude"}, {"cost_usd", "x"}}
                               << "Wygenerował  · 0 rundy walidacji · 0.000 USD";
    // Repeated models are listed once per round and not merged.
    QTest::newRow("five rounds") << QJsonObject{{"source", "claude"},
                                                {"rounds", QJsonArray{sonnet, sonnet, sonnet, sonnet, opus}}}
                                 << "Wygenerował Claude Sonnet 5.5 → Claude Sonnet 5.5 → Claude Sonnet 5.5 → "
                                    "Claude Sonnet 5.5 → Claude Opus "
                                    "5.5 · 5 rundy walidacji · 0.000 USD";
    // The spending of the day alone brings in the last part of the line; a missing budget is then
    // shown as 0.000.
    QTest::newRow("spent without budget")
        << QJsonObject{{"source", "claude"}, {"rounds", QJsonArray{sonnet}}, {"spent_today_usd", "0.5"}}
        << "Wygenerował Claude Sonnet 5.5 · 1 runda walidacji · 0.000 USD · dziś 0.500 USD z 0.000 USD";
    QTest::newRow("offline") << QJsonObject{{"source", "offline"}, {"reason", "brak klucza"}}
                             << "Offline, z narzędzi bazy wiedzy. brak klucza";
    QTest::newRow("capitalised source is offline")
        << QJsonObject{{"source", "Claude"}, {"reason", "r"}} << "Offline, z narzędzi bazy wiedzy. r";
    // The blank after the full stop stays even when there is no reason to follow it.
    QTest::newRow("empty source") << QJsonObject{} << "Offline, z narzędzi bazy wiedzy. ";
}

void TestChallengeRouting::sourceLine() {
    QFETCH(QJsonObject, meta);
    QFETCH(QString, line);
    QCOMPARE(ChallengeCard::sourceLine(result({}, meta)), line);
}

// The whole string has to be a finite number with a decimal point. Blanks at either end, a comma
// or other text give 0.000 USD instead of an error.
void TestChallengeRouting::usd_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "0.041"
                           << "0.041 USD";
    QTest::newRow("rounded") << "0.12345"
                             << "0.123 USD";
    QTest::newRow("whole") << "2"
                           << "2.000 USD";
    QTest::newRow("exponent") << "1e-2"
                              << "0.010 USD";
    QTest::newRow("not a number") << "abc"
                                  << "0.000 USD";
    QTest::newRow("leading blank") << " 0.5"
                                   << "0.000 USD";
    QTest::newRow("trailing blank") << "0.5 "
                                    << "0.000 USD";
    QTest::newRow("comma") << "0,5"
                           << "0.000 USD";
    QTest::newRow("empty") << ""
                           << "0.000 USD";
    // Common number parsers accept "inf" as a value, so a successful parse is not enough here.
    QTest::newRow("infinity") << "inf"
                              << "0.000 USD";
}

void TestChallengeRouting::usd() {
    QFETCH(QString, amount);
    QFETCH(QString, shown);
    QCOMPARE(ChallengeCard::usd(amount), shown);
}

// Known keys map to Polish labels; an unknown key comes back unchanged, and a capital letter is
// enough to make it unknown.
void TestChallengeRouting::criterionLabels() {
    QCOMPARE(ChallengeCard::criterionLabel("goals"), QStringLiteral("Jasny cel"));
    QCOMPARE(ChallengeCard::criterionLabel("feedback"), QStringLiteral("Informacja zwrotna"));
    QCOMPARE(ChallengeCard::criterionLabel("balance"), QStringLiteral("Balans wyzwań i umiejętności"));
    QCOMPARE(ChallengeCard::criterionLabel("focus"), QStringLiteral("Skupienie w czasie"));
    QCOMPARE(ChallengeCard::criterionLabel("control"), QStringLiteral("Poczucie kontroli"));
    QCOMPARE(ChallengeCard::criterionLabel("Goals"), QStringLiteral("Goals"));
    QCOMPARE(ChallengeCard::criterionLabel("x"), QStringLiteral("x"));
}

// Supplies main(). The include after it is needed because a class with Q_OBJECT is defined in this
// source file, so its generated code has to be compiled here.
QTEST_MAIN(TestChallengeRouting)
#include "tst_challenge_routing.moc"
