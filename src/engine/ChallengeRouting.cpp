/*
 * Translates between a challenge card's action strings and decisions, and words the chat note
 * after a timer. decide tries the fixed words first, then hands a string with the timer prefix to
 * timerDecision, which leaves the struct's defaults in place for missing fields. timerAction
 * writes what timerDecision reads, so both must keep the same field order.
 */
#include "engine/ChallengeRouting.h"

#include "kit/TextTime.h"

#include <QRegularExpression>
#include <QStringList>

namespace ChallengeRouting {

namespace {

// Splits at '|' at most maxSplits times; empty pieces are dropped and do not
// count as a split, so later fields move up and the last keeps its bars.
QStringList fields(const QString& text, int maxSplits) {
    // With maxSplits 3, "a||b|c|d|e" gives "a", "b", "c" and "d|e": the empty piece is skipped and
    // the third kept piece ends the splitting.
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('|'))
            continue;
        const bool appended = i > start;
        if (appended)
            out.append(text.mid(start, i - start));
        start = i + 1;
        if (appended && out.size() == maxSplits)
            break;
    }
    // A trailing bar leaves nothing to append, so "timer|25|race|" yields three fields and the
    // title stays empty.
    if (start < text.size())
        out.append(text.mid(start));
    return out;
}

int minutesOf(const QString& field) {
    // Stricter than toInt, which would also accept surrounding spaces.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(field).hasMatch())
        return defaultMinutes;
    bool ok = false;
    const int value = field.toInt(&ok);
    // Digits can still overflow: "99999999999" matches the pattern but does not fit an int, so it
    // takes the default.
    return ok ? value : defaultMinutes;
}

ChallengeDecision adjusted(ChallengeDecision::Route route, const QString& message,
                           std::optional<QString> adjust) {
    ChallengeDecision d;
    d.route = route;
    d.userMessage = message;
    d.adjust = std::move(adjust);
    return d;
}

} // namespace

ChallengeDecision timerDecision(const QString& action) {
    const QStringList f = fields(action, 3);
    ChallengeDecision d;
    d.route = ChallengeDecision::Route::timer;
    // Field 0 is the word "timer" itself, so the minutes start at index 1.
    if (f.size() > 1)
        d.minutes = minutesOf(f.at(1));
    if (f.size() > 2)
        d.kind = TimerKinds::fromRaw(f.at(2)).value_or(TimerKind::race);
    if (f.size() > 3)
        d.title = f.at(3);
    return d;
}

ChallengeDecision decide(const QString& action) {
    using Route = ChallengeDecision::Route;
    if (action == QLatin1String("easier"))
        return adjusted(Route::easier, QStringLiteral("Łatwiej"), QStringLiteral("easier"));
    if (action == QLatin1String("harder"))
        return adjusted(Route::harder, QStringLiteral("Trudniej"), QStringLiteral("harder"));
    if (action == QLatin1String("again"))
        return adjusted(Route::again, QStringLiteral("Inny challenge"), std::nullopt);
    if (action.startsWith(timerPrefix))
        return timerDecision(action);
    ChallengeDecision d;
    // Anything unmatched lands on settings, including an empty string and a bare "timer" without
    // its bar.
    d.route = action == QLatin1String("profile") ? Route::profile : Route::settings;
    return d;
}

QString timerAction(int minutes, TimerKind kind, const QString& title) {
    // The title goes last because it may hold bars, which only the last field keeps when read
    // back.
    return timerPrefix + QString::number(minutes) + QLatin1Char('|') + rawValue(kind) + QLatin1Char('|') +
           title;
}

QString timerNote(const TimerOutcome& o) {
    const QString clock = clockText(o.seconds);
    const QString n = QString::number(o.limitMinutes);
    // The limit is inclusive: with 25 minutes, 1500 s is within it and 1500.5 s is over.
    // Converting to double first keeps a large limit from overflowing int.
    const QString limit = o.seconds <= double(o.limitMinutes) * 60
                              ? QStringLiteral("w limicie ") + n + QStringLiteral(" min")
                              : QStringLiteral("ponad limit ") + n + QStringLiteral(" min");
    const QString task = QStringLiteral("„") + o.task + QStringLiteral("”: ");
    switch (o.kind) {
    case TimerKind::race: {
        QString result;
        // A first attempt takes precedence over the record flag; rank and count are used only when
        // neither is set, as in "3. wynik z 7".
        if (o.isFirst)
            result = QStringLiteral("pierwsza próba ustaliła rekord");
        else if (o.isRecord)
            result = QStringLiteral("nowy rekord!");
        else
            result = QString::number(o.rank) + QStringLiteral(". wynik z ") + QString::number(o.count);
        return QStringLiteral("Wyścig z rekordem ") + task + clock + QStringLiteral(" — ") + result +
               QStringLiteral(", ") + limit + QLatin1Char('.');
    }
    case TimerKind::zone:
        return QStringLiteral("Strefa ") + task + clock + QStringLiteral(" w skupieniu, ") + limit +
               QLatin1Char('.');
    case TimerKind::steps:
        return QStringLiteral("Małe kroki ") + task + QString::number(o.stepsDone) +
               QStringLiteral(" kroków w ") + clock + QStringLiteral(", ") + limit + QLatin1Char('.');
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a new kind is not handled.
    return {};
}

} // namespace ChallengeRouting
