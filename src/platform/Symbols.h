#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <vector>

class QPainter;
class QRectF;

// Symbol names as the screens use them ("book.closed.fill"), drawn with a
// glyph of the Material Icons font.
namespace Symbols {

struct Entry {
    const char* name;     // the symbol name the screens use
    const char* material; // the Material Icons ligature that stands in for it
    char32_t codepoint;   // that ligature's glyph
};

// Every known symbol, sorted by name.
const std::vector<Entry>& table();

// The glyph text for a symbol name; empty for an unknown name.
QString glyph(const QString& name);
bool known(const QString& name);

// The icon font at a pixel size; loaded once on first use.
QFont font(qreal pixelSize);
bool fontAvailable();

// Draws the symbol centred in rect, tinted like text.
void draw(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color, qreal pixelSize);

// A tinted icon for buttons and menus.
QIcon icon(const QString& name, const QColor& color, int pixelSize = 16);

} // namespace Symbols
