// The steps every activity's road takes the same way.

#include "shell/AppDelegate.h"

#include "kit/WaveBlocks.h"
#include "platform/FloatingPanel.h"

#include <QPointer>

// The guard is captured by the returned function itself, so a view may hold it longer than the
// delegate lives.
std::function<void()> AppDelegate::toWhatsUp(bool afterSession) {
    return [self = QPointer<AppDelegate>(this), afterSession] {
        if (!self)
            return;
        if (afterSession)
            self->restoreAfterWriting();
        self->m_profilePanel->hide();
        self->showWhatsUp();
    };
}

std::function<void()> AppDelegate::toCloseDeva(bool resumeScreen) {
    return [self = QPointer<AppDelegate>(this), resumeScreen] {
        if (self)
            self->closeDeva(resumeScreen);
    };
}

void AppDelegate::expandForSession() {
    if (WaveWindow::shared().expanded())
        return;
    setExpanded(true);
    // Set only when this call did the expanding; a window that was already expanded returns above
    // and stays unmarked.
    m_expandedByWriting = true;
}
