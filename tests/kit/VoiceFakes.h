#pragma once

#include "platform/Clock.h"
#include "platform/VoicePlayer.h"
#include "platform/VoiceRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

// Stands in for the microphone and the speaker. The recorder writes a small
// file at start like the real pipeline does, and fails the way it would. It
// answers at once, or, when manual, only when the test calls answer().
struct VoiceFakes {
    bool microphone = true;
    bool startFails = false;   // the pipeline refuses to start after creating its file
    bool emptyOnStop = false;  // the pipeline broke while recording
    bool brokenOnStop = false; // the end of stream never came: no index written
    bool playFails = false;
    bool manual = false;
    // The recorder's own clock; below 0 it follows Clock::current() from the start.
    double recorded = -1;
    double duration = 4.5;
    int recorders = 0;   // recorders alive
    int recording = 0;   // recorders between start and stop
    QStringList started; // paths given to start()
    int playing = 0;
    int stops = 0;
    VoicePlayer* player = nullptr;
    QList<std::function<void()>> answers; // held back while manual

    // Gives every answer held back, in order (and those they lead to).
    void answer() {
        while (!answers.isEmpty())
            answers.takeFirst()();
    }

    class Recorder : public VoiceRecorder {
    public:
        explicit Recorder(VoiceFakes& f)
            : m_f(f) {
            ++m_f.recorders;
        }
        ~Recorder() override {
            // Like the real one: a file being recorded is still finished.
            finish();
            *m_alive = false;
            --m_f.recorders;
        }
        bool microphoneAvailable() override { return m_f.microphone; }
        void start(const QString& path, std::function<void(bool)> done) override {
            m_f.started << path;
            reply([this, path, done = std::move(done)] {
                QFile file(path);
                if (!QFileInfo(path).dir().exists() || !file.open(QIODevice::WriteOnly) || m_f.startFails) {
                    done(false); // a refused start leaves the empty file behind on purpose
                    return;
                }
                file.write("fake m4a");
                m_path = path;
                m_start = Clock::current().uptime();
                ++m_f.recording;
                done(true);
            });
        }
        void stop(std::function<void(bool)> done) override {
            reply([this, done = std::move(done)] { done(finish()); });
        }
        double currentTime() const override {
            if (m_path.isEmpty())
                return 0;
            return m_f.recorded >= 0 ? m_f.recorded : Clock::current().uptime() - m_start;
        }

    private:
        void reply(std::function<void()> work) {
            if (m_f.manual)
                m_f.answers << [alive = m_alive, work = std::move(work)] {
                    if (*alive)
                        work();
                };
            else
                work();
        }
        bool finish() {
            if (m_path.isEmpty())
                return false;
            if (m_f.emptyOnStop)
                QFile(m_path).resize(0);
            m_path.clear();
            --m_f.recording;
            return !m_f.brokenOnStop;
        }

        VoiceFakes& m_f;
        QString m_path;
        double m_start = 0;
        std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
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
