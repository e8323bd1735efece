#pragma once

#include "kit/Palette.h"
#include "kit/WaveStyle.h"

#include <QLabel>

// What the guidance screens' texts share.
namespace GuidanceStyle {

inline QColor cream(double opacity = 1) {
    return Color::withOpacity(Color::devaCream(), opacity);
}

// A word-wrapped plain-text label that tests and the screen find by name.
inline QLabel* named(const QString& text, const QFont& font, const QColor& color, const char* name) {
    QLabel* l = WaveStyle::wrappingLabel(text, font, color);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace GuidanceStyle
