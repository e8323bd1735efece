#pragma once

#include <QPointF>
#include <optional>

// Where the figure's bag is. A flying bag has its handle at `point` (figure
// units), turned by `angle` radians.
struct BagState {
    enum class Kind { flying, left, right, none };

    Kind kind = Kind::left;
    QPointF point;
    double angle = 0;

    static constexpr BagState flying(QPointF at, double angle) { return {Kind::flying, at, angle}; }
    static constexpr BagState left() { return {Kind::left, {}, 0}; }
    static constexpr BagState right() { return {Kind::right, {}, 0}; }
    static constexpr BagState none() { return {Kind::none, {}, 0}; }

    friend bool operator==(const BagState& a, const BagState& b) {
        return a.kind == b.kind && (a.kind != Kind::flying || (a.point == b.point && a.angle == b.angle));
    }
};

// What the companion's scene makes the figure do. Directions and leans run
// from -1 to 1 (positive: to the right), progress from 0 to 1.
struct SceneAct {
    enum class Kind { none, run, jump, ride, pullCord };

    Kind kind = Kind::none;
    double progress = 0;  // jump, pullCord
    double direction = 0; // run, jump; the lean of ride

    static constexpr SceneAct none() { return {}; }
    static constexpr SceneAct run(double d) { return {Kind::run, 0, d}; }
    static constexpr SceneAct jump(double p, double d) { return {Kind::jump, p, d}; }
    static constexpr SceneAct ride(double r) { return {Kind::ride, 0, r}; }
    static constexpr SceneAct pullCord(double p) { return {Kind::pullCord, p, 0}; }

    friend bool operator==(const SceneAct&, const SceneAct&) = default;
};

// The figure's look at one moment, in figure units of a 140 x 180 box (x to
// the right, y down, angles in radians, positive clockwise). Poses are pure
// functions of time: nothing here keeps state or allocates.
struct MascotPose {
    struct Window {
        double start;
        double length;
    };

    static constexpr QPointF shoulderL{32, 84};
    static constexpr QPointF shoulderR{108, 84};
    static constexpr QPointF restL{-13, 27};
    static constexpr QPointF restR{13, 27};
    static constexpr QPointF dipL{-5, 29};
    static constexpr QPointF dipR{5, 29};
    static constexpr QPointF raisedL{-17, -23};
    static constexpr QPointF raisedR{17, -23};
    static constexpr double cycle = 22;
    static constexpr Window trick1{4, 2.4};
    static constexpr Window trick2{12, 1.8};
    static constexpr Window trick3{17, 2.2};

    double bob = 0;
    double tilt = 0;
    double hop = 0;
    double spin = 0;
    double roll = 0;
    double legL = 0;
    double legR = 0;
    QPointF armL = restL;
    QPointF armR = restR;
    BagState bag = BagState::left();
    double bagSwing = 0;
    QPointF look;
    double ribbon = 0;
    std::optional<QPointF> cord;
    bool shadow = true;
    bool showArmR = true;
    double dropL = 0;
    double dropR = 0;

    // A figure that is not animated: neutral, waving its raised right hand.
    static MascotPose still() {
        MascotPose p;
        p.armR = {20, -22};
        return p;
    }

    // The idle 22-second cycle with its three bag tricks, or the step rhythm.
    static MascotPose at(double t, bool walking);
    static MascotPose scene(const SceneAct& act, double t);
    static MascotPose surf(double t, double carve);
    static MascotPose skate(double t, double facing, std::optional<double> kick, std::optional<double> throwK,
                            double spin);
    static MascotPose prone(double t, double paddle, double lookBack);

    // Tricks change this pose to their state at progress u (0 to 1).
    void toss(double u, bool fromLeft, double height, bool spinBody);
    void sideFlip(double u);

    friend bool operator==(const MascotPose&, const MascotPose&) = default;
};
