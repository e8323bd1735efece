#pragma once

#include "kit/WaveStyle.h"

#include <QColor>
#include <QLabel>
#include <QString>
#include <functional>

class QHBoxLayout;

// Pieces the writing screens share.
class QPlainTextEdit;

namespace WritingWidgets {

// The fixed colours of the writing screens.
QColor streak(); // 0xFFB86B

// A plain-text label that wraps.
QLabel* wrapping(QLabel* label);
// The small bold, widely spaced title of a screen's top row.
SymbolLabel* headerTitle(const QString& symbol, const QString& text);
// A setup screen's top row: back, the title, a flexible space, whatever the
// screen puts there, expand and close.
QHBoxLayout* setupHeader(std::function<void()> back, const QString& symbol, const QString& title,
                         std::function<void()> close, const QList<QWidget*>& beforeExpand = {});
// A capsule with a symbol and a text: cream with dark ink, unless other colours are given.
PillButton* capsule(const QString& text, const QString& symbol, std::function<void()> action, qreal size = 13,
                    QColor fill = QColor(), QColor ink = QColor());
// An empty row for chips, without margins.
QHBoxLayout* chipRow(int spacing = 6);

// A borderless serif editor in ocean ink on the transparent paper under it;
// lines wrap at its width, so it only ever scrolls down.
QPlainTextEdit* paperEditor(const QString& objectName, const QString& placeholder);

} // namespace WritingWidgets
