/*
 * Turns the timer's model, the outcome of an effort and its stored segment into the strings,
 * symbols, colours and fractions that the screens show. Apart from one cached reference date,
 * nothing is kept between calls. frame() works out a whole gauge picture from the start times in
 * the model and the date passed in, so no counter has to advance between frames and a skipped one
 * does no harm. The functions for the banner, headlines, tiles and past races are independent of
 * it and of any call order.
 */
#include "focus/FocusScreens.h"

#include "engine/ChallengeStore.h"
#include "kit/Palette.h"
#include "kit/TextTime.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace FocusScreens {

// The first run takes precedence: kind is ignored then, and each step other than role counts as
// 2/2.
Header header(bool firstRun, FocusTimerModel::Step step, TimerKind kind) {
    if (firstRun)
        return {step == FocusTimerModel::Step::role ? QStringLiteral("PIERWSZE WEJŚCIE · 1/2")
                                                    : QStringLiteral("PIERWSZE WEJŚCIE · 2/2"),
                QStringLiteral("person.crop.circle")};
    if (step == FocusTimerModel::Step::setup)
        return {QStringLiteral("TIMER"), QStringLiteral("stopwatch")};
    return {QStringLiteral("TIMER · ") + title(kind).toUpper(), QStringLiteral("stopwatch")};
}

// mid() stops at the end of the list, so a role with fewer than three areas shows just those it
// has.
QString roleSubtitle(const RoleOption& role) {
    return QStringList(role.areas.mid(0, 3)).join(QStringLiteral(" · "));
}

QString attempts(qsizetype n) {
    return QString::number(n) + (n == 1 ? QStringLiteral(" próba") : QStringLiteral(" prób"));
}

// The record text needs both a record and a segment, because the number of attempts comes from the
// segment; if either is absent, the new-task sentence is used. The limit is added in both cases.
std::optional<Banner> recordBanner(const FocusTimerModel& model) {
    if (!model.canStart() || model.kind() != TimerKind::race)
        return std::nullopt;
    Banner b;
    const std::optional<double> record = model.record();
    b.symbol = record ? QStringLiteral("trophy.fill") : QStringLiteral("flag.fill");
    const TaskSegment* segment = model.efforts().segment(model.task());
    if (record && segment)
        b.text = QStringLiteral("Rekord do pobicia: ") + clockText(*record) + QStringLiteral(" · ") +
                 attempts(segment->raceCount());
    else
        b.text = QStringLiteral("Nowe zadanie — pierwsza próba ustali rekord.");
    if (const auto limit = model.limitMinutes())
        b.limit = QStringLiteral("· limit wyzwania ") + QString::number(*limit) + QStringLiteral(" min");
    return b;
}

double referenceSeconds(const QDateTime& at) {
    // Built on the first call and kept. Qt::UTC pins the instant, so the result does not shift
    // with the machine's time zone.
    static const qint64 reference = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    return double(at.toMSecsSinceEpoch() - reference) / 1000.0;
}

double waveTime(const QDateTime& at) {
    return std::fmod(referenceSeconds(at), 10000.0);
}

RunningFrame frame(const FocusTimerModel& model, const QDateTime& at) {
    RunningFrame f;
    f.t = waveTime(at);
    const QColor cream = Color::devaCream();
    switch (model.kind()) {
    case TimerKind::race: {
        const double elapsed = model.startedAt() ? double(model.startedAt()->msecsTo(at)) / 1000.0 : 0;
        f.clock = clockText(elapsed);
        const std::optional<double> record = model.record();
        if (!record) {
            f.caption = QStringLiteral("Pierwsza próba");
            f.captionColor = Color::withOpacity(cream, 0.85);
            // There is no record to measure against, so the level stands still at half and
            // recordLine stays empty.
            f.fraction = 0.5;
            break;
        }
        // Negative while the record is still ahead: 80 s against 90 gives -10, and 95 s gives 5. A
        // tie, d = 0, still takes the "do rekordu" branch.
        const double d = elapsed - *record;
        f.caption = deltaText(d) + (d <= 0 ? QStringLiteral(" do rekordu") : QStringLiteral(" ponad rekord"));
        f.captionColor = d <= 0 ? Color::hex(0xB9F3D0) : Color::hex(0xFFD2BF);
        f.recordLine = QStringLiteral("Rekord ") + clockText(*record);
        // 45 s against a record of 90 gives 0.5, and 120 s stays at 1. The inner max avoids
        // dividing by zero.
        f.fraction = std::min(elapsed / std::max(*record, 1.0), 1.0);
        break;
    }
    case TimerKind::zone: {
        const double elapsed = model.startedAt() ? double(model.startedAt()->msecsTo(at)) / 1000.0 : 0;
        f.clock = clockText(elapsed);
        f.caption = QStringLiteral("w strefie");
        f.captionColor = Color::withOpacity(cream, 0.9);
        // Swings between 0.47 and 0.63, one cycle lasting about 15 s (2π · 2.4). The unreduced
        // seconds matter: 10000 is not a whole number of cycles, so waveTime() would make the
        // level jump at its wrap.
        f.fraction = 0.55 + 0.08 * std::sin(referenceSeconds(at) / 2.4);
        break;
    }
    case TimerKind::steps: {
        const double length = model.stepSeconds();
        const double into = model.stepStartedAt() ? double(model.stepStartedAt()->msecsTo(at)) / 1000.0 : 0;
        const double remaining = std::max(0.0, length - into);
        f.clock = clockText(remaining);
        if (remaining <= 0) {
            f.caption = QStringLiteral("Odcinek minął — weź mniejszy kawałek");
            f.captionColor = Color::hex(0xFFD2BF);
        } else {
            f.caption = QStringLiteral("na ten krok");
            f.captionColor = Color::withOpacity(cream, 0.85);
        }
        // Runs down, unlike the race: 75 s into a step of 300 leaves 225, so 0.75.
        f.fraction = remaining / std::max(length, 1.0);
        break;
    }
    }
    return f;
}

Medal medal(qint64 rank) {
    switch (rank) {
    case 1:
        return {QStringLiteral("trophy.fill"), Color::hex(0xFFD27A)};
    case 2:
        return {QStringLiteral("medal.fill"), Color::hex(0xE3E7EA)};
    case 3:
        return {QStringLiteral("medal.fill"), Color::hex(0xE0A06A)};
    default:
        return {QStringLiteral("checkmark.circle.fill"), Color::white(0.5)};
    }
}

// The count is tested before the rank, since a lone race ranked first would otherwise be announced
// as a new record.
QString raceHeadline(const EffortOutcome& o) {
    if (o.count == 1)
        return QStringLiteral("Pierwszy rekord");
    if (o.rank == 1)
        return QStringLiteral("Nowy rekord!");
    if (o.rank == 2 || o.rank == 3)
        return QString::number(o.rank) + QStringLiteral(". najlepszy czas");
    return QStringLiteral("Ukończone");
}

QString otherHeadline(TimerKind kind, int stepsDone) {
    if (kind == TimerKind::zone)
        return QStringLiteral("W żywiole");
    return QString::number(stepsDone) +
           (stepsDone == 1 ? QStringLiteral(" krok") : QStringLiteral(" kroków")) +
           QStringLiteral(" zrobione");
}

QList<QPair<QString, QString>> stats(const EffortOutcome& o, const TaskSegment* segment) {
    QList<QPair<QString, QString>> out;
    out.append({QStringLiteral("Próby"), QString::number(o.count)});
    if (o.previousBest) {
        out.append({o.rank == 1 ? QStringLiteral("Poprawa") : QStringLiteral("Do rekordu"),
                    deltaText(o.seconds - *o.previousBest)});
        // The smaller of the two is the record as it stands now: 80 s after a best of 90 shows 80,
        // while 95 s leaves 90.
        out.append({QStringLiteral("Rekord"), clockText(std::min(o.seconds, *o.previousBest))});
    }
    if (segment && o.count >= 2)
        if (const auto average = segment->average())
            out.append({QStringLiteral("Średnio"), clockText(*average)});
    return out;
}

QString attemptDate(const QDateTime& when, const QTimeZone& zone) {
    // The fixed locale keeps month names Polish whatever the system language is.
    return QLocale(QLocale::Polish, QLocale::Poland)
        .toString(when.toTimeZone(zone), QStringLiteral("d MMM, HH:mm"));
}

QList<AttemptRow> lastRaces(const TaskSegment& segment, const QTimeZone& zone) {
    const QVector<Effort> races = segment.races();
    if (races.size() < 2)
        return {};
    const std::optional<double> best = segment.best();
    QList<AttemptRow> rows;
    // Walks back from the end for at most five rows: with 7 races i runs from 6 to 2, with 3 from
    // 2 to 0.
    for (qsizetype i = races.size() - 1; i >= 0 && i >= races.size() - 5; --i) {
        const Effort& e = races.at(i);
        // rows.isEmpty() is evaluated before the append, so it is true for the first row only. The
        // trophy test is an exact comparison of doubles, so equal best times each get one.
        rows.append(
            {attemptDate(e.date, zone), clockText(e.seconds), best && e.seconds == *best, rows.isEmpty()});
    }
    return rows;
}

QString zoneSentence(double zoneToday) {
    return QStringLiteral("Dziś w strefie skupienia łącznie: ") + clockText(zoneToday) +
           QStringLiteral(". Ten czas był Twój — bez wyścigu.");
}

QString stepsSentence() {
    return QStringLiteral("Mały krok to też postęp. Gdy napięcie spada, możesz wydłużyć odcinek albo wrócić "
                          "do większego kawałka.");
}

QString sourcesLine(const QList<EngineSource>& sources) {
    QStringList parts;
    for (const EngineSource& s : sources)
        parts << QStringLiteral("[") + s.id + QStringLiteral("] ") + s.author + QStringLiteral(" (") +
                     s.year + QStringLiteral(")");
    return QStringLiteral("Źródła: ") + parts.join(QStringLiteral(" · "));
}

QString finishTitle(const FocusTimerModel& model) {
    return model.limitMinutes() ? QStringLiteral("Wróć do rozmowy") : QStringLiteral("Dalej");
}

} // namespace FocusScreens
