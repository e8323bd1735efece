#pragma once

#include "focus/EffortStore.h"
#include "focus/FocusTimerModel.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QTimeZone>
#include <optional>

struct RoleOption;

// What the focus timer's screens show, as plain values: the views only lay
// these out, and tests read them for fixed models and frame dates.
namespace FocusScreens {

struct Header {
    QString title;
    QString symbol;
};
Header header(bool firstRun, FocusTimerModel::Step step, TimerKind kind);

// The first three areas of a role, joined.
QString roleSubtitle(const RoleOption& role);
// "1 próba", "3 prób".
QString attempts(qsizetype n);

// The line under the task field of a race; nothing when it does not show.
struct Banner {
    QString symbol;
    QString text;
    std::optional<QString> limit;
};
std::optional<Banner> recordBanner(const FocusTimerModel& model);

// One frame of a running gauge group at the frame's date.
struct RunningFrame {
    QString clock;
    QString caption;     // the line under the clock
    QColor captionColor; // at full opacity where the caption is a warning or the record gap
    QString recordLine;  // race with a record only: "Rekord 1:30"
    double fraction = 0; // how full the water is, before clamping
    double t = 0;        // the waves' time
};
RunningFrame frame(const FocusTimerModel& model, const QDateTime& at);
// Seconds since 1 January 2001 UTC, reduced modulo 10000.
double waveTime(const QDateTime& at);
// Seconds since 1 January 2001 UTC, not reduced.
double referenceSeconds(const QDateTime& at);

struct Medal {
    QString symbol;
    QColor disc;
};
Medal medal(qint64 rank);
QString raceHeadline(const EffortOutcome& outcome);
QString otherHeadline(TimerKind kind, int stepsDone);
// (label, value) per tile, in order.
QList<QPair<QString, QString>> stats(const EffortOutcome& outcome, const TaskSegment* segment);

struct AttemptRow {
    QString date;
    QString clock;
    bool trophy = false;
    bool newest = false;
};
// The task's last five races, newest first; empty unless it has more than one.
QList<AttemptRow> lastRaces(const TaskSegment& segment, const QTimeZone& zone = QTimeZone::systemTimeZone());
// "17 gru, 09:41" in the zone.
QString attemptDate(const QDateTime& when, const QTimeZone& zone = QTimeZone::systemTimeZone());

QString zoneSentence(double zoneToday);
QString stepsSentence();
QString sourcesLine(const QList<EngineSource>& sources);
QString finishTitle(const FocusTimerModel& model);

} // namespace FocusScreens
