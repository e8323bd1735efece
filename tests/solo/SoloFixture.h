#pragma once

#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/SystemSound.h"
#include "solo/SoloHistory.h"
#include "solo/SoloTimerModel.h"

#include <QTemporaryDir>
#include <memory>

// A solo model and history on a manual clock, a private defaults file, a
// counting "Glass" and a draw that always takes the first position.
struct SoloFixture {
    QTemporaryDir folder;
    ManualClock clock;
    std::unique_ptr<Defaults> defaults;
    FakeSystemSound sound;
    int drawn = 0;
    std::unique_ptr<SoloTimerModel> model;
    std::unique_ptr<SoloHistory> history;

    SoloFixture() {
        defaults = std::make_unique<Defaults>(folder.filePath(QStringLiteral("test.defaults")));
        model = std::make_unique<SoloTimerModel>(clock, *defaults, sound, [this](int) { return drawn; });
        history = std::make_unique<SoloHistory>(*defaults, QStringLiteral("soloHistory"), &clock);
    }
    QDateTime now() const { return clock.now(); }
    // A history read anew from the same defaults.
    std::unique_ptr<SoloHistory> reloaded() {
        defaults = std::make_unique<Defaults>(folder.filePath(QStringLiteral("test.defaults")));
        return std::make_unique<SoloHistory>(*defaults, QStringLiteral("soloHistory"), &clock);
    }
};
