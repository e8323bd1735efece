/*
 * Turns symbol names into glyphs of an icon font and paints them as text. A name is looked up by
 * binary search in a table sorted on first use, and its code point becomes a one-character string
 * that draw() centres in a rectangle; icon() does the same onto a transparent pixmap. The font is
 * loaded once, when font() or fontAvailable() first needs it, and its family name is shared
 * through g_family.
 */
#include "platform/Symbols.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <mutex>

namespace Symbols {

namespace {

const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf",
};

// Written only inside loadFont()'s one-time call; stays empty when no font file could be loaded.
QString g_family;

void loadFont() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char* file : kFontFiles) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            if (id >= 0) {
                const QStringList families = QFontDatabase::applicationFontFamilies(id);
                if (!families.isEmpty()) {
                    g_family = families.first();
                    return;
                }
            }
        }
    });
}

} // namespace

const std::vector<Entry>& table() {
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> e = {
#include "platform/SymbolTable.inc"
        };
        // find() searches with the same qstrcmp order; another order here would make it miss
        // names.
        std::sort(e.begin(), e.end(),
                  [](const Entry& a, const Entry& b) { return qstrcmp(a.name, b.name) < 0; });
        return e;
    }();
    return entries;
}

static const Entry* find(const QString& name) {
    // Characters outside Latin-1 do not survive this conversion.
    const QByteArray key = name.toLatin1();
    const auto& t = table();
    auto it = std::lower_bound(t.begin(), t.end(), key, [](const Entry& e, const QByteArray& k) {
        return qstrcmp(e.name, k.constData()) < 0;
    });
    // lower_bound gives the first entry not less than the key, which may be a different name, so
    // equality is checked too.
    if (it != t.end() && key == it->name)
        return &*it;
    return nullptr;
}

bool known(const QString& name) {
    return find(name) != nullptr;
}

QString glyph(const QString& name) {
    const Entry* e = find(name);
    if (!e)
        return {};
    const char32_t cp = e->codepoint;
    return QString::fromUcs4(&cp, 1);
}

bool fontAvailable() {
    loadFont();
    return !g_family.isEmpty();
}

QFont font(qreal pixelSize) {
    loadFont();
    // Without a loaded file the family is asked for by name, which still works if the system has
    // it installed.
    QFont f(g_family.isEmpty() ? QStringLiteral("Material Icons") : g_family);
    // Qt rejects pixel sizes of 0 or less: 0.4 rounds to 0 and is raised to 1.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

void draw(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color, qreal pixelSize) {
    const QString g = glyph(name);
    if (g.isEmpty())
        return;
    painter.save();
    painter.setFont(font(pixelSize));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, g);
    painter.restore();
}

QIcon icon(const QString& name, const QColor& color, int pixelSize) {
    const qreal dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // The pixmap is in device pixels, the drawing in logical ones: size 16 at a ratio of 2 gives
    // 32 by 32 pixels, still painted as 16 by 16.
    QPixmap pm(QSize(pixelSize, pixelSize) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    {
        // The painter must end before the pixmap is copied into the icon, hence the block. An
        // unknown name leaves it fully transparent.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        draw(p, QRectF(0, 0, pixelSize, pixelSize), name, color, pixelSize);
    }
    return QIcon(pm);
}

} // namespace Symbols
