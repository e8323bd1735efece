/*
 * Maps two small enums to their stored keys, Polish texts, symbol names and related values through
 * plain switches. The raw values work in both directions: rawValue() writes a key and fromRaw()
 * finds the case by comparing against rawValue() of each entry in allCases. timer() links the two
 * enums, so a state leads to a timer kind and from there to that kind's title, query and
 * principle.
 */
#include "kit/DevaVocabulary.h"

namespace DevaStates {
// Searches allCases instead of keeping a second table, so the two directions cannot disagree. A
// new case must be added to allCases as well, or its key will not be found. Text that matches no
// key, such as "Deva" or an empty string, gives nullopt.
std::optional<DevaState> fromRaw(const QString& raw) {
    for (DevaState s : allCases)
        if (rawValue(s) == raw)
            return s;
    return std::nullopt;
}
} // namespace DevaStates

namespace TimerKinds {
// Works like the state look-up: "race" gives TimerKind::race, while "Race" gives nullopt.
std::optional<TimerKind> fromRaw(const QString& raw) {
    for (TimerKind k : allCases)
        if (rawValue(k) == raw)
            return k;
    return std::nullopt;
}
} // namespace TimerKinds

// These keys must stay distinct, since fromRaw() returns the first match. Changing one makes text
// holding the old key unreadable to fromRaw().
QString rawValue(DevaState state) {
    switch (state) {
    case DevaState::boredom:
        return QStringLiteral("boredom");
    case DevaState::deva:
        return QStringLiteral("deva");
    case DevaState::anxiety:
        return QStringLiteral("anxiety");
    }
    // Reached only by a value outside the enum, for instance one cast from an integer. The other
    // text switches end in the same way, with a null string.
    return {};
}

QString title(DevaState state) {
    switch (state) {
    case DevaState::boredom:
        return QStringLiteral("Powtarzalne, nudne zadanie");
    case DevaState::deva:
        return QStringLiteral("Jestem w swoim żywiole");
    case DevaState::anxiety:
        return QStringLiteral("Wychodzę ze strefy komfortu");
    }
    return {};
}

QString subtitle(DevaState state) {
    switch (state) {
    case DevaState::boredom:
        return QStringLiteral("Umiem więcej, niż to zadanie wymaga");
    case DevaState::deva:
        return QStringLiteral("Idzie mi, chcę to utrzymać");
    case DevaState::anxiety:
        return QStringLiteral("Zadanie trudniejsze niż to, co dziś umiem");
    }
    return {};
}

QString symbol(DevaState state) {
    switch (state) {
    case DevaState::boredom:
        return QStringLiteral("repeat");
    case DevaState::deva:
        return QStringLiteral("water.waves");
    case DevaState::anxiety:
        return QStringLiteral("figure.climbing");
    }
    return {};
}

// The deva state has no word because the task already fits, so callers must handle nullopt before
// using the result.
std::optional<QString> adjust(DevaState state) {
    switch (state) {
    case DevaState::boredom:
        return QStringLiteral("harder");
    case DevaState::deva:
        return std::nullopt;
    case DevaState::anxiety:
        return QStringLiteral("easier");
    }
    return std::nullopt;
}

// Follows the shared order of the two enums, but spells out each pair, so reordering one enum does
// not change the result.
TimerKind timer(DevaState state) {
    switch (state) {
    case DevaState::boredom:
        return TimerKind::race;
    case DevaState::deva:
        return TimerKind::zone;
    case DevaState::anxiety:
        return TimerKind::steps;
    }
    // An out-of-range state still needs a valid kind here, as there is no empty value to return.
    return TimerKind::zone;
}

QString motto(DevaState state) {
    switch (state) {
    case DevaState::boredom:
        return QStringLiteral("Nawet najnudniejsze zadanie może być ekscytujące — jeśli takim je uczynisz.");
    case DevaState::deva:
        return QStringLiteral("Jesteś w swoim żywiole — chroń tę falę: jeden cel, zero rozpraszaczy.");
    case DevaState::anxiety:
        return QStringLiteral(
            "Rozwój zaczyna się tuż za granicą komfortu — idź małymi krokami, jeden po drugim.");
    }
    return {};
}

QString rawValue(TimerKind kind) {
    switch (kind) {
    case TimerKind::race:
        return QStringLiteral("race");
    case TimerKind::zone:
        return QStringLiteral("zone");
    case TimerKind::steps:
        return QStringLiteral("steps");
    }
    return {};
}

QString title(TimerKind kind) {
    switch (kind) {
    case TimerKind::race:
        return QStringLiteral("Wyścig z rekordem");
    case TimerKind::zone:
        return QStringLiteral("Strefa");
    case TimerKind::steps:
        return QStringLiteral("Małe kroki");
    }
    return {};
}

QString symbol(TimerKind kind) {
    switch (kind) {
    case TimerKind::race:
        return QStringLiteral("stopwatch.fill");
    case TimerKind::zone:
        return QStringLiteral("water.waves");
    case TimerKind::steps:
        return QStringLiteral("stairs");
    }
    return {};
}

QString query(TimerKind kind) {
    switch (kind) {
    case TimerKind::race:
        return QStringLiteral("Deva a nuda");
    case TimerKind::zone:
        return QStringLiteral("Czym jest koncentracja na zadaniu?");
    case TimerKind::steps:
        return QStringLiteral("Deva a lęk");
    }
    return {};
}

QString principle(TimerKind kind) {
    switch (kind) {
    case TimerKind::race:
        return QStringLiteral("Podnieś stawkę: stoper liczy w górę, a Ty bijesz swój rekord w tym zadaniu.");
    case TimerKind::zone:
        return QStringLiteral("Chroń żywioł: zegar liczy bez porównań i presji. Sprawy pilne poza sesją.");
    case TimerKind::steps:
        return QStringLiteral(
            "Zmniejsz zakres: krótkie odcinki, jeden mały krok na odcinek, oddech między nimi.");
    }
    return {};
}
