#pragma once

#include <QPointF>
#include <QRectF>
#include <optional>

// The deva wave's frames, in screen space with the origin bottom left and y
// upwards; ScreenSpace converts when a panel is placed.
namespace WaveGeometry {

// Centred on the visible frame: at most 540 × 720, and 40 points smaller than
// the visible frame in either direction.
QRectF defaultFrame(const QRectF& visible);
// The visible frame inset by 8 points on every side.
QRectF enlargedFrame(const QRectF& visible);
// The framed chat sits 10 points inside the wave frame.
QRectF chatFrame(const QRectF& wave);
// The wave frame around a chat panel frame.
QRectF waveAroundChat(const QRectF& chat);

inline bool isZero(const QRectF& r) {
    return r.x() == 0 && r.y() == 0 && r.width() == 0 && r.height() == 0;
}

} // namespace WaveGeometry

// Moving a wave panel with the mouse: nothing moves until the pointer has
// travelled 5 points; a release after a move must not click what lies under
// the pointer.
class PanelDragTracker {
public:
    static constexpr double threshold = 5.0;

    // Mouse down on a panel that may be dragged.
    void press(const QPointF& mouse, const QPointF& panelOrigin, const QPointF& backdropOrigin);
    void clear() { m_active = false; }
    bool active() const { return m_active; }
    bool moved() const { return m_moved; }

    struct Move {
        QPointF panelOrigin;
        QPointF backdropOrigin;
    };
    // Mouse dragged: the new origins once the drag passed its threshold.
    std::optional<Move> drag(const QPointF& mouse);
    // Mouse up: true when the drag had moved, so the release must be replaced.
    bool release();

private:
    bool m_active = false;
    bool m_moved = false;
    QPointF m_mouse;
    QPointF m_origin;
    QPointF m_backdrop;
};
