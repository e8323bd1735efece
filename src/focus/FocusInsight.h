#pragma once

#include "engine/EngineTypes.h"
#include "kit/DevaVocabulary.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the focus timer asks the engine after a stop, and what it keeps of the
// answers. Pure functions: the model runs the questions on an engine thread.
namespace FocusInsight {

inline const QString mode = QStringLiteral("kordane");
inline const QString experimentLabel = QStringLiteral("Autorski eksperyment");
inline const QString limitLabel = QStringLiteral("Granica wnioskowania");

// A record asks two fixed questions; anything else the kind's own.
QStringList questions(bool record, TimerKind kind);

struct Picked {
    QList<EngineSection> sections;
    QList<EngineSource> sources;
    friend bool operator==(const Picked&, const Picked&) = default;
};

// The first section of each answer, and of the labelled ones the experiment
// and the limit of a single answer, or the limit of a record's second answer.
// The labels are looked for after the first section, so none shows twice.
// Failed questions add nothing; sources are merged by id, first one kept.
Picked pick(bool record, const QList<EngineResult<EngineReply>>& replies);

} // namespace FocusInsight
