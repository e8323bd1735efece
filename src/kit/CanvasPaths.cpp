#include "kit/CanvasPaths.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace CanvasPaths {

QPainterPath open(const QPolygonF& points) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    return path;
}

QPainterPath closed(const QPolygonF& points) {
    QPainterPath path = open(points);
    if (!points.isEmpty())
        path.closeSubpath();
    return path;
}

QPen stroke(const QColor& color, double width) {
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt measures the limit from the join point in widths; 5 is the usual
    // canvas limit of 10 measured across the whole join.
    pen.setMiterLimit(5);
    return pen;
}

namespace {

QPointF unitNormal(QPointF from, QPointF to) {
    const QPointF d = to - from;
    const double length = std::sqrt(d.x() * d.x() + d.y() * d.y());
    return QPointF(-d.y() / length, d.x() / length);
}

// The stroke's outline into out: the points along the left side, then those
// along the right side backwards; with ringsClosed, a closed line's rings
// each end on their first point. Returns where the second ring of a closed
// line starts, else -1.
qsizetype outline(const QPolygonF& points, double width, bool closed, bool ringsClosed, QPolygonF& out) {
    out.clear();
    // Points (almost) on top of the one before carry no direction.
    const auto same = [](QPointF a, QPointF b) {
        return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y()) < 1e-6;
    };
    thread_local std::vector<QPointF> p, normals;
    p.clear();
    p.reserve(size_t(points.size()));
    for (const QPointF& q : points)
        if (std::isfinite(q.x()) && std::isfinite(q.y()) && (p.empty() || !same(q, p.back())))
            p.push_back(q);
    if (closed && p.size() > 1 && same(p.front(), p.back()))
        p.pop_back();
    const size_t n = p.size();
    if (n < 2 || !(width > 0))
        return -1;
    if (n == 2)
        closed = false;

    const double half = width / 2.0;
    const size_t segments = closed ? n : n - 1;
    normals.resize(segments);
    for (size_t i = 0; i + 1 < n; ++i)
        normals[i] = unitNormal(p[i], p[i + 1]);
    if (closed)
        normals[n - 1] = unitNormal(p[n - 1], p[0]);

    // Each side has a point a join, two where a join is bevelled: past the
    // limit the mitre would be more than ten widths long.
    constexpr double limit = 2.0 * 0.01;
    const auto along = [&](size_t i) { // 1 + cos of the turn
        const QPointF next = normals[i];
        return QPointF::dotProduct(normals[i == 0 ? segments - 1 : i - 1] + next, next);
    };
    size_t bevels = 0;
    for (size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i)
        bevels += along(i) < limit;
    // The left side from the front, the right one backwards from the back.
    const bool repeat = closed && ringsClosed;
    const qsizetype side = qsizetype(n + bevels) + (repeat ? 1 : 0);
    out.resize(2 * side);
    QPointF* left = out.data();
    QPointF* right = out.data() + 2 * side - (repeat ? 1 : 0);
    for (size_t i = 0; i < n; ++i) {
        const QPointF at = p[i];
        if (!closed && (i == 0 || i == n - 1)) {
            const QPointF normal = normals[i == 0 ? 0 : segments - 1] * half;
            *left++ = at + normal;
            *--right = at - normal;
            continue;
        }
        const QPointF in = normals[i == 0 ? segments - 1 : i - 1];
        const QPointF next = normals[i];
        const QPointF bisector = in + next;
        const double a = QPointF::dotProduct(bisector, next);
        if (a < limit) {
            *left++ = at + in * half;
            *left++ = at + next * half;
            *--right = at - in * half;
            *--right = at - next * half;
            continue;
        }
        const QPointF mitre = bisector * (half / a);
        *left++ = at + mitre;
        *--right = at - mitre;
    }
    if (repeat) {
        *left = out.first();
        out.last() = out[side];
    }
    return closed ? side : -1;
}

} // namespace

QPainterPath strokeArea(const QPolygonF& points, double width, bool closed) {
    QPainterPath area;
    area.setFillRule(Qt::WindingFill);
    thread_local QPolygonF sides;
    const qsizetype second = outline(points, width, closed, false, sides);
    if (sides.isEmpty())
        return area;
    if (second < 0) {
        area.addPolygon(sides);
        area.closeSubpath();
    } else {
        area.addPolygon(sides.first(second));
        area.closeSubpath();
        area.addPolygon(sides.sliced(second));
        area.closeSubpath();
    }
    return area;
}

QPolygonF strokePolygon(const QPolygonF& points, double width, bool closed) {
    // Each ring closed on its own: the step from the first to the second and
    // the closing step back cover nothing.
    QPolygonF polygon;
    outline(points, width, closed, true, polygon);
    return polygon;
}

QColor faded(const QColor& color, double opacity) {
    QColor c = color;
    c.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

void blurAlpha(QImage& image, double radius) {
    const int r = std::max(1, int(std::lround(radius / 2)));
    const int w = image.width(), h = image.height();
    std::vector<int> line(std::max(w, h));
    // One look-up of the pixels: scanLine() checks for sharing on every call.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    auto pass = [&](bool horizontal) {
        const int n = horizontal ? w : h, lines = horizontal ? h : w;
        const qsizetype step = horizontal ? 1 : stride, across = horizontal ? stride : 1;
        for (int l = 0; l < lines; ++l) {
            uchar* const first = bits + l * across;
            auto at = [&](int i) -> uchar& { return first[i * step]; };
            for (int i = 0; i < n; ++i)
                line[i] = at(i);
            int sum = 0;
            for (int i = -r; i <= r; ++i)
                sum += line[std::clamp(i, 0, n - 1)];
            for (int i = 0; i < n; ++i) {
                at(i) = uchar(sum / (2 * r + 1));
                sum += line[std::min(i + r + 1, n - 1)] - line[std::max(i - r, 0)];
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

} // namespace CanvasPaths
