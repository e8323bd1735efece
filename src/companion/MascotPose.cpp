/*
 * Works out how the figure looks at a given moment, using only the arguments, so the same call
 * gives the same pose again. The idle path fills in a gentle sway, then finds its place in a
 * repeating cycle and, inside a trick's window, lets the trick overwrite parts of that pose. The
 * other poses start from the default figure and set what differs. Movements are sines of time or
 * eased blends between fixed points, and phases that follow one another mostly share their end
 * points.
 */
#include "companion/MascotPose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

double clamp01(double x) {
    return std::clamp(x, 0.0, 1.0);
}

// Eases from 0 to 1 with no speed at either end. Input outside 0 to 1 is clamped, so callers may
// let a phase run past its end.
double smoothstep(double x) {
    const double s = clamp01(x);
    return s * s * (3 - 2 * s);
}

QPointF lerp(QPointF a, QPointF b, double k) {
    return a + (b - a) * k;
}

QPointF rot(QPointF v, double a) {
    const double c = std::cos(a), s = std::sin(a);
    return {v.x() * c - v.y() * s, v.x() * s + v.y() * c};
}

// Where the eyes look while following a bag in the air.
double lookDown(double y) {
    // Height 50 is level; a bag at 30 gives -1.11, and above about 10 the gaze stays at its upper
    // limit of -2.2.
    return std::clamp((y - 50) / 18, -2.2, 0.6);
}

// A throwing arm: dips, swings up to release at u = 0.15 and is back at rest
// by u = restBy.
QPointF throwingArm(double u, QPointF rest, QPointF dip, QPointF raised, double restBy) {
    // Each phase starts at the point where the one before it ended, so the hand does not jump.
    // restBy must be greater than 0.15, as the last phase divides by the difference.
    if (u < 0.08)
        return lerp(rest, dip, smoothstep(u / 0.08));
    if (u < 0.15)
        return lerp(dip, raised, smoothstep((u - 0.08) / 0.07));
    if (u < restBy)
        return lerp(raised, rest, smoothstep((u - 0.15) / (restBy - 0.15)));
    return rest;
}

} // namespace

MascotPose MascotPose::at(double t, bool walking) {
    // Times at or below zero count as the cycle's start; t = 50 gives c = 6. Only the bag's hand
    // and the tricks use c.
    const double c = std::fmod(t > 0 ? t : 0, cycle);
    MascotPose p;
    // The first trick hands the bag to the right and ends at 6.4; the second starts at 12 and
    // throws it back. In between it must rest in the right hand.
    p.bag = (c >= 6.4 && c < 12) ? BagState::right() : BagState::left();

    if (walking) {
        const double s = std::sin(9 * t);
        // The absolute value gives two bobs per swing of the legs, one for each step.
        p.bob = -4 * std::abs(s);
        p.tilt = 0.04 * s;
        p.legL = 0.5 * s;
        p.legR = -0.5 * s;
        p.armL = rot(restL, -0.4 * s);
        p.armR = rot(restR, 0.4 * s);
        // The phase of 0.7 makes the bag trail the step by about 0.08 seconds.
        p.bagSwing = 0.28 * std::sin(9 * t - 0.7);
        p.look = {-1.6, 0};
        p.ribbon = 4 * s;
        return p;
    }

    // The sway uses t, not c, so nothing jumps when the cycle wraps from 22 to 0.
    p.bob = 1.5 * std::sin(2 * t);
    p.tilt = 0.025 * std::sin(1.1 * t);
    const double a = 0.12 * std::sin(1.6 * t);
    p.armL = rot(restL, a);
    p.armR = rot(restR, -a);
    p.bagSwing = 0.08 * std::sin(1.6 * t - 0.5);
    p.look = {1.2 * std::sin(0.7 * t), 0};
    p.ribbon = 3 * std::sin(2.3 * t);

    // The windows' ends are written out so that 6.4, 13.8 and 19.2 are
    // outside them exactly, whatever start + length rounds to.
    if (c >= trick1.start && c < 6.4)
        p.toss((c - trick1.start) / trick1.length, true, 80, true);
    else if (c >= trick2.start && c < 13.8)
        p.toss((c - trick2.start) / trick2.length, false, 52, false);
    else if (c >= trick3.start && c < 19.2)
        p.sideFlip((c - trick3.start) / trick3.length);
    return p;
}

// Throws the bag from one hand to the other: released at u = 0.15, caught at 0.8. It replaces the
// idle sway, but ribbon keeps its idle value, and so does look while the bag is held.
void MascotPose::toss(double u, bool fromLeft, double height, bool spinBody) {
    bob = 0;
    tilt = 0;
    bagSwing = 0;

    const QPointF throwRest = fromLeft ? restL : restR;
    const QPointF throwDip = fromLeft ? dipL : dipR;
    const QPointF throwRaised = fromLeft ? raisedL : raisedR;
    const QPointF catchRest = fromLeft ? restR : restL;
    const QPointF catchRaised = fromLeft ? raisedR : raisedL;
    QPointF& thrower = fromLeft ? armL : armR;
    QPointF& catcher = fromLeft ? armR : armL;

    thrower = throwingArm(u, throwRest, throwDip, throwRaised, 0.35);

    // The catching hand is fully raised at 0.8, the moment the bag arrives there.
    if (u < 0.58)
        catcher = catchRest;
    else if (u < 0.8)
        catcher = lerp(catchRest, catchRaised, smoothstep((u - 0.58) / 0.22));
    else
        catcher = lerp(catchRaised, catchRest, smoothstep((u - 0.8) / 0.2));

    if (u < 0.15) {
        bag = fromLeft ? BagState::left() : BagState::right();
    } else if (u >= 0.8) {
        bag = fromLeft ? BagState::right() : BagState::left();
    } else {
        const double v = (u - 0.15) / 0.65;
        const QPointF p0 = (fromLeft ? shoulderL : shoulderR) + throwRaised;
        const QPointF p1 = (fromLeft ? shoulderR : shoulderL) + catchRaised;
        QPointF at = lerp(p0, p1, v);
        // The parabola is zero at both hands and peaks at `height` halfway. For the first trick
        // the bag goes from (15, 61) to (125, 61) and passes (70, -19) at v = 0.5.
        at.ry() -= 4 * height * v * (1 - v);
        // One whole turn, so the bag arrives at the angle it left with.
        const double turn = smoothstep(v) * 2 * pi;
        bag = BagState::flying(at, fromLeft ? turn : -turn);
        look = {std::clamp((at.x() - 75) / 22, -2.2, 2.2), lookDown(at.y())};
    }

    if (spinBody) {
        // The jump fills u from 0.22 to 0.72. The bob before and after it is half a sine wave,
        // zero at both ends of its window, so it joins the jump smoothly.
        const double w = 2 * (u - 0.22);
        if (w > 0 && w < 1) {
            const double s = std::sin(pi * w);
            hop = 16 * s;
            // A full turn looks the same as none, so spin can drop back to 0 after the jump.
            spin = 2 * pi * smoothstep(w);
            legL = 0.22 * s;
            legR = -0.22 * s;
        }
        if (u > 0.12 && u < 0.22)
            bob = 3 * std::sin((u - 0.12) * pi / 0.1);
        else if (u > 0.72 && u < 0.84)
            bob = 2.5 * std::sin((u - 0.72) * pi / 0.12);
    } else {
        // The jump without a turn runs from u = 0.25 to 0.65.
        const double w = (u - 0.25) / 0.4;
        if (w > 0 && w < 1) {
            const double s = std::sin(pi * w);
            hop = 12 * s;
            legL = -0.45 * s;
            legR = 0.45 * s;
        }
        if (u > 0.65 && u < 0.77)
            bob = 2.5 * std::sin((u - 0.65) * pi / 0.12);
    }
}

// The left hand throws the bag straight up and catches it again while the body rolls once. Like
// toss, it replaces the idle sway.
void MascotPose::sideFlip(double u) {
    bob = 0;
    tilt = 0;
    bagSwing = 0;
    armR = restR;

    if (u < 0.62)
        armL = throwingArm(u, restL, dipL, raisedL, 0.3);
    else if (u < 0.8)
        armL = lerp(restL, raisedL, smoothstep((u - 0.62) / 0.18));
    else
        armL = lerp(raisedL, restL, smoothstep((u - 0.8) / 0.2));

    if (u >= 0.15 && u < 0.8) {
        const double v = (u - 0.15) / 0.65;
        // The height peaks at 312 / 4 = 78 when v = 0.5, which puts the bag at (15, -17).
        const QPointF at = shoulderL + raisedL - QPointF(0, 312 * v * (1 - v));
        bag = BagState::flying(at, 2 * pi * smoothstep(v));
        look = {-2.2, lookDown(at.y())};
    } else {
        bag = BagState::left();
    }

    const double w = (u - 0.25) / 0.42;
    if (w > 0 && w < 1) {
        const double s = std::sin(pi * w);
        hop = 30 * s;
        roll = 2 * pi * smoothstep(w);
        legL = 0.3 * s;
        legR = -0.3 * s;
        armR = lerp(restR, QPointF(26, -6), smoothstep(s));
        // The left arm spreads only between the end of its throw and the start of its catch;
        // outside that span the bag decides where it goes.
        if (u >= 0.3 && u < 0.62)
            armL = lerp(restL, QPointF(-26, -6), smoothstep(s));
    }

    if (u > 0.13 && u < 0.25)
        bob = 4 * std::sin((u - 0.13) * pi / 0.12);
    else if (u > 0.67 && u < 0.79)
        bob = 3 * std::sin((u - 0.67) * pi / 0.12);
}

MascotPose MascotPose::scene(const SceneAct& act, double t) {
    if (act.kind == SceneAct::Kind::none)
        return at(t, false);

    // Starts from the defaults, so the bag is in the left hand whatever the idle cycle had
    // reached.
    MascotPose p;
    const double d = act.direction;
    switch (act.kind) {
    case SceneAct::Kind::run: {
        const double l = std::sin(15 * t);
        p.bob = -5 * std::abs(l);
        p.tilt = 0.09 * d + 0.03 * l;
        p.legL = 0.35 * l - 0.12;
        p.legR = 0.12 - 0.35 * l;
        p.armL = rot(restL, -0.825 * l);
        p.armR = rot(restR, 0.825 * l);
        p.bagSwing = 0.35 * std::sin(15 * t - 0.7);
        p.look = {2.2 * d, -0.3};
        p.ribbon = 2 * l - 6 * d;
        break;
    }
    case SceneAct::Kind::jump: {
        const double pr = act.progress;
        // Progress alone drives the jump, not t. At 0.5 the hop is 40 and the arms are fully
        // spread; at 0 and 1 both are back to rest.
        const double s = std::sin(pi * clamp01(pr));
        const double k = smoothstep(s);
        p.tilt = 0.06 * d * (1 - pr);
        p.hop = 40 * s;
        p.legL = 0.35 * s;
        p.legR = -0.35 * s;
        p.armL = lerp(restL, QPointF(-26, -12), k);
        p.armR = lerp(restR, QPointF(26, -12), k);
        p.look = {1.2 * d, -1.6};
        p.ribbon = -4 * d;
        break;
    }
    case SceneAct::Kind::ride:
        p.tilt = 0.05 * d + 0.03 * std::sin(2.4 * t);
        p.legL = -0.2;
        p.legR = 0.2;
        p.armL = rot(QPointF(-24, 6), 0.15 * std::sin(3 * t));
        p.armR = rot(QPointF(24, 6), 0.15 * std::sin(3 * t + 1));
        p.bagSwing = -0.3 * d;
        p.look = {1.8 * d, 0};
        p.ribbon = 2 * std::sin(6 * t) - 7 * d;
        p.shadow = false;
        break;
    case SceneAct::Kind::pullCord: {
        const double pr = act.progress;
        if (pr < 0.35) {
            // The hand's goal plus the right shoulder is (116, 16), exactly where the cord hangs.
            p.armR = lerp(restR, QPointF(8, -68), smoothstep(pr / 0.35));
            p.cord = QPointF(116, 16);
        } else if (pr < 0.6) {
            p.armR = QPointF(8, -68 + 12 * smoothstep((pr - 0.35) * 4));
            // While pulled, the cord's end is tied to the hand and moves down from 16 to 28.
            p.cord = QPointF(shoulderR.x() + 8, shoulderR.y() + p.armR.y());
        } else {
            p.armR = lerp(QPointF(8, -56), restR, smoothstep((pr - 0.6) / 0.4));
            // The cord is back up at progress 0.75, well before the arm has come to rest at 1.
            p.cord = QPointF(116, 28 - 12 * smoothstep((pr - 0.6) / 0.15));
        }
        p.look = {1.5, -2.2};
        break;
    }
    // Already answered above the switch; listed so that the switch names all kinds.
    case SceneAct::Kind::none:
        break;
    }
    return p;
}

MascotPose MascotPose::surf(double t, double carve) {
    MascotPose p;
    p.bob = 4 + 2 * std::sin(5 * t);
    // The base lean keeps the tilt negative: a carve of 1 gives -0.02, one of -1 gives -0.22.
    p.tilt = 0.1 * carve - 0.12;
    p.legL = -0.32;
    p.legR = 0.32;
    p.armL = rot(QPointF(-26, 0), 0.25 * std::sin(3.2 * t) - 0.15 * carve);
    p.armR = rot(QPointF(25, -10), 0.15 * carve + 0.25 * std::sin(3.2 * t + 1));
    p.bagSwing = 0.5;
    p.look = {-2.2, -0.4};
    p.ribbon = 8 + 2.5 * std::sin(9 * t);
    p.shadow = false;
    return p;
}

// Only the sign of facing picks the sides, and 0 counts as left. An empty kick or throwK leaves
// that movement out.
MascotPose MascotPose::skate(double t, double facing, std::optional<double> kick,
                             std::optional<double> throwK, double spin) {
    const double f = facing;
    const bool right = f > 0;
    MascotPose p;
    p.bob = 3 + 1.5 * std::sin(4 * t);
    p.tilt = 0.06 * f;
    p.spin = spin;
    p.ribbon = 2 * std::sin(7 * t) - 6 * f;
    p.shadow = false;
    p.legL = -0.28;
    p.legR = 0.28;

    if (kick) {
        // Only the positive half of the sine pushes: kick 0.25 gives w = 1 and lowers the rear
        // foot by 24, while 0.5 to 1 leaves the stance unchanged.
        const double w = std::max(0.0, std::sin(2 * pi * *kick));
        p.bob += 3 * w;
        if (right) {
            p.legL = -0.28 - 0.45 * w;
            p.dropL = 24 * w;
        } else {
            p.legR = 0.28 + 0.45 * w;
            p.dropR = 24 * w;
        }
    }

    // References into the pose let the code below serve both directions. The bag goes to the front
    // hand, which leaves the back one free to throw.
    QPointF& front = right ? p.armR : p.armL;
    QPointF& back = right ? p.armL : p.armR;
    front = rot(QPointF(25 * f, 2), 0.2 * std::sin(2.6 * t + 1));
    p.bag = right ? BagState::right() : BagState::left();

    if (!throwK) {
        back = rot(QPointF(-25 * f, 2), 0.2 * std::sin(2.6 * t));
        p.look = {2.2 * f, -0.3};
    } else {
        const double h = *throwK;
        const QPointF rest(-25 * f, 2), reach(-8 * f, 22), wound(-30 * f, -16);
        if (h < 0.35)
            back = lerp(rest, reach, smoothstep(h / 0.35));
        else if (h < 0.6)
            back = lerp(reach, wound, smoothstep((h - 0.35) * 4));
        else
            back = lerp(wound, rest, smoothstep((h - 0.6) / 0.4));
        // The glance backwards peaks at h = 0.42 and is over by 0.83.
        p.look = {-2.2 * f * std::sin(pi * std::min(1.2 * h, 1.0)), -0.6};
    }
    return p;
}

MascotPose MascotPose::prone(double t, double paddle, double lookBack) {
    MascotPose p;
    // paddle scales the stroke's speed; at 0 the arm holds still at (-20, -26). Otherwise the hand
    // circles an ellipse around (-20, 0).
    const double a = 4.2 * t * paddle;
    p.armL = {-(20 + 9 * std::sin(a)), -26 * std::cos(a)};
    p.armR = restR;
    p.legL = 0.18 * std::sin(7 * t);
    p.legR = -0.18 * std::sin(7 * t + 1);
    p.look = {0, 4 * lookBack - 2};
    p.ribbon = 3 * std::sin(2 * t);
    p.bag = BagState::none();
    p.shadow = false;
    p.showArmR = false;
    return p;
}
