#pragma once

#include <QList>
#include <QString>
#include <optional>

struct MotivationExperiment;
struct SoloResult;

// The texts of the solo result screen, from the result alone.
namespace SoloLines {

struct Figure {
    QString label;
    QString value;
    bool operator==(const Figure&) const = default;
};

// Plan, then over the plan, the earlier record and the agent, each when it applies.
QList<Figure> figures(const SoloResult& result);
QString recordLine(const SoloResult& result);
QString nextChallenge(const SoloResult& result);
// The two lines of advice for the result's pace.
QList<QString> advice(const SoloResult& result);
// The knowledge base's concept for a pace.
QString conceptFor(const QString& pace);
// "Z bazy wiedzy · name: text"; empty without an experiment.
QString knowledgeLine(const std::optional<MotivationExperiment>& experiment);

} // namespace SoloLines
