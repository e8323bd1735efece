#pragma once

#include "platform/FloatingPanel.h"

#include <QRectF>

class ScreenSpace;

// The grown deva wave behind the wave's panels: a floating panel just
// around the wave frame that draws the finished wave morph, its rippled rim
// reaching a few points outside the frame.
class WaveBackdrop : public FloatingPanel {
    Q_OBJECT
public:
    // How far the rippled edge reaches outside the wave frame.
    static constexpr double rim = 8;

    explicit WaveBackdrop(ScreenSpace& screens);

    // Lays the panel around rect (bottom-left space) with the wave grown to
    // it. False without a screen: nothing moved.
    bool place(const QRectF& rect);
    // Drops the drawing (the panel shows nothing until placed again).
    void clear();
    bool hasWave() const { return m_hasWave; }
    // The wave frame in the panel's own coordinates.
    QRectF localWave() const { return m_local; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScreenSpace& m_screens;
    QRectF m_local;
    bool m_hasWave = false;
};
