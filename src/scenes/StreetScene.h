#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

class QPainter;

// Geometry and timing of the opening's street for a canvas of w × h (view
// space, y down): the rider falls onto the street line, pushes off, throws
// the aura and rides out to the right; or rolls back for an ollie; or, after
// a "yes" on the street, rides off to the left.
struct StreetGeo {
    double w = 0;
    double h = 0;

    static constexpr double turnEnd = 0.6;    // end of the fall and the turn
    static constexpr double pushEnd = 1.5;    // end of the push-off
    static constexpr double topSpeed = 380;   // points a second after it
    static constexpr double throwLen = 0.6;   // the throwing motion
    static constexpr double auraFlight = 0.9; // the thrown aura in the air
    static constexpr double backArrive = 1.4; // back in the middle after an aura click
    static constexpr double backPeak = 1.75;  // the ollie's top: the question comes
    static constexpr double ollie = 70;       // the ollie's height

    double ground() const { return h - 70; }
    double boardY() const { return ground() - 25; }
    // The top of the rider's head at the top of the ollie: h − 330.
    double streetTop() const { return boardY() - ollie - 165; }
    // x of the rider t seconds after "no".
    double awayX(double t) const;
    // When awayX reaches x, by bisection between 0.6 and 30 s.
    double awayTime(double x) const;
    double throwStart() const { return awayTime(0.58 * w); }
    double release() const { return throwStart() + 0.36; }
    double auraSettle() const { return release() + auraFlight; }
    double exitTime() const { return awayTime(w + 170); }
    // Where the aura leaves the hand, and where it comes to rest.
    QPointF releasePoint() const;
    QPointF auraRest() const;
};

struct StreetKind {
    enum class Kind { away, back, ride };

    Kind kind = Kind::away;
    bool fromHover = false; // away only

    static StreetKind away(bool fromHover) { return {Kind::away, fromHover}; }
    static StreetKind back() { return {Kind::back, false}; }
    static StreetKind ride() { return {Kind::ride, false}; }

    friend bool operator==(const StreetKind&, const StreetKind&) = default;
};

// One moment of the street: the board and the figure on it, its shadow,
// the dust and the flying aura.
struct StreetPose {
    double x = 0;
    double y = 0;
    double rot = 0;  // radians
    double flip = 1; // the board's horizontal scale as it turns
    double wheels = 1;
    double facing = -1;
    std::optional<double> kick;
    std::optional<double> throwK;
    double spin = 0;
    // Since when the wheels raise dust.
    std::optional<double> dustFrom;
    // The aura on its way from the hand to its resting place.
    std::optional<QPointF> auraAt;
    double auraRadius = 0;

    // The flip as drawn: never thinner than 0.04 either way (0 counts as positive).
    double heldFlip() const;
    // The shadow under the board on the street line.
    double shadowOpacity(const StreetGeo& g) const;
    double shadowWidth(const StreetGeo& g) const;
    // The dust cloud's age (0 … 0.5 s) at s, or none while no dust shows.
    std::optional<double> dustAge(double s) const;
};

// The street at s seconds since the scene began; t: the figure's animation time.
StreetPose streetPose(QSizeF size, StreetKind kind, double s, double t, bool auraPlaced);

// The longboard with its centre at the painter's origin: the surfboard over
// two trucks grown to wheels (0 … 1; the fin fades as they grow), the
// wheels turned by spin radians.
void drawLongboard(QPainter& painter, double wheels, double spin);

// There is no street picture: only the shadow, the dust, the board, the
// figure and the flying aura along a line 70 points above the bottom.
void drawStreet(QPainter& painter, QSizeF size, double t, StreetKind kind, double s, bool auraPlaced);

// Everything drawStreet paints with the same arguments lies inside this rectangle.
QRectF streetBounds(QSizeF size, StreetKind kind, double s, double t, bool auraPlaced);
