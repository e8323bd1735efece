#include "platform/AudioPlayer.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <algorithm>

namespace {

// Volume steps of a fade: smooth to the ear, cheap on the main thread.
constexpr double kFadeStep = 1.0 / 50.0;

} // namespace

AudioPlayer::AudioPlayer(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock) {}

AudioPlayer::~AudioPlayer() = default;

float AudioPlayer::volume() const {
    if (!m_fadeTimer || m_fadeLength <= 0)
        return m_to;
    const double k = std::clamp((m_clock.uptime() - m_fadeStart) / m_fadeLength, 0.0, 1.0);
    return static_cast<float>(m_from + (m_to - m_from) * k);
}

void AudioPlayer::setVolume(float volume) {
    m_fadeTimer.reset();
    m_from = m_to = std::clamp(volume, 0.0f, 1.0f);
    applyVolume(m_to);
}

void AudioPlayer::fadeTo(float target, double seconds) {
    const float from = volume();
    if (seconds <= 0) {
        setVolume(target);
        return;
    }
    m_from = from;
    m_to = std::clamp(target, 0.0f, 1.0f);
    m_fadeStart = m_clock.uptime();
    m_fadeLength = seconds;
    m_fadeTimer = m_clock.every(kFadeStep, [this] { tick(); });
}

void AudioPlayer::tick() {
    if (m_clock.uptime() - m_fadeStart >= m_fadeLength) {
        setVolume(m_to); // also ends the timer
        return;
    }
    applyVolume(volume());
}

namespace {

class MediaAudioPlayer : public AudioPlayer {
public:
    MediaAudioPlayer(const QString& file, Clock& clock)
        : AudioPlayer(clock) {
        m_player.setAudioOutput(&m_output);
        m_output.setVolume(0);
        QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, this,
                         [this](QMediaPlayer::MediaStatus s) {
                             if (s == QMediaPlayer::EndOfMedia && m_loops == 0)
                                 emit finished();
                             else if (s == QMediaPlayer::EndOfMedia && m_loops < 0)
                                 restart();
                             else if (s == QMediaPlayer::InvalidMedia)
                                 emit failed();
                         });
        // A loop must not end because the backend stopped at the end without
        // saying so: stopped by itself, or playing on at the end without
        // moving, it starts again too.
        QObject::connect(&m_player, &QMediaPlayer::playbackStateChanged, this,
                         [this](QMediaPlayer::PlaybackState state) {
                             if (state == QMediaPlayer::StoppedState && m_wanted && m_loops < 0 &&
                                 m_player.error() == QMediaPlayer::NoError)
                                 restart();
                         });
        QObject::connect(&m_player, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
            if (m_loops >= 0 || !m_wanted || m_player.duration() <= 0 ||
                position < m_player.duration() - kEndSpan) {
                m_stall.reset();
                return;
            }
            m_stall = this->clock().after(kStallSeconds, [this] {
                m_stall.reset();
                if (m_wanted && m_loops < 0 && m_player.position() >= m_player.duration() - kEndSpan)
                    restart();
            });
        });
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred, this, [this] {
            if (m_started)
                emit failed();
        });
        m_player.setSource(QUrl::fromLocalFile(file));
    }

    void setLoops(int loops) override {
        // We loop ourselves: the backend's own loop sometimes stops at the
        // end instead, after a seek near it.
        m_loops = loops;
        m_player.setLoops(QMediaPlayer::Once);
    }
    bool play() override {
        if (m_player.error() != QMediaPlayer::NoError || m_player.mediaStatus() == QMediaPlayer::InvalidMedia)
            return false;
        m_player.play();
        m_started = m_player.playbackState() == QMediaPlayer::PlayingState;
        m_wanted = m_started;
        return m_started;
    }
    void stop() override {
        m_wanted = false;
        m_stall.reset();
        m_player.stop();
    }
    bool isPlaying() const override { return m_player.playbackState() == QMediaPlayer::PlayingState; }
    double currentTime() const override { return m_player.position() / 1000.0; }
    double duration() const override { return m_player.duration() / 1000.0; }
    void setCurrentTime(double seconds) override {
        m_player.setPosition(static_cast<qint64>(std::max(0.0, seconds) * 1000.0 + 0.5));
    }

protected:
    void applyVolume(float volume) override { m_output.setVolume(volume); }

private:
    // Out of the player's own status call, as it is for the end.
    void restart() {
        if (m_restarting)
            return;
        m_restarting = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_restarting = false;
                m_stall.reset();
                if (m_loops >= 0 || !m_wanted)
                    return;
                m_player.setPosition(0);
                m_player.play();
            },
            Qt::QueuedConnection);
    }

    // The last half second of a track, in which a player that no longer
    // moves for a second and a half has stopped at the end.
    static constexpr qint64 kEndSpan = 500;
    static constexpr double kStallSeconds = 1.5;

    // The output outlives the player that sends into it.
    QAudioOutput m_output;
    QMediaPlayer m_player;
    bool m_started = false;
    bool m_wanted = false; // played and not stopped since
    bool m_restarting = false;
    std::unique_ptr<Clock::Timer> m_stall;
};

class MediaFactory : public AudioPlayerFactory {
public:
    std::unique_ptr<AudioPlayer> create(const QString& file, Clock& clock) override {
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable())
            return nullptr;
        return std::make_unique<MediaAudioPlayer>(file, clock);
    }
};

} // namespace

AudioPlayerFactory& AudioPlayerFactory::media() {
    static MediaFactory factory;
    return factory;
}
