/*
 * Paints two pictures of the figure, an icon card and a captioned sheet of frames, leaving the
 * figure itself to MascotCanvas::paint(). For the sheet, the constructor measures the caption font
 * first, because sizeHint(), frameRect() and captionRect() build their row height from it.
 * Painting uses those same rectangles, so the widget's size and its contents agree.
 */
#include "companion/IconViews.h"

#include "companion/MascotCanvas.h"
#include "companion/MascotDrawing.h"
#include "kit/Palette.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <numbers>

namespace {

constexpr int margin = 8;
constexpr int spacing = 6;
constexpr int captionGap = 2;

} // namespace

AppIconView::AppIconView(QWidget* parent)
    : QWidget(parent) {
    // Never shown in a window; only rendered, with nothing behind the card.
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(1024, 1024);
}

void AppIconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF card(100, 100, 824, 824);
    const QPainterPath shape = continuousRoundedRect(card, 185);
    QLinearGradient paper(card.topLeft(), card.bottomLeft());
    paper.setColorAt(0, Color::hex(0xFBF4E4));
    paper.setColorAt(1, Color::hex(0xE8D9BA));
    p.fillPath(shape, paper);

    p.save();
    // The waves run the card's full width, from x = 100 to 100 + 10.3 * 80 = 924, so the clip
    // trims them to its shape.
    p.setClipPath(shape);
    QPointF line[81];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j <= 80; ++j)
            line[j] = {100 + 10.3 * j,
                       760 + 26.0 * i + 16 * std::sin(0.8 * i + 2.2 * std::numbers::pi * j / 80)};
        // Each lower wave is fainter: 0.42, 0.33, 0.24, then 0.15.
        QPen pen(Color::withOpacity(Color::devaGreen(), 0.42 - 0.09 * i), 9, Qt::SolidLine, Qt::RoundCap,
                 Qt::MiterJoin);
        pen.setMiterLimit(10);
        p.setPen(pen);
        p.drawPolyline(line, 81);
    }
    // Drops the clip before the figure is drawn.
    p.restore();

    // Centred across, and 20 units above the middle: the origin lands at (232, 132).
    p.translate((1024 - 560) / 2, (1024 - 720) / 2 - 20);
    MascotCanvas::paint(p, QSizeF(560, 720), 0, false, false, false, SceneAct::none());
}

MascotStripView::MascotStripView(QList<double> times, QWidget* parent)
    : QWidget(parent)
    , m_times(std::move(times))
    , m_captionFont(QStringLiteral("DejaVu Sans Mono")) {
    m_captionFont.setPixelSize(11);
    // Must come before resize(), since sizeHint() reads it.
    m_captionHeight = QFontMetrics(m_captionFont).height();
    resize(sizeHint());
}

QSize MascotStripView::sizeHint() const {
    const int n = int(m_times.size());
    // Rounds up: 10 frames give (10 + 7) / 8 = 2 rows. With no frames, rows and columns are 0 and
    // the size is just the margins, 16 x 16.
    const int rows = (n + perRow - 1) / perRow;
    const int columns = std::min(n, perRow);
    const int width = columns * frameSize.width() + std::max(0, columns - 1) * spacing;
    const int rowHeight = frameSize.height() + captionGap + m_captionHeight;
    const int height = rows * rowHeight + std::max(0, rows - 1) * spacing;
    return {width + 2 * margin, height + 2 * margin};
}

QString MascotStripView::caption(double t) {
    return QString::asprintf("t=%.2f", t);
}

QRect MascotStripView::frameRect(int i) const {
    const int rowHeight = frameSize.height() + captionGap + m_captionHeight;
    // Frame 9 is in column 1 of row 1, so its left edge is 8 + 178 = 186.
    return {margin + (i % perRow) * (frameSize.width() + spacing),
            margin + (i / perRow) * (rowHeight + spacing), frameSize.width(), frameSize.height()};
}

QRect MascotStripView::captionRect(int i) const {
    const QRect f = frameRect(i);
    // QRect::bottom() is top + height - 1, hence the 1 added to reach the first row below the
    // frame.
    return {f.left(), f.bottom() + 1 + captionGap, f.width(), m_captionHeight};
}

void MascotStripView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setFont(m_captionFont);
    for (int i = 0; i < m_times.size(); ++i) {
        const double t = m_times[i];
        const QRect f = frameRect(i);
        p.fillRect(f, Color::hex(0xEFE6D2));
        p.save();
        p.translate(f.topLeft());
        // The frame has exactly the roomy box's size, so the figure is drawn at scale 1.
        MascotCanvas::paint(p, f.size(), t, false, true, true, SceneAct::none());
        // The caption's rectangle is in widget coordinates, so the frame's shift has to go first.
        p.restore();
        p.setPen(Qt::black);
        p.drawText(captionRect(i), Qt::AlignCenter, caption(t));
    }
}
