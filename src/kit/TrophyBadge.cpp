#include "kit/TrophyBadge.h"

#include "kit/Palette.h"
#include "platform/Symbols.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>

TrophyBadge::TrophyBadge(qreal size, QWidget* parent)
    : QWidget(parent)
    , m_size(size) {
    const int side = int(std::ceil(size + 10));
    setFixedSize(side, side);
}

void TrophyBadge::paint(QPainter& p, const QPointF& centre, qreal size) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    // A soft gold halo that fades out by the edge of its size + 10 circle, so
    // that it never needs room beyond the badge's own frame.
    const qreal glow = (size + 10) / 2;
    QRadialGradient halo(centre, glow);
    const QColor gold = Color::winGold();
    const qreal inner = size / 2 / glow;
    halo.setColorAt(0, Color::withOpacity(gold, 0.28));
    halo.setColorAt(inner, Color::withOpacity(gold, 0.26));
    halo.setColorAt(inner + (1 - inner) * 0.45, Color::withOpacity(gold, 0.13));
    halo.setColorAt(1, Color::withOpacity(gold, 0));
    p.setBrush(halo);
    p.drawEllipse(centre, glow, glow);

    const QRectF disc(centre.x() - size / 2, centre.y() - size / 2, size, size);
    QLinearGradient fill(disc.topLeft(), disc.bottomLeft());
    fill.setColorAt(0, Color::hex(0xFFE08A));
    fill.setColorAt(1, Color::hex(0xF5A623));
    p.setBrush(fill);
    p.drawEllipse(disc);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Color::white(0.6), 1.5));
    p.drawEllipse(disc.adjusted(0.75, 0.75, -0.75, -0.75));

    // Material glyphs sit a little smaller than text of the same size.
    const qreal glyph = 0.44 * size * 1.2;
    Symbols::draw(p, QRectF(centre.x() - glyph / 2, centre.y() - glyph / 2, glyph, glyph),
                  QStringLiteral("trophy.fill"), Color::hex(0x7A4B00), glyph);
    p.restore();
}

void TrophyBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()).center(), m_size);
}
