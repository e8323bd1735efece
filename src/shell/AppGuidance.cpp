#include "shell/AppDelegate.h"

#include "engine/ChallengeStore.h"
#include "guidance/InspirationView.h"
#include "guidance/MotivationLibrary.h"
#include "guidance/MotivationView.h"
#include "platform/FloatingPanel.h"

// The guidance roads: the inspiration stories and the motivation screen.

namespace {

// Back from a screen of the wave to "Co wybierasz?".
std::function<void()> backToWhatsUp(QPointer<AppDelegate> self) {
    return [self] {
        if (!self)
            return;
        self->profilePanel()->hide();
        self->showWhatsUp();
    };
}

// Closing keeps the screen for the next opening of the wave.
std::function<void()> closeKeepingTheScreen(QPointer<AppDelegate> self) {
    return [self] {
        if (self)
            self->closeDeva(true);
    };
}

} // namespace

void AppDelegate::showInspiration() {
    presentOnWave(new InspirationView(backToWhatsUp(this), closeKeepingTheScreen(this), 0), false);
}

void AppDelegate::showMotivation(bool keep) {
    m_motivation->setRole(m_challengeStore->profile().role);
    if (!keep || !m_motivation->current())
        m_motivation->next(m_solo.state);
    QPointer<AppDelegate> self(this);
    auto* view = new MotivationView(
        m_motivation.get(), m_solo.state, backToWhatsUp(self),
        [self] {
            if (!self)
                return;
            self->m_solo.task.clear();
            // Waits for the solo subsystem: its setup opens here, and going
            // back from it calls showMotivation(true). The screen stays.
        },
        closeKeepingTheScreen(self));
    presentOnWave(view, false);
}
