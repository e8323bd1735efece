#pragma once

#include "kit/DevaVocabulary.h"

#include <QString>
#include <optional>

// What a challenge card's action string asks for. The application object
// carries the decision out; the timer and profile routes also depend on
// whether the framed chat is visible, which only it knows.
struct ChallengeDecision {
    enum class Route { easier, harder, again, timer, profile, settings };

    Route route = Route::settings;
    // For easier, harder and again: the user message shown first, and the
    // adjustment sent with the request.
    QString userMessage;
    std::optional<QString> adjust;
    // For the timer route.
    int minutes = 25;
    TimerKind kind = TimerKind::race;
    QString title;

    friend bool operator==(const ChallengeDecision&, const ChallengeDecision&) = default;
};

namespace ChallengeRouting {

inline const QString timerPrefix = QStringLiteral("timer|");
inline constexpr int defaultMinutes = 25;

// Words are compared exactly; any string that is no known word opens the settings.
ChallengeDecision decide(const QString& action);

// The timer fields of a string that begins with the timer prefix. Only the
// first three non-empty fields are split off, so a title may hold bars;
// missing or unreadable fields take 25 minutes, the race and an empty title.
ChallengeDecision timerDecision(const QString& action);

// The string a card's timer capsule sends.
QString timerAction(int minutes, TimerKind kind, const QString& title);

// What the focus timer recorded when its clock stopped, as far as the chat's
// note needs it.
struct TimerOutcome {
    double seconds = 0;
    int rank = 0;
    int count = 0;
    bool isFirst = false;
    bool isRecord = false;
    TimerKind kind = TimerKind::race;
    QString task;
    int stepsDone = 0;
    int limitMinutes = defaultMinutes;
};

// The chat note after a timer that a card started.
QString timerNote(const TimerOutcome& outcome);

} // namespace ChallengeRouting
