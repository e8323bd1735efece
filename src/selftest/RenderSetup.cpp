#include "selftest/RenderModes.h"

#include "guidance/WhatsUpView.h"
#include "kit/DoneListView.h"
#include "kit/DoneLog.h"
#include "selftest/RenderStep.h"

#include <algorithm>

namespace RenderModes {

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
    auto* list = new DoneListView(&log, [] {}, [] {}, false, {}, {}, tile.get());
    list->ensurePolished();
    list->resize(Render::tileSize.width(), std::max(Render::tileSize.height(), list->sizeHint().height()));
    std::vector<std::unique_ptr<QWidget>> cells;
    cells.push_back(Render::onWaveUnclipped(std::move(panel)));
    cells.push_back(Render::onWave(std::move(tile)));
    auto sheet = Render::sheet(std::move(cells));
    return Render::toPng(*sheet, 1, path);
}

} // namespace RenderModes
