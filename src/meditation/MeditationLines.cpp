/*
 * Builds the Polish texts of the meditation screens from plain values and keeps no session state.
 * Counts get their word form from plural(), which takes the forms for one, a few and many. The
 * questions asked on leaving come back empty when none is needed, and breathing() turns the
 * model's phase and the pattern's state into the lines of the breathing block.
 */
#include "meditation/MeditationLines.h"

#include "kit/TextTime.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace MeditationLines {

namespace {
const QString dot = QStringLiteral(" · ");
} // namespace

QString summary(int streakDays, int totalMinutes, qsizetype sessions) {
    return QStringLiteral("Seria: ") + streak(streakDays) + QStringLiteral(" · łącznie ") +
           QString::number(totalMinutes) + QStringLiteral(" min · ") + QString::number(sessions) +
           QLatin1Char(' ') +
           plural(sessions, QStringLiteral("medytacja"), QStringLiteral("medytacje"),
                  QStringLiteral("medytacji"));
}

// The forms for a few and for many are the same word here.
QString streak(int days) {
    return QString::number(days) + QLatin1Char(' ') +
           plural(days, QStringLiteral("dzień"), QStringLiteral("dni"), QStringLiteral("dni"));
}

QString plan(int minutes) {
    // Raised to one minute as MeditationModel::total() does, so the shown plan matches the
    // session: 0 gives 60 s.
    return clockText(std::max(minutes, 1) * 60.0);
}

QString sessionHeading(const QString& soundName) {
    return QStringLiteral("MEDYTACJA · ") + soundName.toUpper();
}

QString words(int count) {
    return QString::number(count) + QLatin1Char(' ') +
           plural(count, QStringLiteral("słowo"), QStringLiteral("słowa"), QStringLiteral("słów"));
}

std::optional<QString> sessionBack(double elapsed) {
    // Exactly 60 s still leaves without asking; sessionClose() keeps the same limit.
    if (elapsed > 60)
        return QStringLiteral("Przerwać medytację? Nie zostanie zapisana.");
    return std::nullopt;
}

std::optional<QString> sessionClose(double elapsed) {
    if (elapsed > 60)
        return QStringLiteral("Zamknąć? Medytacja nie zostanie zapisana.");
    return std::nullopt;
}

Breathing breathing(MeditationModel::Phase phase, double prepLeft, const BreathPattern& pattern,
                    const BreathPattern::State& state) {
    using Phase = MeditationModel::Phase;
    const bool paced = !pattern.phases.isEmpty();
    Breathing b;
    switch (phase) {
    case Phase::paused:
        b.phaseText = QStringLiteral("Pauza");
        b.seconds = int(std::ceil(state.left));
        break;
    case Phase::prep:
        b.phaseText = QStringLiteral("Usiądź wygodnie…");
        // Rounding up shows 1 until the time is used up: 3.2 s left reads 4.
        b.seconds = int(std::ceil(prepLeft));
        b.secondsShown = true;
        break;
    // Running lands here too; seconds show only while running with a pattern that has phases, as
    // the free one has neither label nor countdown.
    default:
        b.phaseText = paced ? state.label : QStringLiteral("Oddychaj naturalnie");
        b.seconds = int(std::ceil(state.left));
        b.secondsShown = phase == Phase::running && paced;
        break;
    }
    return b;
}

const QStringList& moods() {
    static const QStringList list{QStringLiteral("Spokojnie"), QStringLiteral("Lżej"),
                                  QStringLiteral("Jaśniej w głowie"), QStringLiteral("Bez zmian"),
                                  QStringLiteral("Niespokojnie")};
    return list;
}

QString winsNote(const QString& breath, const std::optional<QString>& mood,
                 const std::optional<QString>& note) {
    QStringList parts{breath};
    if (mood)
        parts << *mood;
    // An empty note counts as none: "Swobodny", "Lżej" and "" give "Swobodny · Lżej".
    if (note && !note->isEmpty())
        parts << QStringLiteral("„") + *note + QStringLiteral("”");
    return parts.join(dot);
}

} // namespace MeditationLines
