/*
 * Checks the fixed table of inspirations and the InspirationView that pages through it. The table
 * test pins texts and typography, and the widget tests then compare the shown title, counter and
 * dots with the same entries. Indexes run from 0 to 7 while ids and the counter run from 1 to 8.
 * The last test draws three of the pages on the wave and measures whether the footnote fits.
 */
#include "WaveRender.h"
#include "guidance/InspirationView.h"
#include "kit/GuardedNav.h"
#include "kit/PageStack.h"
#include "kit/WaveStyle.h"

#include <QLabel>
#include <QTest>

namespace {

// Reads the title from the card that is current now, so it has to be called again after each page
// change. A card without such a label gives an empty string, which fails the comparison instead of
// crashing.
QString titleOf(const InspirationView& view) {
    const QLabel* l = view.card()->findChild<QLabel*>(QStringLiteral("title"));
    return l ? l->text() : QString();
}

bool dotIsGold(const InspirationView& view, int i) {
    return view.dots().at(i)->look().fill == QColor(0xFF, 0xC9, 0x4D);
}

} // namespace

class TestInspiration : public QObject {
    Q_OBJECT

private slots:
    void table() {
        const QList<Inspiration>& all = Inspiration::all();
        QCOMPARE(all.size(), 8);
        // An id is the position plus one, so the entry at position 5 has id 6.
        for (int p = 0; p < all.size(); ++p)
            QCOMPARE(all.at(p).id, p + 1);
        QCOMPARE(all.at(0).kind, QStringLiteral("WARUNKI DEVA"));
        QCOMPARE(all.at(0).title, QStringLiteral("Cztery klucze do tych samych drzwi"));
        QCOMPARE(all.at(5).title, QStringLiteral("Szachista, dla którego zniknął czas"));
        QCOMPARE(all.at(7).symbol, QStringLiteral("lock.open.fill"));
        QCOMPARE(all.at(7).question,
                 QStringLiteral("Jakie małe zadanie dla umysłu możesz mieć zawsze przy sobie?"));
        int dashes = 0;
        for (const Inspiration& i : all) {
            QCOMPARE(i.kind,
                     i.id == 1 ? QStringLiteral("WARUNKI DEVA") : QStringLiteral("HISTORIA Z KSIĄŻKI"));
            for (const QString& s : {i.kind, i.title, i.story, i.lesson, i.question}) {
                // A spaced hyphen or an en dash (U+2013) fails at once and prints the text. Em
                // dashes (U+2014) are allowed and added up over all five texts of each entry.
                QVERIFY2(!s.contains(QStringLiteral(" - ")) && !s.contains(QChar(0x2013)), qPrintable(s));
                dashes += int(s.count(QChar(0x2014)));
            }
        }
        QCOMPARE(dashes, 15);
        // A copy must hash like its source, as equal keys have to in a QHash.
        QCOMPARE(qHash(all.at(2)), qHash(Inspiration(all.at(2))));
        QVERIFY(all.at(2) != all.at(3));
    }

    void pages() {
        int backs = 0, closes = 0;
        InspirationView view([&] { ++backs; }, [&] { ++closes; });
        view.resize(540, 720);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.index(), 0);
        QCOMPARE(titleOf(view), QStringLiteral("Cztery klucze do tych samych drzwi"));
        QCOMPARE(view.counter(), QStringLiteral("1 / 8"));
        QVERIFY(dotIsGold(view, 0));
        QVERIFY(!dotIsGold(view, 1));
        QCOMPARE(view.dots().at(3)->size(), QSize(14, 14));
        // The widget is larger than the circle it draws: 14 against 8 leaves 6 pixels in each
        // direction for padding that still takes clicks.
        QCOMPARE(view.dots().at(3)->look().frame, QSizeF(8, 8));

        // Previous on the first goes round to the last; next on the last to the first.
        QTest::mouseClick(view.previousButton(), Qt::LeftButton);
        QCOMPARE(view.index(), 7);
        QCOMPARE(view.counter(), QStringLiteral("8 / 8"));
        QCOMPARE(titleOf(view), QStringLiteral("Więźniowie, którzy ocalili swój umysł"));
        QVERIFY(dotIsGold(view, 7) && !dotIsGold(view, 0));
        QTest::mouseClick(view.nextButton(), Qt::LeftButton);
        QCOMPARE(view.index(), 0);
        QCOMPARE(view.nextButton()->text(), QStringLiteral("Następna"));

        // The sixth dot shows item 6, whatever was shown before, also on its padding.
        for (int from : {0, 3, 5}) {
            QTest::mouseClick(view.dots().at(from), Qt::LeftButton);
            // The point (1, 1) lies in the corner of the 14 by 14 widget, outside the 8 by 8
            // circle. Starting from 5 covers a click on the dot that is already current.
            QTest::mouseClick(view.dots().at(5), Qt::LeftButton, {}, QPoint(1, 1));
            QCOMPARE(view.index(), 5);
            QCOMPARE(titleOf(view), QStringLiteral("Szachista, dla którego zniknął czas"));
        }
        // Ends the page animation now, so that the count below finds just the current card and
        // none left from the quick clicks.
        view.findChild<PageStack*>()->finishTransition();
        QCOMPARE(view.findChildren<QWidget*>(QStringLiteral("card")).size(), 1);

        QTest::mouseClick(view.findChild<BackButton*>()->button(), Qt::LeftButton);
        QTest::mouseClick(view.findChild<QAbstractButton*>(QStringLiteral("close")), Qt::LeftButton);
        QCOMPARE(backs, 1);
        QCOMPARE(closes, 1);
    }

    void startIndex_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("index");
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("seventh") << 6 << 6;
        // Out of range starts are clamped to the nearest end: -3 gives 0 and 12 gives 7. They do
        // not wrap as the buttons do.
        QTest::newRow("below the table") << -3 << 0;
        QTest::newRow("beyond the table") << 12 << 7;
    }

    void startIndex() {
        QFETCH(int, start);
        QFETCH(int, index);
        InspirationView view(
            {}, [] {}, start);
        QCOMPARE(view.index(), index);
        QCOMPARE(view.counter(), QStringLiteral("%1 / 8").arg(index + 1));
        QCOMPARE(titleOf(view), Inspiration::all().at(index).title);
        // Without a back callback the back button still exists as a child but is hidden.
        QVERIFY(view.findChild<BackButton*>()->isHidden());
    }

    void looks() {
        for (int i : {0, 6, 7}) {
            InspirationView view(
                {}, [] {}, i);
            const QImage image = WaveRender::onWave(&view, QSize(540, 720));
            QVERIFY(!image.isNull());
            // Everything fits the wave panel: the footnote stands above its bottom edge.
            const QWidget* footnote = view.findChild<QWidget*>(QStringLiteral("footnote"));
            // Maps the lower edge of the footnote into the view. With a height of 720 it may reach
            // y = 694 at most.
            QVERIFY(footnote->mapTo(&view, QPoint(0, footnote->height())).y() <= 720 - 26);
            QCOMPARE(footnote->property("text").toString(), InspirationView::footnote());
            WaveRender::save(image, QStringLiteral("inspiration-%1.png").arg(i + 1));
        }
    }
};

QTEST_MAIN(TestInspiration)
#include "tst_inspiration.moc"
