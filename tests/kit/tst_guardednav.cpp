/*
 * Clicks the back and close buttons of a GuardedNav and counts how often its two callbacks run,
 * with and without a question to confirm first. A test builds the bar through make, which stores
 * it in m_nav; the callbacks raise m_backs and m_closes, and the strip with its question and its
 * confirm and stay buttons is looked up by object name. init and cleanup reset this shared state
 * around each test, so the tests do not depend on their order. BackButton is also tested alone,
 * inside a layout and without a parent.
 */
#include "kit/GuardedNav.h"
#include "kit/Palette.h"
#include "kit/WaveStyle.h"

#include "KitTest.h"

#include <QHBoxLayout>
#include <QLabel>

using KitTest::click;
using KitTest::find;

namespace {

// An argument left at nullopt gives that button no question, so a click on it acts at once.
GuardedNavOptions questions(std::optional<QString> back, std::optional<QString> close = std::nullopt,
                            const QString& backLabel = QStringLiteral("Wstecz")) {
    GuardedNavOptions o;
    o.backLabel = backLabel;
    o.confirmBack = back;
    o.confirmClose = close;
    return o;
}

} // namespace

class TestGuardedNav : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void withoutQuestionsActsAtOnce();
    void backQuestionOnly();
    void stayRunsNothingAndConfirmRunsOnce();
    void closeSwitchesTheOpenStrip();
    void questionsChangeWhileShown();
    void longQuestionWraps();
    void backButtonWithoutActionTakesNoRoom();
    void backCapsuleLook();
    void render();

private:
    // Call it at most once in a test: cleanup deletes just the bar that m_nav points to last.
    GuardedNav* make(const GuardedNavOptions& options);
    // isVisible also needs every ancestor to be visible, so this can be true only because make
    // shows the bar.
    bool stripShown() const { return find<QWidget>(m_nav, "strip")->isVisible(); }
    QString stripQuestion() const { return find<QLabel>(m_nav, "question")->text(); }

    // Owned by the test object from make until cleanup.
    GuardedNav* m_nav = nullptr;
    int m_backs = 0;
    int m_closes = 0;
};

// Qt Test runs all test functions on one object, so counts from the test before would otherwise
// carry over.
void TestGuardedNav::init() {
    m_backs = m_closes = 0;
}

// Runs after a failed check too, which returns early from the test. The reset to null lets a test
// that never calls make pass through here, as deleting null does nothing.
void TestGuardedNav::cleanup() {
    delete m_nav;
    m_nav = nullptr;
}

GuardedNav* TestGuardedNav::make(const GuardedNavOptions& options) {
    auto* title =
        WaveStyle::label(QStringLiteral("Medytacja"), WaveStyle::textFont(15, QFont::Bold), Qt::white);
    // The callbacks capture this, which is fine because the test object outlives the bar that
    // cleanup deletes.
    m_nav = new GuardedNav([this] { ++m_backs; }, [this] { ++m_closes; }, title, options);
    m_nav->resize(520, m_nav->sizeHint().height());
    m_nav->show();
    return m_nav;
}

void TestGuardedNav::withoutQuestionsActsAtOnce() {
    make({});
    QCOMPARE(m_nav->backButton()->text(), QStringLiteral("Wstecz"));
    QCOMPARE(m_nav->backButton()->toolTip(), QStringLiteral("Wróć do poprzedniego kroku"));
    QCOMPARE(m_nav->closeButton()->toolTip(), QStringLiteral("Zamknij aplikację"));
    click(m_nav->backButton());
    click(m_nav->closeButton());
    QCOMPARE(m_backs, 1);
    QCOMPARE(m_closes, 1);
    QVERIFY(!stripShown());
    QVERIFY(!m_nav->pending());
}

void TestGuardedNav::backQuestionOnly() {
    make(questions(QStringLiteral("Przerwać medytację? Nie zostanie zapisana."), std::nullopt,
                   QStringLiteral("Ustawienia")));
    QCOMPARE(m_nav->backButton()->text(), QStringLiteral("Ustawienia"));
    click(m_nav->backButton());
    QCOMPARE(m_backs, 0);
    QVERIFY(stripShown());
    // pending is an optional<int>, so the expected value is wrapped to give QCOMPARE the same type
    // on both sides.
    QCOMPARE(m_nav->pending(), std::optional<int>(GuardedNav::backQuestion));
    QCOMPARE(stripQuestion(), QStringLiteral("Przerwać medytację? Nie zostanie zapisana."));
    QCOMPARE(find(m_nav, "confirm")->text(), QStringLiteral("Tak, cofnij"));

    // close has no question: it acts at once, the strip open or not
    click(m_nav->closeButton());
    QCOMPARE(m_closes, 1);
    QCOMPARE(m_backs, 0);
}

void TestGuardedNav::stayRunsNothingAndConfirmRunsOnce() {
    make(questions(QStringLiteral("Cofnąć?"), QStringLiteral("Zamknąć?")));
    click(m_nav->backButton());
    click(find(m_nav, "stay"));
    QVERIFY(!stripShown());
    // Both counters only go up, so a sum of 0 proves that neither callback ran.
    QCOMPARE(m_backs + m_closes, 0);

    click(m_nav->closeButton());
    QCOMPARE(find(m_nav, "confirm")->text(), QStringLiteral("Tak, zamknij"));
    click(find(m_nav, "confirm"));
    QCOMPARE(m_closes, 1);
    QCOMPARE(m_backs, 0);
    QVERIFY(!stripShown());
    QVERIFY(!m_nav->pending());
}

void TestGuardedNav::closeSwitchesTheOpenStrip() {
    make(questions(QStringLiteral("Cofnąć?"), QStringLiteral("Zamknąć?")));
    click(m_nav->backButton());
    QCOMPARE(stripQuestion(), QStringLiteral("Cofnąć?"));
    // With the back question still open, a click on close replaces it rather than running
    // anything; the confirm below must then count one close and no back.
    click(m_nav->closeButton());
    QCOMPARE(m_nav->pending(), std::optional<int>(GuardedNav::closeQuestion));
    QCOMPARE(stripQuestion(), QStringLiteral("Zamknąć?"));
    QCOMPARE(find(m_nav, "confirm")->text(), QStringLiteral("Tak, zamknij"));
    click(find(m_nav, "confirm"));
    QCOMPARE(m_closes, 1);
    QCOMPARE(m_backs, 0);
}

void TestGuardedNav::questionsChangeWhileShown() {
    make(questions(QStringLiteral("Cofnąć?")));
    click(m_nav->backButton());
    // Taking the question away does not close the strip or drop the pending step back: confirm
    // still raises m_backs to 1, and the next click on back, now unguarded, makes it 2.
    m_nav->setConfirmBack(std::nullopt);
    QVERIFY(stripShown());
    QCOMPARE(stripQuestion(), QString()); // the question went away: an empty text
    click(find(m_nav, "confirm"));
    QCOMPARE(m_backs, 1);
    click(m_nav->backButton()); // no question any more: at once
    QCOMPARE(m_backs, 2);
    QVERIFY(!stripShown());
}

void TestGuardedNav::longQuestionWraps() {
    const QString question =
        QStringLiteral("Przerwać sesję czytania? Strony i notatki z tej sesji nie zostaną "
                       "zapisane, a licznik dni wróci do poprzedniej wartości.");
    make(questions(question));
    click(m_nav->backButton());
    // The strip is open by now, so heightForWidth includes it; 420 is narrower than the 520 set by
    // make, which forces the long text to wrap.
    m_nav->resize(420, m_nav->heightForWidth(420));
    // Lets the layouts settle, so that the heights read below belong to the new width.
    QCoreApplication::processEvents();
    auto* label = find<QLabel>(m_nav, "question");
    QCOMPARE(label->text(), question);
    QVERIFY(label->wordWrap());
    const int oneLine = label->fontMetrics().height();
    QVERIFY2(label->height() >= 2 * oneLine, qPrintable(QString::number(label->height())));
    QVERIFY(find<QWidget>(m_nav, "strip")->height() >= label->height() + 18);
}

void TestGuardedNav::backButtonWithoutActionTakesNoRoom() {
    QWidget header;
    // The layout is installed on header, so widgets added to it become children of header and are
    // deleted with it.
    auto* row = new QHBoxLayout(&header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* back = new BackButton;
    row->addWidget(back);
    auto* title = new QLabel(QStringLiteral("Twoje dokonania"));
    row->addWidget(title);
    row->addStretch(1);
    header.resize(400, 40);
    header.show();
    QCoreApplication::processEvents();
    QVERIFY(!back->isVisible());
    // With margins and spacing at 0, any room kept for the hidden button would push the title to
    // the right of 0.
    QCOMPARE(title->x(), 0);

    int calls = 0;
    back->setAction([&] { ++calls; });
    // The button has just become visible; the layout moves the title when events are processed.
    QCoreApplication::processEvents();
    QVERIFY(back->isVisible());
    QVERIFY(title->x() > 0);
    QCOMPARE(back->button()->toolTip(), QStringLiteral("Wróć do poprzedniego ekranu"));
    click(back->button());
    QCOMPARE(calls, 1);

    // a parentless button without an action never shows up as a window
    BackButton lone;
    QVERIFY(!lone.isVisible());
}

void TestGuardedNav::backCapsuleLook() {
    make(questions(std::nullopt));
    BackButton plain([] {});
    // The bar's button and the standalone one must share one look, so a style change in either
    // alone fails here.
    for (PillButton* button : {m_nav->backButton(), plain.button()}) {
        const PillButton::Look& look = button->look();
        QCOMPARE(look.symbol, QStringLiteral("chevron.left"));
        QCOMPARE(look.font.pixelSize(), 12);
        QCOMPARE(look.font.weight(), QFont::DemiBold);
        QCOMPARE(look.textColor, Color::oceanInk());
        QCOMPARE(look.fill, Color::withOpacity(Color::devaCream(), 0.92));
        QCOMPARE(look.padH, 10.0);
        QCOMPARE(look.padV, 6.0);
        // The chevron sits 4 points before the label.
        QCOMPARE(look.gap, 4.0);
        // Repeats the width sum of the button: with a symbol of 9 and a text of 40, content is 9 +
        // 4 + 40 = 53, and the hint must be 53 + 2 * 10 + 1 = 74.
        const qreal content =
            look.symbolSize + 4 + QFontMetricsF(look.font).horizontalAdvance(button->text());
        QCOMPARE(button->sizeHint().width(), qRound(content + 2 * look.padH) + 1);
    }
}

// Checks nothing itself: it renders the closed bar, the bar with its strip open and a lone back
// button, and hands the pictures to KitTest::keep.
void TestGuardedNav::render() {
    make(questions(QStringLiteral("Przerwać medytację? Nie zostanie zapisana.")));
    KitTest::keep(KitTest::renderOnWave(m_nav), QStringLiteral("guardednav"));
    click(m_nav->backButton());
    // The open strip needs more height than make gave the bar, so it is sized again before the
    // second picture.
    m_nav->resize(520, m_nav->heightForWidth(520));
    QCoreApplication::processEvents();
    KitTest::keep(KitTest::renderOnWave(m_nav), QStringLiteral("guardednav-strip"));
    BackButton back([] {});
    back.resize(back.sizeHint());
    KitTest::keep(KitTest::renderOnWave(&back), QStringLiteral("backbutton"));
}

// Widgets need an application object, which this macro creates before it runs the tests.
QTEST_MAIN(TestGuardedNav)
#include "tst_guardednav.moc"
