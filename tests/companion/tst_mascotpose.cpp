/*
 * Checks the numbers in a MascotPose as functions of time and action, without drawing anything.
 * Idle and walking poses come from MascotPose::at, acts from MascotPose::scene, and the riding
 * poses from functions of their own, while toss and sideFlip are also called directly on a pose to
 * test single moments of a trick. Time turns into a phase within a repeating cycle, the phase into
 * a trick's progress u from 0 to 1, and u into arms, bag, hop and turn. The expected values are
 * written out as formulas or taken from the named arm positions, and are compared with an absolute
 * tolerance wherever they are computed.
 */
#include "companion/MascotPose.h"

#include <QTest>
#include <cmath>
#include <numbers>

// Needed for the column of acts in sceneActs_data, whose values travel in a QVariant.
Q_DECLARE_METATYPE(SceneAct)

namespace {

constexpr double pi = std::numbers::pi;
using Kind = BagState::Kind;

// The tolerance is absolute because many expected values are 0, where the relative comparison
// QCOMPARE uses for doubles rejects even a rounding error of 1e-17. A NaN on either side fails,
// since no comparison with it is true.
bool near(double a, double b, double eps = 1e-9) {
    return std::abs(a - b) <= eps;
}
bool near(QPointF a, QPointF b, double eps = 1e-9) {
    return near(a.x(), b.x(), eps) && near(a.y(), b.y(), eps);
}

// Every trick zeroes the tilt and the bag's swing, which the idle sway never
// does at the times used here.
bool playsTrick(const MascotPose& p) {
    // Comparing exactly with 0 works because a trick assigns the zeros and does not compute them.
    return p.tilt == 0 && p.bagSwing == 0;
}

} // namespace

class TestMascotPose : public QObject {
    Q_OBJECT

private slots:
    void idleCycle_data() {
        QTest::addColumn<double>("t");
        QTest::addColumn<bool>("walking");
        QTest::addColumn<int>("bag");
        QTest::addColumn<bool>("trick");

        // The bag's kind goes through the tables as an int, so the enum needs no declaration as a
        // metatype and a failed comparison prints a number.
        const int l = int(Kind::left), r = int(Kind::right), f = int(Kind::flying);
        // Times below zero must neither wrap nor lose their sign. Wrapped by 22, -17.5 would
        // become 4.5, inside the first toss, and -4.6 would become 17.4, inside the side flip;
        // without their signs both would also fall in a trick.
        QTest::newRow("negative time is phase 0") << -3.0 << false << l << false;
        QTest::newRow("negative time in a trick's window") << -17.5 << false << l << false;
        QTest::newRow("negative time 4.6 before zero") << -4.6 << false << l << false;
        QTest::newRow("just before the first toss") << 3.99 << false << l << false;
        // The first toss runs from 4.0 for 2.4, and the bag leaves the hand at u = 0.15, so at
        // 4.36. At 4.0 the trick has begun with the bag still held, and at 5.14 u is 1.14 / 2.4 =
        // 0.475, halfway through the flight.
        QTest::newRow("first toss starts, bag still held") << 4.0 << false << l << true;
        QTest::newRow("first toss in the air") << 5.14 << false << f << true;
        QTest::newRow("first toss caught") << 6.39 << false << r << true;
        QTest::newRow("first toss over") << 6.4 << false << r << false;
        QTest::newRow("bag in the right hand") << 11.99 << false << r << false;
        QTest::newRow("second toss starts, bag still right") << 12.0 << false << r << true;
        QTest::newRow("second toss in the air") << 13.0 << false << f << true;
        QTest::newRow("second toss over") << 13.81 << false << l << false;
        QTest::newRow("side flip starts") << 17.0 << false << l << true;
        QTest::newRow("side flip in the air") << 18.0 << false << f << true;
        QTest::newRow("side flip over") << 19.2 << false << l << false;
        QTest::newRow("end of the cycle") << 21.9 << false << l << false;
        QTest::newRow("next cycle") << 22.0 << false << l << false;
        // One cycle earlier this is 4.4, or u = 0.17, just after the release.
        QTest::newRow("next cycle's first toss") << 26.4 << false << f << true;
        // Walking suppresses the tricks but not the change of hands: the bag is in the left hand
        // during the first toss and in the right one between the two tosses. The row at -8.0 has
        // to give left, as dropping the sign would give right.
        QTest::newRow("walking in the first toss") << 5.14 << true << l << false;
        QTest::newRow("walking with the bag right") << 8.0 << true << r << false;
        QTest::newRow("walking in the side flip") << 18.0 << true << l << false;
        QTest::newRow("walking at a negative time") << -8.0 << true << l << false;
    }

    void idleCycle() {
        QFETCH(double, t);
        QFETCH(bool, walking);
        QFETCH(int, bag);
        QFETCH(bool, trick);

        const MascotPose p = MascotPose::at(t, walking);
        QCOMPARE(int(p.bag.kind), bag);
        // A walking figure only bobs: its height follows |sin| and so is never positive, and the
        // hop and both turns stay 0. The trick column is not read in this branch.
        if (walking) {
            QCOMPARE(p.hop, 0.0);
            QCOMPARE(p.roll, 0.0);
            QCOMPARE(p.spin, 0.0);
            QVERIFY(near(p.bob, -4 * std::abs(std::sin(9 * t))));
            QCOMPARE(p.look, QPointF(-1.6, 0));
        } else {
            QCOMPARE(playsTrick(p), trick);
            if (!trick) {
                // The sway and breathing follow t itself, even below zero.
                QVERIFY(near(p.bob, 1.5 * std::sin(2 * t)));
                QVERIFY(near(p.ribbon, 3 * std::sin(2.3 * t)));
                QCOMPARE(p.hop, 0.0);
            }
        }
        QVERIFY(p.shadow);
        QVERIFY(p.showArmR);
        QVERIFY(!p.cord);
    }

    void cycleRepeats_data() {
        QTest::addColumn<double>("t");
        for (double t : {0.0, 2.0, 4.3, 5.14, 5.9, 9.0, 12.7, 13.3, 17.8, 18.6, 20.0})
            QTest::newRow(qPrintable(QString::number(t))) << t;
    }

    void cycleRepeats() {
        QFETCH(double, t);
        const MascotPose a = MascotPose::at(t, false);
        const MascotPose b = MascotPose::at(t + MascotPose::cycle, false);
        QCOMPARE(int(a.bag.kind), int(b.bag.kind));
        // Adding 22 to t and taking it off again costs a few bits, so the repeated values are
        // compared to 1e-6 and not to the default 1e-9.
        QVERIFY(near(a.bag.point, b.bag.point, 1e-6));
        QVERIFY(near(a.bag.angle, b.bag.angle, 1e-6));
        QVERIFY(near(a.hop, b.hop, 1e-6));
        QVERIFY(near(a.spin, b.spin, 1e-6));
        QVERIFY(near(a.roll, b.roll, 1e-6));
        QCOMPARE(playsTrick(a), playsTrick(b));
        if (!playsTrick(a))
            QVERIFY(!near(a.ribbon, b.ribbon, 1e-3)); // a term of t itself
    }

    void firstTossApex() {
        // At u = 0.475 the bag is halfway: 80 units above the line between
        // the raised hands (y = 61), half-turned, the eyes looking up.
        MascotPose direct;
        // The flight lasts from u = 0.15 to 0.8, so 0.475 is its middle, and 61 - 80 = -19 is the
        // height of the bag. The second pose reaches the same u through the idle cycle, 4 + 0.475
        // * 2.4 = 5.14, which ties the toss to its place in time.
        direct.toss(0.475, true, 80, true);
        const MascotPose idle = MascotPose::at(4 + 0.475 * 2.4, false);
        for (const MascotPose& p : {direct, idle}) {
            QCOMPARE(int(p.bag.kind), int(Kind::flying));
            QVERIFY(near(p.bag.point, QPointF(70, -19), 1e-6));
            QVERIFY(near(p.bag.angle, pi, 1e-6));
            QVERIFY(near(p.look, QPointF((70 - 75) / 22.0, -2.2), 1e-6));
            QVERIFY(p.hop > 15); // mid-spin hop
            // The body's turn is eased as v * v * (3 - 2 * v) of a full circle, with v = 0.51
            // here: 0.2601 * 1.98 = 0.515, just over half a turn.
            QVERIFY(near(p.spin, 2 * pi * 0.51 * 0.51 * (3 - 1.02), 1e-6));
            // In mid-flight both arms are down: the thrower has finished and the catcher has not
            // yet reached up.
            QCOMPARE(p.armL, MascotPose::restL);
            QCOMPARE(p.armR, MascotPose::restR);
        }
    }

    void tossSteps_data() {
        QTest::addColumn<double>("u");
        QTest::addColumn<bool>("fromLeft");
        QTest::addColumn<QPointF>("armL");
        QTest::addColumn<QPointF>("armR");
        QTest::addColumn<int>("bag");
        QTest::addColumn<double>("hop");

        const int l = int(Kind::left), r = int(Kind::right), f = int(Kind::flying);
        // The rows walk through a toss in order: dip at 0.08, release at 0.15, catch at 0.8, rest
        // at 1.0. The boundary values belong to the later step, so the bag already flies at 0.15
        // and is already held at 0.8.
        QTest::newRow("dipped before the throw")
            << 0.08 << true << MascotPose::dipL << MascotPose::restR << l << 0.0;
        QTest::newRow("raised at release")
            << 0.15 << true << MascotPose::raisedL << MascotPose::restR << f << 0.0;
        QTest::newRow("catcher raised")
            << 0.8 << true << MascotPose::restL << MascotPose::raisedR << r << 0.0;
        QTest::newRow("caught and rested")
            << 1.0 << true << MascotPose::restL << MascotPose::restR << r << 0.0;
        QTest::newRow("low toss from the right, dipped")
            << 0.08 << false << MascotPose::restL << MascotPose::dipR << r << 0.0;
        QTest::newRow("low toss at the top of its hop")
            << 0.45 << false << MascotPose::restL << MascotPose::restR << f << 12.0;
        QTest::newRow("low toss caught left")
            << 0.8 << false << MascotPose::raisedL << MascotPose::restR << l << 0.0;
    }

    void tossSteps() {
        QFETCH(double, u);
        QFETCH(bool, fromLeft);
        QFETCH(QPointF, armL);
        QFETCH(QPointF, armR);
        QFETCH(int, bag);
        QFETCH(double, hop);

        // Starting from a swaying idle pose, whose tilt and bag swing are not 0, shows that toss()
        // clears them itself and does not merely leave the defaults alone.
        MascotPose p = MascotPose::at(1.0, false);
        p.toss(u, fromLeft, fromLeft ? 80 : 52, fromLeft);
        QVERIFY2(near(p.armL, armL, 1e-9), qPrintable(QString("%1,%2").arg(p.armL.x()).arg(p.armL.y())));
        QVERIFY2(near(p.armR, armR, 1e-9), qPrintable(QString("%1,%2").arg(p.armR.x()).arg(p.armR.y())));
        QCOMPARE(int(p.bag.kind), bag);
        QVERIFY2(near(p.hop, hop, 1e-9), qPrintable(QString::number(p.hop)));
        QCOMPARE(p.tilt, 0.0);
        QCOMPARE(p.bagSwing, 0.0);
        if (!fromLeft)
            QCOMPARE(p.spin, 0.0);
    }

    void lowTossTurnsBack() {
        MascotPose p;
        p.toss(0.475, false, 52, false);
        QCOMPARE(int(p.bag.kind), int(Kind::flying));
        QVERIFY(near(p.bag.point, QPointF(70, 61 - 52), 1e-9));
        // A throw from the right turns the bag the other way, so halfway through it stands at -pi
        // where the throw from the left has pi.
        QVERIFY(near(p.bag.angle, -pi, 1e-9));
    }

    void sideFlip_data() {
        QTest::addColumn<double>("u");
        QTest::addColumn<int>("bag");
        QTest::addColumn<QPointF>("bagAt");
        QTest::addColumn<bool>("rolling");

        const int l = int(Kind::left), f = int(Kind::flying);
        // The bag goes straight up from the left hand at x = 15 and comes back to the same hand,
        // 78 units high at its top. The body starts to roll only after the throw, so the row at
        // 0.15 has a flying bag but no roll.
        QTest::newRow("before the throw") << 0.1 << l << QPointF() << false;
        QTest::newRow("thrown") << 0.15 << f << QPointF(15, 61) << false;
        QTest::newRow("bag at its top") << 0.475 << f << QPointF(15, 61 - 78) << true;
        QTest::newRow("caught") << 0.8 << l << QPointF() << false;
    }

    void sideFlip() {
        QFETCH(double, u);
        QFETCH(int, bag);
        QFETCH(QPointF, bagAt);
        QFETCH(bool, rolling);

        MascotPose p = MascotPose::at(1.0, false);
        p.sideFlip(u);
        QCOMPARE(int(p.bag.kind), bag);
        if (bag == int(Kind::flying)) {
            QVERIFY(near(p.bag.point, bagAt, 1e-9));
            // The bag stays far to the left, so the eyes are expected at the same sideways limit
            // throughout the flight.
            QCOMPARE(p.look.x(), -2.2);
        }
        QCOMPARE(p.roll > 0 && p.hop > 0, rolling);
        QCOMPARE(p.tilt, 0.0);
        // Of the rows above, 0.475 is the one in this range. Arm positions are offsets with y
        // pointing down, so a negative y means a hand above its shoulder.
        if (u > 0.3 && u < 0.62) { // both arms spread at the top of the flip
            QVERIFY(p.armL.y() < 0);
            QVERIFY(p.armR.y() < 0);
        }
    }

    void sceneNoneIsIdle_data() {
        QTest::addColumn<double>("t");
        for (double t : {-2.0, 0.0, 1.3, 5.14, 8.0, 12.9, 18.2, 25.7})
            QTest::newRow(qPrintable(QString::number(t))) << t;
    }

    void sceneNoneIsIdle() {
        QFETCH(double, t);
        QVERIFY(MascotPose::scene(SceneAct::none(), t) == MascotPose::at(t, false));
        // The walking pose must differ at the same time, otherwise an equality operator that
        // accepts everything would pass the line above.
        QVERIFY(!(MascotPose::scene(SceneAct::none(), t) == MascotPose::at(t, true)));
    }

    void sceneActs_data() {
        QTest::addColumn<SceneAct>("act");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("hop");
        QTest::addColumn<double>("tilt");
        QTest::addColumn<QPointF>("armR");
        QTest::addColumn<bool>("hasCord");
        QTest::addColumn<QPointF>("cord");
        QTest::addColumn<bool>("shadow");

        const double run = std::sin(15 * 0.1);
        // The right arm at rest is the offset (13, 27), and running swings it about the shoulder:
        // here it is rotated by 0.825 * sin(1.5), about 0.82 radians. The tilt is 0.09 + 0.03 *
        // 0.9975, about 0.12.
        QTest::newRow("run right") << SceneAct::run(1) << 0.1 << 0.0 << 0.09 + 0.03 * run
                                   << QPointF(13 * std::cos(0.825 * run) - 27 * std::sin(0.825 * run),
                                              13 * std::sin(0.825 * run) + 27 * std::cos(0.825 * run))
                                   << false << QPointF() << true;
        // The tilts of the three jumps fit direction * 0.06 * (1 - progress): -0.03 at 0.5 to the
        // left, -0.03 at 1.5 and 0.09 at -0.5 to the right. Progress outside 0 to 1 is therefore
        // not clamped for the tilt, while the hop is 0 and the arm rests.
        QTest::newRow("jump at its top") << SceneAct::jump(0.5, -1) << 3.0 << 40.0 << -0.03
                                         << QPointF(26, -12) << false << QPointF() << true;
        QTest::newRow("jump past the end: no hop, tilt unclamped")
            << SceneAct::jump(1.5, 1) << 3.0 << 0.0 << -0.03 << MascotPose::restR << false << QPointF()
            << true;
        QTest::newRow("jump before the start") << SceneAct::jump(-0.5, 1) << 3.0 << 0.0 << 0.09
                                               << MascotPose::restR << false << QPointF() << true;
        QTest::newRow("ride") << SceneAct::ride(0) << 0.0 << 0.0 << 0.0
                              << QPointF(
                                     24 * std::cos(0.15 * std::sin(1.0)) - 6 * std::sin(0.15 * std::sin(1.0)),
                                     24 * std::sin(0.15 * std::sin(1.0)) + 6 * std::cos(0.15 * std::sin(1.0)))
                              << false << QPointF() << false;
        // The hand stays on the cord while it pulls: offset and cord differ by the same (108, 84)
        // in both places, as 116 - 8 and 16 + 68, then 116 - 8 and 28 + 56. The reach ends at
        // 0.35, and the pull of 12 units ends at 0.6.
        QTest::newRow("cord: reaching") << SceneAct::pullCord(0) << 1.0 << 0.0 << 0.0 << MascotPose::restR
                                        << true << QPointF(116, 16) << true;
        QTest::newRow("cord: hand at the cord") << SceneAct::pullCord(0.35) << 1.0 << 0.0 << 0.0
                                                << QPointF(8, -68) << true << QPointF(116, 16) << true;
        // A hair before 0.6 the pull is still in force, and at 0.6 the release takes over. Both
        // rows expect the same points, so the hand and the cord must not jump between the two
        // steps.
        QTest::newRow("cord: pulled down") << SceneAct::pullCord(0.6 - 1e-12) << 1.0 << 0.0 << 0.0
                                           << QPointF(8, -56) << true << QPointF(116, 28) << true;
        QTest::newRow("cord: let go") << SceneAct::pullCord(0.6) << 1.0 << 0.0 << 0.0 << QPointF(8, -56)
                                      << true << QPointF(116, 28) << true;
        QTest::newRow("cord: sprung back") << SceneAct::pullCord(1) << 1.0 << 0.0 << 0.0 << MascotPose::restR
                                           << true << QPointF(116, 16) << true;
    }

    void sceneActs() {
        QFETCH(SceneAct, act);
        QFETCH(double, t);
        QFETCH(double, hop);
        QFETCH(double, tilt);
        QFETCH(QPointF, armR);
        QFETCH(bool, hasCord);
        QFETCH(QPointF, cord);
        QFETCH(bool, shadow);

        const MascotPose p = MascotPose::scene(act, t);
        QVERIFY2(near(p.hop, hop), qPrintable(QString::number(p.hop)));
        QVERIFY2(near(p.tilt, tilt), qPrintable(QString::number(p.tilt)));
        QVERIFY2(near(p.armR, armR, 1e-6), qPrintable(QString("%1,%2").arg(p.armR.x()).arg(p.armR.y())));
        // The cord is optional and may be read only when present, so this check has to come before
        // the dereference below.
        QCOMPARE(bool(p.cord), hasCord);
        if (hasCord)
            QVERIFY(near(*p.cord, cord, 1e-6));
        QCOMPARE(p.shadow, shadow);
        QCOMPARE(int(p.bag.kind), int(Kind::left));
        QVERIFY(p.showArmR);
        QCOMPARE(p.spin, 0.0);
        QCOMPARE(p.roll, 0.0);
        QCOMPARE(p.dropL, 0.0);
        QCOMPARE(p.dropR, 0.0);
    }

    void sceneActEquality() {
        QVERIFY(SceneAct::run(0.5) == SceneAct::run(0.5));
        QVERIFY(!(SceneAct::run(0.5) == SceneAct::run(-0.5)));
        // The same number under different acts must not be equal, so the comparison has to include
        // the kind of act.
        QVERIFY(!(SceneAct::run(0.5) == SceneAct::ride(0.5)));
        QVERIFY(SceneAct::jump(0.2, 1) == SceneAct::jump(0.2, 1));
        QVERIFY(!(SceneAct::jump(0.2, 1) == SceneAct::jump(0.3, 1)));
        QVERIFY(SceneAct() == SceneAct::none());
    }

    void skate_data() {
        QTest::addColumn<double>("facing");
        QTest::addColumn<double>("kick");
        QTest::addColumn<double>("legL");
        QTest::addColumn<double>("legR");
        QTest::addColumn<double>("dropL");
        QTest::addColumn<double>("dropR");
        QTest::addColumn<int>("bag");

        const int l = int(Kind::left), r = int(Kind::right);
        // The kick's strength is w = max(0, sin(2 * pi * kick)), which is 1 at 0.25: the rear leg
        // goes from 0.28 to 0.28 + 0.45 = 0.73 outwards and its foot drops by 24. At 0.75 the sine
        // is -1 and is cut to 0, so both feet are back on the board.
        QTest::newRow("right: left leg kicks") << 1.0 << 0.25 << -0.73 << 0.28 << 24.0 << 0.0 << r;
        QTest::newRow("left: right leg kicks") << -1.0 << 0.25 << -0.28 << 0.73 << 0.0 << 24.0 << l;
        QTest::newRow("facing 0 acts as left") << 0.0 << 0.25 << -0.28 << 0.73 << 0.0 << 24.0 << l;
        QTest::newRow("second half of a kick stays down") << 1.0 << 0.75 << -0.28 << 0.28 << 0.0 << 0.0 << r;
    }

    void skate() {
        QFETCH(double, facing);
        QFETCH(double, kick);
        QFETCH(double, legL);
        QFETCH(double, legR);
        QFETCH(double, dropL);
        QFETCH(double, dropR);
        QFETCH(int, bag);

        const double t = 0.7;
        const MascotPose p = MascotPose::skate(t, facing, kick, std::nullopt, 0.4);
        QVERIFY(near(p.legL, legL));
        QVERIFY(near(p.legR, legR));
        QVERIFY(near(p.dropL, dropL));
        QVERIFY(near(p.dropR, dropR));
        QCOMPARE(int(p.bag.kind), bag);
        QCOMPARE(p.spin, 0.4);
        QVERIFY(!p.shadow);
        const double w = std::max(0.0, std::sin(2 * pi * kick));
        // For the kick of 0.25 this is 3 + 1.5 * sin(2.8) + 3, about 6.5: the body sinks further
        // while the foot pushes.
        QVERIFY(near(p.bob, 3 + 1.5 * std::sin(4 * t) + 3 * w));
        // The front arm reaches forward and holds the bag.
        const QPointF front = bag == int(Kind::right) ? p.armR : p.armL;
        // The arm sways by rotating the offset (25 * facing, 2) through a small angle, at most 0.2
        // radians. With a facing of 0 the sideways reach vanishes, although the sides are chosen
        // as for the left.
        const double a = 0.2 * std::sin(2.6 * t + 1);
        QVERIFY(near(front, QPointF(25 * facing * std::cos(a) - 2 * std::sin(a),
                                    25 * facing * std::sin(a) + 2 * std::cos(a))));
    }

    void skateThrow_data() {
        QTest::addColumn<double>("h");
        QTest::addColumn<QPointF>("armL");
        QTest::addColumn<double>("lookX");

        // The eyes run ahead of the arm, following sin(pi * 1.2 * h): 0.35 gives 0.42 and 0.6
        // gives 0.72. At 1.0 the product would be 1.2 and is held at 1, so the look is back in the
        // middle.
        QTest::newRow("reach") << 0.35 << QPointF(-8, 22) << -2.2 * std::sin(pi * 0.42);
        QTest::newRow("wound up") << 0.6 << QPointF(-30, -16) << -2.2 * std::sin(pi * 0.72);
        QTest::newRow("back at rest") << 1.0 << QPointF(-25, 2) << 0.0;
    }

    void skateThrow() {
        QFETCH(double, h);
        QFETCH(QPointF, armL);
        QFETCH(double, lookX);
        // Facing right puts the bag in the right hand, so the left arm is the free one that
        // throws. With no kick given, the legs keep their standing angles.
        const MascotPose p = MascotPose::skate(2, 1, std::nullopt, h, 0);
        QVERIFY(near(p.armL, armL));
        QVERIFY(near(p.look, QPointF(lookX, -0.6)));
        QCOMPARE(p.legL, -0.28);
        QCOMPARE(p.dropL, 0.0);
    }

    void riderAndStillPoses() {
        MascotPose neutral;
        MascotPose still = MascotPose::still();
        QCOMPARE(still.armR, QPointF(20, -22));
        // Putting the raised arm back must make the pose equal to the default one, so this
        // compares the remaining fields without naming them.
        still.armR = neutral.armR;
        QVERIFY(still == neutral);
        QCOMPARE(int(neutral.bag.kind), int(Kind::left));
        QVERIFY(neutral.shadow && neutral.showArmR && !neutral.cord);

        const MascotPose surf = MascotPose::surf(0, 1);
        QVERIFY(near(surf.bob, 4));
        QVERIFY(near(surf.tilt, -0.02));
        QCOMPARE(surf.bagSwing, 0.5);
        QVERIFY(!surf.shadow && surf.showArmR);
        QCOMPARE(int(surf.bag.kind), int(Kind::left));

        const MascotPose prone = MascotPose::prone(0, 1, 1);
        QVERIFY(near(prone.armL, QPointF(-20, -26)));
        QCOMPARE(prone.look, QPointF(0, 2));
        // Lying down, the pose has neither a bag nor a right arm, and no shadow either.
        QCOMPARE(int(prone.bag.kind), int(Kind::none));
        QVERIFY(!prone.shadow && !prone.showArmR);
    }
};

// Poses are plain values that need no event loop or widgets, so the tests run without an
// application object.
QTEST_APPLESS_MAIN(TestMascotPose)
#include "tst_mascotpose.moc"
