#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

// Records one voice note: mono 44.1 kHz AAC in an MPEG-4 file, from the
// default microphone. Qt's own recorder cannot write mono, so the default
// recorder is a small GStreamer pipeline. Starting and finishing a file take
// the sound server a while, so neither blocks the caller: each answers later,
// on the caller's thread, and only while the recorder lives. A recorder
// destroyed while it records still finishes its file.
class VoiceRecorder {
public:
    virtual ~VoiceRecorder() = default;

    // Linux asks the user nothing: access counts as granted while an input
    // device exists.
    virtual bool microphoneAvailable() = 0;
    // Starts writing to path. done(false): nothing records and no file is
    // left at path.
    virtual void start(const QString& path, std::function<void(bool started)> done) = 0;
    // Finishes the file; done(true) once its index is written, done(false)
    // when the file could not be completed (the caller removes it). A stop
    // asked for while the start runs follows the start.
    virtual void stop(std::function<void(bool complete)> done) = 0;
    // The length recorded so far, by the recorder's own clock.
    virtual double currentTime() const = 0;

    using Factory = std::function<std::unique_ptr<VoiceRecorder>()>;
    // A new recorder from the installed factory, else the GStreamer one.
    static std::unique_ptr<VoiceRecorder> create();
    // Tests install a fake; an empty factory restores the default.
    static void setFactory(Factory factory);
    // Waits, at most the time given, until every file being started or
    // finished is done, so that the process can end without leaving one broken.
    static void finishPending(std::chrono::milliseconds limit);
};
