/*
 * Talks to the X server beneath Qt: reads and watches the stacking order, restacks windows, shapes
 * their input and sends them 32-bit pixels, either inside requests or through memory shared with
 * the server. Requests for a frame are queued; flushSoon sends them together as the event loop
 * goes to sleep, and waitUntilRead tells when a shared frame may be painted again. PaintedCellGrid
 * turns an image's alpha into rectangles of the kind setInputShape takes. Caches sit in statics
 * without locks, so calls belong on one thread.
 */
#include "platform/X11Desktop.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace {

// Asked once for each application object: panels ask on every frame.
QNativeInterface::QX11Application* x11() {
    static const QGuiApplication* asked = nullptr;
    static QNativeInterface::QX11Application* known = nullptr;
    // Once the application object is gone the pointers differ and the answer becomes null, so
    // nothing holds on to the old object's interface.
    if (qGuiApp != asked) {
        asked = qGuiApp;
        known = asked ? asked->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    }
    return known;
}

// Null without an application object, or when Qt runs on a platform other than X11; callers then
// do nothing or report failure.
Display* display() {
    auto* x = x11();
    return x ? x->display() : nullptr;
}

xcb_connection_t* connection() {
    auto* x = x11();
    return x ? x->connection() : nullptr;
}

// Atoms live as long as the server; each is asked for once.
Atom atom(Display* d, const char* name) {
    static std::map<std::string, Atom> known;
    auto it = known.find(name);
    if (it == known.end())
        it = known.emplace(name, XInternAtom(d, name, False)).first;
    return it->second;
}

// Whether the server keeps 32-bit pixels in this program's byte order, with
// rows padded to whole pixels: then an image's rows can be sent as they are.
bool serverTakesOurPixels(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const auto order =
        Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    if (setup->image_byte_order != order)
        return false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == 32)
            return it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    return false;
}

// Whether the server runs on this machine: only then can it read our memory.
bool isLocal(xcb_connection_t* c) {
    // A display reached over TCP has another address family, and a failed getsockname counts as
    // remote too.
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    return getsockname(xcb_get_file_descriptor(c), reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
           address.ss_family == AF_UNIX;
}

// The verdict for one connection. SharedFrame::create clears usable when the server refuses a
// segment, so later frames on that connection do not try again.
struct SharingState {
    xcb_connection_t* checked = nullptr;
    bool usable = false;
};

SharingState& sharing() {
    static SharingState state;
    return state;
}

// Whether frames can be shared with the server; asked once per connection.
bool sharesMemory(xcb_connection_t* c) {
    SharingState& state = sharing();
    if (c != state.checked) {
        state.checked = c;
        const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
        state.usable = shm && shm->present && serverTakesOurPixels(c) && isLocal(c);
    }
    return state.usable;
}

// Whether request a was sent after request b, across the sequence's wrap.
bool later(unsigned a, unsigned b) {
    // Sequence numbers are 32 bits and start over after the highest. With a = 5 and b = 0xFFFFFFFE
    // the difference is 7, so a is later, though smaller. Holds while the two are less than 2^31
    // requests apart.
    return qint32(quint32(a) - quint32(b)) > 0;
}

// One cheap reply a frame pulse, asked for after every shared frame put in
// it: the server answers in order, so its coming means all those puts were
// read. Each reply wakes Qt's reader thread; one serves every panel.
struct ReadMark {
    xcb_connection_t* connection = nullptr;
    std::optional<unsigned> newestPut;
    std::optional<unsigned> asked;  // a reply not collected yet
    std::optional<unsigned> readTo; // every request up to this one is read
};

ReadMark& readMark(xcb_connection_t* c) {
    static ReadMark mark;
    // Sequence numbers belong to a connection, so marks from an earlier one would compare wrongly.
    if (mark.connection != c)
        mark = {c, {}, {}, {}};
    return mark;
}

// Asks for the reply behind the newest put, unless one is asked already.
void askForRead(xcb_connection_t* c) {
    ReadMark& mark = readMark(c);
    // A reply asked for after the newest put already covers it. With the put at 40 and the
    // question at 41 nothing is sent; a put at 45 makes 41 too old, and a new question follows.
    if (!mark.newestPut || (mark.asked && !later(*mark.newestPut, *mark.asked)))
        return;
    if (mark.asked)
        xcb_discard_reply(c, *mark.asked); // the new one covers its puts too
    // The focus itself is of no interest: the request is small, changes nothing and must be
    // answered. Only its sequence number is kept, for waitUntilRead to collect.
    mark.asked = xcb_get_input_focus(c).sequence;
}

// One context serves every 32-bit window of the screen.
xcb_gcontext_t contextFor(xcb_connection_t* c, xcb_window_t window) {
    // X accepts a graphics context only for drawables with the root and depth of the window it was
    // made for, so each window passed here must share those with the first.
    static xcb_connection_t* owner = nullptr;
    static xcb_gcontext_t gc = 0;
    if (c != owner) {
        owner = c;
        gc = xcb_generate_id(c);
        xcb_create_gc(c, gc, window, 0, nullptr);
    }
    return gc;
}

bool hasWindowManager(Display* d) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(d, DefaultRootWindow(d), atom(d, "_NET_SUPPORTING_WM_CHECK"), 0, 1,
                                          False, XA_WINDOW, &type, &format, &count, &after, &data);
    // A missing property also returns Success, with type None, so the type and the count have to
    // be compared as well.
    const bool found = status == Success && type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return found;
}

// Watches one property of the root window and reports its changes. It returns false for each
// event, so Qt and other filters still see them.
class StackingFilter : public QAbstractNativeEventFilter {
public:
    StackingFilter(unsigned long root, unsigned long property, std::function<void()> changed)
        : m_root(root)
        , m_property(property)
        , m_changed(std::move(changed)) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks an event sent by another client; without masking it, such a
        // notification would not be recognised.
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
        if (notify->window != m_root || notify->atom != m_property || m_queued)
            return false;
        // One answer for a burst of restacks, once the event is handled.
        m_queued = true;
        // The queued call uses this filter after the event has passed, so the filter must stay
        // alive; watchStacking never deletes it.
        QMetaObject::invokeMethod(
            qApp,
            [this] {
                // Cleared before the callback, so a change noticed while it runs queues another
                // call instead of being lost.
                m_queued = false;
                m_changed();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    unsigned long m_root;
    unsigned long m_property;
    std::function<void()> m_changed;
    bool m_queued = false;
};

} // namespace

namespace X11Desktop {

bool available() {
    return display() != nullptr;
}

// Reads the window manager's list, ordered from bottom to top. No value means there is no X
// display or no valid list; an empty vector means the list is there and holds no windows. One read
// takes at most 4096 ids.
std::optional<std::vector<WId>> clientStacking() {
    Display* d = display();
    if (!d)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(d, DefaultRootWindow(d), atom(d, "_NET_CLIENT_LIST_STACKING"), 0,
                                          4096, False, XA_WINDOW, &type, &format, &count, &after, &data);
    if (status != Success || type != XA_WINDOW || format != 32) {
        if (data)
            XFree(data);
        return std::nullopt;
    }
    std::vector<WId> windows;
    windows.reserve(count);
    // Xlib hands over format 32 data as an array of long, 8 bytes each on 64-bit Linux; reading it
    // as 32-bit values would give a zero for every second id.
    const auto* ids = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i)
        windows.push_back(WId(ids[i]));
    XFree(data);
    return windows;
}

void restackAbove(WId window, WId sibling) {
    Display* d = display();
    if (!d)
        return;
    // Without a manager the windows are siblings under the root and can be restacked directly. A
    // manager may have put each client in a frame of its own; they are then no siblings and the
    // server would refuse the request, so the manager is asked instead.
    if (!hasWindowManager(d)) {
        XWindowChanges changes{};
        changes.sibling = Window(sibling);
        changes.stack_mode = Above;
        XConfigureWindow(d, Window(window), CWSibling | CWStackMode, &changes);
        XFlush(d);
        return;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = atom(d, "_NET_RESTACK_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // from a pager
    event.xclient.data.l[1] = long(sibling);
    event.xclient.data.l[2] = Above;
    // The message goes to the root with the masks a window manager selects there; that is how it
    // receives requests about other clients' windows.
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(d);
}

void watchStacking(std::function<void()> changed) {
    static bool installed = false;
    Display* d = display();
    if (installed || !d)
        return;
    // Set only once a display was found, so a call made too early can be repeated. After that the
    // first callback stays, and later calls change nothing.
    installed = true;
    // Qt already listens to property changes of the root window.
    auto* filter =
        new StackingFilter(DefaultRootWindow(d), atom(d, "_NET_CLIENT_LIST_STACKING"), std::move(changed));
    QCoreApplication::instance()->installNativeEventFilter(filter);
}

// No value removes the shape, so the whole window takes input again; an empty list leaves it no
// input at all, and clicks pass through to what lies below.
void setInputShape(WId window, const std::optional<std::vector<QRect>>& rects) {
    // On Qt's own connection, as the frames are: a request through Xlib
    // between two of those would cost a write of its own.
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (!shape || !shape->present)
        return;
    if (!rects) {
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, xcb_window_t(window), 0, 0, XCB_NONE);
    } else {
        // Kept between calls (the main thread's): a moving figure reshapes every frame.
        static std::vector<xcb_rectangle_t> xr;
        xr.clear();
        for (const QRect& r : *rects)
            xr.push_back({qint16(r.x()), qint16(r.y()), quint16(r.width()), quint16(r.height())});
        // The banded order is a promise to the server: rectangles sorted by y, then x, and those
        // that share scanlines having the same top and height. PaintedCellGrid::rects delivers
        // them so; other callers must do the same.
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_YX_BANDED,
                             xcb_window_t(window), 0, 0, quint32(xr.size()), xr.data());
    }
    flushSoon();
}

// Whether putImage suits this window. The byte layout is settled once per connection, but the
// depth is asked on every call and waits for the server, so this is no question for each frame. A
// window that no longer exists gives no reply and counts as false.
bool takesImages(WId window) {
    xcb_connection_t* c = connection();
    if (!c || !window)
        return false;
    static xcb_connection_t* checked = nullptr;
    static bool fits = false;
    if (c != checked) {
        checked = c;
        fits = serverTakesOurPixels(c);
    }
    if (!fits)
        return false;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(window)), nullptr);
    const bool deep = geometry && geometry->depth == 32;
    std::free(geometry);
    return deep;
}

// Copies the part of rect inside the image to the same position in the window, cut into strips
// that each fit one request.
void putImage(WId window, const QImage& image, const QRect& rect) {
    xcb_connection_t* c = connection();
    const QRect area = rect & image.rect();
    if (!c || !window || area.isEmpty() || image.depth() != 32)
        return;
    const xcb_gcontext_t gc = contextFor(c, xcb_window_t(window));
    const int width = area.width();
    const std::size_t rowBytes = std::size_t(width) * 4;
    // A request holds at most this much, its 24-byte head included.
    const std::size_t limit = std::size_t(xcb_get_maximum_request_length(c)) * 4 - 24;
    // The maximum counts 4-byte units: 65535 of them leave 262116 bytes for pixels. An area 400
    // wide has rows of 1600 bytes, so 163 go at once, and 1000 rows take seven requests. At least
    // one row, or the loop would not advance.
    const int rowsAtOnce =
        std::max(1, int(std::min<std::size_t>(limit / rowBytes, std::size_t(area.height()))));
    // The rows of a narrower area are gathered first: a request takes them packed.
    static std::vector<uchar> packed;
    for (int top = area.top(); top <= area.bottom(); top += rowsAtOnce) {
        const int rows = std::min(rowsAtOnce, area.bottom() + 1 - top);
        const uchar* data = image.constScanLine(top) + std::size_t(area.left()) * 4;
        // Rows can be sent straight from the image only when the area spans its full width and no
        // padding follows a row. xcb is done with the data when the call returns, so one buffer
        // serves every strip.
        if (width != image.width() || std::size_t(image.bytesPerLine()) != rowBytes) {
            packed.resize(rowBytes * std::size_t(rows));
            for (int i = 0; i < rows; ++i)
                std::memcpy(packed.data() + rowBytes * std::size_t(i), data + image.bytesPerLine() * i,
                            rowBytes);
            data = packed.data();
        }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(window), gc, quint16(width), quint16(rows),
                      qint16(area.left()), qint16(top), 0, 32, quint32(rowBytes * std::size_t(rows)), data);
    }
}

void flush() {
    // Xlib keeps requests of its own until it is flushed.
    if (Display* d = display())
        XFlush(d);
    if (xcb_connection_t* c = connection())
        xcb_flush(c);
}

// Callers may ask many times in one round of the event loop; the first sets the flag and the rest
// return. Without a dispatcher there is no later moment to wait for, so the flush happens at once.
void flushSoon() {
    static bool pending = false;
    static QPointer<QAbstractEventDispatcher> watched;
    // The flag counts only while its dispatcher lives: if that one died before it slept, nobody
    // would ever clear the flag.
    if (pending && watched)
        return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || !connection()) {
        flush();
        return;
    }
    if (dispatcher != watched) {
        watched = dispatcher;
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [] {
            if (!std::exchange(pending, false))
                return;
            // Asked before the flush, so that the question leaves in the same write as the puts it
            // stands behind.
            if (xcb_connection_t* c = connection())
                askForRead(c);
            flush();
        });
    }
    pending = true;
}

// Gives an image whose pixels the server can read in place, or null when sharing is impossible or
// a step fails; what was acquired by then is released.
std::unique_ptr<SharedFrame> SharedFrame::create(QSize pixels) {
    xcb_connection_t* c = connection();
    if (!c || pixels.isEmpty() || !sharesMemory(c))
        return nullptr;
    const std::size_t bytes = std::size_t(pixels.width()) * std::size_t(pixels.height()) * 4;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return nullptr;
    void* memory = shmat(id, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    const xcb_shm_seg_t segment = xcb_generate_id(c);
    // Waits for the server's answer: the id may be marked for removal only after the server has
    // attached by it. The last argument makes its attachment read-only.
    xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, segment, quint32(id), 1));
    // Marked for removal at once: the memory goes with the last detach, even
    // when the process dies.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(memory);
        sharing().usable = false;
        return nullptr;
    }
    std::unique_ptr<SharedFrame> frame(new SharedFrame);
    frame->m_connection = c;
    frame->m_segment = segment;
    frame->m_memory = memory;
    // The image wraps the segment without copying, so painting into it writes the shared memory.
    // Rows are exactly width times 4 bytes, the layout that put describes to the server.
    frame->m_image = QImage(static_cast<uchar*>(memory), pixels.width(), pixels.height(), pixels.width() * 4,
                            QImage::Format_ARGB32_Premultiplied);
    return frame;
}

SharedFrame::~SharedFrame() {
    // Dropped first, because it points into the memory detached below.
    m_image = QImage();
    // The server reads through its own attachment, so ours may go at once;
    // a connection already closed took the server's with it.
    if (auto* c = static_cast<xcb_connection_t*>(m_connection); c == connection()) {
        xcb_shm_detach(c, m_segment);
        xcb_flush(c);
    }
    shmdt(m_memory);
}

// Queues copies from the shared memory and returns before the server has read it, so the caller
// must go through waitUntilRead before painting the frame again. It does not ask for a flush
// itself.
void SharedFrame::put(WId window, const QRegion& rects) {
    auto* c = static_cast<xcb_connection_t*>(m_connection);
    if (c != connection() || !window)
        return;
    const xcb_gcontext_t gc = contextFor(c, xcb_window_t(window));
    const auto width = quint16(m_image.width()), height = quint16(m_image.height());
    std::optional<unsigned> last;
    for (const QRect& rect : rects) {
        const QRect r = rect & m_image.rect();
        if (r.isEmpty())
            continue;
        // The full size tells the server how long a row is; source and target positions are the
        // same. No completion event is requested, as ReadMark serves that purpose.
        last = xcb_shm_put_image(c, xcb_window_t(window), gc, width, height, quint16(r.x()), quint16(r.y()),
                                 quint16(r.width()), quint16(r.height()), qint16(r.x()), qint16(r.y()), 32,
                                 XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_segment, 0)
                   .sequence;
    }
    // With every rectangle clipped away nothing was sent, and the marks must keep their earlier
    // values.
    if (!last)
        return;
    m_lastPut = last;
    readMark(c).newestPut = last;
}

void SharedFrame::waitUntilRead() {
    if (!m_lastPut)
        return;
    auto* c = static_cast<xcb_connection_t*>(m_connection);
    // Taken out, so a second call without a new put returns at once.
    const unsigned put = *std::exchange(m_lastPut, std::nullopt);
    if (c != connection())
        return; // no server reads any more
    ReadMark& mark = readMark(c);
    // A reply collected for another frame may cover this one: once 46 has been answered, a put at
    // 45 needs no wait.
    if (mark.readTo && !later(put, *mark.readTo))
        return;
    // Asked for before the event loop waited, unless painted again first.
    if (!mark.asked || later(put, *mark.asked))
        askForRead(c);
    if (!mark.asked)
        return;
    const unsigned asked = *std::exchange(mark.asked, std::nullopt);
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    // Polling takes a reply that has already been read from the socket; otherwise the second call
    // flushes and blocks until it comes. Both pointers may be null, which free accepts.
    if (!xcb_poll_for_reply(c, asked, &reply, &error))
        reply = xcb_get_input_focus_reply(c, xcb_get_input_focus_cookie_t{asked}, &error);
    std::free(reply);
    std::free(error);
    mark.readTo = asked;
}

} // namespace X11Desktop

std::vector<QRect> paintedCells(const QImage& image, int cell) {
    PaintedCellGrid grid;
    grid.update(image, cell, image.rect());
    return grid.rects();
}

// Marks which cells hold paint and tells whether a mark changed. Only cells touched by area are
// looked at again and the others keep their marks, so area must cover everything repainted since
// the last call.
bool PaintedCellGrid::update(const QImage& image, int cell, const QRect& area) {
    if (image.isNull() || cell < 1) {
        const bool changed = !isEmpty();
        clear();
        return changed;
    }
    const int w = image.width(), h = image.height();
    // Rounded up, so a partial cell at the edge counts: an image of 100 by 50 with cells of 16 has
    // 7 columns and 4 rows, the last column only 4 pixels wide.
    const int columns = (w + cell - 1) / cell, rows = (h + cell - 1) / cell;
    QRect scan = area & image.rect();
    bool changed = false;
    // Old marks mean nothing for another size, cell or kind of image. All are set anew and the
    // whole image is scanned, whatever area says. Opaque images count as painted throughout and
    // need no scan.
    if (image.size() != m_size || cell != m_cell || image.hasAlphaChannel() == m_opaque) {
        m_size = image.size();
        m_cell = cell;
        m_columns = columns;
        m_opaque = !image.hasAlphaChannel();
        m_painted.assign(std::size_t(columns) * rows, m_opaque ? 1 : 0);
        scan = image.rect();
        changed = true;
    }
    if (m_opaque || scan.isEmpty())
        return changed;
    const QImage argb =
        image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32
            ? image
            : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Widened to whole cells: x from 20 to 40 with cells of 16 gives columns 1 and 2. A cell's
    // mark depends on its pixels outside area too, so it cannot be decided from the repainted part
    // alone.
    const int c0 = scan.left() / cell, c1 = scan.right() / cell;
    std::vector<char>& now = m_row; // kept: a frame allocates nothing here
    now.resize(std::size_t(c1 - c0 + 1));
    for (int row = scan.top() / cell, last = scan.bottom() / cell; row <= last; ++row) {
        char* painted = m_painted.data() + std::size_t(row) * columns;
        std::fill(now.begin(), now.end(), 0);
        const int top = row * cell, bottom = std::min(top + cell, h);
        // Samples every second pixel of every second row, counted from the cell's corner, a
        // quarter of them in a full cell of even size. Paint counts where it meets one of these
        // points.
        for (int y = top; y < bottom; y += 2) {
            const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
            for (int c = c0; c <= c1; ++c) {
                if (now[c - c0])
                    continue;
                quint32 any = 0;
                for (int x = c * cell, end = std::min(x + cell, w); x < end; x += 2)
                    any |= line[x];
                // Alpha is the top byte of a pixel, so the combined value shows whether one
                // sampled pixel was at least faintly visible; colour alone does not count.
                now[c - c0] = (any >> 24) != 0;
            }
        }
        if (!std::equal(now.begin(), now.end(), painted + c0)) {
            std::copy(now.begin(), now.end(), painted + c0);
            changed = true;
        }
    }
    return changed;
}

// Joins neighbouring painted cells of a row into one rectangle, from top to bottom and left to
// right; rows are not merged with each other.
std::vector<QRect> PaintedCellGrid::rects() const {
    std::vector<QRect> rects;
    if (isEmpty())
        return rects;
    if (m_opaque)
        return {QRect(QPoint(0, 0), m_size)};
    const int w = m_size.width(), h = m_size.height(), columns = m_columns;
    for (int top = 0, row = 0; top < h; top += m_cell, ++row) {
        const char* painted = m_painted.data() + std::size_t(row) * columns;
        const int bottom = std::min(top + m_cell, h);
        for (int c = 0; c < columns;) {
            if (!painted[c]) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < columns && painted[c])
                ++c;
            // The right edge is cut at the image. With cells of 16, a width of 100 and columns 1,
            // 2 and 6 painted, a row gives x 16 with width 32, and x 96 with width 4.
            rects.emplace_back(start * m_cell, top, std::min(c * m_cell, w) - start * m_cell, bottom - top);
        }
    }
    return rects;
}
