#pragma once

#include "engine/EngineClient.h"
#include "focus/EffortStore.h"
#include "kit/DevaVocabulary.h"
#include "kit/ResultChoice.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class ChallengeStore;
class Clock;

// The focus timer screen's state and actions: the two first-run questions,
// then timed attempts at a named task as a race, a zone or small steps. A
// stop records the attempt at once and asks the engine for an insight.
// Main thread only; the engine questions run on an engine thread.
class FocusTimerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(Step step READ step WRITE setStep NOTIFY stepChanged)
    Q_PROPERTY(QString task READ task WRITE setTask NOTIFY taskChanged)
    Q_PROPERTY(bool loadingInsight READ loadingInsight NOTIFY loadingInsightChanged)
    Q_PROPERTY(bool firstRun READ firstRun NOTIFY firstRunChanged)
    Q_PROPERTY(int stepMinutes READ stepMinutes WRITE setStepMinutes NOTIFY stepMinutesChanged)
    Q_PROPERTY(int stepsDone READ stepsDone NOTIFY stepsDoneChanged)
public:
    enum class Step { role, style, setup, running, result };
    Q_ENUM(Step)

    // One engine question; called on an engine thread, so it must not touch the model.
    using Ask = std::function<EngineResult<EngineReply>(const QString& question, const QString& mode)>;
    // The engine's ask, or nothing when it was not found.
    static Ask askOf(const EngineResult<EngineClient>& engine);

    // Locates the engine once, with the process's clock.
    FocusTimerModel(ChallengeStore& store, EffortStore& efforts, QObject* parent = nullptr);
    // An empty ask is an engine that was not found.
    FocusTimerModel(ChallengeStore& store, EffortStore& efforts, Ask ask, Clock& clock,
                    QObject* parent = nullptr);

    Step step() const { return m_step; }
    void setStep(Step step);
    const QString& task() const { return m_task; }
    void setTask(const QString& task);
    const std::optional<QDateTime>& startedAt() const { return m_startedAt; }
    void setStartedAt(const std::optional<QDateTime>& when);
    const std::optional<EffortOutcome>& outcome() const { return m_outcome; }
    ResultChoice choice() const { return m_choice; }
    void setChoice(ResultChoice choice);
    const std::optional<QDateTime>& recordedAt() const { return m_recordedAt; }
    const QList<EngineSection>& insight() const { return m_insight; }
    const QList<EngineSource>& insightSources() const { return m_insightSources; }
    bool loadingInsight() const { return m_loadingInsight; }
    bool firstRun() const { return m_firstRun; }
    const std::optional<int>& limitMinutes() const { return m_limitMinutes; }
    TimerKind kind() const { return m_kind; }
    void setKind(TimerKind kind);
    int stepMinutes() const { return m_stepMinutes; }
    void setStepMinutes(int minutes);
    int stepsDone() const { return m_stepsDone; }
    const std::optional<QDateTime>& stepStartedAt() const { return m_stepStartedAt; }

    // Called when the first-run questions are answered and by the result's finish button.
    std::function<void()> onFinish;

    ChallengeStore& store() const { return m_store; }
    EffortStore& efforts() const { return m_efforts; }
    Clock& clock() const { return m_clock; }
    bool hasEngine() const { return bool(m_ask); }

    // True unless the profile's style is "collaboration".
    bool competitive() const;
    // The typed task's best race.
    std::optional<double> record() const;
    bool canStart() const { return !m_task.trimmed().isEmpty(); }
    double stepSeconds() const { return m_stepMinutes * 60.0; }
    // The share line of the last outcome; empty before a stop.
    QString summary() const;

    void reset(bool firstRun, const QString& task, std::optional<int> limitMinutes, TimerKind kind);
    void chooseRole(const QString& id);
    void chooseStyle(bool competition);
    void start();
    void completeStep(const QDateTime& at);
    void completeStep();
    void restartStep(const QDateTime& at);
    void restartStep();
    void stop(const QDateTime& at);
    void stop();
    void burn();
    void cancel();
    void again();

signals:
    void stepChanged();
    void taskChanged();
    void startedAtChanged();
    void outcomeChanged();
    void choiceChanged();
    void insightChanged();
    void loadingInsightChanged();
    void firstRunChanged();
    void limitMinutesChanged();
    void kindChanged();
    void stepMinutesChanged();
    void stepsDoneChanged();
    void stepStartedAtChanged();

private:
    void loadInsight(bool record);
    void setOutcome(const std::optional<EffortOutcome>& outcome);
    void setInsight(const QList<EngineSection>& sections, const QList<EngineSource>& sources);
    void setLoadingInsight(bool loading);
    void setStepsDone(int n);
    void setStepStartedAt(const std::optional<QDateTime>& when);
    void emptyRun();

    ChallengeStore& m_store;
    EffortStore& m_efforts;
    Ask m_ask;
    Clock& m_clock;

    Step m_step = Step::role;
    QString m_task;
    std::optional<QDateTime> m_startedAt;
    std::optional<EffortOutcome> m_outcome;
    ResultChoice m_choice = ResultChoice::open;
    std::optional<QDateTime> m_recordedAt;
    QList<EngineSection> m_insight;
    QList<EngineSource> m_insightSources;
    bool m_loadingInsight = false;
    bool m_firstRun = true;
    std::optional<int> m_limitMinutes;
    TimerKind m_kind = TimerKind::race;
    int m_stepMinutes = 10;
    int m_stepsDone = 0;
    std::optional<QDateTime> m_stepStartedAt;
    // Each stop's questions are one batch; only the latest may publish.
    quint64 m_insightBatch = 0;
};
