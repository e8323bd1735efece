/*
 * Checks how a label breaks its text into lines at a given pixel width, how its height follows
 * from those lines, and how selected text reaches the clipboard. The layout tests ask linesFor()
 * on labels that are never shown and hold the start and length of each line against the source
 * text. The selection test shows its label and sends it real mouse and key events. Where an exact
 * break is expected, the width is measured with the label's own font instead of being a fixed
 * number of pixels.
 */
#include "TestSupport.h"
#include "engine/WrappedText.h"

#include <QApplication>
#include <QClipboard>
#include <QtTest>

namespace {

QString joined(const WrappedText& label, int width) {
    // Each line is closed by a bar, the last one too, so blanks kept at a line's end show up in a
    // comparison: "aaa bbb |ccc|".
    QString out;
    const QString& text = label.text();
    for (const WrappedText::Line& line : label.linesFor(width))
        out += text.mid(line.start, line.length) + QLatin1Char('|');
    return out;
}

// The visible part of a line: blanks at its end may stand past the edge.
qreal inkWidth(const QFont& font, const QString& line) {
    QString shown = line;
    // Only plain blanks are dropped; a line of nothing else measures as 0.
    while (shown.endsWith(QLatin1Char(' ')))
        shown.chop(1);
    return QFontMetricsF(font).horizontalAdvance(shown);
}

} // namespace

class TestWrappedText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void linesCoverTheTextInOrder_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("words") << QStringLiteral("Skupienie rośnie, gdy cel jest jasny, a informacja zwrotna "
                                                 "przychodzi od razu po każdym kroku.");
        // 320 characters without a blank, so the breaks have to fall inside the token.
        QTest::newRow("one long token") << QString(QStringLiteral("0123456789abcdef")).repeated(20);
        QTest::newRow("token among words") << QStringLiteral("Skrót ") +
                                                  QString(QStringLiteral("f00d")).repeated(60) +
                                                  QStringLiteral(" i koniec.");
        QTest::newRow("paragraphs") << QStringLiteral(
            "Pierwszy.\n\nTrzeci akapit, dłuższy niż linia, z przecinkami.\n");
        // The emoji is a surrogate pair, two QChars long, and 60 of them stand without a blank;
        // each accent after them is a separate mark behind its letter.
        QTest::newRow("emoji and marks")
            << QString::fromUtf8("\xF0\x9F\x8C\x8A").repeated(60) + QStringLiteral(" e\u0301").repeated(40);
        QTest::newRow("tabs") << QStringLiteral("a\tb\tc\t").repeated(20);
    }

    // Every character stands in exactly one line, in order, and no line is
    // wider than the width (blanks at its end aside).
    void linesCoverTheTextInOrder() {
        QFETCH(QString, text);
        WrappedText label(text);
        QFont font = label.font();
        // A pixel size, unlike a point size, does not change with the screen's resolution, so the
        // widths below mean the same everywhere.
        font.setPixelSize(13);
        label.setFont(font);
        for (int width : {60, 140, 333}) {
            const QList<WrappedText::Line> lines = label.linesFor(width);
            qsizetype at = 0;
            for (const WrappedText::Line& line : lines) {
                // A line break belongs to no line and is stepped over here, one per line at most.
                // "Pierwszy." ends at 9, the empty paragraph must start at 10 and the third one at
                // 11.
                if (line.start == at + 1 && text.at(at) == QLatin1Char('\n'))
                    ++at;
                QCOMPARE(line.start, at);
                at += line.length;
                const QString piece = text.mid(line.start, line.length);
                // A single character cannot be broken further, so it may be wider than the line;
                // plain font metrics do not know a layout's tab stops.
                if (!piece.contains(QLatin1Char('\t')) && piece.size() > 1)
                    QVERIFY2(inkWidth(font, piece) <= width + 1,
                             qPrintable(QStringLiteral("%1 px: %2").arg(width).arg(piece)));
                // A surrogate pair or a letter with its accent is never cut.
                if (line.length > 0 && line.start + line.length < text.size()) {
                    const QChar next = text.at(line.start + line.length);
                    QVERIFY(!next.isLowSurrogate() && !next.isMark());
                }
            }
            // A text that ends in a line break needs an empty last line, or the count stops one
            // short.
            QCOMPARE(at, text.size());
            QCOMPARE(label.heightForWidth(width), int(lines.size()) * QFontMetrics(font).height());
        }
    }

    void wrapsAtWordsFirst() {
        WrappedText label(QStringLiteral("aaa bbb ccc"));
        // The two pixels added below absorb rounding and are far too few for the third word.
        const int word = QFontMetrics(label.font()).horizontalAdvance(QStringLiteral("aaa bbb "));
        QCOMPARE(joined(label, word + 2), QStringLiteral("aaa bbb |ccc|"));
        // A word longer than the line wraps inside it.
        WrappedText token(QStringLiteral("abcdefghij"));
        // Rounded up, as cutting off the fraction could push the fifth letter to the next line;
        // the part of a pixel gained has no room for a sixth.
        const int five =
            int(std::ceil(QFontMetricsF(token.font()).horizontalAdvance(QStringLiteral("abcde"))));
        QCOMPARE(joined(token, five), QStringLiteral("abcde|fghij|"));
    }

    void twoLinesAtMost() {
        WrappedText label(QStringLiteral("jeden dwa trzy cztery pięć sześć siedem osiem dziewięć dziesięć"));
        label.setMaximumLines(2);
        // Ten words at the width of three need more than two lines, so it is the limit that
        // decides here.
        const int width = QFontMetrics(label.font()).horizontalAdvance(QStringLiteral("jeden dwa trzy "));
        QCOMPARE(label.linesFor(width).size(), 2);
        QCOMPARE(label.heightForWidth(width), 2 * QFontMetrics(label.font()).height());
        // Room enough: no limit reached, one line.
        QCOMPARE(label.linesFor(4000).size(), 1);
    }

    // A long token does not make its label ask for more width than a few letters.
    void narrowMinimum() {
        WrappedText label(QString(500, QLatin1Char('x')));
        QVERIFY(label.minimumSizeHint().width() < 40);
    }

    // What is selected is copied exactly, line breaks and all.
    void selectAndCopy() {
        const QString text = QStringLiteral("Pierwsza linia\ndruga linia, dłuższa");
        WrappedText label(text);
        label.setSelectable(true);
        label.resize(400, label.heightForWidth(400));
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(1, 2));
        QTest::keyClick(&label, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(label.selectedText(), text);
        QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        // A drag over the first line takes that part only.
        const int lineHeight = QFontMetrics(label.font()).height();
        QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(0, lineHeight / 2));
        // A move changes no button, so Left is given only among the buttons held, which is what
        // makes it a drag. It ends at the label's right edge, beyond the words, and still must not
        // take the line break.
        QMouseEvent move(QEvent::MouseMove, QPointF(399, lineHeight / 2.0),
                         label.mapToGlobal(QPointF(399, 1)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&label, &move);
        QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(399, lineHeight / 2));
        QCOMPARE(label.selectedText(), QStringLiteral("Pierwsza linia"));
    }
};

QTEST_MAIN(TestWrappedText)
#include "tst_wrapped_text.moc"
