// The opening's road and the companion's scene: the two directors, the
// launch's opening, its "Tak", the replay, the aura's return and the ghost
// form's light.

#include "shell/AppDelegate.h"

#include "companion/BookController.h"
#include "companion/MascotPose.h"
#include "companion/MascotState.h"
#include "engine/ChatModel.h"
#include "engine/ChatTheme.h"
#include "platform/Defaults.h"
#include "platform/FloatingPanel.h"
#include "scenes/OpeningDirector.h"
#include "scenes/SceneDirector.h"

#include <QPointer>
#include <cmath>

namespace {

const QString kOnboarded = QStringLiteral("devaOnboarded");

} // namespace

// The environment lends the director pointers to the delegate's own screens, clock and defaults,
// so these must outlive it. The book is dereferenced here and has to exist before this call.
void AppDelegate::createSceneDirector() {
    QPointer<AppDelegate> self(this);
    SceneEnvironment env;
    env.screens = &m_screens;
    env.clock = &m_clock;
    env.defaults = &m_defaults;
    m_director = std::make_unique<SceneDirector>(
        *m_book,
        [self] {
            if (self)
                self->openDevaMenu();
        },
        env);
}

void AppDelegate::createOpeningDirector() {
    QPointer<AppDelegate> self(this);
    OpeningEnvironment env;
    env.screens = &m_screens;
    env.clock = &m_clock;
    env.defaults = &m_defaults;
    m_opening = std::make_unique<OpeningDirector>(
        [self](const QRectF& rect) {
            if (self)
                self->enterDeva(rect);
        },
        env);
    m_opening->onSettled = [self] {
        if (!self || !self->m_book)
            return;
        // Restarting the state's clock at the settled moment makes the cycle that maybeStartScene
        // measures begin anew from here.
        self->m_book->state().setStart(self->m_clock.now());
        self->bookAfterWave();
    };
    m_opening->onQuit = [self] {
        if (self)
            self->perform(QStringLiteral("quit"));
    };
}

// The switch and the variable are tested before start, so when either is set the opening is not
// even begun.
void AppDelegate::playOpeningOrEnter() {
    // Without a screen the opening cannot play: the companion enters as without it.
    if (hasSwitch(QStringLiteral("--gui-selftest")) || hasVariable("ORVO_NO_OPENING") ||
        !m_opening->start(reduceMotion())) {
        m_book->enter();
        trace(QStringLiteral("enter"));
        return;
    }
    trace(QStringLiteral("play opening"));
}

void AppDelegate::enterDeva(const QRectF& chatRect) {
    m_chat->setTheme(ChatTheme::oceanTheme());
    // The rectangle is kept because later roads, such as the solo result and the book library,
    // read it to decide whether the wave must be opened again.
    m_waveRect = chatRect;
    bookAfterWave();
    if (m_defaults.boolValue(kOnboarded, false)) {
        showWhatsUp();
        return;
    }
    // The first entry asks the focus timer's two questions; only their answer
    // marks the user as onboarded.
    QPointer<AppDelegate> self(this);
    showTimer(true, QString(), std::nullopt, TimerKind::race, [self] {
        if (!self)
            return;
        self->m_defaults.setValue(kOnboarded, true);
        self->m_profilePanel->hide();
        self->showWhatsUp();
    });
}

void AppDelegate::afterOpening(bool walkIn) {
    if (!m_book)
        return;
    m_book->state().setStart(m_clock.now());
    if (walkIn)
        m_book->enter();
    else
        bookAfterWave();
}

void AppDelegate::showAura() {
    if (m_opening)
        m_opening->restoreAura();
}

void AppDelegate::replayOpening() {
    if (!m_opening || m_opening->active())
        return;
    // Cancelled although it is not active: a settled opening can still have its wave on the
    // screen.
    m_opening->cancel();
    m_director->cancel();
    m_hiddenDevaPanel = nullptr;
    if (m_book)
        m_book->hide();
    if (m_chatWindow)
        m_chatWindow->hide();
    // Book and chat were hidden above, so when the opening cannot start the companion has to
    // enter, or the screen would stay empty.
    if (!m_opening->start(reduceMotion()) && m_book)
        m_book->enter();
}

// Does nothing outside the ghost form. The form is ended before entering, since maybeStartScene
// refuses to run while it lasts.
void AppDelegate::lightOn() {
    if (!m_book || !m_book->state().ghost())
        return;
    m_book->setGhost(false);
    m_book->state().setStart(m_clock.now());
    m_book->enter();
}

// Skips the waiting time and the other conditions of maybeStartScene; a hidden book is merely
// shown first.
void AppDelegate::startSceneNow() {
    if (!m_book)
        return;
    if (!m_book->panel()->isVisible())
        m_book->show();
    m_director->start();
}

void AppDelegate::maybeStartScene() {
    if (!m_book || hasVariable("ORVO_NO_POLL") || hasSwitch(QStringLiteral("--gui-selftest")))
        return;
    if (m_director->active() || (m_opening && m_opening->active()) || m_book->state().ghost())
        return;
    if (!m_book->panel()->isVisible() || m_book->isWalking())
        return;
    // An invalid time means that no wait has been set, so the scene may go on.
    if (m_director->nextAllowed().isValid() && m_clock.now() < m_director->nextAllowed())
        return;
    if (m_chatWindow && m_chatWindow->isVisible())
        return;
    // The elapsed time is folded into one cycle, and a scene starts only in a short window of it:
    // a phase of 20.4 starts one, 21.5 no longer does. Calls spaced wider than 1.5 can step over
    // the window and wait for a later cycle.
    const double phase = std::fmod(m_book->state().elapsed(m_clock.now()), MascotPose::cycle);
    if (phase >= 20 && phase < 21.5)
        m_director->start();
}
