/*
 * Checks what the quiz shows by finding widgets through their object names and comparing their
 * text, state and measures. Screen joins a model to a visible view; a click or a model call moves
 * the model, and the view then shows the matching question or result page. The result page passes
 * through busy, reply and error states, which tests await with QTRY macros. QuizReplyCard is also
 * tested alone with hand-made replies. Some states are saved as pictures.
 */
#include "../engine/StandInEngine.h"
#include "WaveRender.h"
#include "guidance/FocusQuizModel.h"
#include "guidance/FocusQuizView.h"
#include "kit/PageStack.h"
#include "kit/SessionWidgets.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace {

QJsonObject obj(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

// Searches the whole subtree and gives null if the name is missing or belongs to a widget of
// another type, so renaming an object in the view breaks these tests.
template <typename T> T* named(const QWidget* view, const char* name) {
    return view->findChild<T*>(QString::fromLatin1(name));
}

QString labelText(const QWidget* view, const char* name) {
    const QLabel* l = named<QLabel>(view, name);
    return l ? l->text() : QStringLiteral("<none>");
}

// Members are destroyed in reverse order, so the view, declared last, goes before the model it
// points to. The callbacks capture `this`, so a Screen has to stay where it was built.
struct Screen {
    FocusQuizModel model;
    int talks = 0, closes = 0;
    std::unique_ptr<FocusQuizView> view;

    explicit Screen(EngineResult<EngineClient> engine, bool scrolls = true)
        : model(std::move(engine)) {
        view = std::make_unique<FocusQuizView>(
            &model, [this] { ++talks; }, [this] { ++closes; }, scrolls);
        view->resize(540, 720);
        view->show();
        // QVERIFY returns from the function it stands in when it fails; the lambda confines that
        // return, and the constructor runs to its end.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(view.get())); }();
    }
    // Ask again after each step: moving to another question or to the result puts a different page
    // here.
    QWidget* page() const { return view->page(); }
};

// The error converts to a result without a client, so a request made with it ends in the "missing
// element" message.
EngineResult<EngineClient> noEngine() {
    return EngineError::missing(QStringLiteral("silnik"));
}

} // namespace

class TestFocusQuizView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void questions() {
        Screen s(noEngine());
        QCOMPARE(s.page()->objectName(), QStringLiteral("question"));
        // The first question has nothing to go back to, so the button is absent rather than
        // disabled.
        QVERIFY(!named<QWidget>(s.page(), "back"));
        QCOMPARE(labelText(s.page(), "counter"), QStringLiteral("Pytanie 1 z 3"));
        QCOMPARE(labelText(s.page(), "questionText"), focusQuestions().at(0).text);
        for (int p = 0; p < 5; ++p) {
            // The name is built from the position, and so is the letter: option 3 shows 'A' + 3,
            // which is D.
            auto* option = named<QuizOptionButton>(s.page(), QStringLiteral("option%1").arg(p).toLatin1());
            QVERIFY(option);
            QCOMPARE(option->letter(), QString(QChar('A' + p)));
            QCOMPARE(option->text(), focusQuestions().at(0).options.at(p).first);
        }
        // One click both stores the answer and moves on; there is no separate button to confirm.
        QTest::mouseClick(named<QuizOptionButton>(s.page(), "option3"), Qt::LeftButton, {}, QPoint(30, 15));
        QCOMPARE(s.model.answers(), QList<int>{3});

        // The second question: the back button, and capsules 12, 26, 12 at 0.95, 0.95, 0.3.
        QCOMPARE(labelText(s.page(), "counter"), QStringLiteral("Pytanie 2 z 3"));
        // At step 1 the capsule of the current question is the wide one. Those up to and including
        // it are bright, and the one still to come is dim.
        auto* progress = named<QuizProgress>(s.page(), "progress");
        QVERIFY(progress);
        QCOMPARE(
            QList<qreal>({progress->capsuleWidth(0), progress->capsuleWidth(1), progress->capsuleWidth(2)}),
            QList<qreal>({12, 26, 12}));
        QCOMPARE(QList<qreal>(
                     {progress->capsuleOpacity(0), progress->capsuleOpacity(1), progress->capsuleOpacity(2)}),
                 QList<qreal>({0.95, 0.95, 0.3}));
        // Three capsules and two gaps of 6 make 62.
        QCOMPARE(progress->width(), 12 + 26 + 12 + 2 * 6);
        // Ends the change of pages, so that the saved picture does not catch it half way.
        s.view->findChild<PageStack*>()->finishTransition();
        WaveRender::save(WaveRender::onWave(s.view.get(), QSize(540, 720)),
                         QStringLiteral("quiz-question-2.png"));
        auto* back = named<QAbstractButton>(s.page(), "back");
        QVERIFY(back);
        QCOMPARE(back->text(), QStringLiteral("Wstecz"));
        s.model.choose(0);
        QVERIFY(named<QWidget>(s.page(), "back"));
        // The button is looked up anew, since `back` belongs to the page of the second question
        // and this is the third.
        QTest::mouseClick(named<QAbstractButton>(s.page(), "back"), Qt::LeftButton);
        QCOMPARE(s.model.step(), 1);
        // Only the first answer is left: the 0 given to the second question was dropped by going
        // back.
        QCOMPARE(s.model.answers(), QList<int>{3});
        QTest::mouseClick(s.view->findChild<QAbstractButton*>(QStringLiteral("close")), Qt::LeftButton);
        QCOMPARE(s.closes, 1);
    }

    // Two dispositions have badges of their own; the other rows, the empty one included, fall back
    // to the source limitation. The match is exact, so "Grounded" with a capital falls back too.
    void badges_data() {
        QTest::addColumn<QString>("disposition");
        QTest::addColumn<QString>("badge");
        QTest::newRow("grounded") << "grounded"
                                  << "Z bazy wiedzy";
        QTest::newRow("partial") << "partial_evidence"
                                 << "Z bazy wiedzy · podstawa częściowa";
        QTest::newRow("empty") << ""
                               << "Ograniczenie źródłowe";
        QTest::newRow("refused") << "refused"
                                 << "Ograniczenie źródłowe";
        QTest::newRow("case matters") << "Grounded"
                                      << "Ograniczenie źródłowe";
    }

    void badges() {
        QFETCH(QString, disposition);
        QFETCH(QString, badge);
        EngineReply reply;
        reply.disposition = disposition;
        QuizReplyCard card(reply);
        QCOMPARE(labelText(&card, "badge"), badge);
    }

    // Only the six labels show, in the reply's order, in capitals; a limit in its own colour.
    void sectionsAndSources() {
        EngineReply reply;
        reply.disposition = QStringLiteral("grounded");
        // Labels must match exactly: the trailing space in "Do refleksji " is enough to hide that
        // section, and "Odpowiedź" is not among those shown.
        reply.sections = {{"answer", "Odpowiedź", "ukryta"},
                          {"concept", "Parafraza koncepcji", "Cel i sygnał."},
                          {"limit", "Granica wnioskowania", "Tylko hipoteza."},
                          {"other", "Do refleksji ", "z odstępem: ukryta"},
                          {"practice", "Autorski eksperyment", "Spróbuj jutro."}};
        // The sources keep the reply's order, S2 before S1, and an empty year still leaves its
        // brackets.
        reply.sources = {{"S2", "Bea", "2010", "t", "https://x", "full"}, {"S1", "Anna", "", "", "", ""}};
        QuizReplyCard card(reply);
        QStringList labels;
        for (QLabel* l : card.findChildren<QLabel*>(QStringLiteral("sectionLabel")))
            labels << l->text();
        QCOMPARE(labels,
                 (QStringList{"PARAFRAZA KONCEPCJI", "GRANICA WNIOSKOWANIA", "AUTORSKI EKSPERYMENT"}));
        QCOMPARE(labelText(&card, "sources"), QStringLiteral("Źródła: [S2] Bea (2010) · [S1] Anna ()"));
        // Index 1 is the limit because the hidden "Odpowiedź" makes no label and the concept comes
        // first.
        const auto limit = card.findChildren<QLabel*>(QStringLiteral("sectionLabel")).at(1);
        QCOMPARE(limit->palette().color(QPalette::WindowText), QColor(0xFF, 0xD2, 0xBF));

        // A reply without sections or sources gets no empty placeholders: neither label exists.
        EngineReply bare;
        QuizReplyCard alone(bare);
        QVERIFY(!named<QLabel>(&alone, "sources"));
        QVERIFY(alone.findChildren<QLabel*>(QStringLiteral("sectionLabel")).isEmpty());
    }

    // The stand-in's "Odpowiedź" section is not one of the quiz's: the badge
    // and the sources line stand alone. A later failure shows over the answer.
    void resultWithTheStandIn() {
        StandInEngine engine;
        engine.control(
            obj(R"({"sleep": 0.3, "per_call": [{}, {"reply": {"ok": false, "error": "przerwa"}}]})"));
        Screen s(engine.client());
        for (int i = 0; i < 3; ++i)
            s.model.choose(1);
        // The result page appears with the last choice; the sphere's name and summary do not wait
        // for the engine.
        QCOMPARE(s.page()->objectName(), QStringLiteral("result"));
        QCOMPARE(labelText(s.page(), "sphereName"), QStringLiteral("Cele i priorytety"));
        QCOMPARE(labelText(s.page(), "summary"), focusSpheres().at(1).summary);
        QVERIFY(named<QWidget>(s.page(), "busy"));
        // This pointer is used until the restart, so the button has to survive the changes between
        // busy, reply and error on the result page.
        auto* talk = named<QAbstractButton>(s.page(), "talk");
        // Talking is blocked while a request runs and possible again once it ends, whether with a
        // reply or a failure.
        QVERIFY(!talk->isEnabled());
        QTRY_VERIFY(named<QuizReplyCard>(s.page(), "replyCard"));
        QVERIFY(talk->isEnabled());
        QCOMPARE(labelText(s.page(), "badge"), QStringLiteral("Z bazy wiedzy"));
        QVERIFY(s.page()->findChildren<QLabel*>(QStringLiteral("sectionLabel")).isEmpty());
        QCOMPARE(labelText(s.page(), "sources"), QStringLiteral("Źródła: [S1] Autor (1990)"));
        QVERIFY(s.page()->findChild<QScrollArea*>());
        s.view->findChild<PageStack*>()->finishTransition();
        WaveRender::save(WaveRender::onWave(s.view.get(), QSize(540, 720)),
                         QStringLiteral("quiz-result.png"));

        s.model.fetch();
        QTRY_VERIFY(named<QWidget>(s.page(), "error"));
        // The model still holds the earlier reply, but an error takes precedence on the page and
        // the card is gone.
        QVERIFY(s.model.reply());
        QVERIFY(!named<QuizReplyCard>(s.page(), "replyCard"));
        QCOMPARE(labelText(s.page(), "errorText"),
                 QStringLiteral("Silnik nie odpowiedział: Błąd silnika: przerwa"));
        QVERIFY(talk->isEnabled());
        WaveRender::save(WaveRender::onWave(s.view.get(), QSize(540, 720)), QStringLiteral("quiz-retry.png"));
        QTest::mouseClick(talk, Qt::LeftButton);
        QCOMPARE(s.talks, 1);

        // Retrying goes through the button here, unlike the fetch() above, to show that it starts
        // a request and brings back the busy state.
        QTest::mouseClick(named<QPushButton>(s.page(), "retry"), Qt::LeftButton);
        QVERIFY(s.model.busy());
        QVERIFY(named<QWidget>(s.page(), "busy"));
        QTRY_VERIFY(named<QuizReplyCard>(s.page(), "replyCard"));
        QTest::mouseClick(named<QAbstractButton>(s.page(), "restart"), Qt::LeftButton);
        QCOMPARE(s.model.step(), 0);
        QCOMPARE(s.page()->objectName(), QStringLiteral("question"));
        // The finish, the fetch and the retry make three requests, the failed one included; the
        // restart sends none.
        QCOMPARE(engine.records().size(), 3);
    }

    // Without an engine, "Porozmawiaj o tym" is there with no answer and after the failure.
    void withoutScrolling() {
        // The second argument turns scrolling off, so the result page must come without a
        // QScrollArea.
        Screen s(noEngine(), false);
        for (int i = 0; i < 3; ++i)
            s.model.choose(4);
        // The failure arrives asynchronously even without an engine, so it has to be awaited.
        QTRY_VERIFY(named<QWidget>(s.page(), "error"));
        QVERIFY(!s.page()->findChild<QScrollArea*>());
        QVERIFY(named<QAbstractButton>(s.page(), "talk")->isEnabled());
        QCOMPARE(labelText(s.page(), "errorText"),
                 QStringLiteral("Silnik nie odpowiedział: Brakuje elementu aplikacji: silnik"));
    }
};

// Creates the QApplication and runs the slots; the .moc include after it supplies the meta-object
// code of the class above.
QTEST_MAIN(TestFocusQuizView)
#include "tst_focus_quiz_view.moc"
