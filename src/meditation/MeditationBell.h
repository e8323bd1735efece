#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AudioPlayer;
class AudioPlayerFactory;
class Clock;

// The start, interval and end bells of a meditation. Each ring plays its own
// player, kept until a later ring finds it stopped, so bells may overlap.
// The sound files in the resources' "sounds" folder are optional: without
// one, that bell plays a bell synthesized once into the user's temporary
// folder. A bell that cannot play stays silent. Main thread only.
class MeditationBell {
public:
    enum class Kind { start, interval, end };

    // The synthesized file's name and size: a 44-byte header and 7 s of
    // 16-bit stereo at 44.1 kHz.
    static const QString& synthName();
    static constexpr qint64 wavBytes = 44 + 1234800;

    // Qt Multimedia, the resources' "sounds" folder and Paths::temporary().
    static MeditationBell& shared();
    // Tests put their own bell in place of the shared one; nullptr restores it.
    static void setShared(MeditationBell* bell);

    // clock nullptr: the process-wide clock. temporaryFolder is asked once,
    // when the synthesized bell is first needed; an empty answer means none.
    MeditationBell(AudioPlayerFactory& factory, Clock* clock, QString soundFolder,
                   std::function<QString()> temporaryFolder);
    virtual ~MeditationBell();

    // 0.45 for the interval bell, 0.75 for the others.
    static float defaultVolume(Kind kind);
    // Plays the bell once at the volume, or at the kind's default.
    virtual void ring(Kind kind, std::optional<float> volume = std::nullopt);

    // The file a ring of that kind plays: the resource when it exists (looked
    // at anew each time), else the synthesized file; empty when there is none.
    QString url(Kind kind);
    // The synthesized bell's path, written on first need. Empty without a
    // temporary folder or when the write failed; neither is tried again.
    QString synthFile();

    // The bytes of the synthesized bell as a complete WAV file.
    static QByteArray makeWav();
    // Whether the file is a synthesized bell that can be played as it is: a
    // regular file (no link) of the full size with the expected header.
    static bool isIntactSynth(const QString& path);

    // Players started and not yet dropped.
    int playerCount() const { return int(m_players.size()); }

private:
    AudioPlayerFactory& m_factory;
    Clock* m_clock;
    QString m_soundFolder;
    std::function<QString()> m_temporaryFolder;
    std::optional<QString> m_synth;
    std::vector<std::unique_ptr<AudioPlayer>> m_players;
};
