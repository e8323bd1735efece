/*
 * Runs a countdown from stored dates instead of counting ticks: remaining, worked and overtime are
 * worked out for the moment the caller passes, from the start, the end and the pause totals.
 * start() resets the figures of a run, and a repeating ticker merely watches for the end and hands
 * over to finishTime(). From there continueOvertime() or add() carries on, until done() or
 * cancel() closes the run. done() is the one that settles the worked time and calls onDone.
 */
#include "solo/SoloTimerModel.h"

#include "platform/Defaults.h"
#include "platform/SystemSound.h"
#include "solo/SoloSettings.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace {

// Signed: 1500 ms gives 1.5, and a "to" before "from" gives a negative number, which is why
// callers clamp the result.
double seconds(const QDateTime& from, const QDateTime& to) {
    return from.msecsTo(to) / 1000.0;
}

} // namespace

SoloTimerModel::SoloTimerModel(Clock& clock, Defaults& defaults, SystemSound& sound, Draw draw,
                               QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_defaults(defaults)
    , m_systemSound(sound)
    , m_draw(std::move(draw)) {
    // Calling an empty std::function throws, so a missing draw is replaced by one that gives 0 to
    // n - 1.
    if (!m_draw)
        m_draw = [](int n) { return int(QRandomGenerator::global()->bounded(n)); };
    m_withMusic = m_defaults.boolValue(SoloSettings::name(SoloSettings::music), true);
    // The phase is running even before start(), so remaining() already reads m_endDate; setting it
    // to the present makes the answer 0.
    m_endDate = now();
    m_startedAt = m_endDate;
}

SoloTimerModel::~SoloTimerModel() = default;

QString SoloTimerModel::defaultSound(DevaState state) {
    return state == DevaState::anxiety ? QStringLiteral("binatural-miks-binauralny.m4a")
                                       : QStringLiteral("binatural-miks-binauralny2.m4a");
}

QList<int> SoloTimerModel::inspirations(DevaState state) {
    switch (state) {
    case DevaState::boredom:
        return {1, 2};
    case DevaState::deva:
        return {5, 4, 3};
    case DevaState::anxiety:
        return {0, 7, 6};
    }
    return {};
}

void SoloTimerModel::setTask(const QString& task) {
    if (task == m_task)
        return;
    m_task = task;
    emit changed();
}

void SoloTimerModel::setMinutes(int minutes) {
    if (minutes == m_minutes)
        return;
    m_minutes = minutes;
    emit changed();
}

void SoloTimerModel::setWithMusic(bool on) {
    // Written ahead of the equality check, so choosing the value already in use still stores it.
    m_defaults.setValue(SoloSettings::name(SoloSettings::music), on);
    if (on == m_withMusic)
        return;
    m_withMusic = on;
    emit changed();
}

void SoloTimerModel::setSound(const QString& file) {
    if (file == m_sound)
        return;
    m_sound = file;
    emit changed();
}

void SoloTimerModel::setInspiration(int position) {
    if (position == m_inspiration)
        return;
    m_inspiration = position;
    emit changed();
}

// Overwrites any sound and thought set earlier, so setSound() and setInspiration() have to come
// after it to last.
void SoloTimerModel::choose(DevaState state) {
    m_state = state;
    m_sound = defaultSound(state);
    const QList<int> list = inspirations(state);
    // The clamp guards the index against an injected draw: with three entries, 5 becomes 2 and -1
    // becomes 0.
    m_inspiration =
        list.isEmpty() ? 0 : list.at(std::clamp(m_draw(int(list.size())), 0, int(list.size()) - 1));
    emit changed();
}

void SoloTimerModel::nextInspiration() {
    const QList<int> list = inspirations(m_state);
    if (list.size() < 2)
        return;
    // The last entry wraps to the first: for anxiety {0, 7, 6}, position 6 has index 2, and (2 +
    // 1) % 3 leads back to 0. A position outside the list stays as it is.
    const qsizetype i = list.indexOf(m_inspiration);
    if (i < 0)
        return;
    setInspiration(list.at((i + 1) % list.size()));
}

// Clears what the previous run left, since the model is reused. A plan of 0 minutes or less runs
// as 60 seconds, while m_minutes keeps its value.
void SoloTimerModel::start() {
    m_total = std::max(m_minutes, 1) * 60.0;
    m_startedAt = now();
    m_endDate = m_startedAt.addMSecs(qint64(std::llround(m_total * 1000)));
    m_pausedTotal = 0;
    m_pausedAt.reset();
    m_workedSeconds = 0;
    m_agentAccum = 0;
    m_agentStartedAt.reset();
    m_phase = Phase::running;
    tick();
    emit changed();
}

void SoloTimerModel::tick() {
    m_ticker.reset();
    // The callback holds a QPointer, so a tick that comes after the model is destroyed finds null
    // and returns.
    QPointer<SoloTimerModel> self(this);
    m_ticker = m_clock.every(tickSeconds, [self] {
        Q_ASSERT(!self || QThread::currentThread() == self->thread());
        if (!self)
            return;
        // The ticker goes on through a pause, so the phase is tested first. In the other phases
        // remaining() can be 0 as well, and without this test the end would be announced again on
        // later ticks.
        if (self->m_phase == Phase::running && self->remaining(self->now()) <= 0)
            self->finishTime();
    });
}

void SoloTimerModel::finishTime() {
    // Cancelled but not reset, because this can run inside the ticker's own callback, where a
    // reset would destroy the timer in use.
    if (m_ticker)
        m_ticker->cancel();
    if (m_pausedAt) {
        m_pausedTotal += seconds(*m_pausedAt, now());
        m_pausedAt.reset();
    }
    m_phase = Phase::timeUp;
    m_systemSound.play(QStringLiteral("Glass"));
    emit changed();
}

double SoloTimerModel::remaining(const QDateTime& at) const {
    switch (m_phase) {
    case Phase::timeUp:
    case Phase::overtime:
    case Phase::done:
        return 0;
    case Phase::paused:
        // m_endDate is out of date during a pause, so the figure saved by togglePause() stands in
        // for it.
        return m_frozenRemaining;
    case Phase::running:
        break;
    }
    return std::max(0.0, seconds(at, m_endDate));
}

// Elapsed time less closed pauses and the one still open. Started at 10:00, with 2 minutes of
// closed pauses and a pause open since 10:20, 10:25 gives 25 - (2 + 5) = 18 minutes.
double SoloTimerModel::worked(const QDateTime& at) const {
    if (m_phase == Phase::done)
        return m_workedSeconds;
    const double open = m_pausedAt ? seconds(*m_pausedAt, at) : 0.0;
    const double w = seconds(m_startedAt, at) - (m_pausedTotal + open);
    return std::isnan(w) || w < 0 ? 0.0 : w;
}

// Depends on the worked time, not on the phase, so time spent at timeUp before continueOvertime()
// counts too.
double SoloTimerModel::overtime(const QDateTime& at) const {
    return std::max(0.0, worked(at) - m_total);
}

void SoloTimerModel::continueOvertime() {
    if (m_phase != Phase::timeUp)
        return;
    m_phase = Phase::overtime;
    emit changed();
}

void SoloTimerModel::togglePause() {
    const QDateTime t = now();
    if (m_phase == Phase::paused) {
        if (m_pausedAt)
            m_pausedTotal += seconds(*m_pausedAt, t);
        m_pausedAt.reset();
        // Resuming moves the end: 300 seconds frozen and resumed at 10:10 end at 10:15.
        m_endDate = t.addMSecs(qint64(std::llround(m_frozenRemaining * 1000)));
        m_phase = Phase::running;
    } else if (m_phase == Phase::running) {
        m_frozenRemaining = remaining(t);
        m_pausedAt = t;
        m_phase = Phase::paused;
    } else {
        return;
    }
    emit changed();
}

void SoloTimerModel::add(double x) {
    const QDateTime t = now();
    switch (m_phase) {
    case Phase::running: {
        const double r = std::max(0.0, remaining(t) + x);
        m_endDate = t.addMSecs(qint64(std::llround(r * 1000)));
        // With 120 of 900 seconds left, -300 gives r = 0 and a total of 600, and the run finishes
        // at once. The max keeps the total from going negative: a 60-second plan less 300 becomes
        // 0, not -240.
        m_total = std::max(m_total + x, r);
        emit changed();
        if (r <= 0)
            finishTime();
        return;
    }
    case Phase::paused:
        // Reaching 0 here does not ring; the run stays paused, and the first tick after resuming
        // finishes it.
        m_frozenRemaining = std::max(0.0, m_frozenRemaining + x);
        m_total = m_total + x <= m_frozenRemaining ? m_frozenRemaining : m_total + x;
        emit changed();
        return;
    case Phase::timeUp:
        if (x <= 0)
            return;
        m_endDate = t.addMSecs(qint64(std::llround(x * 1000)));
        m_total += x;
        m_phase = Phase::running;
        // finishTime() cancelled the ticker, so a new one is needed to notice the new end.
        tick();
        emit changed();
        return;
    case Phase::overtime:
    case Phase::done:
        return;
    }
}

// Closed stretches plus the open one. Pauses of the task are not taken off.
double SoloTimerModel::agentSeconds(const QDateTime& at) const {
    return m_agentAccum + (m_agentStartedAt ? seconds(*m_agentStartedAt, at) : 0.0);
}

void SoloTimerModel::toggleAgent(const QDateTime& at) {
    if (m_phase == Phase::done)
        return;
    if (!m_agentStartedAt) {
        m_agentStartedAt = at;
    } else {
        m_agentAccum += seconds(*m_agentStartedAt, at);
        m_agentStartedAt.reset();
    }
    emit changed();
}

// Reads m_workedSeconds, which start() zeroes and done() fills, so the share is 0 during a run.
// 300 of 1200 seconds gives 0.25; the cap matters because the agent's time runs on through pauses.
double SoloTimerModel::agentShare() const {
    return m_workedSeconds > 0 ? std::min(m_agentAccum / m_workedSeconds, 1.0) : 0.0;
}

// Ends the run without calling onDone, and drops an open agent stretch instead of adding it.
void SoloTimerModel::cancel() {
    m_ticker.reset();
    m_agentStartedAt.reset();
    m_pausedAt.reset();
    m_phase = Phase::done;
    emit changed();
}

void SoloTimerModel::done() {
    if (m_phase == Phase::done)
        return;
    // One moment closes the agent stretch, the pause and the worked time, so the figures agree
    // with each other.
    const QDateTime t = now();
    if (m_agentStartedAt) {
        m_agentAccum += seconds(*m_agentStartedAt, t);
        m_agentStartedAt.reset();
    }
    if (m_pausedAt)
        m_pausedTotal += seconds(*m_pausedAt, t);
    m_workedSeconds = std::max(0.0, seconds(m_startedAt, t) - m_pausedTotal);
    m_pausedAt.reset();
    if (m_ticker)
        m_ticker->cancel();
    // Set after m_workedSeconds, because worked() returns that field from this phase on. Listeners
    // and onDone then read final figures.
    m_phase = Phase::done;
    emit changed();
    if (onDone)
        onDone();
}
