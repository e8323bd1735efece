#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What the floating panels need of an X11 desktop, on Qt's own X connection:
// the window manager's stacking order, restacking through it, and input
// shapes. Everything does nothing where Qt runs on another platform
// (offscreen, say).
namespace X11Desktop {

bool available();

// The managed client windows, bottom to top, as the window manager reports
// them; none without an X display or a window manager that keeps the list.
std::optional<std::vector<WId>> clientStacking();

// Asks the window manager to stack window just above sibling, as a pager
// would: a request it honours without its focus-stealing checks.
void restackAbove(WId window, WId sibling);

// Calls changed on the main thread whenever the window manager's stacking
// order changes; once per process.
void watchStacking(std::function<void()> changed);

// The window takes pointer input only inside rects (window coordinates), or
// everywhere again with none.
void setInputShape(WId window, const std::optional<std::vector<QRect>>& rects);

// Whether images can be put straight into window: a window of 32 bits a pixel
// on a server that keeps them as the program does. Asks the server once.
bool takesImages(WId window);

// Puts rect of image (device pixels, premultiplied ARGB) into window at the
// same place, without waiting for the server; sent at the next flush().
void putImage(WId window, const QImage& image, const QRect& rect);

// Sends what was asked of the server so far, in one write.
void flush();
// The same once the event loop is about to wait: the frames of every window
// that animates on one pulse go out in one write.
void flushSoon();

// A frame image in memory the server reads by itself, so that a frame of any
// size reaches a window in one small request instead of through the socket.
class SharedFrame {
public:
    // Null where the server cannot read this program's memory: no extension,
    // a display across the network, or an attach the server refused (then
    // none is tried again on that connection).
    static std::unique_ptr<SharedFrame> create(QSize pixels);
    ~SharedFrame();
    SharedFrame(const SharedFrame&) = delete;
    SharedFrame& operator=(const SharedFrame&) = delete;

    // Premultiplied ARGB with packed rows, valid as long as this frame.
    QImage& image() { return m_image; }
    // Puts these rects of the image into window at the same places; sent,
    // with one cheap reply asked for behind every frame put so far, before
    // the event loop next waits.
    void put(WId window, const QRegion& rects);
    // Waits until the server has read every put, before the memory is
    // painted again: rarely at all, the reply was asked for with the puts.
    void waitUntilRead();

private:
    SharedFrame() = default;

    void* m_connection = nullptr;
    quint32 m_segment = 0;
    void* m_memory = nullptr;
    QImage m_image;
    std::optional<unsigned> m_lastPut; // the newest put not known to be read
};

} // namespace X11Desktop

// The cells of a grid over an image that hold a painted pixel (alpha above
// zero), as rectangles banded by rows: what a click may land on. Every second
// pixel of every second line is looked at; a cell is `cell` pixels square.
std::vector<QRect> paintedCells(const QImage& image, int cell);

// The same cells kept from frame to frame, so that a frame looks again only
// at the cells its repainted area meets.
class PaintedCellGrid {
public:
    // Looks again at the cells that meet area (image pixels), or at all of
    // them for an image of another size or cell; true when any cell changed.
    bool update(const QImage& image, int cell, const QRect& area);
    std::vector<QRect> rects() const;
    bool isEmpty() const { return m_size.isEmpty(); }
    void clear() { *this = {}; }

private:
    QSize m_size;
    int m_cell = 0;
    int m_columns = 0;
    bool m_opaque = false;
    std::vector<char> m_painted; // row by row
    std::vector<char> m_row;     // the row being looked at
};
