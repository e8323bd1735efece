/*
 * Tests how a bubble's place beside the companion is judged and how the verdict is printed. The
 * judge takes the two rectangles and weighs two things apart from each other: whether the bubble
 * lies on the screen and how much of the body it covers. The line function then turns placement
 * and verdict into text, so each row checks both steps.
 */
#include "selftest/BubbleSelfTest.h"

#include <QtTest>

class TestBubbleSelfTest : public QObject {
    Q_OBJECT

private slots:
    // A 180-point companion at (100, 100): its body is 100 × 100 at (140, 140).
    void coverRule_data() {
        QTest::addColumn<QRectF>("anchor");
        QTest::addColumn<QRectF>("bubble");
        QTest::addColumn<bool>("good");
        QTest::addColumn<int>("printed");
        const QRectF anchor(100, 100, 180, 180);
        // The bubble starts at y = 215.1 and the body ends at 240, so 100 × 24.9 of 100 × 100 is
        // covered. The print cuts the fraction off: 24.
        QTest::newRow("24.9 % is good") << anchor << QRectF(140, 240 - 24.9, 376, 370) << true << 24;
        // The limit itself is already bad; good means less than a quarter.
        QTest::newRow("25 % is bad") << anchor << QRectF(140, 215, 376, 370) << false << 25;
        QTest::newRow("on the screen's edge is inside")
            << anchor << QRectF(0, 945 - 370, 376, 370) << true << 0;
        // Half a point over the limit of 945 is enough to fail, though nothing of the body is
        // covered.
        QTest::newRow("past the top edge") << anchor << QRectF(0, 945.5 - 370, 376, 370) << false << 0;
        QTest::newRow("past the left edge") << anchor << QRectF(-0.5, 400, 376, 370) << false << 0;
        // 70 points of the companion on screen: no body, only containment counts.
        QTest::newRow("body under 80 points")
            << QRectF(1442, 300, 182, 238) << QRectF(1136, 300, 376, 370) << true << 0;
        // The bubble spans 120 to 496 by 120 to 490, which holds the whole body.
        QTest::newRow("covering the whole body") << anchor << QRectF(120, 120, 376, 370) << false << 100;
    }
    void coverRule() {
        QFETCH(QRectF, anchor);
        QFETCH(QRectF, bubble);
        QFETCH(bool, good);
        QFETCH(int, printed);
        const auto verdict = BubbleSelfTest::judge(anchor, bubble);
        QCOMPARE(verdict.good(), good);
        DevaBubbleController::Placement placement{bubble, BubbleEdge::top, 0};
        const QString line = BubbleSelfTest::line(QStringLiteral("środek"), placement, verdict);
        QVERIFY2(line.startsWith(good ? QStringLiteral("bubble OK  środek: top (")
                                      : QStringLiteral("bubble ZLE środek: top (")),
                 qPrintable(line));
        // The words before the number matter: a bare "0%" would also match the end of "100%".
        QVERIFY2(line.endsWith(QStringLiteral(" zasłania %1%").arg(printed)), qPrintable(line));
    }

    void lineRoundsTheFrameOutwards() {
        // Left and top go down to 319 and 314; the far edges, 696.1 and 684.2, go up to 697 and
        // 685. The size is taken between the rounded edges: 378 × 371.
        DevaBubbleController::Placement placement{QRectF(319.5, 314.2, 376.6, 370), BubbleEdge::right, 0};
        QCOMPARE(BubbleSelfTest::line(QStringLiteral("góra"), placement, {true, 0.1234}),
                 QStringLiteral("bubble OK  góra: right (319.0, 314.0, 378.0, 371.0) zasłania 12%"));
    }
};

// No application object is created; these checks need only plain calculation and text.
QTEST_APPLESS_MAIN(TestBubbleSelfTest)
#include "tst_bubble_selftest.moc"
