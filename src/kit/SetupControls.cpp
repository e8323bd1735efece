/*
 * Sizes and paints the controls for making choices: chips, cards, tiles, a check row and a section
 * label. Apart from the chip, which hands a look to its base class, the buttons paint themselves,
 * and their size hints repeat the arithmetic of their paint code. Paddings, gaps and fonts
 * therefore have to change in both places together. Selection is stored in the widget, except in
 * ToggleRow, which reads it through a binding whenever it paints.
 */
#include "kit/SetupControls.h"

#include "kit/Palette.h"
#include "platform/Symbols.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

using WaveStyle::textFont;

namespace {

// A symbol of N points takes a glyph a little larger, as the icon font keeps
// a margin inside its em square.
constexpr qreal glyphScale = 1.2;

// Rounds up, as text measured at 80.2 would lose its edge in a box 80 wide.
QSize ceilSize(qreal w, qreal h) {
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void prepare(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

} // namespace

// Used for the ticked box of ToggleRow and for GoalBar's fill at the goal, so a change here shows
// in both.
QColor mint() {
    return Color::hex(0xB9F3D0);
}

// Chip

Chip::Chip(const QString& text, bool selected, std::function<void()> action, QWidget* parent)
    : PillButton(text, Look(), parent)
    , m_selected(!selected) {
    setAction(std::move(action));
    // The initialiser stored the opposite of selected so that this call passes the equality check
    // in setSelected() and builds the first look. Storing the real value there would leave the
    // chip with the default look.
    setSelected(selected);
}

void Chip::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    Look l = capsuleLook(textFont(11.5, QFont::DemiBold), selected ? Color::oceanInk() : QColor(Qt::white),
                         selected ? Color::devaCream() : Color::white(0.14), 10, 6);
    l.stroke = Color::withOpacity(Color::devaCream(), 0.35);
    setLook(l);
}

// WaveCard

namespace {
// Shared by the size hints and paintEvent(), which must agree on where the text may run.
constexpr qreal cardPadH = 14, cardPadV = 10, cardCircle = 38, cardGap = 12;
}

WaveCard::WaveCard(const QString& symbol, const QString& title, const QString& subtitle, bool selected,
                   std::function<void()> action, QWidget* parent)
    : PlainButton(std::move(action), parent)
    , m_symbol(symbol)
    , m_title(title)
    , m_subtitle(subtitle)
    , m_selected(selected) {
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WaveCard::setSelected(bool selected) {
    m_selected = selected;
    update();
}

// Adds up the parts across: 28 of padding, a circle of 38, gaps of 36 and a chevron of 14.4 make
// 116.4, so a text 100 wide gives 217 after rounding up. Painting uses two of the three gaps; the
// third is slack that keeps the text from being cut at its natural width. The height is at least
// the circle's 38 plus 20 of padding.
QSize WaveCard::sizeHint() const {
    const QFontMetricsF title(textFont(15, QFont::DemiBold));
    const QFontMetricsF sub(textFont(11.5));
    const qreal text = std::max(title.horizontalAdvance(m_title), sub.horizontalAdvance(m_subtitle));
    const qreal height = std::max(cardCircle, title.height() + 2 + sub.height());
    return ceilSize(2 * cardPadH + cardCircle + 3 * cardGap + text + 12 * glyphScale, height + 2 * cardPadV);
}

// Leaves 40 for the text, giving 144 in width; paintEvent() shortens both lines with an ellipsis
// to fit. The height does not shrink, since neither line wraps.
QSize WaveCard::minimumSizeHint() const {
    const QSize s = sizeHint();
    return {int(2 * cardPadH + cardCircle + 2 * cardGap + 12 * glyphScale + 40), s.height()};
}

void WaveCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    prepare(p);
    const bool lit = highlighted();
    // A pen 1 wide is centred on its path, so the inset of half a pixel keeps the whole outline
    // inside the widget and in line with the pixels.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = WaveStyle::continuousRect(r, 14);
    p.fillPath(shape, Color::white(lit ? 0.24 : 0.13));
    p.setPen(QPen(Color::withOpacity(Color::devaCream(), lit ? 0.65 : 0.25), 1));
    p.drawPath(shape);

    const qreal cy = height() / 2.0;
    const QRectF circle(cardPadH, cy - cardCircle / 2, cardCircle, cardCircle);
    // The outline's pen is still set and would otherwise draw a ring around the circle.
    p.setPen(Qt::NoPen);
    p.setBrush(Color::withOpacity(Color::devaCream(), lit ? 1.0 : 0.88));
    p.drawEllipse(circle);
    Symbols::draw(p, circle, m_symbol, Color::oceanInk(), 15 * glyphScale);

    const qreal chevron = 12 * glyphScale;
    const QRectF chevronRect(width() - cardPadH - chevron, cy - chevron / 2, chevron, chevron);
    Symbols::draw(p, chevronRect, QStringLiteral("chevron.right"),
                  Color::withOpacity(Color::devaCream(), 0.7), chevron);

    const QFont titleFont = textFont(15, QFont::DemiBold);
    const QFont subFont = textFont(11.5);
    const QFontMetricsF tm(titleFont), sm(subFont);
    const qreal x = circle.right() + cardGap;
    // In a card narrower than its fixed parts the difference turns negative; zero keeps the text
    // rectangles valid.
    const qreal textWidth = std::max(0.0, chevronRect.left() - cardGap - x);
    // Centres the two lines as one block, with the same gap of 2 between them that sizeHint()
    // counts.
    const qreal top = cy - (tm.height() + 2 + sm.height()) / 2;
    p.setFont(titleFont);
    p.setPen(Qt::white);
    p.drawText(QRectF(x, top, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(m_title, Qt::ElideRight, textWidth));
    p.setFont(subFont);
    p.setPen(Color::withOpacity(Color::devaCream(), 0.8));
    p.drawText(QRectF(x, top + tm.height() + 2, textWidth, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               sm.elidedText(m_subtitle, Qt::ElideRight, textWidth));
}

void WaveCard::enterEvent(QEnterEvent* event) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void WaveCard::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// ChoiceTile

namespace {
constexpr qreal tilePad = 11, tileGap = 5;

QFont badgeFont() {
    return textFont(8.5, QFont::Black, WaveStyle::Design::sans, 0.5);
}
QFont tileTitleFont() {
    return textFont(14, QFont::Bold);
}
QFont tileSubtitleFont() {
    return textFont(10.5);
}
} // namespace

ChoiceTile::ChoiceTile(const QString& symbol, const QString& title, const QString& subtitle,
                       const std::optional<QString>& badge, bool selected, std::function<void()> action,
                       QWidget* parent)
    : PlainButton(std::move(action), parent)
    , m_symbol(symbol)
    , m_title(title)
    , m_subtitle(subtitle)
    , m_badge(badge)
    , m_selected(selected) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The subtitle wraps, so a narrower tile needs more height; this flag makes layouts ask
    // heightForWidth().
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ChoiceTile::setSelected(bool selected) {
    m_selected = selected;
    update();
}

// Measures the three rows for a given width. heightForWidth() and paintEvent() both use it, so the
// space asked for matches what is drawn.
ChoiceTile::Metrics ChoiceTile::metrics(qreal width) const {
    const QFontMetricsF badge(badgeFont());
    // Keeps the wrapping width positive for a tile narrower than its own padding. A tile 180 wide
    // leaves 158.
    const qreal inner = std::max(1.0, width - 2 * tilePad);
    // The taller of glyph and badge sets the row: the glyph takes 19.2, so a badge font 12 high,
    // 16 with its margin, does not raise it.
    const qreal topRow = std::max(16 * glyphScale, m_badge ? badge.height() + 4 : 0.0);
    const qreal title = QFontMetricsF(tileTitleFont()).height();
    // The huge height leaves only the width to limit the text, so the result is the full height of
    // the wrapped subtitle.
    const qreal subtitle =
        QFontMetricsF(tileSubtitleFont())
            .boundingRect(QRectF(0, 0, inner, 1e6), Qt::TextWordWrap | Qt::AlignLeft, m_subtitle)
            .height();
    return {topRow, title, subtitle};
}

int ChoiceTile::heightForWidth(int width) const {
    const Metrics m = metrics(width);
    // Padding and gaps add 32. Rows of 19.2, 17 and 26 would make 94.2, rounded up to 95, unless
    // minimumHeight is larger.
    const qreal h = tilePad + m.topRow + tileGap + m.title + tileGap + m.subtitle + tilePad;
    return std::max(minimumHeight, int(std::ceil(h)));
}

QSize ChoiceTile::sizeHint() const {
    // The height depends on the width, so the hint picks 180 and reports the height that goes with
    // it.
    return {180, heightForWidth(180)};
}

QSize ChoiceTile::minimumSizeHint() const {
    return {100, minimumHeight};
}

void ChoiceTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    prepare(p);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = WaveStyle::continuousRect(r, 13);
    p.fillPath(shape, m_selected ? Color::devaCream() : Color::white(0.1));
    // Selected tiles keep their stroke, fully transparent.
    const QColor stroke = Color::withOpacity(Color::devaCream(), m_selected ? 0.0 : 0.35);
    // A selected tile has alpha 0 here, so its outline is not drawn at all.
    if (stroke.alpha() > 0) {
        p.setPen(QPen(stroke, 1));
        p.drawPath(shape);
    }

    const Metrics m = metrics(width());
    const qreal inner = width() - 2 * tilePad;
    qreal y = tilePad;
    const qreal glyph = 16 * glyphScale;
    Symbols::draw(p, QRectF(tilePad, y + (m.topRow - glyph) / 2, glyph, glyph), m_symbol,
                  m_selected ? Color::oceanInk() : Color::devaCream(), glyph);
    if (m_badge) {
        const QFont bf = badgeFont();
        const QFontMetricsF bm(bf);
        // The 12 is 6 of margin at either end of the text. The 4 added to the height below must
        // match the one in metrics(), or the badge could outgrow its row.
        const qreal bw = bm.horizontalAdvance(*m_badge) + 12;
        const qreal bh = bm.height() + 4;
        const QRectF badge(width() - tilePad - bw, y + (m.topRow - bh) / 2, bw, bh);
        p.fillPath(WaveStyle::capsule(badge), Color::winGold());
        p.setFont(bf);
        p.setPen(Color::oceanInk());
        p.drawText(badge, Qt::AlignCenter, *m_badge);
    }
    // From here y moves down by the same rows and gaps that heightForWidth() adds up.
    y += m.topRow + tileGap;

    const QColor text = m_selected ? Color::oceanInk() : QColor(Qt::white);
    p.setFont(tileTitleFont());
    p.setPen(text);
    p.drawText(QRectF(tilePad, y, inner, m.title), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(tileTitleFont()).elidedText(m_title, Qt::ElideRight, inner));
    y += m.title + tileGap;
    p.setFont(tileSubtitleFont());
    p.setPen(Color::withOpacity(text, 0.75));
    // The wrap and left-align flags match those in metrics(), so lines break where they were
    // measured. The extra 1 in height leaves room for rounding on the last line.
    p.drawText(QRectF(tilePad, y, inner, m.subtitle + 1), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
               m_subtitle);
}

// ToggleRow

namespace {
constexpr qreal toggleGap = 8;
QFont toggleTitleFont() {
    return textFont(12.5, QFont::DemiBold);
}
QFont toggleSubtitleFont() {
    return textFont(11);
}
} // namespace

ToggleRow::ToggleRow(const QString& title, const QString& subtitle, Binding<bool> on, QWidget* parent)
    : PlainButton({}, parent)
    , m_title(title)
    , m_subtitle(subtitle)
    , m_on(std::move(on)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The base class gets an empty action first, because this one captures the row and uses m_on,
    // which is not yet built when the base is constructed.
    setAction([this] {
        // The new value is worked out from the binding at the moment of the click, so a change
        // made elsewhere since the last paint is not overwritten by a stale copy.
        m_on.set(!m_on.get());
        update();
    });
}

void ToggleRow::setSubtitle(const QString& subtitle) {
    m_subtitle = subtitle;
    // The size hint includes the subtitle's width, so the layout has to be told as well as the
    // painter.
    updateGeometry();
    update();
}

// Where the subtitle starts: a box of 18, a gap of 8, the title and another gap of 8, so a title
// 100 wide puts it at 134. The size hints, the shortening and the painting all rely on this one
// sum.
qreal ToggleRow::subtitleLeft() const {
    return 15 * glyphScale + toggleGap + QFontMetricsF(toggleTitleFont()).horizontalAdvance(m_title) +
           toggleGap;
}

// The subtitle as it fits the present width, shortened with an ellipsis. The limit stops at zero
// when the title already fills the row.
QString ToggleRow::shownSubtitle() const {
    return QFontMetricsF(toggleSubtitleFont())
        .elidedText(m_subtitle, Qt::ElideRight, std::max(0.0, width() - subtitleLeft()));
}

QSize ToggleRow::sizeHint() const {
    const qreal h = std::max(15 * glyphScale, QFontMetricsF(toggleTitleFont()).height());
    return ceilSize(subtitleLeft() + QFontMetricsF(toggleSubtitleFont()).horizontalAdvance(m_subtitle), h);
}

// Keeps the box and the whole title but reserves nothing for the subtitle, which is the part that
// gives way in a narrow row.
QSize ToggleRow::minimumSizeHint() const {
    return {int(std::ceil(subtitleLeft())), sizeHint().height()};
}

void ToggleRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    prepare(p);
    const bool on = m_on.get();
    const qreal glyph = 15 * glyphScale;
    const qreal cy = height() / 2.0;
    Symbols::draw(p, QRectF(0, cy - glyph / 2, glyph, glyph),
                  on ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
                  on ? mint() : Color::withOpacity(Color::devaCream(), 0.7), glyph);
    const QFont tf = toggleTitleFont();
    const QFontMetricsF tm(tf);
    const qreal titleX = glyph + toggleGap;
    p.setFont(tf);
    p.setPen(Qt::white);
    // The spare 1 in width guards the title's last letter against rounding, as this text is drawn
    // without shortening.
    p.drawText(QRectF(titleX, 0, tm.horizontalAdvance(m_title) + 1, height()),
               Qt::AlignLeft | Qt::AlignVCenter, m_title);
    p.setFont(toggleSubtitleFont());
    p.setPen(Color::white(0.7));
    p.drawText(QRectF(subtitleLeft(), 0, std::max(0.0, width() - subtitleLeft()), height()),
               Qt::AlignLeft | Qt::AlignVCenter, shownSubtitle());
}

// SectionLabel

SectionLabel::SectionLabel(const QString& text, QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    // The same font and colour as the title inside SaveOrBurn, which sets them separately; change
    // both to keep the headings alike.
    setFont(textFont(10.5, QFont::Bold, WaveStyle::Design::sans, 0.8));
    WaveStyle::setTextColor(this, Color::withOpacity(Color::devaCream(), 0.85));
}
