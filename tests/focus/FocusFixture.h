#pragma once

#include "engine/ChallengeStore.h"
#include "focus/EffortStore.h"
#include "focus/FocusTimerModel.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"

#include <QTemporaryDir>
#include <memory>

// A focus timer model over its own defaults, attempt file and manual clock.
// Without an ask it has no engine.
struct FocusFixture {
    QTemporaryDir folder;
    ManualClock clock{QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC)};
    Defaults defaults{folder.filePath(QStringLiteral("test.defaults"))};
    ChallengeStore challenges{defaults};
    EffortStore efforts{folder.filePath(QStringLiteral("efforts.json"))};
    std::unique_ptr<FocusTimerModel> model;

    explicit FocusFixture(FocusTimerModel::Ask ask = {})
        : model(std::make_unique<FocusTimerModel>(challenges, efforts, std::move(ask), clock)) {}

    QDateTime now() const { return clock.now(); }

    // Starts a timed attempt at the task and stops it after the seconds.
    void run(const QString& task, TimerKind kind, double seconds) {
        model->reset(false, task, std::nullopt, kind);
        model->start();
        clock.advance(seconds);
        model->stop(clock.now());
    }
};
