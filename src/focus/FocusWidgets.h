#pragma once

#include "kit/WaveStyle.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <functional>

class QBoxLayout;
class QScrollArea;

// Small pieces the focus timer's steps share.
namespace FocusWidgets {

// A plain-text label; task names and engine texts are never read as markup.
QLabel* text(const QString& text, const QFont& font, const QColor& color, bool wrap = false,
             QWidget* parent = nullptr);
// The spaced small heading ("TWOJE ZADANIA", "OSTATNIE PRÓBY").
QLabel* heading(const QString& text, double opacity, QWidget* parent = nullptr);

double opacityOf(const QWidget* widget);

// The result's capsule buttons: filled cream, or outlined in cream.
PillButton* pill(const QString& title, bool filled, std::function<void()> action, QWidget* parent = nullptr);

// A quiet vertical scroll bar over the wave.
void styleScrollBar(QScrollArea* area);

// A column or row without margins.
QBoxLayout* column(QWidget* owner, int spacing);
QBoxLayout* row(QWidget* owner, int spacing);

} // namespace FocusWidgets
