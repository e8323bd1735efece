#pragma once

#include "platform/FloatingPanel.h"

#include <QRectF>

class ScreenSpace;

// The grown deva wave behind the wave's panels: a floating panel over the
// main screen's visible frame that draws the finished wave morph around the
// wave frame. Only the wave itself takes the mouse; the rest of the screen
// stays clickable for other applications.
class WaveBackdrop : public FloatingPanel {
    Q_OBJECT
public:
    // How far the rippled edge reaches outside the wave frame.
    static constexpr double rim = 8;

    explicit WaveBackdrop(ScreenSpace& screens);

    // Lays the panel over the main screen's visible frame with the wave
    // grown to rect (bottom-left space). False without a screen: nothing moved.
    bool place(const QRectF& rect);
    // Drops the drawing (the panel shows nothing until placed again).
    void clear();
    bool hasWave() const { return m_hasWave; }
    // The wave frame in the panel's own coordinates.
    QRectF localWave() const { return m_local; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateMask();

    ScreenSpace& m_screens;
    QRectF m_local;
    bool m_hasWave = false;
};
