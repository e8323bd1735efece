/*
 * Table-driven tests for plain text and time helpers: comparison keys for names, clock and
 * difference texts, Polish plural forms, word and grapheme counts, and copying to the clipboard.
 * Each function ending in _data fills the table for the test function of the same name, which Qt
 * Test runs once per row. Many rows hold edge cases such as NaN, huge numbers, unusual white space
 * and combining accents.
 */
#include "kit/TextTime.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtTest>
#include <limits>

class TestTextTime : public QObject {
    Q_OBJECT
private slots:
    void key_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("empty") << ""
                               << "";
        // White space at the ends is dropped, so a name made of nothing else gives the same key as
        // an empty one.
        QTest::newRow("only white space") << " \t\n\r\v\f "
                                          << "";
        QTest::newRow("tab") << "Nauka\tsłówek"
                             << "nauka słówek";
        QTest::newRow("runs and case") << " nauka   SŁÓWEK "
                                       << "nauka słówek";
        QTest::newRow("no-break space") << QStringLiteral("Raport\u00A0Q4") << "raport q4";
        // The line and paragraph separators and U+0085 count as white space, and each turns into
        // an ordinary space.
        QTest::newRow("line separators") << QStringLiteral("a\u2028b\u2029c\u0085d") << "a b c d";
        QTest::newRow("zero width space is no space")
            << QStringLiteral("a\u200Bb") << QStringLiteral("a\u200Bb");
        QTest::newRow("polish capitals") << "ŻÓŁW"
                                         << "żółw";
        // Lowercasing works letter by letter: a capital sigma at the end of a word becomes σ, not
        // the final form ς.
        QTest::newRow("final sigma stays sigma") << QStringLiteral("ΟΔΟΣ") << QStringLiteral("οδοσ");
        QTest::newRow("punctuation kept") << "Raport, wersja 2"
                                          << "raport, wersja 2";
        QTest::newRow("trailing newline") << "  Raport   KWARTALNY\n"
                                          << "raport kwartalny";
        // Lowercasing can lengthen a key: this single character becomes an i followed by a
        // combining dot.
        QTest::newRow("dotted capital I") << QStringLiteral("\u0130") << QStringLiteral("i\u0307");
    }
    void key() {
        QFETCH(QString, name);
        QFETCH(QString, key);
        // The expected text is brought to normalization form C, so how the accents are stored in
        // this source does not matter. The key itself has to come back in that form.
        QCOMPARE(EffortKey::key(name), key.normalized(QString::NormalizationForm_C));
    }

    // The same word is written once with U+00F3 and once as o plus a combining acute. Both must
    // give one key, or the same name would count as two.
    void keysCompareCanonically() {
        const QString precomposed = QStringLiteral("ogr\u00F3d");
        const QString decomposed = QStringLiteral("ogro\u0301d");
        QCOMPARE(EffortKey::key(precomposed), EffortKey::key(decomposed));
        QVERIFY(EffortKey::same(precomposed, decomposed));
        QVERIFY(!EffortKey::same(QStringLiteral("raport, wersja 2"), QStringLiteral("raport wersja 2")));
    }

    void clock_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "0:00";
        QTest::newRow("0.49") << 0.49 << "0:00";
        QTest::newRow("0.5") << 0.5 << "0:01";
        QTest::newRow("59.5") << 59.5 << "1:00";
        QTest::newRow("65") << 65.0 << "1:05";
        QTest::newRow("3599.4") << 3599.4 << "59:59";
        // Rounding comes before the split into units: 3599.5 becomes 3600 and so 1:00:00, never
        // 59:60.
        QTest::newRow("3599.5") << 3599.5 << "1:00:00";
        QTest::newRow("86399") << 86399.0 << "23:59:59";
        // Hours do not wrap at a day: 90061 = 25 * 3600 + 61.
        QTest::newRow("25h1m1s") << 90061.0 << "25:01:01";
        QTest::newRow("100h") << 360000.0 << "100:00:00";
        QTest::newRow("-0.5") << -0.5 << "0:00";
        QTest::newRow("-30") << -30.0 << "0:00";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "0:00";
        QTest::newRow("inf") << std::numeric_limits<double>::infinity() << "0:00";
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << "0:00";
        // The value is capped instead of overflowing: 2500000000000000 hours are 9e18 seconds,
        // just below the qint64 maximum of about 9.22e18.
        QTest::newRow("huge") << 1e300 << "2500000000000000:00:00";
    }
    void clock() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(clockText(seconds), text);
    }

    void delta_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("65") << 65.0 << "+1:05";
        // Negative differences start with the minus sign U+2212, not with a hyphen.
        QTest::newRow("-65") << -65.0 << QStringLiteral("\u22121:05");
        QTest::newRow("0") << 0.0 << "+0:00";
        QTest::newRow("-0") << -0.0 << "+0:00";
        // The sign follows the value before rounding, so -0.3 keeps its minus although the clock
        // part reads 0:00. Negative zero is not below zero and gets a plus.
        QTest::newRow("-0.3") << -0.3 << QStringLiteral("\u22120:00");
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "+0:00";
        QTest::newRow("-huge") << -1e300 << QStringLiteral("\u22122500000000000000:00:00");
    }
    void delta() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(deltaText(seconds), text);
    }

    void pluralForms() {
        const auto form = [](qint64 n) {
            return plural(n, QStringLiteral("sesja"), QStringLiteral("sesje"), QStringLiteral("sesji"));
        };
        for (qint64 n : {1})
            QCOMPARE(form(n), QStringLiteral("sesja"));
        // Numbers ending in 2, 3 or 4 take the second form, except those ending in 12, 13 or 14:
        // 22 and 102 belong here, 12 and 112 do not.
        for (qint64 n : {2, 3, 4, 22, 23, 24, 102, 1002})
            QCOMPARE(form(n), QStringLiteral("sesje"));
        // The first form is for exactly 1, so 21, 31 and 101 belong here, as do negative numbers,
        // whatever their last digit.
        for (qint64 n : {0, 5, 11, 12, 13, 14, 21, 25, 31, 101, 111, 112, 113, 114, -1, -2, -22})
            QCOMPARE(form(n), QStringLiteral("sesji"));
        // The smallest qint64 has no positive counterpart, so taking its absolute value would
        // overflow.
        QCOMPARE(form(std::numeric_limits<qint64>::min()), QStringLiteral("sesji"));
    }

    void words_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("blanks") << "   \n\t" << 0;
        QTest::newRow("lines") << "  jeden\n\ndwa  trzy " << 3;
        // Words are separated by white space alone, so a dash standing by itself counts as one.
        QTest::newRow("dash is a word") << "a — b" << 3;
        QTest::newRow("crlf") << "a\r\nb" << 2;
        QTest::newRow("nbsp") << QStringLiteral("a\u00A0b") << 2;
        QTest::newRow("zero width") << QStringLiteral("a\u200Bb") << 1;
        QTest::newRow("space with accent") << QStringLiteral("a \u0301b") << 2;
        // White space leaves three pieces here, but the lone combining accent is not counted as a
        // word.
        QTest::newRow("accent alone after a space") << QStringLiteral("a \u0301 b") << 2;
        QTest::newRow("polish letters") << QStringLiteral("zażółć  gęślą\tjaźń") << 3;
        QTest::newRow("polish typography") << QStringLiteral("„a” — b… c") << 4;
        QTest::newRow("next line") << QStringLiteral("a\u0085b") << 2;
    }
    void words() {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(wordCount(text), count);
    }

    void graphemes_data() {
        QTest::addColumn<QString>("text");
        // The column type must match the streamed values exactly, hence the qint64 casts in the
        // rows.
        QTest::addColumn<qint64>("count");
        QTest::newRow("empty") << QString() << qint64(0);
        QTest::newRow("plain") << QStringLiteral("ab c\n") << qint64(5);
        QTest::newRow("polish") << QStringLiteral("żółć") << qint64(4);
        QTest::newRow("combining accent") << QStringLiteral("e\u0301a") << qint64(2);
        QTest::newRow("emoji") << QStringLiteral("a👍🏽b") << qint64(3);
        // Three emoji joined by zero width joiners form a single visible character.
        QTest::newRow("family") << QStringLiteral("👨‍👩‍👧") << qint64(1);
        // A carriage return followed by a line feed is one grapheme, so the count is 3 and not 4.
        QTest::newRow("crlf") << QStringLiteral("a\r\nb") << qint64(3);
        QTest::newRow("polish typography") << QStringLiteral("„a” — b…") << qint64(8);
        QTest::newRow("accent on a dash") << QStringLiteral("—\u0301") << qint64(1);
    }
    void graphemes() {
        QFETCH(QString, text);
        QFETCH(qint64, count);
        QCOMPARE(graphemeCount(text), count);
    }

    void pasteboardHoldsOnePlainText() {
        auto* rich = new QMimeData;
        rich->setHtml(QStringLiteral("<b>x</b>"));
        rich->setText(QStringLiteral("x"));
        // Rich text goes in first, so that HTML left over after the copy would be noticed. The
        // clipboard takes ownership of the object, which is why it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(rich);
        copyToPasteboard(QStringLiteral("Książka — notatki"));
        // Fetched after the copy, because the copy replaces the earlier clipboard data.
        const QMimeData* now = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(now->text(), QStringLiteral("Książka — notatki"));
        QVERIFY(!now->hasHtml());
    }
};

QTEST_MAIN(TestTextTime)
#include "tst_texttime.moc"
