/*
 * Probes the X server by opening a connection and closing it.
 */
#include "platform/DisplayConnection.h"

#include <X11/Xlib.h>

bool x11DisplayAccepts() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}
