#pragma once

#include "kit/DevaVocabulary.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Defaults;
class SystemSound;

// The clock of one self-chosen task: a planned countdown that pauses, takes
// five-minute steps, rings at time up and counts on past the plan, with a
// stopwatch for the time an agent works. It draws nothing; the corner clock
// reads it at its own pace. One model serves every run. Main thread only.
class SoloTimerModel : public QObject {
    Q_OBJECT
public:
    enum class Phase { running, paused, timeUp, overtime, done };
    Q_ENUM(Phase)

    // Gives a position below n with equal chance.
    using Draw = std::function<int(int n)>;

    static constexpr double tickSeconds = 0.25;

    SoloTimerModel(Clock& clock, Defaults& defaults, SystemSound& sound, Draw draw = {},
                   QObject* parent = nullptr);
    ~SoloTimerModel() override;

    static QString defaultSound(DevaState state);
    // Positions in Inspiration::all(), in the order the thought card pages them.
    static QList<int> inspirations(DevaState state);

    QString task() const { return m_task; }
    void setTask(const QString& task);
    int minutes() const { return m_minutes; }
    void setMinutes(int minutes);
    DevaState state() const { return m_state; }
    bool withMusic() const { return m_withMusic; }
    // Stored under "soloMusic" at every assignment.
    void setWithMusic(bool on);
    QString sound() const { return m_sound; }
    void setSound(const QString& file);
    int inspiration() const { return m_inspiration; }
    void setInspiration(int position);
    Phase phase() const { return m_phase; }
    double total() const { return m_total; }
    QDateTime endDate() const { return m_endDate; }
    double frozenRemaining() const { return m_frozenRemaining; }
    QDateTime startedAt() const { return m_startedAt; }
    double workedSeconds() const { return m_workedSeconds; }
    double agentAccum() const { return m_agentAccum; }
    std::optional<QDateTime> agentStartedAt() const { return m_agentStartedAt; }
    bool tickerActive() const { return m_ticker && m_ticker->isActive(); }
    Clock& clock() const { return m_clock; }

    std::function<void()> onDone;

    void choose(DevaState state);
    void nextInspiration();
    void start();
    double remaining(const QDateTime& at) const;
    double worked(const QDateTime& at) const;
    double overtime(const QDateTime& at) const;
    void continueOvertime();
    void togglePause();
    void add(double seconds);
    bool agentRunning() const { return bool(m_agentStartedAt); }
    double agentSeconds(const QDateTime& at) const;
    void toggleAgent(const QDateTime& at);
    double agentShare() const;
    void cancel();
    void done();

signals:
    // Any published value changed; never sent per tick.
    void changed();

private:
    void tick();
    void finishTime();
    QDateTime now() const { return m_clock.now(); }

    Clock& m_clock;
    Defaults& m_defaults;
    SystemSound& m_systemSound;
    Draw m_draw;

    QString m_task;
    int m_minutes = 15;
    DevaState m_state = DevaState::boredom;
    bool m_withMusic = true;
    QString m_sound;
    int m_inspiration = 0;
    Phase m_phase = Phase::running;
    double m_total = 0;
    QDateTime m_endDate;
    double m_frozenRemaining = 0;
    QDateTime m_startedAt;
    double m_workedSeconds = 0;
    double m_agentAccum = 0;
    std::optional<QDateTime> m_agentStartedAt;

    std::unique_ptr<Clock::Timer> m_ticker;
    double m_pausedTotal = 0;
    std::optional<QDateTime> m_pausedAt;
};
