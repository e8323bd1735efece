#include "selftest/RenderModes.h"

#include "companion/Aura.h"
#include "companion/IconViews.h"
#include "companion/MascotCanvas.h"
#include "selftest/RenderStep.h"

namespace {

// One cell of the companions sheet: what the companion window shows for a
// state with reduced motion, the figure or the aura orb in its 182 × 238
// panel, with the form button 5 points down from the top. Reduced motion
// keeps every part still, so the cell uses no clock.
std::unique_ptr<QWidget> companionCell(bool showsAura) {
    const QSize panel(182, 238);
    auto cell = std::make_unique<QWidget>();
    cell->setFixedSize(panel);

    if (showsAura) {
        const QSize frame(116, 149);
        auto* orb = new AuraCanvas(35, true, 0, 4, cell.get());
        orb->setGeometry(QRect(
            QPoint((panel.width() - frame.width()) / 2, (panel.height() - frame.height()) / 2 + 20), frame));
    } else {
        auto* figure = new MascotCanvas(0, false, true, false, SceneAct::none(), cell.get());
        figure->setGeometry(QRect(QPoint(0, 0), panel));
    }

    // The button pictures the form it switches to.
    const QSize button(46, 46), picture(34, 36);
    auto* frame = new QWidget(cell.get());
    frame->setGeometry(QRect(QPoint((panel.width() - button.width()) / 2, 5), button));
    QWidget* face = showsAura ? static_cast<QWidget*>(new ClosedBookThumbnail(0, frame))
                              : static_cast<QWidget*>(new AuraCanvas(10.5, true, 0, 1, frame));
    face->setGeometry(QRect(
        QPoint((button.width() - picture.width()) / 2, (button.height() - picture.height()) / 2), picture));
    return cell;
}

} // namespace

namespace RenderModes {

int renderIcon(const QString& path) {
    AppIconView icon;
    icon.setFixedSize(1024, 1024);
    return Render::toPng(icon, 1, path);
}

int renderStrip(const QString& path, const QList<double>& times) {
    MascotStripView strip(times);
    strip.resize(strip.sizeHint());
    return Render::toPng(strip, 1, path);
}

int renderCompanions(const QString& path) {
    std::vector<std::unique_ptr<QWidget>> cells;
    for (const bool showsAura : {false, true})
        cells.push_back(companionCell(showsAura));
    auto sheet = Render::sheet(std::move(cells), {18, 0, Qt::AlignVCenter});
    return Render::toPng(*sheet, 2, path);
}

} // namespace RenderModes
