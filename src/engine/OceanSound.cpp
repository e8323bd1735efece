/*
 * Synthesises surf noise and plays it through Qt's audio output. The sink pulls: it reads from
 * SurfDevice, whose readData has SurfGenerator render the frames on demand, so the generator's
 * clock advances with the samples taken. OceanSound builds a fresh device and sink for each start
 * and lets go of the sink first in stop.
 */
#include "engine/OceanSound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int channelCount = 2;

// The top 24 bits fit a float exactly and give -1 up to, but not including, 1: 0x80000000 becomes
// 8388608 / 16777216 = 0.5, then 0.
float uniform(quint32 r) {
    return float(r >> 8) / 16777216.0f * 2.0f - 1.0f;
}

} // namespace

SurfGenerator::SurfGenerator(double sampleRate)
    : m_dt(1.0 / sampleRate) {}

SurfGenerator::Noise SurfGenerator::nextNoise() {
    const quint32 r1 = m_seed * 1664525u + 1013904223u;
    const quint32 r2 = r1 * 1664525u + 1013904223u;
    m_seed = r2;
    return {r1, r2, uniform(r1), uniform(r2)};
}

void SurfGenerator::render(float* out, qint64 frames, int channels) {
    // At 44100 Hz the fade takes about 110250 frames to reach 1.
    const float step = float(m_dt / 2.5);
    for (qint64 i = 0; i < frames; ++i) {
        const Noise n = nextNoise();
        // A leaky sum: the division keeps the value within -1 to 1, since (1 + 0.02) / 1.02 = 1.
        m_left = (m_left + n.u1 * 0.02f) / 1.02f;
        m_right = (m_right + n.u2 * 0.02f) / 1.02f;
        m_t += m_dt;
        m_fade = std::min(m_fade + step, 1.0f);
        const double a = m_t * 2.0 * std::numbers::pi;
        const double sl = std::sin(a / 9.0);
        const double sr = std::sin(a / 13.0 + 1.3);
        const float el = float(0.5 * sl + 0.5);
        const float er = float(0.5 * sr + 0.5);
        // The squared swell moves the gain between 0.25 and 1, so the low point is quiet but not
        // silent.
        const float l = m_left * 3.0f * (0.75f * el * el + 0.25f);
        const float r = m_right * 3.0f * (0.75f * er * er + 0.25f);
        for (int c = 0; c < channels; ++c)
            out[i * channels + c] = m_fade * (c % 2 == 0 ? l : r) * 0.4f;
    }
}

SurfDevice::SurfDevice(double sampleRate, int channels, QObject* parent)
    : QIODevice(parent)
    , m_generator(sampleRate)
    , m_channels(channels)
    , m_oneSecond(qint64(sampleRate) * channels * qint64(sizeof(float))) {}

qint64 SurfDevice::bytesAvailable() const {
    // Endless: a whole second is always ready.
    return QIODevice::bytesAvailable() + m_oneSecond;
}

qint64 SurfDevice::readData(char* data, qint64 maxSize) {
    const qint64 frameBytes = m_channels * qint64(sizeof(float));
    // Whole frames only: in stereo, 4100 bytes asked for give 512 frames, 4096 bytes.
    const qint64 frames = maxSize / frameBytes;
    m_generator.render(reinterpret_cast<float*>(data), frames, m_channels);
    return frames * frameBytes;
}

OceanSound::OceanSound(QObject* parent)
    : QObject(parent) {}

// Without stop() the members would go in reverse order, the device before the sink that reads from
// it.
OceanSound::~OceanSound() {
    stop();
}

void OceanSound::start() {
    if (m_playing)
        return;
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleRate(sampleRateFor(output.preferredFormat().sampleRate()));
    format.setChannelCount(channelCount);
    format.setSampleFormat(QAudioFormat::Float);
    if (output.isNull() || !output.isFormatSupported(format))
        return;

    auto device = std::make_unique<SurfDevice>(format.sampleRate(), channelCount);
    // Unbuffered keeps QIODevice from reading ahead, which would push renderedSeconds() past what
    // the sink took.
    device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    auto sink = std::make_unique<QAudioSink>(output, format);
    sink->start(device.get());
    if (sink->error() != QAudio::NoError || sink->state() == QAudio::StoppedState) {
        sink->stop();
        return;
    }
    // Kept only once the sink runs, so a failed start leaves nothing behind and start() can be
    // tried again.
    m_device = std::move(device);
    m_sink = std::move(sink);
    m_playing = true;
}

void OceanSound::stop() {
    if (!m_playing)
        return;
    m_sink->stop();
    m_sink.reset();
    m_device.reset();
    m_playing = false;
}

double OceanSound::renderedSeconds() const {
    return m_device ? m_device->generator().seconds() : 0.0;
}
