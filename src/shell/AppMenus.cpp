/*
 * Fills the menu bar and the companion's menu and turns their action names into calls. Both menus
 * report a chosen item as a string, and perform() maps it to a method, to quitting, to closing a
 * window or to a slot of the focused widget. The other methods are mostly what those names lead
 * to: they show or hide the companion and the Deva panels, or the whole application.
 * hideApplication() and unhideApplication() form a pair that shares m_appHidden and the list of
 * windows taken away.
 */
#include "shell/AppDelegate.h"

#include "companion/BookController.h"
#include "companion/MascotPose.h"
#include "companion/MascotState.h"
#include "kit/DoneLog.h"
#include "platform/Defaults.h"
#include "platform/FloatingPanel.h"
#include "platform/ScreenSpace.h"
#include "scenes/OpeningDirector.h"
#include "scenes/SceneDirector.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <cmath>

void AppDelegate::buildMainMenu() {
    m_mainMenu = std::make_unique<QMenuBar>(nullptr);
    QPointer<AppDelegate> self(this);
    MenuModel::fill(m_mainMenu.get(), MenuModel::mainMenu(), [self](const QString& action) {
        if (self)
            self->perform(action);
    });
#ifndef Q_OS_MACOS
    // The bar is never shown here: its keys stay for the labels, and the key
    // monitor carries the commands, so that none fires twice.
    for (QAction* action : m_mainMenu->findChildren<QAction*>())
        action->setShortcutContext(Qt::WidgetShortcut);
#endif
}

// Takes a fresh snapshot at each call. The book and the opening may be absent, so their fields
// test the pointer first and read false without it.
MenuState AppDelegate::menuState() const {
    MenuState s;
    s.bookExists = bool(m_book);
    s.bookVisible = m_book && m_book->panel()->isVisible();
    s.alwaysOnTop = m_alwaysOnTop;
    s.openingExists = bool(m_opening);
    s.auraHidden = m_opening && m_opening->auraHidden();
    s.openingActive = m_opening && m_opening->active();
    s.ghost = m_book && m_book->state().ghost();
    s.winsCount = int(m_doneLog->entries().size());
    return s;
}

QVector<MenuEntry> AppDelegate::makeMenu() const {
    return MenuModel::companionMenu(menuState());
}

void AppDelegate::menuNeedsUpdate(QMenu* menu) {
    if (!menu)
        return;
    // Clearing first keeps entries from piling up when the same menu is updated again.
    menu->clear();
    QPointer<AppDelegate> self(this);
    MenuModel::fill(menu, makeMenu(), [self](const QString& action) {
        if (self)
            self->perform(action);
    });
}

void AppDelegate::perform(const QString& action) {
    static const QHash<QString, void (AppDelegate::*)()> actions{
        {QStringLiteral("openDevaMenu"), &AppDelegate::openDevaMenu},
        {QStringLiteral("toggleBook"), &AppDelegate::toggleBook},
        {QStringLiteral("toggleOnTop"), &AppDelegate::toggleOnTop},
        {QStringLiteral("resetPosition"), &AppDelegate::resetPosition},
        {QStringLiteral("showAura"), &AppDelegate::showAura},
        {QStringLiteral("replayOpening"), &AppDelegate::replayOpening},
        {QStringLiteral("lightOn"), &AppDelegate::lightOn},
        {QStringLiteral("openChallengeSettings"), &AppDelegate::openChallengeSettings},
        {QStringLiteral("openDoneList"), &AppDelegate::openDoneList},
        {QStringLiteral("minimizeDeva"), &AppDelegate::minimizeDeva},
        {QStringLiteral("hide"), &AppDelegate::hideApplication},
    };
    // Names in the table win. The rest fall through to quit, performClose and at last the focused
    // widget, so a command missing from the table is looked up there by its name.
    if (const auto it = actions.find(action); it != actions.end()) {
        (this->*it.value())();
        return;
    }
    if (action == QStringLiteral("quit")) {
        QCoreApplication::quit();
        return;
    }
    if (action == QStringLiteral("performClose")) {
        // Only titled windows close; the borderless panels have no close box.
        QWidget* window = QApplication::activeWindow();
        if (window && (window == m_chatWindow || window == m_challengeSettingsWindow))
            window->close();
        return;
    }
    // The edit commands go to whatever holds the keyboard focus.
    if (QWidget* focus = QApplication::focusWidget())
        QMetaObject::invokeMethod(focus, action.toLatin1().constData());
}

void AppDelegate::companionDoubleClick() {
    if (m_devaBubble)
        m_devaBubble->hide();
    // Unhiding may already bring a Deva panel back, and then the double click has done its work.
    // Otherwise it goes on below as if the application had not been hidden.
    if (m_appHidden) {
        unhideApplication();
        if (visibleDevaPanel())
            return;
    }
    if (!visibleDevaPanel() && !soloClockVisible()) {
        reopenDeva();
        return;
    }
    openDevaMenu();
}

void AppDelegate::toggleDevaBubble() {
    if (m_book)
        devaBubble().toggle(m_book->panel());
}

void AppDelegate::openDevaMenu() {
    if (soloClockVisible())
        return; // waits for the solo subsystem: brings its clock to the front
    // The framed chat doesn't count as a panel to bring forward: when it is the visible one, the
    // code goes on, hides it and opens What's up on a reopened wave.
    if (FloatingPanel* panel = visibleDevaPanel(); panel && panel != m_devaChatPanel) {
        if (panel->activates())
            activate(panel);
        else
            panel->orderFront();
        return;
    }
    if (m_devaChatPanel->isVisible())
        m_devaChatPanel->hide();
    reopenDevaWave();
    showWhatsUp();
}

void AppDelegate::toggleBook() {
    if (!m_book)
        return;
    if (m_book->panel()->isVisible()) {
        m_director->cancel();
        m_book->hide();
    } else {
        m_book->show();
    }
}

void AppDelegate::toggleOnTop() {
    m_alwaysOnTop = !m_alwaysOnTop;
    m_defaults.setValue(QStringLiteral("alwaysOnTop"), m_alwaysOnTop);
    applyCompanionLevel();
}

void AppDelegate::resetPosition() {
    if (!m_book)
        return;
    m_director->cancel();
    if (m_book->state().ghost())
        m_book->setGhost(false);
    m_defaults.remove(QStringLiteral("bookX"));
    m_defaults.remove(QStringLiteral("bookY"));
    m_book->show();
    m_book->enter();
}

void AppDelegate::minimizeDeva() {
    if (FloatingPanel* panel = visibleDevaPanel())
        hideDeva(panel);
}

void AppDelegate::hideApplication() {
    // A second call would find the windows already hidden and empty the list, leaving
    // unhideApplication() nothing to restore.
    if (m_appHidden)
        return;
    if (m_devaBubble)
        m_devaBubble->hide();
    m_hiddenWindows.clear();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() != Qt::Popup) {
            m_hiddenWindows << w;
            w->hide();
        }
    m_appHidden = true;
}

void AppDelegate::unhideApplication() {
    if (!m_appHidden)
        return;
    m_appHidden = false;
    // The entries are QPointers, so a window deleted while hidden reads null and is skipped.
    for (const QPointer<QWidget>& w : m_hiddenWindows)
        if (w)
            w->show();
    m_hiddenWindows.clear();
    // The windows were shown in list order, which says nothing of their levels, so the stacking is
    // put right afterwards.
    FloatingPanel::raiseInLevelOrder();
}
