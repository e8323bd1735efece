#include "shell/AppDelegate.h"

#include "engine/ChallengeStore.h"
#include "engine/ChatModel.h"
#include "engine/KeychainKey.h"
#include "kit/WaveBlocks.h"
#include "platform/ChildWindows.h"
#include "platform/FloatingPanel.h"
#include "shell/WaveBackdrop.h"
#include "shell/WindowFader.h"

#include <QTimer>

void AppDelegate::showWhatsUp() {
    restoreAfterWriting();
    m_fader->stop(m_profilePanel);
    m_profilePanel->hide();
    if (m_devaChatPanel->isVisible()) {
        m_fader->stop(m_devaChatPanel);
        m_devaChatPanel->hide();
    }
    if (WaveGeometry::isZero(m_waveRect))
        reopenDevaWave();
    else if (m_opening && m_opening->morph()->isVisible())
        m_opening->placeWave(m_waveRect);
    else
        reopenDevaWave();
    placeOnWave(m_whatsUpPanel, m_waveRect);
    m_whatsUpPanel->setWindowOpacity(0);
    m_whatsUpPanel->orderFront();
    m_fader->fade(m_whatsUpPanel, 1, reduceMotion() ? 0 : 0.5);
}

void AppDelegate::showFramedChat() {
    placeOnWave(m_devaChatPanel, WaveGeometry::chatFrame(m_waveRect));
    WaveBackdrop* backdrop = m_opening ? m_opening->morph() : nullptr;
    if (backdrop)
        backdrop->setLevel(WindowLevel::floating);
    m_devaChatPanel->setLevel(WindowLevel::devaContent);
    m_fader->stop(m_devaChatPanel);
    m_devaChatPanel->setWindowOpacity(0);
    activate(m_devaChatPanel);
    if (backdrop && !ChildWindows::parentOf(backdrop))
        m_chatChildren->add(backdrop);
    // The backdrop lies under the chat panel, not above it as a child would.
    FloatingPanel::raiseInLevelOrder();
    m_fader->fade(m_devaChatPanel, 1, reduceMotion() ? 0 : 0.4);
    m_chat->requestFocus();
    QPointer<AppDelegate> self(this);
    m_focusStep = m_clock.after(0.35, [self] {
        if (!self || !self->m_devaChatPanel->isVisible())
            return;
        self->m_devaChatPanel->activateWindow();
        self->m_chat->requestFocus();
        self->m_devaChatPanel->focusFirstTextInput();
    });
}

void AppDelegate::openChat() {
    if (m_devaChatPanel->isVisible()) {
        activate(m_devaChatPanel);
        m_chat->requestFocus();
        m_devaChatPanel->focusFirstTextInput();
        return;
    }
}

void AppDelegate::openChallengeSettings() {
    m_challengeStore->setHasKey(KeychainKey::exists());
}

void AppDelegate::openDoneList() {
    showWhatsUp();
}
