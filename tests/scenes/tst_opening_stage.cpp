/*
 * Checks the opening's sea in two ways: the geometry from ease, SeaFrame and seaRider against
 * worked figures, and the painted pixels against the bounds reported for the same frame. Times go
 * in as plain numbers, so no clock or event loop takes part. tau counts from the moment the sea
 * starts to flow in, and an optional ride value takes over the rider's position once he leaves.
 * The sea() helper renders one frame to a transparent image, and two pixel scans then ask whether
 * and where something was painted.
 */
#include "scenes/OpeningStage.h"

#include "TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>

namespace {

// The expected figures follow from this width: the wave starts at 1280 + 260 = 1540 and comes to
// rest at 1280 / 2 + 135 = 775.
const QSizeF kSize(1280, 800);

// Whether any pixel outside box (with a margin of one pixel) is painted.
bool paintsOutside(const QImage& image, const QRectF& box) {
    // Aligning first widens a fractional box to whole pixels; the extra pixel on each side then
    // allows for antialiased edges.
    const QRect inside = box.toAlignedRect().adjusted(-1, -1, 1, 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!inside.contains(x, y) && qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

// Guards the bounds test: a blank image has nothing outside its box and would pass paintsOutside
// for the wrong reason.
bool paintsAnything(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

QImage sea(QSizeF size, double tau, double t, double recede, std::optional<double> ride, bool rider) {
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this fill the alpha scans would read garbage
    // as paint.
    image.fill(Qt::transparent);
    QPainter p(&image);
    drawSea(p, size, tau, t, recede, ride, rider);
    return image;
}

} // namespace

class TestOpeningStage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void easeIsAClampedSmoothstep_data() {
        QTest::addColumn<double>("c");
        QTest::addColumn<double>("expected");
        QTest::newRow("below") << -1.0 << 0.0;
        QTest::newRow("start") << 0.0 << 0.0;
        // The smoothstep 3c² − 2c³ at 0.25 is 0.1875 − 0.03125 = 0.15625; a linear ramp would give
        // 0.25, so this row tells the curves apart.
        QTest::newRow("quarter") << 0.25 << 0.15625;
        QTest::newRow("half") << 0.5 << 0.5;
        QTest::newRow("end") << 1.0 << 1.0;
        QTest::newRow("beyond") << 2.0 << 1.0;
    }
    void easeIsAClampedSmoothstep() {
        QFETCH(double, c);
        QFETCH(double, expected);
        QCOMPARE(ease(c), expected);
    }

    void seaFrameFlowsIn_data() {
        QTest::addColumn<double>("tau");
        QTest::addColumn<double>("front");
        QTest::addColumn<double>("waveX");
        QTest::addColumn<double>("waveA");
        const double w = kSize.width();
        QTest::newRow("0: off the right edge") << 0.0 << w + 40 << w + 260 << 45.0;
        // c = 0.5, e = 0.75.
        QTest::newRow("1.5: in, the wave still growing")
            << 1.5 << -80.0 << (w + 260) + (w / 2 + 135 - (w + 260)) * 0.75 << 45 + 70 * 0.75;
        // Flowing in has ended by now: the wave height has gone from 45 to 45 + 70 = 115. The next
        // row expects the same values, which shows that the motion is clamped and does not
        // overshoot.
        QTest::newRow("2.8: the question") << 2.8 << -80.0 << w / 2 + 135 << 115.0;
        QTest::newRow("3.0: no longer changing") << 3.0 << -80.0 << w / 2 + 135 << 115.0;
    }
    void seaFrameFlowsIn() {
        QFETCH(double, tau);
        QFETCH(double, front);
        QFETCH(double, waveX);
        QFETCH(double, waveA);
        const SeaFrame f = SeaFrame::at(tau, kSize.width());
        QVERIFY(std::abs(f.front - front) < 1e-9);
        QVERIFY(std::abs(f.waveX - waveX) < 1e-9);
        QVERIFY(std::abs(f.waveA - waveA) < 1e-9);
    }

    void theHoverHeightAndTheHead() {
        const double w = kSize.width(), h = kSize.height();
        // For a height of 800 the hover line lies at about 634.74, and the rider's top 165 points
        // above it at 469.74.
        QVERIFY(std::abs(SeaFrame::hoverY(w, h) - (h - 165.26)) < 0.01);
        QCOMPARE(SeaFrame::riderTop(w, h), SeaFrame::hoverY(w, h) - 165);
        // The surface's steep face is on the left of the crest.
        const SeaFrame f = SeaFrame::at(3, w);
        const double crest = f.surface(f.waveX, 0, h);
        // Painter coordinates grow downwards, so a larger y is a lower surface. 95 points from the
        // crest the water must have dropped further on the left than on the right.
        QVERIFY(f.surface(f.waveX - 95, 0, h) - crest > f.surface(f.waveX + 95, 0, h) - crest);
    }

    void theRiderFallsLandsAndRides() {
        const double w = kSize.width();
        QVERIFY(!seaRider(kSize, 0, 0, 0, std::nullopt).drawn);
        QVERIFY(!seaRider(kSize, 0.9, 0.9, 0, std::nullopt).drawn);
        // Falling onto the spot where the wave will carry him.
        const SeaRider falling = seaRider(kSize, 1.5, 1.5, 0, std::nullopt);
        QVERIFY(falling.drawn);
        QCOMPARE(falling.x, w / 2);
        // Smaller y is higher up: at 1.5 s he must still be above his place at 2.5 s.
        QVERIFY(falling.y < seaRider(kSize, 2.5, 2.5, 0, std::nullopt).y);
        QVERIFY(!falling.splash);
        // Touching down at 2.8 exactly, then the 9-point dip and the splash.
        const SeaRider justBefore = seaRider(kSize, 2.8 - 1e-6, 2.8 - 1e-6, 0, std::nullopt);
        const SeaRider landed = seaRider(kSize, 2.8, 2.8, 0, std::nullopt);
        const double surface = landed.frame.surface(w / 2, 2.8, kSize.height());
        QVERIFY(std::abs(justBefore.y - surface) < 0.01);
        QCOMPARE(landed.y, surface);
        // splash holds the seconds since touchdown, so an engaged zero differs from no splash at
        // all. At 3.0 it reads 3.0 − 2.8 = 0.2, and by 3.6 it is empty again.
        QCOMPARE(landed.splash, std::optional<double>(0));
        const SeaRider dip = seaRider(kSize, 3.0, 3.0, 0, std::nullopt);
        QVERIFY(std::abs(dip.y - dip.frame.surface(w / 2, 3.0, kSize.height()) - 9) < 1e-9);
        QVERIFY(std::abs(*dip.splash - 0.2) < 1e-9);
        QVERIFY(!seaRider(kSize, 3.6, 3.6, 0, std::nullopt).splash);
        QVERIFY(std::abs(seaRider(kSize, 9, 9, 0, std::nullopt).tilt) <= 0.38);
    }

    void theRideLeavesToTheLeftWithTheWave_data() {
        QTest::addColumn<double>("ride");
        QTest::newRow("3 s") << 3.0;
        // Far beyond the first row, yet with the same expected x: the rider stops at −260 instead
        // of drifting on.
        QTest::newRow("long after") << 10.0;
    }
    void theRideLeavesToTheLeftWithTheWave() {
        QFETCH(double, ride);
        const SeaRider r = seaRider(kSize, ride + 9, ride + 9, 0, ride);
        QCOMPARE(r.x, -260.0);
        // The wave keeps its 135 points to the right of the rider and sways by up to 45. For ride
        // = 3 the sine of 10.8 is about −0.981, which puts the wave near −169.1.
        QCOMPARE(r.frame.waveX, -260 + 135 + 45 * std::sin(3.6 * ride));
        QCOMPARE(r.frame.waveA, 135.0);
        QVERIFY(r.wake);
    }

    void aNegativeRideStandsStillWithoutAWake() {
        // Half a second before the ride begins, the rider still stands in the middle and the wave
        // keeps its resting height of 115.
        const SeaRider r = seaRider(kSize, 9, 9, 0, -0.5);
        QCOMPARE(r.x, kSize.width() / 2);
        QCOMPARE(r.frame.waveA, 115.0);
        QVERIFY(!r.wake);
        // The wake needs strictly more than 0.25 s of riding, so the limit itself is still without
        // one.
        QVERIFY(!seaRider(kSize, 9, 9, 0, 0.25).wake);
        QVERIFY(seaRider(kSize, 9, 9, 0, 0.26).wake);
    }

    void recedingFadesTheRiderAndTheSea() {
        // The rider fades faster than the sea recedes: 0.25 enters the curve as 0.35, leaving an
        // alpha of 1 − 0.28175 = 0.71825.
        QVERIFY(std::abs(seaRider(kSize, 9, 9, 0.25, std::nullopt).alpha - (1 - ease(0.35))) < 1e-12);
        QVERIFY(!seaRider(kSize, 9, 9, 1, std::nullopt).drawn);
        QVERIFY(!paintsAnything(sea(QSizeF(320, 200), 9, 9, 1, std::nullopt, true)));
        // Before it flows in, nothing at all.
        QVERIFY(!paintsAnything(sea(QSizeF(320, 200), 0, 0, 0, std::nullopt, true)));
    }

    // The sea view repaints only the band a frame paints.
    void everythingPaintedLiesInsideTheBounds_data() {
        QTest::addColumn<double>("tau");
        QTest::addColumn<double>("recede");
        QTest::addColumn<std::optional<double>>("ride");
        QTest::addColumn<bool>("rider");
        // Whether the frame paints only a band along the bottom.
        QTest::addColumn<bool>("band");
        // A typed empty optional, because the data row must stream exactly the column's type; a
        // bare std::nullopt has a type of its own.
        const std::optional<double> none;
        QTest::newRow("flowing in") << 1.0 << 0.0 << none << true << false;
        QTest::newRow("falling") << 2.2 << 0.0 << none << true << false;
        QTest::newRow("landing splash") << 3.0 << 0.0 << none << true << true;
        QTest::newRow("waiting") << 7.3 << 0.0 << none << true << true;
        QTest::newRow("riding off") << 9.6 << 0.0 << std::optional<double>(0.6) << true << true;
        QTest::newRow("riding up the crest") << 10.5 << 0.0 << std::optional<double>(1.5) << true << false;
        QTest::newRow("receding") << 9.0 << 0.4 << none << false << true;
        QTest::newRow("reduced motion") << 3.8 << 0.0 << none << true << true;
    }
    void everythingPaintedLiesInsideTheBounds() {
        QFETCH(double, tau);
        QFETCH(double, recede);
        QFETCH(std::optional<double>, ride);
        QFETCH(bool, rider);
        QFETCH(bool, band);
        const QSizeF size(1280, 800);
        const QImage image = sea(size, tau, tau, recede, ride, rider);
        const QRectF box = seaBounds(size, tau, tau, recede, ride, rider);
        QVERIFY(paintsAnything(image));
        QVERIFY(!paintsOutside(image, box));
        // The limit is 480 of 800 points. Rows with band set to false are not checked for the
        // opposite; their box may have any height.
        if (band)
            QVERIFY2(box.height() < 0.6 * size.height(), qPrintable(QString::number(box.height())));
    }

    void stageModesCompareByCaseAndPayload() {
        QCOMPARE(StageMode::sea(), StageMode::sea());
        QCOMPARE(StageMode::away(1, true), StageMode::away(1, true));
        QVERIFY(!(StageMode::away(1, true) == StageMode::away(1, false)));
        // Both carry the same number, so only the case can tell them apart; the neighbouring lines
        // vary the payload within one case.
        QVERIFY(!(StageMode::seaRide(1) == StageMode::streetRide(1)));
        QVERIFY(!(StageMode::back(1) == StageMode::back(2)));
    }
};

QTEST_MAIN(TestOpeningStage)
#include "tst_opening_stage.moc"
