/*
 * Derives the wave's frames from other rectangles and turns mouse positions into new panel origins
 * between a press and its release.
 */
#include "shell/WaveGeometry.h"

#include <algorithm>
#include <cmath>

namespace WaveGeometry {

QRectF defaultFrame(const QRectF& v) {
    // A visible frame of 1000 × 700 gives 540 × 660: the cap decides the width, the margin the
    // height.
    const double w = std::min(v.width() - 40, 540.0);
    const double h = std::min(v.height() - 40, 720.0);
    return QRectF(v.center().x() - w / 2, v.center().y() - h / 2, w, h);
}

QRectF enlargedFrame(const QRectF& v) {
    return v.adjusted(8, 8, -8, -8);
}

QRectF chatFrame(const QRectF& wave) {
    return wave.adjusted(10, 10, -10, -10);
}

QRectF waveAroundChat(const QRectF& chat) {
    return chat.adjusted(-10, -10, 10, 10);
}

} // namespace WaveGeometry

void PanelDragTracker::press(const QPointF& mouse, const QPointF& panelOrigin,
                             const QPointF& backdropOrigin) {
    m_active = true;
    m_moved = false;
    m_mouse = mouse;
    m_origin = panelOrigin;
    m_backdrop = backdropOrigin;
}

std::optional<PanelDragTracker::Move> PanelDragTracker::drag(const QPointF& mouse) {
    if (!m_active)
        return std::nullopt;
    // Measured from the press point, not the last event, so steps don't add up errors. A first
    // move of (3, 4) has length 5 and already counts.
    const QPointF delta = mouse - m_mouse;
    if (!m_moved && std::hypot(delta.x(), delta.y()) < threshold)
        return std::nullopt;
    m_moved = true;
    return Move{m_origin + delta, m_backdrop + delta};
}

bool PanelDragTracker::release() {
    if (!m_active)
        return false;
    m_active = false;
    return m_moved;
}
