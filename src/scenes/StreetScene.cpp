/*
 * Works out and paints one moment of the street scene from the canvas size, the kind of scene and
 * the time. StreetGeo supplies distances and moments, streetPose turns them into a StreetPose, and
 * drawStreet paints that pose back to front. Nothing is kept between frames, so a frame at any
 * time can be drawn by itself. streetBounds builds on the same pose, so whatever drawStreet gains
 * or moves has to be matched there. The time s drives the motion along the street; t drives the
 * figure, the aura's look and the bob after the ollie.
 */
#include "scenes/StreetScene.h"

#include "companion/Aura.h"
#include "companion/MascotDrawing.h"
#include "kit/CanvasPaths.h"
#include "kit/Palette.h"
#include "scenes/OpeningStage.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

const QColor& truckGrey() {
    static const QColor c(0x8C, 0x9A, 0x93);
    return c;
}

const QColor& dustBeige() {
    static const QColor c(0xCF, 0xC3, 0xAE);
    return c;
}

} // namespace

double StreetGeo::awayX(double t) const {
    if (t < turnEnd)
        return w / 2;
    // Speed grows evenly here. Dividing by 1.8, twice the 0.9 s of the push, brings the rider to
    // topSpeed exactly at pushEnd, after 380 × 0.81 / 1.8 = 171 points. That is the 171 below:
    // change one number alone and the rider jumps.
    if (t < pushEnd)
        return w / 2 + topSpeed * (t - turnEnd) * (t - turnEnd) / 1.8;
    return w / 2 + 171 + topSpeed * (t - pushEnd);
}

double StreetGeo::awayTime(double x) const {
    double lo = turnEnd, hi = 30;
    for (int i = 0; i < 50; ++i) {
        const double mid = (lo + hi) / 2;
        if (awayX(mid) < x)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

QPointF StreetGeo::releasePoint() const {
    return QPointF(awayX(release()) - 73, boardY() - 97);
}

QPointF StreetGeo::auraRest() const {
    return QPointF(releasePoint().x() - 230, ground() - 120);
}

double StreetPose::heldFlip() const {
    // The cosine passes 0 in the middle of the turn, and a scale of 0 would make the board vanish.
    if (std::abs(flip) >= 0.04)
        return flip;
    return flip < 0 ? -0.04 : 0.04;
}

double StreetPose::shadowOpacity(const StreetGeo& g) const {
    // On the street this is the full 0.16; 70 points up it is 0.16 × (1 − 70/220), about 0.11.
    return 0.16 * std::max(1 - (g.boardY() - y) / 220, 0.0);
}

double StreetPose::shadowWidth(const StreetGeo& g) const {
    return 170 * (0.6 + 0.4 * std::max(1 - (g.boardY() - y) / 220, 0.0));
}

std::optional<double> StreetPose::dustAge(double s) const {
    // The end is open, so v in drawStreet stays below 1.
    if (!dustFrom || s < *dustFrom || s - *dustFrom >= 0.5)
        return std::nullopt;
    return s - *dustFrom;
}

StreetPose streetPose(QSizeF size, StreetKind kind, double s, double t, bool auraPlaced) {
    const StreetGeo g{size.width(), size.height()};
    const double w = g.w;
    StreetPose p;
    p.x = w / 2;
    switch (kind.kind) {
    case StreetKind::Kind::ride: {
        p.facing = -1;
        // The fall takes a quarter of a second, and squaring makes it speed up on the way down.
        const double drop = std::min(4 * s, 1.0);
        p.y = g.boardY() - 70 * (1 - drop * drop);
        if (s >= 0.25) {
            const double u = s - 0.25;
            // Starts from rest and reaches x = −260 after 2.8 s, past the left edge; min holds it
            // there.
            p.x = w / 2 - (w / 2 + 260) * std::pow(std::min(u / 2.8, 1.0), 1.6);
            p.rot = -0.04 * std::sin(4 * u);
        }
        p.dustFrom = 0.25;
        break;
    }
    case StreetKind::Kind::back:
        p.facing = -1;
        if (s < StreetGeo::backArrive) {
            // a runs from 1 to 0, so its cube brings the rider in fast from w + 170 and slows it
            // to a stop at w / 2.
            const double a = 1 - s / StreetGeo::backArrive;
            p.x = (w + 170) - (w / 2 + 170) * (1 - a * a * a);
            p.y = g.boardY();
            if (s < 0.9)
                p.kick = s / 0.45;
        } else {
            const double e =
                std::min((s - StreetGeo::backArrive) / (StreetGeo::backPeak - StreetGeo::backArrive), 1.0);
            p.y = g.boardY() - StreetGeo::ollie * std::sin(e * pi / 2);
            // The tilt is back to 0 at e = 1/1.4, about 0.25 s into the 0.35 s leap, so the board
            // is level before the top.
            p.rot = 0.2 * std::sin(std::min(1.4 * e, 1.0) * pi);
            if (e >= 1)
                p.y = g.boardY() - StreetGeo::ollie + 3 * std::sin(2 * t);
        }
        break;
    case StreetKind::Kind::away: {
        const double y0 = kind.fromHover ? SeaFrame::hoverY(g.w, g.h) : g.boardY() - 70;
        if (s < StreetGeo::turnEnd) {
            const double q = s / StreetGeo::turnEnd;
            p.y = y0 + q * q * (g.boardY() - y0);
            const double u = ease(q);
            // The turn is a horizontal scale going from 1 through 0 to −1. The facing changes at u
            // = 0.5, just when the board is at its thinnest.
            p.flip = std::cos(u * pi);
            p.spin = pi / 2 * std::sin(u * pi);
            p.facing = u < 0.5 ? -1 : 1;
            p.wheels = kind.fromHover ? ease((s - 0.3) / 0.3) : 1;
        } else {
            p.x = g.awayX(s);
            p.y = g.boardY();
            p.flip = -1;
            p.facing = 1;
            if (s < StreetGeo::pushEnd)
                p.kick = (s - StreetGeo::turnEnd) / 0.45;
            p.dustFrom = StreetGeo::turnEnd;
        }
        const double throwStart = g.throwStart();
        if (s >= throwStart && s < throwStart + StreetGeo::throwLen)
            p.throwK = (s - throwStart) / StreetGeo::throwLen;
        // The same moment as g.release(), without a second search for throwStart.
        const double release = throwStart + 0.36;
        // The aura is drawn here until the caller reports it placed; k stops at 1, so it waits at
        // its resting point meanwhile.
        if (!auraPlaced && s >= release) {
            const double k = std::min((s - release) / StreetGeo::auraFlight, 1.0);
            const double e = ease(k);
            // Fixed at the rider's place at the release, as the rider rolls on during the flight.
            // The offsets repeat releasePoint and auraRest and must change with them.
            const QPointF from = QPointF(g.awayX(release) - 73, g.boardY() - 97);
            const QPointF to(from.x() - 230, g.ground() - 120);
            // The sine lifts the path by 70 points midway and adds nothing at either end.
            p.auraAt = from + e * (to - from) - QPointF(0, 70 * std::sin(pi * k));
            p.auraRadius = 8 + 26 * e;
        }
        break;
    }
    }
    return p;
}

void drawLongboard(QPainter& p, double wheels, double spin) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (wheels > 0) {
        for (const double tx : {-72.0, 72.0}) {
            p.save();
            p.translate(tx, 7);
            p.scale(wheels, wheels);
            const QPainterPath truck = continuousRoundedRect(QRectF(-9, -1, 18, 5), 1.5);
            p.fillPath(truck, truckGrey());
            p.strokePath(truck, CanvasPaths::stroke(Color::devaInk(), 1.2));
            QPainterPath wheel;
            wheel.addEllipse(QRectF(-7, 4, 14, 14));
            p.fillPath(wheel, Color::devaWarm());
            p.strokePath(wheel, CanvasPaths::stroke(Color::devaInk(), 1.6));
            // Half of a spoke through the wheel's centre at y = 11; without it the turning would
            // not show.
            const QPointF d(5 * std::cos(spin), 5 * std::sin(spin));
            p.fillPath(
                CanvasPaths::strokeArea(QPolygonF({QPointF(0, 11) - d, QPointF(0, 11) + d}), 1.3, false),
                CanvasPaths::faded(Color::devaInk(), 0.55));
            QPainterPath hub;
            hub.addEllipse(QRectF(-1.8, 9.2, 3.6, 3.6));
            p.fillPath(hub, Color::devaInk());
            p.restore();
        }
    }
    // Drawn last, so the board covers the tops of the trucks.
    drawSurfboard(p, 1 - wheels);
    p.restore();
}

void drawStreet(QPainter& painter, QSizeF size, double t, StreetKind kind, double s, bool auraPlaced) {
    const StreetGeo g{size.width(), size.height()};
    const StreetPose pose = streetPose(size, kind, s, t, auraPlaced);
    QPainter& p = painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    const double shadow = pose.shadowOpacity(g);
    if (shadow > 0) {
        const double sw = pose.shadowWidth(g);
        QPainterPath e;
        e.addEllipse(QRectF(pose.x - sw / 2, g.ground() - 4, sw, 8));
        p.fillPath(e, QColor::fromRgbF(0, 0, 0, float(shadow)));
    }

    if (const auto age = pose.dustAge(s)) {
        const double v = 2 * *age;
        const double spread = 70 * v;
        const double r = 6 * (1 - v) + 1.5;
        const QColor dust = CanvasPaths::faded(dustBeige(), 0.8 * (1 - v));
        const double rise = 26 * std::sin(v * pi);
        for (int i = 0; i < 10; ++i) {
            // Modulo 10, the factors 37 and 53 shuffle 0 to 9 into a fixed scatter, so the puffs
            // do not flicker between frames. For i = 1, a is 7 and b is 3.
            const int a = (37 * i) % 10;
            const int b = (53 * i) % 10;
            const double offset = spread * (a / 20.0 + 0.5) + 70;
            const double x = i % 2 == 0 ? pose.x - offset : pose.x + offset;
            QPainterPath c;
            c.addEllipse(QPointF(x, g.ground() - 6 - rise * (0.06 * b + 0.4)), r, r);
            p.fillPath(c, dust);
        }
    }

    p.save();
    p.translate(pose.x, pose.y);
    p.rotate(pose.rot * 180 / pi);
    p.save();
    // Only the board is squeezed and mirrored; the figure turns through its facing.
    p.scale(pose.heldFlip(), 1);
    // A wheel of radius 7 turns one radian for each 7 points rolled. The pose's own spin goes to
    // the figure instead.
    drawLongboard(p, pose.wheels, pose.x / 7);
    p.restore();
    p.translate(0, -7);
    p.scale(0.92, 0.92);
    // Puts the figure's point (70, 166) 7 points above the board's centre.
    p.translate(-70, -166);
    drawMascot(p, MascotPose::skate(t, pose.facing, pose.kick, pose.throwK, pose.spin), t);
    p.restore();

    if (pose.auraAt)
        drawAura(p, *pose.auraAt, pose.auraRadius, t, 1);
    p.restore();
}

QRectF streetBounds(QSizeF size, StreetKind kind, double s, double t, bool auraPlaced) {
    const StreetGeo g{size.width(), size.height()};
    const StreetPose pose = streetPose(size, kind, s, t, auraPlaced);
    // The board, the figure above it turned by rot, its shadow and the dust on the street line.
    QRectF box(pose.x - 200, pose.y - 240, 400, 0);
    box.setBottom(std::max(pose.y + 40, g.ground() + 8));
    if (pose.auraAt) {
        // The margin grows with the aura: at its final radius of 34, r is 60.7.
        const double r = 1.55 * std::max(pose.auraRadius, 0.0) + 8;
        box |= QRectF(pose.auraAt->x() - r, pose.auraAt->y() - r - 8, 2 * r, 2 * r + 16);
    }
    // Empty once the box is off the canvas, as at the end of the ride, when its right edge is at
    // −60.
    return box & QRectF(QPointF(0, 0), size);
}
