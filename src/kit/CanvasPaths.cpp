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

} // namespace

QPainterPath strokeArea(const QPolygonF& points, double width, bool closed) {
    QPainterPath area;
    area.setFillRule(Qt::WindingFill);

    // Points (almost) on top of the one before carry no direction.
    const auto same = [](QPointF a, QPointF b) {
        return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y()) < 1e-6;
    };
    QPolygonF p;
    p.reserve(points.size());
    for (const QPointF& q : points)
        if (std::isfinite(q.x()) && std::isfinite(q.y()) && (p.isEmpty() || !same(q, p.last())))
            p.append(q);
    if (closed && p.size() > 1 && same(p.first(), p.last()))
        p.removeLast();
    const qsizetype n = p.size();
    if (n < 2 || !(width > 0))
        return area;
    if (n == 2)
        closed = false;

    const double half = width / 2.0;
    const qsizetype segments = closed ? n : n - 1;
    QList<QPointF> normals(segments);
    for (qsizetype i = 0; i < segments; ++i)
        normals[i] = unitNormal(p[i], p[(i + 1) % n]);

    QPolygonF left, right;
    left.reserve(n + 2);
    right.reserve(n + 2);
    for (qsizetype i = 0; i < n; ++i) {
        const bool end = !closed && (i == 0 || i == n - 1);
        if (end) {
            const QPointF normal = normals[i == 0 ? 0 : segments - 1] * half;
            left.append(p[i] + normal);
            right.append(p[i] - normal);
            continue;
        }
        const QPointF in = normals[(i - 1 + segments) % segments];
        const QPointF out = normals[i];
        const QPointF bisector = in + out;
        const double along = QPointF::dotProduct(bisector, out); // 1 + cos of the turn
        // Past the limit the mitre would be more than ten widths long.
        if (along < 2.0 * 0.01) {
            left.append(p[i] + in * half);
            left.append(p[i] + out * half);
            right.append(p[i] - in * half);
            right.append(p[i] - out * half);
            continue;
        }
        const QPointF mitre = bisector * (half / along);
        left.append(p[i] + mitre);
        right.append(p[i] - mitre);
    }

    std::reverse(right.begin(), right.end());
    if (closed) {
        area.addPolygon(left);
        area.closeSubpath();
        area.addPolygon(right);
        area.closeSubpath();
    } else {
        left += right;
        area.addPolygon(left);
        area.closeSubpath();
    }
    return area;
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
