/*
 * Tests the view that asks for the current state and offers one card for each of three DevaState
 * values. The view takes two callbacks, one given the chosen state and one for closing, and the
 * tests check that a click reaches only the right one. The cards' texts, their order and the
 * column's position are checked as well.
 */
#include "kit/SetupControls.h"
#include "kit/StateQuestionView.h"
#include "kit/WaveBlocks.h"

#include "KitTest.h"

#include <QLabel>

class TestStateQuestionView : public QObject {
    Q_OBJECT

private slots:
    void cardsFollowTheStates();
    void lastCardChoosesAnxietyAndNeverCloses();
    void closeButtonOnlyCloses();
    void render();
};

void TestStateQuestionView::cardsFollowTheStates() {
    StateQuestionView view([](DevaState) {}, [] {});
    QCOMPARE(view.cards().size(), size_t(3));
    // Listed in the order of DevaStates::allCases, since the loop uses one index for state, card
    // and subtitle.
    const QStringList subtitles = {
        QStringLiteral("Umiem więcej, niż to zadanie wymaga · timer: Wyścig z rekordem"),
        QStringLiteral("Idzie mi, chcę to utrzymać · timer: Strefa"),
        QStringLiteral("Zadanie trudniejsze niż to, co dziś umiem · timer: Małe kroki"),
    };
    for (int i = 0; i < 3; ++i) {
        const DevaState state = DevaStates::allCases[i];
        WaveCard* card = view.cards()[i];
        QCOMPARE(card->title(), title(state));
        QCOMPARE(card->symbol(), symbol(state));
        QCOMPARE(card->subtitle(), subtitles[i]);
        QVERIFY(!card->selected());
    }
    QCOMPARE(KitTest::find<QLabel>(&view, "title")->text(), QStringLiteral("Co teraz robisz?"));
    QCOMPARE(KitTest::find<SymbolLabel>(&view, "heading")->text(), QStringLiteral("DAJ MI CHALLENGE"));
    QVERIFY(view.findChild<ExpandButton*>());
}

void TestStateQuestionView::lastCardChoosesAnxietyAndNeverCloses() {
    // Collecting the states in a vector lets one comparison check both which state was chosen and
    // that it was reported once.
    std::vector<DevaState> chosen;
    int closes = 0;
    StateQuestionView view([&](DevaState s) { chosen.push_back(s); }, [&] { ++closes; });
    view.resize(900, 700);
    view.show();
    WaveCard* last = view.cards().back();
    // Identifies the card before the click, so a changed order shows up here as a wrong text.
    QCOMPARE(last->subtitle(),
             QStringLiteral("Zadanie trudniejsze niż to, co dziś umiem · timer: Małe kroki"));
    KitTest::click(last);
    QCOMPARE(chosen, std::vector<DevaState>{DevaState::anxiety});
    QCOMPARE(closes, 0);
}

void TestStateQuestionView::closeButtonOnlyCloses() {
    int chosen = 0;
    int closes = 0;
    StateQuestionView view([&](DevaState) { ++chosen; }, [&] { ++closes; });
    view.resize(900, 700);
    view.show();
    // The opposite case to choosing a card: closing must not report a state.
    KitTest::click(KitTest::find(&view, "close"));
    QCOMPARE(closes, 1);
    QCOMPARE(chosen, 0);
}

void TestStateQuestionView::render() {
    StateQuestionView view([](DevaState) {}, [] {});
    // A width of 900 leaves (900 - 820) / 2 = 40 pixels on either side of the column.
    view.resize(900, 700);
    view.show();
    QCoreApplication::processEvents();
    // an 820-point column in the middle of the wave
    QCOMPARE(view.cards().front()->mapTo(&view, QPoint(0, 0)).x(), 40 + 28);
    // The 28-pixel inset applies on both sides, so a card is 820 - 56 = 764 wide and starts at x =
    // 68.
    QCOMPARE(view.cards().front()->width(), 820 - 2 * 28);
    KitTest::keep(KitTest::renderOnWave(&view, 0), QStringLiteral("statequestion"));
}

QTEST_MAIN(TestStateQuestionView)
#include "tst_statequestionview.moc"
