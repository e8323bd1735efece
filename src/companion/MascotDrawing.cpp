#include "companion/MascotDrawing.h"

#include "kit/Palette.h"
#include "kit/VectorLayer.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <tuple>

namespace {

constexpr double pi = std::numbers::pi;
constexpr double degrees = 180 / pi;

// Qt 6.4's raster engine hands every blended fill of 96 spans or more to its
// thread pool and waits, some 30 us a call at the companion's size: most of a
// frame. Source mode draws an opaque colour with the same pixels as SourceOver
// on its own thread, so the figure's opaque parts use it whenever the caller
// paints plainly (full opacity, SourceOver); translucent parts switch back.
// A part drawn inside another finds Source mode already set by it.
class OpaqueFills {
public:
    explicit OpaqueFills(QPainter& p)
        : m_p(p)
        , m_kept(p.compositionMode())
        , m_on(p.opacity() >= 1 && (m_kept == QPainter::CompositionMode_SourceOver ||
                                    m_kept == QPainter::CompositionMode_Source)) {
        if (m_on)
            m_p.setCompositionMode(QPainter::CompositionMode_Source);
    }
    ~OpaqueFills() {
        if (m_on)
            m_p.setCompositionMode(m_kept);
    }
    OpaqueFills(const OpaqueFills&) = delete;
    OpaqueFills& operator=(const OpaqueFills&) = delete;

    // Runs a drawing with translucent colours in the caller's blending.
    template <class F> void blended(F draw) {
        if (m_on)
            m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        draw();
        if (m_on)
            m_p.setCompositionMode(QPainter::CompositionMode_Source);
    }

private:
    QPainter& m_p;
    QPainter::CompositionMode m_kept;
    bool m_on;
};

// Puts back what the figure's drawings change of a painter's state: its
// transform, pen, brush and antialiasing. Cheaper than save() and restore(),
// which copy the whole state and send all of it to the engine again.
class KeptState {
public:
    explicit KeptState(QPainter& p)
        : m_p(p)
        , m_transform(p.transform())
        , m_pen(p.pen())
        , m_brush(p.brush())
        , m_antialiased(p.testRenderHint(QPainter::Antialiasing)) {}
    ~KeptState() {
        m_p.setTransform(m_transform);
        m_p.setPen(m_pen);
        m_p.setBrush(m_brush);
        m_p.setRenderHint(QPainter::Antialiasing, m_antialiased);
    }
    KeptState(const KeptState&) = delete;
    KeptState& operator=(const KeptState&) = delete;

private:
    QPainter& m_p;
    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
    bool m_antialiased;
};

// A translucent colour laid over an opaque part of the figure, as the one
// opaque colour it gives there, so that it can be drawn in Source mode.
QColor over(const QColor& ground, const QColor& c, double opacity) {
    auto mix = [&](float g, float v) { return g + (v - g) * float(opacity); };
    QColor r;
    r.setRgbF(mix(ground.redF(), c.redF()), mix(ground.greenF(), c.greenF()), mix(ground.blueF(), c.blueF()));
    return r;
}

// The figure's colours as brushes made once: a brush made from a colour
// allocates, some forty times a frame.
struct Brushes {
    QBrush ink = Color::devaInk(), cream = Color::devaCream(), green = Color::devaGreen(),
           deep = Color::devaDeep(), warm = Color::devaWarm(), white = QColor(Qt::white),
           terracotta = Color::devaTerracotta(), leather = Color::devaLeather(),
           leatherDark = Color::devaLeatherDark(), brass = Color::devaBrass(),
           cord = Color::withOpacity(Color::devaInk(), 0.75);
    QBrush cheeks = over(Color::devaGreen(), Color::devaWarm(), 0.55);
    QBrush pageEdges = over(Color::devaCream(), Color::devaInk(), 0.22);
    QBrush spineLine = Color::withOpacity(Color::devaCream(), 0.25);
    QBrush stitch = over(Color::devaLeather(), Color::devaCream(), 0.3);
    QBrush waves[3] = {over(Color::devaGreen(), Color::devaCream(), 0.6),
                       over(Color::devaGreen(), Color::devaCream(), 0.6 - 0.18),
                       over(Color::devaGreen(), Color::devaCream(), 0.6 - 0.18 * 2)};
};

const Brushes& brushes() {
    static const Brushes made;
    return made;
}

// Qt's stroker is three times slower to rasterise than a fill of the same
// outline, so the figure's curves and outlines are filled: an open line as
// the polygon around it, a closed outline as a ring of ink under the fill.
class StrokeOutline {
public:
    StrokeOutline(const QPainter& p, double width)
        : m_half(width / 2) {
        const QTransform m = p.deviceTransform();
        m_scale = std::sqrt(std::abs(m.m11() * m.m22() - m.m12() * m.m21()));
        m_capSteps = std::clamp(int(std::ceil(m_half * m_scale * 1.6)), 3, maxCapSteps);
    }

    // How many straight pieces a curve of this length needs on the device.
    int pieces(double length) const { return std::clamp(int(std::ceil(length * m_scale / 4)), 4, 48); }

    // One point of the line with its unit tangent; points come in order.
    void add(QPointF at, QPointF tangent, double miter = 1) {
        if (m_count >= maxPoints)
            return;
        m_at[m_count] = at;
        m_tangent[m_count] = tangent;
        m_miter[m_count] = miter;
        ++m_count;
    }

    void fill(QPainter& p, const QBrush& b, bool roundCaps) {
        if (m_count < 2)
            return;
        QPointF out[2 * maxPoints + 2 * 17];
        int n = 0;
        auto side = [&](int i, double sign) {
            const QPointF normal(-m_tangent[i].y(), m_tangent[i].x());
            out[n++] = m_at[i] + normal * (sign * m_half * m_miter[i]);
        };
        const QPointF* turn = capTurns(m_capSteps);
        auto cap = [&](int i, double sign) {
            const QPointF d = m_tangent[i] * sign, normal(-d.y(), d.x());
            for (int k = 1; k < m_capSteps; ++k)
                out[n++] = m_at[i] + (normal * turn[k].x() + d * turn[k].y()) * m_half;
        };
        for (int i = 0; i < m_count; ++i)
            side(i, 1);
        if (roundCaps)
            cap(m_count - 1, 1);
        for (int i = m_count - 1; i >= 0; --i)
            side(i, -1);
        if (roundCaps)
            cap(0, -1);
        VectorLayer::fillPolygon(p, out, n, b);
    }

private:
    static constexpr int maxPoints = 49, maxCapSteps = 16;

    // cos and sin of pi k / steps for k < steps: the turns of a round cap.
    static const QPointF* capTurns(int steps) {
        static const auto turns = [] {
            std::array<std::array<QPointF, maxCapSteps>, maxCapSteps + 1> t{};
            for (int s = 1; s <= maxCapSteps; ++s)
                for (int k = 0; k < s; ++k) {
                    const double a = std::numbers::pi * k / s;
                    t[s][k] = {std::cos(a), std::sin(a)};
                }
            return t;
        }();
        return turns[steps].data();
    }

    double m_half;
    double m_scale = 1;
    int m_capSteps = 8;
    int m_count = 0;
    QPointF m_at[maxPoints];
    QPointF m_tangent[maxPoints];
    double m_miter[maxPoints];
};

// sqrt rather than hypot: these lengths never come near overflow, and
// hypot is several times slower.
double length(QPointF v) {
    return std::sqrt(v.x() * v.x() + v.y() * v.y());
}

QPointF unit(QPointF v, QPointF fallback) {
    const double len = length(v);
    return len > 1e-9 ? v / len : fallback;
}

// A quadratic curve stroked with butt or round caps.
void strokeQuad(QPainter& p, QPointF a, QPointF c, QPointF b, double width, const QBrush& colour,
                bool roundCaps = true) {
    StrokeOutline line(p, width);
    const QPointF chord = unit(b - a, {1, 0});
    const int n = line.pieces(length(c - a) + length(b - c));
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n, u = 1 - t;
        const QPointF at = a * (u * u) + c * (2 * t * u) + b * (t * t);
        line.add(at, unit((c - a) * u + (b - c) * t, chord));
    }
    line.fill(p, colour, roundCaps);
}

// A polyline stroked with mitre joins (all of its turns are gentle) and round caps.
void strokePolyline(QPainter& p, const QPointF* pts, int count, double width, const QBrush& colour) {
    StrokeOutline line(p, width);
    QPointF previous = unit(pts[1] - pts[0], {1, 0});
    for (int i = 0; i < count; ++i) {
        const QPointF next = i + 1 < count ? unit(pts[i + 1] - pts[i], previous) : previous;
        const QPointF bisector = unit(previous + next, next);
        // The mitre's length over half the width is 1 / cos of half the turn.
        const double cosHalf = bisector.x() * next.x() + bisector.y() * next.y();
        line.add(pts[i], bisector, cosHalf > 0.1 ? 1 / cosHalf : 1);
        previous = next;
    }
    line.fill(p, colour, true);
}

// The figure's shapes are filled with the pen off. The parts that never
// change are fixed paths, whose curves a layer flattens only once.
using Fixed = VectorLayer::FixedPath;

void fill(QPainter& p, const QPainterPath& path, const QBrush& b) {
    VectorLayer::fill(p, path, b);
}

void fill(QPainter& p, const Fixed& path, const QBrush& b) {
    VectorLayer::fill(p, path, b);
}

// Straight lines with butt caps, as the rectangles they cover: Qt draws
// lines thinner than a device pixel with a cosmetic pen instead.
QPainterPath linesArea(std::initializer_list<QLineF> lines, double width) {
    QPainterPath area;
    area.setFillRule(Qt::WindingFill);
    for (const QLineF& l : lines) {
        const QPointF along = (l.p2() - l.p1()) / l.length();
        const QPointF side(-along.y() * width / 2, along.x() * width / 2);
        const QPointF corners[] = {l.p1() + side, l.p2() + side, l.p2() - side, l.p1() - side};
        area.addPolygon(QPolygonF(QList<QPointF>(corners, corners + 4)));
        area.closeSubpath();
    }
    return area;
}

// The figure's curved shapes are kept eight times larger and drawn with the
// painter scaled back. A curve is flattened in its path's own units, where any
// piece shorter than one unit is halved until its control points lie within a
// quarter of a device pixel of its start, however flat it is: a 2-unit
// highlight came to 45 edges. Eight times larger, a piece stops once it lies
// within a quarter pixel of its chord. Scaling by a power of two is exact, so
// a curve whose pieces stay longer than a unit flattens as before.
constexpr double fine = 8;

QPainterPath enlarged(const QPainterPath& path) {
    return QTransform::fromScale(fine, fine).map(path);
}

QRectF enlarged(const QRectF& r) {
    return {r.x() * fine, r.y() * fine, r.width() * fine, r.height() * fine};
}

// Draws in the enlarged units, with their origin at `at`, until it goes.
class FineUnits {
public:
    explicit FineUnits(QPainter& p, QPointF at = {})
        : m_p(p)
        , m_kept(p.transform()) {
        QTransform t = m_kept;
        t.translate(at.x(), at.y());
        t.scale(1 / fine, 1 / fine);
        p.setTransform(t);
    }
    ~FineUnits() { m_p.setTransform(m_kept); }
    FineUnits(const FineUnits&) = delete;
    FineUnits& operator=(const FineUnits&) = delete;

private:
    QPainter& m_p;
    QTransform m_kept;
};

// A shape's outline of ink, centred on its edge, and the fill inside it:
// the outline is drawn first, the fill on top.
struct Outlined {
    Fixed ink;
    Fixed inside;
};

// Both in the enlarged units.
Outlined outlined(const QRectF& r, double radius, double width) {
    const double h = width / 2;
    return {enlarged(continuousRoundedRect(r.adjusted(-h, -h, h, h), radius + h)),
            enlarged(continuousRoundedRect(r.adjusted(h, h, -h, -h), std::max(0.0, radius - h)))};
}

Outlined outlinedEllipse(const QRectF& r, double width) {
    const double h = width / 2;
    QPainterPath ink, inside;
    ink.addEllipse(enlarged(r.adjusted(-h, -h, h, h)));
    inside.addEllipse(enlarged(r.adjusted(h, h, -h, -h)));
    return {ink, inside};
}

void fillOutlined(QPainter& p, const Outlined& shape, const QBrush& fillColour) {
    fill(p, shape.ink, brushes().ink);
    fill(p, shape.inside, fillColour);
}

// A shape made once about the origin, drawn with its origin at `at`.
void fillOutlinedAt(QPainter& p, QPointF at, const Outlined& shape, const QBrush& fillColour) {
    const FineUnits units(p, at);
    fillOutlined(p, shape, fillColour);
}

// Translucent fills are the ones Qt 6.4 hands to its thread pool once they
// come to 96 spans, about ten times slower at this size; while the painter is
// not rotated they are drawn in pieces that stay below that.

// The ground shadow, as one rectangle per device row as wide as the ellipse
// is on average over that row.
void fillShadow(QPainter& p, const QRectF& r, const QColor& c) {
    const QTransform device = p.deviceTransform();
    const QRectF e = device.mapRect(r);
    constexpr int maxRows = 128;
    if (device.type() > QTransform::TxScale || e.height() > maxRows - 2 || e.isEmpty()) {
        QPainterPath ellipse;
        ellipse.addEllipse(r);
        fill(p, ellipse, c);
        return;
    }
    const QTransform back = device.inverted();
    const double cx = e.center().x(), cy = e.center().y(), rx = e.width() / 2, ry = e.height() / 2;
    // One fill of every row: no two rows share a device row, so each pixel
    // is the one a fill of its own row gives, for one call instead of a dozen.
    thread_local QPainterPath rows;
    rows.clear();
    rows.setFillRule(Qt::WindingFill);
    for (int y = int(std::floor(e.top())); y < int(std::ceil(e.bottom())); ++y) {
        double sum = 0;
        for (int k = 0; k < 4; ++k) {
            const double dy = (y + (k + 0.5) / 4 - cy) / ry;
            if (std::abs(dy) < 1)
                sum += rx * std::sqrt(1 - dy * dy);
        }
        if (sum > 0)
            rows.addRect(back.mapRect(QRectF(cx - sum / 4, y, sum / 2, 1)));
    }
    p.setPen(Qt::NoPen);
    fill(p, rows, c);
}

// A translucent rectangle, in bands of a few device rows.
void fillTranslucentRect(QPainter& p, const QRectF& r, const QBrush& c) {
    const QTransform device = p.deviceTransform();
    const QRectF e = device.mapRect(r);
    constexpr int maxBands = 64, bandRows = 24;
    if (device.type() > QTransform::TxScale || e.height() > maxBands * bandRows) {
        p.fillRect(r, c);
        return;
    }
    const QTransform back = device.inverted();
    QRectF bands[maxBands];
    int n = 0;
    for (double y = e.top(); y < e.bottom() && n < maxBands; y += bandRows)
        bands[n++] = back.mapRect(QRectF(e.left(), y, e.width(), std::min<double>(bandRows, e.bottom() - y)));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRects(bands, n);
}

// The spine: the inside of the cover's outline left of x = 44, its right edge square.
QPainterPath spinePath() {
    constexpr double r = 7, e = 1.52866483 * r;
    const double x0 = 31, y0 = 31, x1 = 44, y1 = 129;
    QPainterPath path({x1, y1});
    path.lineTo(x1, y0);
    path.lineTo(x0 + e, y0);
    path.cubicTo(x0 + 1.08849323 * r, y0, x0 + 0.86840689 * r, y0, x0 + 0.63149399 * r, y0 + 0.07491100 * r);
    path.cubicTo(x0 + 0.37282392 * r, y0 + 0.16905899 * r, x0 + 0.16905899 * r, y0 + 0.37282392 * r,
                 x0 + 0.07491100 * r, y0 + 0.63149399 * r);
    path.cubicTo(x0, y0 + 0.86840689 * r, x0, y0 + 1.08849323 * r, x0, y0 + e);
    path.lineTo(x0, y1 - e);
    path.cubicTo(x0, y1 - 1.08849323 * r, x0, y1 - 0.86840689 * r, x0 + 0.07491100 * r, y1 - 0.63149399 * r);
    path.cubicTo(x0 + 0.16905899 * r, y1 - 0.37282392 * r, x0 + 0.37282392 * r, y1 - 0.16905899 * r,
                 x0 + 0.63149399 * r, y1 - 0.07491100 * r);
    path.cubicTo(x0 + 0.86840689 * r, y1, x0 + 1.08849323 * r, y1, x0 + e, y1);
    path.closeSubpath();
    return path;
}

// The shapes that never change in their own frame (the book's, the bag's, or
// about a foot, a hand or a pupil), made once by the functions that draw them,
// in the enlarged units.
struct Parts {
    // The book.
    Outlined pages = outlined({38, 34, 78, 98}, 6, 1.6);
    // Two more page edges, at x = 109.1 and 106.9, would lie wholly under the
    // cover's outline, at least 1.4 units inside its edge, in every pose.
    Fixed pageEdges = enlarged(linesArea({{113.5, 40, 113.5, 127}, {111.3, 40, 111.3, 127}}, 0.8));
    // The cover (30, 30, 80, 100), its outline of width 2 and the green inside it.
    Fixed coverInk = enlarged(continuousRoundedRect({29, 29, 82, 102}, 9));
    Fixed cover = enlarged(continuousRoundedRect({31, 31, 78, 98}, 7));
    Fixed spine = enlarged(spinePath());
    // The spine line straddles the spine's edge, over two greens.
    Fixed spineLine = enlarged(linesArea({{44, 34, 44, 126}}, 1));
    Fixed label = enlarged(continuousRoundedRect({58, 56, 30, 18}, 2));
    Fixed thickBars = enlarged(bars(true)), thinBars = enlarged(bars(false));
    // The two eyes and the two cheeks never overlap, so each colour is one fill.
    Fixed whites = enlarged(ellipses({{56, 51, 12, 14}, {82, 51, 12, 14}}));
    Fixed cheeks = enlarged(ellipses({{49.5, 67, 9, 5}, {91.5, 67, 9, 5}}));
    // The bag's body (-15, 5, 30, 21) with its outline of width 1.8, which
    // covers the ends of the flap seam; its clasp.
    Outlined bagBody = outlined({-15, 5, 30, 21}, 3.5, 1.8);
    Fixed seam = enlarged(linesArea({{-14.1, 11.5, 14.1, 11.5}}, 1.5));
    Outlined clasp = outlined({-3.5, 9, 7, 5.5}, 1.2, 1);
    // A shoe about its foot, a hand, the knob of the pull cord.
    Outlined shoe = outlined({-9, -3, 18, 9}, 4.5, 1.6);
    Outlined hand = outlinedEllipse({-5.5, -5.5, 11, 11}, 1.6);
    Outlined knob = outlinedEllipse({-3.5, -4, 7, 9}, 1.2);

    static QPainterPath ellipses(std::initializer_list<QRectF> rects) {
        QPainterPath path;
        for (const QRectF& r : rects)
            path.addEllipse(r);
        return path;
    }
    // The back label's barcode: every third bar thick.
    static QPainterPath bars(bool thick) {
        QPainterPath area;
        area.setFillRule(Qt::WindingFill);
        for (int i = 0; i < 9; ++i)
            if ((i % 3 == 0) == thick)
                area.addPath(linesArea({{61.5 + 2.9 * i, 59, 61.5 + 2.9 * i, 71}}, thick ? 1.6 : 0.8));
        return area;
    }
};

const Parts& parts() {
    static const Parts made;
    return made;
}

void drawFace(QPainter& p, const MascotPose& pose, double t) {
    const Parts& s = parts();
    const Brushes& b = brushes();
    drawBookTitle(p, {76, 92}, 9.5);

    const bool blinking = std::fmod(t, 4.3) > 4.16;
    if (blinking)
        for (double ex : {62.0, 88.0})
            strokeQuad(p, {ex - 5, 58}, {ex, 62}, {ex + 5, 58}, 2.2, b.cream);
    {
        const FineUnits units(p);
        if (!blinking) {
            fill(p, s.whites, b.cream);
            // Cleared rather than made anew: a cleared path keeps its storage.
            thread_local QPainterPath pupils, highlights;
            pupils.clear();
            highlights.clear();
            for (double ex : {62.0, 88.0}) {
                const QRectF pupil(ex - 3.3 + pose.look.x(), 55.5 + pose.look.y(), 6.6, 6.6);
                pupils.addEllipse(enlarged(pupil));
                highlights.addEllipse(enlarged(QRectF(pupil.x() + 1.9, pupil.y() + 0.9, 2, 2)));
            }
            fill(p, pupils, b.ink);
            fill(p, highlights, b.white);
        }
        fill(p, s.cheeks, b.cheeks);
    }

    strokeQuad(p, {67, 72}, {75, 80}, {83, 72}, 2.4, b.cream);
}

void drawBackLabel(QPainter& p) {
    const Parts& s = parts();
    const Brushes& b = brushes();
    const FineUnits units(p);
    fill(p, s.label, b.cream);
    fill(p, s.thickBars, b.ink);
    fill(p, s.thinBars, b.ink);
}

void drawLeg(QPainter& p, double x0, double angle, double drop, double bob, double side) {
    const QPointF hip(x0, 124 + bob);
    const QPointF foot(x0 + 26 * std::sin(angle),
                       std::min(124 + bob + std::cos(angle) * (36 + drop), 160 + drop));
    const QPointF mid = (hip + foot) / 2;
    strokeQuad(p, hip, {mid.x() + 4 * side, mid.y()}, foot, 5.5, brushes().ink);
    fillOutlinedAt(p, {foot.x() + 3 * side, foot.y()}, parts().shoe, brushes().terracotta);
}

void drawArm(QPainter& p, QPointF shoulder, QPointF arm, bool holdsBag, double bagSwing, double side) {
    const QPointF hand = shoulder + arm;
    if (holdsBag)
        drawBag(p, {hand.x(), hand.y() + 1}, bagSwing);
    strokeQuad(p, shoulder, {shoulder.x() + arm.x() / 2 + 5 * side, shoulder.y() + arm.y() / 2 - 3}, hand, 5,
               brushes().ink);
    fillOutlinedAt(p, hand, parts().hand, brushes().cream);
}

} // namespace

QPainterPath continuousRoundedRect(const QRectF& r, double radius) {
    QPainterPath path;
    const double half = std::min(r.width(), r.height()) / 2;
    if (radius <= 0) {
        path.addRect(r);
        return path;
    }
    constexpr double extent = 1.52866483;
    if (radius * extent > half) {
        const double c = std::min(radius, half);
        path.addRoundedRect(r, c, c);
        return path;
    }

    struct Corner {
        QPointF at, along, across;
    };
    const Corner corners[] = {
        {r.topRight(), {1, 0}, {0, 1}},
        {r.bottomRight(), {0, 1}, {-1, 0}},
        {r.bottomLeft(), {-1, 0}, {0, -1}},
        {r.topLeft(), {0, -1}, {1, 0}},
    };
    for (const Corner& c : corners) {
        auto pt = [&](double a, double b) { return c.at - c.along * (a * radius) + c.across * (b * radius); };
        if (path.isEmpty())
            path.moveTo(pt(extent, 0));
        else
            path.lineTo(pt(extent, 0));
        path.cubicTo(pt(1.08849323, 0), pt(0.86840689, 0), pt(0.63149399, 0.07491100));
        path.cubicTo(pt(0.37282392, 0.16905899), pt(0.16905899, 0.37282392), pt(0.07491100, 0.63149399));
        path.cubicTo(pt(0, 0.86840689), pt(0, 1.08849323), pt(0, extent));
    }
    path.closeSubpath();
    return path;
}

void drawBookTitle(QPainter& p, QPointF centre, double size) {
    // The glyphs' outlines, shaped once at ten times the size (pixel sizes
    // are whole numbers) and centred on the origin; filled like any shape, so
    // that the title looks the same at every turn of the book.
    static const Fixed title = [] {
        QFont f(QStringLiteral("Noto Serif"));
        f.setPixelSize(100);
        f.setWeight(QFont::Black);
        f.setHintingPreference(QFont::PreferNoHinting);
        QTextLayout layout(QStringLiteral("ORVO"), f);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        const QPointF topLeft(-line.naturalTextWidth() / 2, -line.height() / 2);
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QRawFont font = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> at = run.positions();
            for (qsizetype i = 0; i < glyphs.size(); ++i)
                path.addPath(font.pathForGlyph(glyphs[i]).translated(topLeft + at.value(i)));
        }
        return path;
    }();

    const QTransform kept = p.transform();
    p.translate(centre);
    p.scale(size / 100, size / 100);
    fill(p, title, brushes().warm);
    p.setTransform(kept);
}

namespace {

void bookCover(QPainter& p, double r, double t) {
    const KeptState kept(p);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    OpaqueFills opaque(p);
    const Brushes& b = brushes();

    strokeQuad(p, {92, 40}, {90 - r / 2, 22}, {99 + r, 9}, 7, b.warm, false);
    // Round caps and a round join: two round-capped strokes meeting at the tip.
    const QPointF notch[] = {{95.5 + r, 7}, {99 + r, 12}, {102.5 + r, 7}};
    for (int i = 0; i < 2; ++i)
        strokeQuad(p, notch[i], (notch[i] + notch[i + 1]) / 2, notch[i + 1], 3, b.warm);

    {
        const Parts& s = parts();
        const FineUnits units(p);
        fillOutlined(p, s.pages, b.cream);
        fill(p, s.pageEdges, b.pageEdges);
        fill(p, s.coverInk, b.ink);
        fill(p, s.cover, b.green);
        fill(p, s.spine, b.deep);
        opaque.blended([&] { fill(p, s.spineLine, b.spineLine); });
    }

    // Each wave is sin(phase + 2.4 pi j / n) for j = 0 … n over 58 units, its
    // points stepped by turning (cos, sin) of the phase rather than by n + 1
    // sines. Twenty pieces a device pixel wide stray at most 0.05 px from the
    // sine; larger, forty.
    const QTransform m = p.deviceTransform();
    const double scale = std::max(length({m.m11(), m.m12()}), length({m.m21(), m.m22()}));
    const int n = std::clamp(int(std::ceil(20 * scale - 1e-9)), 20, 40);
    const double stepCos = std::cos(2.4 * pi / n), stepSin = std::sin(2.4 * pi / n);
    QPointF wave[41];
    for (int i = 0; i < 3; ++i) {
        double s = std::sin(1.8 * t + 0.9 * i), c = std::cos(1.8 * t + 0.9 * i);
        for (int j = 0; j <= n; ++j) {
            wave[j] = {48 + 58.0 / n * j, 103 + 6 * i + 2.4 * s};
            const double next = s * stepCos + c * stepSin;
            c = c * stepCos - s * stepSin;
            s = next;
        }
        strokePolyline(p, wave, n + 1, 1.6, b.waves[i]);
    }
}

void bag(QPainter& p, QPointF handle, double angle) {
    const KeptState kept(p);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(handle);
    p.rotate(angle * degrees);
    p.setPen(Qt::NoPen);
    const OpaqueFills opaque(p);
    const Parts& s = parts();

    const Brushes& b = brushes();
    strokeQuad(p, {-6, 6}, {0, -4}, {6, 6}, 2.6, b.ink);
    {
        const FineUnits units(p);
        fillOutlined(p, s.bagBody, b.leather);
        fill(p, s.seam, b.leatherDark);
    }
    strokeQuad(p, {-11, 15.5}, {-11, 18.75}, {-11, 22}, 1.4, b.stitch);
    fillOutlinedAt(p, {}, s.clasp, b.brass);
}

void mascot(QPainter& p, const MascotPose& pose, double t) {
    const KeptState kept(p);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QTransform base = p.transform();
    OpaqueFills opaque(p);

    if (pose.shadow) {
        const double k = pose.hop > 20 ? 0.5 : 1 - pose.hop / 40;
        opaque.blended([&] {
            fillShadow(p, {70 - 32 * k, 163, 64 * k, 10}, Color::black(std::min(1.0, 0.16 * k)));
        });
    }

    if (pose.cord) {
        const double cx = pose.cord->x(), cy = pose.cord->y();
        opaque.blended([&] { fillTranslucentRect(p, {cx - 0.65, -46, 1.3, cy - 4 + 46}, brushes().cord); });
        fillOutlinedAt(p, {cx, cy}, parts().knob, brushes().warm);
    }

    // Body frame: hop, roll and the squeeze of the turn about the vertical axis.
    const double c = std::cos(pose.spin);
    const double sx = c >= 0 ? std::max(c, 0.06) : std::min(c, -0.06);
    p.translate(70, 88 - pose.hop);
    p.rotate(pose.roll * degrees);
    p.scale(sx, 1);
    p.translate(-70, -88);

    drawLeg(p, 56, pose.legL, pose.dropL, pose.bob, -1);
    drawLeg(p, 84, pose.legR, pose.dropR, pose.bob, +1);

    // Book frame: the bob and the tilt about the middle of the book.
    p.translate(70, 80 + pose.bob);
    p.rotate(pose.tilt * degrees);
    p.translate(-70, -80);

    drawBookCover(p, pose.ribbon, t);
    if (c >= 0)
        drawFace(p, pose, t);
    else
        drawBackLabel(p);

    using Kind = BagState::Kind;
    drawArm(p, MascotPose::shoulderL, pose.armL, pose.bag.kind == Kind::left, pose.bagSwing, -1);
    if (pose.showArmR)
        drawArm(p, MascotPose::shoulderR, pose.armR, pose.bag.kind == Kind::right, pose.bagSwing, +1);

    if (pose.bag.kind == Kind::flying) {
        p.setTransform(base);
        drawBag(p, {pose.bag.point.x(), pose.bag.point.y() + 1}, pose.bag.angle);
    }
}

// Everything a figure may touch, in figure units: hops, thrown bags and the
// pull cord above the box, a kicking foot below it.
const QRectF figureBounds(-40, -60, 220, 270);

} // namespace

void drawBookCover(QPainter& p, double ribbonOffset, double t) {
    VectorLayer layer(p, QRectF(20, 0, 110, 140));
    bookCover(layer.painter(), ribbonOffset, t);
}

void drawBag(QPainter& p, QPointF handle, double angle) {
    VectorLayer layer(p, QRectF(handle.x() - 30, handle.y() - 30, 60, 60));
    bag(layer.painter(), handle, angle);
}

QRectF mascotBounds(const MascotPose& pose) {
    // The same frames as drawing uses, each part by its box with its line's
    // half width and a unit more for antialiasing.
    const double c = std::cos(pose.spin);
    const double sx = c >= 0 ? std::max(c, 0.06) : std::min(c, -0.06);
    QTransform body;
    body.translate(70, 88 - pose.hop);
    body.rotate(pose.roll * degrees);
    body.scale(sx, 1);
    body.translate(-70, -88);
    QTransform book = body;
    book.translate(70, 80 + pose.bob);
    book.rotate(pose.tilt * degrees);
    book.translate(-70, -80);

    QRectF all;
    const auto add = [&](const QTransform& frame, QRectF r, double margin) {
        all |= frame.mapRect(r.normalized().adjusted(-margin, -margin, margin, margin));
    };
    const auto points = [](std::initializer_list<QPointF> ps) {
        QRectF r(*ps.begin(), QSizeF(0, 0));
        for (const QPointF& p : ps)
            r |= QRectF(p, QSizeF(0, 0)).normalized().adjusted(0, 0, 1e-9, 1e-9);
        return r;
    };
    // The bag turned about its handle: its outlined body reaches 15.9 units
    // sideways, 4.3 up and 26.9 down.
    const auto bagAt = [&](const QTransform& frame, QPointF handle, double angle) {
        QTransform t = frame;
        t.translate(handle.x(), handle.y());
        t.rotate(angle * degrees);
        add(t, QRectF(-16, -5, 32, 32), 1);
    };

    if (pose.shadow) {
        const double k = pose.hop > 20 ? 0.5 : 1 - pose.hop / 40;
        add(QTransform(), QRectF(70 - 32 * k, 163, 64 * k, 10), 1);
    }
    if (pose.cord)
        add(QTransform(), QRectF(pose.cord->x() - 4.5, -46, 9, pose.cord->y() + 6 + 46), 1);
    for (const auto& [x0, angle, drop, side] :
         {std::tuple{56.0, pose.legL, pose.dropL, -1.0}, std::tuple{84.0, pose.legR, pose.dropR, 1.0}}) {
        const QPointF hip(x0, 124 + pose.bob);
        const QPointF foot(x0 + 26 * std::sin(angle),
                           std::min(124 + pose.bob + std::cos(angle) * (36 + drop), 160 + drop));
        add(body, points({hip, foot, QPointF((hip.x() + foot.x()) / 2 + 4 * side, (hip.y() + foot.y()) / 2)}),
            3.75);
        add(body, QRectF(foot.x() - 9 + 3 * side, foot.y() - 3, 18, 9), 1.8);
    }
    // Cover, pages and the ribbon, which sways sideways by its offset.
    add(book, QRectF(29, 29, 87.8, 102), 1.5);
    const double r = pose.ribbon;
    add(book, points({QPointF(92, 40), QPointF(90 - r / 2, 22), QPointF(99 + r, 9)}), 4.5);
    add(book, QRectF(95.5 + r, 7, 7, 5), 2.5);
    using Kind = BagState::Kind;
    for (const auto& [shoulder, arm, holds, shown] :
         {std::tuple{MascotPose::shoulderL, pose.armL, pose.bag.kind == Kind::left, true},
          std::tuple{MascotPose::shoulderR, pose.armR, pose.bag.kind == Kind::right, pose.showArmR}}) {
        if (!shown)
            continue;
        const QPointF hand = shoulder + arm;
        add(book, points({shoulder, hand, shoulder + arm / 2}), 8);
        add(book, QRectF(hand.x() - 5.5, hand.y() - 5.5, 11, 11), 1.8);
        if (holds)
            bagAt(book, {hand.x(), hand.y() + 1}, pose.bagSwing);
    }
    if (pose.bag.kind == Kind::flying)
        bagAt(QTransform(), {pose.bag.point.x(), pose.bag.point.y() + 1}, pose.bag.angle);
    return all;
}

void drawMascot(QPainter& p, const MascotPose& pose, double t) {
    VectorLayer layer(p, figureBounds);
    mascot(layer.painter(), pose, t);
}
