#pragma once

class QEvent;
class QInputDevice;
class QPointingDevice;

// Input that the self-tests make and hand straight to a window. Such an event
// never passes through the platform's event queue, where the application's
// monitors stand, so the monitors leave every event of these devices alone.
namespace ScriptedInput {

const QPointingDevice* pointer();
const QInputDevice* keyboard();
// Whether the event came from one of the devices above.
bool isScripted(const QEvent* event);

} // namespace ScriptedInput
