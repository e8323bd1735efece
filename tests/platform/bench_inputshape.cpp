#include "platform/X11Desktop.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>

// What following a panel's painting costs for each frame of the companion:
// the painted cells of a 182 × 238 frame, beside the cost of filling such a
// frame with a few antialiased shapes, as the figure's frame does.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QImage frame(182, 238, QImage::Format_ARGB32_Premultiplied);
    const int rounds = 2000;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i) {
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(30, 80, 60));
        p.drawRoundedRect(QRectF(45, 60 + (i % 8), 90, 120), 10, 10);
        p.drawEllipse(QRectF(70, 190, 40, 14));
        p.drawRect(QRectF(20 + (i % 5), 150, 24, 18));
    }
    const double paint = timer.nsecsElapsed() / 1e3 / rounds;
    std::size_t cells = 0;
    timer.restart();
    for (int i = 0; i < rounds; ++i)
        cells += paintedCells(frame, 4).size();
    const double follow = timer.nsecsElapsed() / 1e3 / rounds;
    // A panel looks again only where a frame repainted: the shapes' box.
    PaintedCellGrid grid;
    grid.update(frame, 4, frame.rect());
    timer.restart();
    for (int i = 0; i < rounds; ++i) {
        grid.update(frame, 4, QRect(19, 59, 118, 146));
        cells += grid.rects().size();
    }
    const double partial = timer.nsecsElapsed() / 1e3 / rounds;
    std::printf("shapes painted: %.1f us a frame; painted cells: %.1f us a frame (%zu rects); ratio %.2f\n"
                "cells of the repainted area only: %.1f us a frame; ratio %.2f\n",
                paint, follow, cells / rounds / 2, follow / paint, partial, partial / paint);
    return 0;
}
