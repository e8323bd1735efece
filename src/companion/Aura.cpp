#include "companion/Aura.h"

#include "kit/AnimationTime.h"
#include "kit/CanvasPaths.h"
#include "kit/FrameTicker.h"
#include "kit/Palette.h"
#include "kit/VectorLayer.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRadialGradient>
#include <QRegion>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace AuraShape {

int ringSegments(double R) {
    const double n = std::floor(2.5 * R);
    return std::isfinite(n) && n > 96 ? static_cast<int>(n) : 96;
}

QPolygonF ring(const QPointF& c, double R, double A, double k, double s, double t) {
    const int n = ringSegments(R);
    QPolygonF points(n + 1);
    QPointF* out = points.data();
    // θ and the wave's phase each advance by a fixed step: their sines and
    // cosines turn by a rotation from one point to the next (a breathing orb
    // asks for another n nearly every frame, so nothing is kept).
    const double step = 2.0 * std::numbers::pi / n;
    const double cosStep = std::cos(step), sinStep = std::sin(step);
    const double cosWave = std::cos(k * step), sinWave = std::sin(k * step);
    double cosTheta = 1, sinTheta = 0, sinPhase = std::sin(s * t), cosPhase = std::cos(s * t);
    for (int i = 0; i < n; ++i) {
        const double rho = R + A * sinPhase;
        out[i] = QPointF(c.x() + rho * cosTheta, c.y() + rho * sinTheta);
        const double nextCos = cosTheta * cosStep - sinTheta * sinStep;
        sinTheta = sinTheta * cosStep + cosTheta * sinStep;
        cosTheta = nextCos;
        const double nextSin = sinPhase * cosWave + cosPhase * sinWave;
        cosPhase = cosPhase * cosWave - sinPhase * sinWave;
        sinPhase = nextSin;
    }
    out[n] = out[0];
    return points;
}

QPolygonF waveLine(const QPointF& c, double r, int i, double t) {
    QPolygonF points;
    if (!(r > 0) || !std::isfinite(r))
        return points;
    const double y = c.y() - 0.35 * r + i * 0.35 * r;
    const double phase = (2.2 + 0.5 * i) * t;
    const double start = c.x() - 1.2 * r;
    const double end = c.x() + 1.2 * r;
    // The phase follows the canvas x, not the distance from the centre; each
    // step of 3 turns it by the same angle, added by a rotation.
    const double turn = 3.0 / (0.35 * r);
    const double cosTurn = std::cos(turn), sinTurn = std::sin(turn);
    double sinPhase = std::sin(phase + start / (0.35 * r)), cosPhase = std::cos(phase + start / (0.35 * r));
    points.reserve(qsizetype(std::max(0.0, std::min(1e6, 2.4 * r / 3.0))) + 1);
    for (int step = 0;; ++step) {
        const double x = start + 3.0 * step;
        if (!(x <= end))
            break;
        points.append(QPointF(x, y + 0.08 * r * sinPhase));
        const double s = sinPhase * cosTurn + cosPhase * sinTurn;
        cosPhase = cosPhase * cosTurn - sinPhase * sinTurn;
        sinPhase = s;
    }
    return points;
}

QPointF center(const QSizeF& size, double verticalOffset, double floatAmplitude, double t) {
    return QPointF(size.width() / 2.0,
                   size.height() / 2.0 + verticalOffset + floatAmplitude * std::sin(1.5 * t));
}

} // namespace AuraShape

namespace {

// The points of a closed polygon its outline needs: a point is left out
// where every point skipped lies within tolerance of the line that replaces
// them.
QPolygonF simplified(const QPolygonF& ring, double tolerance) {
    qsizetype n = ring.size();
    if (n > 1 && ring.first() == ring.last())
        --n;
    if (n < 8 || !(tolerance > 0))
        return ring;
    const auto near = [&](qsizetype from, qsizetype to) {
        const QPointF a = ring[from], d = ring[to % n] - a;
        const double length = std::hypot(d.x(), d.y());
        for (qsizetype k = from + 1; k < to; ++k) {
            const QPointF e = ring[k] - a;
            if (!(std::abs(d.x() * e.y() - d.y() * e.x()) <= tolerance * length))
                return false;
        }
        return true;
    };
    QPolygonF out;
    out.reserve(n + 1);
    out.append(ring[0]);
    for (qsizetype a = 0; a < n;) {
        qsizetype b = a + 1;
        while (b < n && b - a < 16 && near(a, b + 1))
            ++b;
        if (b >= n)
            break;
        out.append(ring[b]);
        a = b;
    }
    out.append(ring[0]);
    return out;
}

// A ring ρ = R + A·sin(s·t + k·θ) sampled at θ_i = 2πi/n: advancing the
// phase by k·2π/n gives the same polygon turned by one segment, so its
// outline and stroke are kept for phases a small fraction of that step apart
// and turned into place. Each is filled on first use by the drawing functions.
class TurningRing {
public:
    struct Shape {
        double scale;         // the device pixels a unit it was built for
        QPolygonF ring;       // the outline's points, around (0, 0); empty unless asked for
        QPainterPath outline; // empty unless asked for
        QPainterPath stroke;
    };

    TurningRing(double R, double A, double k, double s, double width, bool withOutline)
        : m_R(R)
        , m_A(A)
        , m_k(k)
        , m_s(s)
        , m_width(width)
        , m_withOutline(withOutline)
        , m_n(AuraShape::ringSegments(R))
        , m_step(k * 2.0 * std::numbers::pi / m_n) {
        // The nearest kept phase moves no point by more than a hundredth of a
        // pixel from where the ring at the exact phase has it.
        const double buckets = std::ceil(std::abs(A * m_step) / (2 * 0.01));
        m_shapes.resize(size_t(std::clamp(buckets, 1.0, 512.0)));
    }

    double innerRadius() const { return (m_R - std::abs(m_A)) * std::cos(std::numbers::pi / m_n); }
    double outerRadius() const { return m_R + std::abs(m_A); }

    // The ring at time t around (0, 0) for a device of scale device pixels a
    // unit, and the angle in radians it is turned by.
    std::pair<const Shape*, double> at(double t, double scale) {
        const double q = m_s * t / m_step;
        double turns = std::floor(q);
        const int count = int(m_shapes.size());
        int bucket = int(std::lround((q - turns) * count));
        if (bucket >= count) {
            bucket = 0;
            turns += 1;
        }
        std::unique_ptr<Shape>& shape = m_shapes[size_t(bucket)];
        if (!shape || shape->scale != scale) {
            const double phase = m_step * bucket / count;
            const QPolygonF ring = AuraShape::ring(QPointF(), m_R, m_A, m_k, m_s, phase / m_s);
            shape = std::make_unique<Shape>();
            shape->scale = scale;
            // Points a line replaces within a hundredth of a device pixel do
            // not show; the body's outline, under the rim, shows a tenth of
            // what it covers.
            if (m_withOutline) {
                shape->ring = ring;
                shape->outline = CanvasPaths::closed(simplified(ring, 0.2 / scale));
            }
            // The stroke's two sides, each closed on its first point.
            const QPolygonF sides = CanvasPaths::strokePolygon(ring, m_width, true);
            shape->stroke.setFillRule(Qt::WindingFill);
            for (const QPolygonF side : {sides.first(sides.size() / 2), sides.sliced(sides.size() / 2)}) {
                shape->stroke.addPolygon(simplified(side, 0.01 / scale));
                shape->stroke.closeSubpath();
            }
        }
        const double segments = std::fmod(turns, double(m_n));
        return {shape.get(), -2.0 * std::numbers::pi * segments / m_n};
    }

private:
    double m_R, m_A, m_k, m_s, m_width;
    bool m_withOutline;
    int m_n;
    double m_step;
    std::vector<std::unique_ptr<Shape>> m_shapes;
};

// The part of a wave line's band inside the body, cut along the body's own
// outline instead of clipping by it: the outline is a star around (0, 0)
// whose point k lies at angle 2πk/n, turned by angle and moved to c. The rim
// is drawn over the cut, so the product of two coverages a clip would give
// along it cannot show.
class BodyCut {
public:
    BodyCut(const QPolygonF& ring, double inner, double outer, double angle, const QPointF& c)
        : m_v(ring.constData())
        , m_n(int(ring.size()) - 1)
        , m_step(2.0 * std::numbers::pi / m_n)
        , m_inner2(inner * inner * (1 - 1e-9))
        , m_outer2(outer * outer * (1 + 1e-9))
        , m_cos(std::cos(angle))
        , m_sin(std::sin(angle))
        , m_c(c) {}

    // The part of band inside the body, both in the painter's coordinates.
    // False where the band is not one simple crossing of the outline (then a
    // clip has to do).
    bool cut(const QPolygonF& band, std::vector<QPointF>& out) const {
        out.clear();
        const size_t count = size_t(band.size());
        if (count < 3 || m_n < 3)
            return false;
        thread_local std::vector<quint8> in;
        in.resize(count);
        quint8* const flags = in.data();
        const QPointF* const points = band.constData();
        const double cx = m_c.x(), cy = m_c.y(), inner2 = m_inner2, outer2 = m_outer2;
        size_t inside = 0;
        for (size_t i = 0; i < count; ++i) {
            const double dx = points[i].x() - cx, dy = points[i].y() - cy;
            const double d2 = dx * dx + dy * dy;
            flags[i] = d2 < inner2 ? 1 : d2 > outer2 ? 0 : isInside(toBody(points[i]));
            inside += flags[i];
        }
        if (inside == count) {
            out.assign(points, points + count);
            return true;
        }
        if (inside == 0)
            return false;
        out.reserve(count + 16);
        // From an outside point on: every inside run, and from where it
        // leaves the body along the outline to where the next one enters.
        size_t start = 0;
        while (flags[start])
            ++start;
        const auto index = [&](size_t k) { return start + k >= count ? start + k - count : start + k; };
        int leftAt = -1, firstEntry = -1;
        for (size_t k = 0;;) {
            size_t first = k + 1;
            while (first < count && !flags[index(first)])
                ++first;
            if (first >= count)
                break;
            // The point at count is the first again, outside: every run ends before it.
            size_t last = first;
            while (flags[index(last + 1)])
                ++last;
            QPointF at;
            int edge = 0;
            if (!crossing(toBody(points[index(first - 1)]), toBody(points[index(first)]), at, edge))
                return false;
            if (leftAt >= 0)
                along(leftAt, edge, out);
            else
                firstEntry = edge;
            out.push_back(fromBody(at));
            const size_t from = index(first), to = index(last);
            if (from <= to) {
                out.insert(out.end(), points + from, points + to + 1);
            } else {
                out.insert(out.end(), points + from, points + count);
                out.insert(out.end(), points, points + to + 1);
            }
            if (!crossing(toBody(points[to]), toBody(points[index(last + 1)]), at, edge))
                return false;
            out.push_back(fromBody(at));
            leftAt = edge;
            k = last + 1;
        }
        if (firstEntry < 0 || leftAt < 0)
            return false;
        along(leftAt, firstEntry, out);
        return true;
    }

private:
    QPointF toBody(const QPointF& p) const {
        const double dx = p.x() - m_c.x(), dy = p.y() - m_c.y();
        return {m_cos * dx + m_sin * dy, m_cos * dy - m_sin * dx};
    }
    QPointF fromBody(const QPointF& q) const {
        return {m_c.x() + m_cos * q.x() - m_sin * q.y(), m_c.y() + m_sin * q.x() + m_cos * q.y()};
    }
    static double cross(const QPointF& a, const QPointF& b) { return a.x() * b.y() - a.y() * b.x(); }
    // The edge whose angle holds q's: a rough guess at it, then by the
    // outline's own points.
    int edgeAt(const QPointF& q) const {
        const double ax = std::abs(q.x()), ay = std::abs(q.y());
        const double m = std::max(ax, ay);
        if (!(m > 0))
            return 0;
        // atan of the smaller over the larger, within a thousandth of a radian.
        const double z = std::min(ax, ay) / m;
        double a = z * (std::numbers::pi / 4 + 0.273 * (1 - z));
        if (ay > ax)
            a = std::numbers::pi / 2 - a;
        if (q.x() < 0)
            a = std::numbers::pi - a;
        if (q.y() < 0)
            a = 2 * std::numbers::pi - a;
        int k = std::clamp(int(a / m_step), 0, m_n - 1);
        for (int guard = 0; guard < 4 && cross(m_v[k], q) < 0; ++guard)
            k = k == 0 ? m_n - 1 : k - 1;
        for (int guard = 0; guard < 4 && cross(m_v[k + 1], q) >= 0; ++guard)
            k = k + 1 == m_n ? 0 : k + 1;
        return k;
    }
    // The outline runs anticlockwise: inside lies left of its edges.
    bool isInside(const QPointF& q) const {
        const int k = edgeAt(q);
        return cross(m_v[k + 1] - m_v[k], q - m_v[k]) > 0;
    }
    // Where the band's edge from a to b crosses the outline, and on which
    // of its edges.
    bool crossing(const QPointF& a, const QPointF& b, QPointF& at, int& edge) const {
        const int from = edgeAt(a), to = edgeAt(b);
        int span = (to - from + m_n) % m_n;
        int dir = 1;
        if (span > m_n / 2) {
            span = m_n - span;
            dir = -1;
        }
        const QPointF d = b - a;
        for (int s = -1; s <= span + 1; ++s) {
            const int e = ((from + dir * s) % m_n + m_n) % m_n;
            const QPointF p = m_v[e], f = m_v[e + 1] - p;
            const double denom = cross(d, f);
            if (denom == 0)
                continue;
            const QPointF g = p - a;
            const double t = cross(g, f) / denom, u = cross(g, d) / denom;
            if (t >= 0 && t <= 1 && u >= 0 && u <= 1) {
                at = a + d * t;
                edge = e;
                return true;
            }
        }
        return false;
    }
    // The outline's points from edge `from` to edge `to`, the short way.
    void along(int from, int to, std::vector<QPointF>& out) const {
        int d = (to - from + m_n) % m_n;
        if (d > m_n / 2)
            d -= m_n;
        for (int s = 1; s <= d; ++s)
            out.push_back(fromBody(m_v[(from + s) % m_n]));
        for (int s = 0; s < -d; ++s)
            out.push_back(fromBody(m_v[((from - s) % m_n + m_n) % m_n]));
    }

    const QPointF* m_v;
    int m_n;
    double m_step;
    double m_inner2, m_outer2;
    double m_cos, m_sin;
    QPointF m_c;
};

// The body's water: a radial gradient around its centre, which turning does
// not change.
QRadialGradient water(const QPointF& c, double r, double a) {
    QRadialGradient g(c, 1.1 * r);
    g.setColorAt(0.0, CanvasPaths::faded(Color::oceanLight(), 0.9 * a));
    g.setColorAt(0.5, CanvasPaths::faded(Color::oceanMid(), 0.8 * a));
    g.setColorAt(1.0, CanvasPaths::faded(Color::oceanDeep(), 0.7 * a));
    return g;
}

// The whole device pixels inside every outline of a body of device radius R
// whose centre lies in the pixel at (0, 0), with a little to spare: two
// crossed rectangles, so that the hole they leave in a fill has few sides.
QRegion corePixels(double R) {
    const double rho = 0.9 * R - 0.75; // the centre is within 0.71 px of (0.5, 0.5)
    QRegion core;
    if (!(rho > 4))
        return core;
    for (double angle : {0.553, 1.017}) {
        const int w = int(std::floor(rho * std::cos(angle) - 0.5)),
                  h = int(std::floor(rho * std::sin(angle) - 0.5));
        if (w > 0 && h > 0)
            core += QRect(-w, -h, 2 * w + 1, 2 * h + 1);
    }
    return core;
}

// The glow disc of one radius, which only moves: kept as images blitted at
// whole device pixels, one for each sixteenth of a pixel its centre sits off
// them (a disc a thirty-second of a pixel off at most). Where asked, an image
// also holds the body's water over the glow in the body's core pixels.
class GlowImages {
public:
    // Never more than steps images: one asked for stays where it is until
    // another takes its place.
    explicit GlowImages(double radius)
        : m_radius(radius) {
        m_kept.reserve(size_t(steps));
    }

    // Draws the disc around c in color, or returns false where the painter
    // turns or stretches it, or the disc is large. With waterOpacity > 0 the core
    // pixels hold the water at that opacity, and core gives them in device
    // pixels.
    bool draw(QPainter& target, const QPointF& c, const QColor& color, double waterOpacity, QRegion* core) {
        const QTransform device = target.deviceTransform();
        Place place;
        if (!placed(device, c, place))
            return false;
        const Kept& kept = imageFor(place, color.rgba(), waterOpacity, false);
        // Straight onto the device pixels: no resampling.
        blit(target, place.origin(), kept.image, kept.image.rect());
        if (core)
            *core = kept.core.translated(place.x, place.y);
        return true;
    }

    // The disc around c with the water over every pixel a body's outline may
    // reach, or none where the painter turns or stretches it, or the body is
    // too small for that; origin: where its top left goes in device pixels,
    // cover: the pixels holding the water, in the image's.
    const QImage* withWater(const QTransform& device, const QPointF& c, const QColor& color,
                            double waterOpacity, QPoint& origin, QRegion& cover) {
        Place place;
        if (!placed(device, c, place))
            return nullptr;
        const Kept& kept = imageFor(place, color.rgba(), waterOpacity, true);
        if (kept.core.isEmpty())
            return nullptr;
        origin = place.origin();
        cover = kept.core.translated(place.half, place.half);
        return &kept.image;
    }

    // An image onto device pixels, without resampling.
    static void blit(QPainter& target, const QPoint& at, const QImage& image, const QRect& source) {
        const QTransform world = target.worldTransform();
        target.save();
        target.setWorldTransform((world.inverted() * target.deviceTransform()).inverted());
        target.drawImage(at, image, source);
        target.restore();
    }

private:
    static constexpr int steps = 16;
    // Where the disc's centre falls: in the device pixel at (x, y), a number
    // of sixteenths of a pixel right and down from its corner.
    struct Place {
        double scale;
        int half;
        int x, y, bx, by;
        QPoint origin() const { return {x - half, y - half}; }
    };
    struct Kept {
        double scale;
        int bx, by;
        QRgb color;
        double water;
        bool wide;
        QImage image;
        QRegion core; // around the image's centre pixel
        quint64 used; // when last asked for
    };

    bool placed(const QTransform& device, const QPointF& c, Place& place) const {
        const double scale = device.m11();
        if (device.type() > QTransform::TxScale || device.m22() != scale || !(scale > 0))
            return false;
        const double R = 1.55 * m_radius * scale;
        if (!(R < 126))
            return false;
        const QPointF d = device.map(c);
        if (!(std::abs(d.x()) < 1e6 && std::abs(d.y()) < 1e6))
            return false;
        place.scale = scale;
        place.half = int(std::ceil(R)) + 1;
        place.x = int(std::floor(d.x()));
        place.y = int(std::floor(d.y()));
        place.bx = int(std::lround((d.x() - place.x) * steps));
        place.by = int(std::lround((d.y() - place.y) * steps));
        if (place.bx == steps) {
            place.bx = 0;
            ++place.x;
        }
        if (place.by == steps) {
            place.by = 0;
            ++place.y;
        }
        return true;
    }

    // Two crossed rectangles of whole pixels around the centre's that hold
    // every pixel a body of device radius R whose centre lies in that pixel may
    // touch, where they lie inside its glow; else none.
    static QRegion coverPixels(double R) {
        // Pixels by their offset from the centre's: a pixel's half diagonal
        // and the centre's place within its pixel to spare.
        constexpr double slack = 2 * 0.7072;
        const double reach = 1.1 * R + slack;
        const int h = int(std::floor(reach)), w = int(std::ceil(reach / std::numbers::sqrt2));
        if (!(std::hypot(h, w) <= 1.55 * R - slack - 0.05))
            return QRegion();
        return QRegion(-h, -w, 2 * h + 1, 2 * w + 1) + QRegion(-w, -h, 2 * w + 1, 2 * h + 1);
    }

    const Kept& imageFor(const Place& place, QRgb color, double waterOpacity, bool wide) {
        const double scale = place.scale;
        const int bx = place.bx, by = place.by, half = place.half;
        ++m_clock;
        for (Kept& kept : m_kept)
            if (kept.scale == scale && kept.bx == bx && kept.by == by && kept.color == color &&
                kept.water == waterOpacity && kept.wide == wide) {
                kept.used = m_clock;
                return kept;
            }
        QImage image(2 * half + 1, 2 * half + 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const QPointF c(half + double(bx) / steps, half + double(by) / steps);
        const QRegion core = !(waterOpacity > 0) ? QRegion()
                             : wide              ? coverPixels(m_radius * scale)
                                                 : corePixels(m_radius * scale);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(color));
            QPainterPath disc;
            disc.addEllipse(c, 1.55 * m_radius * scale, 1.55 * m_radius * scale);
            p.drawPath(disc);
            if (!core.isEmpty()) {
                p.setClipRegion(core.translated(half, half));
                p.fillRect(image.rect(), ::water(c, m_radius * scale, waterOpacity));
            }
        }
        Kept fresh{scale, bx, by, color, waterOpacity, wide, std::move(image), core, m_clock};
        if (m_kept.size() < size_t(steps))
            return m_kept.emplace_back(std::move(fresh));
        // In place of the one asked for longest ago.
        Kept& oldest = *std::min_element(m_kept.begin(), m_kept.end(),
                                         [](const Kept& a, const Kept& b) { return a.used < b.used; });
        oldest = std::move(fresh);
        return oldest;
    }

    double m_radius;
    std::vector<Kept> m_kept;
    quint64 m_clock = 0;
};

// The core of a body too large for the glow's images, its water over the
// glow, kept as one image blitted at whole device pixels (the water's
// gradient is smooth enough to stand half a pixel off).
class CoreImage {
public:
    explicit CoreImage(double radius)
        : m_radius(radius) {}

    // Draws the core of a body around c, or returns false where the painter
    // turns or stretches it; core gives its device pixels.
    bool draw(QPainter& target, const QPointF& c, const QColor& glow, double a, QRegion& core) {
        const QTransform device = target.deviceTransform();
        const double scale = device.m11();
        if (device.type() > QTransform::TxScale || device.m22() != scale || !(scale > 0))
            return false;
        const QPointF d = device.map(c);
        if (!(std::abs(d.x()) < 1e6 && std::abs(d.y()) < 1e6))
            return false;
        if (!(m_scale == scale && m_glow == glow.rgba() && m_a == a)) {
            m_scale = scale;
            m_glow = glow.rgba();
            m_a = a;
            m_core = corePixels(m_radius * scale);
            const QRect box = m_core.boundingRect();
            m_image = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
            m_image.fill(Qt::transparent);
            QPainter p(&m_image);
            p.translate(-box.topLeft());
            p.setClipRegion(m_core);
            p.fillRect(box, glow);
            p.fillRect(box, water(QPointF(0.5, 0.5), m_radius * scale, a));
        }
        if (m_core.isEmpty())
            return false;
        const int x = int(std::floor(d.x())), y = int(std::floor(d.y()));
        const QTransform world = target.worldTransform();
        target.save();
        target.setWorldTransform((world.inverted() * device).inverted());
        target.drawImage(m_core.boundingRect().topLeft() + QPoint(x, y), m_image);
        target.restore();
        core = m_core.translated(x, y);
        return true;
    }

private:
    double m_radius;
    double m_scale = 0;
    QRgb m_glow = 0;
    double m_a = -1;
    QRegion m_core; // around the centre's pixel
    QImage m_image;
};

// Adds the rectangles of a region in device pixels to path, each turned
// against the outlines of the drawing so that it winds to nothing, through
// toPath from device pixels to the path's coordinates.
void addHole(QPainterPath& path, const QRegion& region, const QTransform& toPath) {
    for (const QRect& box : region) {
        const QRectF f(box);
        path.moveTo(toPath.map(f.topLeft()));
        path.lineTo(toPath.map(f.bottomLeft()));
        path.lineTo(toPath.map(f.bottomRight()));
        path.lineTo(toPath.map(f.topRight()));
        path.closeSubpath();
    }
}

// What an orb of one radius keeps from frame to frame: the glow, which only
// moves, and the body with its rim and the faint outer ring, which only turn.
struct AuraRings {
    explicit AuraRings(double radius)
        : r(radius)
        , glow(r)
        , core(r)
        , rim(r, 0.1 * r, 6, 3, 2.0, true)
        , outer(1.28 * r, 0.08 * r, 4, -2, 1.2, false) {}
    double r;
    GlowImages glow;
    CoreImage core;
    TurningRing rim;
    TurningRing outer;
};

// The rings kept for radius r, or none for a radius that changes every
// frame (a breathing orb): they are kept once a radius is drawn again.
AuraRings* keptRings(double r) {
    thread_local std::vector<std::unique_ptr<AuraRings>> kept; // latest first
    thread_local std::array<double, 4> seen{};
    thread_local size_t nextSeen = 0;
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if ((*it)->r == r) {
            std::rotate(kept.begin(), it, it + 1);
            return kept.front().get();
        }
    if (std::find(seen.begin(), seen.end(), r) == seen.end()) {
        seen[nextSeen] = r;
        nextSeen = (nextSeen + 1) % seen.size();
        return nullptr;
    }
    kept.insert(kept.begin(), std::make_unique<AuraRings>(r));
    if (kept.size() > 4)
        kept.pop_back();
    return kept.front().get();
}

// The device radius from which a body's core pays to be kept as an image: the
// hole it leaves in the fill costs by the row, the water it saves by the pixel.
constexpr double coreFrom = 30;

// The device radius from which an orb pays to be drawn on its glow's image
// with the water over the body's reach: the flat fill putting the glow back
// costs less than the water's gradient it saves.
constexpr double wideFrom = 16;

// The part of a closed outline, mapped by toWorld, between the heights top and
// bottom: its own sides there, cut where they leave.
QPolygonF withinRows(const QPainterPath& outline, const QTransform& toWorld, double top, double bottom) {
    thread_local QPolygonF mapped, above;
    mapped.resize(outline.elementCount());
    for (int i = 0; i < outline.elementCount(); ++i)
        mapped[i] = toWorld.map(QPointF(outline.elementAt(i)));
    // One side at a time: keep what lies on it, and where a side crosses it.
    const auto cut = [](const QPolygonF& in, QPolygonF& out, double y, bool below) {
        out.clear();
        const auto inside = [&](const QPointF& q) { return below ? q.y() >= y : q.y() <= y; };
        for (qsizetype i = 0; i < in.size(); ++i) {
            const QPointF& a = in[i];
            const QPointF& b = in[(i + 1) % in.size()];
            if (inside(a))
                out.append(a);
            if (inside(a) != inside(b))
                out.append(QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y));
        }
    };
    QPolygonF strip;
    cut(mapped, above, top, true);
    cut(above, strip, bottom, false);
    return strip;
}

// Turns the painter by angle around c.
void turn(QPainter& p, const QTransform& base, double angle, const QPointF& c) {
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    p.setWorldTransform(QTransform(cosA, sinA, -sinA, cosA, c.x(), c.y()) * base);
}

// The wave lines clipped by the body's outline: the one just filled, in the
// same place, or where the core was left out of it, its part along the lines'
// rows.
void drawClippedLines(QPainter& p, const QPainterPath& body, const QTransform& base, const QRegion& core,
                      const QPointF& c, double r, double t, double deviceRadius, const QColor& color) {
    p.save();
    if (core.isEmpty()) {
        p.setClipPath(body, Qt::IntersectClip);
        p.setWorldTransform(base);
    } else {
        const double reach = 0.43 * r + 0.8 + 2 / deviceRadius * r;
        const QTransform toWorld = p.worldTransform() * base.inverted();
        p.setWorldTransform(base);
        p.setClipPath(CanvasPaths::closed(withinRows(body, toWorld, c.y() - reach, c.y() + reach)),
                      Qt::IntersectClip);
    }
    p.setBrush(color);
    for (int i = 0; i < 3; ++i)
        p.drawPolygon(CanvasPaths::strokePolygon(AuraShape::waveLine(c, r, i, t), 1.6, false),
                      Qt::WindingFill);
    p.restore();
}

} // namespace

// The orb's parts through a layer on painter. Where cover is given, painter
// paints on the glow's image with the water over those pixels.
void drawOrb(QPainter& painter, const QPointF& c, double r, double t, double a, double deviceScale,
             AuraRings* kept, bool asked, const QRegion* cover) {
    using CanvasPaths::faded;
    const QColor glowColor = faded(Color::oceanLight(), 0.18 * a);
    const double deviceRadius = r * deviceScale;
    // The glow is the widest part.
    VectorLayer layer(painter, QRectF(c.x() - 1.55 * r, c.y() - 1.55 * r, 3.1 * r, 3.1 * r));
    QPainter& p = layer.painter();
    // The reference drawing builds every outline anew.
    if (!asked)
        kept = layer.isActive() && !VectorLayer::isBypassed() && std::isfinite(t) ? keptRings(r) : nullptr;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Every part is a fill.
    p.setPen(Qt::NoPen);
    const QTransform base = p.worldTransform();
    const QTransform baseDevice = p.deviceTransform();

    // Onto the target before anything else is drawn on the layer. A large
    // body's core, where it only ever shows its water over the glow, comes
    // from the glow's image and is left out of the body's fill.
    QRegion core;
    const double coreWater = deviceRadius >= coreFrom ? a : 0;
    if (!cover && (!kept || !kept->glow.draw(painter, c, glowColor, coreWater, &core))) {
        if (kept && coreWater > 0)
            kept->core.draw(painter, c, glowColor, coreWater, core);
        p.setBrush(glowColor);
        QPainterPath glow;
        glow.setFillRule(Qt::WindingFill);
        glow.addEllipse(c, 1.55 * r, 1.55 * r);
        addHole(glow, core,
                painter.deviceTransform().inverted() * baseDevice * p.deviceTransform().inverted());
        p.drawPath(glow);
    }

    // The body and its rim, from the kept ring turned around c or built anew.
    std::pair<const TurningRing::Shape*, double> turned{};
    QPainterPath built;
    QPolygonF rim;
    if (kept) {
        turned = kept->rim.at(t, deviceScale);
        turn(p, base, turned.second, c);
    } else {
        rim = AuraShape::ring(c, r, 0.1 * r, 6, 3, t);
        built = CanvasPaths::closed(rim);
    }
    const QPainterPath& body = kept ? turned.first->outline : built;
    if (cover) {
        QPainterPath outside = body;
        addHole(outside, *cover, p.deviceTransform().inverted());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setBrush(glowColor);
        p.drawPath(outside);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        p.setBrush(water(kept ? QPointF() : c, r, a));
        if (core.isEmpty()) {
            p.drawPath(body);
        } else {
            QPainterPath holed = body;
            addHole(holed, core,
                    painter.deviceTransform().inverted() * baseDevice * p.deviceTransform().inverted());
            p.drawPath(holed);
        }
    }

    // Inside the body: a kept body's outline cuts the lines' bands, else they
    // are clipped by the outline just filled, in the same place, or where the
    // core was left out of it, by its part along the lines' rows.
    const QColor lineColor = faded(Color::devaCream(), 0.6 * a);
    thread_local std::array<std::vector<QPointF>, 3> cutLines;
    bool cut = kept != nullptr;
    if (cut) {
        const BodyCut bodyCut(turned.first->ring, kept->rim.innerRadius(), kept->rim.outerRadius(),
                              turned.second, c);
        for (int i = 0; i < 3 && cut; ++i)
            cut = bodyCut.cut(CanvasPaths::strokePolygon(AuraShape::waveLine(c, r, i, t), 1.6, false),
                              cutLines[size_t(i)]);
    }
    if (cut) {
        p.setWorldTransform(base);
        p.setBrush(lineColor);
        for (const std::vector<QPointF>& line : cutLines)
            p.drawPolygon(line.data(), int(line.size()), Qt::WindingFill);
        turn(p, base, turned.second, c);
    } else {
        drawClippedLines(p, body, base, core, c, r, t, deviceRadius, lineColor);
    }

    const QColor rimColor = faded(Color::devaCream(), 0.9 * a);
    const QColor outerColor = faded(Color::devaCream(), 0.35 * a);
    p.setBrush(rimColor);
    if (kept) {
        p.drawPath(turned.first->stroke);
        const auto outer = kept->outer.at(t, deviceScale);
        turn(p, base, outer.second, c);
        p.setBrush(outerColor);
        p.drawPath(outer.first->stroke);
    } else {
        p.drawPolygon(CanvasPaths::strokePolygon(rim, 2.0, true), Qt::WindingFill);
        p.setBrush(outerColor);
        p.drawPolygon(CanvasPaths::strokePolygon(AuraShape::ring(c, 1.28 * r, 0.08 * r, 4, -2, t), 1.2, true),
                      Qt::WindingFill);
    }
    p.restore();
}

void drawAura(QPainter& target, const QPointF& c, double r, double t, double alpha) {
    if (!(r > 0) || !std::isfinite(r) || !std::isfinite(c.x()) || !std::isfinite(c.y()))
        return;
    const double a = std::clamp(alpha, 0.0, 1.0);
    using CanvasPaths::faded;
    const QColor glowColor = faded(Color::oceanLight(), 0.18 * a);
    const double deviceScale = std::sqrt(std::abs(target.deviceTransform().determinant()));
    const double deviceRadius = r * deviceScale;

    // A large kept orb is drawn on an image of its glow with the water over
    // all of the body's reach, where the water outside the body goes back to
    // the glow by a flat fill in its place: cheaper than the water's
    // gradient. The image goes onto the target at the end.
    AuraRings* kept = nullptr;
    bool asked = false;
    const QImage* wide = nullptr;
    QPoint origin;
    QRegion cover;
    thread_local QImage scratch;
    QPainter onScratch;
    QPaintEngine* engine = target.paintEngine();
    if (!VectorLayer::isBypassed() && std::isfinite(t) && deviceRadius >= wideFrom && engine &&
        engine->type() == QPaintEngine::Raster && target.opacity() == 1 &&
        target.compositionMode() == QPainter::CompositionMode_SourceOver) {
        asked = true;
        kept = keptRings(r);
        if (kept)
            wide = kept->glow.withWater(target.deviceTransform(), c, glowColor, a, origin, cover);
        if (wide) {
            if (scratch.width() < wide->width() || scratch.height() < wide->height())
                scratch =
                    QImage(wide->size().expandedTo(scratch.size()), QImage::Format_ARGB32_Premultiplied);
            if (!onScratch.begin(&scratch)) {
                wide = nullptr;
            } else {
                onScratch.setCompositionMode(QPainter::CompositionMode_Source);
                onScratch.drawImage(0, 0, *wide);
                onScratch.setCompositionMode(QPainter::CompositionMode_SourceOver);
                onScratch.setTransform(target.deviceTransform() *
                                       QTransform::fromTranslate(-origin.x(), -origin.y()));
            }
        }
    }
    QPainter& painter = wide ? onScratch : target;

    drawOrb(painter, c, r, t, a, deviceScale, kept, asked, wide ? &cover : nullptr);
    if (wide) {
        onScratch.end();
        GlowImages::blit(target, origin, scratch, wide->rect());
    }
}

AuraCanvas::AuraCanvas(double radius, bool reduceMotion, double verticalOffset, double floatAmplitude,
                       QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_reduceMotion(reduceMotion)
    , m_verticalOffset(verticalOffset)
    , m_floatAmplitude(floatAmplitude)
    , m_ticker(new FrameTicker(this, 1.0 / 30.0)) {
    m_ticker->setPaused(reduceMotion);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void AuraCanvas::setRadius(double radius) {
    m_radius = radius;
    update();
}

void AuraCanvas::setReduceMotion(bool reduceMotion) {
    m_reduceMotion = reduceMotion;
    m_ticker->setPaused(reduceMotion);
    update();
}

void AuraCanvas::setVerticalOffset(double offset) {
    m_verticalOffset = offset;
    update();
}

void AuraCanvas::setFloatAmplitude(double amplitude) {
    m_floatAmplitude = amplitude;
    update();
}

bool AuraCanvas::isAnimating() const {
    return m_ticker->isRunning();
}

double AuraCanvas::frameTime() const {
    return m_reduceMotion ? 0.0 : AnimationTime::now();
}

void AuraCanvas::paintFrame(QPainter& painter, double t) const {
    drawAura(painter, AuraShape::center(size(), m_verticalOffset, m_floatAmplitude, t), m_radius, t, 1.0);
}

void AuraCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFrame(painter, frameTime());
}
