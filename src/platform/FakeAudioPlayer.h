#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>

#include "platform/AudioPlayer.h"

// A silent player for tests: its position runs on its Clock (a ManualClock in
// tests) and it reports the end of a file played once when the clock gets there.
class FakeAudioPlayer : public AudioPlayer {
    Q_OBJECT
public:
    FakeAudioPlayer(const QString& file, double duration, bool startFails, Clock& clock);
    ~FakeAudioPlayer() override;

    void setLoops(int loops) override;
    bool play() override;
    void stop() override;
    bool isPlaying() const override { return m_playing; }
    double currentTime() const override;
    double duration() const override { return m_duration; }
    void setCurrentTime(double seconds) override;

    const QString& file() const { return m_file; }
    // The volume last handed to the output.
    float appliedVolume() const { return m_applied; }
    bool wasStopped() const { return m_stopped; }
    // Clock uptime of the stop, -1 before it.
    double stoppedAt() const { return m_stoppedAt; }
    // As if the output broke down after the start.
    void breakDown() { emit failed(); }

protected:
    void applyVolume(float volume) override { m_applied = volume; }

private:
    void scheduleEnd();

    QString m_file;
    double m_duration;
    bool m_startFails;
    bool m_playing = false;
    bool m_stopped = false;
    double m_stoppedAt = -1;
    double m_position = 0; // at m_since
    double m_since = 0;
    float m_applied = 0;
    std::unique_ptr<Clock::Timer> m_end;
};

class FakeAudioFactory : public AudioPlayerFactory {
public:
    std::unique_ptr<AudioPlayer> create(const QString& file, Clock& clock) override;

    // Seconds of every file unless durations names it.
    double defaultDuration = 180;
    QHash<QString, double> durations; // by file name
    QSet<QString> cannotOpen;         // file names whose player is not created
    QSet<QString> cannotStart;        // file names whose player does not start

    // Every player made so far, oldest first (null once released).
    QList<QPointer<FakeAudioPlayer>> players;
    FakeAudioPlayer* last() const { return players.isEmpty() ? nullptr : players.last().data(); }
};
