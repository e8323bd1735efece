#pragma once

#include "kit/DevaVocabulary.h"
#include "kit/DoneLog.h"

#include <QString>
#include <QUuid>
#include <QVector>

// The least the application object needs of subsystems that are not built
// yet. Each class here keeps the member names its real counterpart will have,
// so that the routing reads the same once the subsystem lands.

// Waits for the solo subsystem: the solo model's chosen state (boredom, its
// default) and task name, which the motivation screen reads and writes.
struct SoloStandIn {
    DevaState state = DevaState::boredom;
    QString task;
};
