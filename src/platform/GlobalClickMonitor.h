#pragma once

#include <functional>
#include <memory>

// Watches left and right mouse presses anywhere on the desktop and reports
// those that do not land in one of this application's visible windows: a
// click into another application or onto the desktop. Removing the monitor is
// destroying it.
class GlobalClickMonitor {
public:
    using Handler = std::function<void()>;

    virtual ~GlobalClickMonitor() = default;

    // On X11 a monitor on XInput2 raw button events of the root window, on an
    // X connection of its own. Null where the platform refuses one (offscreen,
    // Wayland, an X server without XInput2).
    static std::unique_ptr<GlobalClickMonitor> install(Handler onOutsidePress);
};
