/*
 * Computes the sea, its wave and the rider for one moment and paints them. SeaFrame::at() and
 * seaRider() turn the times into positions, shoot() adds the sea's left edge, and drawSea() passes
 * the result to drawWater() and drawRider(). seaBounds() goes through the same shoot(), so its
 * boxes have to grow along with anything the drawing newly reaches. tau places the moment in the
 * story and t drives the ripples; apart from OpeningState, whose setters store a value and emit
 * changed(), nothing is remembered between frames.
 */
#include "scenes/OpeningStage.h"

#include "companion/MascotDrawing.h"
#include "kit/CanvasPaths.h"
#include "kit/Palette.h"
#include "kit/VectorLayer.h"
#include "scenes/FadeLayer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

// Flat at both ends and clamped outside 0 to 1: ease(0.25) is 0.156, ease(0.5) is 0.5.
double ease(double c) {
    const double x = std::clamp(c, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

OpeningState::OpeningState(double start, QObject* parent)
    : QObject(parent)
    , m_start(start) {}

void OpeningState::setStart(double at) {
    m_start = at;
    emit changed();
}

void OpeningState::setMode(const StageMode& mode) {
    m_mode = mode;
    emit changed();
}

void OpeningState::setAuraPlaced(bool placed) {
    m_auraPlaced = placed;
    emit changed();
}

void OpeningState::setReduceMotion(bool on) {
    m_reduceMotion = on;
    emit changed();
}

SeaFrame SeaFrame::at(double t, double w) {
    // The wave stops developing at askAt, while front uses the uncapped t.
    const double tt = std::min(t, askAt);
    const double p = std::clamp(t / 1.5, 0.0, 1.0);
    SeaFrame f;
    // The front crosses in 1.5 s, from w + 40 to −80, so it starts and ends outside the view.
    f.front = (w + 40) - (w + 120) * ease(p);
    const double c = std::clamp((tt - 0.2) / 2.6, 0.0, 1.0);
    // Fast at first, then settling: halfway through, e is already 0.75. For w = 1440 the crest
    // travels from 1700 to 855 while its height grows from 45 to 115.
    const double e = 1 - (1 - c) * (1 - c);
    f.waveX = (w + 260) + ((w / 2 + 135) - (w + 260)) * e;
    f.waveA = 45 + 70 * e;
    return f;
}

double SeaFrame::surface(double x, double t, double h) const {
    // The wave is a lopsided bell, steep to the left of its crest and long to the right. One width
    // s away from the crest, about 37 % of its height is left.
    const double s = x < waveX ? 95.0 : 230.0;
    const double d = (x - waveX) / s;
    // y runs down, so the wave's lift is subtracted. The two ripples together stay within 9
    // points, a figure that drawWater() and seaBounds() rely on.
    return h - 150 - (6 * std::sin(x / 70 + 1.6 * t) + 3 * std::sin(x / 31 - 2.3 * t)) -
           waveA * std::exp(-d * d);
}

// The surface under the centred rider with the wave at full size and no ripples. The width cancels
// out: 135 points from the crest the lift is 115 × 0.133 ≈ 15, so h = 900 gives about 735.
double SeaFrame::hoverY(double w, double h) {
    const double d = (w / 2 - (w / 2 + 135)) / 95;
    return h - 150 - 115 * std::exp(-d * d);
}

double SeaFrame::riderTop(double w, double h) {
    return hoverY(w, h) - 165;
}

namespace {

constexpr double pi = std::numbers::pi;

// Measured across 24 points, so small ripples don't jerk the board, and held to 0.38 rad, about 22
// degrees.
double slope(const SeaFrame& f, double x0, double t, double h) {
    const double dy = f.surface(x0 + 12, t, h) - f.surface(x0 - 12, t, h);
    return std::clamp(std::atan(dy / 24), -0.38, 0.38);
}

// A fraction from 0 up to 1 that is the same for the same n, so each splash drop keeps its own
// spread from frame to frame.
double hash(double n) {
    const double v = std::sin(12.9898 * n) * 43758.5453;
    return v - std::floor(v);
}

// A profile of the sea: its surface lifted by offset, at a phase of the
// animation time, closed along the bottom.
QPainterPath profile(const SeaFrame& f, double E, double w, double h, double t, double offset) {
    QPainterPath path;
    path.moveTo(E, h);
    for (int i = 0;; ++i) {
        // Computed from the index, so rounding doesn't add up. The negated test below also ends
        // the loop if x is not a number, and the last point lies beyond w, which leaves no gap at
        // the right edge.
        const double x = E + 6.0 * i;
        if (!(x <= w + 6))
            break;
        path.lineTo(x, f.surface(x, t, h) - offset);
    }
    path.lineTo(w + 6, h);
    path.closeSubpath();
    return path;
}

void circle(QPainter& p, QPointF c, double r, const QColor& color) {
    QPainterPath path;
    path.addEllipse(c, r, r);
    p.fillPath(path, color);
}

// Everything the board and the figure above it may touch, around the board's centre.
const QRectF riderBounds(-132, -218, 254, 256);

} // namespace

// Places the rider in one of three ways: riding off if ride is set, whatever tau says; otherwise
// falling between fallStart and askAt; then floating on the wave. Before the fall none of the
// branches marks him as drawn.
SeaRider seaRider(QSizeF size, double tau, double t, double recede, std::optional<double> ride) {
    const double w = size.width();
    const double h = size.height();
    SeaRider r;
    r.frame = SeaFrame::at(tau, w);
    r.x = w / 2;
    if (ride) {
        const double raw = *ride;
        const double p = raw < 0 ? 0.0 : std::clamp(raw / 3, 0.0, 1.0);
        const double rr = std::max(raw, 0.0);
        // Slow to start, then faster; after 3 s he is at −260, clear of the left edge. The wave
        // travels with him, its crest 90 to 180 points to his right as he carves.
        r.x = w / 2 - (w / 2 + 260) * std::pow(p, 1.6);
        r.carve = std::sin(3.6 * rr);
        r.frame.waveX = r.x + 135 + 45 * r.carve;
        r.frame.waveA = 115 + 20 * std::min(rr / 0.8, 1.0);
    }
    // The rider is gone before the sea is: alpha reaches 0 at recede ≈ 0.71.
    const double fade = std::clamp(1.4 * recede, 0.0, 1.0);
    r.alpha = 1 - ease(fade);
    if (ride) {
        r.y = r.frame.surface(r.x, t, h);
        r.tilt = 0.12 * r.carve + slope(r.frame, r.x, t, h);
        r.wake = *ride > 0.25;
        r.drawn = true;
    } else if (tau > SeaFrame::fallStart && tau < SeaFrame::askAt) {
        const double q = (tau - SeaFrame::fallStart) / (SeaFrame::askAt - SeaFrame::fallStart);
        // The fall aims at the finished wave, not at the one still growing. t − tau + askAt is the
        // value t will have at the landing, so the ripples are also taken from that moment and he
        // meets the water without a jump.
        SeaFrame landing = r.frame;
        landing.waveX = w / 2 + 135;
        landing.waveA = 115;
        const double yh = landing.surface(w / 2, t - tau + SeaFrame::askAt, h);
        // Falls from 230 points above the view at q = 0 to the landing height at q = 1, gathering
        // speed on the way.
        r.y = (yh + 230) * std::pow(q, 1.6) - 230;
        // Passes from a slight sway in the air to the slope of the water as the landing nears.
        r.tilt = q * slope(r.frame, r.x, t, h) + (1 - q) * 0.04 * std::sin(3 * t);
        r.drawn = true;
    } else if (tau >= SeaFrame::askAt) {
        const double o = tau - SeaFrame::askAt;
        r.y = r.frame.surface(w / 2, t, h);
        // The landing presses him down by up to 9 points at 0.2 s, and he is back on the surface
        // at 0.4 s.
        if (o < 0.4)
            r.y += 9 * std::sin(pi * o / 0.4);
        r.tilt = slope(r.frame, w / 2, t, h);
        if (o < 0.8)
            r.splash = o;
        r.drawn = true;
    }
    if (r.alpha <= 0)
        r.drawn = false;
    return r;
}

void drawSurfboard(QPainter& p, double fin) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (fin > 0) {
        p.save();
        p.setOpacity(p.opacity() * fin);
        // The fin's top edge at y = 6 lies inside the board, which reaches 7 and is painted
        // afterwards, so the joint is covered.
        QPainterPath f;
        f.moveTo(86, 6);
        f.lineTo(100, 6);
        f.lineTo(97, 19);
        f.closeSubpath();
        p.fillPath(f, Color::devaGreen());
        p.strokePath(f, CanvasPaths::stroke(Color::devaInk(), 1.6));
        p.restore();
    }
    QPainterPath board;
    board.moveTo(-128, 1);
    board.quadTo(-118, -7, -78, -7);
    board.lineTo(104, -7);
    board.quadTo(118, 0, 104, 7);
    board.lineTo(-78, 7);
    board.quadTo(-118, 7, -128, 1);
    p.fillPath(board, Color::devaCream());
    p.fillPath(CanvasPaths::strokeArea(QPolygonF({QPointF(-100, 0.5), QPointF(98, 0.5)}), 2.4, false),
               Color::devaGreen());
    p.fillPath(CanvasPaths::strokeArea(QPolygonF({QPointF(-60, -3.5), QPointF(60, -3.5)}), 1.4, false),
               Color::devaWarm());
    p.strokePath(board, CanvasPaths::stroke(Color::devaInk(), 2));
    p.restore();
}

namespace {

void drawWater(QPainter& painter, const SeaFrame& f, double E, double L, double w, double h, double t) {
    // The highest the water can reach: level, ripples, wave, the back swell's 18 points and 30 to
    // spare. For h = 900 and a wave of 115 that is 578. Anything drawn higher would fall outside
    // the layer's rectangle.
    const double top = h - 150 - 9 - std::max(f.waveA, 0.0) - 18 - 30;
    VectorLayer layer(painter, QRectF(E - 12, top, w - E + 24, h - top + 1));
    QPainter& p = layer.painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // The back swell goes first, 18 points higher and 1.3 s ahead in phase, so the body painted
    // over it leaves only an uneven strip showing.
    p.fillPath(profile(f, E, w, h, t + 1.3, 18), CanvasPaths::faded(Color::oceanLight(), 0.85));
    const QPainterPath body = profile(f, E, w, h, t, 0);
    QLinearGradient deep(0, h - 260, 0, h);
    deep.setColorAt(0, Color::oceanMid());
    deep.setColorAt(1, Color::oceanDeep());
    p.fillPath(body, deep);

    // The lines lie below the highest point the body's surface can drop to
    // (h − 141), so clipping them to the body would change no pixel.
    for (int i = 0; i < 3; ++i) {
        const double y0 = h - 95 + 32 * i;
        QPolygonF line;
        for (int j = 0;; ++j) {
            const double x = E + 8.0 * j;
            if (!(x <= w))
                break;
            line.append(QPointF(x, y0 + 4 * std::sin((0.4 * i + 1.1) * t + x / (12 * i + 55))));
        }
        p.fillPath(CanvasPaths::strokeArea(line, 2, false),
                   CanvasPaths::faded(Color::oceanLight(), 0.35 - 0.08 * i));
    }

    QPolygonF crest;
    for (int j = 0;; ++j) {
        const double x = E + 6.0 * j;
        if (!(x <= w + 6))
            break;
        crest.append(QPointF(x, f.surface(x, t, h)));
    }
    const QColor crestColor = CanvasPaths::faded(Color::devaCream(), 0.9);
    p.fillPath(CanvasPaths::strokeArea(crest, 3, false), crestColor);
    // The rounded cap where the line starts, beyond its butt end (its other
    // end is off the canvas).
    if (crest.size() > 1) {
        const QPointF d = crest[1] - crest[0];
        const double back = std::atan2(-d.y(), -d.x());
        QPolygonF cap;
        for (int i = 0; i <= 12; ++i) {
            const double a = back - pi / 2 + pi * i / 12;
            cap.append(crest[0] + 1.5 * QPointF(std::cos(a), std::sin(a)));
        }
        p.fillPath(CanvasPaths::closed(cap), crestColor);
    }

    if (f.waveA > 30) {
        const QColor foam = CanvasPaths::faded(Color::devaCream(), std::min(f.waveA / 100, 1.0));
        for (int j = 0; j < 9; ++j) {
            const double x = f.waveX - 50 + 13 * j;
            const double r = 3.5 + 1.6 * (j % 3);
            circle(p, QPointF(x, f.surface(x, t, h) - 3 - 4 * std::abs(std::sin(3 * t + j))), r, foam);
        }
    }
    // Asks L rather than E, because E never goes below −20 and can't tell that the edge has left
    // the view.
    if (L > -40) {
        const double y1 = f.surface(E, t, h);
        for (int j = 0; j <= 6; ++j) {
            const double y = y1 + 30 * j;
            if (y > h)
                break;
            circle(p, QPointF(E, y), 7 + 2 * std::sin(5 * t + j), crestColor);
        }
    }
    p.restore();
}

void drawRider(QPainter& p, const SeaRider& r, double t, double h) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (r.splash) {
        const double u = *r.splash / 0.8;
        const double spread = 130 * u;
        const double size = 7 * (1 - u);
        const QColor drop = CanvasPaths::faded(Color::devaCream(), 0.95 * (1 - u));
        // The drops are highest at u ≈ 0.42 and back down by u ≈ 0.83, shrinking and fading until
        // u = 1.
        const double rise = 80 * std::sin(std::min(1.2 * u, 1.0) * pi);
        for (int i = 0; i < 18; ++i) {
            // Drops start at least 50 points to either side, which keeps them off the middle of
            // the board.
            const double dx = spread * (0.5 * hash(i) + 0.5) + 50;
            const double x = i % 2 == 0 ? r.x - dx : r.x + dx;
            const double y = r.y - rise * (0.6 * hash(i + 40) + 0.4) + 6;
            circle(p, QPointF(x, y), size * (0.4 * hash(i + 80) + 0.6) + 1.5, drop);
        }
    }
    if (r.wake) {
        for (int i = 0; i < 12; ++i) {
            const double k = i / 12.0;
            const double x = r.x + 70 + 120 * k + 6 * std::sin(7 * t + i);
            const double y = r.frame.surface(x, t, h) - 10 - 28 * k * (0.5 * std::sin(1.7 * i) + 1);
            circle(p, QPointF(x, y), 4.5 * (1 - k) + 1.2,
                   CanvasPaths::faded(Color::devaCream(), 0.9 * (1 - k)));
        }
    }
    // The splash and wake above use the sea's coordinates and must be drawn before this shift.
    // From here on the origin is the board's centre, and the tilt turns around it.
    p.translate(r.x, r.y - 2);
    p.rotate(r.tilt * 180 / pi);
    drawFaded(p, r.alpha, riderBounds, [&](QPainter& l) {
        drawSurfboard(l, 1);
        l.save();
        l.translate(-10, -7);
        l.scale(0.92, 0.92);
        // Puts the mascot's point (70, 166) at (−10, −7), on the board's upper edge, and scales
        // the figure around that point.
        l.translate(-70, -166);
        drawMascot(l, MascotPose::surf(t, r.carve), t);
        l.restore();
    });
    p.restore();
}

// One frame's rider and the sea's left edge: L where it is, E where it is drawn from.
struct SeaShot {
    SeaRider rider;
    double L = 0;
    double E = 0;
};

SeaShot shoot(QSizeF size, double tau, double t, double recede, std::optional<double> ride) {
    SeaShot s;
    s.rider = seaRider(size, tau, t, recede, ride);
    // When receding, the edge runs from −60 to exactly w, where drawSea() stops painting water:
    // for w = 1440 it is at 690 halfway. Otherwise it is the incoming front.
    s.L = recede > 0 ? (size.width() + 60) * ease(std::min(recede, 1.0)) - 60 : s.rider.frame.front;
    s.E = std::max(s.L, -20.0);
    return s;
}

} // namespace

void drawSea(QPainter& painter, QSizeF size, double tau, double t, double recede, std::optional<double> ride,
             bool withRider) {
    const SeaShot s = shoot(size, tau, t, recede, ride);
    if (s.E < size.width())
        drawWater(painter, s.rider.frame, s.E, s.L, size.width(), size.height(), t);
    if (withRider && s.rider.drawn)
        drawRider(painter, s.rider, t, size.height());
}

QRectF seaBounds(QSizeF size, double tau, double t, double recede, std::optional<double> ride,
                 bool withRider) {
    const double w = size.width();
    const double h = size.height();
    const SeaShot s = shoot(size, tau, t, recede, ride);
    const SeaRider& r = s.rider;
    const SeaFrame& f = r.frame;
    const double E = s.E;
    QRectF box;
    // The same test as in drawSea(): with the edge at or past w there is no water, and the box
    // starts out empty.
    if (E < w) {
        // The crest, its foam and the back swell; the edge's foam reaches 9 points out.
        const double top = h - 150 - 9 - std::max(f.waveA, 0.0) - 18 - 20;
        box = QRectF(E - 12, top, w - E + 12, h - top);
    }
    if (withRider && r.drawn) {
        // The board and the figure tilted by up to half a radian, the splash and the wake.
        box |= QRectF(r.x - 280, r.y - 290, 560, 340);
        if (r.wake)
            box |= QRectF(r.x + 50, r.frame.surface(r.x, t, h) - 220, 200, 240);
    }
    // Cut to the view, since the rider's box may lie partly or wholly outside; with nothing drawn
    // the result is empty.
    return box & QRectF(QPointF(0, 0), size);
}
