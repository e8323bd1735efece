#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Clock.h"

class BookHitView;
class ChildWindows;
class Defaults;
class FloatingPanel;
class MascotState;
class QMenu;
class QWidget;
class ReduceMotionSetting;
class ScreenSpace;

// The views of higher layers, handed in by the owner. A missing one
// leaves an empty view in its place.
struct BookParts {
    // The figure's live view on the shared state.
    std::function<QWidget*(MascotState& state)> content;
    // The form button; its action switches the form.
    std::function<QWidget*(MascotState& state, std::function<void()> action)> formButton;
    // The light strip of the ghost form.
    std::function<QWidget*(std::function<void()> light, std::function<void()> minimize,
                           std::function<void()> quit)>
        lightStrip;
};

// Where the controller reads screens, defaults, time and the motion
// setting; each left empty means the process-wide one.
struct BookEnvironment {
    ScreenSpace* screens = nullptr;
    Defaults* defaults = nullptr;
    Clock* clock = nullptr;
    ReduceMotionSetting* motion = nullptr;
};

// The companion's window: a small borderless, transparent, non-activating
// panel with the figure's live view and the click layer over it, and two tiny
// child panels (the form button above it; the light strip below it in ghost
// form). It remembers its place, keeps itself on a screen, walks in from the
// right edge at start and follows the desktop's reduce-motion setting.
//
// Positions are panel origins (bottom-left corners) in ScreenSpace's
// bottom-left space.
class BookController : public QObject {
    Q_OBJECT
public:
    static constexpr QSizeF size{182, 238};
    static constexpr QSizeF lightSize{214, 34};
    static constexpr QSizeF formSize{50, 50};

    using Action = std::function<void()>;

    using Parts = BookParts;
    using Environment = BookEnvironment;

    BookController(Action onClick, Action onDoubleClick, std::function<QMenu*()> menu, Parts parts = {},
                   Environment environment = {}, QObject* parent = nullptr);
    ~BookController() override;

    FloatingPanel* panel() const { return m_panel; }
    MascotState& state() const { return *m_state; }
    BookHitView* hit() const { return m_hit; }
    FloatingPanel* lightPanel() const { return m_lightPanel; }
    FloatingPanel* formPanel() const { return m_formPanel; }

    // Called when the light strip's main button is pressed.
    Action onLightOn;

    void enter();
    void stopEntrance();
    bool isWalking() const { return m_entranceTimer != nullptr; }
    void show();
    void hide();
    void toggleForm();
    void setGhost(bool on);
    void savePosition();
    void keepOnScreen();
    void placeHome();
    void attachFormButton();
    void attachLight();

    // The position rules; none of them can run without a screen.
    std::optional<QPointF> ghostOrigin() const;
    std::optional<QPointF> defaultOrigin() const;
    std::optional<QPointF> savedOrigin() const;
    bool isOnScreen(const QPointF& origin) const;

    QPointF origin() const;
    // The walk's length in seconds for a distance in points.
    static double walkDuration(double distance);

private:
    void moveTo(const QPointF& origin);
    void applyReduceMotion();
    void screensChanged();
    void detach(FloatingPanel* child);

    ScreenSpace& m_screens;
    Defaults& m_defaults;
    Clock& m_clock;
    ReduceMotionSetting& m_motion;

    FloatingPanel* m_panel = nullptr;
    MascotState* m_state = nullptr;
    BookHitView* m_hit = nullptr;
    FloatingPanel* m_lightPanel = nullptr;
    FloatingPanel* m_formPanel = nullptr;
    ChildWindows* m_children = nullptr;
    std::unique_ptr<Clock::Timer> m_entranceTimer;

    // A rule found no screen: the panel kept its place, and the next screen
    // change places it home.
    bool m_placementPending = false;
};
