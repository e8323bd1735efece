/*
 * Leads the user between the What's up panel, the framed chat, the profile form, the wins list and
 * two ordinary windows. A choice in What's up reaches startDevaChat(), which opens the matching
 * screen, while challenge actions go through challengeAction() to a route. The panels are laid
 * over the wave at m_waveRect, so a screen that needs the wave reopens it first if it is gone.
 * m_profilePanel is shared by the profile form and the wins list, and each replaces its content.
 * Callbacks hold a QPointer to the delegate and do nothing once it is deleted.
 */
#include "shell/AppDelegate.h"

#include "companion/BookController.h"
#include "engine/ChallengeRouting.h"
#include "engine/ChallengeSettingsView.h"
#include "engine/ChallengeStore.h"
#include "engine/ChatModel.h"
#include "engine/ChatView.h"
#include "engine/OceanSound.h"
#include "engine/ProfileView.h"
#include "guidance/FramedChat.h"
#include "guidance/WhatsUpView.h"
#include "kit/DoneListView.h"
#include "kit/WaveBlocks.h"
#include "platform/ChildWindows.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/FloatingPanel.h"
#include "platform/ScreenSpace.h"
#include "platform/WindowFader.h"
#include "scenes/OpeningDirector.h"
#include "scenes/SceneDirector.h"
#include "scenes/WaveBackdrop.h"
#include "solo/SoloTimerModel.h"
#include "writing/WritingLog.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QVBoxLayout>

namespace {

// Restoring and saving the chat window's geometry must use the same key.
const QString kChatFrame = QStringLiteral("DevaChat");

// Keeps the separate chat window's frame in the defaults, as the platform's
// frame autosave does: once a move or a resize has settled, and on quit,
// never for each of the many events of a drag.
class FrameAutosave : public QObject {
public:
    // How long the frame must stay still before it counts as settled.
    static constexpr double settle = 0.5;

    // The window is the parent, so the filter is deleted with it and needs no owner of its own.
    FrameAutosave(QWidget* window, Defaults& defaults, Clock& clock, QString key)
        : QObject(window)
        , m_window(window)
        , m_defaults(defaults)
        , m_clock(clock)
        , m_key(std::move(key)) {
        window->installEventFilter(this);
        // Catches a move made less than half a second before quitting, whose timer would not fire
        // any more.
        connect(qApp, &QCoreApplication::aboutToQuit, this, &FrameAutosave::save);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const auto type = event->type();
        // Moves and resizes of a window not yet shown are left out, so placing it in code doesn't
        // count as the user's choice.
        if ((type == QEvent::Move || type == QEvent::Resize) && m_window->isVisible()) {
            m_pending = true;
            // Assigning a new timer drops the previous one, so the wait starts over with each
            // event. Moves at 0, 0.2 and 0.4 s give one save at 0.9 s.
            m_settled = m_clock.after(settle, [this] { save(); });
        } else if (type == QEvent::Hide) {
            save();
        }
        // False lets the window handle the event as usual; the filter only watches.
        return false;
    }

private:
    void save() {
        m_settled.reset();
        // Hiding and quitting call this too, so without the flag they would write again what a
        // settled move had already stored.
        if (!m_pending)
            return;
        m_pending = false;
        m_defaults.setValue(m_key, m_window->saveGeometry());
    }

    QWidget* m_window;
    Defaults& m_defaults;
    Clock& m_clock;
    QString m_key;
    bool m_pending = false;
    std::unique_ptr<Clock::Timer> m_settled;
};

} // namespace

// What's up.

void AppDelegate::showWhatsUp() {
    restoreAfterWriting();
    // Fades are stopped before the panels are hidden, so that none goes on working on a panel this
    // method has put away.
    m_fader->stop(m_profilePanel);
    m_profilePanel->hide();
    if (m_devaChatPanel->isVisible()) {
        m_fader->stop(m_devaChatPanel);
        m_devaChatPanel->hide();
    }
    // An empty rectangle means there is no place for the wave yet, so it is reopened. A wave that
    // is still visible is only put back at its rectangle, and a hidden one is reopened as well.
    if (WaveGeometry::isZero(m_waveRect))
        reopenDevaWave();
    else if (m_opening && m_opening->morph()->isVisible())
        m_opening->placeWave(m_waveRect);
    else
        reopenDevaWave();
    placeOnWave(m_whatsUpPanel, m_waveRect);

    QPointer<AppDelegate> self(this);
    WhatsUpFields fields;
    fields.choose = [self](DevaOption option) {
        if (self)
            self->startDevaChat(option);
    };
    fields.doneCount = int(m_doneLog->entries().size());
    fields.wins = WinsSummary(*m_doneLog);
    // The list gets a way back that calls showWhatsUp() again, which builds a new view with the
    // count and the summary of that moment.
    fields.showDone = [self] {
        if (!self)
            return;
        self->m_fader->stop(self->m_whatsUpPanel);
        self->m_whatsUpPanel->hide();
        self->showDoneList([self] {
            if (self)
                self->showWhatsUp();
        });
    };
    fields.close = toCloseDeva(true);
    m_whatsUpPanel->setContentView(new FirstClickHostingView(new WhatsUpView(std::move(fields))));

    // Made transparent before it is ordered front, so it doesn't flash at full strength ahead of
    // the fade. With reduced motion the fade takes no time.
    m_whatsUpPanel->setWindowOpacity(0);
    m_whatsUpPanel->orderFront();
    m_fader->fade(m_whatsUpPanel, 1, reduceMotion() ? 0 : 0.5);
}

// An option not listed here makes startDevaChat() return before the What's up panel starts to
// fade, so a new option needs both an entry here and a branch there.
bool AppDelegate::canRoute(DevaOption option) {
    return option == DevaOption::rest || option == DevaOption::writing || option == DevaOption::timer ||
           option == DevaOption::boost || option == DevaOption::reading || option == DevaOption::challenge ||
           option == DevaOption::meditation;
}

void AppDelegate::startDevaChat(DevaOption option) {
    if (!canRoute(option))
        return;
    QPointer<AppDelegate> self(this);
    m_fader->fade(m_whatsUpPanel, 0, 0.25, [self] {
        // showWhatsUp() may bring the panel back during the 0.25 s fade. Only a panel that is
        // still fully transparent is hidden.
        if (self && self->m_whatsUpPanel->windowOpacity() <= 0)
            self->m_whatsUpPanel->hide();
    });
    if (option == DevaOption::reading) {
        showReadingSetup(std::nullopt);
        return;
    }
    if (option == DevaOption::writing) {
        showWritingSetup();
        return;
    }
    if (option == DevaOption::boost) {
        showInspiration();
        return;
    }
    if (option == DevaOption::challenge) {
        m_solo->setTask(QString());
        showTaskType();
        return;
    }
    if (option == DevaOption::meditation) {
        showMeditationSetup();
        return;
    }
    if (option == DevaOption::rest) {
        m_chat->appendMessage(ChatMessage(ChatMessage::Role::user, title(DevaOption::rest) +
                                                                       QStringLiteral(" — ") +
                                                                       subtitle(DevaOption::rest).toLower()));
        m_sound->start();
        // Read back from the sound after start() instead of assumed true, so the chat shows what
        // the sound itself reports.
        m_chat->setSoundPlaying(m_sound->playing());
        m_chat->addNote(
            QStringLiteral("Włączyłem kojący szum fal. Fale przychodzą co kilka sekund. Wyłączysz je "
                           "głośnikiem w nagłówku albo zamykając rozmowę."));
        showFramedChat();
    } else if (option == DevaOption::timer) {
        showTimer(false, QString(), std::nullopt, TimerKind::race, toWhatsUp());
    }
}

// The framed chat and the chat window.

void AppDelegate::showFramedChat() {
    placeOnWave(m_devaChatPanel, WaveGeometry::chatFrame(m_waveRect));
    auto* host = qobject_cast<FirstClickHostingView*>(m_devaChatPanel->contentView());
    // The cast fails when the panel is empty or holds some other view, and only then is a new
    // FramedChat built. Otherwise the existing view is used again; the conversation lives in
    // m_chat either way.
    if (!host || !qobject_cast<FramedChat*>(host->rootView())) {
        QPointer<AppDelegate> self(this);
        auto* framed = new FramedChat(m_chat.get(), toCloseDeva(true), [self] {
            if (!self)
                return;
            self->m_devaChatPanel->hide();
            self->m_profilePanel->hide();
            self->showWhatsUp();
        });
        m_devaChatPanel->setContentView(new FirstClickHostingView(framed));
    }
    WaveBackdrop* backdrop = m_opening ? m_opening->morph() : nullptr;
    if (backdrop)
        backdrop->setLevel(WindowLevel::floating);
    m_devaChatPanel->setLevel(WindowLevel::devaContent);
    m_fader->stop(m_devaChatPanel);
    m_devaChatPanel->setWindowOpacity(0);
    activate(m_devaChatPanel);
    // The wave is tied below the chat only while it has no parent window, so opening the chat
    // repeatedly doesn't attach it twice.
    if (backdrop && !ChildWindows::parentOf(backdrop))
        m_chatChildren->add(backdrop, ChildWindows::Side::below);
    FloatingPanel::raiseInLevelOrder();
    m_fader->fade(m_devaChatPanel, 1, reduceMotion() ? 0 : 0.4);
    m_chat->requestFocus();
    QPointer<AppDelegate> self(this);
    // Asks for the focus a second time after 0.35 s, once the panel has had time to appear. By
    // then it may have been hidden, and taking the focus would disturb whatever replaced it.
    m_focusStep = m_clock.after(0.35, [self] {
        if (!self || !self->m_devaChatPanel->isVisible())
            return;
        self->m_devaChatPanel->activateWindow();
        self->m_chat->requestFocus();
        self->m_devaChatPanel->focusFirstTextInput();
    });
}

// Puts the window 12 to the left of the companion, or to its right if the left has no room, then
// clamps both axes. With a visible area of 1440 by 900 at the origin, a size of 500 by 680 and a
// companion at left 1000, top 700, x is 1000 - 500 - 12 = 488 and y is held to 900 - 680 = 220. A
// companion spanning 300 to 500 gives -212 on the left, so x becomes 512. The size must fit into
// the visible area for the clamping to hold.
QRectF AppDelegate::chatWindowFrame(const QRectF& companion, const QRectF& visible, const QSizeF& size) {
    double x = companion.left() - size.width() - 12;
    if (x < visible.left())
        x = companion.right() + 12;
    x = std::min(std::max(x, visible.left()), visible.right() - size.width());
    const double y = std::min(std::max(companion.top(), visible.top()), visible.bottom() - size.height());
    return QRectF(x, y, size.width(), size.height());
}

void AppDelegate::openChat() {
    // The framed chat and the window show the same m_chat, so a visible framed chat is brought
    // forward instead of opening a second view of it.
    if (m_devaChatPanel->isVisible()) {
        activate(m_devaChatPanel);
        m_chat->requestFocus();
        m_devaChatPanel->focusFirstTextInput();
        return;
    }
    if (!m_chatWindow) {
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setWindowTitle(QStringLiteral("ORVOLANE — rozmowa"));
        // Closing only hides the window, so m_chatWindow and its view stay usable for the next
        // opening.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setMinimumSize(380, 420);
        window->resize(500, 680);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ChatView(m_chat.get()));
        const auto saved = m_defaults.data(kChatFrame);
        // restoreGeometry() returns false for data it can't use, and the window is then placed as
        // if nothing had been saved.
        if (!saved || !window->restoreGeometry(*saved)) {
            // Beside the companion, on its screen, never outside the visible frame.
            const QRectF companion = m_book ? m_screens.frameOf(m_book->panel()) : QRectF();
            auto screen = m_screens.screenOf(companion);
            if (!screen)
                screen = m_screens.mainOrFirst();
            if (screen) {
                // The rule is written with y upwards; QRectF's top is its lowest y here.
                m_screens.setFrame(window,
                                   chatWindowFrame(companion, screen->visibleFrame, QSizeF(500, 680)));
            }
        }
        // Installed after the window has been placed, so the autosave doesn't see the restored or
        // computed frame as a change.
        new FrameAutosave(window, m_defaults, m_clock, kChatFrame);
        m_chatWindow = window;
    }
    // show() alone would leave a minimized window minimized.
    if (m_chatWindow->isMinimized())
        m_chatWindow->showNormal();
    m_chatWindow->show();
    m_chatWindow->raise();
    m_chatWindow->activateWindow();
    m_chat->requestFocus();
}

// Challenges and the work profile.

void AppDelegate::challengeAction(const QString& action) {
    const ChallengeDecision decision = ChallengeRouting::decide(action);
    const bool chatVisible = m_devaChatPanel->isVisible();
    switch (decision.route) {
    case ChallengeDecision::Route::easier:
    case ChallengeDecision::Route::harder:
    case ChallengeDecision::Route::again:
        m_chat->appendMessage(ChatMessage(ChatMessage::Role::user, decision.userMessage));
        runChallenge(decision.adjust);
        return;
    case ChallengeDecision::Route::timer:
        // The timer starts only from the framed chat; with that panel hidden the action has no
        // effect.
        if (chatVisible)
            startChallengeTimer(decision);
        return;
    case ChallengeDecision::Route::profile:
        if (!chatVisible) {
            openChallengeSettings();
            return;
        }
        {
            QPointer<AppDelegate> self(this);
            // Runs after completeProfile() has saved the form, so the message names the new area
            // and the challenge is drawn up for the new profile.
            showProfile([self] {
                if (!self)
                    return;
                self->m_chat->appendMessage(
                    ChatMessage(ChatMessage::Role::user,
                                QStringLiteral("Nowy profil · ") + self->m_challengeStore->profile().area));
                self->showFramedChat();
                self->runChallenge(std::nullopt);
            });
        }
        return;
    case ChallengeDecision::Route::settings:
        openChallengeSettings();
        return;
    }
}

void AppDelegate::runChallenge(const std::optional<QString>& adjust) {
    m_chat->runChallenge(*m_challengeStore, adjust);
}

void AppDelegate::showProfile(std::function<void()> then) {
    placeOnWave(m_profilePanel, m_waveRect);
    // Kept until completeProfile() runs it. Opening the form again replaces it, so only the latest
    // caller is continued.
    m_profileContinuation = std::move(then);
    QPointer<AppDelegate> self(this);
    auto* view = new ProfileView(
        m_challengeStore.get(),
        [self] {
            if (self)
                self->completeProfile();
        },
        toCloseDeva(true), toWhatsUp());
    m_profilePanel->setContentView(new FirstClickHostingView(view));
    m_whatsUpPanel->hide();
    m_devaChatPanel->hide();
    placeOnWave(m_profilePanel, m_waveRect);
    m_profilePanel->setLevel(WindowLevel::devaContent);
    activate(m_profilePanel);
}

void AppDelegate::completeProfile() {
    m_challengeStore->saveProfile();
    m_profilePanel->hide();
    // Moved out and cleared before the call, because the continuation may open the profile form
    // again and store a new one, which clearing afterwards would wipe out.
    auto next = std::move(m_profileContinuation);
    m_profileContinuation = nullptr;
    if (next)
        next();
}

void AppDelegate::openChallengeSettings() {
    if (!m_challengeSettingsWindow) {
        QPointer<AppDelegate> self(this);
        auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowCloseButtonHint);
        window->setWindowTitle(QStringLiteral("Generator wyzwań"));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setFixedSize(460, 520); // titled and closable only: never resized
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ChallengeSettingsView(m_challengeStore.get(), [self] {
            if (self)
                self->editProfileFromSettings();
        }));
        if (const auto screen = m_screens.mainOrFirst()) {
            const QRectF v = screen->visibleFrame;
            // 230 and 260 are half of the fixed 460 by 520, which centres the window. A visible
            // area of 1440 by 900 at the origin has its centre at 720, 450, so the corner lands at
            // 490, 190.
            m_screens.setFrame(window, QRectF(v.center().x() - 230, v.center().y() - 260, 460, 520));
        }
        m_challengeSettingsWindow = window;
    }
    // The window shows at once; the key row follows when the keyring answers.
    m_challengeStore->refreshHasKey();
    m_challengeSettingsWindow->show();
    m_challengeSettingsWindow->raise();
    m_challengeSettingsWindow->activateWindow();
}

void AppDelegate::editProfileFromSettings() {
    // With the framed chat open, the profile is asked for at once on the wave. Without it, the
    // profile is only cleared and a note left in the chat.
    if (m_devaChatPanel->isVisible()) {
        challengeAction(QStringLiteral("profile"));
        return;
    }
    ChallengeProfile profile = m_challengeStore->profile();
    profile.role.clear();
    m_challengeStore->setProfile(profile);
    if (m_challengeSettingsWindow)
        m_challengeSettingsWindow->close();
    m_chat->addNote(
        QStringLiteral("Profil wyczyszczony. Następne „Daj mi challenge” zapyta o niego od nowa."));
    // Removed last, so that nothing done above can leave a stored profile behind.
    m_defaults.remove(ChallengeStore::profileKey);
}

// The wins list.

void AppDelegate::openDoneList() {
    QPointer<AppDelegate> self(this);
    showDoneList([self] {
        if (self)
            self->showWhatsUp();
    });
}

void AppDelegate::showDoneList(std::function<void()> back) {
    if (WaveGeometry::isZero(m_waveRect) || !(m_opening && m_opening->morph()->isVisible()))
        reopenDevaWave();
    QPointer<AppDelegate> self(this);
    std::function<void()> backAction;
    // An empty back stays empty on its way to the view, rather than being wrapped in a function
    // that would only hide the panel.
    if (back)
        backAction = [self, back] {
            if (!self)
                return;
            self->m_profilePanel->hide();
            back();
        };
    auto* list = new DoneListView(
        m_doneLog.get(), backAction, toCloseDeva(true), true,
        [self, back](const QUuid& id) {
            // Leaving the texts opens the list again with the same back, so the way out of the
            // list survives the detour.
            if (self)
                self->showTexts(id, [self, back] {
                    if (self)
                        self->showDoneList(back);
                });
        },
        [self](const QUuid& id) {
            if (!self)
                return false;
            // The disk is asked as well as the log, since a file may have been deleted after the
            // session was recorded.
            const WritingSession* s = self->m_writingLog->find(id);
            return s && s->file && QFileInfo::exists(*s->file);
        });
    m_profilePanel->setContentView(new FirstClickHostingView(list));
    placeOnWave(m_profilePanel, m_waveRect);
    m_profilePanel->setLevel(WindowLevel::devaContent);
    m_fader->stop(m_profilePanel);
    // A fade stopped halfway leaves the shared panel partly transparent, so full opacity is set
    // outright.
    m_profilePanel->setWindowOpacity(1);
    activate(m_profilePanel);
}
