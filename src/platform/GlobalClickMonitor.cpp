#include "platform/GlobalClickMonitor.h"

#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QWindow>
#include <unordered_set>

// Xlib's macros (None, Bool, Status …) come last so they clash with nothing above.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace {

int g_xErrors = 0;
int countXError(Display*, XErrorEvent*) {
    ++g_xErrors;
    return 0;
}

class X11ClickMonitor : public GlobalClickMonitor, public QObject {
public:
    X11ClickMonitor(Display* display, int xiOpcode, Handler handler)
        : m_display(display)
        , m_xiOpcode(xiOpcode)
        , m_handler(std::move(handler))
        , m_notifier(ConnectionNumber(display), QSocketNotifier::Read) {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
        // Events may already sit in Xlib's queue after the set-up round trips.
        QMetaObject::invokeMethod(
            this, [this] { readEvents(); }, Qt::QueuedConnection);
    }

    ~X11ClickMonitor() override {
        m_notifier.setEnabled(false);
        XCloseDisplay(m_display);
    }

private:
    void readEvents() {
        QPointer<QObject> alive(this);
        while (alive && XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            XGenericEventCookie* cookie = &event.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != m_xiOpcode)
                continue;
            if (!XGetEventData(m_display, cookie))
                continue;
            bool report = false;
            if (cookie->evtype == XI_RawButtonPress) {
                const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
                // 1 and 3 are the left and right buttons; 4 to 7 are the wheel.
                report = (raw->detail == 1 || raw->detail == 3) && !pointerOverOwnWindow();
            }
            XFreeEventData(m_display, cookie);
            if (report && m_handler) {
                // The handler may remove this monitor.
                Handler handler = m_handler;
                handler();
            }
        }
    }

    // Walks the windows under the pointer from the root down and looks for
    // one of ours; a window manager's frame around ours counts as ours too.
    bool pointerOverOwnWindow() {
        std::unordered_set<unsigned long> ours;
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isVisible() && w->handle())
                ours.insert(static_cast<unsigned long>(w->winId()));
        if (ours.empty())
            return false;

        XSync(m_display, False);
        g_xErrors = 0;
        XErrorHandler previous = XSetErrorHandler(countXError);
        bool found = false;
        Window current = DefaultRootWindow(m_display);
        for (int depth = 0; depth < 32 && current != 0 && !found; ++depth) {
            Window root = 0, child = 0;
            int rootX = 0, rootY = 0, x = 0, y = 0;
            unsigned int mask = 0;
            if (!XQueryPointer(m_display, current, &root, &child, &rootX, &rootY, &x, &y, &mask))
                break;
            XSync(m_display, False);
            if (g_xErrors)
                break; // the window went away under us
            if (child != 0 && ours.count(child))
                found = true;
            current = child;
        }
        XSetErrorHandler(previous);
        return found;
    }

    Display* m_display;
    int m_xiOpcode;
    Handler m_handler;
    QSocketNotifier m_notifier;
};

std::unique_ptr<GlobalClickMonitor> installX11(GlobalClickMonitor::Handler handler) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    int opcode = 0, firstEvent = 0, firstError = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError)) {
        XCloseDisplay(display);
        return nullptr;
    }
    // 2.2 delivers raw events of the master devices, so one press is one event.
    int major = 2, minor = 2;
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2) {
        XCloseDisplay(display);
        return nullptr;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XSync(display, False);
    return std::make_unique<X11ClickMonitor>(display, opcode, std::move(handler));
}

} // namespace

std::unique_ptr<GlobalClickMonitor> GlobalClickMonitor::install(Handler onOutsidePress) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    return installX11(std::move(onOutsidePress));
}
