#include "platform/FloatingPanel.h"

#include "platform/ChildWindows.h"
#include "platform/X11Desktop.h"

#include <QBackingStore>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Every live panel, in creation order, so that raising can keep levels apart.
std::vector<FloatingPanel*>& livePanels() {
    static std::vector<FloatingPanel*> panels;
    return panels;
}

quint64 nextOrder() {
    static quint64 counter = 0;
    return ++counter;
}

// A window manager that fights the order gets a few answers a second, not
// an endless exchange.
bool mayRestackAgain() {
    static QElapsedTimer window;
    static int count = 0;
    if (!window.isValid() || window.elapsed() > 1000) {
        window.start();
        count = 0;
    }
    return ++count <= 12;
}

// Off for a measurement of what Qt's own repaint of the frames costs.
bool framesPastQt() {
    static const bool on = !qEnvironmentVariableIsSet("ORVO_QT_FRAMES");
    return on;
}

// About a 256-point square at one device pixel a point.
constexpr qint64 mostPixelsSent = 64 * 1024;

std::optional<FloatingPanel::FrameSink>& frameSink() {
    static std::optional<FloatingPanel::FrameSink> sink;
    return sink;
}

// Off for a measurement of what following the painting costs.
bool followsPainting() {
    static const bool on = !qEnvironmentVariableIsSet("ORVO_NO_INPUT_SHAPE");
    return on;
}

} // namespace

FloatingPanel::FloatingPanel(QSize size, Activation activation)
    : QWidget(nullptr)
    , m_activation(activation)
    , m_background(Qt::transparent) {
    Qt::WindowFlags flags =
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint;
    if (activation == Activation::nonActivating)
        flags |= Qt::WindowDoesNotAcceptFocus;
    setWindowFlags(flags);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating, activation == Activation::nonActivating);
    // Tool windows would otherwise vanish when the application loses focus on macOS.
    setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setGeometry(QRect(QPoint(0, 0), size));
    livePanels().push_back(this);
    X11Desktop::watchStacking([] {
        if (mayRestackAgain())
            raiseInLevelOrder();
    });
}

FloatingPanel::~FloatingPanel() {
    auto& panels = livePanels();
    panels.erase(std::remove(panels.begin(), panels.end(), this), panels.end());
}

void FloatingPanel::setLevel(int level) {
    if (level == m_level)
        return;
    const bool wasOnTop = m_level != WindowLevel::normal;
    const bool onTop = level != WindowLevel::normal;
    m_level = level;
    if (wasOnTop != onTop) {
        const bool wasVisible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        if (wasVisible)
            show();
    }
    // The children above a panel live at its level.
    for (QWidget* child : ChildWindows::childrenOf(this, ChildWindows::Side::above))
        if (auto* panel = qobject_cast<FloatingPanel*>(child))
            panel->setLevel(level);
    if (isVisible())
        raiseInLevelOrder();
}

void FloatingPanel::setBackground(const QColor& color) {
    m_background = color;
    m_cells.clear();
    if (m_passesClicks)
        applyPassThrough();
    else if (m_background.alpha() > 0)
        setInputCells(std::nullopt);
    update();
}

void FloatingPanel::setOpaqueArea(const QRect& area) {
    if (area == m_opaqueArea)
        return;
    update(m_opaqueArea);
    m_opaqueArea = area;
}

void FloatingPanel::setPassesClicks(bool on) {
    if (on == m_passesClicks)
        return;
    m_passesClicks = on;
    // Qt itself must not hand the panel a press either (offscreen, other platforms).
    setAttribute(Qt::WA_TransparentForMouseEvents, on);
    if (on)
        applyPassThrough();
    else if (m_background.alpha() > 0)
        setInputCells(std::nullopt);
    else
        update(); // the next frame gives the painted cells again
}

void FloatingPanel::applyPassThrough() {
    // The painted cells are looked at anew once clicks are taken again.
    m_cells.clear();
    setInputCells(std::vector<QRect>{});
}

void FloatingPanel::setContentView(QWidget* view) {
    if (m_content == view)
        return;
    delete m_content;
    m_content = view;
    if (view) {
        view->setParent(this);
        view->setGeometry(rect());
        view->show();
    }
}

void FloatingPanel::orderFront() {
    show();
    raise();
    m_orderedAt = nextOrder();
    raiseInLevelOrder();
}

std::vector<FloatingPanel*> FloatingPanel::levelOrder() {
    struct Place {
        FloatingPanel* panel;
        int level;
        quint64 unit;
        int side;
    };
    std::vector<Place> places;
    for (FloatingPanel* p : livePanels()) {
        if (!p->isVisible())
            continue;
        Place place{p, p->level(), p->m_orderedAt, 0};
        // A child stands right beside its visible parent: above it, or below
        // it, in the order it was added.
        if (auto* parent = qobject_cast<FloatingPanel*>(ChildWindows::parentOf(p));
            parent && parent->isVisible()) {
            const auto side = ChildWindows::sideOf(p);
            const auto siblings = ChildWindows::childrenOf(parent, side);
            const int index = int(std::find(siblings.begin(), siblings.end(), p) - siblings.begin());
            place.unit = parent->m_orderedAt;
            place.side = side == ChildWindows::Side::above ? 1 + index : -int(siblings.size()) + index;
        }
        places.push_back(place);
    }
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        if (a.level != b.level)
            return a.level < b.level;
        if (a.unit != b.unit)
            return a.unit < b.unit;
        return a.side < b.side;
    });
    std::vector<FloatingPanel*> order;
    for (const Place& place : places)
        order.push_back(place.panel);
    return order;
}

void FloatingPanel::raiseInLevelOrder() {
    const std::vector<FloatingPanel*> order = levelOrder();
    const auto stacking = X11Desktop::clientStacking();
    if (!stacking) {
        // Nobody else restacks: raising everything in order is exact.
        for (FloatingPanel* p : order)
            p->raise();
        return;
    }
    // Only the panels the window manager already manages can be restacked.
    std::vector<std::pair<FloatingPanel*, std::ptrdiff_t>> placed;
    for (FloatingPanel* p : order) {
        const auto at = std::find(stacking->begin(), stacking->end(), p->nativeWindow());
        if (at != stacking->end())
            placed.emplace_back(p, at - stacking->begin());
    }
    // From the first panel that stands below one it should be above, each
    // goes just above the one before it; the panels under it stay put, and
    // so do other programs' windows.
    std::ptrdiff_t highest = -1;
    std::size_t first = placed.size();
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (placed[i].second < highest) {
            first = i;
            break;
        }
        highest = placed[i].second;
    }
    for (std::size_t i = first; i < placed.size(); ++i)
        X11Desktop::restackAbove(placed[i].first->nativeWindow(), placed[i - 1].first->nativeWindow());
}

bool FloatingPanel::event(QEvent* event) {
    // Qt's own copy is behind the frames painted past it: the first time Qt
    // paints again, it paints those parts too, so its copy is whole once more.
    if (event->type() == QEvent::UpdateRequest && !m_qtBehind.isEmpty())
        update(std::exchange(m_qtBehind, QRect()));
    const bool handled = QWidget::event(event);
    // The frame has been painted and flushed: the clicks follow it.
    if (event->type() == QEvent::UpdateRequest)
        followPainting();
    else if (m_passesClicks && (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange))
        applyPassThrough();
    return handled;
}

void FloatingPanel::followPainting() {
    // A frame looks again only where it was repainted.
    const QRegion repainted = std::exchange(m_repainted, QRegion());
    if (m_passesClicks) {
        // Cheap when nothing changed; a new native window gets its empty shape.
        applyPassThrough();
        return;
    }
    if (!followsPainting() || m_background.alpha() > 0 || !X11Desktop::available())
        return;
    // Only a shown window has been painted: with Qt's own scaling, asking an
    // unpainted store for its frame reads a frame that is not there.
    const QWindow* window = windowHandle();
    QBackingStore* store = backingStore();
    if (!store || !window || !window->isExposed())
        return;
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto& image = *static_cast<QImage*>(device);
    QRect area = image.rect();
    // Qt leaves out the parts of opaque children when it paints the panel
    // itself, so with those only a look at everything is sure.
    if (!m_cells.isEmpty() && nativeWindow() == m_shaped && !hasOpaqueContent()) {
        if (repainted.isEmpty())
            return;
        const qreal dpr = image.devicePixelRatio();
        const QRectF r = repainted.boundingRect();
        area = QRectF(r.topLeft() * dpr, r.size() * dpr).toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    followPainting(image, area);
}

void FloatingPanel::followPainting(const QImage& image, QRect area) {
    const WId native = nativeWindow();
    // A new grid or a new window looks at everything.
    if (m_cells.isEmpty() || native != m_shaped)
        area = image.rect();
    if (m_cells.update(image, inputCell, area) || !m_inputCells || native != m_shaped)
        setInputCells(m_cells.rects());
}

void FloatingPanel::updateFrame(QWidget* widget, const QRegion& area) {
    if (!widget || !widget->isVisible())
        return; // as update() would: nothing to show
    auto* panel = qobject_cast<FloatingPanel*>(widget->window());
    if (!panel || !panel->presentFrame(area.translated(widget->mapTo(panel, QPoint()))))
        widget->update(area);
}

void FloatingPanel::setFrameSink(std::optional<FrameSink> sink) {
    frameSink() = std::move(sink);
}

bool FloatingPanel::presentFrame(const QRegion& area) {
    QWindow* window = windowHandle();
    if (!framesPastQt() || !window || !window->isExposed())
        return false;
    const WId native = nativeWindow();
    if (!native)
        return false;
    const auto& sink = frameSink();
    if (native != m_framesTo) {
        // A new native window is asked once whether it takes images.
        m_framesTo = native;
        m_windowTakesFrames = sink ? sink->takes(native) : X11Desktop::takesImages(native);
        dropFrame();
        window->installEventFilter(this);
    }
    if (!m_windowTakesFrames)
        return false;
    const qreal dpr = window->devicePixelRatio();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    const bool followsCells =
        !m_passesClicks && followsPainting() && m_background.alpha() == 0 && X11Desktop::available();
    QRegion logical = area & rect();
    if (frame().size() != pixels || frame().devicePixelRatio() != dpr) {
        newFrame(pixels, dpr);
        logical = rect(); // nothing in it is known yet
    }
    QImage& image = frame();
    // What a click may land on is worked out from the whole frame once.
    if (followsCells && (m_cells.isEmpty() || native != m_shaped))
        logical = rect();
    if (logical.isEmpty())
        return true;
    // The device pixels the area touches, out to whole cells of the click
    // grid, so that a cell is looked at only where it was painted anew; and
    // the logical points that cover them.
    QRegion device, painted;
    for (const QRect& r : logical) {
        const QRect touched = QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr).toAlignedRect();
        const int left = touched.left() / inputCell * inputCell, top = touched.top() / inputCell * inputCell;
        const int right = (touched.right() / inputCell + 1) * inputCell,
                  bottom = (touched.bottom() / inputCell + 1) * inputCell;
        const QRect d = QRect(left, top, right - left, bottom - top) & image.rect();
        device += d;
        painted += QRectF(QPointF(d.topLeft()) / dpr, QSizeF(d.size()) / dpr).toAlignedRect() & rect();
    }
    if (!framesShared()) {
        // Sent through the socket, pixels cost by the byte; past a small
        // frame, Qt's shared memory costs less than its repaint saves.
        qint64 sent = 0;
        for (const QRect& d : device)
            sent += qint64(d.width()) * d.height();
        if (sent > mostPixelsSent)
            return false;
    }
    waitUntilFrameRead();
    // Cleared by hand: a painter costs more to start than these rows to clear.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (const QRect& r : painted) {
        const QRect rows =
            QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr).toAlignedRect() & image.rect();
        for (int y = rows.top(); y <= rows.bottom(); ++y)
            std::memset(bits + stride * y + std::size_t(rows.left()) * 4, 0, std::size_t(rows.width()) * 4);
    }
    render(&image, painted.boundingRect().topLeft(), painted, QWidget::DrawChildren);
    m_repainted = QRegion(); // looked at below
    if (m_shared && !sink)
        m_shared->put(native, device);
    for (const QRect& d : device) {
        if (sink)
            sink->put(native, image, d);
        else if (!m_shared)
            X11Desktop::putImage(native, image, d);
        if (followsCells)
            followPainting(image, d);
    }
    m_qtBehind |= painted.boundingRect();
    if (m_passesClicks)
        applyPassThrough();
    // The pixels and a new input shape go out together.
    if (!sink)
        X11Desktop::flushSoon();
    return true;
}

QImage& FloatingPanel::frame() {
    return m_shared ? m_shared->image() : m_frame;
}

void FloatingPanel::dropFrame() {
    waitUntilFrameRead();
    m_shared.reset();
    m_frame = QImage();
}

void FloatingPanel::newFrame(QSize pixels, qreal dpr) {
    dropFrame();
    if (!frameSink())
        m_shared = X11Desktop::SharedFrame::create(pixels);
    if (!m_shared)
        m_frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    frame().setDevicePixelRatio(dpr);
}

bool FloatingPanel::framesShared() const {
    const auto& sink = frameSink();
    return sink ? bool(sink->readPuts) : m_shared != nullptr;
}

void FloatingPanel::waitUntilFrameRead() {
    // The server may still be reading the last frame from this memory.
    if (m_shared)
        m_shared->waitUntilRead();
    else if (const auto& sink = frameSink(); sink && sink->readPuts)
        sink->readPuts();
}

bool FloatingPanel::eventFilter(QObject* watched, QEvent* event) {
    // Shown again, Qt would show its own copy as it is: it paints first.
    if (watched == windowHandle() && event->type() == QEvent::Expose && !m_qtBehind.isEmpty())
        update(std::exchange(m_qtBehind, QRect()));
    return QWidget::eventFilter(watched, event);
}

namespace {

// Asked on every frame: a walk through the visible widgets, without a list.
bool hasOpaqueWidgetWithin(const QObject* parent) {
    for (const QObject* child : parent->children()) {
        if (!child->isWidgetType())
            continue;
        const auto* w = static_cast<const QWidget*>(child);
        if (!w->isVisible())
            continue; // nor is anything inside it
        if (w->autoFillBackground() || w->testAttribute(Qt::WA_OpaquePaintEvent) ||
            w->testAttribute(Qt::WA_PaintOnScreen) || hasOpaqueWidgetWithin(w))
            return true;
    }
    return false;
}

} // namespace

bool FloatingPanel::hasOpaqueContent() const {
    return hasOpaqueWidgetWithin(this);
}

void FloatingPanel::setInputCells(std::optional<std::vector<QRect>> cells) {
    const WId native = nativeWindow();
    // Qt makes a new native window for a new level, which has no shape yet.
    if (cells == m_inputCells && native == m_shaped)
        return;
    m_inputCells = std::move(cells);
    m_shaped = native;
    if (native)
        X11Desktop::setInputShape(native, m_inputCells);
}

WId FloatingPanel::nativeWindow() const {
    // The window's own: QWidget::winId() keeps the first one when Qt makes
    // the native window anew.
    const QWindow* window = windowHandle();
    return window && window->handle() ? window->winId() : 0;
}

void FloatingPanel::paintEvent(QPaintEvent* event) {
    m_repainted += event->region();
    if (m_background.alpha() == 0)
        return;
    QPainter p(this);
    // The window's own frames start cleared, Qt's and those painted past it,
    // so copying the colour gives what blending it would, without reading a
    // pixel (and without Qt's threads for a large blend); elsewhere it is blended.
    QBackingStore* store = backingStore();
    const QPaintDevice* device = p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr;
    if (device && (device == &frame() || (store && device == store->paintDevice())))
        p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : event->region() - m_opaqueArea)
        p.fillRect(r, m_background);
}

void FloatingPanel::resizeEvent(QResizeEvent*) {
    if (m_content)
        m_content->setGeometry(rect());
}

FloatingPanel* makeFloatingPanel(QSize size) {
    return new FloatingPanel(size, FloatingPanel::Activation::nonActivating);
}

FirstClickHostingView::FirstClickHostingView(QWidget* rootView, QWidget* parent)
    : QWidget(parent)
    , m_root(rootView) {
    if (rootView) {
        rootView->setParent(this);
        rootView->show();
    }
}

void FirstClickHostingView::resizeEvent(QResizeEvent*) {
    // No layout on purpose: a layout would hand the content's minimum and
    // maximum sizes up to the panel.
    if (m_root)
        m_root->setGeometry(rect());
}

KeyPanel::KeyPanel(QSize size)
    : FloatingPanel(size, Activation::activating) {}

QWidget* KeyPanel::firstTextInput(QWidget* root) {
    if (!root)
        return nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(root); line && !line->isReadOnly())
        return line;
    if (auto* text = qobject_cast<QTextEdit*>(root); text && !text->isReadOnly())
        return text;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(root); plain && !plain->isReadOnly())
        return plain;
    for (QObject* child : root->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // A child window is another window, not part of this content.
        if (!w || w->isWindow())
            continue;
        if (QWidget* found = firstTextInput(w))
            return found;
    }
    return nullptr;
}

void KeyPanel::focusFirstTextInput() {
    if (QWidget* input = firstTextInput(contentView()))
        input->setFocus(Qt::OtherFocusReason);
}
