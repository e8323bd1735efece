/*
 * Pins the timing, path and drawing of a street animation against worked-out numbers. StreetGeo
 * turns a screen size into key times and places; streetPose turns a size, a kind and the seconds
 * since the start into one pose; drawStreet paints that moment and streetBounds gives the area it
 * may touch. Poses are computed afresh from their arguments, so the tests can ask for moments in
 * any order. Most checks sit on the edges of time windows, where an off-by-one comparison would
 * show first.
 */
#include "scenes/OpeningStage.h"
#include "scenes/StreetScene.h"

#include "TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>

namespace {

const QSizeF kStrip(960, 600);

// The default tolerance suits expected values written with four decimals, whose rounding error is
// at most 0.00005.
bool near(double a, double b, double tolerance = 1e-4) {
    return std::abs(a - b) <= tolerance;
}

} // namespace

class TestStreetScene : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void timingOnTwoScreens_data() {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<double>("throwStart");
        QTest::addColumn<double>("exitTime");
        // Both exit times put the board 170 points past the right edge. With the 171 points of
        // push-off ending at 1.5 s and 380 points a second after it, 756 + 171 + 380 × (3.4868 −
        // 1.5) ≈ 1682 = 1512 + 170.
        QTest::newRow("1512 × 982") << 1512.0 << 982.0 << 1.3569 << 3.4868;
        QTest::newRow("960 wide") << 960.0 << 600.0 << 1.2031 << 2.7605;
    }
    void timingOnTwoScreens() {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(double, throwStart);
        QFETCH(double, exitTime);
        const StreetGeo g{w, h};
        QVERIFY2(near(g.throwStart(), throwStart), qPrintable(QString::number(g.throwStart(), 'f', 6)));
        QVERIFY2(near(g.exitTime(), exitTime), qPrintable(QString::number(g.exitTime(), 'f', 6)));
        // The release follows the start of the throw by 0.36 s and the flight takes another 0.9 s.
        // On the 960 screen that gives 1.2031, 1.5631 and 2.4631.
        QVERIFY(near(g.release(), throwStart + 0.36));
        QVERIFY(near(g.auraSettle(), throwStart + 0.36 + 0.9));
        QCOMPARE(g.streetTop(), h - 330);
    }

    void whereTheAuraFliesOnALargeScreen() {
        const StreetGeo g{1512, 982};
        // The expected x has two decimals, hence the wider tolerance. The aura comes to rest 230
        // points to the left of the release and 2 points lower.
        QVERIFY(near(g.releasePoint().x(), 936.44, 0.005));
        QCOMPARE(g.releasePoint().y(), 790.0);
        QVERIFY(near(g.auraRest().x(), 706.44, 0.005));
        QCOMPARE(g.auraRest().y(), 792.0);
    }

    void theBisectionAtItsEnds() {
        const StreetGeo g{960, 600};
        // A place beyond the reach of 30 seconds gives the upper end of the search, 30, and not a
        // time outside it.
        QCOMPARE(g.awayTime(g.awayX(30) + 1), 30.0);
        // The board stands at the middle until 0.6 s, so many times share that x; the answer must
        // be the last of them, the start of the push.
        QVERIFY(near(g.awayTime(g.w / 2), 0.6, 1e-9));
        // There and back: the time found for x = 800 must lead to 800 again.
        QVERIFY(near(g.awayX(g.awayTime(800)), 800, 1e-6));
        // Uniform acceleration to full speed at the end of the push-off.
        QVERIFY(near(g.awayX(1.5), 480 + 171, 1e-9));
    }

    void theTurnAndTheFall() {
        const StreetGeo g{kStrip.width(), kStrip.height()};
        const StreetPose start = streetPose(kStrip, StreetKind::away(true), 0, 0, false);
        QCOMPARE(start.y, SeaFrame::hoverY(kStrip.width(), kStrip.height()));
        QCOMPARE(start.flip, 1.0);
        QCOMPARE(start.facing, -1.0);
        QCOMPARE(start.wheels, 0.0);
        // Halfway through the turn the board is edge on: drawn at 0.04, not 0.
        const StreetPose edge = streetPose(kStrip, StreetKind::away(true), 0.3, 0, false);
        // The turn lasts 0.6 s, so 0.3 is its middle, where the flip passes through zero from 1 to
        // −1.
        QVERIFY(std::abs(edge.flip) < 0.04);
        QCOMPARE(edge.heldFlip(), 0.04);
        // The held flip keeps its sign and is at least 0.04 in size: −0.01 becomes −0.04, while
        // −0.5 is large enough to pass unchanged.
        StreetPose negative;
        negative.flip = -0.01;
        QCOMPARE(negative.heldFlip(), -0.04);
        negative.flip = -0.5;
        QCOMPARE(negative.heldFlip(), -0.5);
        const StreetPose down = streetPose(kStrip, StreetKind::away(true), 0.6, 0, false);
        QCOMPARE(down.y, g.boardY());
        QCOMPARE(down.flip, -1.0);
        QCOMPARE(down.facing, 1.0);
        QCOMPARE(down.wheels, 1.0);
        // Asked on the street he starts 70 points up, on wheels.
        const StreetPose street = streetPose(kStrip, StreetKind::away(false), 0, 0, false);
        QCOMPARE(street.y, g.boardY() - 70);
        QCOMPARE(street.wheels, 1.0);
    }

    void dustWindows_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("s");
        QTest::addColumn<bool>("dust");
        // The table carries the kind as a number, which the test turns back into a StreetKind. The
        // windows include their start and exclude their end: 0.6 to 1.1 for away, 0.25 to 0.75 for
        // ride.
        const int away = 0, ride = 1, back = 2;
        QTest::newRow("away before the push") << away << 0.59 << false;
        QTest::newRow("away at 0.6") << away << 0.6 << true;
        QTest::newRow("away at 1.09") << away << 1.09 << true;
        QTest::newRow("away at 1.1") << away << 1.1 << false;
        QTest::newRow("ride before 0.25") << ride << 0.24 << false;
        QTest::newRow("ride at 0.25") << ride << 0.25 << true;
        QTest::newRow("ride at 0.74") << ride << 0.74 << true;
        QTest::newRow("ride at 0.75") << ride << 0.75 << false;
        // The same 0.6 that raises dust when leaving raises none when coming back.
        QTest::newRow("back rolling in") << back << 0.6 << false;
    }
    void dustWindows() {
        QFETCH(int, kind);
        QFETCH(double, s);
        QFETCH(bool, dust);
        const StreetKind k = kind == 0   ? StreetKind::away(true)
                             : kind == 1 ? StreetKind::ride()
                                         : StreetKind::back();
        // Only the presence of dust is compared, not its age.
        QCOMPARE(bool(streetPose(kStrip, k, s, 0, false).dustAge(s)), dust);
    }

    void theThrowAndTheOrbInFlight() {
        const StreetGeo g{kStrip.width(), kStrip.height()};
        const double start = g.throwStart();
        // The throw has a progress value from its start up to, but not including, 0.6 s later.
        // Outside that window the value is absent, which differs from a progress of 0.
        QCOMPARE(streetPose(kStrip, StreetKind::away(true), start, 0, false).throwK,
                 std::optional<double>(0));
        QVERIFY(!streetPose(kStrip, StreetKind::away(true), start - 0.001, 0, false).throwK);
        QVERIFY(!streetPose(kStrip, StreetKind::away(true), start + 0.6, 0, false).throwK);
        // One millisecond before the end the progress is about 0.599 / 0.6 = 0.998.
        QVERIFY(*streetPose(kStrip, StreetKind::away(true), start + 0.599, 0, false).throwK > 0.99);

        // The orb appears at the release, not at the start of the throw 0.36 s earlier.
        QVERIFY(!streetPose(kStrip, StreetKind::away(true), g.release() - 0.001, 0, false).auraAt);
        const StreetPose leaving = streetPose(kStrip, StreetKind::away(true), g.release(), 0, false);
        QCOMPARE(*leaving.auraAt, g.releasePoint());
        QCOMPARE(leaving.auraRadius, 8.0);
        // Half way: 70 points above the straight line, at the top of its arc.
        const StreetPose top = streetPose(kStrip, StreetKind::away(true), g.release() + 0.45, 0, false);
        const QPointF middle = (g.releasePoint() + g.auraRest()) / 2;
        QVERIFY(near(top.auraAt->x(), middle.x(), 1e-6));
        QVERIFY(near(top.auraAt->y(), middle.y() - 70, 1e-6));
        // Three seconds is far beyond the 0.9 s flight: the orb must stay at its rest with its
        // full radius of 34, grown from 8, and not fly on.
        const StreetPose landed = streetPose(kStrip, StreetKind::away(true), g.release() + 3, 0, false);
        QVERIFY(near(landed.auraAt->x(), g.auraRest().x(), 1e-9));
        QVERIFY(near(landed.auraAt->y(), g.auraRest().y(), 1e-9));
        QCOMPARE(landed.auraRadius, 34.0);
        // With the last argument true the orb is gone even at a time when it would be at rest; the
        // back kind has none at all.
        QVERIFY(!streetPose(kStrip, StreetKind::away(true), g.release() + 3, 0, true).auraAt);
        QVERIFY(!streetPose(kStrip, StreetKind::back(), 3, 0, false).auraAt);
    }

    void theOllieAfterAnAuraClick() {
        const StreetGeo g{kStrip.width(), kStrip.height()};
        const StreetPose entering = streetPose(kStrip, StreetKind::back(), 0, 0, false);
        // He comes in from 170 points beyond the right edge, the same distance at which the ride
        // away ends.
        QCOMPARE(entering.x, kStrip.width() + 170);
        QCOMPARE(entering.kick, std::optional<double>(0));
        QVERIFY(!streetPose(kStrip, StreetKind::back(), 0.9, 0, false).kick);
        // The pose takes two clocks: 1.75 is the time within the scene and t drives the gentle
        // bobbing. Only y depends on t here. For t = 0.4 the offset is −70 + 3 × sin(0.8) ≈
        // −67.85; x stays at the middle.
        for (const double t : {0.0, 0.4, 2.0}) {
            const StreetPose top = streetPose(kStrip, StreetKind::back(), 1.75, t, false);
            QCOMPARE(top.x, kStrip.width() / 2);
            QVERIFY(near(top.y, g.boardY() - 70 + 3 * std::sin(2 * t), 1e-9));
            QCOMPARE(top.facing, -1.0);
        }
    }

    void theShadowThinsAsTheBoardRises() {
        const StreetGeo g{kStrip.width(), kStrip.height()};
        StreetPose p;
        p.y = g.boardY();
        QCOMPARE(p.shadowOpacity(g), 0.16);
        QCOMPARE(p.shadowWidth(g), 170.0);
        // At 220 points up the shadow has faded out and shrunk to 102, which is 60 % of 170.
        // Higher still, at 400, the opacity holds at 0 and does not turn negative.
        p.y = g.boardY() - 220;
        QCOMPARE(p.shadowOpacity(g), 0.0);
        QVERIFY(near(p.shadowWidth(g), 102, 1e-9));
        p.y = g.boardY() - 400;
        QCOMPARE(p.shadowOpacity(g), 0.0);
    }

    void everythingPaintedLiesInsideTheBounds_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("s");
        // The moments are taken from the geometry where they depend on the screen width, so each
        // row stays inside the phase it is named after.
        const StreetGeo g{kStrip.width(), kStrip.height()};
        QTest::newRow("turning") << 0 << 0.2;
        QTest::newRow("pushing with dust") << 0 << 0.8;
        QTest::newRow("throwing") << 0 << g.throwStart() + 0.15;
        QTest::newRow("orb in flight") << 0 << g.release() + 0.35;
        QTest::newRow("orb at rest") << 0 << g.auraSettle() + 0.2;
        QTest::newRow("rolling back") << 2 << 0.8;
        QTest::newRow("ollie") << 2 << 1.6;
        QTest::newRow("riding off") << 1 << 0.5;
    }
    void everythingPaintedLiesInsideTheBounds() {
        QFETCH(int, kind);
        QFETCH(double, s);
        const StreetKind k = kind == 0   ? StreetKind::away(true)
                             : kind == 1 ? StreetKind::ride()
                                         : StreetKind::back();
        QImage image(kStrip.toSize(), QImage::Format_ARGB32_Premultiplied);
        // Starting from full transparency, a pixel with any alpha at all was painted by the scene.
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            // The two calls take their times in different order: drawStreet has the running clock
            // before the kind and the scene time after it, streetBounds has the scene time first
            // and the clock last. All are doubles, so a swap would compile. The clock runs 9
            // seconds ahead to keep the two apart.
            drawStreet(p, kStrip, s + 9, k, s, false);
        }
        // Rounded outwards and widened by one pixel, to leave room for smoothed edges.
        const QRect box = streetBounds(kStrip, k, s, s + 9, false).toAlignedRect().adjusted(-1, -1, 1, 1);
        int inside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0) {
                    // The first stray pixel ends the row and its coordinates are printed.
                    QVERIFY2(box.contains(x, y), qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
                    ++inside;
                }
        // Without this an empty picture would pass, having no pixel outside the box.
        QVERIFY(inside > 0);
    }
};

QTEST_MAIN(TestStreetScene)
#include "tst_street_scene.moc"
