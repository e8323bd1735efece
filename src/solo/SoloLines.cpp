/*
 * Turns a finished run into the Polish texts of the result screen, without state or side effects.
 * Record wording compares the run with the best time held before it, while advice and the
 * knowledge concept both branch on the strings from SoloResult::pace(), so those strings must stay
 * in step with the comparisons here.
 */
#include "solo/SoloLines.h"

#include "guidance/MotivationLibrary.h"
#include "kit/TextTime.h"
#include "solo/SoloHistory.h"

namespace SoloLines {

QList<Figure> figures(const SoloResult& r) {
    QList<Figure> out{{QStringLiteral("Plan"), clockText(r.planned)}};
    // Shown only past the plan: 1500 s worked against 1200 s planned adds a plus sign and the
    // clock text of 300 s.
    if (r.worked - r.planned > 0)
        out.append({QStringLiteral("Ponad plan"), QStringLiteral("+") + clockText(r.worked - r.planned)});
    // The time shown is the old best either way; the label calls it the previous record once this
    // run has beaten it.
    if (r.previous)
        out.append(
            {r.worked < r.previous->best ? QStringLiteral("Poprzedni rekord") : QStringLiteral("Rekord"),
             clockText(r.previous->best)});
    if (r.agent > 0)
        out.append({QStringLiteral("Agent"), clockText(r.agent)});
    return out;
}

QString recordLine(const SoloResult& r) {
    if (!r.previous)
        return QStringLiteral("Pierwszy raz — następnym razem pobij ten czas.");
    if (r.worked < r.previous->best)
        return QStringLiteral("Nowy rekord w tym zadaniu!");
    // A run of 650 s against a best of 610 s reports the clock text of 40 s.
    return QStringLiteral("Do rekordu zabrakło ") + clockText(r.worked - r.previous->best) +
           QStringLiteral(".");
}

QString nextChallenge(const SoloResult& r) {
    return QStringLiteral("NASTĘPNY CHALLENGE: ") + clockText(r.target());
}

QList<QString> advice(const SoloResult& r) {
    const QString t = clockText(r.target());
    const QString pace = r.pace();
    if (pace == QStringLiteral("early"))
        return {QStringLiteral("Zrobiłeś to przed czasem — następnym razem ustaw krótszy limit (") + t +
                    QStringLiteral(")."),
                QStringLiteral("Zapisz, co przyspieszyło pracę: to Twoja zasada dla tego zadania.")};
    if (pace == QStringLiteral("onTime"))
        return {QStringLiteral("Czas był dobrze dobrany. Następnym razem spróbuj zejść do ") + t +
                    QStringLiteral("."),
                QStringLiteral("Który krok zajął najwięcej? Zacznij od niego albo go uprość.")};
    // Reached for every pace but the two above; this advice names the overrun instead of the next
    // target.
    return {QStringLiteral("Zadanie zajęło ") + clockText(std::max(0.0, r.worked - r.planned)) +
                QStringLiteral(" ponad plan. Następnym razem rozbij je na mniejsze kroki albo zacznij od "
                               "najtrudniejszego."),
            QStringLiteral("Zapisz, co Cię spowolniło — i jedną rzecz, którą zrobisz inaczej.")};
}

// Any pace other than the two tested, "over" included, maps to "goals".
QString conceptFor(const QString& pace) {
    if (pace == QStringLiteral("early"))
        return QStringLiteral("balance");
    if (pace == QStringLiteral("onTime"))
        return QStringLiteral("feedback");
    return QStringLiteral("goals");
}

QString knowledgeLine(const std::optional<MotivationExperiment>& e) {
    if (!e)
        return QString();
    return QStringLiteral("Z bazy wiedzy · ") + e->name + QStringLiteral(": ") + e->text;
}

} // namespace SoloLines
