#include "platform/ScriptedInput.h"

#include <QInputEvent>
#include <QPointingDevice>

namespace ScriptedInput {

const QPointingDevice* pointer() {
    // Never registered with the platform, and kept for the whole process:
    // an event may be delivered after any owner would have gone.
    static const auto* device =
        new QPointingDevice(QStringLiteral("orvo-script-mouse"), -1, QInputDevice::DeviceType::Mouse,
                            QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3);
    return device;
}

const QInputDevice* keyboard() {
    static const auto* device =
        new QInputDevice(QStringLiteral("orvo-script-keyboard"), -1, QInputDevice::DeviceType::Keyboard);
    return device;
}

bool isScripted(const QEvent* event) {
    if (!event || !event->isInputEvent())
        return false;
    const QInputDevice* device = static_cast<const QInputEvent*>(event)->device();
    return device && (device == pointer() || device == keyboard());
}

} // namespace ScriptedInput
