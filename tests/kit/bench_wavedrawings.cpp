/*
 * Times one frame of drawWaveMorph and of drawOceanWaves, painted into premultiplied images in
 * memory. Each row of morph_data gives morph() a logical size, a pixel scale, a growth value k and
 * whether just the moving area is repainted. The time passed to the drawing grows with each
 * iteration, so the benchmark covers changing phases instead of one repeated picture.
 */
#include "kit/WaveDrawings.h"

#include <QImage>
#include <QPaintEngine>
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
        QTest::addColumn<bool>("moving");

        QTest::newRow("backdrop 540x720, grown") << QSize(540, 720) << 1.0 << 1.0 << false;
        QTest::newRow("backdrop 540x720, grown, 2x") << QSize(540, 720) << 2.0 << 1.0 << false;
        QTest::newRow("backdrop 540x720, growing") << QSize(540, 720) << 1.0 << 0.5 << false;
        QTest::newRow("question card 340x230") << QSize(340, 230) << 1.0 << 1.0 << false;
        QTest::newRow("corner clock 336x134") << QSize(336, 134) << 1.0 << 1.0 << false;
        // As the backdrop repaints a grown wave: only what moves.
        QTest::newRow("backdrop 540x720, grown, moving area") << QSize(540, 720) << 1.0 << 1.0 << true;
        QTest::newRow("backdrop 540x720, grown, moving area, 2x") << QSize(540, 720) << 2.0 << 1.0 << true;
    }

    void morph() {
        QFETCH(QSize, size);
        QFETCH(double, scale);
        QFETCH(double, k);
        QFETCH(bool, moving);
        // The image is sized in device pixels, while the ratio set on it keeps the drawing in
        // logical units: 540x720 at scale 2 gives 1080x1440 pixels and the same target.
        QImage img(size * scale, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(scale);
        const QRectF target = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(6, 6, -6, -6);
        // When the whole picture is repainted the region stays empty, so the clearing loop below
        // does nothing and the full fill takes its place.
        const QRegion area = moving ? WaveMorph::movingArea(k, k, target) : QRegion();
        // The system clip counts in device pixels, hence the scaling: at scale 2 a rectangle at
        // (10, 10) of 20x20 becomes (20, 20) of 40x40.
        if (moving)
            img.paintEngine()->setSystemClip(QTransform::fromScale(scale, scale).map(area));
        double t = 0;
        QBENCHMARK {
            if (!moving)
                img.fill(Qt::transparent);
            QPainter p(&img);
            // The translucent window's clear of what it repaints.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& r : area)
                p.fillRect(r, Qt::transparent);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            drawWaveMorph(p, k, t, target);
            t += 1.0 / 60;
        }
        img.paintEngine()->setSystemClip(QRegion());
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
