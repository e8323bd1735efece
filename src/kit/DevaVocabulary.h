#pragma once

#include <QString>
#include <array>
#include <optional>

// Where the user stands against the task; each state goes with the timer kind
// at the same position.
enum class DevaState { boredom, deva, anxiety };

// The three ways the focus timer times a task.
enum class TimerKind { race, zone, steps };

namespace DevaStates {
inline constexpr std::array<DevaState, 3> allCases{DevaState::boredom, DevaState::deva, DevaState::anxiety};
// Exact, case-sensitive match of the raw value.
std::optional<DevaState> fromRaw(const QString& raw);
} // namespace DevaStates

namespace TimerKinds {
inline constexpr std::array<TimerKind, 3> allCases{TimerKind::race, TimerKind::zone, TimerKind::steps};
std::optional<TimerKind> fromRaw(const QString& raw);
} // namespace TimerKinds

QString rawValue(DevaState state);
QString title(DevaState state);
QString subtitle(DevaState state);
QString symbol(DevaState state);
// The word that asks the challenge generator for a harder or easier task.
std::optional<QString> adjust(DevaState state);
TimerKind timer(DevaState state);
QString motto(DevaState state);

QString rawValue(TimerKind kind);
QString title(TimerKind kind);
QString symbol(TimerKind kind);
// The question the focus timer asks the engine about a task timed this way.
QString query(TimerKind kind);
QString principle(TimerKind kind);
