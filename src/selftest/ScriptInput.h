#pragma once

#include "selftest/Script.h"

#include <QPointF>
#include <QString>
#include <Qt>

class ChatModel;
class Clock;
class QWidget;

// The synthetic input of the scripted tests. Points are in a window's own
// bottom-left space: (0, 0) is its lower left corner, y grows upwards.
namespace ScriptInput {

enum class MouseKind { down, dragged, up };

// The window point in Qt's top-left space of the widget.
QPointF toWidget(const QWidget* window, const QPointF& point);

// One left-button event handed straight to the window, as from the scripted
// pointer: the window's widgets get it, the application's monitors do not.
// Nothing is sent to a window that has no native window yet.
void mouse(MouseKind kind, QWidget* window, const QPointF& point);
// Queues the event for the window instead, as the platform would: it passes
// the application's monitors. The global position is fixed now, so a window
// that moves under the drag does not carry its own events along.
void post(MouseKind kind, QWidget* window, const QPointF& point);

// A press at the window's centre and, 0.08 s later, the release.
Script<void> click(Clock& clock, QWidget* window);

// The key that type() presses for a character: Return for "\r", else no
// key code, only the text.
struct Key {
    int key = 0;
    QString text;
    bool operator==(const Key&) const = default;
};
Key keyFor(QChar c);
// One key press per character (no releases) to the window's focus widget,
// 10 ms apart.
Script<void> type(Clock& clock, QString text, QWidget* window);

// Waits while the chat is busy or holds fewer than count messages: true at
// once when it is ready, else tested again after each 0.1 s sleep; false
// after the 150th sleep, without a last test.
Script<bool> waitReply(Clock& clock, const ChatModel& chat, int count);

} // namespace ScriptInput
