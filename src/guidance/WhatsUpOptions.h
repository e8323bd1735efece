#pragma once

#include "kit/DoneLog.h"

#include <QString>
#include <array>
#include <optional>

// The doors of the What's up panel. Two of them are defined but not offered.
enum class DevaOption { writing, reading, meditation, boost, challenge, rest, timer };

namespace DevaOptions {
inline constexpr std::array<DevaOption, 7> allCases{
    DevaOption::writing,   DevaOption::reading, DevaOption::meditation, DevaOption::boost,
    DevaOption::challenge, DevaOption::rest,    DevaOption::timer};
// What the panel shows, in its order: the own task comes before inspiration.
inline constexpr std::array<DevaOption, 5> visible{DevaOption::writing, DevaOption::reading,
                                                   DevaOption::meditation, DevaOption::challenge,
                                                   DevaOption::boost};
} // namespace DevaOptions

QString title(DevaOption option);
QString subtitle(DevaOption option);
QString symbol(DevaOption option);

// The figures the wins card shows: the summary's when there is one, else the
// bare count with no time.
struct WinsCardValues {
    int count = 0;
    double total = 0;
    int today = 0;

    static WinsCardValues from(const std::optional<WinsSummary>& wins, int doneCount);
};

// "Pierwsza wygrana czeka", or "12 · łącznie 1:30:30 · dziś 2".
QString winsLine(const WinsCardValues& values);
