/*
 * Lays out the panel on which the user picks what to do, and paints its option cards and wins card
 * by hand. Each card works out its height from font metrics in cardHeight and uses the same fonts
 * and distances in paintCard, so the two must be changed together. The view holds no choice of its
 * own: every click goes to a callback in m_fields. The cards carry extra hover room around them,
 * which the margins and spacings here subtract so that the visible distances come out as intended.
 */
#include "guidance/WhatsUpView.h"

#include "kit/GuardedNav.h"
#include "kit/Palette.h"
#include "kit/TrophyBadge.h"
#include "kit/WaveBlocks.h"
#include "platform/Symbols.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

using WaveStyle::Design;
using WaveStyle::textFont;

namespace {

// Material glyphs sit a little smaller than text of the same size.
constexpr qreal symbolScale = 1.2;
constexpr qreal padH = 16;
constexpr qreal padV = 12;
constexpr qreal gap = 14;
// 13 × 1.2 = 15.6 points. The text widths subtract this value too, so a larger chevron narrows the
// texts.
constexpr qreal chevronSize = 13 * symbolScale;

QFont badgeFont() {
    return textFont(9.5, QFont::Bold, Design::sans, 0.6);
}
const QString& soonText() {
    static const QString text = QStringLiteral("WKRÓTCE");
    return text;
}
// The 14 points are 7 on either side of the text, which is centred in the badge. textWidth and the
// painting both rely on this function, so the space kept free matches the badge drawn.
qreal soonWidth() {
    return QFontMetricsF(badgeFont()).horizontalAdvance(soonText()) + 14;
}

QPainterPath cardShape(const QRectF& rect, qreal stroke) {
    const qreal half = stroke / 2;
    return WaveStyle::continuousRect(rect.adjusted(half, half, -half, -half), 16);
}

void drawChevron(QPainter& p, qreal right, qreal midY, const QColor& color) {
    Symbols::draw(p, QRectF(right - chevronSize, midY - chevronSize / 2, chevronSize, chevronSize),
                  QStringLiteral("chevron.right"), color, chevronSize);
}

} // namespace

namespace {

QFont optionTitleFont() {
    return textFont(17, QFont::DemiBold);
}
QFont optionSubtitleFont() {
    return textFont(12.5);
}

} // namespace

DevaOptionCard::DevaOptionCard(DevaOption option, bool soon, std::function<void()> action, QWidget* parent)
    : HoverCard(std::move(action), parent)
    , m_option(option)
    , m_soon(soon) {
    setObjectName(QStringLiteral("option"));
    // Gives the button a text and a description apart from the painting; paintCard fetches both
    // strings again through m_option.
    setText(title(option));
    setAccessibleDescription(subtitle(option));
    // A card marked as coming soon is disabled, so its action cannot be clicked.
    setEnabled(!soon);
}

// At a width of 400 with a chevron: 400 − 32 padding − 44 icon − 42 for three gaps − 15.6 = 266.4.
// The wider badge leaves less, so a card marked as coming soon may wrap its subtitle earlier.
qreal DevaOptionCard::textWidth(qreal width) const {
    const qreal trailing = m_soon ? soonWidth() : chevronSize;
    // The flexible space between the texts and the trailing mark keeps a gap on each side.
    return width - 2 * padH - 44 - 3 * gap - trailing;
}

// The height depends on the width because the subtitle wraps, while the title stays on one line.
// The icon sets the minimum: 24 padding + 44 = 68; a text block of 50 makes it 74.
qreal DevaOptionCard::cardHeight(qreal width) const {
    const qreal text = QFontMetricsF(optionTitleFont()).height() + 3 +
                       WaveStyle::wrappedHeight(optionSubtitleFont(), subtitle(m_option), textWidth(width));
    return 2 * padV + std::max<qreal>(44, text);
}

void DevaOptionCard::paintCard(QPainter& p, const QSizeF& size) {
    const QRectF r(QPointF(0, 0), size);
    const qreal lit = light();
    const QPainterPath shape = cardShape(r, 1);
    // Blends between the resting and the lit look: a light of 0 gives 0.13, 0.5 gives 0.185 and 1
    // gives 0.24. The outline and the icon's disc follow the same value.
    p.fillPath(shape, Color::white(0.13 + (0.24 - 0.13) * lit));
    p.setPen(QPen(Color::withOpacity(Color::devaCream(), 0.25 + (0.65 - 0.25) * lit), 1));
    p.drawPath(shape);

    // Set only after the background and outline, so those keep their strength while everything
    // painted from here on fades, the badge included.
    if (m_soon)
        p.setOpacity(0.6);
    const qreal midY = r.height() / 2;
    const QRectF icon(padH, midY - 22, 44, 44);
    p.setPen(Qt::NoPen);
    p.setBrush(Color::withOpacity(Color::devaCream(), 0.88 + 0.12 * lit));
    p.drawEllipse(icon);
    // The glyph is 18 × 1.2 = 21.6 points and is centred on the 44 point disc.
    const qreal glyph = 18 * symbolScale;
    Symbols::draw(p, QRectF(icon.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)),
                  symbol(m_option), Color::oceanInk(), glyph);

    const QFont titleFont = optionTitleFont();
    const QFont subFont = optionSubtitleFont();
    const qreal tw = textWidth(r.width());
    const qreal titleH = QFontMetricsF(titleFont).height();
    const qreal subH = WaveStyle::wrappedHeight(subFont, subtitle(m_option), tw);
    const qreal x = padH + 44 + gap;
    // Centres title and subtitle as one block. The 3 is the same space that cardHeight counts:
    // heights of 20 and 30 make a block of 53, starting 26.5 above the middle.
    const qreal top = midY - (titleH + 3 + subH) / 2;
    p.setFont(titleFont);
    p.setPen(Qt::white);
    // The title is shortened with an ellipsis to stay on its single line. The subtitle below may
    // wrap instead, as subH was measured for this same width.
    p.drawText(QRectF(x, top, tw, titleH), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(titleFont).elidedText(title(m_option), Qt::ElideRight, tw));
    p.setFont(subFont);
    p.setPen(Color::withOpacity(Color::devaCream(), 0.8));
    p.drawText(QRectF(x, top + titleH + 3, tw, subH), Qt::AlignLeft | Qt::TextWordWrap, subtitle(m_option));

    const qreal right = r.width() - padH;
    if (m_soon) {
        const QFont f = badgeFont();
        const qreal h = QFontMetricsF(f).height() + 6;
        const QRectF badge(right - soonWidth(), midY - h / 2, soonWidth(), h);
        p.fillPath(WaveStyle::capsule(badge), Color::withOpacity(Color::devaCream(), 0.7));
        p.setFont(f);
        p.setPen(Color::oceanInk());
        p.drawText(badge, Qt::AlignCenter, soonText());
    } else {
        drawChevron(p, right, midY, Color::withOpacity(Color::devaCream(), 0.7));
    }
}

namespace {

constexpr qreal winsBadge = 42;
// The badge's glow reaches 10 points beyond its disc.
constexpr qreal winsBadgeFrame = winsBadge + 10;

QFont winsTitleFont() {
    return textFont(16, QFont::Bold);
}
QFont winsLineFont() {
    return textFont(12.5);
}
const QString& winsTitle() {
    static const QString text = QStringLiteral("Twoje dokonania");
    return text;
}

} // namespace

// The figures become text here, once; paintCard only shortens the stored line to fit.
WinsCard::WinsCard(const WinsCardValues& values, std::function<void()> action, QWidget* parent)
    : HoverCard(std::move(action), parent)
    , m_line(winsLine(values)) {
    setObjectName(QStringLiteral("wins"));
    setText(winsTitle());
    setToolTip(QStringLiteral("Lista dokończonych zadań z czasem"));
}

// The width does not matter, as neither text wraps. The badge's frame of 52 sets the minimum
// height of 76.
qreal WinsCard::cardHeight(qreal) const {
    const qreal text = QFontMetricsF(winsTitleFont()).height() + 3 + QFontMetricsF(winsLineFont()).height();
    return 2 * padV + std::max(winsBadgeFrame, text);
}

void WinsCard::paintCard(QPainter& p, const QSizeF& size) {
    const QRectF r(QPointF(0, 0), size);
    const qreal lit = light();
    const QPainterPath shape = cardShape(r, 1.2);
    QLinearGradient fill(r.left(), 0, r.right(), 0);
    // Only the gold on the left answers to the light, rising from 0.22 to 0.32; the right end
    // stays the same.
    fill.setColorAt(0, Color::withOpacity(Color::winGold(), 0.22 + 0.10 * lit));
    fill.setColorAt(1, Color::white(0.08));
    p.fillPath(shape, fill);
    p.setPen(QPen(Color::withOpacity(Color::winGold(), 0.55 + 0.35 * lit), 1.2));
    p.drawPath(shape);

    const qreal midY = r.height() / 2;
    // The badge is painted around its centre, 16 + 26 = 42 points from the left edge. The texts
    // start at 16 + 52 + 14 = 82.
    TrophyBadge::paint(p, QPointF(padH + winsBadgeFrame / 2, midY), winsBadge);

    const qreal x = padH + winsBadgeFrame + gap;
    // At a width of 400: 400 − 82 − 28 for two gaps − 15.6 − 16 = 258.4. The third gap is already
    // part of x.
    const qreal tw = r.width() - x - 2 * gap - chevronSize - padH;
    const QFont titleFont = winsTitleFont();
    const QFont lineFont = winsLineFont();
    const qreal titleH = QFontMetricsF(titleFont).height();
    const qreal lineH = QFontMetricsF(lineFont).height();
    const qreal top = midY - (titleH + 3 + lineH) / 2;
    p.setFont(titleFont);
    p.setPen(Qt::white);
    p.drawText(QRectF(x, top, tw, titleH), Qt::AlignLeft | Qt::AlignVCenter, winsTitle());
    p.setFont(lineFont);
    p.setPen(Color::hex(0xFFE3B0));
    p.drawText(QRectF(x, top + titleH + 3, tw, lineH), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(lineFont).elidedText(m_line, Qt::ElideRight, tw));

    drawChevron(p, r.width() - padH, midY, Color::withOpacity(Color::winGold(), 0.9));
}

namespace {

// The column is padded 28 points, less the cards' hover room; everything but
// the cards is indented by that room again.
QHBoxLayout* indented() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(HoverCard::bleedH, 0, HoverCard::bleedH, 0);
    return row;
}

} // namespace

WhatsUpView::WhatsUpView(WhatsUpFields fields, QWidget* parent)
    : QWidget(parent)
    , m_fields(std::move(fields)) {
    using Bleed = HoverCard;
    // The callback alone decides whether there is a wins card, not the number of wins; with none,
    // the card shows its invitation line.
    const bool winsCard = bool(m_fields.showDone);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // The cards' own hover room fills up what is taken off here. At the bottom this applies only
    // when the wins card closes the column, as otherwise a space comes last and brings no such
    // room.
    column->setContentsMargins(28 - Bleed::bleedH, 28, 28 - Bleed::bleedH,
                               winsCard ? 28 - Bleed::bleedV : 28);
    column->setSpacing(0);

    auto* top = indented();
    top->setSpacing(8);
    top->addWidget(new BackButton(m_fields.back), 0, Qt::AlignVCenter);
    auto* stateLabel = new SymbolLabel(QStringLiteral("water.waves"), QStringLiteral("STAN DEVA"),
                                       textFont(11, QFont::Bold, Design::sans, 1.2),
                                       Color::withOpacity(Color::devaCream(), 0.85));
    stateLabel->setObjectName(QStringLiteral("stateLabel"));
    top->addWidget(stateLabel, 0, Qt::AlignVCenter);
    top->addStretch(1);
    top->addWidget(new ExpandButton, 0, Qt::AlignVCenter);
    auto* close = new PillButton(QString(), PillButton::circleLook(QStringLiteral("xmark"), 12));
    close->setObjectName(QStringLiteral("close"));
    close->setToolTip(QStringLiteral("Zamknij"));
    // Callbacks are looked up in m_fields at the moment of the click, so an empty one simply does
    // nothing.
    close->setAction([this] {
        if (m_fields.close)
            m_fields.close();
    });
    top->addWidget(close, 0, Qt::AlignVCenter);
    column->addLayout(top);

    // The two flexible spaces share what is left, so the options sit in the middle.
    column->addSpacerItem(new QSpacerItem(0, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Without a state both the pill and the 12 points below it are left out, so the heading moves
    // up with no hole above it.
    if (m_fields.state) {
        PillButton::Look look = PillButton::capsuleLook(textFont(12, QFont::DemiBold), Color::oceanInk(),
                                                        Color::withOpacity(Color::devaCream(), 0.9), 12, 6);
        look.symbol = symbol(*m_fields.state);
        look.symbolSize = 12 * symbolScale;
        auto* pill = new PillButton(title(*m_fields.state), look);
        pill->setObjectName(QStringLiteral("statePill"));
        pill->setToolTip(QStringLiteral("Zmień odpowiedź na „Co teraz robisz?”"));
        pill->setAction([this] {
            if (m_fields.changeState)
                m_fields.changeState();
        });
        auto* row = indented();
        row->addWidget(pill);
        row->addStretch(1);
        column->addLayout(row);
        column->addSpacing(12);
    }

    auto* heading = WaveStyle::label(QStringLiteral("Co wybierasz?"),
                                     textFont(34, QFont::Bold, Design::serif), Qt::white);
    heading->setObjectName(QStringLiteral("heading"));
    auto* headingRow = indented();
    headingRow->addWidget(heading);
    column->addLayout(headingRow);
    // The first option card brings its hover room along, which makes up the 18 points again.
    column->addSpacing(18 - Bleed::bleedV);

    auto* options = new QVBoxLayout;
    // Two neighbouring cards each add their room between them, so it comes off twice. With a room
    // of 4, say, the spacing would be 2 and the visible distance 2 + 4 + 4 = 10.
    options->setSpacing(10 - 2 * Bleed::bleedV);
    for (DevaOption option : DevaOptions::visible) {
        // The option is captured by value, since the loop variable is gone by the time of a click.
        // The order of the cards is that of DevaOptions::visible.
        auto* card = new DevaOptionCard(option, false, [this, option] {
            if (m_fields.choose)
                m_fields.choose(option);
        });
        m_cards << card;
        options->addWidget(card);
    }
    column->addLayout(options);

    // The hover room of the last option always comes off the 20 points, and that of the wins card
    // as well when there is one.
    column->addSpacerItem(new QSpacerItem(0, 20 - (winsCard ? 2 : 1) * Bleed::bleedV, QSizePolicy::Minimum,
                                          QSizePolicy::Expanding));
    if (winsCard) {
        // Takes the summary when the fields hold one and falls back to the bare count otherwise.
        // The figures are read once, while the view is built.
        m_winsCard = new WinsCard(WinsCardValues::from(m_fields.wins, m_fields.doneCount), [this] {
            if (m_fields.showDone)
                m_fields.showDone();
        });
        column->addWidget(m_winsCard);
    }

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(waveColumn(content));
}
