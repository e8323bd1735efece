/*
 * Simulates playback by arithmetic on the clock: while playing, the position is m_position plus
 * the uptime passed since m_since. A one-shot timer marks the end of an unlooped file, and
 * scheduleEnd() sets it anew when loops, position or play state change.
 */
#include "platform/FakeAudioPlayer.h"

#include <QFileInfo>
#include <cmath>

FakeAudioPlayer::FakeAudioPlayer(const QString& file, double duration, bool startFails, Clock& clock)
    : AudioPlayer(clock)
    , m_file(file)
    , m_duration(duration)
    , m_startFails(startFails) {}

FakeAudioPlayer::~FakeAudioPlayer() = default;

void FakeAudioPlayer::setLoops(int loops) {
    m_loops = loops;
    scheduleEnd();
}

bool FakeAudioPlayer::play() {
    if (m_startFails)
        return false;
    m_since = clock().uptime();
    m_playing = true;
    scheduleEnd();
    return true;
}

void FakeAudioPlayer::stop() {
    // Taken while m_playing is still true; afterwards currentTime() would return the old starting
    // position.
    m_position = currentTime();
    m_playing = false;
    m_stopped = true;
    m_stoppedAt = clock().uptime();
    m_end.reset();
}

double FakeAudioPlayer::currentTime() const {
    if (!m_playing)
        return m_position;
    const double t = m_position + (clock().uptime() - m_since);
    if (m_duration <= 0)
        return 0;
    // Endless looping wraps: 200 s into a 180 s file reads as 20.
    if (m_loops < 0)
        return std::fmod(t, m_duration);
    return std::min(t, m_duration);
}

void FakeAudioPlayer::setCurrentTime(double seconds) {
    m_position = std::clamp(seconds, 0.0, m_duration);
    // Restarts the count, or the time already played would be added to the new position.
    m_since = clock().uptime();
    scheduleEnd();
}

void FakeAudioPlayer::scheduleEnd() {
    m_end.reset();
    if (!m_playing || m_loops != 0)
        return;
    const double left = std::max(0.0, m_duration - currentTime());
    // Capturing this is fine because m_end belongs to the player and cancels when destroyed.
    m_end = clock().after(left, [this] {
        m_position = m_duration;
        m_playing = false;
        emit finished();
    });
}

std::unique_ptr<AudioPlayer> FakeAudioFactory::create(const QString& file, Clock& clock) {
    const QString name = QFileInfo(file).fileName();
    if (cannotOpen.contains(name))
        return nullptr;
    auto player = std::make_unique<FakeAudioPlayer>(file, durations.value(name, defaultDuration),
                                                    cannotStart.contains(name), clock);
    players.append(player.get());
    return player;
}
