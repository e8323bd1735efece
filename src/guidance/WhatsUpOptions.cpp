/*
 * Supplies the Polish texts and the symbol name for each option, and condenses the win figures
 * into one line for the wins card. The three lookups are independent switches over the same enum,
 * so a new option needs an entry in each of them. For the wins, WinsCardValues::from first settles
 * which figures count, and winsLine then formats them.
 */
#include "guidance/WhatsUpOptions.h"

#include "kit/TextTime.h"

// Like the two switches below, this one has no default label, so a compiler with switch warnings
// enabled can point out an option that was not given a text.
QString title(DevaOption option) {
    switch (option) {
    case DevaOption::writing:
        return QStringLiteral("Pisanie");
    case DevaOption::reading:
        return QStringLiteral("Czytanie");
    case DevaOption::meditation:
        return QStringLiteral("Medytacja");
    case DevaOption::boost:
        return QStringLiteral("Inspiracja");
    case DevaOption::challenge:
        return QStringLiteral("Stwórz własne zadanie");
    case DevaOption::rest:
        return QStringLiteral("Chcę odpocząć");
    case DevaOption::timer:
        return QStringLiteral("Timer · pobij swój rekord");
    }
    // Reached only by a value outside the enum.
    return {};
}

QString subtitle(DevaOption option) {
    switch (option) {
    case DevaOption::writing:
        return QStringLiteral("Strumień świadomości albo Twój projekt — na czas lub na strony");
    case DevaOption::reading:
        return QStringLiteral("Twoja książka na czas lub na strony — myśli, historia, tempo");
    case DevaOption::meditation:
        return QStringLiteral("Timer, prowadzony oddech i fale binauralne");
    case DevaOption::boost:
        return QStringLiteral("Cztery klucze do deva i historie ludzi z książki");
    case DevaOption::challenge:
        return QStringLiteral("Wpisz zadanie, ustaw czas, pobij swój rekord");
    case DevaOption::rest:
        return QStringLiteral("Puść mi kojące dźwięki");
    case DevaOption::timer:
        return QStringLiteral("Wpisz zadanie, odpal stoper i bij swoje czasy");
    }
    return {};
}

QString symbol(DevaOption option) {
    switch (option) {
    case DevaOption::writing:
        return QStringLiteral("pencil.line");
    case DevaOption::reading:
        return QStringLiteral("book.fill");
    case DevaOption::meditation:
        return QStringLiteral("leaf.fill");
    case DevaOption::boost:
        return QStringLiteral("sparkles");
    case DevaOption::challenge:
        return QStringLiteral("flag.checkered");
    case DevaOption::rest:
        return QStringLiteral("water.waves");
    case DevaOption::timer:
        return QStringLiteral("stopwatch.fill");
    }
    return {};
}

// The summary wins as a whole: doneCount is not consulted when there is one, even if the counts
// differ. Without it, a doneCount of 5 becomes 5 wins with a total and a today of 0.
WinsCardValues WinsCardValues::from(const std::optional<WinsSummary>& wins, int doneCount) {
    if (wins)
        return {wins->count, wins->total, wins->today};
    return {doneCount, 0, 0};
}

QString winsLine(const WinsCardValues& v) {
    // With no wins the time and today's count are ignored.
    if (v.count == 0)
        return QStringLiteral("Pierwsza wygrana czeka");
    QString line = QString::number(v.count) + QStringLiteral(" · łącznie ") + clockText(v.total);
    // A today of 0 drops the last part, so the line ends after the total time.
    if (v.today >= 1)
        line += QStringLiteral(" · dziś ") + QString::number(v.today);
    return line;
}
