/*
 * Plays one voice file at a time through Qt Multimedia and passes the player's signals on as the
 * onFinished and onDuration callbacks. create() asks the installed factory first, so a replacement
 * must be set before the player is made; players that already exist are not affected.
 */
#include "platform/VoicePlayer.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

namespace {

// A function-local static, so it is ready even if used during another file's static
// initialisation.
VoicePlayer::Factory& installedFactory() {
    static VoicePlayer::Factory factory;
    return factory;
}

class MediaVoicePlayer : public VoicePlayer {
public:
    MediaVoicePlayer() {
        m_player.setAudioOutput(&m_output);
        QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, [this](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia)
                finished();
        });
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred, [this] { finished(); });
        QObject::connect(&m_player, &QMediaPlayer::durationChanged, [this](qint64 ms) {
            // Qt reports 0 while the length is unknown; that is held back. 2500 ms is passed on as
            // 2.5 s.
            if (ms > 0 && onDuration)
                onDuration(ms / 1000.0);
        });
    }

    bool play(const QString& path) override {
        const QFileInfo info(path);
        // Refused up front, so the caller learns of it from the return value. Later decoding
        // errors arrive through onFinished instead.
        if (!info.isFile() || !info.isReadable() || info.size() == 0)
            return false;
        const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
        // Replaying the same file only rewinds it and keeps the media already loaded.
        if (m_player.source() != url)
            m_player.setSource(url);
        else
            m_player.setPosition(0);
        m_player.play();
        return true;
    }

    void stop() override { m_player.stop(); }

    double duration() const override { return m_player.duration() / 1000.0; }

private:
    void finished() {
        if (onFinished)
            onFinished();
    }

    // The output outlives the player that points at it.
    QAudioOutput m_output;
    QMediaPlayer m_player;
};

} // namespace

std::unique_ptr<VoicePlayer> VoicePlayer::create() {
    if (installedFactory())
        return installedFactory()();
    return std::make_unique<MediaVoicePlayer>();
}

void VoicePlayer::setFactory(Factory factory) {
    installedFactory() = std::move(factory);
}
