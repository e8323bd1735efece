#pragma once

#include <QRectF>
#include <functional>

class QPainter;

// Draws a picture whose parts overlap at one opacity: into a layer in the
// painter's device pixels, blended at alpha. bounds: everything the
// drawing touches, in the painter's current coordinates. At full opacity
// it draws straight through, and at none not at all.
void drawFaded(QPainter& painter, double alpha, const QRectF& bounds,
               const std::function<void(QPainter&)>& draw);
