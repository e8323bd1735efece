#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "platform/Clock.h"

// One sound file being played, with a volume that fades on a Clock.
// The real player sits on Qt Multimedia; tests use FakeAudioPlayer.
class AudioPlayer : public QObject {
    Q_OBJECT
public:
    explicit AudioPlayer(Clock& clock, QObject* parent = nullptr);
    ~AudioPlayer() override;

    // -1 loops without end, 0 plays the file once.
    virtual void setLoops(int loops) = 0;
    int loops() const { return m_loops; }
    // Starts playback from the current position; false when it cannot start.
    virtual bool play() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // Seconds; the duration is 0 until the file's length is known.
    virtual double currentTime() const = 0;
    virtual double duration() const = 0;
    virtual void setCurrentTime(double seconds) = 0;

    // The volume now (0 … 1), partway through a fade included.
    float volume() const;
    // Sets the volume at once and ends a running fade.
    void setVolume(float volume);
    // Moves the volume linearly from where it is to target over the given seconds.
    void fadeTo(float target, double seconds);
    bool isFading() const { return m_fadeTimer != nullptr; }

    Clock& clock() const { return m_clock; }

signals:
    // The file played to its end; never sent while looping.
    void finished();
    // The file turned out not to play after play() had accepted it.
    void failed();

protected:
    // Hands the volume to the sound output.
    virtual void applyVolume(float volume) = 0;
    int m_loops = 0;

private:
    void tick();

    Clock& m_clock;
    float m_from = 0;
    float m_to = 0;
    double m_fadeStart = 0;
    double m_fadeLength = 0;
    std::unique_ptr<Clock::Timer> m_fadeTimer;
};

class AudioPlayerFactory {
public:
    virtual ~AudioPlayerFactory() = default;
    // A player for the file, or nullptr when the file cannot be opened.
    virtual std::unique_ptr<AudioPlayer> create(const QString& file, Clock& clock) = 0;

    // Qt Multimedia; each player builds its media player on creation, so
    // nothing is paid before the first sound.
    static AudioPlayerFactory& media();
};
