#pragma once

#include "guidance/DevaBubbleController.h"

#include <QRectF>
#include <QString>
#include <vector>

// Where the deva conditions' bubble goes beside the companion, for eight
// companion positions on a simulated 1512 × 920 screen: one line per
// position, one picture of them all.
namespace BubbleSelfTest {

inline const QRectF visibleFrame{0, 25, 1512, 920};
inline constexpr QSizeF companionSize{182, 238};

struct Case {
    QString name;
    QPointF origin;
};
const std::vector<Case>& cases();

// A placement is good when the bubble lies inside the screen (its edges
// included) and covers less than a quarter of the companion's body: the
// visible part of the companion inset by 40, none when that is under 80
// points wide or high.
struct Verdict {
    bool inside = false;
    double cover = 0;
    bool good() const { return inside && cover < 0.25; }
};
Verdict judge(const QRectF& anchor, const QRectF& bubble, const QRectF& visible = visibleFrame);

// "bubble OK  środek: bottom (x, y, w, h) zasłania 12%"
QString line(const QString& name, const DevaBubbleController::Placement& placement, const Verdict& verdict);

// Prints the lines, writes the picture to path (a failure is silent and
// changes nothing), and gives 1 when a placement is bad.
int run(const QString& path);

} // namespace BubbleSelfTest
