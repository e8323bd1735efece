#pragma once

#include <QIODevice>
#include <QObject>
#include <QtGlobal>
#include <memory>

class QAudioSink;

// The surf: two channels of slowly integrated noise whose loudness swells
// with periods of 9 s and 13 s, faded in over 2.5 s. Every start begins from
// the same seed, so every run plays the same samples.
class SurfGenerator {
public:
    explicit SurfGenerator(double sampleRate);

    struct Noise {
        quint32 r1;
        quint32 r2;
        float u1;
        float u2;
    };
    // Two steps of the linear congruential generator.
    Noise nextNoise();

    // Writes frames of interleaved 32-bit floats; even channels get the left
    // value, odd ones the right.
    void render(float* out, qint64 frames, int channels);

    float fade() const { return m_fade; }
    double seconds() const { return m_t; }

private:
    quint32 m_seed = 0x2545F491u;
    float m_left = 0;
    float m_right = 0;
    double m_t = 0;
    double m_dt;
    float m_fade = 0;
};

// Feeds an audio sink from a generator, as much as it asks for.
class SurfDevice : public QIODevice {
    Q_OBJECT
public:
    SurfDevice(double sampleRate, int channels, QObject* parent = nullptr);
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    const SurfGenerator& generator() const { return m_generator; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    SurfGenerator m_generator;
    int m_channels;
    qint64 m_oneSecond;
};

// The generated surf sound of the chat and the rest option. Main thread only;
// the owner reads playing() after start() and stop().
class OceanSound : public QObject {
    Q_OBJECT
public:
    explicit OceanSound(QObject* parent = nullptr);
    ~OceanSound() override;

    // Starts unless it plays already; playing() tells whether the sink really started.
    void start();
    void stop();
    bool playing() const { return m_playing; }

    // Seconds generated since the last start (tests watch the sound flow).
    double renderedSeconds() const;

    // The output's rate, or 44100 Hz when it reports none.
    static int sampleRateFor(int reported) { return reported > 0 ? reported : 44100; }

private:
    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<SurfDevice> m_device;
    bool m_playing = false;
};
