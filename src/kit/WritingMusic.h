#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <list>
#include <memory>
#include <optional>

#include "platform/AudioPlayer.h"
#include "platform/Clock.h"

// One track of the playlist.
struct MusicTrack {
    QUrl url;
    QString name;
    std::optional<QString> band;
    std::optional<QString> about;

    // The audio file's name ("binatural-miks-binauralny.m4a"): how callers name a track.
    QString file() const;

    bool operator==(const MusicTrack&) const = default;

    // Reads playlist text (file|name|band|about a line) against the music folder;
    // lines whose file does not exist there give no track.
    static QList<MusicTrack> parsePlaylist(const QByteArray& utf8, const QString& folder);
};

size_t qHash(const MusicTrack& track, size_t seed = 0);

// The one background-music player of the activities: a playlist or one
// looping track, with fades, skipping and muting.
class WritingMusic : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(bool muted READ muted WRITE setMuted NOTIFY mutedChanged)
public:
    // The audible volume; 0 is the muted one.
    static constexpr float volume = 0.8f;

    // Created on first use with the real audio output and the resources' music folder.
    static WritingMusic& shared();
    // Tests put their own player in place of the shared one; nullptr restores it.
    static void setShared(WritingMusic* music);
    // The "music" folder of the application's resources.
    static QString folder();

    // clock nullptr: the process-wide Clock::current() at each use.
    WritingMusic(AudioPlayerFactory& factory, Clock* clock, const QString& folder, QObject* parent = nullptr);
    ~WritingMusic() override;

    // Reads "playlist.txt" of the folder; the constructor does it once.
    void reload();

    const QList<MusicTrack>& tracks() const { return m_tracks; }
    bool playing() const { return m_playing; }
    int index() const { return m_index; }
    bool loopOne() const { return m_loopOne; }
    // The track at index, none when index is outside the list.
    std::optional<MusicTrack> current() const;

    // Stops at once, then starts track from (clamped into the list) in that mode.
    // False when the list is empty or the track cannot start.
    bool play(int from, bool loopOne);
    void stop(bool fade = true);
    // Cross-fades into the following track, wrapping; only while playing.
    void next();

    bool muted() const { return m_muted; }
    // Fades the current track to silence or back; playback never pauses.
    void setMuted(bool muted);

    // For the music self-test: seconds, 0 (and seeking does nothing) without a player.
    void seekForTest(double seconds);
    double currentTime() const;
    double duration() const;

    // The current player, for tests; nullptr when stopped.
    AudioPlayer* player() const { return m_player.get(); }
    // Players fading out towards their delayed stop.
    int retiringCount() const { return static_cast<int>(m_retiring.size()); }

signals:
    void tracksChanged();
    void playingChanged(bool playing);
    void indexChanged(int index);
    void mutedChanged(bool muted);
    // After any of the signals above: views redraw on this one.
    void changed();

private:
    struct Retiring {
        std::unique_ptr<AudioPlayer> player;
        std::unique_ptr<Clock::Timer> stop;
    };

    Clock& clock() const;
    bool begin(int i, double fadeIn);
    void detach(AudioPlayer& player);
    void retire(std::unique_ptr<AudioPlayer> player, double fade, double stopAfter);
    void trackFinished(const QPointer<AudioPlayer>& finished);
    void trackFailed(const QPointer<AudioPlayer>& failed);
    void setPlaying(bool playing);
    void setIndex(int index);
    void releaseAll();

    AudioPlayerFactory& m_factory;
    Clock* m_clock;
    QString m_folder;
    QList<MusicTrack> m_tracks;
    bool m_playing = false;
    int m_index = 0;
    bool m_muted = false;
    bool m_loopOne = false;
    std::unique_ptr<AudioPlayer> m_player;
    std::list<Retiring> m_retiring;
};
