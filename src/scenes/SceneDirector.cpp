/*
 * Plays a scene with the companion's window: it runs and jumps to the middle of the screen, hangs
 * there while a poll shows, then rides home on a board, walks home or turns into a ghost. start()
 * plans the path, and a 60 Hz timer calls tick(), which places the windows by phase and elapsed
 * time. An answer or the timeout goes through resolve(), which picks the way out, and finish()
 * hands the companion back. With reduced motion the scene is just the poll, with no running or
 * board.
 */
#include "scenes/SceneDirector.h"

#include "companion/BookController.h"
#include "companion/BookHitView.h"
#include "companion/MascotState.h"
#include "platform/Defaults.h"
#include "platform/FloatingPanel.h"
#include "platform/ScreenSpace.h"
#include "platform/WindowFader.h"
#include "scenes/PollLog.h"
#include "scenes/SceneWidgets.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {

// Expects u within 0 and 1, which the callers see to; 0.25 gives about 0.156 and 0.5 gives 0.5.
double smoothstep(double u) {
    return u * u * (3 - 2 * u);
}

constexpr QSize boardSize{106, 32};
constexpr double bookWidth = BookController::size.width();

} // namespace

SceneDirector::SceneDirector(BookController& book, std::function<void()> openChat, SceneEnvironment env,
                             QObject* parent)
    : QObject(parent)
    , m_book(book)
    , m_openChat(std::move(openChat))
    , m_screens(env.screens ? *env.screens : ScreenSpace::system())
    , m_clock(env.clock ? *env.clock : Clock::current())
    , m_defaults(env.defaults ? *env.defaults : Defaults::standard())
    , m_fader(std::make_unique<WindowFader>(m_clock))
    , m_boardState(new BoardState(this))
    , m_board(std::make_unique<FloatingPanel>(boardSize))
    , m_poll(std::make_unique<FloatingPanel>(PollView::size))
    , m_overlay(std::make_unique<FloatingPanel>(QSize(1, 1))) {
    m_board->setObjectName(QStringLiteral("sceneBoard"));
    m_board->setPassesClicks(true);
    m_board->setContentView(new SkateboardView(*m_boardState));
    m_poll->setObjectName(QStringLiteral("scenePoll"));
    // Turns null when the director is destroyed, so a late answer from the poll is dropped.
    QPointer<SceneDirector> self(this);
    m_poll->setContentView(new FirstClickHostingView(new PollView([self](bool yes) {
        if (self)
            self->answer(yes);
    })));
    m_overlay->setObjectName(QStringLiteral("sceneDimmer"));
    m_overlay->setBackground(Qt::black);
    // The dimmer lets clicks through, so the desktop stays usable under it.
    m_overlay->setPassesClicks(true);
    m_overlay->setWindowOpacity(0);
}

SceneDirector::~SceneDirector() {
    // The timers and the fader go before the windows they act on.
    m_timer.reset();
    m_timeout.reset();
    m_ghostReturn.reset();
    m_fader.reset();
}

// Uses the companion's screen, or else the main one; the result is empty when there is no screen
// at all, and callers must allow for that.
std::optional<QRectF> SceneDirector::screenFrame(bool whole) const {
    auto screen = m_screens.screenOf(m_screens.frameOf(m_book.panel()));
    if (!screen)
        screen = m_screens.mainOrFirst();
    if (!screen)
        return std::nullopt;
    return whole ? screen->frame : screen->visibleFrame;
}

// With home at x 1000 and the centre at 400, dir is -1, the take-off lies at 400 + jumpLen and the
// run is 600 - jumpLen long. A negative run means home is nearer to the centre than a jump's
// length.
SceneDirector::Plan SceneDirector::plan(const QPointF& home, const QRectF& vf) {
    Plan p;
    p.centerX = vf.center().x() - bookWidth / 2;
    p.dir = p.centerX < home.x() ? -1 : 1;
    const double jumpStart = p.centerX - p.dir * jumpLen;
    const double run = p.dir * (jumpStart - home.x());
    if (run < 0) {
        // Already beyond the take-off: it jumps from where it stands.
        p.jumpStartX = home.x();
        p.tJump = runDelay;
    } else {
        p.jumpStartX = jumpStart;
        p.tJump = run / runSpeed + runDelay;
    }
    p.tPeak = p.tJump + halfJump;
    // The board comes in from behind the runner.
    p.boardFrom = p.dir < 0 ? vf.right() + 8 : vf.left() - boardSize.width() - 8;
    p.boardAt = p.centerX + boardDX;
    return p;
}

void SceneDirector::moveBook(const QPointF& origin) {
    m_screens.setOrigin(m_book.panel(), origin);
}

void SceneDirector::moveBoard(double x) {
    // The wheel turns with the signed distance, so it has to be worked out before m_boardX
    // changes: 32 points to the right add 5.
    m_boardState->setWheel(m_boardState->wheel() + (x - m_boardX) / 6.4);
    m_boardX = x;
    m_screens.setOrigin(m_board.get(), QPointF(m_boardX, m_boardY));
}

void SceneDirector::record(const QString& words) {
    PollLog::append(m_defaults, m_clock, words);
}

void SceneDirector::start() {
    MascotState& state = m_book.state();
    if (m_phase != Phase::idle || !m_book.panel()->isVisible() || state.ghost() || state.showsAura())
        return;
    const auto vf = screenFrame(false);
    if (!vf)
        return;
    // Stopped before home is read, so a running entrance cannot move the window away from it
    // afterwards.
    m_book.stopEntrance();
    // Off for the whole scene; finish() turns it on again.
    m_book.hit()->enabled = false;
    m_home = m_screens.originOf(m_book.panel());
    m_sceneStart = m_clock.uptime();
    m_timedOut = m_dimmed = m_ghosting = false;
    // Goes straight to the poll, with no plan, board or timer.
    if (state.reduceMotion()) {
        m_phase = Phase::frozen;
        m_phaseStart = m_clock.uptime();
        showPoll();
        return;
    }
    m_plan = plan(m_home, *vf);
    // A board may still be rolling away from the last scene, since that goes on in the idle phase;
    // this scene takes it over.
    m_boardAwayStart.reset();
    m_boardX = m_plan.boardFrom;
    m_boardY = m_home.y() + boardDY;
    m_screens.setOrigin(m_board.get(), QPointF(m_boardX, m_boardY));
    m_board->orderFront();
    // The companion runs in front of its board.
    m_book.panel()->orderFront();
    m_phase = Phase::approach;
    m_phaseStart = m_clock.uptime();
    ensureTimer();
}

void SceneDirector::ensureTimer() {
    // The timer keeps running while the poll is up, so resolve() normally finds it there.
    if (m_timer)
        return;
    QPointer<SceneDirector> self(this);
    m_timer = m_clock.every(1.0 / 60.0, [self] {
        if (self)
            self->tick();
    });
}

void SceneDirector::tick() {
    const double now = m_clock.uptime();
    const double ts = now - m_sceneStart;
    // The approach is timed from the scene's start (ts), as its run and jump share one timeline;
    // the later phases use the time since they began (tp).
    const double tp = now - m_phaseStart;
    MascotState& state = m_book.state();
    const Plan& p = m_plan;
    // Stands outside the switch because the board rolls off alongside other phases, idle included.
    if (m_boardAwayStart)
        boardAway(now - *m_boardAwayStart);

    switch (m_phase) {
    case Phase::idle:
    case Phase::frozen:
        break;
    case Phase::approach: {
        const double b = std::min(ts / p.tPeak, 1.0);
        // The board comes in fast and slows down: at half the time it has covered 0.875 of the
        // way. It arrives at tPeak, together with the companion.
        moveBoard(p.boardFrom + (p.boardAt - p.boardFrom) * (1 - std::pow(1 - b, 3)));
        double x;
        if (ts < runDelay) {
            state.setAct(SceneAct::none());
            x = m_home.x();
        } else if (ts < p.tJump) {
            state.setAct(SceneAct::run(p.dir));
            x = m_home.x() + (ts - runDelay) * p.dir * runSpeed;
        } else if (ts < p.tPeak) {
            const double q = (ts - p.tJump) / halfJump;
            // The rise covers the first half of the jump, 0 to 0.5, and the landing goes on from
            // 0.5.
            state.setAct(SceneAct::jump(q / 2, p.dir));
            x = p.jumpStartX + q * (p.centerX - p.jumpStartX);
        } else {
            state.setAct(SceneAct::jump(0.5, p.dir));
            x = p.centerX;
            // showPoll() measures from the companion's window, so the window has to be in its
            // place before freeze().
            moveBook(QPointF(x, m_home.y()));
            freeze();
        }
        moveBook(QPointF(x, m_home.y()));
        break;
    }
    case Phase::landing: {
        const double q = std::min(tp / halfJump, 1.0);
        state.setAct(SceneAct::jump(0.5 + q / 2, p.dir));
        // After a yes it comes down rideRaise higher than home, at the height the ride keeps.
        const double r = m_landingYes ? rideRaise * smoothstep(std::max(q, 0.0)) : 0;
        moveBook(QPointF(p.centerX, m_home.y() + r));
        if (q >= 1) {
            m_phaseStart = now;
            if (m_landingYes) {
                // Home lies opposite to the way it came.
                state.setAct(SceneAct::ride(-p.dir));
                m_phase = Phase::ride;
                // The deva menu opens as the ride begins.
                if (m_openChat)
                    m_openChat();
            } else if (m_timedOut) {
                state.setAct(SceneAct::none());
                state.setWalking(true);
                m_phase = Phase::walkHome;
            } else {
                state.setAct(SceneAct::pullCord(0));
                m_phase = Phase::cord;
            }
        }
        break;
    }
    case Phase::ride: {
        // 320 points a second on average, but at least 0.9 s: 640 points take 2 s, 100 points take
        // 0.9 s.
        const double d = std::max(std::abs(m_home.x() - p.centerX) / 320, 0.9);
        const double q = tp / d;
        const double u = smoothstep(std::clamp(q, 0.0, 1.0));
        const double x = p.centerX + (m_home.x() - p.centerX) * u;
        moveBook(QPointF(x, m_home.y() + rideRaise));
        moveBoard(x + boardDX);
        if (q >= 1) {
            state.setAct(SceneAct::none());
            m_phase = Phase::stepOff;
            m_phaseStart = now;
        }
        break;
    }
    case Phase::stepOff: {
        const double q = std::min(tp / 0.35, 1.0);
        moveBook(QPointF(m_home.x(), m_home.y() + rideRaise * (1 - smoothstep(std::max(q, 0.0)))));
        if (q >= 1) {
            m_boardAwayStart = now;
            m_boardAwayFrom = m_boardX;
            // The board keeps the ride's direction.
            m_boardAwayDir = -p.dir;
            // The scene is over for the companion, while the timer goes on until the board has
            // left.
            finish(1800);
        }
        break;
    }
    case Phase::cord: {
        const double q = std::min(tp / 1.6, 1.0);
        state.setAct(SceneAct::pullCord(q));
        // 0.96 s into the pull, and once per scene.
        if (q >= 0.6 && !m_dimmed) {
            m_dimmed = true;
            if (const auto whole = screenFrame(true)) {
                // A point short of the top: a screen-sized window would be lifted above the companion.
                QRectF area = *whole;
                area.setHeight(area.height() - 1);
                m_screens.setFrame(m_overlay.get(), area);
                m_overlay->orderFront();
            }
            // Set even without a screen to cover, because the phase waits for the dimmer's opacity
            // before it can end.
            m_overlayTarget = dimTo;
        }
        // The companion is swapped once the pull is done and the dimmer is at least half opaque.
        // dimTo must not be below 0.5, or this would not come true.
        if (q >= 1 && m_overlayAlpha >= 0.5 && !m_ghosting)
            becomeGhost();
        break;
    }
    case Phase::walkHome: {
        // 200 points a second, but at least 0.6 s: 500 points take 2.5 s.
        const double d = std::max(std::abs(m_home.x() - p.centerX) / 200, 0.6);
        const double q = std::min(tp / d, 1.0);
        moveBook(QPointF(p.centerX + (m_home.x() - p.centerX) * q, m_home.y()));
        if (q >= 1) {
            state.setWalking(false);
            finish(600);
        }
        break;
    }
    }

    // The dimmer rises in 18 ticks and fades in 42.
    const double a = m_overlayAlpha;
    const double T = m_overlayTarget;
    double next = a;
    if (a < T)
        next = std::min(a + dimTo / 18, T);
    else if (a > T)
        next = std::max(a - dimTo / 42, T);
    // Sums of the steps miss the target by a rounding error, never by a step.
    if (std::abs(next - T) < 1e-9)
        next = T;
    if (next != a) {
        setOverlayAlpha(next);
        if (next == 0)
            m_overlay->hide();
    }

    // Idle alone is not enough to stop: the board may still be rolling, the dimmer fading, or the
    // ghost's return pending, which later needs ticks to clear the dimmer.
    if (m_phase == Phase::idle && !m_boardAwayStart && m_overlayAlpha == 0 && m_overlayTarget == 0 &&
        !m_ghosting)
        m_timer.reset();
}

void SceneDirector::setOverlayAlpha(double alpha) {
    m_overlayAlpha = alpha;
    m_overlay->setWindowOpacity(alpha);
}

void SceneDirector::boardAway(double t) {
    // Speeds up as it goes: 260 points after 0.5 s, 780 after 1 s.
    const double x = m_boardAwayFrom + (260 * t + 520 * t * t) * m_boardAwayDir;
    moveBoard(x);
    const auto vf = screenFrame(false);
    const bool gone = vf && (x > vf->right() + 20 || x + boardSize.width() < vf->left() - 20);
    // The time limit also ends the roll when there is no screen to measure against.
    if (gone || t > 4) {
        m_board->hide();
        m_boardAwayStart.reset();
    }
}

void SceneDirector::freeze() {
    m_phase = Phase::frozen;
    m_phaseStart = m_clock.uptime();
    // Holds the figure at the moment it has reached until resolve() lets it go. Uses now() and not
    // uptime, as finish() sets the state's start from now() too.
    m_book.state().setFrozenAt(m_book.state().elapsed(m_clock.now()));
    showPoll();
}

void SceneDirector::showPoll() {
    // y grows upwards here, so bottom() of a rectangle is its upper edge on the screen.
    const QRectF window = m_screens.frameOf(m_book.panel());
    const QSizeF size = PollView::size;
    // The tail's tip, 14 points above the panel's bottom, points at the
    // figure's head: 14 points under the window's top at the jump's apex, 56 standing.
    const double top = window.bottom() - (m_book.state().reduceMotion() ? 56 : 14);
    if (const auto vf = screenFrame(false)) {
        const double x = std::min(std::max(vf->left(), window.center().x() - size.width() / 2),
                                  vf->right() - size.width());
        // Puts the tail's tip 4 points above the head, unless the poll would then pass the top of
        // the screen.
        const double y = std::min(top + 4 - 14, vf->bottom() - size.height());
        m_screens.setOrigin(m_poll.get(), QPointF(x, y));
    }
    // A fade left over from before would work against the opacity set next.
    m_fader->stop(m_poll.get());
    m_poll->setWindowOpacity(0);
    m_poll->orderFront();
    m_fader->fade(m_poll.get(), 1, m_book.state().reduceMotion() ? 0 : 0.25);
    QPointer<SceneDirector> self(this);
    m_timeout = m_clock.after(pollTimeout, [self] {
        if (!self || self->m_phase != Phase::frozen)
            return;
        // Set before resolve(), which reads it, as the landing does, to tell silence from a no.
        self->m_timedOut = true;
        self->record(QStringLiteral("brak odpowiedzi"));
        self->resolve(false);
    });
}

void SceneDirector::answer(bool yes) {
    // A second click, or one after the timeout, finds another phase and is neither recorded nor
    // acted on.
    if (m_phase != Phase::frozen)
        return;
    m_timeout.reset();
    record(yes ? QStringLiteral("tak") : QStringLiteral("nie"));
    resolve(yes);
}

void SceneDirector::resolve(bool yes) {
    m_fader->stop(m_poll.get());
    m_poll->hide();
    m_book.state().setFrozenAt(std::nullopt);
    if (m_book.state().reduceMotion()) {
        if (yes) {
            // The companion is back to normal before the chat opens.
            finish(1800);
            if (m_openChat)
                m_openChat();
        } else if (m_timedOut) {
            finish(600);
        } else {
            finish(0);
            m_book.setGhost(true);
            m_book.show();
        }
        return;
    }
    // After a yes the board stays where it is, for the companion to land on.
    if (!yes) {
        // The board rolls on forwards.
        m_boardAwayStart = m_clock.uptime();
        m_boardAwayFrom = m_boardX;
        m_boardAwayDir = m_plan.dir;
    }
    m_phase = Phase::landing;
    m_landingYes = yes;
    m_phaseStart = m_clock.uptime();
    ensureTimer();
}

void SceneDirector::becomeGhost() {
    m_ghosting = true;
    m_book.panel()->hide();
    m_book.state().setAct(SceneAct::none());
    finish(0);
    m_book.setGhost(true);
    QPointer<SceneDirector> self(this);
    // The ghost appears 0.35 s after the companion vanished, while the screen is still dim; the
    // dimmer starts to fade then.
    m_ghostReturn = m_clock.after(0.35, [self] {
        if (!self)
            return;
        self->m_book.show();
        self->m_overlayTarget = 0;
        self->m_ghosting = false;
    });
}

// The cooldown is in seconds: 1800 is half an hour. The board, dimmer and timer are left alone, as
// tick() brings them to their end.
void SceneDirector::finish(double cooldown) {
    m_phase = Phase::idle;
    m_nextAllowed = m_clock.now().addMSecs(qint64(std::llround(cooldown * 1000)));
    MascotState& state = m_book.state();
    state.setAct(SceneAct::none());
    state.setFrozenAt(std::nullopt);
    state.setStart(m_clock.now());
    m_book.hit()->enabled = true;
}

void SceneDirector::cancel() {
    m_timeout.reset();
    m_fader->stop(m_poll.get());
    m_poll->hide();
    m_board->hide();
    m_boardAwayStart.reset();
    m_overlayTarget = 0;
    // Set at once instead of fading, since the timer that would do the fading is dropped below.
    setOverlayAlpha(0);
    m_overlay->hide();
    m_timer.reset();
    // When idle the companion is left where it is, because m_home may be out of date by then.
    if (m_phase != Phase::idle) {
        m_book.state().setWalking(false);
        moveBook(m_home);
        finish(600);
    }
}
