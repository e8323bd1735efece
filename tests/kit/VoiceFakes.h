#pragma once

#include "platform/VoicePlayer.h"
#include "platform/VoiceRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Stands in for the microphone and the speaker. The recorder writes a small
// file at start like the real pipeline does, and fails the way it would.
struct VoiceFakes {
    bool microphone = true;
    bool startFails = false;  // the pipeline refuses to start after creating its file
    bool emptyOnStop = false; // the pipeline broke while recording
    bool playFails = false;
    double duration = 4.5;
    int recorders = 0;   // recorders alive
    int recording = 0;   // recorders between start and stop
    QStringList started; // paths given to start()
    int playing = 0;
    int stops = 0;
    VoicePlayer* player = nullptr;

    class Recorder : public VoiceRecorder {
    public:
        explicit Recorder(VoiceFakes& f)
            : m_f(f) {
            ++m_f.recorders;
        }
        ~Recorder() override {
            stop();
            --m_f.recorders;
        }
        bool microphoneAvailable() override { return m_f.microphone; }
        bool start(const QString& path) override {
            m_f.started << path;
            if (!QFileInfo(path).dir().exists())
                return false;
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return false;
            if (m_f.startFails)
                return false; // leaves the empty file behind on purpose
            file.write("fake m4a");
            m_path = path;
            ++m_f.recording;
            return true;
        }
        void stop() override {
            if (m_path.isEmpty())
                return;
            if (m_f.emptyOnStop)
                QFile(m_path).resize(0);
            m_path.clear();
            --m_f.recording;
        }
        bool isRecording() const override { return !m_path.isEmpty(); }

    private:
        VoiceFakes& m_f;
        QString m_path;
    };

    class Player : public VoicePlayer {
    public:
        explicit Player(VoiceFakes& f)
            : m_f(f) {
            m_f.player = this;
        }
        ~Player() override { m_f.player = nullptr; }
        bool play(const QString& path) override {
            if (m_f.playFails || !QFileInfo(path).isFile())
                return false;
            ++m_f.playing;
            return true;
        }
        void stop() override { ++m_f.stops; }
        double duration() const override { return m_f.duration; }
        void finish() { onFinished(); }

    private:
        VoiceFakes& m_f;
    };

    VoiceFakes() {
        VoiceRecorder::setFactory([this] { return std::make_unique<Recorder>(*this); });
        VoicePlayer::setFactory([this] { return std::make_unique<Player>(*this); });
    }
    ~VoiceFakes() {
        VoiceRecorder::setFactory({});
        VoicePlayer::setFactory({});
    }
    void finishPlayback() { static_cast<Player*>(player)->finish(); }
};
