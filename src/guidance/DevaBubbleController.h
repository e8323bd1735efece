#pragma once

#include "guidance/DevaBubbleLayout.h"
#include "platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>

class FloatingPanel;
class GlobalClickMonitor;
class QWidget;
class ScreenSpace;

// Shows the bubble of deva conditions beside an anchor window (the
// companion), keeps it there while the anchor moves, and hides it after 45 s,
// on a press into another application, on its close button or when the
// anchor disappears. Rectangles are in ScreenSpace's bottom-left space.
class DevaBubbleController : public QObject {
    Q_OBJECT
public:
    // The card (340 × 334) plus the tail's 18 points on every side.
    static constexpr QSizeF size{376, 370};
    static constexpr QSizeF card{340, 334};
    static constexpr double followInterval = 0.1;
    static constexpr double hideAfter = 45;
    static constexpr double fadeIn = 0.18;
    static constexpr double fadeOut = 0.15;

    struct Placement {
        QRectF rect;
        BubbleEdge edge = BubbleEdge::bottom;
        double tailOffset = 0;
    };

    using MonitorFactory = std::function<std::unique_ptr<GlobalClickMonitor>(std::function<void()>)>;

    // Screens, clock and monitor default to the process-wide ones.
    explicit DevaBubbleController(ScreenSpace* screens = nullptr, Clock* clock = nullptr,
                                  MonitorFactory monitor = nullptr, QObject* parent = nullptr);
    ~DevaBubbleController() override;

    FloatingPanel* panel() const { return m_panel; }
    BubbleLayout& layout() const { return *m_layout; }
    bool isVisible() const;
    bool isFollowing() const { return m_follow != nullptr; }
    bool hasHideTimer() const { return m_hideTimer != nullptr; }
    bool hasOutsideMonitor() const { return m_outsideMonitor != nullptr; }

    void toggle(QWidget* anchor);
    void show(QWidget* anchor);
    void hide();
    void place(const QRectF& anchorFrame);

    // The visible frame of the screen the rectangle lies on; none without
    // any screen.
    static std::optional<QRectF> screen(const QRectF& rect, const ScreenSpace& screens);
    // The pure placement: the panel's frame, the tail's side and offset.
    static Placement frame(const QRectF& anchor, const QSizeF& size, const QRectF& screen);

private:
    void followCheck();
    void fadeTo(double target, double seconds, std::function<void()> done);

    ScreenSpace& m_screens;
    Clock& m_clock;
    MonitorFactory m_monitorFactory;

    FloatingPanel* m_panel = nullptr;
    BubbleLayout* m_layout = nullptr;
    std::unique_ptr<Clock::Timer> m_follow;
    std::unique_ptr<Clock::Timer> m_hideTimer;
    std::unique_ptr<GlobalClickMonitor> m_outsideMonitor;
    QPointer<QWidget> m_anchor;
    QRectF m_lastAnchor;
    std::unique_ptr<Clock::Timer> m_fade;
};
