#pragma once

#include "platform/FloatingPanel.h"
#include "scenes/OpeningViews.h"

#include <QPointer>
#include <QRectF>

class Clock;
class ScreenSpace;

// The opening's wave panel, which stays behind the wave's panels as their
// backdrop. While it grows, after the opening's "yes", it spans the screen
// and lets every click through; once grown it sits just around the wave
// frame, its rippled rim reaching a few points outside, and keeps moving.
class WaveBackdrop : public FloatingPanel {
    Q_OBJECT
public:
    // How far the rippled edge reaches outside the wave frame.
    static constexpr double rim = 8;
    // The finished wave: as though it had started growing this long ago.
    static constexpr double grownFor = 3;
    static constexpr double growSeconds = 1.6;

    WaveBackdrop(ScreenSpace& screens, Clock& clock);

    // Lays the panel around rect (bottom-left space) with the wave grown to
    // it. False without a screen: nothing moved.
    bool place(const QRectF& rect);
    // Lays the panel over area (bottom-left space) with a wave that grows
    // into rect from `start` (clock uptime) over growSeconds.
    void grow(const QRectF& area, const QRectF& rect, double start);
    // Drops the drawing (the panel shows nothing until placed again).
    void clear();
    bool hasWave() const { return bool(m_view); }
    bool isGrowing() const { return m_growing; }
    // The wave frame in the panel's own coordinates.
    QRectF localWave() const { return m_local; }
    WaveMorphView* view() const { return m_view; }

private:
    void show(const QRectF& local, double start);

    ScreenSpace& m_screens;
    Clock& m_clock;
    QRectF m_local;
    QPointer<WaveMorphView> m_view;
    bool m_growing = false;
};
