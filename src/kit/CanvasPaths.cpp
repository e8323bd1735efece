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
    const double length = std::hypot(d.x(), d.y());
    return QPointF(-d.y() / length, d.x() / length);
}

// The stroke's outline into out: the points along the left side, then those
// along the right side backwards. Returns how many belong to the left side
// of a closed line (its two sides are rings of their own), else -1.
qsizetype outline(const QPolygonF& points, double width, bool closed, QPolygonF& out) {
    out.clear();
    // Points (almost) on top of the one before carry no direction.
    const auto same = [](QPointF a, QPointF b) {
        return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y()) < 1e-6;
    };
    thread_local std::vector<QPointF> p;
    p.clear();
    p.reserve(size_t(points.size()));
    for (const QPointF& q : points)
        if (std::isfinite(q.x()) && std::isfinite(q.y()) && (p.empty() || !same(q, p.back())))
            p.push_back(q);
    if (closed && p.size() > 1 && same(p.front(), p.back()))
        p.pop_back();
    const qsizetype n = qsizetype(p.size());
    if (n < 2 || !(width > 0))
        return -1;
    if (n == 2)
        closed = false;

    const double half = width / 2.0;
    const qsizetype segments = closed ? n : n - 1;
    thread_local std::vector<QPointF> normals;
    normals.resize(size_t(segments));
    for (qsizetype i = 0; i < segments; ++i)
        normals[size_t(i)] = unitNormal(p[size_t(i)], p[size_t((i + 1) % n)]);

    // Each side has one point a join, two where a join is bevelled: the left
    // side fills out from the front, the right one from the back.
    qsizetype bevels = 0;
    const auto along = [&](qsizetype i) {
        const QPointF in = normals[size_t((i - 1 + segments) % segments)];
        const QPointF out = normals[size_t(i)];
        return QPointF::dotProduct(in + out, out); // 1 + cos of the turn
    };
    // Past the limit the mitre would be more than ten widths long.
    constexpr double limit = 2.0 * 0.01;
    for (qsizetype i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i)
        if (along(i) < limit)
            ++bevels;
    const qsizetype side = n + bevels;
    out.resize(2 * side);
    QPointF* left = out.data();
    QPointF* right = out.data() + 2 * side; // written backwards
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF at = p[size_t(i)];
        const bool end = !closed && (i == 0 || i == n - 1);
        if (end) {
            const QPointF normal = normals[size_t(i == 0 ? 0 : segments - 1)] * half;
            *left++ = at + normal;
            *--right = at - normal;
            continue;
        }
        const QPointF in = normals[size_t((i - 1 + segments) % segments)];
        const QPointF out = normals[size_t(i)];
        const QPointF bisector = in + out;
        const double a = QPointF::dotProduct(bisector, out);
        if (a < limit) {
            *left++ = at + in * half;
            *left++ = at + out * half;
            *--right = at - in * half;
            *--right = at - out * half;
            continue;
        }
        const QPointF mitre = bisector * (half / a);
        *left++ = at + mitre;
        *--right = at - mitre;
    }
    return closed ? side : -1;
}

} // namespace

QPainterPath strokeArea(const QPolygonF& points, double width, bool closed) {
    QPainterPath area;
    area.setFillRule(Qt::WindingFill);
    thread_local QPolygonF sides;
    const qsizetype left = outline(points, width, closed, sides);
    if (sides.isEmpty())
        return area;
    if (left < 0) {
        area.addPolygon(sides);
        area.closeSubpath();
    } else {
        area.addPolygon(sides.first(left));
        area.closeSubpath();
        area.addPolygon(sides.sliced(left));
        area.closeSubpath();
    }
    return area;
}

QPolygonF strokePolygon(const QPolygonF& points, double width, bool closed) {
    QPolygonF polygon;
    const qsizetype left = outline(points, width, closed, polygon);
    if (left >= 0) {
        // Each ring closed on its own: the step from the first to the second
        // and the closing step back cover nothing.
        const QPointF inner = polygon[left];
        polygon.insert(left, polygon.first());
        polygon.append(inner);
    }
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
    auto pass = [&](bool horizontal) {
        const int n = horizontal ? w : h, lines = horizontal ? h : w;
        for (int l = 0; l < lines; ++l) {
            auto at = [&](int i) -> uchar& {
                return horizontal ? image.scanLine(l)[i] : image.scanLine(i)[l];
            };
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
