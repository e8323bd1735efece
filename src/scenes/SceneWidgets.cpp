/*
 * Paints the rolling skateboard and builds two widgets with buttons, the poll bubble and the ghost
 * form's strip. An angle set on BoardState raises a signal, SkateboardView copies it into its
 * canvas, and the canvas draws through a static paint that other code can call with its own
 * painter. PollView measures everything in layOut, and paintEvent reads the stored lines, heights
 * and card, so a change to the measurements has to go through layOut. Button presses leave through
 * callbacks, and neither widget records them.
 */
#include "scenes/SceneWidgets.h"

#include "companion/MascotDrawing.h"
#include "kit/BubbleTail.h"
#include "kit/CanvasPaths.h"
#include "kit/Palette.h"
#include "kit/WaveStyle.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

using WaveStyle::Design;
using WaveStyle::textFont;

BoardState::BoardState(QObject* parent)
    : QObject(parent) {}

void BoardState::setWheel(double wheel) {
    // An unchanged angle returns before the signal, so setting the same value again costs no
    // repaint. The comparison is exact, so even a tiny difference is passed on.
    if (wheel == m_wheel)
        return;
    // Stored before the signal, because the slot in SkateboardView reads the angle back from the
    // state instead of receiving it as an argument.
    m_wheel = wheel;
    emit wheelChanged();
}

// The board.

SkateboardCanvas::SkateboardCanvas(double wheel, QWidget* parent)
    : QWidget(parent)
    , m_wheel(wheel) {
    setAttribute(Qt::WA_TranslucentBackground);
}

// Schedules a repaint even for an equal angle; for a SkateboardView, BoardState has already
// dropped repeats.
void SkateboardCanvas::setWheel(double wheel) {
    m_wheel = wheel;
    update();
}

// The smaller of the two ratios wins, so the whole box fits: a 200 × 45 frame gives min(45/30,
// 200/100) = 1.5.
double SkateboardCanvas::fitScale(QSizeF size) {
    return std::min(size.height() / 30, size.width() / 100);
}

// Splits the room left over by the scale evenly. In a 200 × 45 frame the box is 150 × 45 after
// scaling, so the offset is (25, 0).
QPointF SkateboardCanvas::fitOffset(QSizeF size) {
    const double s = fitScale(size);
    return QPointF((size.width() - 100 * s) / 2, (size.height() - 30 * s) / 2);
}

void SkateboardCanvas::paint(QPainter& p, QSizeF size, double wheel) {
    const double s = fitScale(size);
    // The negated test turns away a NaN scale as well as zero and negative ones. It stands before
    // save, so an early return leaves the painter's state stack balanced.
    if (!(s > 0))
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(fitOffset(size));
    p.scale(s, s);

    // Drawn back to front in box units: ground shadow, trucks, deck, stripe, wheels. The deck has
    // to follow the trucks, since its outline hides their top edge.
    QPainterPath shadow;
    shadow.addEllipse(QRectF(14, 26.5, 72, 3.5));
    p.fillPath(shadow, Color::black(0.15));

    const QColor grey = Color::hex(0x8C9A93);
    for (const double x : {18.0, 70.0}) {
        const QPainterPath truck = continuousRoundedRect(QRectF(x, 13, 12, 5), 1.5);
        p.fillPath(truck, grey);
        p.strokePath(truck, CanvasPaths::stroke(Color::devaInk(), 1.2));
    }

    QPainterPath deck;
    deck.moveTo(3, 4);
    deck.quadTo(6, 10, 14, 10);
    deck.lineTo(86, 10);
    deck.quadTo(94, 10, 97, 4);
    // The same curve is stroked twice. The 5-wide warm stroke over the 8-wide ink one leaves an
    // ink border of 1.5 on both sides.
    for (const auto& [color, width] : {std::pair{Color::devaInk(), 8.0}, std::pair{Color::devaWarm(), 5.0}}) {
        QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        p.strokePath(deck, pen);
    }
    QPolygonF stripe;
    stripe.append(QPointF(22, 10));
    // Thirty steps of 1.9 carry the stripe from x = 22 to 79. The sine runs through one and a half
    // waves of height 0.9 and ends on y = 10, where it began.
    for (int i = 1; i <= 30; ++i)
        stripe.append(QPointF(22 + 1.9 * i, 10 + 0.9 * std::sin(3 * std::numbers::pi * i / 30)));
    p.fillPath(CanvasPaths::strokeArea(stripe, 1.4, false), Color::devaGreen());

    for (const double x : {18.0, 70.0}) {
        QPainterPath rim;
        rim.addEllipse(QRectF(x, 17, 12, 12));
        p.fillPath(rim, Color::devaCream());
        p.strokePath(rim, CanvasPaths::stroke(Color::devaInk(), 1.6));
        const QPointF c(x + 6, 23);
        // Half of the spoke, which runs from c - d to c + d. At angle 0 it lies flat, and because
        // y points down a growing angle turns it clockwise. Half a turn looks the same as none.
        const QPointF d(4 * std::cos(wheel), 4 * std::sin(wheel));
        p.fillPath(CanvasPaths::strokeArea(QPolygonF({c - d, c + d}), 1.2, false),
                   Color::withOpacity(Color::devaInk(), 0.6));
        QPainterPath hub;
        hub.addEllipse(QRectF(x + 4.4, 21.4, 3.2, 3.2));
        p.fillPath(hub, Color::devaInk());
    }
    p.restore();
}

void SkateboardCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, size(), m_wheel);
}

SkateboardView::SkateboardView(BoardState& state, QWidget* parent)
    : SkateboardCanvas(state.wheel(), parent) {
    // The base constructor took the current angle, so only later changes need the signal. With the
    // view as context object, the connection ends when either the view or the state is destroyed,
    // so the captured references are not used afterwards.
    connect(&state, &BoardState::wheelChanged, this, [this, &state] { setWheel(state.wheel()); });
}

// The poll.

namespace {

QFont headingFont() {
    return textFont(9.5, QFont::Bold, Design::sans, 1.4);
}
QFont questionFont() {
    return textFont(15.5, QFont::Bold, Design::serif);
}

constexpr qreal outerMargin = 14;
constexpr qreal padH = 18, padV = 13, gap = 9;
constexpr QSizeF tailSize{22, 11};
constexpr QSizeF answerSize{92, 32};

// Words wrapped to a width; a word wider than the width stands on a line of its own.
QStringList wrap(const QString& text, const QFontMetricsF& fm, qreal width) {
    QStringList lines;
    QString line;
    // Skipping empty parts collapses runs of spaces, and a text without words gives an empty list.
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString tried = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // An empty line accepts its word without measuring it. That lets an overlong word through
        // and also keeps an empty line from being appended.
        if (line.isEmpty() || fm.horizontalAdvance(tried) <= width) {
            line = tried;
        } else {
            lines.append(line);
            line = word;
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

// The filled button has cream text on the accent, the other has accent text and outline on white.
// The parent owns the result, which is sized here because layOut only moves it.
PillButton* answerButton(const QString& text, bool filled, const QColor& accent, std::function<void()> action,
                         QWidget* parent) {
    PillButton::Look look;
    look.font = textFont(14, QFont::DemiBold);
    look.textColor = filled ? Color::devaCream() : accent;
    look.fill = filled ? accent : QColor(Qt::white);
    if (!filled) {
        look.stroke = accent;
        look.strokeWidth = 1.5;
    }
    look.shape = PillButton::Shape::rounded;
    look.radius = 9;
    look.frame = answerSize;
    auto* b = new PillButton(text, look, parent);
    b->setAction(std::move(action));
    b->resize(answerSize.toSize());
    return b;
}

} // namespace

QString PollView::defaultQuestion() {
    return QStringLiteral("Czy potrzebujesz wejść we deva?");
}

PollView::Look::Look()
    : accent(Color::devaGreen())
    , deep(Color::devaDeep())
    , label(Color::devaWarm()) {}

PollView::PollView(const Look& look, std::function<void(bool)> answer, QWidget* parent)
    : QWidget(parent)
    , m_look(look)
    , m_answer(std::move(answer)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Both buttons must exist before layOut runs, as it moves them through m_yes and m_no. Their
    // actions capture this, which holds because the buttons are children of the view. An empty
    // m_answer makes a press do nothing.
    m_yes = answerButton(
        QStringLiteral("Tak"), true, m_look.accent,
        [this] {
            if (m_answer)
                m_answer(true);
        },
        this);
    m_no = answerButton(
        QStringLiteral("Nie"), false, m_look.accent,
        [this] {
            if (m_answer)
                m_answer(false);
        },
        this);
    resize(size);
    // Qt holds back the resize event of a hidden widget until it is shown, so the layout is run
    // here to make cardRect and questionLines valid at once.
    layOut();
}

// In the 330 × 160 frame the tip is at y = 146 and the tail covers x 154 to 176, y 135 to 146.
QRectF PollView::tailRect() const {
    const qreal tip = height() - outerMargin;
    return QRectF(width() / 2.0 - tailSize.width() / 2, tip - tailSize.height(), tailSize.width(),
                  tailSize.height());
}

void PollView::layOut() {
    const QFontMetricsF hm(headingFont());
    const QFontMetricsF qm(questionFont());
    const qreal room = width() - 2 * outerMargin - 2 * padH;
    QStringList lines = wrap(m_look.question, qm, room);
    // Everything after the first line is joined again and elided to one line, so a long question
    // loses its end but never adds a third line.
    if (lines.size() > 2) {
        const QString rest = lines.mid(1).join(QLatin1Char(' '));
        lines = QStringList{lines.first(), qm.elidedText(rest, Qt::ElideRight, room)};
    }
    m_lines = lines;
    m_lineHeight = qm.height();
    m_headingHeight = hm.height();
    qreal textWidth = 0;
    // Capped at the available width, so an overlong word cannot push the card past the outer
    // margins.
    for (const QString& l : m_lines)
        textWidth = std::max(textWidth, std::min(qm.horizontalAdvance(l), room));
    const qreal headingWidth = hm.horizontalAdvance(QStringLiteral("ANKIETA")) + 7 * 1.4;
    const qreal content = std::max({textWidth, headingWidth, 2 * answerSize.width() + 10});
    const qreal cardHeight =
        padV + m_headingHeight + gap + m_lineHeight * m_lines.size() + gap + answerSize.height() + padV;
    const QRectF tail = tailRect();
    // The tail overlaps the card by one point, so no seam shows.
    const qreal bottom = tail.top() + 1;
    // The bottom edge is fixed by the tail, so a second question line makes the card grow upwards
    // and the buttons stay put. At the default size the bottom is y = 136, the buttons start at y
    // = 91, and their left edges are x = 68 and x = 170.
    m_card =
        QRectF(width() / 2.0 - (content + 2 * padH) / 2, bottom - cardHeight, content + 2 * padH, cardHeight);
    const qreal buttonsTop = m_card.bottom() - padV - answerSize.height();
    const qreal left = width() / 2.0 - (2 * answerSize.width() + 10) / 2;
    m_yes->move(int(std::lround(left)), int(std::lround(buttonsTop)));
    m_no->move(int(std::lround(left + answerSize.width() + 10)), int(std::lround(buttonsTop)));
    // The cached shadow follows the card's outline and the widget's size, so each new layout drops
    // it and the next paint rebuilds it.
    m_shadow = QImage();
    update();
}

void PollView::resizeEvent(QResizeEvent*) {
    layOut();
}

void PollView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPainterPath card = WaveStyle::continuousRect(m_card, 16);
    QPainterPath bubble = card;
    bubble.addPath(BubbleTail::path(tailRect()));
    // Card and tail overlap by a point. Under the default odd-even rule that strip would count
    // twice and drop out of the shadow.
    bubble.setFillRule(Qt::WindingFill);

    const qreal ratio = devicePixelRatioF();
    if (m_shadow.isNull() || m_shadow.devicePixelRatioF() != ratio) {
        // The bubble's shadow, drawn once: black at 0.2, 10 points soft, 4 down.
        QImage alpha(QSize(std::ceil(width() * ratio), std::ceil(height() * ratio)), QImage::Format_Alpha8);
        // The mask is in device pixels while the bubble is in points, hence the scale: at ratio 2
        // it measures 660 × 320. The inner block ends the painter before the pixels are blurred.
        alpha.fill(0);
        {
            QPainter a(&alpha);
            a.setRenderHint(QPainter::Antialiasing);
            a.scale(ratio, ratio);
            a.translate(0, 4);
            a.fillPath(bubble, Qt::black);
        }
        CanvasPaths::blurAlpha(alpha, 10 * ratio / 2);
        m_shadow = QImage(alpha.size(), QImage::Format_ARGB32_Premultiplied);
        m_shadow.fill(Qt::transparent);
        {
            QPainter s(&m_shadow);
            s.setOpacity(0.2);
            s.drawImage(0, 0, alpha.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
        // Set only after the drawing. Set earlier, it would make the painter scale the mask a
        // second time.
        m_shadow.setDevicePixelRatio(ratio);
    }
    p.drawImage(QPointF(0, 0), m_shadow);

    p.fillPath(card, Color::devaPaper());
    // The half-point inset keeps the one-point border inside the card. The tail is filled
    // afterwards so that it covers the border where the two join.
    p.strokePath(WaveStyle::continuousRect(m_card.adjusted(0.5, 0.5, -0.5, -0.5), 16),
                 QPen(Color::withOpacity(m_look.accent, 0.25), 1));
    p.fillPath(BubbleTail::path(tailRect()), Color::devaPaper());

    // Walks down with the same paddings and heights that layOut added up for the card, so the two
    // must be changed together.
    qreal y = m_card.top() + padV;
    QFont heading = headingFont();
    p.setFont(heading);
    p.setPen(m_look.label);
    p.drawText(QRectF(m_card.left(), y, m_card.width(), m_headingHeight), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("ANKIETA"));
    y += m_headingHeight + gap;
    p.setFont(questionFont());
    p.setPen(m_look.deep);
    for (const QString& line : m_lines) {
        p.drawText(QRectF(m_card.left(), y, m_card.width(), m_lineHeight), Qt::AlignHCenter | Qt::AlignTop,
                   line);
        y += m_lineHeight;
    }
}

// The light strip.

namespace {

PillButton::Look stripLook() {
    PillButton::Look look;
    look.textColor = Color::devaDeep();
    look.fill = Color::withOpacity(Color::devaCream(), 0.94);
    look.stroke = Color::withOpacity(Color::devaGreen(), 0.35);
    look.strokeWidth = 1;
    return look;
}

PillButton* stripButton(const QString& text, PillButton::Look look, const QString& tip,
                        std::function<void()> fn, QWidget* parent) {
    auto* b = new PillButton(text, look, parent);
    b->setToolTip(tip);
    // The wrapper lets a caller pass an empty function: the press is then ignored, where calling
    // it directly would throw.
    b->setAction([fn = std::move(fn)] {
        if (fn)
            fn();
    });
    return b;
}

} // namespace

LightButton::LightButton(std::function<void()> action, std::function<void()> minimize,
                         std::function<void()> quit, QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    PillButton::Look main = stripLook();
    main.font = textFont(11.5, QFont::DemiBold);
    main.symbol = QStringLiteral("lightbulb.fill");
    main.padH = 11;
    main.padV = 6;
    m_light = stripButton(QStringLiteral("Zapal światło"), main,
                          QStringLiteral("Wróć do zwykłego trybu książeczki"), std::move(action), this);

    // Shared look of the two round buttons; its 24 × 24 frame matches the fixed sizes set below.
    auto round = [](const QString& symbol) {
        PillButton::Look look = stripLook();
        look.font = textFont(10, QFont::Bold);
        look.shape = PillButton::Shape::circle;
        look.symbol = symbol;
        look.symbolSize = 10 * 1.25;
        look.frame = QSizeF(24, 24);
        return look;
    };
    m_minimize = stripButton(QString(), round(QStringLiteral("minus")),
                             QStringLiteral("Schowaj smugę (wraca po kliknięciu ikony w zasobniku)"),
                             std::move(minimize), this);
    m_quit = stripButton(QString(), round(QStringLiteral("xmark")), QStringLiteral("Zakończ Orvolane"),
                         std::move(quit), this);
    m_minimize->setFixedSize(24, 24);
    m_quit->setFixedSize(24, 24);

    // Equal stretches at both ends keep the three buttons centred when the strip is wider than
    // they need.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addStretch(1);
    row->addWidget(m_light, 0, Qt::AlignVCenter);
    row->addWidget(m_minimize, 0, Qt::AlignVCenter);
    row->addWidget(m_quit, 0, Qt::AlignVCenter);
    row->addStretch(1);
    resize(size);
}
