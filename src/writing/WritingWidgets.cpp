/*
 * Builds the shared pieces of the writing screens in one style. The widgets and rows come back
 * without a parent, so the caller must place them in a layout to give them an owner. wrapping()
 * differs: it changes the label it is given and returns the same one, so calls can be nested.
 */
#include "writing/WritingWidgets.h"

#include "kit/GuardedNav.h"
#include "kit/Palette.h"
#include "kit/WaveBlocks.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScrollBar>

using WaveStyle::textFont;

namespace WritingWidgets {

QColor streak() {
    return Color::hex(0xFFB86B);
}

// The Minimum policy makes the hinted height the least allowed, so a tight column does not squeeze
// the wrapped lines.
QLabel* wrapping(QLabel* label) {
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

SymbolLabel* headerTitle(const QString& symbol, const QString& text) {
    return new SymbolLabel(symbol, text, textFont(11, QFont::Bold, WaveStyle::Design::sans, 1.2),
                           Color::devaCream());
}

QHBoxLayout* setupHeader(std::function<void()> back, const QString& symbol, const QString& title,
                         std::function<void()> close, const QList<QWidget*>& beforeExpand) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new BackButton(std::move(back)), 0, Qt::AlignVCenter);
    row->addWidget(headerTitle(symbol, title), 0, Qt::AlignVCenter);
    // The stretch holds back button and title on the left and pushes the caller's widgets, expand
    // and close to the right.
    row->addStretch(1);
    for (QWidget* w : beforeExpand)
        row->addWidget(w, 0, Qt::AlignVCenter);
    row->addWidget(new ExpandButton, 0, Qt::AlignVCenter);
    row->addWidget(waveCloseButton(std::move(close)), 0, Qt::AlignVCenter);
    return row;
}

PillButton* capsule(const QString& text, const QString& symbol, std::function<void()> action, qreal size,
                    QColor fill, QColor ink) {
    // An invalid colour, which is what QColor() gives, stands for the default: dark ink on a cream
    // fill.
    PillButton::Look look =
        PillButton::capsuleLook(textFont(size, QFont::Bold), ink.isValid() ? ink : Color::oceanInk(),
                                fill.isValid() ? fill : Color::devaCream(), 16, 9);
    look.symbol = symbol;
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
    // Base and viewport both stay unpainted, so whatever lies behind the editor shows through as
    // its paper.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Color::oceanInk());
    pal.setColor(QPalette::PlaceholderText, Color::withOpacity(Color::oceanInk(), 0.4));
    pal.setColor(QPalette::Highlight, Color::withOpacity(Color::oceanInk(), 0.25));
    // The highlight is translucent, so selected text keeps the normal ink to stay readable.
    pal.setColor(QPalette::HighlightedText, Color::oceanInk());
    edit->setPalette(pal);
    edit->viewport()->setAutoFillBackground(false);
    edit->setPlaceholderText(placeholder);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    WaveStyle::quietScrollBar(edit->verticalScrollBar());
    return edit;
}

QHBoxLayout* chipRow(int spacing) {
    auto* row = new QHBoxLayout;
    // Zero margins keep the chips flush with the other blocks of the column.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace WritingWidgets
