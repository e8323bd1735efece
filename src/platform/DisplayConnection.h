#pragma once

// Whether the X server that DISPLAY names accepts a connection from us (it
// may be gone, or refuse us for want of authorization). Qt's X11 platform
// aborts the whole process when it does not, so the application asks first.
bool x11DisplayAccepts();
