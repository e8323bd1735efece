/*
 * Runs the opening as a phase machine over the sea, question, wave and aura panels. The path goes
 * from start() through ask() to answer(), which leads to enterDeva() and idle, or to goAway() and
 * the resting aura; a click on the aura leads back to ask(). Each stage sets the mode in the
 * shared OpeningState and queues its next steps with later(). Those steps are dropped together by
 * cancelPending(), while fades are stopped panel by panel, so a new stage has to deal with both
 * before it reuses a panel.
 */
#include "scenes/OpeningDirector.h"

#include "guidance/DevaQuestion.h"
#include "platform/Defaults.h"
#include "platform/FloatingPanel.h"
#include "platform/ScreenSpace.h"
#include "platform/WindowFader.h"
#include "scenes/OpeningStage.h"
#include "scenes/OpeningViews.h"
#include "scenes/PollLog.h"
#include "scenes/StreetScene.h"
#include "scenes/WaveBackdrop.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {

// A full-screen window is kept above every other by some window managers, so
// the pictures over the whole screen stop a point short of its top edge.
QRectF pointShort(const QRectF& area, const QRectF& screen) {
    // In bottom-left space bottom() is the upper edge, so only the top is capped: on a screen from
    // 0 to 1080 an area reaching 1080 ends at 1079, and one ending at 1050 is unchanged.
    QRectF r = area;
    r.setHeight(std::min(r.bottom(), screen.bottom() - 1) - r.top());
    return r;
}

} // namespace

// The state is a QObject child and so is deleted after the member panels, whose views are built on
// it.
OpeningDirector::OpeningDirector(std::function<void(const QRectF&)> onYes, OpeningEnvironment env,
                                 QObject* parent)
    : QObject(parent)
    , m_onYes(std::move(onYes))
    , m_screens(env.screens ? *env.screens : ScreenSpace::system())
    , m_clock(env.clock ? *env.clock : Clock::current())
    , m_defaults(env.defaults ? *env.defaults : Defaults::standard())
    , m_fader(std::make_unique<WindowFader>(m_clock))
    , m_state(new OpeningState(m_clock.uptime(), this))
    , m_sea(std::make_unique<FloatingPanel>(QSize(100, 100)))
    , m_poll(std::make_unique<FloatingPanel>(DevaQuestionView::size))
    , m_morph(std::make_unique<WaveBackdrop>(m_screens, m_clock))
    , m_aura(std::make_unique<FloatingPanel>(AuraView::size)) {
    m_sea->setObjectName(QStringLiteral("openingSea"));
    m_sea->setPassesClicks(true);
    m_sea->setContentView(new SeaView(*m_state, m_clock));
    m_poll->setObjectName(QStringLiteral("openingQuestion"));
    m_aura->setObjectName(QStringLiteral("openingAura"));
    // The view's actions hold a guarded pointer, so a tap, drag or minimize that arrives after the
    // director is gone does nothing.
    QPointer<OpeningDirector> self(this);
    AuraView::Actions actions;
    actions.tap = [self] {
        if (self)
            self->auraClicked();
    };
    actions.drag = [self](bool ended, QPointF location) {
        return self ? self->auraDrag(location, ended) : false;
    };
    actions.minimize = [self] {
        if (self)
            self->minimizeAura();
    };
    actions.quit = [self] {
        if (self && self->onQuit)
            self->onQuit();
        else
            QCoreApplication::quit();
    };
    m_aura->setContentView(new FirstClickHostingView(new AuraView(*m_state, m_clock, std::move(actions))));
}

OpeningDirector::~OpeningDirector() {
    // Cleared first, so that nothing finishing during teardown can report to the owner.
    onSettled = nullptr;
    cancelPending();
    // The fades hold the panels; they go first.
    m_fader.reset();
}

bool OpeningDirector::reduceMotion() const {
    return m_state->reduceMotion();
}

QRectF OpeningDirector::seaFrame() const {
    return m_screens.frameOf(m_sea.get());
}

// Delays count from this call, not from the step queued before. Handles of steps that have run
// stay in m_pending until the next cancelPending().
void OpeningDirector::later(double seconds, std::function<void()> step) {
    QPointer<OpeningDirector> self(this);
    m_pending.push_back(m_clock.after(seconds, [self, step = std::move(step)] {
        if (self)
            step();
    }));
}

void OpeningDirector::cancelPending() {
    // The clocks copy a callback before they run it, so a step may end here.
    m_pending.clear();
}

QRectF OpeningDirector::panelRect(const QRectF& vf) {
    // A visible frame of 1440 × 875 gives 540 × 720; one of 500 × 600 gives 460 × 560.
    const double w = std::min(vf.width() - 40, 540.0);
    const double h = std::min(vf.height() - 40, 720.0);
    return QRectF(vf.center().x() - w / 2, vf.center().y() - h / 2, w, h);
}

QPointF OpeningDirector::questionOrigin(const QRectF& sea, double riderTop) {
    // The lower of two heights wins. With a sea from 0 to 900 and riderTop 570, the bottom edge
    // goes to 900 − 570 + 6 = 336; the 30-point gap takes over only when the question would stand
    // too high, and then pushes it down towards the rider.
    const QSizeF q = DevaQuestionView::size;
    // bottom() is the top edge in bottom-left space.
    return QPointF(sea.center().x() - q.width() / 2,
                   std::min(sea.bottom() - q.height() - 30, sea.bottom() - riderTop + 6));
}

QPointF OpeningDirector::auraOrigin(const QRectF& sea) {
    // The resting place is in view space, so its y is subtracted from the sea's upper edge; half
    // the panel's size then turns the centre into an origin.
    const QPointF rest = StreetGeo{sea.width(), sea.height()}.auraRest();
    return QPointF(sea.left() + rest.x() - AuraView::size.width() / 2.0,
                   sea.bottom() - rest.y() - AuraView::size.height() / 2.0 - 8);
}

bool OpeningDirector::start(bool reduceMotion) {
    if (m_phase != Phase::idle && m_phase != Phase::aura)
        return false;
    // Looked up before anything is changed, so a refusal leaves a resting aura as it was.
    const auto screen = m_screens.mainOrFirst();
    if (!screen)
        return false;
    cancelPending();
    // A fade of the run before never finishes into this one.
    for (QWidget* panel : {m_sea.get(), m_poll.get(), m_aura.get()})
        m_fader->stop(panel);
    m_aura->hide();
    m_poll->hide();
    m_screens.setFrame(m_sea.get(), pointShort(screen->frame, screen->frame));
    m_sea->setWindowOpacity(1);
    m_state->setReduceMotion(reduceMotion);
    m_state->setMode(StageMode::sea());
    m_state->setAuraPlaced(false);
    m_state->setStart(m_clock.uptime());
    m_askingOnStreet = false;
    m_sea->orderFront();
    m_phase = Phase::playing;
    // The full wait is askAt, where seaRider() ends the rider's fall, so the question is timed to
    // his landing.
    later(reduceMotion ? 0.3 : SeaFrame::askAt, [this] { ask(); });
    return true;
}

void OpeningDirector::ask() {
    if (m_phase != Phase::playing && m_phase != Phase::back)
        return;
    m_phase = Phase::asking;
    const QRectF sea = seaFrame();
    // The rider stands at a different height on the street than on the wave, so the question is
    // placed by the scene it is asked in.
    const double top = m_askingOnStreet ? StreetGeo{sea.width(), sea.height()}.streetTop()
                                        : SeaFrame::riderTop(sea.width(), sea.height());
    QPointer<OpeningDirector> self(this);
    m_poll->setContentView(new FirstClickHostingView(new DevaQuestionView(m_askingOnStreet, [self](bool yes) {
        if (self)
            self->answer(yes);
    })));
    m_screens.setOrigin(m_poll.get(), questionOrigin(sea, top));
    m_fader->stop(m_poll.get());
    // Made transparent before it comes to the front, so it can't flash at full strength ahead of
    // the fade.
    m_poll->setWindowOpacity(0);
    m_poll->orderFront();
    m_fader->fade(m_poll.get(), 1, reduceMotion() ? 0 : 0.12);
}

void OpeningDirector::answer(bool yes) {
    // The first answer moves the phase on, so a second click during the same question neither logs
    // nor branches again.
    if (m_phase != Phase::asking)
        return;
    m_fader->stop(m_poll.get());
    m_poll->hide();
    // Logged before branching, because both branches can clear m_askingOnStreet, which chooses the
    // entry's first word.
    PollLog::append(m_defaults, m_clock,
                    QString::fromLatin1(m_askingOnStreet ? "aura " : "otwarcie ") +
                        QString::fromLatin1(yes ? "tak" : "nie"));
    if (yes)
        enterDeva();
    else
        goAway();
}

void OpeningDirector::enterDeva() {
    m_phase = Phase::transitioning;
    const QRectF sea = seaFrame();
    auto screen = m_screens.screenOf(sea);
    if (!screen)
        screen = m_screens.mainOrFirst();
    // With no screen left, the sea's own frame stands for the last one.
    const QRectF vf = screen ? screen->visibleFrame : sea;
    const QRectF frame = screen ? screen->frame : sea;
    const QRectF R = panelRect(vf);
    const QRectF area = pointShort(vf, frame);
    if (reduceMotion()) {
        m_sea->hide();
        // The start is set 2 s back, further than the 1.6 s the animated path leaves between
        // grow() at 0.5 s and m_onYes at 2.1 s.
        m_morph->grow(area, R, m_clock.uptime() - 2);
        m_morph->setWindowOpacity(1);
        m_morph->orderFront();
        m_phase = Phase::idle;
        m_askingOnStreet = false;
        if (m_onYes)
            m_onYes(R);
        if (onSettled)
            onSettled();
        return;
    }
    const double now = m_clock.uptime();
    m_state->setMode(m_askingOnStreet ? StageMode::streetRide(now) : StageMode::seaRide(now));
    later(0.5, [this, area, R] {
        m_fader->stop(m_morph.get());
        m_morph->grow(area, R, m_clock.uptime());
        m_morph->setWindowOpacity(1);
        m_morph->orderFront();
        // The sea stays above the growing wave.
        m_sea->orderFront();
    });
    // Queued before the 2.1 s step but run after it: m_onYes comes first, then the sea fades from
    // 2.5 to 3.3 s and onSettled closes the hand-over. The fade's completion isn't a pending step;
    // start() and cancel() hold it back by stopping the sea's fade.
    later(2.5, [this] {
        m_fader->fade(m_sea.get(), 0, 0.8, [this] {
            m_sea->hide();
            m_state->setMode(StageMode::sea());
            m_askingOnStreet = false;
            if (onSettled)
                onSettled();
        });
    });
    later(2.1, [this, R] {
        // Idle is set before the callback, so active() is already false inside it.
        m_phase = Phase::idle;
        if (m_onYes)
            m_onYes(R);
    });
}

void OpeningDirector::goAway() {
    m_phase = Phase::away;
    // Read before the flag is cleared on the next line; it tells the stage whether the rider
    // leaves from the wave or from the street.
    const bool fromHover = !m_askingOnStreet;
    m_askingOnStreet = false;
    const QRectF sea = seaFrame();
    const StreetGeo g{sea.width(), sea.height()};
    m_state->setAuraPlaced(false);
    if (reduceMotion()) {
        m_sea->hide();
        placeAura();
        m_phase = Phase::aura;
        return;
    }
    m_state->setMode(StageMode::away(m_clock.uptime(), fromHover));
    m_sea->orderFront();
    // The panel takes the drawn orb's place on its own timer, apart from the one that ends the
    // phase. That is why auraClicked() also accepts Phase::away once the aura is placed.
    later(g.auraSettle(), [this] { placeAura(); });
    later(g.exitTime(), [this] {
        m_sea->hide();
        m_state->setMode(StageMode::sea());
        if (m_phase == Phase::away)
            m_phase = Phase::aura;
    });
}

void OpeningDirector::placeAura() {
    m_screens.setOrigin(m_aura.get(), auraOrigin(seaFrame()));
    m_auraHidden = false;
    // A fade-out still running from an earlier click would hide the panel again when it ended.
    m_fader->stop(m_aura.get());
    m_aura->setWindowOpacity(1);
    m_aura->orderFront();
    m_state->setAuraPlaced(true);
}

void OpeningDirector::auraClicked() {
    if (!(m_phase == Phase::aura || (m_phase == Phase::away && m_state->auraPlaced())))
        return;
    // Drops the exit step goAway() may still have queued, which would hide the sea under the
    // returning rider.
    cancelPending();
    m_fader->stop(m_sea.get());
    // The bare pointer is good for the whole fade, since the destructor resets the fader before
    // the panels go.
    FloatingPanel* aura = m_aura.get();
    m_fader->fade(aura, 0, 0.25, [aura] { aura->hide(); });
    m_phase = Phase::back;
    m_askingOnStreet = true;
    m_sea->setWindowOpacity(1);
    m_state->setMode(StageMode::back(m_clock.uptime()));
    m_sea->orderFront();
    later(reduceMotion() ? 0.2 : StreetGeo::backPeak, [this] { ask(); });
}

bool OpeningDirector::auraDrag(QPointF p, bool ended) {
    const QRectF frame = m_screens.frameOf(m_aura.get());
    // Taken to screen space, because p is relative to a panel that itself moves. With the left
    // edge at 100 and the upper edge at 300, p (40, 30) is (140, 270), and that stays true for a
    // still pointer after the panel shifts.
    const QPointF g(frame.left() + p.x(), frame.bottom() - p.y());
    if (!m_dragStart) {
        m_dragStart = g;
        m_dragOrigin = frame.topLeft();
        m_dragging = false;
    } else {
        // Movement up to 3 points still counts as a click: (2, 2) is 2.8 away and stays put, (3,
        // 1) is 3.2 and starts the drag. Once dragging, the panel also follows back inside that
        // radius.
        const QPointF d = g - *m_dragStart;
        if (m_dragging)
            m_screens.setOrigin(m_aura.get(), m_dragOrigin + d);
        else if (std::hypot(d.x(), d.y()) > 3) {
            m_dragging = true;
            m_screens.setOrigin(m_aura.get(), m_dragOrigin + d);
        }
    }
    // Read before the reset below, so the release that ends a drag still reports true.
    const bool moved = m_dragging;
    if (ended) {
        m_dragStart.reset();
        m_dragging = false;
    }
    return moved;
}

void OpeningDirector::minimizeAura() {
    if (m_phase != Phase::aura)
        return;
    // The phase stays at aura; this flag alone marks the panel as hidden and lets restoreAura()
    // act.
    m_auraHidden = true;
    FloatingPanel* aura = m_aura.get();
    m_fader->fade(aura, 0, 0.2, [aura] { aura->hide(); });
}

bool OpeningDirector::restoreAura() {
    if (m_phase != Phase::aura || !m_auraHidden)
        return false;
    m_auraHidden = false;
    // The hiding fade under way would put it out again.
    m_fader->stop(m_aura.get());
    m_aura->setWindowOpacity(1);
    m_aura->orderFront();
    return true;
}

void OpeningDirector::showWave(const QRectF& rect, bool reduceMotion) {
    m_fader->stop(m_morph.get());
    if (!m_morph->place(rect))
        return;
    m_morph->setLevel(WindowLevel::floating);
    m_morph->setWindowOpacity(0);
    m_morph->orderFront();
    m_fader->fade(m_morph.get(), 1, reduceMotion ? 0 : 0.5);
}

void OpeningDirector::placeWave(const QRectF& rect) {
    if (!m_morph->place(rect))
        return;
    // Stopped only after place() accepts the rectangle, so a refused one leaves a running fade
    // alone.
    m_fader->stop(m_morph.get());
    m_morph->setWindowOpacity(1);
    if (!m_morph->isVisible())
        m_morph->orderFront();
}

void OpeningDirector::dismissWave() {
    m_fader->stop(m_morph.get());
    m_morph->hide();
    m_morph->clear();
}

void OpeningDirector::cancel() {
    cancelPending();
    // The cast gives the braced list one element type, without which the loop would not compile.
    for (QWidget* panel :
         {m_poll.get(), m_sea.get(), static_cast<FloatingPanel*>(m_morph.get()), m_aura.get()}) {
        m_fader->stop(panel);
        panel->hide();
    }
    m_auraHidden = false;
    m_state->setMode(StageMode::sea());
    m_phase = Phase::idle;
}
