#pragma once

#include <QString>
#include <functional>
#include <memory>

// Plays one voice-note file to the default output.
class VoicePlayer {
public:
    virtual ~VoicePlayer() = default;

    // Plays path from its start; false when the file cannot be opened.
    virtual bool play(const QString& path) = 0;
    virtual void stop() = 0;
    // The length of the file last given to play(), in seconds; 0 while unknown.
    virtual double duration() const = 0;

    // Both are called on the main thread, from the event loop.
    std::function<void()> onFinished;       // the end was reached, or playback failed
    std::function<void(double)> onDuration; // the length became known

    using Factory = std::function<std::unique_ptr<VoicePlayer>()>;
    // A new player from the installed factory, else one on Qt Multimedia.
    static std::unique_ptr<VoicePlayer> create();
    // Tests install a fake; an empty factory restores the default.
    static void setFactory(Factory factory);
};
