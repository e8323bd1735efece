#pragma once

#include <QColor>
#include <QGradient>
#include <QPainterPath>
#include <QRect>
#include <QTransform>
#include <utility>
#include <vector>

class QBrush;

// An antialiased scanline rasterizer for the animated drawings, several
// times cheaper than Qt 6.4's raster engine for shapes of a few hundred
// points: outlines are flattened straight into device pixels, their exact
// area coverage is accumulated per cell (non-zero rule) and swept row by row
// into runs of equal coverage, which are blended in place. Its pixels equal
// the raster engine's within a level or two of each channel.
namespace VectorRaster {

struct Affine;
struct Target;
class Paint;

// Pixels [x0, x1) of a row at one coverage (1 … 255).
struct Run {
    int x0;
    int x1;
    int coverage;
};

// An outline's curves flattened at one threshold, in the outline's own
// coordinates: under any transform whose flatness (Coverage::flatness) is that
// threshold, Coverage::addFlattened adds the very edges addPath would.
struct Flattened {
    // False for outlines it cannot hold (one that ends in the middle of a
    // curve or begins without a subpath): addPath adds those.
    bool build(const QPainterPath& path, double threshold);

    std::vector<QPointF> points;
    std::vector<int> ends; // where each closed subpath's points end
    double threshold = 0;
    bool valid = false;
};

// One outline (any number of closed subpaths) rasterized into a box of
// device pixels; everything outside the box is dropped.
class Coverage {
public:
    void reset(const QRect& box);
    const QRect& box() const { return m_box; }

    // Edges in device pixels. A polygon or subpath is closed from its last
    // point to its first.
    void addEdge(double x0, double y0, double x1, double y1);
    void addPolygon(const QPointF* points, int count, const QTransform& toDevice);
    void addPath(const QPainterPath& path, const QTransform& toDevice);
    void addRect(const QRectF& rect, const QTransform& toDevice);
    void addFlattened(const Flattened& flat, const QTransform& toDevice);
    // The threshold addPath flattens curves at under a transform, in the
    // path's own units.
    static double flatness(const QTransform& toDevice);

    bool isEmpty() const { return m_firstRow > m_lastRow; }
    // Rows that may hold coverage, in device pixels (empty when none).
    int firstRow() const { return m_box.top() + m_firstRow; }
    int lastRow() const { return m_box.top() + m_lastRow; }

    // Calls f(y, runs, count) for every row with coverage, top to bottom,
    // with device x, by the non-zero or the even-odd rule; then clears the
    // outline for the next one.
    template <class F> void sweep(bool evenOdd, F&& f) {
        for (int r = m_firstRow; r <= m_lastRow; ++r) {
            const int n = sweepRow(r, evenOdd);
            if (n > 0)
                f(m_box.top() + r, m_runs.data(), n);
        }
        m_firstRow = m_box.height();
        m_lastRow = -1;
    }

    // Blends the outline onto the target with the paint by the non-zero or
    // the even-odd rule, as sweep with Paint::blend would, then clears it.
    // Returns the device pixels it may have changed.
    // With a clip, only inside the mask, each pixel at the product of both
    // coverages. With keep, the outline's own runs (unclipped) are kept
    // there too, as Mask::take would keep them.
    QRect paint(bool evenOdd, const Paint& paint, const Target& target, const class Mask* clip = nullptr,
                class Mask* keep = nullptr);

private:
    template <bool evenOdd, bool clipped>
    [[gnu::always_inline]] static void paintRow(qint32* acc, quint64* touched, int width, int words, int left,
                                                quint8* clipRow, quint32* row, quint32 color, bool source,
                                                const Run* clip, int clipCount);
    struct Cells;
    struct Edges;
    Cells cells();
    void keep(const Cells& cells);
    int sweepRow(int r, bool evenOdd);
    template <bool evenOdd> int sweepRow(int r);

    QRect m_box;
    int m_w = 0;
    int m_h = 0;
    int m_stride = 0; // cells per row: w + 2
    int m_words = 0;  // touched-bitmap words per row
    int m_firstRow = 0;
    int m_lastRow = -1;
    // Coverage deltas of each cell in fixed point (a whole pixel is
    // 255 << 8; kept zero outside an outline) and which cells of a row hold
    // one, so that a sweep visits only those.
    std::vector<qint32> m_acc;
    std::vector<quint64> m_touched;
    std::vector<Run> m_runs;
    std::vector<quint8> m_clipRow; // a clip's coverage of each cell of a row
};

// Per-row runs kept for clipping later fills, in device pixels. Its storage
// is kept from one outline to the next.
class Mask {
public:
    void clear();
    bool isEmpty() const { return rows() == 0; }
    void take(Coverage& coverage, bool evenOdd = false);
    // The mask's runs of row y (none outside the mask).
    std::pair<const Run*, int> row(int y) const;
    // Keeps only what both masks cover.
    void intersect(const Mask& other);
    // Rows the mask spans: first and last (last < first when empty).
    int firstRow() const { return m_top; }
    int lastRow() const { return m_top + rows() - 1; }

private:
    int rows() const { return m_starts.empty() ? 0 : int(m_starts.size()) - 1; }

    int m_top = 0;
    // Every row's runs one after another: row i's are [m_starts[i], m_starts[i + 1]).
    std::vector<Run> m_runs;
    std::vector<int> m_starts;
    std::vector<Run> m_spare;
    std::vector<Run> m_rowRuns;
};

// Runs of a row clipped by a mask's runs of the same row, into out.
int clipRuns(const Run* runs, int count, const Run* clip, int clipCount, std::vector<Run>& out);

// Where and how runs are blended: an ARGB32 premultiplied pixel buffer whose
// pixel (0, 0) is device pixel origin.
struct Target {
    uchar* bits = nullptr;
    qsizetype stride = 0;
    QPoint origin;
};

// What the runs are painted with: a solid colour or a linear or radial
// gradient (pad spread) in device pixels, at an opacity, over (SourceOver) or
// in place of (Source) what is there.
class Paint {
public:
    // False for brushes it cannot paint (patterns, textures, conical gradients,
    // other spreads): the caller draws those another way.
    bool set(const QBrush& brush, const QTransform& brushToDevice, double opacity, bool source);
    void blend(const Target& target, int y, const Run* runs, int count) const;
    // Whether every row is in one colour (a solid colour, a linear gradient
    // across the rows), and which, premultiplied.
    bool isOneColorARow() const { return m_kind == Kind::solid || m_rowConstant; }
    quint32 rowColor(int y) const { return m_kind == Kind::solid ? m_color : colorAt(0, y); }
    bool isSource() const { return m_source; }
    // Whether every colour it paints has alpha 255.
    bool isOpaque() const { return m_kind == Kind::solid ? m_color >> 24 == 255 : m_tableOpaque; }

private:
    enum class Kind { solid, linear, radial };
    quint32 colorAt(double x, double y) const;

    Kind m_kind = Kind::solid;
    bool m_source = false;
    bool m_rowConstant = false;
    quint32 m_color = 0; // premultiplied
    // Gradients: position along the gradient at a device pixel centre.
    QTransform m_toGradient; // device to brush space
    QPointF m_start;
    QPointF m_end;
    double m_radius = 1;
    std::vector<quint32> m_table;
    QGradientStops m_tableStops;
    double m_tableOpacity = -1;
    bool m_tableOpaque = false;
    struct Solid {
        quint64 key = 0;
        double opacity = 0;
        quint32 color = 0;
        bool set = false;
    } m_solids[16];
};

} // namespace VectorRaster
