#include "companion/Aura.h"

#include <QPainter>
#include <QtTest>

// One frame of the companion's aura form in its 116 × 149 frame.
class BenchAura : public QObject {
    Q_OBJECT
private slots:
    void widgetFrame();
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

void BenchAura::paintFrame() {
    AuraCanvas canvas(35, false);
    canvas.resize(116, 149);
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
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
