#pragma once

#include "kit/DevaVocabulary.h"
#include "kit/DoneLog.h"

#include <QDateTime>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <QVector>
#include <functional>
#include <memory>

class Clock;
class ScreenSpace;
class WaveBackdrop;
class WindowFader;

// The least the application object needs of subsystems that are not built
// yet. Each class here keeps the member names its real counterpart will have,
// so that the routing reads the same once the subsystem lands.

// Waits for the solo subsystem: the solo model's chosen state (boredom, its
// default) and task name, which the motivation screen reads and writes.
struct SoloStandIn {
    DevaState state = DevaState::boredom;
    QString task;
};

// Waits for the scenes subsystem: the companion's scene never starts.
class SceneStandIn {
public:
    void start() {}
    void cancel() {}
    bool active() const { return false; }
    QDateTime nextAllowed() const { return {}; }
};

// Waits for the opening subsystem. There is no sea, question or aura yet:
// the director is always idle, and starting it hands over at once as a
// settled opening would. Its backdrop, the grown wave behind the deva panels,
// is already real (WaveBackdrop).
class OpeningStandIn {
public:
    enum class Phase { idle, playing, asking, transitioning, away, aura, back };

    OpeningStandIn(ScreenSpace& screens, WindowFader& fader);
    ~OpeningStandIn();

    Phase phase() const { return Phase::idle; }
    bool active() const { return phase() != Phase::idle && phase() != Phase::aura; }
    bool auraHidden() const { return false; }
    bool restoreAura() { return false; }

    std::function<void()> onSettled;
    void start(bool reduceMotion);
    void cancel();

    WaveBackdrop* morph() const { return m_morph.get(); }
    // The backdrop over the main screen's visible frame with the wave grown
    // to rect (bottom-left space); fades in over 0.5 s unless told not to.
    void showWave(const QRectF& rect, bool reduceMotion = false);
    void placeWave(const QRectF& rect);
    void dismissWave();

private:
    ScreenSpace& m_screens;
    WindowFader& m_fader;
    std::unique_ptr<WaveBackdrop> m_morph;
};
