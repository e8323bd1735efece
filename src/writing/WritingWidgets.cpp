#include "writing/WritingWidgets.h"

#include "kit/Palette.h"
#include "platform/Symbols.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>

using WaveStyle::textFont;

namespace WritingWidgets {

QColor success() {
    return Color::hex(0xB9F3D0);
}
QColor warning() {
    return Color::hex(0xFFE3B0);
}
QColor noRecord() {
    return Color::hex(0xFFE4B0);
}
QColor streak() {
    return Color::hex(0xFFB86B);
}

QLabel* wrapping(QLabel* label) {
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

QLabel* glyph(const QString& symbol, qreal points, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(Symbols::font(points * 1.2));
    l->setText(Symbols::glyph(symbol));
    WaveStyle::setTextColor(l, color);
    return l;
}

SymbolLabel* headerTitle(const QString& symbol, const QString& text) {
    return new SymbolLabel(symbol, text, textFont(11, QFont::Bold, WaveStyle::Design::sans, 1.2),
                           Color::devaCream());
}

PillButton* closeButton(std::function<void()> action) {
    auto* b = new PillButton(QString(), PillButton::circleLook(QStringLiteral("xmark"), 12));
    b->setObjectName(QStringLiteral("close"));
    b->setToolTip(QStringLiteral("Zamknij"));
    b->setAction(std::move(action));
    return b;
}

PillButton* capsule(const QString& text, const QString& symbol, std::function<void()> action, qreal size,
                    QColor fill, QColor ink) {
    PillButton::Look look =
        PillButton::capsuleLook(textFont(size, QFont::Bold), ink.isValid() ? ink : Color::oceanInk(),
                                fill.isValid() ? fill : Color::devaCream(), 16, 9);
    look.symbol = symbol;
    auto* b = new PillButton(text, look);
    b->setAction(std::move(action));
    return b;
}

void setDimmed(QWidget* widget, bool dimmed) {
    widget->setEnabled(!dimmed);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!dimmed) {
        if (effect)
            widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(0.5);
}

PillButton* pill(const QString& text, bool filled, std::function<void()> action) {
    PillButton::Look look = PillButton::capsuleLook(textFont(14, QFont::DemiBold),
                                                    filled ? Color::oceanInk() : Color::devaCream(),
                                                    filled ? Color::devaCream() : Color::clear(), 18, 10);
    if (!filled)
        look.stroke = Color::withOpacity(Color::devaCream(), 0.7);
    auto* b = new PillButton(text, look);
    b->setAction(std::move(action));
    return b;
}

QPlainTextEdit* paperEditor(const QString& objectName, const QString& placeholder) {
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(objectName);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setFont(textFont(16, QFont::Normal, WaveStyle::Design::serif));
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Color::oceanInk());
    pal.setColor(QPalette::PlaceholderText, Color::withOpacity(Color::oceanInk(), 0.4));
    pal.setColor(QPalette::Highlight, Color::withOpacity(Color::oceanInk(), 0.25));
    pal.setColor(QPalette::HighlightedText, Color::oceanInk());
    edit->setPalette(pal);
    edit->viewport()->setAutoFillBackground(false);
    edit->setPlaceholderText(placeholder);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    WaveStyle::quietScrollBar(edit->verticalScrollBar());
    return edit;
}

Tint::Tint(qreal radius, double opacity, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_opacity(opacity) {}

void Tint::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(WaveStyle::continuousRect(QRectF(rect()), m_radius), Color::white(m_opacity));
}

QHBoxLayout* chipRow(int spacing) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace WritingWidgets
