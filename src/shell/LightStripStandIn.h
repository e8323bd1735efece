#pragma once

#include <QWidget>
#include <functional>

// Waits for the scenes subsystem, whose light strip it stands in for: the
// ghost form's three buttons in a 214 × 34 row, 5 points apart, with their
// tooltips and actions, and no drawing of its own.
class LightStripStandIn : public QWidget {
    Q_OBJECT
public:
    LightStripStandIn(std::function<void()> action, std::function<void()> minimize,
                      std::function<void()> quit, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {214, 34}; }
};
