#include "companion/Aura.h"

#include "kit/AnimationTime.h"
#include "kit/CanvasPaths.h"
#include "kit/FrameTicker.h"
#include "kit/Palette.h"
#include "kit/VectorLayer.h"

#include <QImage>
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

// A ring ρ = R + A·sin(s·t + k·θ) sampled at θ_i = 2πi/n: advancing the
// phase by k·2π/n gives the same polygon turned by one segment, so its
// outline and stroke are kept for phases a small fraction of that step apart
// and turned into place. Each is filled on first use by the drawing functions.
class TurningRing {
public:
    struct Shape {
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

    // The ring at time t around (0, 0), and the angle in radians it is turned by.
    std::pair<const Shape*, double> at(double t) {
        const double q = m_s * t / m_step;
        double turns = std::floor(q);
        const int count = int(m_shapes.size());
        int bucket = int(std::lround((q - turns) * count));
        if (bucket >= count) {
            bucket = 0;
            turns += 1;
        }
        std::unique_ptr<Shape>& shape = m_shapes[size_t(bucket)];
        if (!shape) {
            const double phase = m_step * bucket / count;
            const QPolygonF ring = AuraShape::ring(QPointF(), m_R, m_A, m_k, m_s, phase / m_s);
            shape = std::make_unique<Shape>();
            if (m_withOutline)
                shape->outline = CanvasPaths::closed(ring);
            shape->stroke = CanvasPaths::strokeArea(ring, m_width, true);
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
    explicit GlowImages(double radius)
        : m_radius(radius) {}

    // Draws the disc around c in color, or returns false where the painter
    // turns or stretches it, or the disc is large. With waterOpacity > 0 the core
    // pixels hold the water at that opacity, and core gives them in device
    // pixels.
    bool draw(QPainter& target, const QPointF& c, const QColor& color, double waterOpacity, QRegion* core) {
        const QTransform device = target.deviceTransform();
        const double scale = device.m11();
        if (device.type() > QTransform::TxScale || device.m22() != scale || !(scale > 0))
            return false;
        const double R = 1.55 * m_radius * scale;
        if (!(R < 126))
            return false;
        const QPointF d = device.map(c);
        if (!(std::abs(d.x()) < 1e6 && std::abs(d.y()) < 1e6))
            return false;
        const int half = int(std::ceil(R)) + 1;
        int x = int(std::floor(d.x())), y = int(std::floor(d.y()));
        int bx = int(std::lround((d.x() - x) * steps)), by = int(std::lround((d.y() - y) * steps));
        if (bx == steps) {
            bx = 0;
            ++x;
        }
        if (by == steps) {
            by = 0;
            ++y;
        }
        const Kept& kept = imageFor(scale, bx, by, color.rgba(), waterOpacity, half);
        // Straight onto the device pixels: no resampling.
        const QTransform world = target.worldTransform();
        target.save();
        target.setWorldTransform((world.inverted() * device).inverted());
        target.drawImage(QPoint(x - half, y - half), kept.image);
        target.restore();
        if (core)
            *core = kept.core.translated(x, y);
        return true;
    }

private:
    static constexpr int steps = 16;
    struct Kept {
        double scale;
        int bx, by;
        QRgb color;
        double water;
        QImage image;
        QRegion core; // around the image's centre pixel
    };

    const Kept& imageFor(double scale, int bx, int by, QRgb color, double waterOpacity, int half) {
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
            if (it->scale == scale && it->bx == bx && it->by == by && it->color == color &&
                it->water == waterOpacity) {
                std::rotate(m_kept.begin(), it, it + 1);
                return m_kept.front();
            }
        QImage image(2 * half + 1, 2 * half + 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const QPointF c(half + double(bx) / steps, half + double(by) / steps);
        const QRegion core = waterOpacity > 0 ? corePixels(m_radius * scale) : QRegion();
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
        if (m_kept.size() >= size_t(steps))
            m_kept.pop_back();
        m_kept.insert(m_kept.begin(), Kept{scale, bx, by, color, waterOpacity, std::move(image), core});
        return m_kept.front();
    }

    double m_radius;
    std::vector<Kept> m_kept; // latest first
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
constexpr double coreFrom = 50;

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

} // namespace

void drawAura(QPainter& painter, const QPointF& c, double r, double t, double alpha) {
    if (!(r > 0) || !std::isfinite(r) || !std::isfinite(c.x()) || !std::isfinite(c.y()))
        return;
    const double a = std::clamp(alpha, 0.0, 1.0);
    using CanvasPaths::faded;

    // The glow is the widest part.
    VectorLayer layer(painter, QRectF(c.x() - 1.55 * r, c.y() - 1.55 * r, 3.1 * r, 3.1 * r));
    QPainter& p = layer.painter();
    // The reference drawing builds every outline anew.
    AuraRings* kept =
        layer.isActive() && !VectorLayer::isBypassed() && std::isfinite(t) ? keptRings(r) : nullptr;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Every part is a fill.
    p.setPen(Qt::NoPen);
    const QTransform base = p.worldTransform();
    const QTransform baseDevice = p.deviceTransform();

    // Onto the target before anything else is drawn on the layer. A large
    // body's core, where it only ever shows its water over the glow, comes
    // from the glow's image and is left out of the body's fill.
    const QColor glowColor = faded(Color::oceanLight(), 0.18 * a);
    const double deviceRadius = r * std::sqrt(std::abs(painter.deviceTransform().determinant()));
    QRegion core;
    const double coreWater = deviceRadius >= coreFrom ? a : 0;
    if (!kept || !kept->glow.draw(painter, c, glowColor, coreWater, &core)) {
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
        turned = kept->rim.at(t);
        turn(p, base, turned.second, c);
    } else {
        rim = AuraShape::ring(c, r, 0.1 * r, 6, 3, t);
        built = CanvasPaths::closed(rim);
    }
    const QPainterPath& body = kept ? turned.first->outline : built;
    p.setBrush(water(kept ? QPointF() : c, r, a));
    if (core.isEmpty()) {
        p.drawPath(body);
    } else {
        QPainterPath holed = body;
        addHole(holed, core,
                painter.deviceTransform().inverted() * baseDevice * p.deviceTransform().inverted());
        p.drawPath(holed);
    }

    // Clipped by the body's outline: the one just filled, in the same place,
    // or where the core was left out of it, its part along the lines' rows.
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
    p.setBrush(faded(Color::devaCream(), 0.6 * a));
    for (int i = 0; i < 3; ++i)
        p.drawPolygon(CanvasPaths::strokePolygon(AuraShape::waveLine(c, r, i, t), 1.6, false),
                      Qt::WindingFill);
    p.restore();

    const QColor rimColor = faded(Color::devaCream(), 0.9 * a);
    const QColor outerColor = faded(Color::devaCream(), 0.35 * a);
    p.setBrush(rimColor);
    if (kept) {
        p.drawPath(turned.first->stroke);
        const auto outer = kept->outer.at(t);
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
