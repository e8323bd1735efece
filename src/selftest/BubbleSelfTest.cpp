/*
 * Checks where the bubble is placed for a fixed set of companion positions and draws the results
 * on one sheet. For each case, run asks DevaBubbleController for a placement, lets judge measure
 * it and prints the verdict line. The same placements then go to BubbleSheet, which paints them as
 * quarter-size screens beside one full-size bubble and is saved as a PNG. Placements are in a
 * space with y pointing up, so the sheet turns them over for painting. The result is 1 when at
 * least one verdict is bad, else 0.
 */
#include "selftest/BubbleSelfTest.h"

#include "guidance/DevaBubble.h"
#include "guidance/DevaBubbleLayout.h"
#include "selftest/DetailText.h"
#include "selftest/RenderStep.h"

#include <QPainter>
#include <QWidget>
#include <cmath>
#include <cstdio>

namespace BubbleSelfTest {

namespace {

// Cut from each side of the companion's visible part before measuring, so a bubble may overlap its
// outer 40 points without counting as cover.
constexpr double kBodyInset = 40;
// At the scale of 1/4 used in paintThumb, this shows 1512 × 920 points of screen.
constexpr QSize kThumb{378, 230};
constexpr int kGap = 6;
const QColor kScreenColour(0x2B, 0x3A, 0x4A);

QString edgeName(BubbleEdge edge) {
    switch (edge) {
    case BubbleEdge::bottom:
        return QStringLiteral("bottom");
    case BubbleEdge::top:
        return QStringLiteral("top");
    case BubbleEdge::left:
        return QStringLiteral("left");
    case BubbleEdge::right:
        return QStringLiteral("right");
    }
    // Reached only by a value outside the enum; the report then has an empty edge name.
    return {};
}

// The smallest whole-number rectangle around r. Both edges are rounded outwards before the width
// is taken: left 10.4 and right 15.4 give 10 and 16, so a width of 6, not 5.
QRectF integral(const QRectF& r) {
    const double x = std::floor(r.left()), y = std::floor(r.top());
    return QRectF(x, y, std::ceil(r.right()) - x, std::ceil(r.bottom()) - y);
}

// Keeps what run computed, so the sheet shows the very placements that were judged.
struct Shown {
    Case what;
    QRectF anchor;
    DevaBubbleController::Placement placement;
};

// The sheet: a full-size bubble beside thumbnails 1 to 3, then 4 to 6, then
// 7 and 8, each row centred, on black.
class BubbleSheet : public QWidget {
public:
    explicit BubbleSheet(std::vector<Shown> shown)
        : m_shown(std::move(shown)) {
        // The first row is as high as the taller of the bubble and three stacked thumbnails, 3 ×
        // 230 + 2 × 6 = 702.
        const QSize first(int(DevaBubbleController::size.width()) + kGap + kThumb.width(),
                          std::max(int(DevaBubbleController::size.height()), 3 * kThumb.height() + 2 * kGap));
        m_width = std::max(first.width(), 3 * kThumb.width() + 2 * kGap);
        m_firstHeight = first.height();
        // m_width leaves out the outer margins, hence the extra 2 × kGap. In the height, one pair
        // of gaps separates the three rows and the other is the margin.
        resize(m_width + 2 * kGap, m_firstHeight + 2 * kThumb.height() + 2 * kGap + 2 * kGap);
        m_firstLeft = kGap + (m_width - first.width()) / 2;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), Qt::black);
        const QSizeF full = DevaBubbleController::size;
        p.fillRect(QRectF(QPointF(m_firstLeft, kGap), full), kScreenColour);
        // An untouched layout: the large bubble shows the default edge and tail, not those of a
        // case.
        BubbleLayout layout;
        paintBubble(p, layout, QPointF(m_firstLeft, kGap), 1.0);
        const int column = m_firstLeft + int(full.width()) + kGap;
        for (int i = 0; i < 3; ++i)
            paintThumb(p, i, QPoint(column, kGap + i * (kThumb.height() + kGap)));
        const int second = kGap + m_firstHeight + kGap;
        // Indices into the shown cases, counted from 0. A ninth case would be judged and printed
        // but not drawn.
        paintRow(p, {3, 4, 5}, second);
        paintRow(p, {6, 7}, second + kThumb.height() + kGap);
    }

private:
    void paintRow(QPainter& p, std::vector<int> which, int top) {
        // Two thumbnails take 2 × 378 + 6 = 762 points; with m_width at 1146 they start at 6 + 192
        // = 198.
        const int width = int(which.size()) * kThumb.width() + (int(which.size()) - 1) * kGap;
        int left = kGap + (m_width - width) / 2;
        for (int i : which) {
            paintThumb(p, i, QPoint(left, top));
            left += kThumb.width() + kGap;
        }
    }

    static void paintBubble(QPainter& p, BubbleLayout& layout, const QPointF& at, double scale) {
        // A fresh bubble for each drawing, gone when the call returns; it points to the caller's
        // layout, which must live until then.
        DevaConditionsBubble bubble(
            &layout, [] {}, false);
        bubble.resize(DevaBubbleController::size.toSize());
        p.save();
        p.translate(at);
        p.scale(scale, scale);
        // With DrawChildren alone the widget's background is not painted, so the screen colour
        // stays visible around the bubble.
        bubble.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        p.restore();
    }

    void paintThumb(QPainter& p, int index, const QPoint& at) {
        // Lets the sheet be painted with fewer cases than its fixed rows expect.
        if (index >= int(m_shown.size()))
            return;
        const Shown& s = m_shown[size_t(index)];
        // The upper edge of the screen in y-up space. Subtracting a rectangle's own upper edge
        // from it gives the distance down from the top, which is what the painter needs.
        const double top = visibleFrame.top() + visibleFrame.height();
        p.save();
        p.translate(at);
        // Companions partly off the screen are cut at the thumbnail's edge instead of running into
        // its neighbours.
        p.setClipRect(QRect(QPoint(), kThumb));
        p.fillRect(QRect(QPoint(), kThumb), kScreenColour);
        QColor orange(0xFF, 0x95, 0x00);
        orange.setAlphaF(0.8);
        p.fillRect(QRectF(s.anchor.x() / 4, (top - s.anchor.y() - companionSize.height()) / 4,
                          companionSize.width() / 4, companionSize.height() / 4),
                   orange);
        BubbleLayout layout;
        layout.setEdge(s.placement.edge);
        layout.setTailOffset(s.placement.tailOffset);
        const QRectF& r = s.placement.rect;
        paintBubble(p, layout, QPointF(r.x() / 4, (top - (r.y() + r.height())) / 4), 0.25);
        QFont font;
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(4, 4, kThumb.width() - 8, kThumb.height() - 8), Qt::AlignLeft | Qt::AlignTop,
                   s.what.name);
        p.restore();
    }

    std::vector<Shown> m_shown;
    int m_width = 0;
    int m_firstHeight = 0;
    int m_firstLeft = 0;
};

} // namespace

// Each origin is the companion's lower left corner in y-up space, so 720 is near the top and −150
// is below 0. The order matters, as the sheet picks its thumbnails by index.
const std::vector<Case>& cases() {
    static const std::vector<Case> all{
        {QStringLiteral("środek"), {665, 380}},           {QStringLiteral("prawy dół"), {1290, 65}},
        {QStringLiteral("lewy dół"), {20, 40}},           {QStringLiteral("góra"), {700, 720}},
        {QStringLiteral("prawy górny róg"), {1340, 700}}, {QStringLiteral("za prawą krawędzią"), {1440, 300}},
        {QStringLiteral("za dołem"), {500, -150}},        {QStringLiteral("za lewą"), {-120, 400}},
    };
    return all;
}

Verdict judge(const QRectF& anchor, const QRectF& bubble, const QRectF& visible) {
    Verdict v;
    // Touching the visible edge still counts as inside.
    v.inside = bubble.left() >= visible.left() && bubble.right() <= visible.right() &&
               bubble.top() >= visible.top() && bubble.bottom() <= visible.bottom();
    // Only the visible part of the companion can be hidden by the bubble. If it is 80 points or
    // less in either direction, the inset leaves no body, and cover keeps its initial value.
    const QRectF seen = anchor.intersected(visible);
    if (seen.width() <= 2 * kBodyInset || seen.height() <= 2 * kBodyInset)
        return v;
    const QRectF body = seen.adjusted(kBodyInset, kBodyInset, -kBodyInset, -kBodyInset);
    const QRectF covered = bubble.intersected(body);
    // The share of the body under the bubble: a visible part of 200 × 200 has a body of 120 × 120,
    // and a bubble over 30 × 120 of it gives 0.25. The floor of 1 keeps a sliver of a body from
    // being the divisor.
    v.cover = covered.width() * covered.height() / std::max(body.width() * body.height(), 1.0);
    return v;
}

QString line(const QString& name, const DevaBubbleController::Placement& placement, const Verdict& verdict) {
    // "OK " is padded to the length of "ZLE", so the columns line up.
    return QStringLiteral("bubble %1 %2: %3 %4 zasłania %5%")
        .arg(verdict.good() ? QStringLiteral("OK ") : QStringLiteral("ZLE"), name, edgeName(placement.edge),
             DetailText::rectTuple(integral(placement.rect)))
        .arg(int(std::trunc(verdict.cover * 100)));
}

int run(const QString& path) {
    int bad = 0;
    std::vector<Shown> shown;
    for (const Case& c : cases()) {
        const QRectF anchor(c.origin, companionSize);
        const auto placement = DevaBubbleController::frame(anchor, DevaBubbleController::size, visibleFrame);
        const Verdict verdict = judge(anchor, placement.rect);
        if (!verdict.good())
            ++bad;
        // Written as UTF-8 bytes, since the case names contain Polish letters.
        const QByteArray text = (line(c.name, placement, verdict) + QLatin1Char('\n')).toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        shown.push_back({c, anchor, placement});
    }
    // The verdicts are out before the drawing starts, so they remain even if it stops the process.
    std::fflush(stdout);
    BubbleSheet sheet(std::move(shown));
    Render::toPng(sheet, 1, path);
    return bad > 0 ? 1 : 0;
}

} // namespace BubbleSelfTest
