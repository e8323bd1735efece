#include "guidance/DevaQuestion.h"
#include "kit/WaveDrawings.h"

#include <QPainter>
#include <QtTest>

// One frame of the deva question at scale 1, against the bare wave it redraws.
class BenchDevaQuestion : public QObject {
    Q_OBJECT

private slots:
    // The whole view as a frame paints it: the kept layers, the wave and the
    // two answer cards.
    void frame() {
        DevaQuestionView view([](bool) {});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QImage image(DevaQuestionView::size, QImage::Format_ARGB32_Premultiplied);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren); // builds the layers once
        double t = 100;
        QBENCHMARK {
            image.fill(Qt::transparent);
            QPainter p(&image);
            view.paintFrame(p, t += 1.0 / 60.0);
        }
    }

    void frameWithCards() {
        DevaQuestionView view([](bool) {});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QImage image(DevaQuestionView::size, QImage::Format_ARGB32_Premultiplied);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QBENCHMARK {
            image.fill(Qt::transparent);
            view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        }
    }

    // What the frame costs beyond this is the question's own.
    void waveAlone() {
        QImage image(DevaQuestionView::size, QImage::Format_ARGB32_Premultiplied);
        const QRectF target = DevaQuestionView::cardRect().adjusted(6, 6, -6, -6);
        double t = 100;
        QBENCHMARK {
            image.fill(Qt::transparent);
            QPainter p(&image);
            drawWaveMorph(p, 1, t += 1.0 / 60.0, target);
        }
    }
};

QTEST_MAIN(BenchDevaQuestion)
#include "bench_devaquestion.moc"
