#pragma once

#include <QColor>
#include <QPointer>
#include <QRegion>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/X11Desktop.h"

// Window levels, kept as a number on each panel; a higher level stays above a
// lower one. Only the normal level drops the stay-on-top hint.
namespace WindowLevel {
inline constexpr int normal = 0;
inline constexpr int floating = 3;
// The deva wave's content panels: one above the floating companion, bubble
// and wave backdrop.
inline constexpr int devaContent = 4;
} // namespace WindowLevel

// A borderless floating panel. Its owner places it, gives it a content view and
// orders it front; closing only hides it, so the owner can reuse it.
class FloatingPanel : public QWidget {
    Q_OBJECT

public:
    enum class Activation { nonActivating, activating };

    explicit FloatingPanel(QSize size, Activation activation = Activation::nonActivating);
    ~FloatingPanel() override;

    int level() const { return m_level; }
    void setLevel(int level);

    // Clear by default; a colour at a tiny opacity makes the whole area catch the mouse.
    QColor background() const { return m_background; }
    void setBackground(const QColor& color);
    // A part of the panel that its content always paints opaque: the
    // background is not painted under it, where it could never show.
    QRect opaqueArea() const { return m_opaqueArea; }
    void setOpaqueArea(const QRect& area);

    // Lets every click through to what lies beneath, painted or not: for
    // pictures over the desktop that must never catch the mouse.
    bool passesClicks() const { return m_passesClicks; }
    void setPassesClicks(bool on);

    // Takes ownership; the view always fills the panel and never sizes it.
    QWidget* contentView() const { return m_content; }
    void setContentView(QWidget* view);

    bool activates() const { return m_activation == Activation::activating; }

    // Shows the panel (without activating a non-activating one) in front
    // of its level and puts every visible panel in level order.
    void orderFront();
    // Restacks the visible panels that stand out of order: by level, within
    // a level in the order they were ordered front, each child window on its
    // side of its parent. Runs by itself whenever the window manager
    // restacks, so a click or a focus change never leaves a panel out of order.
    static void raiseInLevelOrder();
    // The visible panels bottom to top, as they should stand.
    static std::vector<FloatingPanel*> levelOrder();

    // Where a click lands on the panel: nowhere for a panel that passes
    // clicks, everywhere for one with a background, else only where it has
    // painted. Null before the first
    // frame, for a panel that takes clicks everywhere, and where the platform
    // has no input shapes.
    const std::optional<std::vector<QRect>>& inputCells() const { return m_inputCells; }
    // The size of the grid that follows the painting, in pixels.
    static constexpr int inputCell = 4;

    // The panel's X window as it is now; 0 before it has one.
    WId nativeWindow() const;

    // Asks for a new animation frame of area (widget coordinates). Where the
    // widget lies in a shown panel whose window takes images, the area is
    // painted into the panel's own frame at once and sent to the window,
    // past Qt's repaint and flush, which cost more than a small drawing;
    // elsewhere Qt repaints it as update() would.
    static void updateFrame(QWidget* widget, const QRegion& area);

    // Where frames painted that way go: the X window, unless a test puts
    // itself in between (takes: whether a window can show them at all).
    // With readPuts, the sink stands for a server that reads the frame's
    // memory later, as shared memory is read: frames of any size go to it,
    // and readPuts is called before that memory is painted again.
    struct FrameSink {
        std::function<bool(WId)> takes;
        std::function<void(WId, const QImage&, const QRect&)> put;
        std::function<void()> readPuts = {};
    };
    static void setFrameSink(std::optional<FrameSink> sink);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followPainting();
    void followPainting(const QImage& image, QRect area);
    bool presentFrame(const QRegion& area);
    QImage& frame();
    void dropFrame();
    void newFrame(QSize pixels, qreal dpr);
    bool framesShared() const;
    void waitUntilFrameRead();
    void applyPassThrough();
    void setInputCells(std::optional<std::vector<QRect>> cells);
    bool hasOpaqueContent() const;

    Activation m_activation;
    int m_level = WindowLevel::floating;
    QColor m_background;
    QRect m_opaqueArea;
    bool m_passesClicks = false;
    QPointer<QWidget> m_content;
    quint64 m_orderedAt = 0;
    std::optional<std::vector<QRect>> m_inputCells;
    WId m_shaped = 0;
    // What was repainted since the clicks last followed the painting.
    QRegion m_repainted;
    PaintedCellGrid m_cells;
    // The frames painted past Qt, in device pixels, and the window they go
    // to: in memory shared with the server where it can, else our own.
    std::unique_ptr<X11Desktop::SharedFrame> m_shared;
    QImage m_frame;
    WId m_framesTo = 0;
    bool m_windowTakesFrames = false;
    // Where Qt's own copy no longer holds what the window shows: Qt paints
    // it anew before it shows or flushes its copy again.
    QRect m_qtBehind;
};

// A new non-activating floating panel of the given size at origin (0, 0).
FloatingPanel* makeFloatingPanel(QSize size);

// Hosts a panel's content so that clicks act at once and the content's own
// size wishes never resize the panel: the panel keeps the frame its owner
// gives it. Qt already delivers the first click to an inactive window.
class FirstClickHostingView : public QWidget {
    Q_OBJECT

public:
    explicit FirstClickHostingView(QWidget* rootView, QWidget* parent = nullptr);

    QWidget* rootView() const { return m_root; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> m_root;
};

// A panel that takes keyboard focus and activates the application.
class KeyPanel : public FloatingPanel {
    Q_OBJECT

public:
    explicit KeyPanel(QSize size);

    // Gives the focus to the first editable text input of the content view,
    // depth first in pre-order; with none, the focus stays where it is.
    void focusFirstTextInput();

    // The input that focusFirstTextInput() would choose under root, or null.
    static QWidget* firstTextInput(QWidget* root);
};
