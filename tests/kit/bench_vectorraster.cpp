#include "kit/VectorLayer.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtTest>
#include <functional>

// The fixed cost of a fill: a frame's worth of tiny shapes (highlights, a
// pupil, a clasp) drawn through one layer into the companion's 182 x 238
// image. Rows with no shapes give the layer's own cost; the difference,
// divided by the count, is one fill's.
class BenchVectorRaster : public QObject {
    Q_OBJECT

    using Shape = std::function<void(QPainter&, int)>;

private slots:
    void tinyFills_data() {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<int>("count");

        const Shape ellipse = [](QPainter& p, int i) {
            QPainterPath path;
            path.addEllipse(QRectF(10.3 + 3 * (i % 50), 20.6 + 4 * (i / 50), 3, 3));
            p.fillPath(path, QColor(250, 250, 240));
        };
        const Shape rect = [](QPainter& p, int i) {
            p.fillRect(QRectF(10.5 + 3 * (i % 50), 40.25 + 4 * (i / 50), 1, 1), QColor(40, 30, 20));
        };
        const Shape triangle = [](QPainter& p, int i) {
            const double x = 10.2 + 3 * (i % 50), y = 60.4 + 4 * (i / 50);
            const QPointF t[] = {{x, y}, {x + 2.5, y + 0.7}, {x + 0.8, y + 2.6}};
            p.drawPolygon(t, 3);
        };
        for (int count : {0, 50}) {
            const QString n = QString::number(count);
            QTest::newRow(qPrintable("3x3 ellipse, " + n)) << ellipse << count;
            QTest::newRow(qPrintable("1x1 rectangle, " + n)) << rect << count;
            QTest::newRow(qPrintable("triangle in a pixel, " + n)) << triangle << count;
        }
    }

    void tinyFills() {
        QFETCH(Shape, shape);
        QFETCH(int, count);
        QImage img(182, 238, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QBENCHMARK {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            VectorLayer layer(p, QRectF(0, 0, 182, 238));
            QPainter& q = layer.painter();
            q.setPen(Qt::NoPen);
            q.setBrush(QColor(200, 60, 20));
            for (int i = 0; i < count; ++i)
                shape(q, i);
        }
    }
};

QTEST_MAIN(BenchVectorRaster)
#include "bench_vectorraster.moc"
