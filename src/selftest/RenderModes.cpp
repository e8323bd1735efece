#include "selftest/RenderModes.h"

#include "companion/IconViews.h"
#include "companion/MascotLiveView.h"
#include "companion/MascotState.h"
#include "selftest/RenderStep.h"

namespace {

// One cell of the companions sheet: the companion's content for a state with
// reduced motion, the figure or the aura orb in its 182 × 238 panel, with the
// form button 5 points down from the top.
std::unique_ptr<QWidget> companionCell(bool showsAura) {
    const QSize panel(182, 238);
    auto cell = std::make_unique<QWidget>();
    cell->setFixedSize(panel);
    // Both pictures are still: the figure at rest, the aura and the button frozen.
    auto* state = new MascotState(cell.get());
    state->setReduceMotion(true);
    state->setShowsAura(showsAura);

    auto* live = new MascotLiveView(*state, cell.get());
    live->setGeometry(QRect(QPoint(0, 0), panel));
    auto* switcher = new CompanionFormSwitcher(
        *state, [] {}, cell.get());
    switcher->setGeometry(QRect(QPoint((panel.width() - 46) / 2, 5), QSize(46, 46)));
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
