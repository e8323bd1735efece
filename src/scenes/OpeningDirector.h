#pragma once

#include "platform/Clock.h"
#include "scenes/StageEnvironment.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FloatingPanel;
class OpeningState;
class WaveBackdrop;
class WindowFader;

using OpeningEnvironment = StageEnvironment;

// The opening scene at start and on replay: the sea flows in over the whole
// screen, the rider lands on a growing wave and the deva question comes.
// "Tak" rides him off while the wave grows into the deva wave, which stays
// as the wave's backdrop; "Nie" drops him onto a street, where he throws the
// aura orb and rides off. The orb stays until it is clicked (the rider comes
// back and asks again), hidden or quit from. Main thread only.
//
// Frames are in ScreenSpace's bottom-left space; the sea's drawing is in its
// own view space (y down), a view point (x, y) lying at (sea.minX + x, sea.maxY − y).
class OpeningDirector : public QObject {
    Q_OBJECT
public:
    enum class Phase { idle, playing, asking, transitioning, away, aura, back };

    explicit OpeningDirector(std::function<void(const QRectF&)> onYes, OpeningEnvironment environment = {},
                             QObject* parent = nullptr);
    ~OpeningDirector() override;

    Phase phase() const { return m_phase; }
    // Neither idle nor resting in the aura phase.
    bool active() const { return m_phase != Phase::idle && m_phase != Phase::aura; }
    bool auraHidden() const { return m_auraHidden; }
    // Whether the question was last asked on the street, after an aura click.
    bool askingOnStreet() const { return m_askingOnStreet; }
    OpeningState& state() const { return *m_state; }

    // Called once the hand-over after "Tak" is complete.
    std::function<void()> onSettled;
    // The aura's quit button; quits the application when empty.
    std::function<void()> onQuit;

    // Plays the opening from the beginning (only from idle or the aura).
    // False when it cannot play for want of a screen: nothing happened.
    bool start(bool reduceMotion);
    // The question's answer: true for "Tak" (only while asking).
    void answer(bool yes);
    void auraClicked();
    // Moves the aura with the pointer (in the aura view, y down); true once
    // this gesture has moved it.
    bool auraDrag(QPointF location, bool ended);
    void minimizeAura();
    // Shows a hidden aura again; true if it did.
    bool restoreAura();

    // The wave backdrop behind rect: faded in over 0.5 s (at once under
    // reduced motion); placed anew without a fade.
    void showWave(const QRectF& rect, bool reduceMotion = false);
    void placeWave(const QRectF& rect);
    void dismissWave();
    // Stops everything and hides every panel.
    void cancel();

    WaveBackdrop* morph() const { return m_morph.get(); }
    FloatingPanel* seaPanel() const { return m_sea.get(); }
    FloatingPanel* questionPanel() const { return m_poll.get(); }
    FloatingPanel* auraPanel() const { return m_aura.get(); }

    // The main deva panel for a visible frame: at most 540 × 720, 20 points
    // in from every edge, centred.
    static QRectF panelRect(const QRectF& visibleFrame);
    // Where the question stands over a sea panel: its bottom 6 points above
    // the rider's head (riderTop, in the sea's view space), its top at least
    // 30 points below the top of the panel.
    static QPointF questionOrigin(const QRectF& sea, double riderTop);
    // Where the aura panel stands for a sea panel: centred 8 points below the
    // orb's resting place.
    static QPointF auraOrigin(const QRectF& sea);

private:
    void later(double seconds, std::function<void()> step);
    void cancelPending();
    void ask();
    void enterDeva();
    void goAway();
    void placeAura();
    bool reduceMotion() const;
    QRectF seaFrame() const;

    std::function<void(const QRectF&)> m_onYes;
    ScreenSpace& m_screens;
    Clock& m_clock;
    Defaults& m_defaults;
    std::unique_ptr<WindowFader> m_fader;

    Phase m_phase = Phase::idle;
    OpeningState* m_state;
    std::unique_ptr<FloatingPanel> m_sea;
    std::unique_ptr<FloatingPanel> m_poll;
    std::unique_ptr<WaveBackdrop> m_morph;
    std::unique_ptr<FloatingPanel> m_aura;
    bool m_auraHidden = false;
    std::optional<QPointF> m_dragStart;
    QPointF m_dragOrigin;
    bool m_dragging = false;
    bool m_askingOnStreet = false;
    std::vector<std::unique_ptr<Clock::Timer>> m_pending;
};
