/*
 * Asks a yes-or-no question in a wave-shaped card with two answer cards and reports the choice
 * through a callback. The constructor lays out the label, the question and the answers once, and
 * later drawing relies on these rectangles. The ticker asks for repaints of the wave's moving
 * area, and paintFrame() draws the wave between two cached images, the shadow below and the tail
 * with the texts above. buildLayers() makes these images anew when the pixel ratio changes.
 */
#include "guidance/DevaQuestion.h"

#include "kit/BubbleTail.h"
#include "kit/CanvasPaths.h"
#include "kit/FrameTicker.h"
#include "kit/Palette.h"
#include "kit/WaveDrawings.h"
#include "platform/Clock.h"
#include "platform/FloatingPanel.h"
#include "platform/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

using WaveStyle::Design;
using WaveStyle::textFont;

namespace {

// Material glyphs sit a little smaller than text of the same size.
constexpr qreal symbolScale = 1.2;

constexpr QSizeF kCard{340, 230};
constexpr QSizeF kTail{24, 12};
constexpr qreal kInsetH = 24, kInsetV = 18;
constexpr qreal kCardGap = 10;

QFont labelFont() {
    return textFont(10, QFont::Bold, Design::sans, 1.2);
}
QFont questionFont() {
    return textFont(23, QFont::Bold, Design::serif);
}
QFont answerTitleFont() {
    return textFont(16, QFont::DemiBold);
}
QFont answerSubtitleFont() {
    return textFont(11);
}

const QString& labelText() {
    static const QString text = QStringLiteral("STAN DEVA");
    return text;
}

constexpr qreal kDisc = 34, kPadH = 12, kPadV = 11, kRowGap = 10;

} // namespace

DevaAnswerCard::DevaAnswerCard(const QString& symbol, const QString& title, const QString& subtitle,
                               std::function<void()> action, QWidget* parent)
    : HoverCard(std::move(action), parent)
    , m_symbol(symbol)
    , m_subtitle(subtitle) {
    setText(title);
    setAccessibleDescription(subtitle);
    setGrowth(0.02);
    setCachesFrames(true);
}

// Blends linearly from rest to full light; a light outside 0…1 is held at the ends. At 0.5 the
// values, in the order of Look's fields, are 0.185, 0.45, 0.94 and 1.01. The 0.02 is also the
// growth set in the constructor, so change both.
DevaAnswerCard::Look DevaAnswerCard::look(qreal light) {
    const qreal l = std::clamp<qreal>(light, 0, 1);
    return {0.13 + (0.24 - 0.13) * l, 0.25 + (0.65 - 0.25) * l, 0.88 + (1.0 - 0.88) * l, 1 + 0.02 * l};
}

// What the insets, the disc and the gap leave: 141 − 24 − 34 − 10 = 73 for a card 141 wide. The
// floor of 1 keeps the width positive in a very narrow card.
qreal DevaAnswerCard::textWidth(qreal width) const {
    return std::max<qreal>(1, width - 2 * kPadH - kDisc - kRowGap);
}

qreal DevaAnswerCard::subtitleWidth(qreal width) const {
    // Noto runs wider than the system font the card was drawn for: a line
    // that overshoots by no more than the trailing inset keeps to one line.
    const qreal tw = textWidth(width);
    const qreal line = QFontMetricsF(answerSubtitleFont()).horizontalAdvance(m_subtitle);
    // With 73 points of text width the limit is 83: a line of 80 gets 83 and stays whole, one of
    // 90 wraps at 73.
    return line <= tw + kPadH - 2 ? tw + kPadH - 2 : tw;
}

qreal DevaAnswerCard::cardHeight(qreal width) const {
    // Has to use the same fonts, gap and subtitle width as paintCard(), or a wrapped subtitle
    // would not fit. The result never falls below 22 + 34 = 56.
    const qreal text = QFontMetricsF(answerTitleFont()).height() + 1 +
                       WaveStyle::wrappedHeight(answerSubtitleFont(), m_subtitle, subtitleWidth(width));
    return 2 * kPadV + std::max(kDisc, text);
}

void DevaAnswerCard::paintCard(QPainter& p, const QSizeF& size) {
    const Look l = look(light());
    const QRectF r(QPointF(0, 0), size);
    // Half a point inwards, so the 1-point outline stays inside the card.
    const QPainterPath shape = WaveStyle::continuousRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 14);
    p.fillPath(shape, Color::white(l.fill));
    p.setPen(QPen(Color::withOpacity(Color::devaCream(), l.stroke), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);

    const qreal midY = r.height() / 2;
    const QRectF disc(kPadH, midY - kDisc / 2, kDisc, kDisc);
    p.setPen(Qt::NoPen);
    p.setBrush(Color::withOpacity(Color::devaCream(), l.disc));
    p.drawEllipse(disc);
    const qreal glyph = 14 * symbolScale;
    Symbols::draw(p, QRectF(disc.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)), m_symbol,
                  Color::oceanInk(), glyph);

    const QFont titleFont = answerTitleFont();
    const QFont subFont = answerSubtitleFont();
    const qreal tw = textWidth(r.width());
    const qreal titleH = QFontMetricsF(titleFont).height();
    const qreal sw = subtitleWidth(r.width());
    const qreal subH = WaveStyle::wrappedHeight(subFont, m_subtitle, sw);
    const qreal x = kPadH + kDisc + kRowGap;
    // Title, gap and subtitle are centred as one block, level with the disc.
    const qreal top = midY - (titleH + 1 + subH) / 2;
    p.setFont(titleFont);
    p.setPen(Qt::white);
    p.drawText(QRectF(x, top, tw, titleH), Qt::AlignLeft | Qt::AlignVCenter, text());
    p.setFont(subFont);
    p.setPen(Color::withOpacity(Color::devaCream(), 0.8));
    p.drawText(QRectF(x, top + titleH + 1, sw, subH), Qt::AlignLeft | Qt::TextWordWrap, m_subtitle);
}

DevaQuestionView::DevaQuestionView(bool again, std::function<void(bool)> answer, QWidget* parent)
    : QWidget(parent)
    , m_again(again)
    , m_answer(std::move(answer)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(size);

    // Each card gets its own copy of yes, so its action does not depend on this local helper.
    const auto reply = [this](bool yes) {
        return [this, yes] {
            if (m_answer)
                m_answer(yes);
        };
    };
    m_yes = new DevaAnswerCard(QStringLiteral("water.waves"), QStringLiteral("Tak"), yesSubtitle(again),
                               reply(true), this);
    m_yes->setObjectName(QStringLiteral("yes"));
    m_no = new DevaAnswerCard(QStringLiteral("wind"), QStringLiteral("Nie"), noSubtitle(again), reply(false),
                              this);
    m_no->setObjectName(QStringLiteral("no"));

    // The content column: inset in the card, at its leading edge, centred vertically.
    const QRectF c = cardRect();
    const qreal width = c.width() - 2 * kInsetH;
    const qreal cardWidth = (width - kCardGap) / 2;
    const qreal labelH = QFontMetricsF(labelFont()).height();
    // Without a painter the text is only measured. buildLayers() later draws it with the same font
    // and width, so the height still holds there.
    const qreal questionH =
        WaveStyle::wrappedText(nullptr, questionFont(), QPointF(), width, question(again));
    // The widgets are larger than the visible cards by the bleed on each side, so it is added to
    // the width asked for and taken off the height. The taller card sets the height of both.
    const qreal answerH = std::max(m_yes->heightForWidth(int(cardWidth + 2 * HoverCard::bleedH)),
                                   m_no->heightForWidth(int(cardWidth + 2 * HoverCard::bleedH))) -
                          2 * HoverCard::bleedV;
    const qreal total = labelH + 6 + questionH + 12 + answerH;
    const qreal x = c.left() + kInsetH;
    // Centres the column in the 230 − 36 = 194 points between the insets: a column of 160 starts
    // 17 points below the upper one. A column taller than 194 would run over both insets equally.
    qreal y = c.top() + kInsetV + (c.height() - 2 * kInsetV - total) / 2;
    m_labelRect = QRectF(x, y, width, labelH);
    y += labelH + 6;
    m_questionRect = QRectF(x, y, width, questionH);
    y += questionH + 12;
    const auto place = [&](DevaAnswerCard* card, qreal left) {
        // Widget geometry is in whole points. The height is rounded up so that the text is not
        // cut, and the bleed goes outside the visible card.
        card->setGeometry(QRect(int(std::lround(left)) - HoverCard::bleedH,
                                int(std::lround(y)) - HoverCard::bleedV,
                                int(std::lround(cardWidth)) + 2 * HoverCard::bleedH,
                                int(std::ceil(answerH)) + 2 * HoverCard::bleedV));
    };
    place(m_yes, x);
    place(m_no, x + cardWidth + kCardGap);

    m_ticker = new FrameTicker(this, 1.0 / 60.0, [this] { FloatingPanel::updateFrame(this, movingArea()); });
}

// The inset of 6 is the same as in buildLayers() and paintFrame(). All three must describe the
// same wave, or parts of it would not be repainted.
QRegion DevaQuestionView::movingArea() {
    // The shadow, the tail and the texts stand still.
    return WaveMorph::movingArea(1, 1, cardRect().adjusted(6, 6, -6, -6)) & QRect(QPoint(0, 0), size);
}

QString DevaQuestionView::question(bool again) {
    return again ? QStringLiteral("No to jak — chcesz\nwejść w stan deva? 🙂")
                 : QStringLiteral("Czy chcesz wejść\nw stan deva?");
}

QString DevaQuestionView::yesSubtitle(bool again) {
    return again ? QStringLiteral("Tym razem tak") : QStringLiteral("Łapię falę");
}

QString DevaQuestionView::noSubtitle(bool again) {
    return again ? QStringLiteral("Jeszcze nie") : QStringLiteral("Nie teraz");
}

QRectF DevaQuestionView::cardRect() {
    // The card and the tail stand at the bottom centre, the tail overlapping the card by a point.
    const qreal column = kCard.height() + kTail.height() - 1;
    return QRectF(QPointF((size.width() - kCard.width()) / 2, size.height() - column), kCard);
}

QRectF DevaQuestionView::tailRect() {
    const QRectF c = cardRect();
    return QRectF(QPointF(c.center().x() - kTail.width() / 2, c.bottom() - 1), kTail);
}

double DevaQuestionView::waveTime(const QDateTime& now) {
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    const double seconds = double(reference.msecsTo(now)) / 1000.0;
    // fmod() keeps the sign of its input, so times before the reference are lifted into the range:
    // −3 s becomes 9997. Later times start again at 0 every 10000 s, so 10003.5 gives 3.5.
    const double t = std::fmod(seconds, 10000.0);
    return t < 0 ? t + 10000.0 : t;
}

bool DevaQuestionView::isAnimating() const {
    return m_ticker->isRunning();
}

void DevaQuestionView::buildLayers(qreal ratio) {
    const QSize pixels = (QSizeF(size) * ratio).toSize();
    const QRectF wave = cardRect().adjusted(6, 6, -6, -6);
    const QPainterPath tail = BubbleTail::path(tailRect());

    // The shadow of card and tail: black at 22 %, blur 8, 4 points down.
    QImage alpha(pixels, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter sp(&alpha);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.scale(ratio, ratio);
        sp.translate(0, 4);
        sp.setPen(Qt::NoPen);
        sp.setBrush(Color::black(0.22));
        // The shadow keeps the wave's shape at the moment of building and does not follow the
        // ripples afterwards.
        sp.drawPath(CanvasPaths::closed(WaveMorph::outline(1, waveTime(Clock::current().now()), wave)));
        sp.drawPath(tail);
    }
    CanvasPaths::blurAlpha(alpha, 8 * ratio);
    m_under = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_under.fill(Qt::transparent);
    {
        QPainter up(&m_under);
        // Copied pixel for pixel, which is why m_under gets its ratio only after this. m_over gets
        // it before painting, so that its painter works in points.
        up.drawImage(0, 0, alpha);
    }
    m_under.setDevicePixelRatio(ratio);
    // The wave covers its rectangle less its ripples whatever t is; the
    // shadow only shows in the band around that.
    const QRectF covered = wave.adjusted(6, 6, -6, -6);
    const QRectF all(QPointF(0, 0), QSizeF(size));
    // Four bands above, below, left and right of the covered middle. They do not overlap, so no
    // part of the translucent shadow is laid on twice.
    m_underParts = {QRectF(all.left(), all.top(), all.width(), covered.top()),
                    QRectF(all.left(), covered.bottom(), all.width(), all.bottom() - covered.bottom()),
                    QRectF(all.left(), covered.top(), covered.left(), covered.height()),
                    QRectF(covered.right(), covered.top(), all.right() - covered.right(), covered.height())};
    // Only these areas of m_over reach the screen; anything drawn elsewhere on it needs its own
    // rectangle here.
    m_overParts = {tailRect(), m_labelRect, m_questionRect.adjusted(0, 0, 0, 6)};

    m_over = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_over.setDevicePixelRatio(ratio);
    m_over.fill(Qt::transparent);
    QPainter p(&m_over);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillPath(tail, Color::oceanDeep());

    const QColor tint = Color::withOpacity(Color::devaCream(), 0.85);
    const QFont label = labelFont();
    const qreal glyph = 10 * symbolScale;
    const QRectF l = m_labelRect;
    Symbols::draw(p, QRectF(l.left(), l.center().y() - glyph / 2, glyph, glyph),
                  QStringLiteral("water.waves"), tint, glyph);
    p.setFont(label);
    p.setPen(tint);
    p.drawText(l.adjusted(glyph + 5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, labelText());

    p.setPen(Qt::white);
    WaveStyle::wrappedText(&p, questionFont(), m_questionRect.topLeft(), m_questionRect.width(),
                           question(m_again));
}

void DevaQuestionView::paintFrame(QPainter& painter, double t) {
    const qreal ratio = painter.device()->devicePixelRatioF();
    if (m_over.isNull() || m_over.devicePixelRatioF() != ratio)
        buildLayers(ratio);
    const auto blit = [&painter, ratio](const QImage& image, const QList<QRectF>& parts) {
        // The target is in points, the source in image pixels: at a ratio of 2, a part at (10, 20)
        // is read from (20, 40).
        for (const QRectF& r : parts)
            painter.drawImage(r, image, QRectF(r.topLeft() * ratio, r.size() * ratio));
    };
    blit(m_under, m_underParts);
    drawWaveMorph(painter, 1, t, cardRect().adjusted(6, 6, -6, -6));
    blit(m_over, m_overParts);
}

void DevaQuestionView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFrame(painter, waveTime(Clock::current().now()));
}
