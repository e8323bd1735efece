#pragma once

#include "platform/Clock.h"

#include <QPointF>
#include <QWidget>
#include <functional>
#include <memory>

class QMenu;

// The transparent layer over the companion that turns the mouse into its
// gestures: a single click (held back for the double-click interval so that
// a double click never also counts as one), a double click, a drag that moves
// the window, and a right click that opens the context menu.
class BookHitView : public QWidget {
    Q_OBJECT
public:
    explicit BookHitView(QWidget* parent = nullptr, Clock* clock = nullptr);
    ~BookHitView() override;

    std::function<void()> onClick;
    std::function<void()> onDoubleClick;
    std::function<void()> onMoved;     // a drag has ended
    std::function<void()> onDragStart; // the mouse went past the drag threshold
    // Builds the context menu at each right click; the menu stays the provider's.
    std::function<QMenu*()> menuProvider;
    // False silences clicks, double clicks and drags; the right click still works.
    bool enabled = true;

    void cancelPendingClick();
    bool hasPendingClick() const;
    bool isDragging() const { return m_dragging; }

    // The system's double-click interval, in seconds.
    static double doubleClickInterval();
    // Farther than this from the press, a move is a drag.
    static constexpr double dragThreshold = 3;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void press(QMouseEvent* event, int clickCount);
    void rightPress(QMouseEvent* event);
    // Accepts the event, handles a right press, and tells whether it is a left one.
    bool takeLeftPress(QMouseEvent* event);

    Clock& m_clock;
    QPointF m_startMouse;
    QPointF m_startOrigin;
    bool m_dragging = false;
    std::unique_ptr<Clock::Timer> m_pendingClick;

    // Qt reports the second press of a double click as its own event and
    // knows no triple click, so the count of the press is kept here.
    int m_clickCount = 0;
    double m_lastPressAt = -1e9;
    QPointF m_lastPressAtPoint;
};
