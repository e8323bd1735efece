#pragma once

#include "kit/DevaVocabulary.h"
#include "kit/DoneLog.h"

#include <QString>
#include <QUuid>
#include <QVector>

// The least the application object needs of subsystems that are not built
// yet. Each class here keeps the member names its real counterpart will have,
// so that the routing reads the same once the subsystem lands.

