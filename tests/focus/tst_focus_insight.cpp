/*
 * Checks how engine answers turn into the sections and sources shown with a focus result. The
 * picking table calls FocusInsight::pick directly on ready-made replies. The other tests finish
 * attempts through a FocusFixture, whose ask function is a lambda, a child process or absent.
 * Questions run on engine threads and their results reach the model through the event loop, so a
 * test has to drain both, or spin the loop, before it reads the final lists. State shared with a
 * lambda is therefore held by shared_ptr and protected by a mutex or atomics.
 */
#include "../engine/StandInEngine.h"
#include "FocusFixture.h"
#include "TestSupport.h"
#include "engine/EngineTask.h"
#include "focus/FocusInsight.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSemaphore>
#include <QtTest>
#include <atomic>
#include <map>
#include <memory>

using Replies = QList<EngineResult<EngineReply>>;
// The data tables store these types in QVariant, which needs them registered as metatypes.
Q_DECLARE_METATYPE(Replies)
Q_DECLARE_METATYPE(FocusInsight::Picked)

namespace {

// An empty text falls back to the label, so section("A") has "A" as both label and text.
EngineSection section(const QString& label, const QString& text = QString()) {
    return {QStringLiteral("answer"), label, text.isEmpty() ? label : text};
}

// Only id and author vary, so two sources with one id can still be told apart by author.
EngineSource source(const QString& id, const QString& author = QStringLiteral("Autor")) {
    return {id, author, QStringLiteral("1990"), QStringLiteral("Tytuł"), QString(), QStringLiteral("full")};
}

EngineResult<EngineReply> answer(const QList<EngineSection>& sections,
                                 const QList<EngineSource>& sources = {}) {
    EngineReply r;
    r.sections = sections;
    r.sources = sources;
    return r;
}

// The error converts to the same result type as answer(), so failures and successes can stand side
// by side in Replies.
EngineResult<EngineReply> failure() {
    return EngineError::failed(QStringLiteral("nie tym razem"));
}

const QString E = FocusInsight::experimentLabel;
const QString G = FocusInsight::limitLabel;

// Every question asked, in order, from any thread.
struct AskLog {
    QMutex mutex;
    QList<QPair<QString, QString>> calls;
    void add(const QString& q, const QString& m) {
        QMutexLocker lock(&mutex);
        calls.append({q, m});
    }
    // The swap with an empty list happens under the lock, so each call returns only the questions
    // logged since the previous one.
    QList<QPair<QString, QString>> taken() {
        QMutexLocker lock(&mutex);
        return std::exchange(calls, {});
    }
};

// Lets the engine thread pass on the queued results.
void drainEngine() {
    // The order matters: the wait lets the workers finish and queue their results, then the second
    // call delivers them on this thread. The other way round, a result queued late would stay
    // undelivered.
    enginePool()->waitForDone();
    QCoreApplication::sendPostedEvents();
}

// Malformed JSON gives a null document and so an empty object, without any error.
QJsonObject obj(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestFocusInsight : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    // Rows with record false hold one reply, and rows with record true hold two, in the order of
    // the questions.
    void picking_data() {
        QTest::addColumn<bool>("record");
        QTest::addColumn<Replies>("replies");
        QTest::addColumn<FocusInsight::Picked>("picked");
        const EngineSection A = section(QStringLiteral("A"));
        const EngineSection B = section(QStringLiteral("B"));
        // Sections with the same label differ in text, so a row shows which of them was picked.
        const EngineSection E1 = section(E, QStringLiteral("e1"));
        const EngineSection E2 = section(E, QStringLiteral("e2"));
        const EngineSection G1 = section(G, QStringLiteral("g1"));
        const EngineSection G2 = section(G, QStringLiteral("g2"));
        const EngineSection A1 = section(QStringLiteral("A1"));
        const EngineSection A2 = section(QStringLiteral("A2"));

        // A is taken as the first section, then e1 and g1 as the first with their labels; e2 is a
        // second experiment and is dropped.
        QTest::newRow("first, experiment, limit")
            << false << Replies{answer({A, E1, G1, E2})} << FocusInsight::Picked{{A, E1, G1}, {}};
        QTest::newRow("nothing labelled")
            << false << Replies{answer({A, B})} << FocusInsight::Picked{{A}, {}};
        QTest::newRow("limit before experiment keeps the order of picking")
            << false << Replies{answer({A, G1, E1})} << FocusInsight::Picked{{A, E1, G1}, {}};
        // Each reply gives its first section, and the limit comes from the second reply alone, so
        // g1 is left out.
        QTest::newRow("record: first of each, limit of the second")
            << true << Replies{answer({A1, G1}), answer({A2, G2})} << FocusInsight::Picked{{A1, A2, G2}, {}};
        QTest::newRow("record: experiment never picked")
            << true << Replies{answer({A1, E1}), answer({A2, E2})} << FocusInsight::Picked{{A1, A2}, {}};
        // A failed reply is skipped without shifting the roles: A2 still counts as the second
        // answer and brings its limit g2.
        QTest::newRow("record: first fails")
            << true << Replies{failure(), answer({A2, G2})} << FocusInsight::Picked{{A2, G2}, {}};
        QTest::newRow("record: both fail") << true << Replies{failure(), failure()} << FocusInsight::Picked{};
        // Lower case, a trailing space and a leading space each break the match, so only the first
        // section is left.
        QTest::newRow("labels match exactly")
            << false
            << Replies{answer({A, section(E.toLower()), section(E + QLatin1Char(' ')),
                               section(QStringLiteral(" ") + G)})}
            << FocusInsight::Picked{{A}, {}};
        // A first section that carries a label is shown once.
        QTest::newRow("labelled first section")
            << false << Replies{answer({E1, E2, G1})} << FocusInsight::Picked{{E1, E2, G1}, {}};
        // G1 is both the first section and the first limit, yet appears once.
        QTest::newRow("labelled first section alone")
            << false << Replies{answer({G1})} << FocusInsight::Picked{{G1}, {}};

        const EngineSource s1 = source(QStringLiteral("S1"), QStringLiteral("Pierwszy"));
        const EngineSource s1again = source(QStringLiteral("S1"), QStringLiteral("Drugi"));
        const EngineSource s2 = source(QStringLiteral("S2"));
        // Five entries carry two ids. S1 keeps the author "Pierwszy" from its first appearance;
        // the later "Drugi" entries are dropped, within one answer as well as across answers.
        QTest::newRow("sources merged by id, first kept")
            << true << Replies{answer({A1}, {s1, s2, s1again}), answer({A2}, {s1again, s2})}
            << FocusInsight::Picked{{A1, A2}, {s1, s2}};
        // Sources are kept even when no section is picked, in the order given.
        QTest::newRow("sources of an answer without sections")
            << false << Replies{answer({}, {s2, s1})} << FocusInsight::Picked{{}, {s2, s1}};
    }
    void picking() {
        QFETCH(bool, record);
        QFETCH(Replies, replies);
        QFETCH(FocusInsight::Picked, picked);
        QCOMPARE(FocusInsight::pick(record, replies), picked);
    }

    void questionsByOutcome_data() {
        QTest::addColumn<QList<double>>("earlier"); // races of the task before
        // Held as an int in the table and cast back to TimerKind when the test runs the attempt.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("questions");
        const QStringList record{QStringLiteral("Czym jest radość z doświadczenia?"),
                                 QStringLiteral("Czym jest złożoność jaźni?")};
        QTest::newRow("first race") << QList<double>{} << int(TimerKind::race) << record;
        // The run lasts 60 s, so an earlier 60 s is a tie. A tie still asks the two record
        // questions, while an earlier 30 s makes the run slower and leads to the single other
        // question.
        QTest::newRow("equal to the best") << QList<double>{60} << int(TimerKind::race) << record;
        QTest::newRow("slower race") << QList<double>{30} << int(TimerKind::race)
                                     << QStringList{QStringLiteral("Deva a nuda")};
        QTest::newRow("zone") << QList<double>{} << int(TimerKind::zone)
                              << QStringList{QStringLiteral("Czym jest koncentracja na zadaniu?")};
        QTest::newRow("steps") << QList<double>{} << int(TimerKind::steps)
                               << QStringList{QStringLiteral("Deva a lęk")};
    }
    void questionsByOutcome() {
        QFETCH(QList<double>, earlier);
        QFETCH(int, kind);
        QFETCH(QStringList, questions);
        // The lambda runs on engine threads, so it shares ownership of the log with the test.
        auto log = std::make_shared<AskLog>();
        FocusFixture f([log](const QString& q, const QString& m) {
            log->add(q, m);
            return answer({section(q)}, {source(QStringLiteral("S1"))});
        });
        // Dated ten minutes before the fixture's clock, so these efforts precede the run under
        // test.
        for (double s : earlier)
            f.efforts.record(QStringLiteral("Raport"), s, f.now().addSecs(-600), TimerKind::race);
        FocusTimerModel& m = *f.model;
        f.run(QStringLiteral("Raport"), TimerKind(kind), 60);
        // Results are delivered only through the event loop, which has not run yet, so the flag is
        // still set here however quickly the engine threads finish.
        QVERIFY(m.loadingInsight());
        QVERIFY(m.insight().isEmpty());
        drainEngine();
        QVERIFY(!m.loadingInsight());
        QList<QPair<QString, QString>> expected;
        QList<EngineSection> sections;
        for (const QString& q : questions) {
            expected.append({q, QStringLiteral("kordane")});
            sections.append(section(q));
        }
        // The comparison covers the order of the questions and the mode sent with each.
        QCOMPARE(log->taken(), expected);
        QCOMPARE(m.insight(), sections);
        // Every answer cites S1, so a record, with two answers, also checks that the merge leaves
        // one source.
        QCOMPARE(m.insightSources(), QList<EngineSource>{source(QStringLiteral("S1"))});
        // Starting again empties the lists but leaves the flag alone.
        m.again();
        QVERIFY(m.insight().isEmpty() && m.insightSources().isEmpty());
    }

    void withoutAnEngineNothingLoads() {
        FocusFixture f;
        FocusTimerModel& m = *f.model;
        // The spy would catch a flag that went on and off again, which the final check alone would
        // miss.
        QSignalSpy loading(&m, &FocusTimerModel::loadingInsightChanged);
        for (TimerKind kind : TimerKinds::allCases)
            f.run(QStringLiteral("Raport"), kind, 30);
        drainEngine();
        QCOMPARE(loading.count(), 0);
        QVERIFY(!m.loadingInsight() && m.insight().isEmpty() && m.insightSources().isEmpty());
    }

    void failedQuestionsPublishEmptyLists() {
        // A first race is a record and asks two questions. Both fail, and the loading flag must
        // still be cleared.
        FocusFixture f([](const QString&, const QString&) { return failure(); });
        FocusTimerModel& m = *f.model;
        f.run(QStringLiteral("Raport"), TimerKind::race, 30);
        drainEngine();
        QVERIFY(!m.loadingInsight());
        QVERIFY(m.insight().isEmpty() && m.insightSources().isEmpty());
    }

    // Three quick races: the answers of the first two arrive after the third's.
    void aLateInsightNeverShowsOnALaterResult() {
        // next numbers the calls, done counts those past the wait, entered tells the test that a
        // call has begun, and early holds back the calls that must finish late.
        struct Gate {
            std::atomic<int> next{0};
            std::atomic<int> done{0};
            QSemaphore entered;
            QSemaphore early;
        };
        auto gate = std::make_shared<Gate>();
        FocusFixture f([gate](const QString& q, const QString&) {
            // The atomic increment gives every call its own number, even when calls arrive on
            // different threads.
            const int call = gate->next++;
            // Released before the possible wait below; otherwise the test could not learn that a
            // blocked call has begun.
            gate->entered.release();
            // The first question of each of the first two races waits.
            if (call < 2)
                gate->early.acquire();
            ++gate->done;
            return answer({section(q, QStringLiteral("call %1").arg(call))},
                          {source(QStringLiteral("S%1").arg(call))});
        });
        FocusTimerModel& m = *f.model;
        QSignalSpy published(&m, &FocusTimerModel::insightChanged);
        // The times 90, 80 and 70 each beat the last, so every race is a record with two
        // questions, six calls in all.
        f.run(QStringLiteral("Raport"), TimerKind::race, 90);
        // Waiting here and after the second race ties call 0 to the first race and call 1 to the
        // second. Both are then blocked, which leaves calls 2 and 3 to the third. The time limit
        // turns a missing call into a failure instead of a hang.
        QVERIFY(gate->entered.tryAcquire(1, 10000));
        f.run(QStringLiteral("Raport"), TimerKind::race, 80);
        QVERIFY(gate->entered.tryAcquire(1, 10000));
        f.run(QStringLiteral("Raport"), TimerKind::race, 70);
        QCOMPARE(m.outcome()->rank, 1);
        QVERIFY(m.loadingInsight());
        // This spins the event loop until the third race's result arrives. drainEngine() would
        // hang here, because the two blocked calls keep the pool busy.
        QTRY_VERIFY(!m.loadingInsight());
        QCOMPARE(gate->done.load(), 2);
        QCOMPARE(m.insight(),
                 (QList<EngineSection>{
                     section(QStringLiteral("Czym jest radość z doświadczenia?"), QStringLiteral("call 2")),
                     section(QStringLiteral("Czym jest złożoność jaźni?"), QStringLiteral("call 3"))}));
        const QList<EngineSection> third = m.insight();
        // The count of signals is kept too, since a late answer shown briefly and then replaced
        // would leave the same final list.
        const int changes = int(published.count());

        // Both waiting calls go on, and each early race then asks its second question: 2 calls
        // done before, plus 2 freed, plus 2 new, make 6.
        gate->early.release(2);
        drainEngine();
        QCOMPARE(gate->done.load(), 6);
        QCOMPARE(m.insight(), third);
        QCOMPARE(m.insightSources().size(), 2);
        QVERIFY(!m.loadingInsight());
        QCOMPARE(int(published.count()), changes);
    }

    // The real engine process answers each question by its text.
    void theRealChild() {
        StandInEngine engine;
        // Replies are keyed by the question text. The first race question fails, and the zone
        // answer has an extra section and a repeated source id, so picking and merging are tested
        // on parsed data.
        engine.control(obj(R"({
            "per_query": {
                "Czym jest radość z doświadczenia?": {"reply": {"ok": false, "error": "brak"}},
                "Czym jest złożoność jaźni?": {"reply": {"ok": true, "response": {
                    "sections": [{"kind": "answer", "label": "Odpowiedź", "text": "Złożoność"},
                                 {"kind": "limit", "label": "Granica wnioskowania", "text": "Granica"}],
                    "sources": [{"id": "C1", "author": "Csík", "year": 1990, "title": "Flow"}]}}},
                "Czym jest koncentracja na zadaniu?": {"reply": {"ok": true, "response": {
                    "sections": [{"kind": "answer", "label": "Odpowiedź", "text": "Skupienie"},
                                 {"kind": "practice", "label": "Autorski eksperyment", "text": "Eksperyment"},
                                 {"kind": "note", "label": "Inne", "text": "Pominięte"},
                                 {"kind": "limit", "label": "Granica wnioskowania", "text": "Granica strefy"}],
                    "sources": [{"id": "C1", "author": "Csík", "year": 1990},
                                {"id": "C1", "author": "Ktoś", "year": 2001},
                                {"id": "N2", "author": "Nakamura", "year": 2002}]}}}
            }})"));
        // askOf turns the located engine into an ask function, which the fixture takes in place of
        // a lambda.
        FocusFixture f(FocusTimerModel::askOf(EngineClient::locate(engine.setup(20))));
        FocusTimerModel& m = *f.model;
        QVERIFY(m.hasEngine());

        f.run(QStringLiteral("Raport"), TimerKind::race, 90);
        QVERIFY(m.loadingInsight());
        QTRY_VERIFY_WITH_TIMEOUT(!m.loadingInsight(), 20000);
        // Only the second question succeeded, so its first section and its limit are what remains.
        QCOMPARE(m.insight().size(), 2);
        QCOMPARE(m.insight().at(0).text, QStringLiteral("Złożoność"));
        QCOMPARE(m.insight().at(1).kind, QStringLiteral("limit"));
        QCOMPARE(m.insightSources().size(), 1);
        // The year is a number in the JSON and a string in EngineSource.
        QCOMPARE(m.insightSources().first().year, QStringLiteral("1990"));

        f.run(QStringLiteral("Raport"), TimerKind::zone, 600);
        QTRY_VERIFY_WITH_TIMEOUT(!m.loadingInsight(), 20000);
        QStringList texts;
        for (const EngineSection& s : m.insight())
            texts << s.text;
        // The section labelled "Inne" is neither first nor one of the two picked labels, so its
        // text is missing here.
        QCOMPARE(texts, (QStringList{"Skupienie", "Eksperyment", "Granica strefy"}));
        // C1, C1 and N2 merge into two sources, and the first C1 wins.
        QCOMPARE(m.insightSources().size(), 2);
        QCOMPARE(m.insightSources().at(0).author, QStringLiteral("Csík"));
        QCOMPARE(m.insightSources().at(1).id, QStringLiteral("N2"));

        QStringList asked;
        // The requests are read back from the engine's side. The failed first question is among
        // them and did not keep the second from being asked.
        for (const QJsonObject& r : engine.records()) {
            const QJsonObject request = r.value("request").toObject();
            QCOMPARE(request.value("mode").toString(), QStringLiteral("kordane"));
            asked << request.value("query").toString();
        }
        QCOMPARE(asked, (QStringList{"Czym jest radość z doświadczenia?", "Czym jest złożoność jaźni?",
                                     "Czym jest koncentracja na zadaniu?"}));
    }
};

// Provides a QCoreApplication, which the queued results need, without a GUI. The moc include below
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFocusInsight)
#include "tst_focus_insight.moc"
