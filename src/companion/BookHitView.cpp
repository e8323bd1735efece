/*
 * Turns raw mouse events into clicks, double clicks, window drags and a context menu. Both press
 * handlers filter the button through takeLeftPress(), work out a click count and hand it to
 * press(), which records where a drag would start. The move handler decides whether the press
 * becomes a drag, and the release handler acts on what m_clickCount and m_dragging then say. A
 * single click is only scheduled at release, in m_pendingClick, so that a following press or a
 * drag can still cancel it.
 */
#include "companion/BookHitView.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <cmath>

BookHitView::BookHitView(QWidget* parent, Clock* clock)
    : QWidget(parent)
    , m_clock(clock ? *clock : Clock::current()) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
}

BookHitView::~BookHitView() = default;

double BookHitView::doubleClickInterval() {
    return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
}

void BookHitView::cancelPendingClick() {
    m_pendingClick.reset();
}

bool BookHitView::hasPendingClick() const {
    return m_pendingClick && m_pendingClick->isActive();
}

bool BookHitView::takeLeftPress(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::RightButton)
        rightPress(event);
    return event->button() == Qt::LeftButton;
}

void BookHitView::mousePressEvent(QMouseEvent* event) {
    if (!takeLeftPress(event))
        return;
    const double now = m_clock.uptime();
    const double distance = QLineF(event->globalPosition(), m_lastPressAtPoint).length();
    // A third quick press arrives as a plain press, so a count of 2 or more goes on to 3 here.
    // After a count of 1 a plain press starts again at 1.
    const bool continues = m_clickCount >= 2 && now - m_lastPressAt <= doubleClickInterval() &&
                           distance <= QGuiApplication::styleHints()->mouseDoubleClickDistance();
    press(event, continues ? m_clickCount + 1 : 1);
}

void BookHitView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!takeLeftPress(event))
        return;
    // A fourth quick press arrives as a double click again; it counts as 4, not 2, so
    // onDoubleClick does not fire twice in one burst.
    const bool continues = m_clickCount >= 2 && m_clock.uptime() - m_lastPressAt <= doubleClickInterval();
    press(event, continues ? m_clickCount + 1 : 2);
}

void BookHitView::press(QMouseEvent* event, int clickCount) {
    // Recorded even while disabled, so that the next press is still counted against this one.
    m_clickCount = clickCount;
    m_lastPressAt = m_clock.uptime();
    m_lastPressAtPoint = event->globalPosition();
    if (!enabled)
        return;
    if (clickCount > 1)
        cancelPendingClick(); // the first click of the pair never fires
    // Global coordinates, because the window moves under the mouse during a drag and local ones
    // would shift with it.
    m_startMouse = event->globalPosition();
    m_startOrigin = window() ? QPointF(window()->pos()) : QPointF();
    m_dragging = false;
}

void BookHitView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!enabled || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF p = event->globalPosition();
    if (!m_dragging) {
        // Straight-line distance: a move by (2, 2) is 2.83 and stays a click, one by (3, 1) is
        // 3.16 and starts a drag.
        if (QLineF(m_startMouse, p).length() <= dragThreshold)
            return; // may still be a click
        m_dragging = true;
        cancelPendingClick();
        if (onDragStart)
            onDragStart();
    }
    // origin = start origin + (mouse − start mouse) holds in any pair of
    // parallel axes, so Qt's top-left space needs no conversion here.
    if (QWidget* w = window()) {
        // Worked out from the start each time, so rounding never adds up: window at (100, 50),
        // mouse from (500, 300) to (510, 296), gives (110, 46).
        const QPointF to = m_startOrigin + (p - m_startMouse);
        w->move(int(std::lround(to.x())), int(std::lround(to.y())));
    }
}

void BookHitView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    if (enabled) {
        if (m_dragging) {
            if (onMoved)
                onMoved();
        } else if (m_clickCount == 2) {
            if (onDoubleClick)
                onDoubleClick();
        } else if (m_clickCount == 1) {
            cancelPendingClick();
            QPointer<BookHitView> self(this);
            m_pendingClick = m_clock.after(doubleClickInterval(), [self] {
                if (!self)
                    return;
                // Forget the work item first, but keep it alive while it runs.
                std::unique_ptr<Clock::Timer> running = std::move(self->m_pendingClick);
                // Checked again because the view may have been disabled during the wait.
                if (self->enabled && self->onClick)
                    self->onClick();
            });
        }
    }
    // Outside the enabled check, so a view disabled in mid-drag does not go on reporting
    // isDragging().
    m_dragging = false;
}

void BookHitView::rightPress(QMouseEvent* event) {
    if (!menuProvider)
        return;
    if (QMenu* menu = menuProvider())
        menu->popup(event->globalPosition().toPoint());
}

void BookHitView::contextMenuEvent(QContextMenuEvent* event) {
    // The menu already opened on the right press.
    event->accept();
}
