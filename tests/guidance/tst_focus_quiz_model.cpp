/*
 * Checks the quiz's logic without widgets: three answers pick a sphere, and the third answer sends
 * that sphere's query to the engine. Tests drive the model through choose(), back(), reset() and
 * fetch(), then wait for the asynchronous outcome with QTRY macros. StandInEngine plays the
 * engine; its control object, set before the request, decides delays and failures, and its records
 * show what was asked. One test uses an error in place of a client instead.
 */
#include "../engine/StandInEngine.h"
#include "guidance/FocusQuizModel.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Text that does not parse gives an empty object without a warning, so a typo in a control string
// acts like no instructions.
QJsonObject obj(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

// The stand-in answers with one section whose text is the question asked.
QString answered(const FocusQuizModel& model) {
    // No reply gives an empty string, so QTRY_COMPARE can call this repeatedly while the request
    // still runs.
    if (!model.reply() || model.reply()->sections.isEmpty())
        return QString();
    return model.reply()->sections.first().text;
}

QString query(int sphere) {
    return focusSpheres().at(sphere).query;
}

// Expects a model at step 0. Three equal answers make the option's own number the dominant sphere,
// and the third one starts the request.
void answerAll(FocusQuizModel& model, int option) {
    for (int i = 0; i < 3; ++i)
        model.choose(option);
}

} // namespace

class TestFocusQuizModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    // The most frequent sphere wins. In a tie the last answer decides if its sphere is among the
    // tied; otherwise the lowest number wins. So {0, 2, 2, 0, 3} ties 0 and 2 at two each, 3 has
    // one, and the result is 0. Numbers outside 0 to 4 do not count, and with nothing left to
    // count the result is 0.
    void dominantSphere_data() {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("sphere");
        QTest::newRow("two of three win") << QList<int>{0, 0, 4} << 0;
        QTest::newRow("two apart win") << QList<int>{1, 2, 1} << 1;
        QTest::newRow("all different: the third") << QList<int>{0, 1, 2} << 2;
        QTest::newRow("three the same") << QList<int>{3, 3, 3} << 3;
        QTest::newRow("no answers") << QList<int>{} << 0;
        QTest::newRow("tie: the last answer's sphere") << QList<int>{1, 0, 0, 1} << 1;
        QTest::newRow("tie without the last one: the lowest") << QList<int>{0, 2, 2, 0, 3} << 0;
        QTest::newRow("outside the spheres: ignored") << QList<int>{2, 7, -1} << 2;
        QTest::newRow("only outside") << QList<int>{5, 9} << 0;
    }

    void dominantSphere() {
        QFETCH(QList<int>, answers);
        QFETCH(int, sphere);
        // The leading :: is needed because this slot has the same name as the free function and
        // hides it.
        QCOMPARE(::dominantSphere(answers), sphere);
    }

    void tables() {
        QCOMPARE(focusSpheres().size(), 5);
        QCOMPARE(focusSpheres().at(1).name, QStringLiteral("Cele i priorytety"));
        QCOMPARE(focusSpheres().at(4).query, QStringLiteral("Czym jest entropia psychiczna?"));
        QCOMPARE(focusQuestions().size(), 3);
        for (const QuizQuestion& q : focusQuestions()) {
            QCOMPARE(q.options.size(), 5);
            // An option's second value is its sphere and must equal its position, as choose() is
            // given a position and the answers are counted as spheres.
            for (int p = 0; p < 5; ++p)
                QCOMPARE(q.options.at(p).second, p);
        }
        QCOMPARE(focusQuestions().at(1).text,
                 QStringLiteral("Co dzieje się w pierwszych 15 minutach, gdy siadasz do ważnej pracy?"));
        QCOMPARE(focusQuestions().at(2).options.at(4).first, QStringLiteral("Spokojniejsza głowa na start"));
    }

    void stepsWithoutAnEngine() {
        // The result carries an error where the client would be, so the model can still be stepped
        // through, and its requests fail.
        FocusQuizModel model(EngineResult<EngineClient>(EngineError::missing(QStringLiteral("silnik"))));
        model.back();
        QCOMPARE(model.step(), 0);
        // Options run from 0 to 4; a number just outside either end changes neither the step nor
        // the answers.
        model.choose(5);
        model.choose(-1);
        QCOMPARE(model.step(), 0);
        QVERIFY(model.answers().isEmpty());
        model.choose(2);
        model.choose(2);
        QCOMPARE(model.step(), 2);
        // Going back drops the latest answer: {2, 2} at step 2 becomes {2} at step 1.
        model.back();
        QCOMPARE(model.step(), 1);
        QCOMPARE(model.answers(), QList<int>{2});
        model.choose(4);
        model.choose(1);
        QVERIFY(model.finished());
        QCOMPARE(model.answers(), (QList<int>{2, 4, 1}));
        // 2, 4 and 1 have one vote each, so the last answer decides.
        QCOMPARE(model.sphere(), 1);
        // Even a failure known beforehand arrives later, so busy is set right after the last
        // choice.
        QVERIFY(model.busy());
        // The location failure comes back at once, and again on every retry.
        QTRY_VERIFY(!model.busy());
        QCOMPARE(model.error(), std::optional<QString>(QStringLiteral("Brakuje elementu aplikacji: silnik")));
        QVERIFY(!model.reply());
        model.fetch();
        QVERIFY(model.busy());
        QVERIFY(!model.error());
        QTRY_VERIFY(!model.busy());
        QCOMPARE(model.error(), std::optional<QString>(QStringLiteral("Brakuje elementu aplikacji: silnik")));
        QCOMPARE(model.step(), 3);
    }

    void finishAsksOnceAndBackWaits() {
        StandInEngine engine;
        // The delay keeps the request running long enough to try choose() and back() while the
        // model is busy.
        engine.control(obj(R"({"sleep": 0.4})"));
        FocusQuizModel model(engine.client());
        answerAll(model, 3);
        QCOMPARE(model.step(), 3);
        QVERIFY(model.busy());
        // Neither call has an effect while the answer is awaited, so the request and the stored
        // answers stay in step.
        model.choose(0);
        model.back();
        QCOMPARE(model.step(), 3);
        QCOMPARE(model.answers(), (QList<int>{3, 3, 3}));
        QTRY_VERIFY(!model.busy());
        QCOMPARE(answered(model), query(3));
        QCOMPARE(model.reply()->mode, QStringLiteral("kordane"));
        // One finish sends one request; the ignored calls above added none.
        QCOMPARE(engine.records().size(), 1);
        QCOMPARE(engine.records().first().value("request").toObject(),
                 (QJsonObject{{"query", query(3)}, {"mode", "kordane"}}));

        // Back from the answer shows the third question again, without reply or error.
        model.back();
        QCOMPARE(model.step(), 2);
        QCOMPARE(model.answers(), (QList<int>{3, 3}));
        QVERIFY(!model.reply());
        QVERIFY(!model.error());
        QVERIFY(!model.busy());
    }

    // A failure keeps the answers for "Ponów"; fetch clears the error but keeps a reply.
    void failureAndRetry() {
        StandInEngine engine;
        // The list is used call by call: the first request fails, and the retry after it gets the
        // usual answer.
        engine.control(obj(R"({"per_call": [{"reply": {"ok": false, "error": "przerwa"}}]})"));
        FocusQuizModel model(engine.client());
        answerAll(model, 0);
        QTRY_VERIFY(!model.busy());
        QCOMPARE(model.error(), std::optional<QString>(QStringLiteral("Błąd silnika: przerwa")));
        QCOMPARE(model.answers(), (QList<int>{0, 0, 0}));
        model.fetch();
        QVERIFY(!model.error());
        QTRY_VERIFY(!model.busy());
        QCOMPARE(answered(model), query(0));

        engine.control(obj(R"({"sleep": 0.3})"));
        // The spy is attached after the first reply, so it counts just the signals of the repeated
        // request.
        QSignalSpy replies(&model, &FocusQuizModel::replyChanged);
        model.fetch();
        QVERIFY(model.busy());
        // The earlier reply stays readable while the new request runs.
        QCOMPARE(answered(model), query(0));
        QTRY_VERIFY(!model.busy());
        QCOMPARE(replies.count(), 0); // the same answer again
    }

    // A reset shows the first question at once; the late outcome still lands.
    void resetDuringARequest() {
        StandInEngine engine;
        engine.control(obj(R"({"sleep": 0.4})"));
        FocusQuizModel model(engine.client());
        answerAll(model, 4);
        QVERIFY(model.busy());
        model.reset();
        QCOMPARE(model.step(), 0);
        QVERIFY(model.answers().isEmpty());
        // The request still runs in the engine, but after a reset the model no longer reports it
        // as busy.
        QVERIFY(!model.busy());
        model.choose(1);
        // The reply for sphere 4 arrives during the new round and is stored, while the new step
        // and answer stay as they are.
        QTRY_COMPARE(answered(model), query(4));
        QVERIFY(!model.busy());
        QCOMPARE(model.step(), 1);
        QCOMPARE(model.answers(), QList<int>{1});
    }

    void overlappingRequests_data() {
        QTest::addColumn<bool>("firstSlow");
        QTest::newRow("the first answered later") << true;
        QTest::newRow("the first answered first") << false;
    }

    // A restart and a new finish while the first still runs: each arrival
    // clears busy and writes its own reply.
    void overlappingRequests() {
        QFETCH(bool, firstSlow);
        StandInEngine engine;
        QJsonObject slow{{"sleep", 1.0}}, quick{{"sleep", 0}};
        // Delays are tied to the query text, so they hold in whatever order the engine gets the
        // calls.
        engine.control(QJsonObject{{"per_query", QJsonObject{{query(0), firstSlow ? slow : quick},
                                                             {query(2), firstSlow ? quick : slow}}}});
        FocusQuizModel model(engine.client());
        answerAll(model, 0);
        model.reset();
        answerAll(model, 2);
        QVERIFY(model.busy());
        // With the first request slow, query(2) arrives at once and query(0) about a second later,
        // replacing it; otherwise the order is reversed.
        const QString first = firstSlow ? query(2) : query(0);
        const QString second = firstSlow ? query(0) : query(2);
        QTRY_COMPARE(answered(model), first);
        QVERIFY(!model.busy());
        QTRY_COMPARE(answered(model), second);
        QVERIFY(!model.busy());
        QCOMPARE(model.step(), 3);
        QCOMPARE(model.answers(), (QList<int>{2, 2, 2}));
        // Both requests reach the engine: a reset does not withdraw the first.
        QCOMPARE(engine.records().size(), 2);
    }
};

QTEST_MAIN(TestFocusQuizModel)
#include "tst_focus_quiz_model.moc"
