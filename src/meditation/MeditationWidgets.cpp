/*
 * Two self-painted widgets that fit text into a width they do not control. The sound row places
 * its mark and badge from the right edge and its symbol, title and subtitle from the left, so the
 * subtitle gives way first and the title after it. The label picks a smaller font when it paints
 * and cuts the text only if the smallest allowed size is still too wide. Size hints and painting
 * share fonts and measures, so a change to one has to suit the other.
 */
#include "meditation/MeditationWidgets.h"

#include "kit/Palette.h"
#include "platform/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

using WaveStyle::textFont;

namespace {

constexpr qreal rowPadH = 12, rowPadV = 8, rowGap = 10, symbolFrame = 22;
// Enlarges the symbol glyphs: 14 * 1.2 asks for 16.8.
constexpr qreal glyphScale = 1.2;

QFont titleFont() {
    return textFont(13.5, QFont::Bold);
}
QFont subtitleFont() {
    return textFont(11.5);
}
QFont badgeFont() {
    return textFont(8.5, QFont::Black, WaveStyle::Design::sans, 0.5);
}

} // namespace

// The row widens with the column but keeps the height of its hint. Its texts are painted, not held
// in labels, so the title is also given to screen readers as the accessible name.
SoundRow::SoundRow(const QString& symbol, const QString& title, const QString& subtitle,
                   const std::optional<QString>& badge, std::function<void()> action, QWidget* parent)
    : PlainButton(std::move(action), parent)
    , m_symbol(symbol)
    , m_title(title)
    , m_subtitle(subtitle)
    , m_badge(badge) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title);
}

// The size does not depend on the selection, so a repaint is enough and the layout is left alone.
void SoundRow::setSelected(bool selected) {
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

// The height is the tallest of title, subtitle and glyph (16.8) plus 16 of padding. The width adds
// 165.2 of fixed parts to the two texts, including a flat 60 with or without a badge: texts of 100
// and 200 give 465.2, rounded up to 466.
QSize SoundRow::sizeHint() const {
    const QFontMetricsF title(titleFont());
    const QFontMetricsF sub(subtitleFont());
    const qreal h = std::max({title.height(), sub.height(), 14 * glyphScale}) + 2 * rowPadV;
    const qreal w = 2 * rowPadH + symbolFrame + rowGap + title.horizontalAdvance(m_title) + rowGap +
                    sub.horizontalAdvance(m_subtitle) + rowGap + 60 + rowGap + 16 * glyphScale;
    return {int(std::ceil(w)), int(std::ceil(h))};
}

// 24 + 22 + 120 = 166 wide; below the full hint the texts are shortened when painted.
QSize SoundRow::minimumSizeHint() const {
    return {int(2 * rowPadH + symbolFrame + 120), sizeHint().height()};
}

void SoundRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(rect());
    p.fillPath(WaveStyle::continuousRect(r, 11), m_selected ? Color::devaCream() : Color::white(0.1));

    const QColor ink = Color::oceanInk();
    qreal x = rowPadH;
    const qreal mid = r.center().y();

    // The mark and the badge sit at the trailing end; the texts take what is left.
    const QFont markFont = Symbols::font(14 * glyphScale);
    const QString mark =
        Symbols::glyph(m_selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
    const qreal markWidth = QFontMetricsF(markFont).horizontalAdvance(mark);
    // right and x close in on each other, and the texts get the space between. In a row 400 wide
    // with a mark of 17 and no badge, right ends at 400 - 12 - 17 - 10 = 361 and x at 12 + 22 + 10
    // = 44, which leaves 317.
    qreal right = r.width() - rowPadH - markWidth;
    p.setFont(markFont);
    p.setPen(m_selected ? ink : Color::withOpacity(Color::devaCream(), 0.6));
    p.drawText(QRectF(right, 0, markWidth, r.height()), Qt::AlignCenter, mark);
    right -= rowGap;
    if (m_badge) {
        const QFont bf = badgeFont();
        const QFontMetricsF bm(bf);
        // The text plus 6 on either side and 2 above and below, centred on the middle of the row.
        const QRectF badge(right - bm.horizontalAdvance(*m_badge) - 12, mid - bm.height() / 2 - 2,
                           bm.horizontalAdvance(*m_badge) + 12, bm.height() + 4);
        p.fillPath(WaveStyle::capsule(badge), Color::winGold());
        p.setFont(bf);
        p.setPen(ink);
        p.drawText(badge, Qt::AlignCenter, *m_badge);
        right = badge.left() - rowGap;
    }

    p.setFont(Symbols::font(14 * glyphScale));
    p.setPen(m_selected ? ink : Color::devaCream());
    p.drawText(QRectF(x, 0, symbolFrame, r.height()), Qt::AlignCenter, Symbols::glyph(m_symbol));
    x += symbolFrame + rowGap;

    const QFont tf = titleFont();
    const QFontMetricsF tm(tf);
    // The title is served before the subtitle. max() guards a very narrow row, where right can
    // fall left of x.
    const qreal titleWidth = std::min(tm.horizontalAdvance(m_title), std::max(0.0, right - x));
    p.setFont(tf);
    p.setPen(m_selected ? ink : QColor(Qt::white));
    // The extra point keeps rounding from putting an ellipsis on a title that just fits.
    p.drawText(QRectF(x, 0, titleWidth + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
               tm.elidedText(m_title, Qt::ElideRight, titleWidth + 1));
    x += titleWidth + rowGap;

    const QFont sf = subtitleFont();
    const QFontMetricsF sm(sf);
    // Whatever the title left over: with the 317 above and a title of 200, 361 - 254 = 107. If the
    // title used it all, x has passed right and the width is 0.
    const qreal subWidth = std::max(0.0, right - x);
    p.setFont(sf);
    p.setPen(m_selected ? Color::withOpacity(ink, 0.75) : Color::white(0.75));
    p.drawText(QRectF(x, 0, subWidth, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
               sm.elidedText(m_subtitle, Qt::ElideRight, subWidth));
}

ShrinkingLabel::ShrinkingLabel(const QString& text, const QFont& font, const QColor& color,
                               double minimumScale, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_font(font)
    , m_color(color)
    , m_minimumScale(minimumScale) {
    // Ignored: the layout does not size the label by its text, so a long text cannot widen the
    // window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ShrinkingLabel::setText(const QString& text) {
    if (m_text == text)
        return;
    m_text = text;
    // The hints depend on the text, so the layout must ask for them again.
    updateGeometry();
    update();
}

// Worked out anew from the current width at each call, so a resize needs no bookkeeping. A font
// set in points reports no pixel size, and the code stays in the unit the font was given in.
QFont ShrinkingLabel::fittedFont() const {
    QFont f = m_font;
    const qreal full = m_font.pixelSize() > 0 ? m_font.pixelSize() : m_font.pointSizeF();
    const qreal width = QFontMetricsF(m_font).horizontalAdvance(m_text);
    if (width <= rect().width() || width <= 0)
        return f;
    // Scales in proportion, rounds down, and stops at the minimum share. At size 20, a text of 300
    // in a width of 200 gives 13; with a minimum scale of 0.75 the result is 15, still too wide,
    // and paintEvent() then cuts the text.
    const qreal size = std::max(full * m_minimumScale, std::floor(full * rect().width() / width));
    // Pixel sizes are whole numbers above zero, so 12.75 becomes 12 and nothing goes below 1.
    if (m_font.pixelSize() > 0)
        f.setPixelSize(std::max(1, int(size)));
    else
        f.setPointSizeF(size);
    return f;
}

qreal ShrinkingLabel::shownPointSize() const {
    const QFont f = fittedFont();
    return f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF();
}

QSize ShrinkingLabel::sizeHint() const {
    const QFontMetricsF fm(m_font);
    return {int(std::ceil(fm.horizontalAdvance(m_text))), int(std::ceil(fm.height()))};
}

QSize ShrinkingLabel::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void ShrinkingLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = fittedFont();
    p.setFont(f);
    p.setPen(m_color);
    p.drawText(rect(), Qt::AlignCenter, QFontMetricsF(f).elidedText(m_text, Qt::ElideRight, rect().width()));
}
