#pragma once

#include <QString>
#include <functional>
#include <memory>

// Records one voice note: mono 44.1 kHz AAC in an MPEG-4 file, from the
// default microphone. Qt's own recorder cannot write mono, so the default
// recorder is a small GStreamer pipeline.
class VoiceRecorder {
public:
    virtual ~VoiceRecorder() = default;

    // Linux asks the user nothing: access counts as granted while an input
    // device exists.
    virtual bool microphoneAvailable() = 0;
    // Starts writing to path. On false nothing records and no file is left
    // at path.
    virtual bool start(const QString& path) = 0;
    // Finishes the file; returns once its index is written.
    virtual void stop() = 0;
    virtual bool isRecording() const = 0;

    using Factory = std::function<std::unique_ptr<VoiceRecorder>()>;
    // A new recorder from the installed factory, else the GStreamer one.
    static std::unique_ptr<VoiceRecorder> create();
    // Tests install a fake; an empty factory restores the default.
    static void setFactory(Factory factory);
};
