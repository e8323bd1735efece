#pragma once

#include "kit/WaveStyle.h"

#include <QColor>
#include <QLabel>
#include <QString>
#include <functional>

class QHBoxLayout;

// Pieces the writing screens share.
namespace WritingWidgets {

// The fixed colours of the writing screens.
QColor success();  // 0xB9F3D0
QColor warning();  // 0xFFE3B0
QColor noRecord(); // 0xFFE4B0
QColor streak();   // 0xFFB86B

// A plain-text label that wraps.
QLabel* wrapping(QLabel* label);
// A lone symbol glyph.
QLabel* glyph(const QString& symbol, qreal points, const QColor& color, QWidget* parent = nullptr);
// The small bold, widely spaced title of a screen's top row.
SymbolLabel* headerTitle(const QString& symbol, const QString& text);
// The round "xmark" button.
PillButton* closeButton(std::function<void()> action);
// A capsule with a symbol and a text: cream with dark ink, unless other colours are given.
PillButton* capsule(const QString& text, const QString& symbol, std::function<void()> action, qreal size = 13,
                    QColor fill = QColor(), QColor ink = QColor());
// Disabled controls are drawn at half opacity.
void setDimmed(QWidget* widget, bool dimmed);
// An empty row for chips, without margins.
QHBoxLayout* chipRow(int spacing = 6);

} // namespace WritingWidgets
