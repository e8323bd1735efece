/*
 * Rings bells, each through a player of its own, and supplies a computed WAV file when the sound
 * folder lacks one. ring() drops finished players, asks url() for a file and keeps the new player
 * only if it starts. url() falls back to synthFile(), which accepts an intact file already there
 * or writes the bytes of makeWav(), and remembers the outcome in m_synth. The header built here
 * serves both for writing the file and for recognizing it.
 */
#include "meditation/MeditationBell.h"

#include "platform/AudioPlayer.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include <sys/stat.h>

namespace {

constexpr int sampleRate = 44100;
constexpr int frames = 7 * sampleRate;
constexpr int headerBytes = 44;
// Four bytes a frame, two channels of 16 bits: 308700 · 4 = 1234800. wavBytes in the class must
// stay headerBytes plus this, since makeWav() sizes its buffer by it.
constexpr quint32 dataBytes = frames * 4;

// Not owned: whoever sets it must restore nullptr before destroying that bell.
MeditationBell* sharedOverride = nullptr;

void put32(char* p, quint32 v) {
    qToLittleEndian(v, p);
}

void put16(char* p, quint16 v) {
    qToLittleEndian(v, p);
}

QByteArray header() {
    QByteArray h(headerBytes, '\0');
    char* p = h.data();
    std::memcpy(p, "RIFF", 4);
    // The RIFF size leaves out the file's first 8 bytes: 1234836 for a file of 1234844.
    put32(p + 4, 36 + dataBytes);
    std::memcpy(p + 8, "WAVE", 4);
    std::memcpy(p + 12, "fmt ", 4);
    put32(p + 16, 16);
    put16(p + 20, 1);
    put16(p + 22, 2);
    put32(p + 24, sampleRate);
    put32(p + 28, sampleRate * 4);
    put16(p + 32, 4);
    put16(p + 34, 16);
    std::memcpy(p + 36, "data", 4);
    put32(p + 40, dataBytes);
    return h;
}

qint16 sample(int n) {
    struct Partial {
        double frequency, weight, decay;
    };
    // The two lowest partials lie 0.7 Hz apart and beat about every 1.4 s, which makes the tone
    // swell.
    static constexpr Partial partials[] = {
        {196, 1.0, 5.5}, {196.7, 0.5, 5.0}, {541, 0.42, 3.2}, {1058, 0.2, 1.8}, {1750, 0.07, 0.9}};
    const double t = double(n) / sampleRate;
    // Rising from zero over 8 ms keeps the start from clicking.
    const double attack = std::min(t / 0.008, 1.0);
    double tone = 0;
    for (const Partial& p : partials)
        tone += p.weight * std::exp(-t / p.decay) * std::sin(2 * std::numbers::pi * p.frequency * t);
    // The weights add up to 2.19, so the tone stays within about 0.70 and the clamp matters only
    // if they grow.
    const double v = attack * (tone * 0.32);
    return qint16(std::clamp(v, -1.0, 1.0) * 32000);
}

} // namespace

// isIntactSynth() doesn't compare samples, so a changed sound of the same length needs a new name,
// or an older file would go on being played.
const QString& MeditationBell::synthName() {
    static const QString name = QStringLiteral("orvo-bell-v1.wav");
    return name;
}

MeditationBell& MeditationBell::shared() {
    if (sharedOverride)
        return *sharedOverride;
    static MeditationBell bell(AudioPlayerFactory::media(), nullptr,
                               Paths::join(Paths::resources(), QStringLiteral("sounds")), &Paths::temporary);
    return bell;
}

void MeditationBell::setShared(MeditationBell* bell) {
    sharedOverride = bell;
}

MeditationBell::MeditationBell(AudioPlayerFactory& factory, Clock* clock, QString soundFolder,
                               std::function<QString()> temporaryFolder)
    : m_factory(factory)
    , m_clock(clock)
    , m_soundFolder(std::move(soundFolder))
    , m_temporaryFolder(std::move(temporaryFolder)) {}

MeditationBell::~MeditationBell() = default;

float MeditationBell::defaultVolume(Kind kind) {
    return kind == Kind::interval ? 0.45f : 0.75f;
}

void MeditationBell::ring(Kind kind, std::optional<float> volume) {
    std::erase_if(m_players, [](const std::unique_ptr<AudioPlayer>& p) { return !p->isPlaying(); });
    const QString file = url(kind);
    if (file.isEmpty())
        return;
    std::unique_ptr<AudioPlayer> player = m_factory.create(file, m_clock ? *m_clock : Clock::current());
    if (!player)
        return;
    player->setVolume(volume.value_or(defaultVolume(kind)));
    player->setLoops(0);
    if (player->play())
        m_players.push_back(std::move(player));
}

QString MeditationBell::url(Kind kind) {
    // The interval bell shares the start bell's file; only its default volume differs.
    const QString resource = Paths::join(m_soundFolder, kind == Kind::end ? QStringLiteral("bell-end.wav")
                                                                          : QStringLiteral("bell-start.wav"));
    if (!m_soundFolder.isEmpty() && QFileInfo::exists(resource))
        return resource;
    return synthFile();
}

QString MeditationBell::synthFile() {
    if (m_synth)
        return *m_synth;
    // Set before the attempt: an empty string means tried and none, so each early return below
    // settles the answer.
    m_synth = QString();
    const QString folder = m_temporaryFolder ? m_temporaryFolder() : QString();
    if (folder.isEmpty())
        return *m_synth;
    const QString path = Paths::join(folder, synthName());
    if (isIntactSynth(path)) {
        m_synth = path;
        return *m_synth;
    }
    // A save file writes through a link, so whatever stands there goes first.
    QFile::remove(path);
    // The save file takes the final name only on commit, so a broken write leaves no half file
    // there.
    QSaveFile file(path);
    const QByteArray bytes = makeWav();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return *m_synth;
    }
    if (file.commit())
        m_synth = path;
    return *m_synth;
}

QByteArray MeditationBell::makeWav() {
    QByteArray bytes = header();
    bytes.resize(wavBytes);
    char* p = bytes.data() + headerBytes;
    for (int n = 0; n < frames; ++n, p += 4) {
        const auto s = quint16(sample(n));
        put16(p, s);
        put16(p + 2, s);
    }
    return bytes;
}

bool MeditationBell::isIntactSynth(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size != wavBytes)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(headerBytes) == header();
}
