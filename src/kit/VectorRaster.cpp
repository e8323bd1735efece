#include "kit/VectorRaster.h"

#include <QBrush>
#include <QGradient>
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <tuple>
#include <type_traits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace VectorRaster {

namespace {

inline quint32 byteMul(quint32 x, quint32 a) {
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

inline quint32 interpolate255(quint32 x, quint32 a, quint32 y, quint32 b) {
    quint32 t = (x & 0xff00ff) * a + (y & 0xff00ff) * b;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a + ((y >> 8) & 0xff00ff) * b;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

// A whole pixel's area in a cell's fixed point: rounding off the low byte
// gives the coverage 0 … 255.
constexpr int one = 255 << 8;

template <bool evenOdd> inline int toCoverage(int sum) {
    int a = std::abs(sum);
    if (a <= one)
        return (a + 128) >> 8;
    if (evenOdd) {
        a %= 2 * one;
        if (a > one)
            a = 2 * one - a;
        return (a + 128) >> 8;
    }
    return 255;
}

} // namespace

struct Affine {
    double m11, m12, m21, m22, dx, dy;
    explicit Affine(const QTransform& m)
        : m11(m.m11())
        , m12(m.m12())
        , m21(m.m21())
        , m22(m.m22())
        , dx(m.dx())
        , dy(m.dy()) {}
    QPointF operator()(const QPointF& p) const {
        return {m11 * p.x() + m21 * p.y() + dx, m12 * p.x() + m22 * p.y() + dy};
    }
};

namespace {

quint32 premultiplied(const QColor& c, double opacity) {
    const double a = std::clamp(c.alphaF() * opacity, 0.0, 1.0);
    const auto channel = [&](double v) { return quint32(std::lround(std::clamp(v, 0.0, 1.0) * a * 255.0)); };
    return (quint32(std::lround(a * 255.0)) << 24) | (channel(c.redF()) << 16) | (channel(c.greenF()) << 8) |
           channel(c.blueF());
}

[[gnu::always_inline]] inline void fillPixels(quint32* p, int n, quint32 color) {
#ifdef __SSE2__
    const __m128i four = _mm_set1_epi32(int(color));
    if (n < 4) {
        for (int i = 0; i < n; ++i)
            p[i] = color;
        return;
    }
    // The last four end at the run's end, over some already filled.
    int i = 0;
    for (; i + 16 <= n - 4; i += 16) {
        auto* q = reinterpret_cast<__m128i*>(p + i);
        _mm_storeu_si128(q, four);
        _mm_storeu_si128(q + 1, four);
        _mm_storeu_si128(q + 2, four);
        _mm_storeu_si128(q + 3, four);
    }
    for (; i < n - 4; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n - 4), four);
#else
    std::fill_n(p, n, color);
#endif
}

#ifdef __SSE2__
// byteMul and interpolate255 on four pixels at once, channel by channel in
// 16 bits with the same rounding.
inline __m128i rounded(__m128i t) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
}

inline __m128i byteMul4(__m128i x, __m128i a) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = rounded(_mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), a));
    const __m128i hi = rounded(_mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), a));
    return _mm_packus_epi16(lo, hi);
}

// x * a + y * (255 - a), where x is already multiplied out in 16 bits.
inline __m128i interpolate4(__m128i xa, __m128i y, __m128i b) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = rounded(_mm_add_epi16(xa, _mm_mullo_epi16(_mm_unpacklo_epi8(y, zero), b)));
    const __m128i hi = rounded(_mm_add_epi16(xa, _mm_mullo_epi16(_mm_unpackhi_epi8(y, zero), b)));
    return _mm_packus_epi16(lo, hi);
}
#endif

// n pixels in a translucent colour s (premultiplied) over what is there. Not
// inlined: its loop keeps its registers in the loops that call it.
[[gnu::noinline]] void blendOver(quint32* p, int n, quint32 s) {
    const quint32 keep = 255 - (s >> 24);
    int i = 0;
#ifdef __SSE2__
    if (n >= 4) {
        const __m128i four = _mm_set1_epi32(int(s)), k = _mm_set1_epi16(short(keep));
        for (; i + 4 <= n; i += 4) {
            auto* q = reinterpret_cast<__m128i*>(p + i);
            _mm_storeu_si128(q, _mm_add_epi8(four, byteMul4(_mm_loadu_si128(q), k)));
        }
    }
#endif
    for (; i < n; ++i)
        p[i] = s + byteMul(p[i], keep);
}

// n pixels in one colour at one coverage.
[[gnu::always_inline]] inline void blendSolid(quint32* p, int n, quint32 color, int coverage, bool source) {
    int i = 0;
    if (source) {
        if (coverage == 255) {
            fillPixels(p, n, color);
            return;
        }
        const quint32 c = quint32(coverage);
#ifdef __SSE2__
        if (n >= 4) {
            const __m128i two = _mm_set1_epi32(int(color));
            const __m128i xa =
                _mm_mullo_epi16(_mm_unpacklo_epi8(two, _mm_setzero_si128()), _mm_set1_epi16(short(c)));
            const __m128i b = _mm_set1_epi16(short(255 - c));
            for (; i + 4 <= n; i += 4) {
                auto* q = reinterpret_cast<__m128i*>(p + i);
                _mm_storeu_si128(q, interpolate4(xa, _mm_loadu_si128(q), b));
            }
        }
#endif
        for (; i < n; ++i)
            p[i] = interpolate255(color, c, p[i], 255 - c);
        return;
    }
    const quint32 s = coverage == 255 ? color : byteMul(color, quint32(coverage));
    if (s >> 24 == 255) {
        fillPixels(p, n, s);
        return;
    }
    if (s != 0)
        blendOver(p, n, s);
}

// One run of a row in one colour; most are single edge pixels.
[[gnu::always_inline]] inline void blendRun(quint32* row, int x0, int x1, int coverage, quint32 color,
                                            bool source) {
    quint32* p = row + x0;
    const int n = x1 - x0;
    if (n == 1 && coverage < 255) {
        const quint32 c = quint32(coverage);
        if (source) {
            *p = interpolate255(color, c, *p, 255 - c);
        } else {
            const quint32 s = byteMul(color, c);
            *p = s + byteMul(*p, 255 - (s >> 24));
        }
        return;
    }
    if (coverage == 255 && (source || color >> 24 == 255)) {
        fillPixels(p, n, color);
        return;
    }
    blendSolid(p, n, color, coverage, source);
}

#ifdef __SSE2__
// Each pixel's alpha in all four of its 16-bit channels.
inline __m128i alphas(__m128i v) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// Four pixels blended with colours (16-bit channels: pixels 0 and 1 in lo,
// 2 and 3 in hi) at coverages (the same, each pixel's in all its channels).
[[gnu::always_inline]] inline void blendFour(quint32* p, __m128i colorLo, __m128i colorHi, __m128i coverLo,
                                             __m128i coverHi, bool source) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    auto* q = reinterpret_cast<__m128i*>(p);
    const __m128i d = _mm_loadu_si128(q);
    const __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
    __m128i lo, hi;
    if (source) {
        lo = rounded(_mm_add_epi16(_mm_mullo_epi16(colorLo, coverLo),
                                   _mm_mullo_epi16(dLo, _mm_sub_epi16(full, coverLo))));
        hi = rounded(_mm_add_epi16(_mm_mullo_epi16(colorHi, coverHi),
                                   _mm_mullo_epi16(dHi, _mm_sub_epi16(full, coverHi))));
    } else {
        const __m128i sLo = rounded(_mm_mullo_epi16(colorLo, coverLo));
        const __m128i sHi = rounded(_mm_mullo_epi16(colorHi, coverHi));
        lo = _mm_add_epi16(sLo, rounded(_mm_mullo_epi16(dLo, _mm_sub_epi16(full, alphas(sLo)))));
        hi = _mm_add_epi16(sHi, rounded(_mm_mullo_epi16(dHi, _mm_sub_epi16(full, alphas(sHi)))));
    }
    _mm_storeu_si128(q, _mm_packus_epi16(lo, hi));
}

// Four pixels in colours of their own (a gradient's) at one coverage.
[[gnu::always_inline]] inline void blendColors(quint32* p, __m128i colors, quint32 cover, __m128i cover16,
                                               bool source) {
    const __m128i zero = _mm_setzero_si128();
    if (cover < 255) {
        blendFour(p, _mm_unpacklo_epi8(colors, zero), _mm_unpackhi_epi8(colors, zero), cover16, cover16,
                  source);
        return;
    }
    // Whole pixels: the colours over what is there by their alpha, the
    // same sums as above with the coverage's product left out.
    auto* q = reinterpret_cast<__m128i*>(p);
    const __m128i opaque = _mm_set1_epi32(int(0xff000000));
    if (source || _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(colors, opaque), opaque)) == 0xffff) {
        _mm_storeu_si128(q, colors);
        return;
    }
    const __m128i full = _mm_set1_epi16(255), d = _mm_loadu_si128(q);
    const __m128i keepLo = _mm_sub_epi16(full, alphas(_mm_unpacklo_epi8(colors, zero)));
    const __m128i keepHi = _mm_sub_epi16(full, alphas(_mm_unpackhi_epi8(colors, zero)));
    const __m128i lo = rounded(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keepLo));
    const __m128i hi = rounded(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keepHi));
    _mm_storeu_si128(q, _mm_add_epi8(colors, _mm_packus_epi16(lo, hi)));
}

// Four pixels side by side in one colour, each at a coverage of its own (in
// 32-bit lanes): an edge crossing a row at a shallow angle, a thin line.
[[gnu::always_inline]] inline void blendFour(quint32* p, __m128i coverage, __m128i color, bool source) {
    const __m128i covers = _mm_packs_epi32(coverage, _mm_setzero_si128());
    const __m128i pairs = _mm_unpacklo_epi16(covers, covers);
    blendFour(p, color, color, _mm_unpacklo_epi32(pairs, pairs), _mm_unpackhi_epi32(pairs, pairs), source);
}
#endif

void blendRuns(quint32* row, const Run* runs, int count, quint32 color, bool source) {
    if (!source && color == 0)
        return;
    int i = 0;
#ifdef __SSE2__
    const __m128i color16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(color)), _mm_setzero_si128());
    for (; i + 4 <= count; ++i) {
        // Runs are ordered and never empty: four that span four pixels are
        // single pixels side by side.
        if (runs[i + 3].x1 - runs[i].x0 == 4) {
            const __m128i covers = _mm_setr_epi32(runs[i].coverage, runs[i + 1].coverage,
                                                  runs[i + 2].coverage, runs[i + 3].coverage);
            blendFour(row + runs[i].x0, covers, color16, source);
            i += 3;
            continue;
        }
        blendRun(row, runs[i].x0, runs[i].x1, runs[i].coverage, color, source);
    }
#endif
    for (; i < count; ++i)
        blendRun(row, runs[i].x0, runs[i].x1, runs[i].coverage, color, source);
}

[[gnu::always_inline]] inline void addCell(qint32* acc, quint64* touched, int x, int v) {
    acc[x] += v;
    touched[x >> 6] |= quint64(1) << (x & 63);
}

// One row's piece of an edge from x to xnext, its height there d (signed, in
// fixed point) split between the cells it passes by the area of each pixel
// right of the edge. The deltas sum to exactly the row's height, so that
// nothing is left over right of a closed outline.
[[gnu::always_inline]] inline void addRow(qint32* acc, quint64* touched, double x, double xnext, double d) {
    const int whole = int(d);
    const double xa = std::min(x, xnext), xb = std::max(x, xnext);
    const int c0 = int(xa);
    if (xb <= c0 + 1) {
        // Within one pixel: the share right of the mean x.
        const int share = int(d * (0.5 * (x + xnext) - c0));
        acc[c0] += whole - share;
        acc[c0 + 1] += share;
        if ((c0 & 63) != 63) {
            touched[c0 >> 6] |= quint64(3) << (c0 & 63);
        } else {
            touched[c0 >> 6] |= quint64(1) << 63;
            touched[(c0 >> 6) + 1] |= 1;
        }
        return;
    }
    const int c1 = int(xb) + (int(xb) < xb); // ceil, at least c0 + 2
    const double s = d / (xb - xa);
    const double x0f = xa - c0, x1f = xb - c1 + 1;
    const int first = int(0.5 * s * (1 - x0f) * (1 - x0f));
    const int last = int(0.5 * s * x1f * x1f);
    addCell(acc, touched, c0, first);
    if (c1 == c0 + 2) {
        addCell(acc, touched, c0 + 1, whole - first - last);
    } else {
        // Running totals, so that rounding does not build up along the row.
        double total = s * (1.5 - x0f);
        int done = int(total);
        addCell(acc, touched, c0 + 1, done - first);
        for (int xi = c0 + 2; xi < c1 - 1; ++xi) {
            total += s;
            const int next = int(total);
            addCell(acc, touched, xi, next - done);
            done = next;
        }
        addCell(acc, touched, c1 - 1, whole - last - done);
    }
    addCell(acc, touched, c1, last);
}

} // namespace

void Coverage::reset(const QRect& box) {
    // Cells are zero except between an outline and its sweep.
    for (int r = m_firstRow; r <= m_lastRow; ++r) {
        std::fill_n(m_acc.begin() + qsizetype(r) * m_stride, m_stride, 0);
        std::fill_n(m_touched.begin() + qsizetype(r) * m_words, m_words, 0);
    }
    m_box = box;
    m_w = std::max(0, box.width());
    m_h = std::max(0, box.height());
    m_stride = m_w + 2;
    m_words = (m_stride + 63) / 64;
    const size_t cells = size_t(m_stride) * size_t(m_h), words = size_t(m_words) * size_t(m_h);
    if (m_acc.size() < cells)
        m_acc.resize(cells, 0);
    // One word more, which a steep edge's loop may mark with nothing.
    if (m_touched.size() < words + 1)
        m_touched.resize(words + 1, 0);
    m_firstRow = m_h;
    m_lastRow = -1;
}

// The cells and marks edges go into, held in locals while an outline is
// walked: the compiler would reload members after every store into a cell.
// Coordinates are the box's own pixels.
struct Coverage::Cells {
    qint32* acc;
    quint64* touched;
    int stride;
    int words;
    double h;
    double w;
    int first; // rows that may hold coverage
    int last;
    double left;
    double top;

    // Inlined into the loops that make edges: most pieces of a flattened
    // curve take only its first tests.
    [[gnu::always_inline]] void edge(double x0, double y0, double x1, double y1) {
        // The sum is finite only when all four are.
        if (y0 == y1 || !std::isfinite(x0 + x1 + y0 + y1))
            return;
        if (std::max(y0, y1) <= 0 || std::min(y0, y1) >= h)
            return;
        if (x0 >= 0 && x0 <= w && x1 >= 0 && x1 <= w) {
            // Most pieces of a flattened curve lie within one row inside the box.
            const double ya = std::min(y0, y1), yb = std::max(y0, y1);
            const int r = int(ya);
            if (ya >= 0 && yb <= r + 1) {
                first = std::min(first, r);
                last = std::max(last, r);
                addRow(acc + qsizetype(r) * stride, touched + qsizetype(r) * words, x0, x1, (y1 - y0) * one);
                return;
            }
            segment(x0, y0, x1, y1);
            return;
        }
        beside(x0, y0, x1, y1);
    }
    void beside(double x0, double y0, double x1, double y1);
    // x from 0 to the box's width, y any: the rows the edge crosses, the
    // first and the last maybe in part. Inlined: most pieces of a curve cross
    // at most one row boundary.
    [[gnu::always_inline]] void segment(double x0, double y0, double x1, double y1) {
        if (y0 == y1)
            return;
        double dir = one;
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            dir = -one;
        }
        const double ya = std::max(y0, 0.0), yb = std::min(y1, h);
        if (!(ya < yb))
            return;
        const double dxdy = (x1 - x0) / (y1 - y0);
        const double x = std::clamp(x0 + (ya - y0) * dxdy, 0.0, w);
        const int r0 = int(ya);
        const int end = int(yb) - (int(yb) == yb); // the row yb ends in
        first = std::min(first, r0);
        last = std::max(last, end);
        qint32* a = acc + qsizetype(r0) * stride;
        quint64* t = touched + qsizetype(r0) * words;
        if (end == r0) {
            addRow(a, t, x, std::clamp(x0 + (yb - y0) * dxdy, 0.0, w), (yb - ya) * dir);
            return;
        }
        const double next = std::clamp(x + dxdy * (r0 + 1 - ya), 0.0, w);
        addRow(a, t, x, next, (r0 + 1 - ya) * dir);
        if (end == r0 + 1) {
            addRow(a + stride, t + words, next, std::clamp(next + dxdy * (yb - end), 0.0, w),
                   (yb - end) * dir);
            return;
        }
        rows(a, t, next, dxdy, dir, r0 + 1, end, yb);
    }
    // The rows after the first, from x at the top of row r on.
    void rows(qint32* acc, quint64* touched, double x, double dxdy, double dir, int r, int last,
              double yb) const;
    // A point in device pixels, in the box's.
    QPointF inBox(const QPointF& p) const { return {p.x() - left, p.y() - top}; }
};

Coverage::Cells Coverage::cells() {
    return {m_acc.data(),         m_touched.data(),   m_stride,   m_words,
            double(m_h),          double(m_w),        m_firstRow, m_lastRow,
            double(m_box.left()), double(m_box.top())};
}

void Coverage::keep(const Cells& cells) {
    m_firstRow = cells.first;
    m_lastRow = cells.last;
}

void Coverage::addEdge(double x0, double y0, double x1, double y1) {
    Cells c = cells();
    c.edge(x0 - c.left, y0 - c.top, x1 - c.left, y1 - c.top);
    keep(c);
}

// Pieces left or right of the box count only for the rows they span: they
// become vertical edges on the box's side.
void Coverage::Cells::beside(double x0, double y0, double x1, double y1) {
    double cuts[2];
    int n = 0;
    if (x1 != x0) {
        for (double side : {0.0, w}) {
            const double t = (side - x0) / (x1 - x0);
            if (t > 0 && t < 1)
                cuts[n++] = t;
        }
    }
    if (n == 2 && cuts[0] > cuts[1])
        std::swap(cuts[0], cuts[1]);
    double ax = x0, ay = y0;
    for (int i = 0; i <= n; ++i) {
        double bx = x1, by = y1;
        if (i < n) {
            bx = x0 + (x1 - x0) * cuts[i];
            by = y0 + (y1 - y0) * cuts[i];
        }
        segment(std::clamp(ax, 0.0, w), ay, std::clamp(bx, 0.0, w), by);
        ax = bx;
        ay = by;
    }
}

void Coverage::Cells::rows(qint32* acc, quint64* touched, double x, double dxdy, double dir, int r, int last,
                           double yb) const {
    // Held apart from the members, which the stores below might change as far
    // as the compiler knows.
    const int stride = this->stride, words = this->words;
    const double w = this->w;
    double next;
    // Steep edges (sides, page lines, legs) stay in one pixel column for rows
    // on end: those rows split alike into the same two cells, with the same
    // sums addRow would do, so they skip its tests and clamps.
    const bool steep = std::abs(dxdy) < 0.5;
    const int whole = int(dir);
    while (r < last) {
        if (steep && x > 0 && x < w) {
            const int c = int(x);
            // Rows whose piece keeps a margin inside column c, where rounding
            // cannot move it out.
            constexpr double margin = 1e-6;
            const double room = dxdy > 0   ? (c + 1 - margin - x) / dxdy
                                : dxdy < 0 ? (x - c - margin) / -dxdy
                                           : double(last - r);
            const int rows = room > 0 ? int(std::min(room, double(last - r))) : 0;
            if (rows > 0) {
                // The two cells' marks: in one word, or the last bit of one
                // and the first of the next.
                quint64* mark = touched + (c >> 6);
                const quint64 lo = quint64(1) << (c & 63);
                const bool split = (c & 63) == 63;
                const quint64 pair = split ? lo : lo | lo << 1;
                const auto step = [&](auto carried) __attribute__((always_inline)) {
                    for (int i = 0; i < rows; ++i) {
                        acc += stride;
                        mark += words;
                        next = x + dxdy;
                        const int share = int(dir * (0.5 * (x + next) - c));
                        acc[c] += whole - share;
                        acc[c + 1] += share;
                        mark[0] |= pair;
                        if constexpr (decltype(carried)::value)
                            mark[1] |= 1;
                        x = next;
                    }
                };
                if (split)
                    step(std::true_type());
                else
                    step(std::false_type());
                touched += qsizetype(rows) * words;
                r += rows;
                continue;
            }
        }
        acc += stride;
        touched += words;
        next = std::clamp(x + dxdy, 0.0, w);
        addRow(acc, touched, x, next, dir);
        x = next;
        ++r;
    }
    acc += stride;
    touched += words;
    addRow(acc, touched, x, std::clamp(x + dxdy * (yb - last), 0.0, w), (yb - last) * dir);
}

void Coverage::addPolygon(const QPointF* points, int count, const QTransform& toDevice) {
    if (count < 2)
        return;
    const Affine m(toDevice);
    Cells c = cells();
    const QPointF first = c.inBox(m(points[0]));
    QPointF last = first;
    for (int i = 1; i < count; ++i) {
        const QPointF p = c.inBox(m(points[i]));
        c.edge(last.x(), last.y(), p.x(), p.y());
        last = p;
    }
    c.edge(last.x(), last.y(), first.x(), first.y());
    keep(c);
}

void Coverage::addRect(const QRectF& rect, const QTransform& toDevice) {
    const QPointF corners[] = {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()};
    addPolygon(corners, 4, toDevice);
}

namespace {

// The scale Qt's raster engine measures a transform by.
double transformScale(const QTransform& m) {
    const QTransform::TransformationType type = m.type();
    if (type <= QTransform::TxTranslate)
        return 1;
    if (type == QTransform::TxScale)
        return std::max(std::abs(m.m11()), std::abs(m.m22()));
    const double x1 = m.m11() * m.m11() + m.m21() * m.m21(), y1 = m.m12() * m.m12() + m.m22() * m.m22();
    const double x2 = m.m11() * m.m11() + m.m12() * m.m12(), y2 = m.m21() * m.m21() + m.m22() * m.m22();
    return std::abs(x1 - y1) > std::abs(x2 - y2) ? std::sqrt(std::max(x1, y1)) : std::sqrt(std::max(x2, y2));
}

#ifndef __SSE2__
struct Bezier {
    double x1, y1, x2, y2, x3, y3, x4, y4;
    // Halves at t = 0.5: first becomes the first half, this the second.
    void split(Bezier& first) {
        const double c = (x2 + x3) * 0.5, d = (y2 + y3) * 0.5;
        first.x1 = x1;
        first.y1 = y1;
        first.x2 = (x1 + x2) * 0.5;
        first.y2 = (y1 + y2) * 0.5;
        x3 = (x3 + x4) * 0.5;
        y3 = (y3 + y4) * 0.5;
        first.x3 = (first.x2 + c) * 0.5;
        first.y3 = (first.y2 + d) * 0.5;
        x2 = (c + x3) * 0.5;
        y2 = (d + y3) * 0.5;
        first.x4 = x1 = (first.x3 + x2) * 0.5;
        first.y4 = y1 = (first.y3 + y2) * 0.5;
    }
};
#endif

} // namespace

namespace {

// Halves a cubic in the path's own space the way Qt's raster engine flattens
// (until the control points lie within the threshold of the chord), so that
// both fill the same polygon; calls to(x, y) with the end of every piece, in
// order.
template <class To>
[[gnu::always_inline]] inline void subdivide(const QPainterPath::Element& from,
                                             const QPainterPath::Element& b, const QPainterPath::Element& c,
                                             const QPainterPath::Element& d, double threshold, To&& to) {
#ifdef __SSE2__
    // Each point's x and y side by side: the same sums, in the same order,
    // two at a time.
    struct Curve {
        __m128d p1, p2, p3, p4;
    };
    // Where y follows x.
    const auto pair = [](const QPainterPath::Element& e) { return _mm_loadu_pd(&e.x); };
    const __m128d half = _mm_set1_pd(0.5), signs = _mm_set1_pd(-0.0);
    Curve stack[10];
    int levels[10];
    stack[0] = {pair(from), pair(b), pair(c), pair(d)};
    levels[0] = 9;
    int top = 0;
    while (top >= 0) {
        Curve& z = stack[top];
        const __m128d chord = _mm_sub_pd(z.p4, z.p1);
        const __m128d size = _mm_andnot_pd(signs, chord);
        double l = _mm_cvtsd_f64(_mm_add_sd(size, _mm_unpackhi_pd(size, size)));
        const __m128d d12 = _mm_sub_pd(z.p1, z.p2), d13 = _mm_sub_pd(z.p1, z.p3);
        double dist;
        if (l > 1.) {
            // x4x1 * (y1 - yk) and y4y1 * (x1 - xk) for k = 2 and 3.
            const __m128d m12 = _mm_mul_pd(chord, _mm_shuffle_pd(d12, d12, 1));
            const __m128d m13 = _mm_mul_pd(chord, _mm_shuffle_pd(d13, d13, 1));
            const __m128d cross =
                _mm_andnot_pd(signs, _mm_sub_pd(_mm_unpacklo_pd(m12, m13), _mm_unpackhi_pd(m12, m13)));
            dist = _mm_cvtsd_f64(_mm_add_sd(cross, _mm_unpackhi_pd(cross, cross)));
        } else {
            alignas(16) double a[4];
            _mm_store_pd(a, _mm_andnot_pd(signs, d12));
            _mm_store_pd(a + 2, _mm_andnot_pd(signs, d13));
            dist = a[0] + a[1] + a[2] + a[3];
            l = 1.;
        }
        if (dist < threshold * l || levels[top] == 0) {
            to(_mm_cvtsd_f64(z.p4), _mm_cvtsd_f64(_mm_unpackhi_pd(z.p4, z.p4)));
            --top;
        } else {
            // Halves at t = 0.5; the first goes on top, to be drawn first.
            Curve& first = stack[top + 1];
            const __m128d mid = _mm_mul_pd(_mm_add_pd(z.p2, z.p3), half);
            first.p1 = z.p1;
            first.p2 = _mm_mul_pd(_mm_add_pd(z.p1, z.p2), half);
            z.p3 = _mm_mul_pd(_mm_add_pd(z.p3, z.p4), half);
            first.p3 = _mm_mul_pd(_mm_add_pd(first.p2, mid), half);
            z.p2 = _mm_mul_pd(_mm_add_pd(mid, z.p3), half);
            first.p4 = z.p1 = _mm_mul_pd(_mm_add_pd(first.p3, z.p2), half);
            levels[top + 1] = --levels[top];
            ++top;
        }
    }
#else
    Bezier stack[10];
    int levels[10];
    stack[0] = {from.x, from.y, b.x, b.y, c.x, c.y, d.x, d.y};
    levels[0] = 9;
    int top = 0;
    while (top >= 0) {
        Bezier& z = stack[top];
        const double y4y1 = z.y4 - z.y1, x4x1 = z.x4 - z.x1;
        double l = std::abs(x4x1) + std::abs(y4y1);
        double dist;
        if (l > 1.) {
            dist = std::abs(x4x1 * (z.y1 - z.y2) - y4y1 * (z.x1 - z.x2)) +
                   std::abs(x4x1 * (z.y1 - z.y3) - y4y1 * (z.x1 - z.x3));
        } else {
            dist =
                std::abs(z.x1 - z.x2) + std::abs(z.y1 - z.y2) + std::abs(z.x1 - z.x3) + std::abs(z.y1 - z.y3);
            l = 1.;
        }
        if (dist < threshold * l || levels[top] == 0) {
            to(z.x4, z.y4);
            --top;
        } else {
            // The first half goes on top, to be drawn first.
            Bezier first;
            z.split(first);
            stack[top + 1] = first;
            levels[top + 1] = --levels[top];
            ++top;
        }
    }
#endif
}

// Walks an outline as addPath fills it: moveTo(x, y) starts a subpath, lineTo
// goes on (curves in pieces), close() joins a subpath's end to its start.
// Returns false for a path that ends in the middle of a curve, whose last
// subpath stays open.
template <class Walker>
[[gnu::always_inline]] inline bool walk(const QPainterPath& path, double threshold, Walker& w) {
    const int n = path.elementCount();
    QPainterPath::Element last{};
    bool open = false;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (open)
                w.close();
            w.moveTo(e.x, e.y);
            last = e;
            open = true;
            break;
        case QPainterPath::LineToElement:
            w.lineTo(e.x, e.y);
            last = e;
            break;
        case QPainterPath::CurveToElement: {
            if (i + 2 >= n)
                return false;
            const QPainterPath::Element c2 = path.elementAt(i + 1), to = path.elementAt(i + 2);
            subdivide(last, e, c2, to, threshold, [&](double x, double y) { w.lineTo(x, y); });
            last = to;
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    if (open)
        w.close();
    return true;
}

} // namespace

// Adds a walked outline's edges to the cells, in the box's pixels.
struct Coverage::Edges {
    Cells& cells;
    const Affine& m;
    QPointF start;
    QPointF end;

    [[gnu::always_inline]] QPointF at(double x, double y) const {
        return {m.m11 * x + m.m21 * y + m.dx - cells.left, m.m12 * x + m.m22 * y + m.dy - cells.top};
    }
    [[gnu::always_inline]] void moveTo(double x, double y) { start = end = at(x, y); }
    [[gnu::always_inline]] void lineTo(double x, double y) {
        const QPointF p = at(x, y);
        cells.edge(end.x(), end.y(), p.x(), p.y());
        end = p;
    }
    [[gnu::always_inline]] void close() {
        cells.edge(end.x(), end.y(), start.x(), start.y());
        end = start;
    }
};

double Coverage::flatness(const QTransform& toDevice) {
    const double scale = transformScale(toDevice);
    return scale == 0 ? 0.25 : 0.25 / scale;
}

void Coverage::addPath(const QPainterPath& path, const QTransform& toDevice) {
    const Affine m(toDevice);
    Cells cells = this->cells();
    Edges edges{cells, m, {}, {}};
    // A curve cut short: what came before stays, its subpath open.
    walk(path, flatness(toDevice), edges);
    keep(cells);
}

bool Flattened::build(const QPainterPath& path, double threshold) {
    points.clear();
    ends.clear();
    this->threshold = threshold;
    struct Points {
        Flattened& f;
        void moveTo(double x, double y) { f.points.push_back({x, y}); }
        void lineTo(double x, double y) { f.points.push_back({x, y}); }
        void close() { f.ends.push_back(int(f.points.size())); }
    } walker{*this};
    // Lines before a first subpath start are addPath's to place.
    if (path.elementCount() > 0 && path.elementAt(0).type != QPainterPath::MoveToElement)
        return valid = false;
    valid = walk(path, threshold, walker);
    return valid;
}

void Coverage::addFlattened(const Flattened& flat, const QTransform& toDevice) {
    const Affine m(toDevice);
    Cells cells = this->cells();
    Edges edges{cells, m, {}, {}};
    const QPointF* p = flat.points.data();
    int from = 0;
    for (const int to : flat.ends) {
        if (to > from) {
            edges.moveTo(p[from].x(), p[from].y());
            for (int i = from + 1; i < to; ++i)
                edges.lineTo(p[i].x(), p[i].y());
            edges.close();
        }
        from = to;
    }
    keep(cells);
}

int Coverage::sweepRow(int r, bool evenOdd) {
    return evenOdd ? sweepRow<true>(r) : sweepRow<false>(r);
}

template <bool evenOdd> int Coverage::sweepRow(int r) {
    qint32* acc = m_acc.data() + qsizetype(r) * m_stride;
    quint64* touched = m_touched.data() + qsizetype(r) * m_words;
    if (int(m_runs.size()) < m_stride + 1)
        m_runs.resize(size_t(m_stride + 1));
    Run* const first = m_runs.data();
    Run* out = first;
    // Held apart from the members, which the stores below might change as far
    // as the compiler knows.
    const int left = m_box.left(), width = m_w, words = m_words;
    int sum = 0;
    // The touched cells in order: from each, coverage holds until the next.
    // The run being built is [from, ...) at coverage; runs of equal coverage
    // that touch are merged.
    int from = 0, coverage = 0;
    for (int w = 0; w < words; ++w) {
        quint64 bits = touched[w];
        if (!bits)
            continue;
        touched[w] = 0;
        do {
            const int x = w * 64 + std::countr_zero(bits);
            bits &= bits - 1;
            sum += acc[x];
            acc[x] = 0;
            const int next = toCoverage<evenOdd>(sum);
            if (next == coverage)
                continue;
            if (coverage != 0 && from < width)
                *out++ = {from + left, std::min(x, width) + left, coverage};
            from = x;
            coverage = next;
        } while (bits);
    }
    if (coverage != 0 && from < width)
        *out++ = {from + left, width + left, coverage};
    return int(out - first);
}

QRect Coverage::paint(bool evenOdd, const Paint& paint, const Target& target, const Mask* clip, Mask* keep) {
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    const auto changed = [&](int y, int x0, int x1) {
        left = std::min(left, x0);
        right = std::max(right, x1);
        top = std::min(top, y);
        bottom = y;
    };
    std::vector<Run> clipped;
    const auto blendRow = [&](int y, const Run* runs, int count) {
        if (clip) {
            const auto [c, n] = clip->row(y);
            count = clipRuns(runs, count, c, n, clipped);
            runs = clipped.data();
        }
        if (count == 0)
            return;
        paint.blend(target, y, runs, count);
        changed(y, runs[0].x0, runs[count - 1].x1);
    };
    if (keep) {
        keep->take(*this, evenOdd);
        for (int y = keep->firstRow(); y <= keep->lastRow(); ++y) {
            const auto [runs, count] = keep->row(y);
            blendRow(y, runs, count);
        }
    } else if (!paint.isOneColorARow()) {
        sweep(evenOdd, blendRow);
    } else {
        if (clip && m_clipRow.size() < size_t(m_w))
            m_clipRow.resize(size_t(m_w));
        // Row after row with the rule and the clip fixed, each row inlined;
        // what the rows need is held apart from the members, which a store
        // into the cells could otherwise change as far as the compiler knows.
        const auto rows = [&](auto oddEven, auto clipping, auto replacing) {
            constexpr bool rule = decltype(oddEven)::value, clipped = decltype(clipping)::value,
                           source = decltype(replacing)::value;
            if (isEmpty())
                return;
            const int stride = m_stride, words = m_words, width = m_w, boxLeft = m_box.left(),
                      boxTop = m_box.top(), lastRow = m_lastRow;
            qint32* acc = m_acc.data() + qsizetype(m_firstRow) * stride;
            quint64* touched = m_touched.data() + qsizetype(m_firstRow) * words;
            quint8* clipRow = m_clipRow.data();
            // Indexed by cell.
            quint32* row =
                reinterpret_cast<quint32*>(target.bits + qsizetype(boxTop + m_firstRow - target.origin.y()) *
                                                             target.stride) +
                (boxLeft - target.origin.x());
            const qsizetype rowStep = target.stride / qsizetype(sizeof(quint32));
            // What may change: the box's rows that hold coverage, tracked no
            // closer, which would cost more than the rows themselves.
            changed(boxTop + m_firstRow, boxLeft, boxLeft + width);
            changed(boxTop + lastRow, boxLeft, boxLeft + width);
            for (int r = m_firstRow; r <= lastRow; ++r, acc += stride, touched += words, row += rowStep) {
                const int y = boxTop + r;
                const Run* c = nullptr;
                int n = 0;
                if constexpr (clipped)
                    std::tie(c, n) = clip->row(y);
                paintRow<rule, clipped>(acc, touched, width, words, boxLeft, clipRow, row, paint.rowColor(y),
                                        source, c, n);
            }
        };
        // The blending fixed too: most fills replace, by the non-zero rule, unclipped.
        const auto rule = [&](auto clipping, auto replacing) {
            if (evenOdd)
                rows(std::true_type(), clipping, replacing);
            else
                rows(std::false_type(), clipping, replacing);
        };
        const auto clipping = [&](auto replacing) {
            if (clip)
                rule(std::true_type(), replacing);
            else
                rule(std::false_type(), replacing);
        };
        if (paint.isSource())
            clipping(std::true_type());
        else
            clipping(std::false_type());
        m_firstRow = m_h;
        m_lastRow = -1;
    }
    return left < right ? QRect(left, top, right - left, bottom - top + 1) : QRect();
}

// One row swept and blended in one go: between touched cells the coverage
// holds, a run; from each touched cell the next four pixels are summed and
// blended together, which takes a shallow edge or a thin line four pixels a
// step.
template <bool evenOdd, bool clipped>
[[gnu::always_inline]] inline void Coverage::paintRow(qint32* acc, quint64* touched, int width, int words,
                                                      int left, quint8* clipRow, quint32* row, quint32 color,
                                                      bool source, const Run* clip, int clipCount) {
    int sum = 0, pos = 0;
    int w = 0;
    // Each word of marks is cleared as it is read.
    quint64 bits = touched[0];
    touched[0] = 0;
    // The clip's coverage of each cell is in clipRow; the first clip run not
    // left of the constant run being blended.
    int nextClip = 0;
    // Zero between rows: only the clip's runs are set, and cleared after.
    if constexpr (clipped) {
        for (int i = 0; i < clipCount; ++i) {
            const int a = std::clamp(clip[i].x0 - left, 0, width),
                      b = std::clamp(clip[i].x1 - left, 0, width);
            std::fill_n(clipRow + a, b - a, quint8(clip[i].coverage));
        }
    }
    // Cells [a, b) at coverage c, inside the clip's runs.
    const auto constant = [&](int a, int b, int c) __attribute__((always_inline)) {
        if constexpr (!clipped) {
            blendRun(row, a, b, c, color, source);
        } else {
            while (nextClip < clipCount && clip[nextClip].x1 - left <= a)
                ++nextClip;
            for (int i = nextClip; i < clipCount && clip[i].x0 - left < b; ++i) {
                const int from = std::max(a, clip[i].x0 - left), to = std::min(b, clip[i].x1 - left);
                const int product = (c * clip[i].coverage + 127) / 255;
                if (from < to && product > 0) {
                    blendRun(row, from, to, product, color, source);
                }
            }
        }
    };
#ifdef __SSE2__
    const __m128i color16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(color)), _mm_setzero_si128());
    const __m128i wholeCell = _mm_set1_epi32(one), twoCells = _mm_set1_epi32(2 * one),
                  half = _mm_set1_epi32(128);
    const bool opaque = source || color >> 24 == 255;
#endif
    for (;;) {
        while (!bits && ++w < words) {
            bits = touched[w];
            touched[w] = 0;
        }
        if (!bits)
            break;
        const int t = w * 64 + std::countr_zero(bits);
        if (t >= width)
            break;
        if (t > pos) {
            const int c = toCoverage<evenOdd>(sum);
            if (c != 0)
                constant(pos, t, c);
        }
#ifdef __SSE2__
        if (t + 4 <= width) {
            auto* cells = reinterpret_cast<__m128i*>(acc + t);
            __m128i v = _mm_loadu_si128(cells);
            _mm_storeu_si128(cells, _mm_setzero_si128());
            v = _mm_add_epi32(v, _mm_slli_si128(v, 4));
            v = _mm_add_epi32(v, _mm_slli_si128(v, 8));
            v = _mm_add_epi32(v, _mm_set1_epi32(sum));
            sum = _mm_cvtsi128_si32(_mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3)));
            const __m128i sign = _mm_srai_epi32(v, 31);
            __m128i a = _mm_sub_epi32(_mm_xor_si128(v, sign), sign);
            const __m128i over = _mm_cmpgt_epi32(a, wholeCell);
            __m128i coverage;
            // By the odd-even rule a sum over a whole pixel folds back: up to
            // two pixels' worth without a branch (overlapping shapes), more
            // one cell at a time.
            if (evenOdd && _mm_movemask_epi8(_mm_cmpgt_epi32(a, twoCells))) {
                alignas(16) qint32 sums[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(sums), v);
                coverage = _mm_setr_epi32(toCoverage<true>(sums[0]), toCoverage<true>(sums[1]),
                                          toCoverage<true>(sums[2]), toCoverage<true>(sums[3]));
            } else {
                const __m128i folded = evenOdd ? _mm_sub_epi32(twoCells, a) : wholeCell;
                a = _mm_or_si128(_mm_andnot_si128(over, a), _mm_and_si128(over, folded));
                coverage = _mm_srli_epi32(_mm_add_epi32(a, half), 8);
            }
            if constexpr (clipped) {
                // (c * m + 127) / 255 in 16 bits: v / 255 is (v + 1 + (v >> 8)) >> 8 here.
                qint32 m;
                std::memcpy(&m, clipRow + t, 4);
                const __m128i zero = _mm_setzero_si128();
                const __m128i m16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(m), zero);
                __m128i v =
                    _mm_add_epi16(_mm_mullo_epi16(_mm_packs_epi32(coverage, zero), m16), _mm_set1_epi16(127));
                v = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, _mm_set1_epi16(1)), _mm_srli_epi16(v, 8)),
                                   8);
                coverage = _mm_unpacklo_epi16(v, zero);
            }
            const int zeros = _mm_movemask_epi8(_mm_cmpeq_epi32(coverage, _mm_setzero_si128()));
            if (zeros != 0xffff) {
                if (opaque && _mm_movemask_epi8(_mm_cmpeq_epi32(coverage, _mm_set1_epi32(255))) == 0xffff)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + t), _mm_set1_epi32(int(color)));
                else
                    blendFour(row + t, coverage, color16, source);
            }
            pos = t + 4;
        } else
#endif
        {
            const int stop = std::min(t + 4, width);
            for (int x = t; x < stop; ++x) {
                sum += acc[x];
                acc[x] = 0;
                int c = toCoverage<evenOdd>(sum);
                if constexpr (clipped)
                    c = (c * clipRow[x] + 127) / 255;
                if (c != 0)
                    blendRun(row, x, x + 1, c, color, source);
            }
            pos = stop;
        }
        // Drop the bits of the cells done.
        if (pos >> 6 != w) {
            w = pos >> 6;
            if (w >= words)
                break;
            bits = touched[w];
            touched[w] = 0;
        }
        bits &= ~((quint64(1) << (pos & 63)) - 1);
    }
    if (pos < width) {
        const int c = toCoverage<evenOdd>(sum);
        if (c != 0)
            constant(pos, width, c);
    }
    // The cells right of the box (edges clamped to its side) and their
    // marks, in the last word, which a stop at the box's side leaves unread.
    acc[width] = 0;
    acc[width + 1] = 0;
    touched[words - 1] = 0;
    if constexpr (clipped) {
        for (int i = 0; i < clipCount; ++i) {
            const int a = std::clamp(clip[i].x0 - left, 0, width),
                      b = std::clamp(clip[i].x1 - left, 0, width);
            std::fill_n(clipRow + a, b - a, quint8(0));
        }
    }
}

void Mask::clear() {
    m_runs.clear();
    m_starts.clear();
    m_top = 0;
}

void Mask::take(Coverage& coverage, bool evenOdd) {
    clear();
    if (coverage.isEmpty()) {
        coverage.sweep(evenOdd, [](int, const Run*, int) {});
        return;
    }
    m_top = coverage.firstRow();
    const int rows = coverage.lastRow() - m_top + 1;
    m_starts.reserve(size_t(rows + 1));
    coverage.sweep(evenOdd, [&](int y, const Run* runs, int count) {
        while (int(m_starts.size()) <= y - m_top)
            m_starts.push_back(int(m_runs.size()));
        m_runs.insert(m_runs.end(), runs, runs + count);
    });
    while (int(m_starts.size()) <= rows)
        m_starts.push_back(int(m_runs.size()));
}

std::pair<const Run*, int> Mask::row(int y) const {
    const int i = y - m_top;
    if (i < 0 || i >= rows())
        return {nullptr, 0};
    const int start = m_starts[size_t(i)];
    return {m_runs.data() + start, m_starts[size_t(i) + 1] - start};
}

void Mask::intersect(const Mask& other) {
    m_spare.clear();
    const int n = rows();
    for (int i = 0; i < n; ++i) {
        const int start = m_starts[size_t(i)], end = m_starts[size_t(i) + 1];
        const auto [clip, count] = other.row(m_top + i);
        clipRuns(m_runs.data() + start, end - start, clip, count, m_rowRuns);
        m_starts[size_t(i)] = int(m_spare.size());
        m_spare.insert(m_spare.end(), m_rowRuns.begin(), m_rowRuns.end());
    }
    if (n > 0)
        m_starts[size_t(n)] = int(m_spare.size());
    std::swap(m_runs, m_spare);
}

int clipRuns(const Run* runs, int count, const Run* clip, int clipCount, std::vector<Run>& out) {
    out.clear();
    int i = 0, j = 0;
    while (i < count && j < clipCount) {
        const int a = std::max(runs[i].x0, clip[j].x0), b = std::min(runs[i].x1, clip[j].x1);
        if (a < b) {
            const int c = (runs[i].coverage * clip[j].coverage + 127) / 255;
            if (c > 0)
                out.push_back({a, b, c});
        }
        if (runs[i].x1 < clip[j].x1)
            ++i;
        else
            ++j;
    }
    return int(out.size());
}

bool Paint::set(const QBrush& brush, const QTransform& brushToDevice, double opacity, bool source) {
    m_source = source;
    m_rowConstant = false;
    if (brush.style() == Qt::SolidPattern) {
        m_kind = Kind::solid;
        // A drawing fills in a dozen colours again and again: each is worked
        // out once, kept by its 16-bit channels and the opacity.
        const QRgba64 rgba = brush.color().rgba64();
        const quint64 key = quint64(rgba);
        Solid& kept = m_solids[(key ^ key >> 29 ^ key >> 43) % std::size(m_solids)];
        if (kept.key != key || kept.opacity != opacity || !kept.set) {
            kept = {key, opacity, premultiplied(brush.color(), opacity), true};
        }
        m_color = kept.color;
        return true;
    }
    const QGradient* g = brush.gradient();
    if (!g || g->spread() != QGradient::PadSpread || g->coordinateMode() != QGradient::LogicalMode)
        return false;
    const QTransform toDevice = brush.transform() * brushToDevice;
    if (!toDevice.isInvertible() || toDevice.type() == QTransform::TxProject)
        return false;
    m_toGradient = toDevice.inverted();
    if (g->type() == QGradient::LinearGradient) {
        const auto* l = static_cast<const QLinearGradient*>(g);
        m_kind = Kind::linear;
        m_start = l->start();
        m_end = l->finalStop();
        // Along a device row the position moves by the transform's x column.
        const QPointF d = m_end - m_start;
        m_rowConstant = std::abs(m_toGradient.m11() * d.x() + m_toGradient.m12() * d.y()) < 1e-12;
    } else if (g->type() == QGradient::RadialGradient) {
        const auto* r = static_cast<const QRadialGradient*>(g);
        if (r->focalPoint() != r->center() || r->focalRadius() != 0 || !(r->radius() > 0))
            return false;
        m_kind = Kind::radial;
        m_start = r->center();
        m_radius = r->radius();
    } else {
        return false;
    }

    // Colours interpolated premultiplied over 1024 steps, as Qt's table;
    // built again only when the stops or the opacity change.
    const QGradientStops stops = g->stops();
    if (stops == m_tableStops && opacity == m_tableOpacity && !m_table.empty())
        return true;
    m_tableStops = stops;
    m_tableOpacity = opacity;
    constexpr int size = 1024;
    m_table.resize(size);
    if (stops.isEmpty()) {
        std::fill(m_table.begin(), m_table.end(), 0u);
        m_tableOpaque = false;
        return true;
    }
    std::vector<quint32> colors;
    for (const QGradientStop& s : stops)
        colors.push_back(premultiplied(s.second, opacity));
    size_t k = 0;
    for (int i = 0; i < size; ++i) {
        const double pos = double(i) / (size - 1);
        while (qsizetype(k + 1) < stops.size() && stops[qsizetype(k + 1)].first < pos)
            ++k;
        if (pos <= stops.first().first) {
            m_table[size_t(i)] = colors.front();
        } else if (qsizetype(k + 1) >= stops.size()) {
            m_table[size_t(i)] = colors.back();
        } else {
            const double a = stops[qsizetype(k)].first, b = stops[qsizetype(k + 1)].first;
            const double f = b > a ? (pos - a) / (b - a) : 1.0;
            const quint32 w = quint32(f * 255 + 0.5);
            m_table[size_t(i)] = interpolate255(colors[k + 1], w, colors[k], 255 - w);
        }
    }
    m_tableOpaque = std::all_of(colors.begin(), colors.end(), [](quint32 c) { return c >> 24 == 255; });
    return true;
}

quint32 Paint::colorAt(double x, double y) const {
    const QPointF p = m_toGradient.map(QPointF(x + 0.5, y + 0.5));
    double t;
    if (m_kind == Kind::linear) {
        const QPointF d = m_end - m_start;
        const double len2 = QPointF::dotProduct(d, d);
        t = len2 > 0 ? QPointF::dotProduct(p - m_start, d) / len2 : 0;
    } else {
        t = std::sqrt((p.x() - m_start.x()) * (p.x() - m_start.x()) +
                      (p.y() - m_start.y()) * (p.y() - m_start.y())) /
            m_radius;
    }
    const int i = int(std::clamp(t, 0.0, 1.0) * (m_table.size() - 1) + 0.5);
    return m_table[size_t(i)];
}

void Paint::blend(const Target& target, int y, const Run* runs, int count) const {
    uchar* line = target.bits + qsizetype(y - target.origin.y()) * target.stride;
    auto* row = reinterpret_cast<quint32*>(line) - target.origin.x();
    if (m_kind == Kind::solid) {
        blendRuns(row, runs, count, m_color, m_source);
        return;
    }
    // Position along the gradient is affine in the device pixel.
    const QPointF o = m_toGradient.map(QPointF(0.5, y + 0.5));
    const QPointF ox = m_toGradient.map(QPointF(1.5, y + 0.5)) - o;
    if (m_rowConstant) {
        blendRuns(row, runs, count, colorAt(0, y), m_source);
        return;
    }
    // Index into the table: affine in x along a linear gradient, the
    // distance from the centre in a radial one.
    const double last = double(m_table.size() - 1);
    const quint32* table = m_table.data();
    const double px = o.x() - m_start.x(), py = o.y() - m_start.y();
    double u0 = 0, du = 0, scale = 0;
    if (m_kind == Kind::linear) {
        const QPointF d = m_end - m_start;
        const double k = last / QPointF::dotProduct(d, d);
        u0 = (px * d.x() + py * d.y()) * k;
        du = QPointF::dotProduct(ox, d) * k;
    } else {
        scale = last / m_radius;
    }
    const bool linear = m_kind == Kind::linear, source = m_source;
    for (int i = 0; i < count; ++i) {
        const quint32 cover = quint32(runs[i].coverage);
        int x = runs[i].x0;
        const int x1 = runs[i].x1;
#ifdef __SSE2__
        // Four pixels a step, by the same sums as one at a time below.
        if (x1 - x >= 4) {
            const __m128i cover16 = _mm_set1_epi16(short(cover));
            const __m128d lastd = _mm_set1_pd(last), half = _mm_set1_pd(0.5);
            const auto position = [&](__m128d xs) {
                __m128d u = _mm_add_pd(_mm_set1_pd(u0), _mm_mul_pd(_mm_set1_pd(du), xs));
                u = _mm_min_pd(_mm_max_pd(u, _mm_setzero_pd()), lastd);
                return _mm_cvttpd_epi32(_mm_add_pd(u, half));
            };
            if (!linear) {
                // Four distances a step in single precision from the run's
                // first pixel on, the offsets exact: within a table step of
                // the sums below, as Qt's own radial fetch is.
                const __m128 gx0 = _mm_set1_ps(float(px + ox.x() * x)),
                             gy0 = _mm_set1_ps(float(py + ox.y() * x));
                const __m128 sx = _mm_set1_ps(float(ox.x())), sy = _mm_set1_ps(float(ox.y()));
                const __m128 k = _mm_set1_ps(float(scale)), top = _mm_set1_ps(float(last)),
                             halfs = _mm_set1_ps(0.5f), four = _mm_set1_ps(4.f);
                __m128 step = _mm_setr_ps(0.f, 1.f, 2.f, 3.f);
                for (; x + 4 <= x1; x += 4) {
                    const __m128 gx = _mm_add_ps(gx0, _mm_mul_ps(sx, step));
                    const __m128 gy = _mm_add_ps(gy0, _mm_mul_ps(sy, step));
                    step = _mm_add_ps(step, four);
                    __m128 u = _mm_mul_ps(_mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(gx, gx), _mm_mul_ps(gy, gy))), k);
                    u = _mm_min_ps(_mm_max_ps(u, _mm_setzero_ps()), top);
                    const __m128i index = _mm_cvttps_epi32(_mm_add_ps(u, halfs));
                    const __m128i hi = _mm_unpackhi_epi64(index, index);
                    const __m128i colors =
                        _mm_setr_epi32(int(table[_mm_cvtsi128_si32(index)]),
                                       int(table[_mm_cvtsi128_si32(_mm_srli_si128(index, 4))]),
                                       int(table[_mm_cvtsi128_si32(hi)]),
                                       int(table[_mm_cvtsi128_si32(_mm_srli_si128(hi, 4))]));
                    blendColors(row + x, colors, cover, cover16, source);
                }
            }
            for (; x + 4 <= x1; x += 4) {
                alignas(16) qint32 index[8];
                _mm_store_si128(reinterpret_cast<__m128i*>(index), position(_mm_setr_pd(x, x + 1)));
                _mm_store_si128(reinterpret_cast<__m128i*>(index + 4), position(_mm_setr_pd(x + 2, x + 3)));
                const __m128i colors = _mm_setr_epi32(int(table[index[0]]), int(table[index[1]]),
                                                      int(table[index[4]]), int(table[index[5]]));
                blendColors(row + x, colors, cover, cover16, source);
            }
        }
#endif
        quint32* p = row + x;
        for (; x < x1; ++x, ++p) {
            double u;
            if (linear) {
                u = u0 + du * x;
            } else {
                const double gx = px + ox.x() * x, gy = py + ox.y() * x;
                u = std::sqrt(gx * gx + gy * gy) * scale;
            }
            const quint32 c = table[int(std::clamp(u, 0.0, last) + 0.5)];
            if (source) {
                *p = cover == 255 ? c : interpolate255(c, cover, *p, 255 - cover);
                continue;
            }
            const quint32 s = cover == 255 ? c : byteMul(c, cover);
            const quint32 alpha = s >> 24;
            if (alpha == 255)
                *p = s;
            else if (s != 0)
                *p = s + byteMul(*p, 255 - alpha);
        }
    }
}

} // namespace VectorRaster
