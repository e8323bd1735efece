/*
 * Paints a speech bubble with a heading, a title, condition rows and two closing lines, laid out
 * from top to bottom by one running y. A paint event reads time() once and hands that t to the
 * close button and to paintFrame(), so both follow the same bob. paintFrame() takes the tail's
 * side and offset from the shared BubbleLayout, or the bottom side and 0 without one. Animated
 * bubbles share one start time, while a still bubble repeats the same picture.
 */
#include "guidance/DevaBubble.h"

#include "kit/CanvasPaths.h"
#include "kit/FrameTicker.h"
#include "kit/Palette.h"
#include "kit/VectorLayer.h"
#include "kit/WaveDrawings.h"
#include "kit/WaveStyle.h"
#include "platform/Clock.h"
#include "platform/Symbols.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kStillTime = 1.3;
// The controller repeats this size in its own card and adds the tail's margin in its size, so the
// values have to change together.
constexpr QSizeF kCard{340, 334};

// Uptime of the first animated time() call; negative means not started yet. It stays set, so a
// bubble made later joins the running motion instead of starting at 0.
double g_animationStart = -1;

QPainterPath tailPath(const DevaConditionsBubble::TailPoints& p) {
    QPainterPath path;
    path.moveTo(p.start);
    // The control point is the middle of start and tip, which makes this side a straight line.
    path.quadTo((p.start + p.tip) / 2, p.tip);
    // The other side bends a little: with the tip at x 192 and the end at 202, the control point
    // sits at 196 instead of the middle, 197.
    const QPointF control((p.tip.x() + p.end.x()) / 2 + 0.1 * (p.tip.x() - p.end.x()),
                          (p.tip.y() + p.end.y()) / 2);
    path.quadTo(control, p.end);
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    return path;
}

QColor tailColor(BubbleEdge edge) {
    switch (edge) {
    case BubbleEdge::bottom:
        return Color::oceanDeep();
    case BubbleEdge::top:
        return Color::oceanMid();
    case BubbleEdge::left:
    case BubbleEdge::right:
        break;
    }
    return Color::hex(0x3370A0);
}

struct Content {
    QFont heading = WaveStyle::textFont(10, QFont::Bold, WaveStyle::Design::sans, 1.3);
    QFont title = WaveStyle::textFont(16, QFont::Bold, WaveStyle::Design::serif);
    QFont rowTitle = WaveStyle::textFont(13, QFont::Bold);
    QFont rowText = WaveStyle::textFont(11.5);
    QFont footer = [] {
        QFont f = WaveStyle::textFont(11.5, QFont::DemiBold, WaveStyle::Design::serif);
        f.setItalic(true);
        return f;
    }();
    QFont hint = WaveStyle::textFont(10.5);
};

const Content& content() {
    // Built on first use, because QFont needs the application object to exist.
    static const Content c;
    return c;
}

const QString& headingText() {
    static const QString s = QStringLiteral("JAK WEJŚĆ WE DEVA?");
    return s;
}
const QString& titleText() {
    static const QString s = QStringLiteral("Cztery warunki, które otwierają drzwi");
    return s;
}
const QString& footerText() {
    static const QString s =
        QStringLiteral("Gdy wszystkie się spotkają, czas znika, a zostaje samo działanie.");
    return s;
}
const QString& hintText() {
    static const QString s = QStringLiteral("Kliknij mnie dwa razy, żeby otworzyć ORVO.");
    return s;
}

constexpr double kInsetH = 18, kInsetTop = 14, kSpacing = 9, kClose = 22;

} // namespace

const std::vector<DevaCondition>& DevaCondition::all() {
    // paintFrame() draws the rows in this order and moves down by each row's height. The card's
    // height is fixed, so longer texts or another row may need a taller kCard.
    static const std::vector<DevaCondition> conditions{
        {QStringLiteral("goals"), QStringLiteral("Jasny cel"),
         QStringLiteral("Wiesz, co robisz i po czym poznasz, że skończone."), QStringLiteral("scope"),
         0xFFB86B},
        {QStringLiteral("feedback"), QStringLiteral("Informacja zwrotna"),
         QStringLiteral("Na bieżąco widzisz, czy idzie dobrze."), QStringLiteral("waveform.path.ecg"),
         0x7FE0C2},
        {QStringLiteral("balance"), QStringLiteral("Wyzwanie na miarę"),
         QStringLiteral("Krok ponad umiejętności: za łatwo to nuda, za trudno to lęk."),
         QStringLiteral("chart.line.uptrend.xyaxis"), 0xFF8FA3},
        {QStringLiteral("focus"), QStringLiteral("Pełna uwaga"),
         QStringLiteral("Jedna rzecz naraz, rozpraszacze wyłączone."), QStringLiteral("eye.fill"), 0x9CC8FF},
    };
    return conditions;
}

DevaConditionsBubble::DevaConditionsBubble(BubbleLayout* layout, std::function<void()> close, bool animated,
                                           QWidget* parent)
    : QWidget(parent)
    , m_layout(layout)
    , m_onClose(std::move(close))
    , m_animated(animated) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(sizeHint());

    PillButton::Look look;
    look.font = WaveStyle::textFont(10, QFont::Bold);
    look.textColor = Color::devaCream();
    look.fill = Color::white(0.14);
    look.shape = PillButton::Shape::circle;
    look.symbol = QStringLiteral("xmark");
    look.symbolSize = 10 * 1.25;
    look.frame = QSizeF(kClose, kClose);
    m_close = new PillButton(QString(), look, this);
    m_close->resize(kClose, kClose);
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    // Needs m_close to exist. For an animated bubble this time() call can already start the shared
    // clock, before the first paint.
    placeCloseButton(time());

    // The layout is held by a QPointer and may be null or go away first; paintFrame() then uses
    // its defaults.
    if (m_layout)
        connect(m_layout, &BubbleLayout::changed, this, qOverload<>(&QWidget::update));
    if (m_animated)
        m_ticker = new FrameTicker(this, 1.0 / 30.0);
}

QSize DevaConditionsBubble::sizeHint() const {
    return QSize(int(kCard.width() + 2 * tail), int(kCard.height() + 2 * tail));
}

double DevaConditionsBubble::time() const {
    if (!m_animated)
        return kStillTime;
    const double now = Clock::current().uptime();
    if (g_animationStart < 0)
        g_animationStart = now;
    return now - g_animationStart;
}

QRectF DevaConditionsBubble::cardRect() {
    return QRectF(QPointF(tail, tail), kCard);
}

double DevaConditionsBubble::bob(double t) {
    // Swings between -2.5 and 2.5 points, one cycle in about 4.8 s (2π / 1.3).
    return 2.5 * std::sin(1.3 * t);
}

// Start and end lie 8 points inside the card, so the card painted later hides the tail's root. For
// the bottom side with offset 0 and no swing, the card's bottom at 352 and middle at 188 give
// (174, 344), (192, 372) and (202, 344). The swing w moves the tip along its side: sideways on top
// and bottom, up and down on left and right.
DevaConditionsBubble::TailPoints DevaConditionsBubble::tailPoints(BubbleEdge edge, double o, double t) {
    const QRectF c = cardRect();
    const double w = 2.5 * std::sin(1.7 * t);
    const double midX = c.center().x(), midY = c.center().y();
    switch (edge) {
    case BubbleEdge::bottom:
        return {{midX + o - 14, c.bottom() - 8},
                {midX + o + 4 + w, c.bottom() + 20},
                {midX + o + 14, c.bottom() - 8}};
    case BubbleEdge::top:
        return {{midX + o - 14, c.top() + 8}, {midX + o + 4 + w, c.top() - 20}, {midX + o + 14, c.top() + 8}};
    case BubbleEdge::left:
        return {
            {c.left() + 8, midY + o - 14}, {c.left() - 20, midY + o + 4 + w}, {c.left() + 8, midY + o + 14}};
    case BubbleEdge::right:
        break;
    }
    return {
        {c.right() - 8, midY + o - 14}, {c.right() + 20, midY + o + 4 + w}, {c.right() - 8, midY + o + 14}};
}

// The button is a child widget, so the painter's shift in paintFrame() does not reach it. It is
// moved here by the same bob, rounded to whole points; with no bob it stands at (318, 32).
void DevaConditionsBubble::placeCloseButton(double t) {
    const QRectF c = cardRect();
    const QPoint at(int(std::lround(c.right() - kInsetH - kClose)),
                    int(std::lround(c.top() + kInsetTop + bob(t))));
    if (m_close->pos() != at)
        m_close->move(at);
}

void DevaConditionsBubble::paintFrame(QPainter& painter, double t) const {
    const BubbleEdge edge = m_layout ? m_layout->edge() : BubbleEdge::bottom;
    const double offset = m_layout ? m_layout->tailOffset() : 0;
    const QRectF c = cardRect();
    const QPainterPath tailShape = tailPath(tailPoints(edge, offset, t));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on everything painted, the shadow included, shifts with the bob.
    painter.translate(0, bob(t));

    // Shadow: black at 25 %, blur 12, 5 points down, under card and tail.
    // It moves every frame; blurred at half the resolution, where its
    // softness hides the difference, it costs a quarter.
    {
        const double scale = VectorLayer::isBypassed() ? 1.0 : 0.5;
        QImage shadow(int(std::ceil(width() * scale)), int(std::ceil(height() * scale)),
                      QImage::Format_Alpha8);
        shadow.fill(0);
        QPainter sp(&shadow);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.scale(scale, scale);
        sp.setPen(Qt::NoPen);
        sp.setBrush(QColor(0, 0, 0, 64));
        sp.translate(0, 5);
        sp.drawPath(tailShape);
        QPainterPath cardShape;
        cardShape.addPolygon(WaveMorph::outline(1, t, c));
        sp.drawPath(cardShape);
        // The painter must let go of the image before blurAlpha() changes its pixels. The blur is
        // given in image pixels, hence 12 × 0.5 = 6 at half size.
        sp.end();
        CanvasPaths::blurAlpha(shadow, 12 * scale);
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, shadow.width() / scale, shadow.height() / scale), shadow);
        painter.restore();
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(tailColor(edge));
    painter.drawPath(tailShape);

    drawWaveMorph(painter, 1, t, c);

    const Content& f = content();
    const double x0 = c.left() + kInsetH;
    const double width = c.width() - 2 * kInsetH;
    double y = c.top() + kInsetTop;

    // Heading row, as tall as the close button beside it.
    {
        const QColor tint = Color::withOpacity(Color::devaCream(), 0.85);
        const double glyph = 10 * 1.25;
        Symbols::draw(painter, QRectF(x0, y + (kClose - glyph) / 2, glyph, glyph),
                      QStringLiteral("water.waves"), tint, glyph);
        painter.setFont(f.heading);
        painter.setPen(tint);
        // The text stops short of the close button: 304 − 12.5 − 5 − 22 leaves 264.5 points.
        painter.drawText(QRectF(x0 + glyph + 5, y, width - glyph - 5 - kClose, kClose),
                         Qt::AlignLeft | Qt::AlignVCenter, headingText());
        y += kClose + kSpacing;
    }

    painter.setPen(Qt::white);
    // wrappedText() returns the height it used, so a title that wraps pushes everything below it
    // down.
    y += WaveStyle::wrappedText(&painter, f.title, QPointF(x0, y), width, titleText()) + kSpacing;

    for (const DevaCondition& d : DevaCondition::all()) {
        const QRectF circle(x0, y, 30, 30);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Color::hex(d.tint));
        painter.drawEllipse(circle);
        Symbols::draw(painter, circle, d.symbol, Color::oceanInk(), 13 * 1.25);

        const double tx = x0 + 30 + 10, tw = width - 40;
        painter.setPen(Qt::white);
        const double th = WaveStyle::wrappedText(&painter, f.rowTitle, QPointF(tx, y), tw, d.title);
        painter.setPen(Color::white(0.82));
        const double bh = WaveStyle::wrappedText(&painter, f.rowText, QPointF(tx, y + th + 1), tw, d.text);
        // A row is at least as tall as its circle. A title of 18 and a text of 32 make 18 + 1 + 32
        // = 51, plus the spacing of 9.
        y += std::max(30.0, th + 1 + bh) + kSpacing;
    }

    painter.setPen(Color::hex(0xFFE3B0));
    y += WaveStyle::wrappedText(&painter, f.footer, QPointF(x0, y), width, footerText()) + kSpacing;
    painter.setPen(Color::white(0.6));
    WaveStyle::wrappedText(&painter, f.hint, QPointF(x0, y), width, hintText());
    painter.restore();
}

void DevaConditionsBubble::paintEvent(QPaintEvent*) {
    const double t = time();
    placeCloseButton(t);
    QPainter painter(this);
    paintFrame(painter, t);
}
