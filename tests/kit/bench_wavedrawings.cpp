#include "kit/WaveDrawings.h"

#include <QImage>
#include <QPainter>
#include <QTest>

// One frame of the wave morph and of the ocean waves, as the animated views
// that use them paint it.
class BenchWaveDrawings : public QObject {
    Q_OBJECT

private slots:
    void morph_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("k");

        QTest::newRow("backdrop 540x720, grown") << QSize(540, 720) << 1.0 << 1.0;
        QTest::newRow("backdrop 540x720, grown, 2x") << QSize(540, 720) << 2.0 << 1.0;
        QTest::newRow("backdrop 540x720, growing") << QSize(540, 720) << 1.0 << 0.5;
        QTest::newRow("question card 340x230") << QSize(340, 230) << 1.0 << 1.0;
        QTest::newRow("corner clock 336x134") << QSize(336, 134) << 1.0 << 1.0;
    }

    void morph() {
        QFETCH(QSize, size);
        QFETCH(double, scale);
        QFETCH(double, k);
        QImage img(size * scale, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(scale);
        double t = 0;
        QBENCHMARK {
            img.fill(Qt::transparent);
            QPainter p(&img);
            drawWaveMorph(p, k, t, QRectF(QPointF(0, 0), QSizeF(size)).adjusted(6, 6, -6, -6));
            t += 1.0 / 60;
        }
    }

    void ocean() {
        QImage img(QSize(600, 120), QImage::Format_ARGB32_Premultiplied);
        double t = 0;
        QBENCHMARK {
            img.fill(Qt::transparent);
            QPainter p(&img);
            drawOceanWaves(p, QSizeF(600, 120), t, QColor(40, 120, 180), 3, 5, 1);
            t += 1.0 / 30;
        }
    }
};

QTEST_MAIN(BenchWaveDrawings)
#include "bench_wavedrawings.moc"
