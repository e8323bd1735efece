#include "selftest/RenderModes.h"

#include "guidance/WhatsUpView.h"
#include "kit/DoneListView.h"
#include "kit/DoneLog.h"
#include "selftest/RenderStep.h"

#include <QCoreApplication>

#include <algorithm>

namespace RenderModes {

namespace {
constexpr int kShownRows = 12;
}

int renderSetup(const QString& path) {
    // The user's own wins, only read: nothing is cleaned, moved or created.
    DoneLog log(DoneLog::defaultURL(), JsonStoreFile::Access::ReadOnly);
    WhatsUpFields fields;
    fields.state = DevaState::boredom;
    fields.choose = [](DevaOption) {};
    fields.doneCount = int(log.entries().size());
    fields.wins = WinsSummary(log);
    fields.showDone = [] {};
    fields.close = [] {};
    auto panel = std::make_unique<WhatsUpView>(std::move(fields));
    panel->resize(Render::tileSize);
    // Not scrolling, the list is as tall as its rows: the tile shows its top.
    auto tile = std::make_unique<QWidget>();
    tile->resize(Render::tileSize);
    // Twelve rows reach past the tile's foot; more would only cost time.
    auto* list = new DoneListView(
        &log, [] {}, [] {}, false, {}, {}, kShownRows, tile.get());
    // Its rows join their layouts only once shown: shown off screen, once.
    tile->setAttribute(Qt::WA_DontShowOnScreen);
    tile->show();
    QCoreApplication::sendPostedEvents();
    const int width = Render::tileSize.width();
    const int height = list->hasHeightForWidth() ? list->heightForWidth(width) : list->sizeHint().height();
    list->resize(width, std::max(Render::tileSize.height(), height));
    std::vector<std::unique_ptr<QWidget>> cells;
    cells.push_back(Render::onWaveUnclipped(std::move(panel)));
    QWidget* shownTile = tile.get();
    cells.push_back(Render::onWave(std::move(tile)));
    // Taken into the sheet, it goes with the sheet again.
    shownTile->show();
    auto sheet = Render::sheet(std::move(cells));
    return Render::toPng(*sheet, 1, path);
}

} // namespace RenderModes
