/*
 * Manages the panels that share one rectangle on the screen, the wave: presenting a view on it,
 * enlarging it, hiding and reopening it, and dragging it with the mouse. m_waveRect holds the
 * current rectangle; panels are placed from it, and a drag writes it back from the panel that
 * moved. closeDeva ends the running activities and passes the panel to resume to hideDeva, which
 * keeps it in m_hiddenDevaPanel until reopenDeva picks it up. When a rectangle is needed and no
 * screen is known, m_wavePlacementPending is set instead.
 */
#include "shell/AppDelegate.h"

#include "companion/BookController.h"
#include "companion/MascotState.h"
#include "engine/ChatModel.h"
#include "engine/ChatTheme.h"
#include "engine/OceanSound.h"
#include "kit/WaveBlocks.h"
#include "kit/WritingMusic.h"
#include "meditation/MeditationModel.h"
#include "platform/ChildWindows.h"
#include "platform/FloatingPanel.h"
#include "platform/ScreenSpace.h"
#include "platform/WindowFader.h"
#include "reading/ReadingModel.h"
#include "scenes/OpeningDirector.h"
#include "scenes/SceneDirector.h"
#include "scenes/WaveBackdrop.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

namespace {

// Pressing here selects or edits text; it never drags the wave.
bool isTextInput(const QWidget* w) {
    // A read-only line edit does not count, so a press on one may start a drag.
    if (auto* line = qobject_cast<const QLineEdit*>(w))
        return !line->isReadOnly();
    return qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w);
}

} // namespace

std::optional<QRectF> AppDelegate::defaultWaveFrame() const {
    const auto screen = m_screens.mainOrFirst();
    if (!screen)
        return std::nullopt;
    return WaveGeometry::defaultFrame(screen->visibleFrame);
}

// The list order decides when several panels are up: profile, then chat, then m_whatsUpPanel.
// Minimized panels are passed over, so the result can be null while a panel is still open.
FloatingPanel* AppDelegate::visibleDevaPanel() const {
    for (FloatingPanel* panel : {static_cast<FloatingPanel*>(m_profilePanel),
                                 static_cast<FloatingPanel*>(m_devaChatPanel), m_whatsUpPanel})
        if (panel->isVisible() && !panel->isMinimized())
            return panel;
    return nullptr;
}

void AppDelegate::placeOnWave(FloatingPanel* panel, const QRectF& frame) {
    // Without any frame yet (no screen ever seen) the panel keeps its own.
    if (frame.isEmpty())
        return;
    m_screens.setFrame(panel, frame);
}

void AppDelegate::activate(FloatingPanel* panel) {
    panel->orderFront();
    panel->activateWindow();
}

void AppDelegate::setExpanded(bool expanded) {
    WaveWindow& wave = WaveWindow::shared();
    // Without this check a second setExpanded(true) would save the enlarged rectangle as the
    // normal one, and the size to return to would be lost.
    if (expanded == wave.expanded())
        return;
    // With no screen, expanding leaves m_waveRect as it is and marks the placement as pending.
    // Collapsing tries the rectangle saved on expansion, then the default frame, then the pending
    // mark.
    const auto screen = m_screens.mainOrFirst();
    if (expanded) {
        m_normalWaveRect = m_waveRect;
        if (screen)
            m_waveRect = WaveGeometry::enlargedFrame(screen->visibleFrame);
        else
            m_wavePlacementPending = true;
    } else if (!WaveGeometry::isZero(m_normalWaveRect)) {
        m_waveRect = m_normalWaveRect;
    } else if (const auto frame = defaultWaveFrame()) {
        m_waveRect = *frame;
    } else {
        m_wavePlacementPending = true;
    }
    wave.setExpanded(expanded);
    // Only visible windows are moved. The chat panel takes a frame computed from the wave, the
    // others the wave's own rectangle.
    if (m_opening && m_opening->morph()->isVisible())
        m_opening->placeWave(m_waveRect);
    if (m_whatsUpPanel->isVisible())
        placeOnWave(m_whatsUpPanel, m_waveRect);
    if (m_profilePanel->isVisible())
        placeOnWave(m_profilePanel, m_waveRect);
    if (m_devaChatPanel->isVisible())
        placeOnWave(m_devaChatPanel, WaveGeometry::chatFrame(m_waveRect));
}

void AppDelegate::restoreAfterWriting() {
    // The flag limits this to an expansion marked as made for writing; a wave enlarged without it
    // keeps its size, and a second call does nothing.
    if (!m_expandedByWriting)
        return;
    m_expandedByWriting = false;
    setExpanded(false);
}

// Replaces the content of the profile panel and brings it to the front, hiding the other two
// panels so that one screen shows at a time. The panel is placed again after the swap, so the
// wave's rectangle is the last geometry it is given.
void AppDelegate::presentOnWave(QWidget* view, bool focus) {
    placeOnWave(m_profilePanel, m_waveRect);
    m_profilePanel->setContentView(new FirstClickHostingView(view));
    if (m_whatsUpPanel->isVisible()) {
        m_fader->stop(m_whatsUpPanel);
        m_whatsUpPanel->hide();
    }
    if (m_devaChatPanel->isVisible()) {
        m_fader->stop(m_devaChatPanel);
        m_devaChatPanel->hide();
    }
    placeOnWave(m_profilePanel, m_waveRect);
    m_profilePanel->setLevel(WindowLevel::devaContent);
    m_fader->stop(m_profilePanel);
    m_profilePanel->setWindowOpacity(1);
    activate(m_profilePanel);
    if (focus) {
        QPointer<AppDelegate> self(this);
        // Queued, so the focus moves on a later turn of the event loop, after this call has shown
        // and activated the panel. It goes to whatever content the panel holds by then.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->m_profilePanel->focusFirstTextInput();
            },
            Qt::QueuedConnection);
    }
}

// Forgets the remembered panel, so a caller that wants it must read m_hiddenDevaPanel first, as
// reopenDeva does. A zero rectangle is replaced by the default frame; with no screen it stays zero
// and showWave is skipped.
void AppDelegate::reopenDevaWave() {
    m_hiddenDevaPanel = nullptr;
    QRectF frame = m_waveRect;
    if (WaveGeometry::isZero(frame)) {
        if (const auto d = defaultWaveFrame())
            frame = *d;
        else
            m_wavePlacementPending = true;
    }
    if (m_opening && !frame.isEmpty())
        m_opening->showWave(frame, reduceMotion());
    m_chat->setTheme(ChatTheme::oceanTheme());
    m_waveRect = frame;
    bookAfterWave();
}

void AppDelegate::reopenDeva() {
    FloatingPanel* panel = m_hiddenDevaPanel;
    reopenDevaWave();
    // No remembered panel means the start screen. The chat goes through showFramedChat, as its
    // frame differs from the wave's; the other panels come back with the content they had.
    if (!panel) {
        showWhatsUp();
        return;
    }
    if (panel == m_devaChatPanel) {
        showFramedChat();
        return;
    }
    placeOnWave(panel, m_waveRect);
    m_fader->stop(panel);
    panel->setWindowOpacity(1);
    if (panel->activates())
        activate(panel);
    else
        panel->orderFront();
}

void AppDelegate::closeDeva(bool resumeScreen) {
    // Read before anything is hidden, since hideDeva makes the answer null. Passing false for
    // resumeScreen makes the next reopening start from showWhatsUp.
    FloatingPanel* remembered = resumeScreen ? visibleDevaPanel() : nullptr;
    WaveWindow& wave = WaveWindow::shared();
    if (wave.expanded()) {
        // The wave is collapsed directly and not through setExpanded, which would also reposition
        // panels that hideDeva is about to hide.
        wave.setExpanded(false);
        m_expandedByWriting = false;
        if (!WaveGeometry::isZero(m_normalWaveRect))
            m_waveRect = m_normalWaveRect;
    }
    m_expandedByWriting = false;
    m_sound->stop();
    // Reads the sound's state after the stop, so the chat shows the actual result.
    m_chat->setSoundPlaying(m_sound->playing());
    WritingMusic::shared().stop(true);
    // Reading is cancelled only in these two phases, and meditation in any phase but setup and
    // done, so a finished or not yet started screen can be resumed as it was.
    if (m_reading->phase() == ReadingModel::Phase::reading ||
        m_reading->phase() == ReadingModel::Phase::endPage)
        m_reading->cancel();
    if (m_meditation->phase() != MeditationModel::Phase::setup &&
        m_meditation->phase() != MeditationModel::Phase::done)
        m_meditation->cancel();
    // Only a running attempt is cancelled; the model is made here if need be.
    timerModel().cancel();
    hideDeva(remembered);
}

void AppDelegate::hideDeva(FloatingPanel* resuming) {
    m_hiddenDevaPanel = resuming;
    if (m_devaBubble)
        m_devaBubble->hide();
    // The backdrop leaves the chat panel's children before the panels are hidden, and dismissWave
    // runs only after that.
    if (m_opening && m_chatChildren && m_chatChildren->contains(m_opening->morph()))
        m_chatChildren->remove(m_opening->morph());
    for (FloatingPanel* panel : {static_cast<FloatingPanel*>(m_profilePanel),
                                 static_cast<FloatingPanel*>(m_devaChatPanel), m_whatsUpPanel}) {
        m_fader->stop(panel);
        panel->hide();
    }
    if (m_opening) {
        m_opening->dismissWave();
        m_opening->morph()->setLevel(WindowLevel::floating);
    }
    bookAfterWave();
}

void AppDelegate::bookAfterWave() {
    // The book enters only if it exists, is not already visible and the opening is not active, so
    // callers may call this without checking first.
    if (!m_book || m_book->panel()->isVisible() || (m_opening && m_opening->active()))
        return;
    m_book->state().setStart(m_clock.now());
    m_book->panel()->setWindowOpacity(1);
    m_book->enter();
}

// Moving the wave with the mouse.

FloatingPanel* AppDelegate::panelOf(const QWindow* window) const {
    // A widget without a native window has a null windowHandle(), so a null argument would
    // otherwise match a panel that was never shown.
    if (!window)
        return nullptr;
    for (FloatingPanel* panel : {static_cast<FloatingPanel*>(m_devaChatPanel),
                                 static_cast<FloatingPanel*>(m_profilePanel), m_whatsUpPanel})
        if (panel->windowHandle() == window)
            return panel;
    if (m_opening && m_opening->morph()->windowHandle() == window)
        return m_opening->morph();
    return nullptr;
}

// Takes a drag through press, move and release, with m_panelDrag as the state between calls.
// Returns true in one case, a release that ends a real movement, once a substitute release has
// been sent; otherwise the result is false, even while the panel is moving.
bool AppDelegate::handlePanelDrag(QWindow* window, QMouseEvent* event) {
    const auto type = event->type();
    if (dragTrace) {
        const int number = type == QEvent::MouseButtonPress ? 1 : type == QEvent::MouseButtonRelease ? 2 : 6;
        QString name = QStringLiteral("nil");
        if (FloatingPanel* panel = panelOf(window))
            name = QString::fromLatin1(panel->metaObject()->className());
        else if (window)
            name = QString::fromLatin1(window->metaObject()->className());
        dragTrace(QStringLiteral("monitor %1 win=%2").arg(number).arg(name));
    }
    const QPointF mouse = m_screens.pointFromQt(event->globalPosition());
    WaveBackdrop* backdrop = m_opening ? m_opening->morph() : nullptr;

    if (type == QEvent::MouseButtonPress) {
        // Drops a drag whose release never arrived, so that it cannot carry on under a new press.
        m_panelDrag.reset();
        FloatingPanel* panel = panelOf(window);
        if (!panel)
            return false;
        FloatingPanel* toMove = nullptr;
        const bool onBackdrop = panel == backdrop;
        if (!onBackdrop) {
            // Walks from the deepest child under the pointer up to the panel, so a press on the
            // inner part of a text field or spin box is caught through its parent. Other controls
            // do not prevent a drag.
            for (QWidget* w = panel->childAt(event->position().toPoint()); w && w != panel;
                 w = w->parentWidget())
                if (isTextInput(w))
                    return false;
            toMove = panel;
        } else {
            // The backdrop is not dragged on its own: a press on it moves the first visible panel
            // in this order, and with none visible no drag begins.
            for (FloatingPanel* p : {static_cast<FloatingPanel*>(m_devaChatPanel),
                                     static_cast<FloatingPanel*>(m_profilePanel), m_whatsUpPanel})
                if (p->isVisible()) {
                    toMove = p;
                    break;
                }
            if (!toMove)
                return false;
        }
        if (dragTrace)
            dragTrace(onBackdrop ? QStringLiteral("down on wave") : QStringLiteral("down on screen"));
        PanelDrag drag;
        drag.window = toMove;
        drag.tracker.press(mouse, m_screens.originOf(toMove),
                           backdrop ? m_screens.originOf(backdrop) : QPointF());
        m_panelDrag = std::move(drag);
        return false;
    }

    if (!m_panelDrag || !m_panelDrag->window)
        return false;
    FloatingPanel* panel = m_panelDrag->window;
    const auto takeWaveRect = [this, panel] {
        // The chat panel's frame is not the wave's, so it is converted back; for the other panels
        // the frame is the wave.
        const QRectF frame = m_screens.frameOf(panel);
        m_waveRect = panel == m_devaChatPanel ? WaveGeometry::waveAroundChat(frame) : frame;
    };

    if (type == QEvent::MouseMove) {
        if (const auto move = m_panelDrag->tracker.drag(mouse)) {
            m_screens.setOrigin(panel, move->panelOrigin);
            // A backdrop still linked to the hidden chat panel would stay behind.
            if (backdrop && backdrop->isVisible() && ChildWindows::parentOf(backdrop) != panel)
                m_screens.setOrigin(backdrop, move->backdropOrigin);
            takeWaveRect();
        }
        return false;
    }

    // Mouse up.
    const bool moved = m_panelDrag->tracker.release();
    // Cleared before the substitute release is sent. Should that event come back through this
    // method, it finds no drag and is left alone.
    m_panelDrag.reset();
    if (!moved)
        return false;
    takeWaveRect();
    // The end of a drag must not click the control under the pointer.
    const QPointF away(-10000, -10000);
    // A button released outside its area does not emit clicked, so a release at -10000, -10000
    // lets the pressed control go without triggering it. A press that never moved has returned
    // above and stays a normal click.
    QMouseEvent replacement(QEvent::MouseButtonRelease, away, window->mapToGlobal(away), Qt::LeftButton,
                            Qt::NoButton, event->modifiers(), event->pointingDevice());
    replacement.setTimestamp(event->timestamp());
    QCoreApplication::sendEvent(window, &replacement);
    return true;
}
