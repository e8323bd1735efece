#pragma once

#include "meditation/BreathPattern.h"
#include "meditation/MeditationModel.h"

#include <QString>
#include <optional>

// The texts of the meditation screens, apart from the widgets that show them.
namespace MeditationLines {

// "Seria: 1 dzień · łącznie 25 min · 3 medytacje".
QString summary(int streakDays, int totalMinutes, qsizetype sessions);
// "1 dzień", "2 dni", "5 dni".
QString streak(int days);
// The planned time: clockText of max(minutes, 1) minutes.
QString plan(int minutes);
// "MEDYTACJA · CISZA": the session's heading.
QString sessionHeading(const QString& soundName);
// "1 słowo", "3 słowa", "5 słów".
QString words(int count);

// Back and close of a running meditation ask first only after a minute of
// meditated time.
std::optional<QString> sessionBack(double elapsed);
std::optional<QString> sessionClose(double elapsed);

// The breathing block's two lines at a moment of the meditation.
struct Breathing {
    QString phaseText;
    // The whole seconds to show, and whether they show at all (they keep their place).
    int seconds = 0;
    bool secondsShown = false;
};
Breathing breathing(MeditationModel::Phase phase, double prepLeft, const BreathPattern& pattern,
                    const BreathPattern::State& state);

// The moods of the result screen, in order.
const QStringList& moods();

// The wins entry's note: the pattern, then the mood, then „the note”, each
// only when present, joined by " · ".
QString winsNote(const QString& breath, const std::optional<QString>& mood,
                 const std::optional<QString>& note);

} // namespace MeditationLines
