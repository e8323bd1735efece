/*
 * Clicks through a SaveOrBurn panel and checks which of its named child widgets are visible, what
 * they say and how often its two callbacks run. Before each test function init() builds an open
 * panel whose callbacks raise m_saves and m_burns, and cleanup() deletes it afterwards. The panel
 * reports clicks through those callbacks, while its choice is moved from outside with setChoice().
 * render() keeps pictures of the panel in its different states.
 */
#include "kit/SaveOrBurn.h"
#include "kit/WaveStyle.h"

#include "KitTest.h"

#include <QLabel>

using KitTest::click;
using KitTest::find;

class TestSaveOrBurn : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openShowsDefaults();
    void burnAsksFirstAndNoCallsNothing();
    void confirmBurnsOnce();
    void savedAndBurnedShowNoButtons();
    void longHintWraps();
    void render();

private:
    // isVisible() is true only when every ancestor is shown too, so this gives meaningful answers
    // only after the panel's show().
    bool shown(const char* name) const { return find<QWidget>(m_panel, name)->isVisible(); }

    // Owned by the fixture through a raw pointer. A test that puts another panel here has to
    // delete the old one itself, since cleanup() deletes only what the pointer holds at the end.
    SaveOrBurn* m_panel = nullptr;
    int m_saves = 0;
    int m_burns = 0;
};

void TestSaveOrBurn::init() {
    // One test object runs all the test functions, so counts left by the previous function have to
    // be cleared here.
    m_saves = m_burns = 0;
    m_panel = new SaveOrBurn(
        ResultChoice::open, [this] { ++m_saves; }, [this] { ++m_burns; });
    m_panel->resize(480, m_panel->sizeHint().height());
    m_panel->show();
}

void TestSaveOrBurn::cleanup() {
    delete m_panel;
    m_panel = nullptr;
}

void TestSaveOrBurn::openShowsDefaults() {
    QCOMPARE(find<QLabel>(m_panel, "title")->text(), QStringLiteral("ZAPISAĆ TEN WYNIK?"));
    QCOMPARE(find(m_panel, "save")->text(), QStringLiteral("Zapisz · polecane"));
    QCOMPARE(find(m_panel, "burn")->text(), QStringLiteral("Spal"));
    QCOMPARE(find(m_panel, "burn")->toolTip(),
             QStringLiteral("Nic się nie zapisze — ani wynik, ani notatki"));
    QCOMPARE(find<QLabel>(m_panel, "hint")->text(),
             QStringLiteral("Zapisz: trafi do historii i „Twoich dokonań” · Spal: nic się nie zapisze (np. "
                            "włączone na próbę)"));
    QVERIFY(shown("hint"));
    QVERIFY(!shown("question"));
    QVERIFY(!shown("saved"));
    QVERIFY(!shown("burned"));

    // the two buttons share the row equally
    QCOMPARE(find(m_panel, "save")->width(), find(m_panel, "burn")->width());

    // Each click runs the callback at once, with no question in between, unlike burning.
    click(find(m_panel, "save"));
    QCOMPARE(m_saves, 1);
    click(find(m_panel, "save")); // still open: a second click saves again
    QCOMPARE(m_saves, 2);
    QCOMPARE(m_burns, 0);
    QCOMPARE(m_panel->choice(), ResultChoice::open); // the owner moves it, not the panel
}

// The first click on "burn" only swaps the two buttons for a question. Cancelling brings the
// buttons back, and neither path may reach a callback.
void TestSaveOrBurn::burnAsksFirstAndNoCallsNothing() {
    click(find(m_panel, "burn"));
    QVERIFY(m_panel->confirmingBurn());
    QVERIFY(!shown("save"));
    QVERIFY(!shown("burn"));
    QVERIFY(shown("question"));
    QCOMPARE(find<QLabel>(m_panel, "question")->text(),
             QStringLiteral("Spalić? Ta próba zniknie bez śladu."));
    QCOMPARE(find(m_panel, "confirmBurn")->text(), QStringLiteral("Spal"));
    QCOMPARE(find(m_panel, "cancelBurn")->text(), QStringLiteral("Nie"));
    QVERIFY(shown("hint"));

    click(find(m_panel, "cancelBurn"));
    QVERIFY(!m_panel->confirmingBurn());
    QVERIFY(shown("save"));
    QVERIFY(shown("burn"));
    // Both counters only go up, so a sum of zero proves that neither callback ran.
    QCOMPARE(m_saves + m_burns, 0);

    // The second round shows that a cancelled question leaves nothing behind: "burn" asks again
    // instead of burning directly.
    click(find(m_panel, "burn"));
    QVERIFY(shown("question"));
    QCOMPARE(m_saves + m_burns, 0);
}

void TestSaveOrBurn::confirmBurnsOnce() {
    // Starts as true so that the check below passes only if the callback ran and read false.
    bool confirmingDuringBurn = true;
    SaveOrBurn* panel = m_panel;
    // This panel replaces the one from init() because its burn callback also looks at the panel's
    // state. The callback holds the locals by reference, so it may run only while this function is
    // active.
    auto* owner = new SaveOrBurn(
        ResultChoice::open, [this] { ++m_saves; },
        [&] {
            ++m_burns;
            confirmingDuringBurn = panel->confirmingBurn();
        });
    delete m_panel;
    // The callback captured the variable panel, not its value, so this assignment must come before
    // the first click. Until then it points to the deleted panel.
    m_panel = panel = owner;
    m_panel->show();

    click(find(m_panel, "burn"));
    click(find(m_panel, "confirmBurn"));
    QCOMPARE(m_burns, 1);
    QCOMPARE(m_saves, 0);
    // The panel has to leave the confirming state before it calls the callback, so that an owner
    // asking from inside the callback already sees the question closed.
    QVERIFY(!confirmingDuringBurn);
    QVERIFY(!m_panel->confirmingBurn());

    // Moving the choice from outside only changes what is displayed. The burn count stays at 1.
    m_panel->setChoice(ResultChoice::burned);
    QVERIFY(shown("burned"));
    QCOMPARE(find<SymbolLabel>(m_panel, "burned")->text(),
             QStringLiteral("Spalone. Nic nie zostało zapisane."));
    QCOMPARE(m_burns, 1);
}

void TestSaveOrBurn::savedAndBurnedShowNoButtons() {
    auto* extra = new QLabel(QStringLiteral("notatka"));
    // The name lets shown("extra") find the label after it has been handed to the panel.
    extra->setObjectName(QStringLiteral("extra"));
    m_panel->setSavedExtra(extra);
    QVERIFY(!extra->isVisible());

    m_panel->setChoice(ResultChoice::saved);
    for (const char* name : {"save", "burn", "question", "hint", "burned"})
        QVERIFY2(!shown(name), name);
    QVERIFY(shown("title"));
    QVERIFY(shown("saved"));
    QCOMPARE(find<SymbolLabel>(m_panel, "saved")->text(), QStringLiteral("Zapisano."));
    QVERIFY(extra->isVisible());

    // Goes straight from saved to burned, so the saved line and the extra widget must be hidden
    // again and not just left out at the start.
    m_panel->setChoice(ResultChoice::burned);
    for (const char* name : {"save", "burn", "question", "hint", "saved", "extra"})
        QVERIFY2(!shown(name), name);
    QVERIFY(shown("burned"));
    QCOMPARE(m_saves + m_burns, 0);
}

// Compares the height of the default texts with that of a 300-character hint (25 characters
// repeated 12 times) at the same width of 320.
void TestSaveOrBurn::longHintWraps() {
    SaveOrBurnTexts texts;
    const int shortHeight = m_panel->heightForWidth(320);
    texts.hint = QStringLiteral("Bardzo długa podpowiedź, ").repeated(12);
    SaveOrBurn panel(
        ResultChoice::open, [] {}, [] {}, texts);
    QVERIFY(panel.hasHeightForWidth());
    const int longHeight = panel.heightForWidth(320);
    // The margin of 40 pixels keeps a small difference in metrics from passing as wrapping: with a
    // short height of 150, the long one must exceed 190.
    QVERIFY2(longHeight > shortHeight + 40,
             qPrintable(QStringLiteral("%1 vs %2").arg(longHeight).arg(shortHeight)));
    panel.resize(320, longHeight);
    panel.show();
    // Lets the pending layout work finish, so that the label has its final size when it is
    // measured.
    QCoreApplication::processEvents();
    auto* hint = find<QLabel>(&panel, "hint");
    // A label lower than its own heightForWidth() would cut off the last lines of the hint.
    QVERIFY(hint->height() >= hint->heightForWidth(hint->width()));
}

void TestSaveOrBurn::render() {
    // The states differ in height, so each picture first fits the panel to its current content at
    // a width of 480.
    auto shot = [this](const QString& name) {
        m_panel->resize(480, m_panel->heightForWidth(480));
        QCoreApplication::processEvents();
        KitTest::keep(KitTest::renderOnWave(m_panel), name);
    };
    auto* extra = new QLabel(QStringLiteral("Dodatkowa treść pod zapisem"));
    WaveStyle::setTextColor(extra, Qt::white);
    m_panel->setSavedExtra(extra);
    shot(QStringLiteral("saveorburn-open"));
    click(find(m_panel, "burn"));
    shot(QStringLiteral("saveorburn-confirm"));
    // Set while the burn question is still open, so this also takes the panel from confirming to
    // saved without a cancel.
    m_panel->setChoice(ResultChoice::saved);
    shot(QStringLiteral("saveorburn-saved"));
    m_panel->setChoice(ResultChoice::burned);
    shot(QStringLiteral("saveorburn-burned"));
}

QTEST_MAIN(TestSaveOrBurn)
#include "tst_saveorburn.moc"
