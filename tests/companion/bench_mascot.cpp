#include "companion/MascotCanvas.h"
#include "companion/MascotDrawing.h"

#include <QImage>
#include <QPainter>
#include <QTest>

// One frame of the companion window: the pose for a time and the figure
// drawn into the 182 x 238 panel, as its canvas does 60 times a second.
class BenchMascot : public QObject {
    Q_OBJECT

private slots:
    void frame_data() {
        QTest::addColumn<double>("t");
        QTest::addColumn<bool>("walking");
        QTest::addColumn<double>("scale");

        QTest::newRow("idle") << 1.3 << false << 1.0;
        QTest::newRow("toss, bag in the air") << 5.14 << false << 1.0;
        QTest::newRow("side flip") << 18.2 << false << 1.0;
        QTest::newRow("walking") << 0.7 << true << 1.0;
        QTest::newRow("idle at 2x") << 1.3 << false << 2.0;
    }

    void frame() {
        QFETCH(double, t);
        QFETCH(bool, walking);
        QFETCH(double, scale);

        QImage img(QSize(182, 238) * scale, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(scale);
        double time = t;
        QBENCHMARK {
            img.fill(Qt::transparent);
            QPainter p(&img);
            MascotCanvas::paint(p, QSizeF(182, 238), time, walking, true, true, SceneAct::none());
            time += 1e-6; // a new pose each round
        }
    }

    void poseOnly() {
        double t = 0;
        double sink = 0;
        QBENCHMARK {
            for (int i = 0; i < 1000; ++i) {
                sink += MascotPose::at(t, false).hop;
                t += 0.022;
            }
        }
        QVERIFY(sink >= 0);
    }
};

QTEST_MAIN(BenchMascot)
#include "bench_mascot.moc"
