/*
 * Plays mouse and keyboard input into the application for scripted tests and polls a chat for its
 * reply. Mouse events enter at the native window, so Qt itself finds the widget under the point,
 * while keys go straight to the widget with focus. The scripts hold their window in a QPointer and
 * test it again after a wait, because the event loop runs in between and may delete it.
 */
#include "selftest/ScriptInput.h"

#include "engine/ChatModel.h"
#include "platform/ScriptedInput.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace ScriptInput {

namespace {

QEvent::Type eventType(MouseKind kind) {
    switch (kind) {
    case MouseKind::down:
        return QEvent::MouseButtonPress;
    case MouseKind::dragged:
        return QEvent::MouseMove;
    case MouseKind::up:
        return QEvent::MouseButtonRelease;
    }
    return QEvent::None;
}

// Follows Qt's rule that a move is caused by no button. With heldDuring, a press is left/left, a
// drag none/left and a release left/none.
Qt::MouseButton buttonOf(MouseKind kind) {
    return kind == MouseKind::dragged ? Qt::NoButton : Qt::LeftButton;
}

Qt::MouseButtons heldDuring(MouseKind kind) {
    return kind == MouseKind::up ? Qt::NoButton : Qt::LeftButton;
}

} // namespace

// Points are measured from the bottom edge, Qt's from the top: in a window 300 high, (10, 20)
// becomes (10, 280).
QPointF toWidget(const QWidget* window, const QPointF& point) {
    return QPointF(point.x(), window->height() - point.y());
}

// Delivered at once: the handlers have run when this returns. A widget without a native window of
// its own gets nothing.
void mouse(MouseKind kind, QWidget* window, const QPointF& point) {
    if (!window || !window->windowHandle())
        return;
    const QPointF local = toWidget(window, point);
    QMouseEvent event(eventType(kind), local, local, window->mapToGlobal(local), buttonOf(kind),
                      heldDuring(kind), Qt::NoModifier, ScriptedInput::pointer());
    QCoreApplication::sendEvent(window->windowHandle(), &event);
}

void post(MouseKind kind, QWidget* window, const QPointF& point) {
    if (!window || !window->windowHandle())
        return;
    // Qt 6 shares a device's event point between its mouse events, so events
    // made ahead would all carry the last position: the event is made when
    // its turn in the queue comes, with the position taken now.
    const QPointF local = toWidget(window, point);
    const QPointF global = window->mapToGlobal(local);
    // The window may be destroyed before the queued call runs.
    QPointer<QWindow> target(window->windowHandle());
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [kind, local, global, target] {
            if (!target)
                return;
            QMouseEvent event(eventType(kind), local, local, global, buttonOf(kind), heldDuring(kind),
                              Qt::NoModifier);
            QCoreApplication::sendEvent(target, &event);
        },
        Qt::QueuedConnection);
}

// Nothing is sent until the script is started or awaited. Destroying it during the wait leaves the
// press without its release.
Script<void> click(Clock& clock, QWidget* window) {
    QPointer<QWidget> target(window);
    if (!target)
        co_return;
    const QPointF centre(target->width() / 2.0, target->height() / 2.0);
    mouse(MouseKind::down, target, centre);
    co_await wait(clock, 0.08);
    if (target)
        mouse(MouseKind::up, target, centre);
}

// Only a carriage return gets a key code; other characters travel as text with code 0, so a
// receiver must read the text.
Key keyFor(QChar c) {
    if (c == QLatin1Char('\r'))
        return {Qt::Key_Return, QStringLiteral("\r")};
    return {0, QString(c)};
}

// The text is taken by value: the coroutine keeps its copy across waits, when the caller's string
// may be gone.
Script<void> type(Clock& clock, QString text, QWidget* window) {
    QPointer<QWidget> target(window);
    for (const QChar c : text) {
        if (!target)
            co_return;
        // Looked up for each character, since handling one key can move the focus.
        QWidget* receiver = target->focusWidget() ? target->focusWidget() : target.data();
        const Key key = keyFor(c);
        QKeyEvent event(QEvent::KeyPress, key.key, Qt::NoModifier, 0, 0, 0, key.text, false, 1,
                        ScriptedInput::keyboard());
        QCoreApplication::sendEvent(receiver, &event);
        co_await wait(clock, 0.01);
    }
}

// Checks before each wait, so a reply already there returns at once; 150 waits of 0.1 seconds give
// up after about 15 seconds. The count covers all messages in the chat, not just new ones.
Script<bool> waitReply(Clock& clock, const ChatModel& chat, int count) {
    for (int sleeps = 0; sleeps < 150; ++sleeps) {
        if (!chat.busy() && chat.messages().size() >= count)
            co_return true;
        co_await wait(clock, 0.1);
    }
    co_return false;
}

} // namespace ScriptInput
