#include "companion/Aura.h"

#include <QPainter>
#include <QtTest>

// One frame of the aura: the companion's aura form in its 116 × 149 frame,
// the form button's small one in 34 × 36, and the meditation's large orb;
// the first two also at twice the pixels.
class BenchAura : public QObject {
    Q_OBJECT
private slots:
    void widgetFrame();
    void paintFrame_data();
    void paintFrame();
};

void BenchAura::widgetFrame() {
    AuraCanvas canvas(35, false);
    canvas.resize(116, 149);
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    // Paints the frame of the current time, as the widget's timer would.
    QBENCHMARK {
        image.fill(Qt::transparent);
        canvas.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
}

void BenchAura::paintFrame_data() {
    QTest::addColumn<double>("radius");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<double>("scale");
    QTest::newRow("aura form 116x149") << 35.0 << QSize(116, 149) << 4.0 << 1.0;
    QTest::newRow("form button 34x36") << 10.5 << QSize(34, 36) << 1.0 << 1.0;
    QTest::newRow("breathing orb 470x470") << 140.0 << QSize(470, 470) << 4.0 << 1.0;
    QTest::newRow("aura form 116x149 2x") << 35.0 << QSize(116, 149) << 4.0 << 2.0;
    QTest::newRow("form button 34x36 2x") << 10.5 << QSize(34, 36) << 1.0 << 2.0;
}

void BenchAura::paintFrame() {
    QFETCH(double, radius);
    QFETCH(QSize, size);
    QFETCH(double, amplitude);
    QFETCH(double, scale);
    AuraCanvas canvas(radius, false, 0, amplitude);
    canvas.resize(size);
    QImage image(canvas.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    double t = 0;
    QBENCHMARK {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        canvas.paintFrame(painter, t);
        t += 1.0 / 30.0;
    }
}

QTEST_MAIN(BenchAura)
#include "bench_aura.moc"
