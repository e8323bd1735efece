/*
 * Runs a timed attempt from the first-run questions through setup and running to its result. The
 * setters emit only on a real change, and the operations below are built from them, so a view can
 * follow the signals alone. Starting stamps the run, stopping hands its duration to the effort
 * store, and the returned outcome feeds the summary and the insight. Operations that move to
 * another step change the step last, because views rebuild on that signal and read everything else
 * at that moment. Insight answers come back later from an engine task and are matched to the
 * latest request by a batch number.
 */
#include "focus/FocusTimerModel.h"

#include "engine/ChallengeStore.h"
#include "engine/EngineTask.h"
#include "focus/FocusInsight.h"
#include "kit/TextTime.h"
#include "platform/Clock.h"

// The returned function holds its own copy of the client, so it stays usable after the engine
// result passed in is gone. A failed lookup gives an empty function, which loadInsight and
// hasEngine test for.
FocusTimerModel::Ask FocusTimerModel::askOf(const EngineResult<EngineClient>& engine) {
    if (!engine)
        return {};
    const EngineClient client = engine.value();
    return [client](const QString& question, const QString& mode) { return client.ask(question, mode); };
}

FocusTimerModel::FocusTimerModel(ChallengeStore& store, EffortStore& efforts, QObject* parent)
    : FocusTimerModel(store, efforts, askOf(EngineClient::locate()), Clock::current(), parent) {}

FocusTimerModel::FocusTimerModel(ChallengeStore& store, EffortStore& efforts, Ask ask, Clock& clock,
                                 QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_efforts(efforts)
    , m_ask(std::move(ask))
    , m_clock(clock) {}

// Properties.

void FocusTimerModel::setStep(Step step) {
    // stepChanged makes FocusTimerView replace the step's widget, so setting the current step
    // again must stay silent or the widget would be rebuilt for nothing.
    if (step == m_step)
        return;
    m_step = step;
    emit stepChanged();
}

void FocusTimerModel::setTask(const QString& task) {
    if (task == m_task)
        return;
    m_task = task;
    emit taskChanged();
}

void FocusTimerModel::setStartedAt(const std::optional<QDateTime>& when) {
    if (when == m_startedAt)
        return;
    m_startedAt = when;
    emit startedAtChanged();
}

void FocusTimerModel::setOutcome(const std::optional<EffortOutcome>& outcome) {
    if (outcome == m_outcome)
        return;
    m_outcome = outcome;
    emit outcomeChanged();
}

void FocusTimerModel::setChoice(ResultChoice choice) {
    if (choice == m_choice)
        return;
    m_choice = choice;
    emit choiceChanged();
}

// Sections and sources change together under one signal, so a listener never sees new sections
// beside old sources. Both lists are compared, since either may differ alone.
void FocusTimerModel::setInsight(const QList<EngineSection>& sections, const QList<EngineSource>& sources) {
    if (sections == m_insight && sources == m_insightSources)
        return;
    m_insight = sections;
    m_insightSources = sources;
    emit insightChanged();
}

void FocusTimerModel::setLoadingInsight(bool loading) {
    if (loading == m_loadingInsight)
        return;
    m_loadingInsight = loading;
    emit loadingInsightChanged();
}

void FocusTimerModel::setKind(TimerKind kind) {
    if (kind == m_kind)
        return;
    m_kind = kind;
    emit kindChanged();
}

void FocusTimerModel::setStepMinutes(int minutes) {
    if (minutes == m_stepMinutes)
        return;
    m_stepMinutes = minutes;
    emit stepMinutesChanged();
}

void FocusTimerModel::setStepsDone(int n) {
    if (n == m_stepsDone)
        return;
    m_stepsDone = n;
    emit stepsDoneChanged();
}

void FocusTimerModel::setStepStartedAt(const std::optional<QDateTime>& when) {
    if (when == m_stepStartedAt)
        return;
    m_stepStartedAt = when;
    emit stepStartedAtChanged();
}

// Derived values.

bool FocusTimerModel::competitive() const {
    // A profile whose style question has no answer yet counts as competitive.
    const auto& style = m_store.profile().style;
    return !style || *style != QLatin1String("collaboration");
}

// A task the store does not know has no segment and gives no record, the same as a segment without
// a best race.
std::optional<double> FocusTimerModel::record() const {
    const TaskSegment* segment = m_efforts.segment(m_task);
    return segment ? segment->best() : std::nullopt;
}

QString FocusTimerModel::summary() const {
    if (!m_outcome)
        return {};
    const QString clock = clockText(m_outcome->seconds);
    const QString head = QStringLiteral("„") + m_task + QStringLiteral("” — ");
    switch (m_kind) {
    case TimerKind::race: {
        QString rank;
        // The count is tested before the rank, so a first attempt reads as a first try and not as
        // a new record. With five attempts and rank 2 the text is "2. wynik z 5".
        if (m_outcome->count == 1)
            rank = QStringLiteral("pierwsza próba");
        else if (m_outcome->rank == 1)
            rank = QStringLiteral("nowy rekord");
        else
            rank = QString::number(m_outcome->rank) + QStringLiteral(". wynik z ") +
                   QString::number(m_outcome->count);
        return head + clock + QStringLiteral(" (") + rank + QStringLiteral("). ORVOLANE");
    }
    case TimerKind::zone:
        return head + clock + QStringLiteral(" w strefie skupienia. ORVOLANE");
    case TimerKind::steps:
        return head + QString::number(m_stepsDone) + QStringLiteral(" małych kroków w ") + clock +
               QStringLiteral(". ORVOLANE");
    }
    return {};
}

// Operations.

void FocusTimerModel::emptyRun() {
    // Returns the run's fields to their state before a start; task, kind and limit are left to the
    // caller.
    setStepsDone(0);
    setStepStartedAt(std::nullopt);
    setStartedAt(std::nullopt);
    setOutcome(std::nullopt);
    setInsight({}, {});
}

void FocusTimerModel::reset(bool firstRun, const QString& task, std::optional<int> limitMinutes,
                            TimerKind kind) {
    if (firstRun != m_firstRun) {
        m_firstRun = firstRun;
        emit firstRunChanged();
    }
    setTask(task);
    if (limitMinutes != m_limitMinutes) {
        m_limitMinutes = limitMinutes;
        emit limitMinutesChanged();
    }
    setKind(kind);
    emptyRun();
    // The step comes last, so a setup widget built on stepChanged already finds the new task,
    // limit and kind. A first run with a stored role goes straight to the style question.
    if (firstRun)
        setStep(m_store.profile().role.isEmpty() ? Step::role : Step::style);
    else
        setStep(Step::setup);
}

void FocusTimerModel::chooseRole(const QString& id) {
    // The profile is copied, changed in one field and written back, which keeps its other answers.
    ChallengeProfile profile = m_store.profile();
    profile.role = id;
    m_store.setProfile(profile);
    m_store.saveProfile();
    setStep(Step::style);
}

void FocusTimerModel::chooseStyle(bool competition) {
    ChallengeProfile profile = m_store.profile();
    profile.style = competition ? QStringLiteral("competition") : QStringLiteral("collaboration");
    m_store.setProfile(profile);
    m_store.saveProfile();
    // On a first run the step stays on the style question and onFinish takes over; otherwise the
    // answer leads back to the setup.
    if (m_firstRun) {
        if (onFinish)
            onFinish();
    } else {
        setStep(Step::setup);
    }
}

void FocusTimerModel::start() {
    if (!canStart())
        return;
    // A known task takes over the stored segment's name, so the run shows and records that
    // spelling and not the typed one.
    if (const TaskSegment* segment = m_efforts.segment(m_task))
        setTask(segment->name);
    setOutcome(std::nullopt);
    setInsight({}, {});
    // One clock reading serves both stamps, so the first small step begins at exactly the same
    // instant as the whole run.
    const QDateTime now = m_clock.now();
    setStartedAt(now);
    setStepsDone(0);
    setStepStartedAt(now);
    setStep(Step::running);
}

void FocusTimerModel::completeStep(const QDateTime& at) {
    // Ignores a call that arrives outside a running steps session, so the count cannot change in
    // the setup or after the stop.
    if (m_step != Step::running || m_kind != TimerKind::steps)
        return;
    setStepsDone(m_stepsDone + 1);
    setStepStartedAt(at);
}

void FocusTimerModel::completeStep() {
    completeStep(m_clock.now());
}

// Gives the current small step its full time again without counting it as done.
void FocusTimerModel::restartStep(const QDateTime& at) {
    if (m_step != Step::running || m_kind != TimerKind::steps)
        return;
    setStepStartedAt(at);
}

void FocusTimerModel::restartStep() {
    restartStep(m_clock.now());
}

void FocusTimerModel::stop(const QDateTime& at) {
    if (m_step != Step::running || !m_startedAt)
        return;
    // Milliseconds become fractional seconds: 90500 ms gives 90.5. An end before the start, as
    // after a clock change, counts as 0 and not as a negative time.
    const double seconds = std::max(0.0, double(m_startedAt->msecsTo(at)) / 1000.0);
    // Only the steps kind stores a step count; a race or zone stores none, which differs from zero
    // steps.
    const std::optional<qint64> steps =
        m_kind == TimerKind::steps ? std::optional<qint64>(m_stepsDone) : std::nullopt;
    const EffortOutcome outcome = m_efforts.record(m_task, seconds, at, m_kind, steps);
    // The end time identifies the stored effort; burn passes the same value to remove it.
    m_recordedAt = at;
    setOutcome(outcome);
    setChoice(ResultChoice::open);
    // Outcome and choice are in place before the result widget is built. The insight is requested
    // afterwards, so the result shows without waiting for the engine.
    setStep(Step::result);
    // Only a race can ask the record questions; a zone or steps run passes false even at rank 1.
    loadInsight(m_kind == TimerKind::race && outcome.rank == 1);
}

void FocusTimerModel::stop() {
    stop(m_clock.now());
}

void FocusTimerModel::burn() {
    // Clearing the time afterwards means a second burn removes nothing more from the store.
    if (m_recordedAt)
        m_efforts.removeEffort(m_task, *m_recordedAt);
    m_recordedAt.reset();
    setChoice(ResultChoice::burned);
}

void FocusTimerModel::cancel() {
    if (m_step != Step::running)
        return;
    // Nothing has to be removed from the store, because an attempt is recorded only by stop. Task
    // and kind stay for the next start.
    setStartedAt(std::nullopt);
    setStep(Step::setup);
}

void FocusTimerModel::again() {
    // Clears the shown result but leaves the recorded effort in the store, and keeps the task for
    // another attempt.
    setOutcome(std::nullopt);
    setStartedAt(std::nullopt);
    setInsight({}, {});
    setStep(Step::setup);
}

void FocusTimerModel::loadInsight(bool record) {
    if (!m_ask)
        return;
    // Suppose a first stop takes batch 1 and a second takes batch 2 before the answers arrive.
    // Batch 1 then finds 2 in the member and returns, leaving the loading flag set until batch 2
    // publishes.
    const quint64 batch = ++m_insightBatch;
    setLoadingInsight(true);
    const QStringList questions = FocusInsight::questions(record, m_kind);
    // The work function captures copies of the ask, the questions and the flag, never the model,
    // because it runs on an engine thread. Only the second function, which receives the picked
    // insight, touches members.
    runEngineTask(
        this,
        [ask = m_ask, questions, record] {
            QList<EngineResult<EngineReply>> replies;
            // Questions are asked one after another, so the replies keep the questions' order when
            // pick receives them.
            for (const QString& question : questions)
                replies.append(ask(question, FocusInsight::mode));
            return FocusInsight::pick(record, replies);
        },
        [this, batch](const FocusInsight::Picked& picked) {
            // A stop since then asked again; its answers are the ones to show.
            if (batch != m_insightBatch)
                return;
            setInsight(picked.sections, picked.sources);
            setLoadingInsight(false);
        });
}
