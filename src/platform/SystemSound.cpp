/*
 * Plays short named sounds, from a sound theme's file when one is found and otherwise from samples
 * computed in memory. play() searches the data folders first; a name with no theme equivalent
 * stays silent, and the others fall back to a tone that is computed once and kept. The file player
 * and the memory sink are separate and made when first needed.
 */
#include "platform/SystemSound.h"

#include <QAudioOutput>
#include <QAudioSink>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QStandardPaths>
#include <QUrl>
#include <cmath>

namespace {

// The theme's names for the sounds the system asks for by their own names.
QString themeName(const QString& name) {
    static const QHash<QString, QString> names{{QStringLiteral("Glass"), QStringLiteral("complete")}};
    // Names not listed give an empty string, which both themeFile() and play() take as unknown.
    return names.value(name);
}

constexpr int sampleRate = 44100;

} // namespace

SystemSound& SystemSound::system() {
    // Never deleted, so no audio object is torn down during static destruction.
    static DesktopSystemSound* sound = new DesktopSystemSound;
    return *sound;
}

QString SystemSound::themeFile(const QString& name, const QStringList& dataDirs) {
    const QString theme = themeName(name);
    if (theme.isEmpty())
        return QString();
    // Folder order outranks format: a .wav in the first folder wins over an .oga in the second.
    for (const QString& dir : dataDirs)
        for (const char* ext : {".oga", ".ogg", ".wav"}) {
            const QString path = QDir(dir).filePath(QStringLiteral("sounds/freedesktop/stereo/") + theme +
                                                    QString::fromLatin1(ext));
            if (QFileInfo(path).isFile())
                return path;
        }
    return QString();
}

QAudioFormat SystemSound::format() {
    QAudioFormat f;
    f.setSampleRate(sampleRate);
    f.setChannelCount(1);
    f.setSampleFormat(QAudioFormat::Int16);
    return f;
}

QByteArray SystemSound::synthesize(const QString& name) {
    Q_UNUSED(name);
    // A struck glass: two inharmonic partials that ring out over 0.9 s.
    const int frames = int(sampleRate * 0.9);
    // 44100 * 0.9 gives 39690 frames, so 79380 bytes at two per mono sample. The loop fills them
    // all, so they need no initial value.
    QByteArray pcm(frames * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(pcm.data());
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / sampleRate;
        // Rises from 0 to 1 over the first 4 ms (0.5 at 2 ms), since an abrupt start would click.
        const double attack = std::min(1.0, t / 0.004);
        const double v = attack * (0.55 * std::exp(-t * 5.5) * std::sin(2 * M_PI * 1760 * t) +
                                   0.3 * std::exp(-t * 8.0) * std::sin(2 * M_PI * 2637 * t) +
                                   0.15 * std::exp(-t * 12.0) * std::sin(2 * M_PI * 4186 * t));
        // The weights 0.55, 0.3 and 0.15 add up to 1, and the factor 0.6 keeps peaks within about
        // 19660 of the 32767 that fit.
        out[i] = qint16(std::lround(std::clamp(v, -1.0, 1.0) * 0.6 * 32767));
    }
    return pcm;
}

DesktopSystemSound::DesktopSystemSound(QObject* parent)
    : QObject(parent) {}

// m_buffer is declared after m_sink and so destroyed before it; stopping first keeps the sink from
// reading a freed buffer.
DesktopSystemSound::~DesktopSystemSound() {
    if (m_sink)
        m_sink->stop();
}

bool DesktopSystemSound::playingFromMemory() const {
    return m_sink && m_sink->state() != QAudio::StoppedState;
}

void DesktopSystemSound::play(const QString& name) {
    const QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    const QString file = themeFile(name, dirs);
    if (!file.isEmpty()) {
        playFile(file);
        return;
    }
    if (themeName(name).isEmpty())
        return;
    // One cache serves every name because synthesize() ignores its argument.
    if (m_pcm.isEmpty())
        m_pcm = synthesize(name);
    playMemory(m_pcm);
}

void DesktopSystemSound::playFile(const QString& file) {
    if (!m_player) {
        m_player = std::make_unique<QMediaPlayer>();
        m_output = std::make_unique<QAudioOutput>();
        m_player->setAudioOutput(m_output.get());
    }
    // Stopping also rewinds, so asking for the same file again starts it from the beginning.
    m_player->stop();
    m_player->setSource(QUrl::fromLocalFile(file));
    m_player->play();
}

void DesktopSystemSound::playMemory(const QByteArray& pcm) {
    // Must come before m_buffer is replaced below, as the old sink may still be reading from it.
    if (m_sink)
        m_sink->stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(format()))
        return;
    // Played straight from memory: nothing is written to a shared folder.
    m_buffer = std::make_unique<QBuffer>();
    m_buffer->setData(pcm);
    m_buffer->open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(device, format());
    QAudioSink* sink = m_sink.get();
    connect(sink, &QAudioSink::stateChanged, this, [this, sink](QAudio::State state) {
        // Idle means the buffer has run out. Stopping then makes playingFromMemory() false; the
        // pointer check ignores a sink that has since been replaced.
        if (state == QAudio::IdleState && m_sink.get() == sink)
            sink->stop();
    });
    // The sink only borrows the buffer, which therefore has to stay alive in m_buffer while it
    // plays.
    sink->start(m_buffer.get());
}
