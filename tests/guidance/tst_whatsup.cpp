/*
 * Checks the panel where the user picks what to do next, along with the texts and lists behind it.
 * Table-driven tests compare titles, subtitles, symbols and the wins line with literal values. The
 * widget tests open a real panel through one helper, click its parts and count the callbacks in a
 * shared record, so a test can show both that the right action fired and that no other did. The
 * last tests also save pictures for viewing.
 */
#include "Pointer.h"
#include "WaveRender.h"
#include "guidance/WhatsUpView.h"
#include "kit/DevaVocabulary.h"
#include "platform/Symbols.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>

// Lets DevaOption travel through the test tables as a column type. The macro specialises a Qt
// template, so it has to stand outside the anonymous namespace and before the first use.
Q_DECLARE_METATYPE(DevaOption)

namespace {

// Asks whether the widget would be visible within its window, so a hidden ancestor counts as
// hidden. A null pointer gives false, which lets callers pass a findChild result straight in.
bool shown(const QWidget* w) {
    return w && w->isVisibleTo(w->window());
}

// Total is in seconds: 5430 is 3600 + 1800 + 30 and reads 1:30:30 on the card. The tests here
// leave streak at its default, as they check nothing that depends on it.
WinsSummary summary(int count, double total, int today, int streak = 3) {
    WinsSummary s;
    s.count = count;
    s.total = total;
    s.today = today;
    s.streak = streak;
    return s;
}

// Records what the panel called back. Comparing total() with the expected number catches an extra
// callback that a check of one counter would miss.
struct Calls {
    QList<DevaOption> chosen;
    int changeState = 0, back = 0, showDone = 0, close = 0;
    int total() const { return int(chosen.size()) + changeState + back + showDone + close; }
};

// Opens a panel with the given fields, supplying choose and close only where the test left them
// empty. Those lambdas hold a reference to calls, so calls must outlive the returned view; the
// tests declare it first for that reason.
std::unique_ptr<WhatsUpView> panel(Calls& calls, WhatsUpFields fields) {
    if (!fields.choose)
        fields.choose = [&calls](DevaOption o) { calls.chosen << o; };
    if (!fields.close)
        fields.close = [&calls] { ++calls.close; };
    auto view = std::make_unique<WhatsUpView>(std::move(fields));
    view->resize(540, 720);
    view->show();
    // On failure QVERIFY executes a bare return, which does not compile in a function that returns
    // a value, hence the void lambda. A failure is still recorded, but panel() carries on and
    // returns the view.
    [&] { QVERIFY(QTest::qWaitForWindowExposed(view.get())); }();
    return view;
}

} // namespace

class TestWhatsUp : public QObject {
    Q_OBJECT

private slots:
    // Holds a row for each of the seven options, including rest and timer, which the visible list
    // leaves out.
    void optionTexts_data() {
        QTest::addColumn<DevaOption>("option");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("writing") << DevaOption::writing << "Pisanie"
                                 << "Strumień świadomości albo Twój projekt — na czas lub na strony"
                                 << "pencil.line";
        QTest::newRow("reading") << DevaOption::reading << "Czytanie"
                                 << "Twoja książka na czas lub na strony — myśli, historia, tempo"
                                 << "book.fill";
        QTest::newRow("meditation") << DevaOption::meditation << "Medytacja"
                                    << "Timer, prowadzony oddech i fale binauralne"
                                    << "leaf.fill";
        QTest::newRow("boost") << DevaOption::boost << "Inspiracja"
                               << "Cztery klucze do deva i historie ludzi z książki"
                               << "sparkles";
        QTest::newRow("challenge") << DevaOption::challenge << "Stwórz własne zadanie"
                                   << "Wpisz zadanie, ustaw czas, pobij swój rekord"
                                   << "flag.checkered";
        QTest::newRow("rest") << DevaOption::rest << "Chcę odpocząć"
                              << "Puść mi kojące dźwięki"
                              << "water.waves";
        QTest::newRow("timer") << DevaOption::timer << "Timer · pobij swój rekord"
                               << "Wpisz zadanie, odpal stoper i bij swoje czasy"
                               << "stopwatch.fill";
    }

    void optionTexts() {
        QFETCH(DevaOption, option);
        QTEST(title(option), "title");
        QTEST(subtitle(option), "subtitle");
        QTEST(symbol(option), "symbol");
        // A symbol name can match the table and still be unknown to Symbols, so that is checked
        // separately.
        QVERIFY(Symbols::known(symbol(option)));
    }

    void optionLists() {
        using O = DevaOption;
        // Both ranges are copied into vectors, so the comparison covers content and order whatever
        // container the lists use.
        QCOMPARE(std::vector<O>(DevaOptions::allCases.begin(), DevaOptions::allCases.end()),
                 (std::vector<O>{O::writing, O::reading, O::meditation, O::boost, O::challenge, O::rest,
                                 O::timer}));
        // The visible list is not just a shortened allCases: rest and timer are gone, and
        // challenge comes before boost here but after it there.
        QCOMPARE(std::vector<O>(DevaOptions::visible.begin(), DevaOptions::visible.end()),
                 (std::vector<O>{O::writing, O::reading, O::meditation, O::challenge, O::boost}));
        // The dashes and the dot are the typographic ones.
        QVERIFY(subtitle(O::writing).contains(QChar(0x2014)));
        // U+00B7 is the middle dot and U+2014 above is the em dash; a plain full stop or hyphen
        // typed in their place would fail.
        QVERIFY(title(O::timer).contains(QChar(0x00B7)));
    }

    // Covers each rule of the line. A zero for today drops the last part, and a count of zero
    // replaces the whole line even when a time is present. Seconds are rounded, so 59.5 reads
    // 1:00. A summary beats doneCount (2, not 9), and doneCount alone gives a time of 0:00.
    void winsLine_data() {
        QTest::addColumn<bool>("hasSummary");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("today");
        QTest::addColumn<int>("doneCount");
        QTest::addColumn<QString>("line");
        QTest::newRow("example") << true << 12 << 5430.0 << 2 << 0 << "12 · łącznie 1:30:30 · dziś 2";
        QTest::newRow("none today") << true << 12 << 5430.0 << 0 << 0 << "12 · łącznie 1:30:30";
        QTest::newRow("one today") << true << 1 << 59.5 << 1 << 0 << "1 · łącznie 1:00 · dziś 1";
        QTest::newRow("zero hides the figures") << true << 0 << 900.0 << 3 << 7 << "Pierwsza wygrana czeka";
        QTest::newRow("summary wins over the count") << true << 2 << 60.0 << 0 << 9 << "2 · łącznie 1:00";
        QTest::newRow("count alone has no time") << false << 0 << 0.0 << 0 << 4 << "4 · łącznie 0:00";
        QTest::newRow("no summary, no wins") << false << 0 << 0.0 << 0 << 0 << "Pierwsza wygrana czeka";
    }

    void winsLine() {
        QFETCH(bool, hasSummary);
        QFETCH(int, count);
        QFETCH(double, total);
        QFETCH(int, today);
        QFETCH(int, doneCount);
        // Without a summary the count, total and today columns are ignored and only doneCount
        // matters.
        const std::optional<WinsSummary> wins =
            hasSummary ? std::optional<WinsSummary>(summary(count, total, today)) : std::nullopt;
        // The :: reaches the free function, which this test method of the same name would
        // otherwise hide.
        QTEST(::winsLine(WinsCardValues::from(wins, doneCount)), "line");
    }

    void showsTheFiveOptionsInOrder() {
        Calls calls;
        auto view = panel(calls, {});
        QStringList titles;
        // findChildren follows the object tree, not screen positions, so the order tested is that
        // of the child widgets. Hidden cards are left out.
        for (DevaOptionCard* card : view->findChildren<DevaOptionCard*>())
            if (shown(card))
                titles << card->text();
        QCOMPARE(titles,
                 QStringList({"Pisanie", "Czytanie", "Medytacja", "Stwórz własne zadanie", "Inspiracja"}));
        for (DevaOptionCard* card : view->cards())
            QVERIFY(!card->soon() && card->isEnabled());
    }

    // The index is the position in view->cards(), so this table also ties each position to its
    // option.
    void aCardChoosesItsOption_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<DevaOption>("option");
        QTest::newRow("Pisanie") << 0 << DevaOption::writing;
        QTest::newRow("Czytanie") << 1 << DevaOption::reading;
        QTest::newRow("Medytacja") << 2 << DevaOption::meditation;
        QTest::newRow("Stwórz własne zadanie") << 3 << DevaOption::challenge;
        QTest::newRow("Inspiracja") << 4 << DevaOption::boost;
    }

    // Every optional action is connected as well, so the total of 1 proves that a click on a card
    // reaches choose and nothing else.
    void aCardChoosesItsOption() {
        QFETCH(int, index);
        QFETCH(DevaOption, option);
        Calls calls;
        WhatsUpFields f;
        f.showDone = [&] { ++calls.showDone; };
        f.back = [&] { ++calls.back; };
        f.changeState = [&] { ++calls.changeState; };
        f.state = DevaState::deva;
        auto view = panel(calls, std::move(f));
        QTest::mouseClick(view->cards().at(index), Qt::LeftButton);
        QCOMPARE(calls.chosen, QList<DevaOption>{option});
        QCOMPARE(calls.total(), 1);
        // The panel stays as it was.
        QCOMPARE(view->cards().size(), 5);
        QVERIFY(shown(view->cards().at(index)));
    }

    void winsCard() {
        Calls calls;
        WhatsUpFields f;
        f.wins = summary(12, 5430, 2);
        // Deliberately differs from the summary's 12, so the line below shows which of the two
        // figures is used.
        f.doneCount = 99;
        f.showDone = [&] { ++calls.showDone; };
        auto view = panel(calls, std::move(f));
        WinsCard* card = view->winsCard();
        QVERIFY(shown(card));
        QCOMPARE(card->text(), QStringLiteral("Twoje dokonania"));
        QCOMPARE(card->line(), QStringLiteral("12 · łącznie 1:30:30 · dziś 2"));
        QCOMPARE(card->toolTip(), QStringLiteral("Lista dokończonych zadań z czasem"));
        QTest::mouseClick(card, Qt::LeftButton);
        QCOMPARE(calls.showDone, 1);
        QCOMPARE(calls.total(), 1);

        // Without showDone there is no card, even with a summary.
        Calls quiet;
        WhatsUpFields g;
        g.wins = summary(3, 60, 1);
        auto bare = panel(quiet, std::move(g));
        QVERIFY(!bare->winsCard());
        // Searching the tree as well shows that the card was never created, not merely hidden or
        // left out of the accessor.
        QVERIFY(!bare->findChild<WinsCard*>());
    }

    void topRowAndStatePill() {
        Calls calls;
        auto plain = panel(calls, {});
        // Passes if the back button is hidden or absent, while the pill on the next line must not
        // exist at all.
        QVERIFY(!shown(plain->findChild<QWidget*>(QStringLiteral("back"))));
        QVERIFY(!plain->findChild<QWidget*>(QStringLiteral("statePill")));
        QVERIFY(shown(plain->findChild<QWidget*>(QStringLiteral("stateLabel"))));
        // Without a pill the heading follows the top spacer directly.
        QCOMPARE(plain->findChild<QLabel*>(QStringLiteral("heading"))->text(),
                 QStringLiteral("Co wybierasz?"));
        QTest::mouseClick(plain->findChild<QAbstractButton*>(QStringLiteral("close")), Qt::LeftButton);
        QCOMPARE(calls.close, 1);

        Calls more;
        WhatsUpFields f;
        f.state = DevaState::anxiety;
        f.back = [&] { ++more.back; };
        f.changeState = [&] { ++more.changeState; };
        auto full = panel(more, std::move(f));
        auto* pill = full->findChild<PillButton*>(QStringLiteral("statePill"));
        QVERIFY(shown(pill));
        // The expected text and symbol come from the vocabulary functions, so this checks that the
        // pill uses them rather than a wording of its own.
        QCOMPARE(pill->text(), title(DevaState::anxiety));
        QCOMPARE(pill->symbol(), symbol(DevaState::anxiety));
        QCOMPARE(pill->toolTip(), QStringLiteral("Zmień odpowiedź na „Co teraz robisz?”"));
        QTest::mouseClick(pill, Qt::LeftButton);
        QCOMPARE(more.changeState, 1);
        auto* back = full->findChild<QAbstractButton*>(QStringLiteral("back"));
        QVERIFY(shown(back));
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(more.back, 1);
        // One state change and one back, and no option chosen or panel closed by either click.
        QCOMPARE(more.total(), 2);

        // The default state action does nothing and is safe to call.
        WhatsUpFields defaults;
        QVERIFY(defaults.changeState);
        defaults.changeState();
    }

    // Compares a card marked as soon with a ready one. Both share the same counter, so it has to
    // stay at 0 after the first click and reach 1 after the second. The host owns both cards
    // through the parent argument.
    void aSoonCardIsDimmedAndDeaf() {
        int taps = 0;
        QWidget host;
        auto* soon = new DevaOptionCard(
            DevaOption::rest, true, [&] { ++taps; }, &host);
        auto* ready = new DevaOptionCard(
            DevaOption::timer, false, [&] { ++taps; }, &host);
        // The host has no layout, so the cards are placed by hand: 80 high with a gap of 10,
        // ending at 170 inside a host 180 high.
        soon->setGeometry(0, 0, 480, 80);
        ready->setGeometry(0, 90, 480, 80);
        host.resize(480, 180);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(!soon->isEnabled());
        QTest::mouseClick(soon, Qt::LeftButton);
        QCOMPARE(taps, 0);
        Pointer::hover(soon, true);
        QVERIFY(!soon->hovered());
        Pointer::hover(ready, true);
        QVERIFY(ready->hovered());
        Pointer::hover(ready, false);
        QVERIFY(!ready->hovered());
        QTest::mouseClick(ready, Qt::LeftButton);
        QCOMPARE(taps, 1);

        // The badge takes the chevron's place.
        QImage image(host.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, and rendering with DrawChildren alone leaves out
        // the host's own background, so the image needs a fill first.
        image.fill(QColor(0x1D, 0x4E, 0x7A));
        host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        WaveRender::save(image, QStringLiteral("whatsup-soon.png"));
    }

    // Renders two variants: one with wins but no state, and one with a state and a back button but
    // no summary. The empty lambdas matter, since the wins card appears only when showDone is set.
    void rendersOnTheWave() {
        Calls calls;
        WhatsUpFields f;
        f.wins = summary(12, 5430, 2);
        f.showDone = [] {};
        auto view = panel(calls, std::move(f));
        WaveRender::save(WaveRender::onWave(view.get(), QSize(540, 720)), QStringLiteral("whatsup.png"));

        Calls more;
        WhatsUpFields g;
        g.state = DevaState::deva;
        g.back = [] {};
        g.showDone = [] {};
        auto withState = panel(more, std::move(g));
        // Ordinary runs skip the hover and its wait of 250 ms, which is long enough for the light
        // to finish easing in.
        if (qEnvironmentVariableIsSet("ORVO_RENDER_DIR")) {
            // Only for looking at it: the hover light eases in over 0.15 s of real time.
            Pointer::hover(withState->cards().at(1), true);
            QTest::qWait(250);
        }
        const QImage image = WaveRender::onWave(withState.get(), QSize(540, 720));
        QVERIFY(!image.isNull());
        WaveRender::save(image, QStringLiteral("whatsup-state.png"));
    }
};

QTEST_MAIN(TestWhatsUp)
#include "tst_whatsup.moc"
