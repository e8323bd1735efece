/*
 * Supplies the look shared by painted widgets: fonts sized in whole pixels, outline paths, wrapped
 * text, coloured labels and opacity effects, and the buttons and symbol labels built from them. A
 * PillButton keeps its whole appearance in one Look; sizeHint measures the content from it and
 * paintEvent lays out the same content again, so a change to padding, gap or glyph size in one
 * must be matched in the other. Clicks reach the stored action through PlainButton, while drawing
 * is left to the subclass.
 */
#include "kit/WaveStyle.h"

#include "kit/Palette.h"
#include "platform/Symbols.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <cmath>

namespace WaveStyle {

QFont textFont(qreal size, QFont::Weight weight, Design design, qreal letterSpacing) {
    QFont f;
    switch (design) {
    case Design::serif:
        f.setFamilies({QStringLiteral("Noto Serif")});
        break;
    case Design::monoDigits: // Noto Sans digits are tabular already; its colon and comma stay narrow
    case Design::sans:
    case Design::rounded:
        f.setFamilies({QStringLiteral("Noto Sans")});
        break;
    }
    // Qt refuses a pixel size of zero or less, hence the floor of 1. Halves round away from zero:
    // 13.5 becomes 14, and 0.3 rounds to 0 and is raised to 1.
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setWeight(weight);
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QPainterPath continuousRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    const qreal half = std::min(rect.width(), rect.height()) / 2;
    const qreal r = std::clamp(radius, 0.0, half);
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    // The curve starts up to 1.28 r before the corner; where the side is too
    // short for that it falls back towards a circular arc.
    const qreal e = std::min(1.28 * r, half);
    // Runs from 1 with full room to 0 when the radius takes up half the short side, and c moves
    // from 0.372 r to the circular arc's 0.4477 r with it. In a 100 × 40 rectangle, r = 10 gives e
    // = 12.8, smooth = 1 and c = 3.72; r = 18 gives e = 20, smooth ≈ 0.40 and c ≈ 7.5; r = 20
    // gives e = 20, smooth = 0 and c ≈ 8.95, a plain round end.
    const qreal smooth = (e - r) / (0.28 * r);
    const qreal c = r * (0.4477 - smooth * (0.4477 - 0.372));
    const qreal x = rect.left(), y = rect.top(), rx = rect.right(), by = rect.bottom();
    path.moveTo(x + e, y);
    path.lineTo(rx - e, y);
    path.cubicTo(rx - c, y, rx, y + c, rx, y + e);
    path.lineTo(rx, by - e);
    path.cubicTo(rx, by - c, rx - c, by, rx - e, by);
    path.lineTo(x + e, by);
    path.cubicTo(x + c, by, x, by - c, x, by - e);
    path.lineTo(x, y + e);
    path.cubicTo(x, y + c, x + c, y, x + e, y);
    path.closeSubpath();
    return path;
}

// Half the shorter side as the radius makes the short ends semicircles; a square becomes a circle.
QPainterPath capsule(const QRectF& rect) {
    QPainterPath path;
    const qreal r = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, r, r);
    return path;
}

// Needs a font sized in pixels, as textFont makes it: pixelSize() is -1 for a font sized in
// points, which would turn the line height negative.
qreal wrappedText(QPainter* painter, const QFont& font, const QPointF& at, qreal width, const QString& text) {
    QString lines = text;
    // QTextLayout breaks lines at the Unicode line separator, not at a newline character.
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(lines, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const qreal lineHeight = 1.2 * font.pixelSize();
    // Centres the font's own height in the 1.2 em line. It is negative for a taller font: at 20 px
    // with a height of 27 the line is 24 and the text moves up by 1.5, so the spacing stays even
    // without clipping.
    const qreal ascentShift = (lineHeight - QFontMetricsF(font).height()) / 2;
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y + ascentShift));
        y += lineHeight;
    }
    layout.endLayout();
    if (painter)
        layout.draw(painter, at);
    return y;
}

// The width is held at 1 or more so that a widget not yet laid out still gets a usable rectangle,
// and the height of 1e6 stands for no limit. The result follows the font's own line spacing, so it
// does not predict the height wrappedText will use.
qreal wrappedHeight(const QFont& font, const QString& text, qreal width) {
    return QFontMetricsF(font)
        .boundingRect(QRectF(0, 0, std::max<qreal>(1, width), 1e6), Qt::TextWordWrap, text)
        .height();
}

// Labels, text views and buttons read their text colour from different palette roles, so all three
// are set.
void setTextColor(QWidget* widget, const QColor& color) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    pal.setColor(QPalette::ButtonText, color);
    widget->setPalette(pal);
}

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(parent);
    // Without this, QLabel guesses the format and would render text that looks like markup as rich
    // text.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(font);
    setTextColor(l, color);
    return l;
}

QLabel* glyph(const QString& symbol, qreal points, const QColor& color, QWidget* parent) {
    return label(Symbols::glyph(symbol), Symbols::font(points * 1.2), color, parent);
}

// An existing opacity effect is reused, so repeated calls during a fade only change its value. A
// widget has room for one graphics effect: going below 1 replaces an effect of another kind, while
// 1 or more leaves such an effect alone.
void setOpacity(QWidget* widget, qreal opacity) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (opacity >= 1) {
        // The widget owns its effect, and setting null deletes it; the widget then paints directly
        // again instead of through an offscreen image.
        if (effect)
            widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

void setEnabledLook(QWidget* widget, bool enabled, qreal disabledOpacity) {
    widget->setEnabled(enabled);
    setOpacity(widget, enabled ? 1 : disabledOpacity);
}

QLabel* wrappingLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    QLabel* l = label(text, font, color, parent);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

void quietScrollBar(QScrollBar* bar) {
    // The 8 px bar less a 1 px margin on each side leaves a 6 px handle, which the 3 px radius
    // rounds fully. Zero-height line controls remove the arrow buttons, and the minimum height
    // keeps the handle easy to grab in long content.
    bar->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(244, 235, 217, 0.35); border-radius: 3px;"
        " min-height: 30px; margin: 0 1px 0 1px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
}

} // namespace WaveStyle

PlainButton::PlainButton(std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , m_action(std::move(action)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // The action is looked up at each click, so setAction takes effect without a new connection,
    // and an empty action does nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A copy: the action may replace the screen, and this button with it.
        if (auto action = m_action)
            action();
    });
}

PillButton::PillButton(const QString& text, const Look& look, QWidget* parent)
    : PlainButton({}, parent)
    , m_look(look) {
    setText(text);
    setSizePolicy(look.stretch ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PillButton::setLook(const Look& look) {
    m_look = look;
    setSizePolicy(look.stretch ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The size hint depends on the look, so the layout has to ask for it again as well as the
    // button repaint.
    updateGeometry();
    update();
}

PillButton::Look PillButton::capsuleLook(const QFont& font, const QColor& text, const QColor& fill,
                                         qreal padH, qreal padV) {
    Look look;
    look.font = font;
    look.textColor = text;
    look.fill = fill;
    look.padH = padH;
    look.padV = padV;
    return look;
}

PillButton::Look PillButton::circleLook(const QString& symbol, qreal symbolPoints) {
    Look look;
    look.font = WaveStyle::textFont(symbolPoints, QFont::Bold);
    look.textColor = Color::devaCream();
    look.fill = Color::white(0.14);
    look.shape = Shape::circle;
    look.symbol = symbol;
    look.symbolSize = symbolPoints * 1.25;
    look.frame = QSizeF(28, 28);
    return look;
}

qreal PillButton::glyphSize() const {
    return m_look.symbolSize > 0 ? m_look.symbolSize : m_look.font.pixelSize() * 1.2;
}

QSize PillButton::sizeHint() const {
    // A frame counts only when both its sides are positive; the default QSizeF is invalid and
    // leaves the size to the content.
    if (!m_look.frame.isEmpty())
        return m_look.frame.toSize();
    const QFontMetricsF fm(m_look.font);
    qreal w = 0;
    qreal h = 0;
    if (!text().isEmpty()) {
        w += fm.horizontalAdvance(text());
        h = fm.height();
    }
    if (!m_look.symbol.isEmpty()) {
        w += glyphSize() + (text().isEmpty() ? 0 : m_look.gap);
        h = std::max(h, glyphSize());
    }
    // toSize() rounds to the nearest pixel and may cut off part of one, so a pixel of width is
    // added: a 40.4 wide text with padH 10 makes 60.4, rounds to 60 and ends at 61.
    return QSizeF(w + 2 * m_look.padH, h + 2 * m_look.padV).toSize() + QSize(1, 0);
}

QSize PillButton::minimumSizeHint() const {
    // Keeps a layout from squeezing the button below its content.
    return sizeHint();
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QRectF r = rect();
    if (!m_look.frame.isEmpty()) {
        // A fixed frame stays centred when the layout gives the button more room, and shrinks on a
        // side where the button is smaller.
        QSizeF f = m_look.frame.boundedTo(r.size());
        r = QRectF(r.center() - QPointF(f.width() / 2, f.height() / 2), f);
    }

    QPainterPath shape;
    switch (m_look.shape) {
    case Shape::capsule:
        shape = WaveStyle::capsule(r);
        break;
    case Shape::circle: {
        const qreal d = std::min(r.width(), r.height());
        shape.addEllipse(QRectF(r.center() - QPointF(d / 2, d / 2), QSizeF(d, d)));
        break;
    }
    case Shape::rounded:
        shape = WaveStyle::continuousRect(r, m_look.radius);
        break;
    }
    if (m_look.fillEnd.isValid()) {
        QLinearGradient g(r.left(), 0, r.right(), 0);
        g.setColorAt(0, m_look.fill);
        g.setColorAt(1, m_look.fillEnd);
        p.fillPath(shape, g);
    } else if (m_look.fill.alpha() > 0) {
        p.fillPath(shape, m_look.fill);
    }
    if (m_look.stroke.isValid() && m_look.stroke.alpha() > 0) {
        // A pen straddles its path, so the path moves in by half the stroke width; otherwise the
        // outer half would fall outside the shape and be clipped at the widget's edge.
        const qreal half = m_look.strokeWidth / 2;
        QPainterPath inner =
            m_look.shape == Shape::rounded
                ? WaveStyle::continuousRect(r.adjusted(half, half, -half, -half), m_look.radius)
                : WaveStyle::capsule(r.adjusted(half, half, -half, -half));
        p.setPen(QPen(m_look.stroke, m_look.strokeWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(inner);
    }

    const QFontMetricsF fm(m_look.font);
    const qreal textW = text().isEmpty() ? 0 : fm.horizontalAdvance(text());
    const qreal glyph = m_look.symbol.isEmpty() ? 0 : glyphSize();
    const qreal gap = (glyph > 0 && textW > 0) ? m_look.gap : 0;
    // Symbol, gap and text are centred as one group. With a glyph of 16, a gap of 6, a text of 40
    // and the centre at 50, left is 19: a leading symbol sits at 19 with the text at 41, a
    // trailing one puts the text at 19 and the symbol at 65.
    const qreal left = r.center().x() - (glyph + gap + textW) / 2;
    const qreal glyphX = m_look.symbolTrailing ? left + textW + gap : left;
    const qreal textX = m_look.symbolTrailing ? left : left + glyph + gap;
    if (glyph > 0)
        Symbols::draw(p, QRectF(glyphX, r.center().y() - glyph / 2, glyph, glyph), m_look.symbol,
                      m_look.textColor, glyph);
    if (textW > 0) {
        p.setFont(m_look.font);
        p.setPen(m_look.textColor);
        p.drawText(QRectF(textX, r.top(), textW + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

SymbolLabel::SymbolLabel(const QString& symbol, const QString& text, const QFont& font, const QColor& color,
                         QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_font(font) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    m_glyph = WaveStyle::label(Symbols::glyph(symbol), Symbols::font(font.pixelSize() * 1.3), color, this);
    m_text = WaveStyle::label(text, font, color, this);
    row->addWidget(m_glyph);
    // The text takes all spare width, so the symbol stays beside it at its own size.
    row->addWidget(m_text, 1);
}

QString SymbolLabel::text() const {
    return m_text->text();
}

void SymbolLabel::setText(const QString& text) {
    m_text->setText(text);
}

void SymbolLabel::setSymbol(const QString& symbol) {
    // The name is kept because the glyph label holds only the character it maps to.
    m_symbol = symbol;
    m_glyph->setText(Symbols::glyph(symbol));
}
