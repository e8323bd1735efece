/*
 * Checks the bubble that asks the deva question: its two wordings, the answers its cards report,
 * the hover look, the geometry and the moving waves. Apart from waveTime(), the tests build their
 * own view with a callback that receives true for yes and false for no, then read its layout, send
 * it mouse events, watch its ticker or paint it into a QImage. The waves follow the current clock,
 * so the test that compares whole frames pins the time before it paints.
 */
#include "PinnedClock.h"
#include "Pointer.h"
#include "WaveRender.h"
#include "guidance/DevaQuestion.h"
#include "kit/BubbleTail.h"
#include "kit/FrameTicker.h"
#include "kit/Palette.h"
#include "kit/WaveDrawings.h"
#include "platform/Clock.h"

#include <QPainter>
#include <QTest>
#include <cmath>
#include <vector>

namespace {

// The question alone, transparent around its bubble.
QImage picture(DevaQuestionView& view) {
    // A new QImage holds undefined pixels, so it is cleared first. What the view leaves unpainted
    // then keeps alpha 0, which tailTipAtTheBottom() relies on.
    QImage image(DevaQuestionView::size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The empty region stands for the whole widget. DrawChildren is passed without
    // DrawWindowBackground, so that no window background fills the transparent surroundings.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Compares channel by channel and ignores alpha. With the default tolerance a red of 100 matches
// 94 to 106.
bool near(const QColor& a, const QColor& b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot whose name ends in _data is
// not a test itself but supplies the rows for its namesake.
class TestDevaQuestion : public QObject {
    Q_OBJECT

private slots:
    // The columns hold just what differs between the wordings; titles and symbols are the same for
    // both, so texts() compares them with constants.
    void texts_data() {
        QTest::addColumn<bool>("again");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("no");
        QTest::newRow("first asking") << false << QStringLiteral("Czy chcesz wejść\nw stan deva?")
                                      << QStringLiteral("Łapię falę") << QStringLiteral("Nie teraz");
        QTest::newRow("asked again") << true
                                     << QStringLiteral("No to jak — chcesz\nwejść w stan deva? 🙂")
                                     << QStringLiteral("Tym razem tak") << QStringLiteral("Jeszcze nie");
    }

    // Both wordings stand on two lines, the break being part of the text.
    void texts() {
        QFETCH(bool, again);
        QFETCH(QString, question);
        QFETCH(QString, yes);
        QFETCH(QString, no);
        DevaQuestionView view(again, [](bool) {});
        QCOMPARE(view.again(), again);
        QCOMPARE(DevaQuestionView::question(again), question);
        QCOMPARE(view.yesCard()->title(), QStringLiteral("Tak"));
        QCOMPARE(view.yesCard()->subtitle(), yes);
        QCOMPARE(view.yesCard()->symbol(), QStringLiteral("water.waves"));
        QCOMPARE(view.noCard()->title(), QStringLiteral("Nie"));
        QCOMPARE(view.noCard()->subtitle(), no);
        QCOMPARE(view.noCard()->symbol(), QStringLiteral("wind"));
        // Two lines of 1.2 × 23 each, 55.2 in all, whichever wording is shown.
        QCOMPARE(view.questionRect().height(), 2 * 1.2 * 23);
        // The cards share the row's width, 10 points apart, and lie inside the card.
        const QRect yesCard = view.yesCard()->geometry().adjusted(7, 2, -7, -2);
        // The widgets are larger than the cards drawn in them, so 7 points at each side and 2
        // above and below come off before measuring.
        const QRect noCard = view.noCard()->geometry().adjusted(7, 2, -7, -2);
        QCOMPARE(yesCard.width(), noCard.width());
        // QRect::right() is left + width − 1, hence the extra 1: a card ending at column 99 and
        // the next starting at 110 leave 10 free.
        QCOMPARE(noCard.left() - yesCard.right() - 1, 10);
        // With the card at (10, 21, 340, 230), this padding leaves (34, 39, 292, 194), and both
        // answers must fit in it.
        QVERIFY(
            DevaQuestionView::cardRect().adjusted(24, 18, -24, -18).contains(QRectF(yesCard.united(noCard))));
        // Asks for 12 points under the question. The 1 allows for rounding, as the question's
        // height is fractional while widget geometry is whole.
        QVERIFY(view.questionRect().bottom() + 12 <= yesCard.top() + 1);
    }

    void answersOncePerClick() {
        QList<bool> answers;
        DevaQuestionView view([&answers](bool yes) { answers << yes; });
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Pending events are handled first, so an answer given merely by showing the view would be
        // noticed.
        QCoreApplication::processEvents();
        QVERIFY(answers.isEmpty());
        QTest::mouseClick(view.yesCard(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(answers, QList<bool>{true});
        // The view does not lock after an answer: a click on the other card reports again, adding
        // exactly one entry.
        QTest::mouseClick(view.noCard(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(answers, (QList<bool>{true, false}));
        // Also the card's transparent corner takes the click.
        QTest::mouseClick(view.noCard(), Qt::LeftButton, {}, QPoint(8, 3));
        QCOMPARE(answers, (QList<bool>{true, false, false}));
    }

    void hoverBrightensAndGrows() {
        const DevaAnswerCard::Look rest = DevaAnswerCard::look(0);
        const DevaAnswerCard::Look lit = DevaAnswerCard::look(1);
        QCOMPARE(rest.fill, 0.13);
        QCOMPARE(rest.stroke, 0.25);
        QCOMPARE(rest.disc, 0.88);
        QCOMPARE(rest.scale, 1.0);
        QCOMPARE(lit.fill, 0.24);
        QCOMPARE(lit.stroke, 0.65);
        QCOMPARE(lit.disc, 1.0);
        QCOMPARE(lit.scale, 1.02);

        DevaQuestionView view([](bool) {});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        DevaAnswerCard* card = view.yesCard();
        // The growth is the lit scale less the resting one, 1.02 − 1.0.
        QCOMPARE(card->growth(), 0.02);
        const QColor before = picture(view).pixelColor(card->geometry().topLeft() + QPoint(20, 12));
        Pointer::hover(card, true, QPointF(20, 20));
        QVERIFY(card->hovered());
        // Ends the fade at once; without this, light() could still be somewhere between 0 and 1.
        card->finishFade();
        QCOMPARE(card->light(), 1.0);
        const QColor after = picture(view).pixelColor(card->geometry().topLeft() + QPoint(20, 12));
        QVERIFY2(after.lightness() > before.lightness(), qPrintable(before.name() + " " + after.name()));
        Pointer::hover(card, false);
        card->finishFade();
        QCOMPARE(card->light(), 0.0);
        QVERIFY(!view.noCard()->hovered());
    }

    // The picture measures 360 × 262 with the tail's tip at its bottom edge,
    // under the middle of the card, and free space above the card.
    void tailTipAtTheBottom() {
        // The card's outline moves with the time, its soft shadow with it.
        PinnedClock pinned(QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC));
        DevaQuestionView view([](bool) {});
        // QWidget:: is spelled out because the view's own static size hides the inherited
        // function.
        QCOMPARE(view.QWidget::size(), QSize(360, 262));
        QCOMPARE(DevaQuestionView::cardRect(), QRectF(10, 21, 340, 230));
        const QRectF tail = DevaQuestionView::tailRect();
        // The tail's middle is 168 + 12 = 180, like the card's, 10 + 170. It starts at 250,
        // overlapping the card's bottom edge at 251 by one point, and ends at 262, the picture's
        // height.
        QCOMPARE(tail, QRectF(168, 250, 24, 12));
        const QPainterPath path = BubbleTail::path(tail);
        // The path's second element has to be the tip, so reordering the points in BubbleTail
        // fails here even if the shape stays the same.
        QCOMPARE(QPointF(path.elementAt(1)), QPointF(180, 262));

        const QImage image = picture(view);
        // Half way down the tail. The next two samples lie above the card's top at 21 and left of
        // its edge at 10.
        QVERIFY(near(image.pixelColor(180, 256), Color::oceanDeep()));
        QCOMPARE(image.pixelColor(180, 4).alpha(), 0);
        QCOMPARE(image.pixelColor(0, 130).alpha(), 0);
        const QColor middle = image.pixelColor(180, 130);
        QVERIFY2(middle.alpha() == 255 && middle.blue() > middle.red() + 40, qPrintable(middle.name()));
    }

    void wavesAtUpToSixtyFrames() {
        DevaQuestionView view([](bool) {});
        auto* ticker = view.findChild<FrameTicker*>();
        QVERIFY(ticker);
        // 1000 / 60 is about 16.7 ms; rounding up to 17 keeps the rate just below 60, at about
        // 58.8 frames a second.
        QCOMPARE(ticker->intervalMs(), 17);
        QVERIFY(!view.isAnimating());
        view.show();
        QVERIFY(view.isAnimating());
        view.hide();
        QVERIFY(!view.isAnimating());
    }

    // Each frame repaints only the wave's rim and lines; painted there over an
    // earlier frame, the picture is the later frame as painted whole.
    void repaintsOnlyWhatMoves() {
        // Time must stand still while the later frame is painted twice, or the final comparison
        // would mix two moments.
        PinnedClock pinned(QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC));
        DevaQuestionView view([](bool) {});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QRegion area = DevaQuestionView::movingArea();
        // The card's top is at 21, so the point 3 below it belongs to the moving rim and the one
        // 19 below does not. A single rectangle around the rim would take in the still inside too.
        QVERIFY(area.rectCount() > 1 && !area.contains(QPoint(180, 40)) && area.contains(QPoint(180, 24)));
        // The image is taken by value, so `blank` and `before` stay unchanged for later calls.
        const auto render = [&view](const QRegion& region, QImage image) {
            {
                // The painter has its own block because an image takes one active painter at a
                // time, and view.render() needs it next.
                QPainter p(&image);
                // Source mode replaces the old pixels with transparent ones; the default mode
                // would blend and leave the earlier frame in place.
                p.setCompositionMode(QPainter::CompositionMode_Source);
                for (const QRect& r : region)
                    p.fillRect(r, Qt::transparent);
            }
            // render() puts the region's top left at the offset.
            view.render(&image, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
            return image;
        };
        QImage blank(DevaQuestionView::size, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        const QImage before = render(QRegion(view.rect()), blank);
        pinned.clock.advance(0.4);
        const QImage whole = render(QRegion(view.rect()), blank);
        // If both frames were equal, the comparison below would prove nothing.
        QVERIFY(whole != before);
        // A pixel that changed outside the area would still show the earlier frame and fail here.
        QCOMPARE(render(area, before), whole);
    }

    void waveTime_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<double>("t");
        // The rows imply a period of 10,000 seconds: 30,017 leaves 17, and −1 wraps to 9,999
        // instead of staying negative.
        const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("the reference date") << reference << 0.0;
        QTest::newRow("within the first period") << reference.addMSecs(1234500) << 1234.5;
        QTest::newRow("a later period") << reference.addSecs(30000 + 17) << 17.0;
        QTest::newRow("before the reference") << reference.addSecs(-1) << 9999.0;
    }

    // The waves go on from where they are, whenever the question is shown.
    void waveTime() {
        QFETCH(QDateTime, now);
        QFETCH(double, t);
        QCOMPARE(DevaQuestionView::waveTime(now), t);
    }

    void rendersBothWordings() {
        ManualClock clock;
        Clock::setCurrent(&clock);
        for (const bool again : {false, true}) {
            DevaQuestionView view(again, [](bool) {});
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            // Its panel is transparent: here it stands on the sheets' paper colour.
            QImage image(DevaQuestionView::size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Color::hex(0xD9D2C3));
            view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            // Both answers keep their short line on one line.
            QCOMPARE(view.yesCard()->height(), view.noCard()->height());
            // Equal heights would also hold if both subtitles wrapped; the limit of 66 catches
            // that case.
            QVERIFY2(view.yesCard()->height() < 66, qPrintable(QString::number(view.yesCard()->height())));
            WaveRender::save(image,
                             again ? QStringLiteral("question-again.png") : QStringLiteral("question.png"));
        }
        Clock::setCurrent(nullptr);
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include follows because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestDevaQuestion)
#include "tst_devaquestion.moc"
