/*
 * Checks the motivation card on its own and then inside the view that shows it. Card tests build a
 * MotivationCard from a sample item, change one or two fields and read the labels back by object
 * name. View tests load a library from fixture JSON, click real buttons and compare the card's
 * item with the library's current one. Pictures are saved along the way, but nothing compares them
 * with a reference.
 */
#include "MotivationFixture.h"
#include "WaveRender.h"
#include "guidance/MotivationView.h"
#include "kit/GuardedNav.h"
#include "kit/PageStack.h"
#include "kit/WaveStyle.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QTest>

namespace {

// Baseline item for the card tests, which overwrite just the fields they care about. Its business
// text is filled in, so the lens rows can appear, while lensLabel is left unset, so the card falls
// back to "W BIZNESIE".
MotivationItem sample() {
    MotivationItem item;
    item.conceptId = "flow";
    item.conceptName = "Deva";
    item.text = "Stan pełnego zaangażowania, w którym działanie i świadomość stają się jednym.";
    item.sources = {"[S1] Anna Kowal (2004)", "[S4] Dawid Ostr (1997)"};
    item.business = "Praca w devie daje najwyższą jakość. Chroń blok czasu bez przerw.";
    item.comment = "Jesteś w rytmie. Poczta poczeka, płyń dalej.";
    return item;
}

QString labelText(const QWidget* w, const char* name) {
    const QLabel* l = w->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<none>");
}

// The names of the card's rows, top to bottom.
QStringList rows(const MotivationCard& card) {
    // Walks the layout rather than the child list, because only the layout holds the order on
    // screen. Items without a widget, such as spacers, are skipped.
    QStringList out;
    for (int i = 0; i < card.layout()->count(); ++i)
        if (QWidget* w = card.layout()->itemAt(i)->widget())
            out << w->objectName();
    return out;
}

// Changes the card it is given: the width stays fixed afterwards. The width has to come first,
// since the height of the wrapped text follows from it through heightForWidth.
QImage cardPicture(MotivationCard& card, int width) {
    card.setFixedWidth(width);
    card.adjustSize();
    card.resize(width, card.heightForWidth(width));
    return WaveRender::onWave(&card, card.size());
}

} // namespace

class TestMotivationView : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so the check on the home directory precedes
    // everything else.
    void initTestCase() { TestSupport::requirePrivateHome(); }

    // Feeds cardRows(), which Qt Test pairs with it by the _data suffix. The two lists differ only
    // in lensRule, lensLabel and business; the last row shows that an empty business text drops
    // all three even with the lens switched on.
    void cardRows_data() {
        QTest::addColumn<bool>("partial");
        QTest::addColumn<bool>("showLens");
        QTest::addColumn<QString>("business");
        QTest::addColumn<QStringList>("rows");
        const QStringList full{"kind",     "text", "meta", "lensRule", "lensLabel",
                               "business", "rule", "kick", "comment"};
        const QStringList bare{"kind", "text", "meta", "rule", "kick", "comment"};
        QTest::newRow("with the lens") << false << true << sample().business << full;
        QTest::newRow("lens switched off") << false << false << sample().business << bare;
        QTest::newRow("no business: only the rule before the kick") << true << true << QString() << bare;
    }

    void cardRows() {
        QFETCH(bool, partial);
        QFETCH(bool, showLens);
        QFETCH(QString, business);
        QFETCH(QStringList, rows);
        MotivationItem item = sample();
        item.partial = partial;
        item.business = business;
        MotivationCard card(item, false, showLens);
        // The leading :: is needed because the fetched local variable rows hides the helper
        // function.
        QCOMPARE(::rows(card), rows);
        QCOMPARE(labelText(&card, "kind"),
                 partial ? QStringLiteral("MYŚL Z TEORII DEVA · PARAFRAZA · PODSTAWA CZĘŚCIOWA")
                         : QStringLiteral("MYŚL Z TEORII DEVA · PARAFRAZA"));
        QCOMPARE(labelText(&card, "kick"), QStringLiteral("KOP MOTYWACJI"));
        QCOMPARE(labelText(&card, "comment"), item.comment);
        if (showLens && !business.isEmpty())
            QCOMPARE(labelText(&card, "lensLabel"), QStringLiteral("W BIZNESIE"));
    }

    // The parts are joined with " · " in a fixed order: concept name, sources, chapter. Empty
    // parts leave no stray separator, and a source such as "[S2] Bruno ()" passes through
    // unchanged, empty brackets included.
    void metaLine_data() {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QString>("chapter");
        QTest::addColumn<QString>("meta");
        QTest::newRow("name only") << QStringList() << ""
                                   << "Deva";
        QTest::newRow("with sources") << QStringList{"[S1] Anna (2004)", "[S2] Bruno ()"} << ""
                                      << "Deva · [S1] Anna (2004) · [S2] Bruno ()";
        QTest::newRow("with a chapter at the end")
            << QStringList{"[S1] Anna (2004)"} << "Rozdział 3 · Przepływ (mapa robocza)"
            << "Deva · [S1] Anna (2004) · Rozdział 3 · Przepływ (mapa robocza)";
    }

    void metaLine() {
        QFETCH(QStringList, sources);
        QFETCH(QString, chapter);
        QFETCH(QString, meta);
        MotivationItem item = sample();
        item.sources = sources;
        item.chapter = chapter;
        MotivationCard card(item, false, true);
        QCOMPARE(labelText(&card, "meta"), meta);
    }

    // Outside texts stay plain, and the compact form is smaller.
    void plainAndCompact() {
        MotivationItem item = sample();
        item.text = "<b>pogrubione</b>";
        item.lensLabel = "w <i>zespole</i>";
        MotivationCard full(item, false, true);
        MotivationCard compact(item, true, true);
        for (QLabel* l : full.findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
        // Upper-casing works on the raw string, so the tags turn into capitals as well, which
        // shows that they are treated as ordinary characters.
        QCOMPARE(labelText(&full, "lensLabel"), QStringLiteral("W <I>ZESPOLE</I>"));
        QCOMPARE(full.findChild<QLabel*>("text")->font().pixelSize(), 21);
        QCOMPARE(compact.findChild<QLabel*>("text")->font().pixelSize(), 15);
        QCOMPARE(compact.findChild<QLabel*>("comment")->font().pixelSize(), 14);
        // Both heights are taken at the same width of 420, so the difference comes from the
        // compact form alone; a failure prints the two values.
        QVERIFY2(compact.heightForWidth(420) < full.heightForWidth(420),
                 qPrintable(QString("%1 %2").arg(compact.heightForWidth(420)).arg(full.heightForWidth(420))));
    }

    // Produces pictures for the eye: lens, no lens with a partial basis and a chapter, and
    // compact. Only the last image is checked for being non-null.
    void cardPictures() {
        MotivationCard lens(sample(), false, true);
        WaveRender::save(cardPicture(lens, 484), QStringLiteral("motivation-card-lens.png"));
        MotivationItem partial = sample();
        partial.partial = true;
        partial.chapter = "Rozdział 4 · Warunki (mapa robocza)";
        MotivationCard noLens(partial, false, false);
        WaveRender::save(cardPicture(noLens, 484), QStringLiteral("motivation-card-no-lens.png"));
        MotivationCard compact(partial, true, true);
        const QImage image = cardPicture(compact, 360);
        QVERIFY(!image.isNull());
        WaveRender::save(image, QStringLiteral("motivation-card-compact.png"));
    }

    // Follows one view through its life: first card, another thought, a refined thought, then the
    // two action buttons. The steps build on each other, as each starts from the library state
    // left by the one before.
    void screen() {
        MotivationFixture f;
        f.engine.control(QJsonDocument::fromJson(R"({"per_task": {"x": {}}})").object());
        // The deva state lists two concepts, so the "another" button has a different thought to
        // move to.
        MotivationLibrary& lib = f.loadOffline(f.content(
            R"({"states": {"deva": {"concepts": ["flow", "goals"], "comments": ["Płyń dalej.", "Trzymaj kurs."]},
                           "anxiety": {"concepts": ["nieznane"], "comments": ["Krok."]}}})"));
        // Draws a thought before the view is built, so the library has a current item for the
        // comparisons below.
        lib.next(DevaState::deva);
        int challenges = 0, closes = 0;
        MotivationView view(
            &lib, DevaState::deva, {}, [&] { ++challenges; }, [&] { ++closes; });
        view.resize(540, 720);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.card());
        QCOMPARE(view.card()->item(), *lib.current());
        QVERIFY(view.card()->showsLens());
        QVERIFY(!view.card()->compact());
        // Without a back action the header starts with the label.
        QVERIFY(view.findChild<BackButton*>()->isHidden());
        QCOMPARE(view.findChild<SymbolLabel*>("heading")->text(), QStringLiteral("INSPIRACJA"));
        WaveRender::save(WaveRender::onWave(&view, QSize(540, 720)), QStringLiteral("motivation-screen.png"));

        // Copied by value, because the click below changes what lib.current() yields.
        const MotivationItem first = *lib.current();
        QTest::mouseClick(view.findChild<QAbstractButton*>("another"), Qt::LeftButton);
        QVERIFY(*lib.current() != first);
        QCOMPARE(view.card()->item(), *lib.current());
        // Ends the page change at once, so the next step does not start in the middle of an
        // animation.
        view.findChild<PageStack*>()->finishTransition();

        // A merged thought that changes only the chapter replaces the card too.
        MotivationCard* before = view.card();
        f.engineGone = false;
        // The reply carries the id of the current concept through %1, so it refers to the thought
        // on screen and adds nothing but a chapter.
        f.engine.control(QJsonDocument::fromJson(QStringLiteral(R"({"reply": {"ok": true, "thought": {
            "concept_id": "%1", "chapter": {"no": 2, "pl": "Szczęście"}}}})")
                                                     .arg(lib.current()->conceptId)
                                                     .toUtf8())
                             .object());
        lib.refine(DevaState::deva, QString(), true);
        // The card is replaced some time after refine() returns, so this polls while events are
        // processed. The meta line is read only once the new card is there.
        QTRY_VERIFY(view.card() != before);
        // Chapter number 2 and its Polish title become "Rozdział 2 · Szczęście (mapa robocza)".
        // Matching only the end leaves the name and sources in front open, since either concept
        // may have been drawn.
        QVERIFY(labelText(view.card(), "meta")
                    .endsWith(QStringLiteral(" · Rozdział 2 · Szczęście (mapa robocza)")));

        QTest::mouseClick(view.findChild<QAbstractButton*>("challenge"), Qt::LeftButton);
        QTest::mouseClick(view.findChild<QAbstractButton*>("close"), Qt::LeftButton);
        QCOMPARE(challenges, 1);
        QCOMPARE(closes, 1);
    }

    // When nothing can be drawn the card goes and "Inna myśl" stays.
    void nothingToShow() {
        MotivationFixture f;
        // The only concept listed for anxiety yields no thought, which brings about the empty
        // state.
        MotivationLibrary& lib = f.loadOffline(
            f.content(R"({"states": {"anxiety": {"concepts": ["nieznane"], "comments": ["Krok."]}}})"));
        int backs = 0;
        MotivationView view(
            &lib, DevaState::anxiety, [&] { ++backs; }, [] {}, [] {});
        view.resize(540, 720);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(!view.card());
        auto* another = view.findChild<QAbstractButton*>("another");
        QVERIFY(another->isVisible() && another->isEnabled());
        // Asking again in the empty state must leave it empty rather than produce a card.
        QTest::mouseClick(another, Qt::LeftButton);
        QVERIFY(!view.card());
        // Unlike in screen(), a back action is passed here, so the back button is on show. The
        // click goes to its inner button().
        QVERIFY(!view.findChild<BackButton*>()->isHidden());
        QTest::mouseClick(view.findChild<BackButton*>()->button(), Qt::LeftButton);
        QCOMPARE(backs, 1);
        WaveRender::save(WaveRender::onWave(&view, QSize(540, 720)), QStringLiteral("motivation-empty.png"));
    }
};

// Generates main() with a QApplication, which widgets need. The .moc include below it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMotivationView)
#include "tst_motivation_view.moc"
