#pragma once

#include "platform/Clock.h"
#include "scenes/StageEnvironment.h"

#include <QDateTime>
#include <QObject>
#include <QPointF>
#include <functional>
#include <memory>
#include <optional>

class BoardState;
class BookController;
class FloatingPanel;
class WindowFader;

using SceneEnvironment = StageEnvironment;

// The companion's scene: the figure runs towards the middle of the screen,
// jumps onto a skateboard that rolls in under it, freezes in mid-air, and a
// poll asks "Czy potrzebujesz wejść we deva?". "Tak" rides it into the deva
// menu and home again; "Nie" dims the screen and turns it into its ghost
// form; no answer in 20 s walks it home. Under reduced motion nothing moves.
// The windows move on a 1/60 s clock that runs only while something moves.
// Positions are window origins in ScreenSpace's bottom-left space.
class SceneDirector : public QObject {
    Q_OBJECT
public:
    enum class Phase { landing, idle, approach, frozen, ride, stepOff, cord, walkHome };

    static constexpr double jumpLen = 70;
    static constexpr double runSpeed = 380;
    static constexpr double halfJump = 0.42;
    static constexpr double boardDX = 38;
    static constexpr double boardDY = 13.5;
    static constexpr double rideRaise = 24.4;
    static constexpr double runDelay = 0.75;
    static constexpr double pollTimeout = 20;
    static constexpr double dimTo = 0.55;

    SceneDirector(BookController& book, std::function<void()> openChat, SceneEnvironment environment = {},
                  QObject* parent = nullptr);
    ~SceneDirector() override;

    void start();
    // The poll's answer: true for "Tak" (only while frozen).
    void answer(bool yes);
    void cancel();

    Phase phase() const { return m_phase; }
    // After a landing: whether it followed a "Tak".
    bool landingAfterYes() const { return m_landingYes; }
    bool active() const { return m_phase != Phase::idle; }
    QDateTime nextAllowed() const { return m_nextAllowed; }
    void setNextAllowed(const QDateTime& when) { m_nextAllowed = when; }
    bool isTicking() const { return bool(m_timer); }

    FloatingPanel* boardPanel() const { return m_board.get(); }
    FloatingPanel* pollPanel() const { return m_poll.get(); }
    FloatingPanel* overlay() const { return m_overlay.get(); }
    BoardState& boardState() const { return *m_boardState; }
    // The dimmer's own opacity (a window's reads back in 1/255 steps).
    double overlayOpacity() const { return m_overlayAlpha; }
    double overlayTarget() const { return m_overlayTarget; }

    // The plan of a scene for a companion at home on a visible frame.
    struct Plan {
        double centerX = 0;
        double dir = 1;
        double jumpStartX = 0;
        double tJump = 0;
        double tPeak = 0;
        double boardFrom = 0;
        double boardAt = 0;
    };
    static Plan plan(const QPointF& home, const QRectF& visibleFrame);

private:
    std::optional<QRectF> screenFrame(bool whole) const;
    void showPoll();
    void resolve(bool yes);
    void finish(double cooldown);
    void ensureTimer();
    void tick();
    void boardAway(double t);
    void freeze();
    void becomeGhost();
    void record(const QString& words);
    void moveBook(const QPointF& origin);
    void moveBoard(double x);
    void setOverlayAlpha(double alpha);

    BookController& m_book;
    std::function<void()> m_openChat;
    ScreenSpace& m_screens;
    Clock& m_clock;
    Defaults& m_defaults;
    std::unique_ptr<WindowFader> m_fader;

    Phase m_phase = Phase::idle;
    bool m_landingYes = false;
    QDateTime m_nextAllowed;
    BoardState* m_boardState;
    std::unique_ptr<FloatingPanel> m_board;
    std::unique_ptr<FloatingPanel> m_poll;
    std::unique_ptr<FloatingPanel> m_overlay;
    std::unique_ptr<Clock::Timer> m_timer;
    double m_sceneStart = 0;
    double m_phaseStart = 0;
    QPointF m_home;
    Plan m_plan;
    double m_boardX = 0;
    double m_boardY = 0;
    std::optional<double> m_boardAwayStart;
    double m_boardAwayFrom = 0;
    double m_boardAwayDir = 1;
    double m_overlayTarget = 0;
    double m_overlayAlpha = 0;
    bool m_dimmed = false;
    bool m_timedOut = false;
    bool m_ghosting = false;
    std::unique_ptr<Clock::Timer> m_timeout;
    std::unique_ptr<Clock::Timer> m_ghostReturn;
};
