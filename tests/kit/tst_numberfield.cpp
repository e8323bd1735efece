/*
 * Checks a number field whose text and bound value keep each other up to date. Typed text is
 * cleaned, read by number() and written to the binding; refresh() goes the other way and shows the
 * bound value through format(). Many cases concern the points where the two disagree: unfinished
 * text, rounding, and values that have no text. asDouble() lets the same field edit an int.
 */
#include "kit/NumberField.h"

#include "KitTest.h"

#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <limits>

namespace {

NumberFieldOptions options(bool decimal, const QString& placeholder = QString(), qreal size = 17,
                           qreal width = 58, std::optional<QString> unit = std::nullopt) {
    // Starts from the struct's own defaults and sets the five options that the tests vary.
    NumberFieldOptions o;
    o.decimal = decimal;
    o.placeholder = placeholder;
    o.size = size;
    o.width = width;
    o.unit = unit;
    return o;
}

} // namespace

class TestNumberField : public QObject {
    Q_OBJECT

private slots:
    void editing_data();
    void editing();
    void format_data();
    void format();
    void number_data();
    void number();
    void smallValueKeepsItsMeaning();
    void outsideChangesReplaceText();
    void wholeModeRoundsTheBoundValue();
    void partlyTypedTextStays();
    void asDoubleRoundsHalvesAwayFromZero();
    void lookAndRender();
};

// "how" picks the way the text gets in: typed key by key, set in one go, or deleted from a field
// that starts at 12.
void TestNumberField::editing_data() {
    QTest::addColumn<bool>("decimal");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<double>("value");
    QTest::newRow("letters dropped") << false << "type"
                                     << "12a"
                                     << "12" << 12.0;
    // Eight digits lose the last one, and the bound value is read from the shortened text.
    QTest::newRow("paste cut at seven") << false << "paste"
                                        << "12345678"
                                        << "1234567" << 1234567.0;
    // The comma is removed rather than ending the number, so the digits close up to 25.
    QTest::newRow("comma dropped in whole mode") << false << "type"
                                                 << "2,5"
                                                 << "25" << 25.0;
    QTest::newRow("everything deleted") << false << "clear"
                                        << ""
                                        << "" << 0.0;
    QTest::newRow("decimal comma") << true << "type"
                                   << "2,5"
                                   << "2,5" << 2.5;
    QTest::newRow("decimal point") << true << "type"
                                   << "2.5"
                                   << "2.5" << 2.5;
    // The comma stays although it adds nothing to the value yet; removing it would make it
    // impossible to type a fraction.
    QTest::newRow("trailing comma") << true << "type"
                                    << "1,"
                                    << "1," << 1.0;
    // Cleaning lets the second comma through, but the text is then no number and the value drops
    // to 0.
    QTest::newRow("two separators") << true << "type"
                                    << "2,5,1"
                                    << "2,5,1" << 0.0;
    // The minus goes along with the blanks and letters, so the value comes out positive.
    QTest::newRow("decimal paste with blanks and signs") << true << "paste"
                                                         << " -3,25 kg"
                                                         << "3,25" << 3.25;
}

void TestNumberField::editing() {
    QFETCH(bool, decimal);
    QFETCH(QString, how);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(double, value);
    // Clearing needs something to delete, so that row alone starts from a value other than 0.
    double bound = how == QLatin1String("clear") ? 12 : 0;
    NumberField field(Binding<double>::to(bound), options(decimal, QStringLiteral("min")));
    field.show();
    QLineEdit* input = field.input();
    // Key clicks change the text one character at a time, so the cleaning has to cope with each
    // step on the way.
    if (how == QLatin1String("type")) {
        input->setFocus();
        QTest::keyClicks(input, typed);
    } else if (how == QLatin1String("paste")) {
        // Stands in for a paste, as the whole text arrives in one change. setText() emits
        // textChanged but not textEdited, so the field must also clean text that was not typed.
        input->setText(typed);
    } else {
        QCOMPARE(input->text(), QStringLiteral("12"));
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
    }
    QCOMPARE(field.text(), kept);
    QCOMPARE(bound, value);
    // The placeholder matters when the field is empty, which is how the value 0 looks.
    if (kept.isEmpty())
        QCOMPARE(input->placeholderText(), QStringLiteral("min"));
}

void TestNumberField::format_data() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<bool>("decimal");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Zero, negative and non-finite values have no text, so the field shows its placeholder
    // instead.
    QTest::newRow("zero") << false << 0.0 << "";
    QTest::newRow("negative") << true << -4.0 << "";
    QTest::newRow("not a number") << true << nan << "";
    QTest::newRow("infinite") << true << inf << "";
    QTest::newRow("whole") << false << 25.0 << "25";
    // Halves go up, where printf's "%.0f" would usually give 2 for an exact 2.5.
    QTest::newRow("whole mode rounds half up") << false << 2.5 << "3";
    QTest::newRow("whole mode rounds down") << false << 2.49 << "2";
    QTest::newRow("large whole") << false << 12345678.0 << "12345678";
    QTest::newRow("decimal fraction") << true << 2.5 << "2,5";
    QTest::newRow("decimal whole") << true << 3.0 << "3";
    // Four digits before the comma leave two after it: 1234.5678 becomes 1234,57.
    QTest::newRow("six significant digits") << true << 1234.5678 << "1234,57";
    QTest::newRow("trailing zeros dropped") << true << 0.25 << "0,25";
    QTest::newRow("small value in fixed notation") << true << 1e-05 << "0,00001";
    // Leading zeros do not count towards the six digits, so all of 123456 is kept.
    QTest::newRow("small value, six digits") << true << 0.000123456 << "0,000123456";
    QTest::newRow("tiny value") << true << 1.5e-7 << "0,00000015";
    // Six significant digits round this to 10.0000, whose zeros are then dropped along with the
    // comma.
    QTest::newRow("rounding carries into the integer") << true << 9.9999996 << "10";
    QTest::newRow("six integer digits, fraction dropped") << true << 123456.7 << "123457";
    // The limit cuts fractions, not whole digits: rounding to six significant digits would give
    // 1234570, but the result is 1234568.
    QTest::newRow("seven integer digits keep them all") << true << 1234567.5 << "1234568";
}

void TestNumberField::format() {
    QFETCH(bool, decimal);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(NumberField::format(value, decimal), text);
}

// number() accepts digits with at most one comma or point. Anything else makes the whole text 0,
// not just the part after the odd character.
void TestNumberField::number_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("digits") << "12" << 12.0;
    QTest::newRow("leading zeros") << "007" << 7.0;
    QTest::newRow("comma") << "2,5" << 2.5;
    QTest::newRow("point") << "2.5" << 2.5;
    QTest::newRow("trailing separator") << "1," << 1.0;
    QTest::newRow("leading separator") << ",5" << 0.5;
    // A separator needs a digit on at least one side; ",5" and "1," above have one.
    QTest::newRow("separator alone") << "," << 0.0;
    QTest::newRow("two separators") << "2,5,1" << 0.0;
    // Many number parsers skip a leading blank and accept a plus sign; here both give 0.
    QTest::newRow("leading blank") << " 5" << 0.0;
    QTest::newRow("sign") << "+5" << 0.0;
    // Neither 1, from the leading digit, nor 100000.
    QTest::newRow("exponent is not a number here") << "1e5" << 0.0;
}

void TestNumberField::number() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(NumberField::number(text), value);
}

void TestNumberField::smallValueKeepsItsMeaning() {
    // "%g" would show 1e-05, which cleaning turns into 105.
    double bound = 1e-05;
    NumberField field(Binding<double>::to(bound), options(true));
    QCOMPARE(field.text(), QStringLiteral("0,00001"));
    // Building the field writes its text back, so the text must read as exactly the same number.
    QCOMPARE(bound, 1e-05);

    bound = 0.5;
    field.refresh();
    QCOMPARE(field.text(), QStringLiteral("0,5"));
    QCOMPARE(bound, 0.5);
}

void TestNumberField::outsideChangesReplaceText() {
    double bound = 0;
    NumberField field(Binding<double>::to(bound), options(true));
    QCOMPARE(field.text(), QString());
    bound = 2.5;
    field.refresh();
    QCOMPARE(field.text(), QStringLiteral("2,5"));
    bound = 3;
    field.refresh();
    QCOMPARE(field.text(), QStringLiteral("3"));
    // The text changes from "3" to empty, and that change is written back as 0, replacing the -1.
    bound = -1;
    field.refresh();
    QCOMPARE(field.text(), QString());
    QCOMPARE(bound, 0.0); // the empty text means 0
}

void TestNumberField::wholeModeRoundsTheBoundValue() {
    double bound = 2.5;
    // Without options the field is in whole mode. Showing "3" changes the text, so the rounded
    // value is written to the binding at once.
    NumberField field(Binding<double>::to(bound));
    QCOMPARE(field.text(), QStringLiteral("3"));
    QCOMPARE(bound, 3.0);

    // Here the text was empty before and stays empty, so no change is written and -2 survives,
    // unlike the -1 in the refresh test.
    double negative = -2;
    NumberField empty(Binding<double>::to(negative));
    QCOMPARE(empty.text(), QString());
    QCOMPARE(negative, -2.0); // nothing typed, nothing written
}

void TestNumberField::partlyTypedTextStays() {
    double bound = 0;
    NumberField field(Binding<double>::to(bound), options(true));
    field.input()->setText(QStringLiteral("007"));
    QCOMPARE(bound, 7.0);
    // "007" already reads as the bound 7, so refresh() leaves the text alone instead of rewriting
    // it as "7" while someone types.
    field.refresh();
    QCOMPARE(field.text(), QStringLiteral("007"));

    // a decimal field on a whole-number binding: the rounded value wins
    int pages = 0;
    NumberField onInt(asDouble(Binding<int>::to(pages)), options(true));
    onInt.input()->setText(QStringLiteral("2,"));
    QCOMPARE(pages, 2);
    QCOMPARE(onInt.text(), QStringLiteral("2,"));
    // The text reads 2.5 but the int stores 3. Since the two now differ, the text is replaced by
    // "3"; with "2," both were 2 and the comma stayed.
    onInt.input()->setText(QStringLiteral("2,5"));
    QCOMPARE(pages, 3);
    QCOMPARE(onInt.text(), QStringLiteral("3"));
}

void TestNumberField::asDoubleRoundsHalvesAwayFromZero() {
    int n = 7;
    Binding<double> b = asDouble(Binding<int>::to(n));
    QCOMPARE(b.get(), 7.0);
    b.set(2.5);
    QCOMPARE(n, 3);
    b.set(-2.5);
    QCOMPARE(n, -3);
    b.set(2.4);
    QCOMPARE(n, 2);
    // Values beyond the int range stop at its limit and NaN becomes 0; a plain cast would be
    // undefined for both.
    b.set(1e12);
    QCOMPARE(n, std::numeric_limits<int>::max());
    b.set(std::numeric_limits<double>::quiet_NaN());
    QCOMPARE(n, 0);
}

void TestNumberField::lookAndRender() {
    double minutes = 25;
    NumberField small(Binding<double>::to(minutes), options(false, QString(), 17, 58, QStringLiteral("min")));
    QCOMPARE(small.input()->width(), 58);
    QCOMPARE(small.input()->font().pixelSize(), 17);
    QCOMPARE(small.unitLabel()->text(), QStringLiteral("min"));
    QCOMPARE(small.unitLabel()->font().pixelSize(), 11); // max(0.6 × 17, 11)
    QCOMPARE(small.input()->textMargins().top(), 4);

    double pages = 0;
    NumberField big(Binding<double>::to(pages),
                    options(false, QStringLiteral("0"), 30, 110, QStringLiteral("stron")));
    QCOMPARE(big.input()->width(), 110);
    // 0.6 × 30 is 18, above the lower limit of 11 that applied to the small field.
    QCOMPARE(big.unitLabel()->font().pixelSize(), 18);
    // The larger digits get a smaller margin, 2 instead of 4.
    QCOMPARE(big.input()->textMargins().top(), 2);

    double dec = 2.5;
    NumberField decimal(Binding<double>::to(dec), options(true, QString(), 22, 80));
    // The first pair spells out its type, which sets the element type of the list; the bare braces
    // after it are converted to that.
    for (auto [w, name] : {std::pair<QWidget*, const char*>{&small, "numberfield-unit"},
                           {&big, "numberfield-placeholder"},
                           {&decimal, "numberfield-decimal"}}) {
        // These widgets have no parent layout to size them, so each takes its preferred size
        // before it is drawn.
        w->resize(w->sizeHint());
        w->show();
        KitTest::keep(KitTest::renderOnWave(w), QString::fromLatin1(name));
    }
}

QTEST_MAIN(TestNumberField)
#include "tst_numberfield.moc"
