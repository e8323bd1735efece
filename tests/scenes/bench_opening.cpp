#include "kit/VectorLayer.h"
#include "kit/WaveDrawings.h"
#include "platform/Clock.h"
#include "scenes/OpeningStage.h"
#include "scenes/OpeningViews.h"
#include "scenes/StreetScene.h"

#include <QPainter>
#include <QtTest>

// One frame of each moving picture of the opening, into an image of the
// panel's size: the sea awaiting its answer, the street with the orb in
// flight and the finished wave behind the deva panels. The "plain" rows draw
// the same picture with Qt's raster engine alone, the reference.
class BenchOpening : public QObject {
    Q_OBJECT
private slots:
    void seaFrame_data();
    void seaFrame();
    void streetFrame_data();
    void streetFrame();
    void backdropFrame_data();
    void backdropFrame();
    void cleanup() { VectorLayer::setBypassed(false); }
};

namespace {

void addPlainAndFast() {
    QTest::addColumn<bool>("plain");
}

} // namespace

void BenchOpening::seaFrame_data() {
    QTest::addColumn<QSize>("size");
    addPlainAndFast();
    for (const QSize size : {QSize(1280, 800), QSize(1920, 1080)})
        for (const bool plain : {false, true})
            QTest::addRow("%dx%d %s", size.width(), size.height(), plain ? "plain" : "fast") << size << plain;
}

void BenchOpening::seaFrame() {
    QFETCH(QSize, size);
    QFETCH(bool, plain);
    VectorLayer::setBypassed(plain);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The sea in, the rider standing on the wave: the picture under the question.
    double t = 4;
    QBENCHMARK {
        image.fill(Qt::transparent);
        QPainter p(&image);
        drawSea(p, size, t, t, 0, std::nullopt, true);
        t += 1.0 / 60.0;
    }
}

void BenchOpening::streetFrame_data() {
    QTest::addColumn<QSize>("size");
    addPlainAndFast();
    for (const bool plain : {false, true})
        QTest::addRow("1280x800 %s", plain ? "plain" : "fast") << QSize(1280, 800) << plain;
}

void BenchOpening::streetFrame() {
    QFETCH(QSize, size);
    QFETCH(bool, plain);
    VectorLayer::setBypassed(plain);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const StreetGeo g{double(size.width()), double(size.height())};
    // The orb halfway through its flight; the sea has gone.
    const double s = g.release() + 0.45;
    double t = s;
    QBENCHMARK {
        image.fill(Qt::transparent);
        QPainter p(&image);
        drawStreet(p, size, t, StreetKind::away(true), s, false);
        t += 1.0 / 60.0;
    }
}

void BenchOpening::backdropFrame_data() {
    addPlainAndFast();
    QTest::newRow("540x720 fast") << false;
    QTest::newRow("540x720 plain") << true;
}

void BenchOpening::backdropFrame() {
    QFETCH(bool, plain);
    VectorLayer::setBypassed(plain);
    // The rim-sized panel around the 540 × 720 wave, as behind What's up.
    ManualClock clock;
    WaveMorphView view(clock.uptime() - 3, QRectF(8, 8, 540, 720), 1.6, clock);
    view.resize(556, 736);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    double now = clock.uptime();
    QBENCHMARK {
        image.fill(Qt::transparent);
        QPainter p(&image);
        view.paintFrame(p, now);
        now += 1.0 / 60.0;
    }
}

QTEST_MAIN(BenchOpening)
#include "bench_opening.moc"
