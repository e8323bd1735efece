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
        return m_started;
    }
    void stop() override { m_player.stop(); }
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
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_loops >= 0)
                    return;
                m_player.setPosition(0);
                m_player.play();
            },
            Qt::QueuedConnection);
    }

    // The output outlives the player that sends into it.
    QAudioOutput m_output;
    QMediaPlayer m_player;
    bool m_started = false;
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
