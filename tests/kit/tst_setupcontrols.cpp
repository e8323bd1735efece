/*
 * Exercises the controls of a setup screen with simulated clicks, pointer events and size queries.
 * Chips, cards and tiles report clicks through an action and take their selection from outside,
 * while ToggleRow writes straight into a bound bool. Further tests cover what happens to subtitles
 * that are too long: a row cuts them, a tile grows. render() lays all the controls out on one
 * sheet and keeps the picture.
 */
#include "kit/SetupControls.h"

#include "KitTest.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

class TestSetupControls : public QObject {
    Q_OBJECT

private slots:
    void chipCallsActionOncePerClick();
    void toggleRowFlipsFromAnywhere_data();
    void toggleRowFlipsFromAnywhere();
    void toggleRowCutsLongSubtitle();
    void waveCardLightsUnderPointer();
    void choiceTileGrowsForLongSubtitle();
    void sectionLabelLook();
    void render();
};

void TestSetupControls::chipCallsActionOncePerClick() {
    int calls = 0;
    Chip chip(QStringLiteral("25 min"), false, [&] { ++calls; });
    chip.resize(chip.sizeHint());
    chip.show();
    KitTest::click(&chip);
    // The second click on the same chip must call the action again, so a chip does not swallow
    // repeated clicks.
    KitTest::click(&chip);
    QCOMPARE(calls, 2);
    QVERIFY(!chip.selected()); // the screen decides what is selected
    QCOMPARE(chip.look().textColor, QColor(Qt::white));
    // Selection swaps both colours together: dark ink on a cream fill instead of white text.
    chip.setSelected(true);
    QCOMPARE(chip.look().textColor, Color::oceanInk());
    QCOMPARE(chip.look().fill, Color::devaCream());
}

void TestSetupControls::toggleRowFlipsFromAnywhere_data() {
    // With the row 600 wide, the shares 0.01, 0.5 and 0.99 put the click at x = 6, 300 and 594.
    QTest::addColumn<double>("where"); // share of the row's width
    QTest::newRow("check box") << 0.01;
    QTest::newRow("subtitle") << 0.5;
    QTest::newRow("empty right end") << 0.99;
}

void TestSetupControls::toggleRowFlipsFromAnywhere() {
    QFETCH(double, where);
    // The row's binding refers to this variable, so it is declared first and outlives the row. The
    // test reads the result here rather than from the widget.
    bool on = false;
    ToggleRow row(QStringLiteral("Z muzyką"), QStringLiteral("Utwór gra w pętli"), Binding<bool>::to(on));
    row.resize(600, row.sizeHint().height());
    row.show();
    const QPoint at(int(where * row.width()), row.height() / 2);
    QTest::mouseClick(&row, Qt::LeftButton, {}, at);
    QCOMPARE(on, true);
    // Clicking the same spot again has to undo the first click, which tells a real toggle from a
    // control that only switches on.
    QTest::mouseClick(&row, Qt::LeftButton, {}, at);
    QCOMPARE(on, false);
}

void TestSetupControls::toggleRowCutsLongSubtitle() {
    bool on = true;
    const QString hint = QStringLiteral("Playlista: utwory po kolei, w trakcie ⏭ następny, ").repeated(4);
    ToggleRow row(QStringLiteral("Z muzyką"), hint, Binding<bool>::to(on));
    row.resize(360, row.sizeHint().height());
    // The row's height with the long subtitle. Comparing it with the hint for a short text at the
    // end shows that a long one adds no second line.
    const int oneLine = row.height();
    // U+2026 is the ellipsis. The size check that follows makes sure text was really removed and
    // the ellipsis not merely appended to the full subtitle.
    QVERIFY(row.shownSubtitle().endsWith(QChar(0x2026)));
    QVERIFY(row.shownSubtitle().size() < hint.size());
    // A new text must be fitted afresh: this one has room, so it appears whole and without an
    // ellipsis.
    row.setSubtitle(QStringLiteral("krótko"));
    QCOMPARE(row.shownSubtitle(), QStringLiteral("krótko"));
    QCOMPARE(row.sizeHint().height(), oneLine);
}

void TestSetupControls::waveCardLightsUnderPointer() {
    int calls = 0;
    WaveCard card(QStringLiteral("repeat"), QStringLiteral("Tytuł"), QStringLiteral("Podtytuł"), false,
                  [&] { ++calls; });
    card.resize(400, card.sizeHint().height());
    card.show();
    // Reference picture of the card at rest, compared again at the end.
    const QImage quiet = card.grab().toImage();
    QVERIFY(!card.highlighted());

    // The enter and leave events are sent by hand, so the result does not depend on where the real
    // mouse pointer is.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(&card, &enter);
    QVERIFY(card.hovered());
    const QImage hovered = card.grab().toImage();
    QVERIFY(hovered != quiet);

    // Selected before the pointer leaves, so that from here on the highlight comes from the
    // selection alone.
    card.setSelected(true);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&card, &leave);
    QVERIFY(!card.hovered());
    QCOMPARE(card.grab().toImage(), hovered); // hover and selected look the same
    card.setSelected(false);
    // With neither hover nor selection left, the card must return to its resting look pixel for
    // pixel.
    QCOMPARE(card.grab().toImage(), quiet);

    // the card's empty middle takes the click as well
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(card.width() * 3 / 4, 4));
    QCOMPARE(calls, 1);
}

// Heights are compared at fixed widths: a short subtitle stays near the minimum height, a long one
// pushes the tile well beyond it.
void TestSetupControls::choiceTileGrowsForLongSubtitle() {
    ChoiceTile plain(QStringLiteral("keyboard.fill"), QStringLiteral("W aplikacji"), QStringLiteral("Krótko"),
                     std::nullopt, false, [] {});
    const int oneLine = plain.heightForWidth(200);
    // The ten pixels of slack allow for different font metrics but not for a clearly taller tile.
    QVERIFY(oneLine >= ChoiceTile::minimumHeight && oneLine < ChoiceTile::minimumHeight + 10);
    QVERIFY(!plain.badge());

    ChoiceTile wordy(QStringLiteral("pencil"), QStringLiteral("Na papierze"),
                     QStringLiteral("Piszesz ręcznie, a na końcu wpisujesz liczbę stron. ").repeated(4),
                     QStringLiteral("NOWE"), true, [] {});
    const int h = wordy.heightForWidth(200);
    QVERIFY2(h > ChoiceTile::minimumHeight + 30, qPrintable(QString::number(h)));
    // Twice the width needs fewer lines, so the height must drop. A tile with a merely larger
    // fixed height would fail here.
    QVERIFY(wordy.heightForWidth(400) < h);
}

void TestSetupControls::sectionLabelLook() {
    SectionLabel label(QStringLiteral("CZAS"));
    QCOMPARE(label.text(), QStringLiteral("CZAS"));
    // Plain text shows characters such as < and & as they are, with no guessing whether the text
    // is markup.
    QCOMPARE(label.textFormat(), Qt::PlainText);
    // QFont stores the spacing in steps of 1/64, so 0.8 reads back as 51/64, about 0.797. An exact
    // comparison would fail.
    QVERIFY(qAbs(label.font().letterSpacing() - 0.8) < 0.01);
    QCOMPARE(label.font().bold(), true);
}

void TestSetupControls::render() {
    // Both flags are declared before the sheet and so are destroyed after it, which keeps the
    // rows' bindings valid for their whole life.
    bool on = true;
    bool off = false;
    QWidget sheet;
    // Without an opaque background of its own, the sheet lets the wave show between the controls.
    sheet.setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(&sheet);
    column->setSpacing(12);
    column->addWidget(new SectionLabel(QStringLiteral("WYBIERZ CZAS")));
    auto* chips = new QHBoxLayout;
    chips->addWidget(new Chip(QStringLiteral("15 min"), false, [] {}));
    chips->addWidget(new Chip(QStringLiteral("25 min"), true, [] {}));
    chips->addWidget(new Chip(QStringLiteral("45 min"), false, [] {}));
    // The stretch takes up the spare width, so the chips keep their own size at the left.
    chips->addStretch(1);
    column->addLayout(chips);
    column->addWidget(new WaveCard(QStringLiteral("repeat"), QStringLiteral("Powtarzalne, nudne zadanie"),
                                   QStringLiteral("Umiem więcej, niż to zadanie wymaga"), false, [] {}));
    column->addWidget(new WaveCard(QStringLiteral("water.waves"), QStringLiteral("Jestem w swoim żywiole"),
                                   QStringLiteral("Idzie mi, chcę to utrzymać"), true, [] {}));
    auto* tiles = new QHBoxLayout;
    tiles->addWidget(new ChoiceTile(QStringLiteral("keyboard.fill"), QStringLiteral("W aplikacji"),
                                    QStringLiteral("Piszesz tutaj, licznik słów działa na bieżąco"),
                                    std::nullopt, true, [] {}));
    tiles->addWidget(
        new ChoiceTile(QStringLiteral("pencil"), QStringLiteral("Na papierze"),
                       QStringLiteral("Piszesz ręcznie, a na końcu wpisujesz liczbę stron, które "
                                      "udało się zapełnić"),
                       QStringLiteral("POLECANE"), false, [] {}));
    column->addLayout(tiles);
    column->addWidget(new ToggleRow(QStringLiteral("Z muzyką"),
                                    QStringLiteral("Playlista: utwory po kolei, w trakcie ⏭ następny"),
                                    Binding<bool>::to(on)));
    column->addWidget(
        new ToggleRow(QStringLiteral("Bez cofania"),
                      QStringLiteral("Klawisz Backspace nie działa — piszesz tylko do przodu, bez "
                                     "poprawek, aż do końca sesji"),
                      Binding<bool>::to(off)));
    // heightForWidth() returns -1 when the layout's height does not depend on its width; then the
    // size hint decides. Otherwise the height has to fit the text as wrapped at 460.
    sheet.resize(460, sheet.heightForWidth(460) > 0 ? sheet.heightForWidth(460) : sheet.sizeHint().height());
    sheet.show();
    QCoreApplication::processEvents();
    KitTest::keep(KitTest::renderOnWave(&sheet), QStringLiteral("setupcontrols"));
}

QTEST_MAIN(TestSetupControls)
#include "tst_setupcontrols.moc"
