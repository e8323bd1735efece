#include "selftest/RenderModes.h"

#include "companion/IconViews.h"
#include "companion/MascotLiveView.h"
#include "companion/MascotState.h"
#include "guidance/DevaQuestion.h"
#include "guidance/InspirationView.h"
#include "guidance/WhatsUpView.h"
#include "scenes/Storyboards.h"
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

int renderScene(const QString& path) {
    SceneStripView strip;
    return Render::toPng(strip, 1, path);
}

int renderOpening(const QString& path) {
    OpeningStripView strip;
    return Render::toPng(strip, 1, path);
}

int renderCompanions(const QString& path) {
    std::vector<std::unique_ptr<QWidget>> cells;
    for (const bool showsAura : {false, true})
        cells.push_back(companionCell(showsAura));
    auto sheet = Render::sheet(std::move(cells), {18, 0, Qt::AlignVCenter});
    return Render::toPng(*sheet, 2, path);
}

int renderWhatsUp(const QString& path) {
    std::vector<std::unique_ptr<QWidget>> cells;
    cells.push_back(std::make_unique<DevaQuestionView>(false, [](bool) {}));
    WhatsUpFields fields;
    fields.choose = [](DevaOption) {};
    fields.close = [] {};
    auto panel = std::make_unique<WhatsUpView>(std::move(fields));
    panel->resize(Render::tileSize);
    cells.push_back(Render::onWaveUnclipped(std::move(panel)));
    auto sheet = Render::sheet(std::move(cells), {12, 16, Qt::AlignTop});
    return Render::toPng(*sheet, 1, path);
}

int renderInspiration(const QString& path) {
    const auto pager = [](int index) {
        auto view = std::make_unique<InspirationView>(
            std::function<void()>(), [] {}, index);
        view->resize(Render::tileSize);
        return Render::onWave(std::move(view));
    };
    std::vector<std::unique_ptr<QWidget>> cells;
    cells.push_back(pager(0));
    // Waits for the solo subsystem: the task-type choice and the solo setup
    // (over the solo model with boredom chosen, a new motivation library and
    // empty records) stand here on their bare wave tiles.
    cells.push_back(Render::onWave(nullptr));
    cells.push_back(Render::onWave(nullptr));
    cells.push_back(pager(6));
    auto sheet = Render::sheet(std::move(cells));
    return Render::toPng(*sheet, 1, path);
}

} // namespace RenderModes
