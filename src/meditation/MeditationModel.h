#pragma once

#include "kit/WritingMusic.h"
#include "meditation/BreathPattern.h"
#include "meditation/MeditationBell.h"
#include "meditation/MeditationSession.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class Defaults;

// The running meditation: the user's settings, the phases (setup, an
// 8-second preparation, the timed meditation with pauses, done), the clock
// with pauses left out, the bells, the looping music and the aura's
// breathing scale. Main thread only.
class MeditationModel : public QObject {
    Q_OBJECT
public:
    enum class Phase { setup, prep, running, paused, done };

    static constexpr double prepSeconds = 8;
    static constexpr double tickSeconds = 0.2;

    // Null arguments: the process-wide clock, the user's defaults, the shared
    // music player and the shared bell, each looked up when used.
    explicit MeditationModel(Clock* clock = nullptr, Defaults* defaults = nullptr,
                             WritingMusic* music = nullptr, MeditationBell* bell = nullptr,
                             QObject* parent = nullptr);
    ~MeditationModel() override;

    Phase phase() const { return m_phase; }
    int minutes() const { return m_minutes; }
    const QString& sound() const { return m_sound; }
    const QString& breathId() const { return m_breathId; }
    int intervalMinutes() const { return m_intervalMinutes; }
    bool hideClock() const { return m_hideClock; }
    const QDateTime& now() const { return m_now; }

    // Each setting goes into the user defaults at once.
    void setMinutes(int minutes);
    void setSound(const QString& sound);
    void setBreathId(const QString& id);
    void setIntervalMinutes(int minutes);
    void setHideClock(bool hide);
    // Only for pictures of a phase (the render mode); the road uses the operations.
    void setPhase(Phase phase);

    const BreathPattern& breath() const { return BreathPattern::byId(m_breathId); }
    // Planned seconds: max(minutes, 1) · 60.
    double total() const;
    // The first track of the player whose file is the sound; none for silence.
    std::optional<MusicTrack> track() const;
    // The track's band, else its name; "Cisza" without a track.
    QString soundName() const;
    // Meditated seconds up to now (or the given moment), pauses excluded.
    double elapsed() const { return elapsed(m_now); }
    double elapsed(const QDateTime& at) const;
    double remaining() const;
    double progress() const;
    double prepLeft() const;
    // The aura's scale at a moment: a ripple fading out over the preparation,
    // then the breathing pattern.
    double auraScale(const QDateTime& at) const;

    // The model's clock now, for drawing each frame between the ticks.
    QDateTime currentTime() const { return clock().now(); }

    std::optional<QDateTime> startedAt() const { return m_startedAt; }
    std::optional<QDateTime> endedAt() const { return m_endedAt; }
    bool ticking() const { return bool(m_ticker); }

    // Called once when a meditation finishes, after the phase became done.
    std::function<void()> onFinish;

    void begin();
    void togglePause();
    void finish();
    void cancel();
    // The record of the meditation: a new id, no mood, note or voice note.
    MeditationSession session() const;

    WritingMusic& music() const;
    MeditationBell& bell() const;

signals:
    // After any change of a setting, the phase or the clock.
    void changed();

private:
    Clock& clock() const;
    Defaults& defaults() const;
    void tick();
    static double seconds(const QDateTime& from, const QDateTime& to);
    template <typename T> void assign(T& member, const T& value);

    Clock* m_clock;
    Defaults* m_defaults;
    WritingMusic* m_music;
    MeditationBell* m_bell;

    Phase m_phase = Phase::setup;
    int m_minutes;
    QString m_sound;
    QString m_breathId;
    int m_intervalMinutes;
    bool m_hideClock;
    QDateTime m_now;

    std::optional<QDateTime> m_startedAt;
    std::optional<QDateTime> m_endedAt;
    std::optional<QDateTime> m_prepStart;
    std::optional<QDateTime> m_pausedAt;
    double m_pausedTotal = 0;
    int m_bellsRung = 0;
    std::unique_ptr<Clock::Timer> m_ticker;
};
