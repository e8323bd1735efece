/*
 * Checks the path of a downward triangle in two ways: by its elements for several rectangles, and
 * by the pixels it covers once filled.
 */
#include "kit/BubbleTail.h"

#include <QImage>
#include <QPainter>
#include <QTest>

class TestBubbleTail : public QObject {
    Q_OBJECT

private slots:
    void corners_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::newRow("question's tail") << QRectF(168, 250, 24, 12);
        QTest::newRow("at the origin") << QRectF(0, 0, 10, 4);
        // With no height the top and bottom edges meet, yet the path must still have its four
        // points.
        QTest::newRow("flat") << QRectF(5, 5, 30, 0);
    }

    // Top left, the middle of the bottom edge, top right, and closed again.
    void corners() {
        QFETCH(QRectF, rect);
        const QPainterPath path = BubbleTail::path(rect);
        // One move and three lines, the last of them back to the start.
        QCOMPARE(path.elementCount(), 4);
        QCOMPARE(QPointF(path.elementAt(0)), rect.topLeft());
        QCOMPARE(QPointF(path.elementAt(1)), QPointF(rect.center().x(), rect.bottom()));
        QCOMPARE(QPointF(path.elementAt(2)), rect.topRight());
        QCOMPARE(QPointF(path.elementAt(3)), rect.topLeft());
        QCOMPARE(path.boundingRect(), rect);
    }

    // Filled, it covers the whole top row and only the middle of the bottom one.
    void pointsDown() {
        QImage image(24, 12, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.fillPath(BubbleTail::path(QRectF(0, 0, 24, 12)), Qt::black);
        p.end();
        // Without antialiasing a pixel is either full or empty. Halfway down row 10, at y = 10.5,
        // the triangle runs from x = 10.5 to 13.5, so pixel 12 is inside while 2 and 21 are
        // outside.
        QCOMPARE(qAlpha(image.pixel(1, 0)), 255);
        QCOMPARE(qAlpha(image.pixel(22, 0)), 255);
        QCOMPARE(qAlpha(image.pixel(12, 10)), 255);
        QCOMPARE(qAlpha(image.pixel(2, 10)), 0);
        QCOMPARE(qAlpha(image.pixel(21, 10)), 0);
    }
};

QTEST_MAIN(TestBubbleTail)
#include "tst_bubbletail.moc"
