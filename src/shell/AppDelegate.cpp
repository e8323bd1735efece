/*
 * Builds the stores, models and wave panels in the constructor, then brings up the menu, event
 * monitors, companion, scene, tray and opening in one fixed launch sequence. Some test switches
 * take over before the entrance, others run after it. The closures that capture self hold a
 * QPointer and test it before use; the write-failure handler holds a plain pointer and is cleared
 * in the destructor. Mouse and key input passes through two application-wide filters, which let
 * scripted events by. A screen change lays the wave out again only when an earlier placement is
 * still pending.
 */
#include "shell/AppDelegate.h"

#include "companion/BookController.h"
#include "companion/BookHitView.h"
#include "companion/MascotLiveView.h"
#include "companion/MascotState.h"
#include "engine/ChallengeStore.h"
#include "engine/ChatModel.h"
#include "engine/ChatTheme.h"
#include "engine/OceanSound.h"
#include "focus/EffortStore.h"
#include "focus/FocusTimerModel.h"
#include "guidance/MotivationLibrary.h"
#include "kit/DoneLog.h"
#include "kit/WaveBlocks.h"
#include "meditation/MeditationLog.h"
#include "meditation/MeditationModel.h"
#include "meditation/Reflection.h"
#include "platform/ChildWindows.h"
#include "platform/Defaults.h"
#include "platform/FloatingPanel.h"
#include "platform/Paths.h"
#include "platform/ReduceMotion.h"
#include "platform/ScreenSpace.h"
#include "platform/ScriptedInput.h"
#include "platform/StoreFile.h"
#include "platform/SystemSound.h"
#include "platform/WindowFader.h"
#include "reading/ReadingLog.h"
#include "reading/ReadingModel.h"
#include "scenes/OpeningDirector.h"
#include "scenes/SceneDirector.h"
#include "scenes/SceneWidgets.h"
#include "scenes/WaveBackdrop.h"
#include "shell/StatusItem.h"
#include "solo/SoloTimerModel.h"
#include "writing/TextLibraryView.h"
#include "writing/WritingLog.h"
#include "writing/WritingModel.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

namespace {

// The name of the stored choice in the defaults; under another name a value saved before would not
// be found.
const QString kAlwaysOnTop = QStringLiteral("alwaysOnTop");

// A local event monitor: an application-wide filter that may pass or
// swallow an event.
class EventMonitor : public QObject {
public:
    using Handler = std::function<bool(QObject*, QEvent*)>;
    EventMonitor(Handler handler, QObject* parent)
        : QObject(parent)
        , m_handler(std::move(handler)) {}

protected:
    // The handler's answer goes straight back to Qt: true ends the delivery, so neither the
    // watched object nor a filter installed earlier sees the event.
    bool eventFilter(QObject* watched, QEvent* event) override { return m_handler(watched, event); }

private:
    Handler m_handler;
};

// A test that takes a folder, bound to it; empty when the test is.
std::function<void(AppDelegate&)> folderTest(const std::function<void(AppDelegate&, const QString&)>& test,
                                             const QString& folder) {
    // Wrapping an empty test in the lambda below would give a function that is not empty, and
    // runTest() could no longer tell that the test is missing.
    if (!test)
        return {};
    return [test, folder](AppDelegate& app) { test(app, folder); };
}

// Swaps the file name and keeps the folder: "/a/done.json" with "efforts.json" gives
// "/a/efforts.json".
QString besideDefault(const QString& defaultFile, const QString& name) {
    return QFileInfo(defaultFile).dir().filePath(name);
}

} // namespace

// m_env has to be initialised first, because the later initialisers read it; the order of the
// member declarations in the class ensures this, not the order written here. Screens, clock,
// defaults and motion are kept as references, so the objects passed in must outlive this one.
AppDelegate::AppDelegate(AppEnvironment env, QObject* parent)
    : QObject(parent)
    , m_env(std::move(env))
    , m_args(m_env.arguments ? *m_env.arguments : QCoreApplication::arguments())
    , m_vars(m_env.variables ? *m_env.variables : QProcessEnvironment::systemEnvironment())
    , m_screens(m_env.screens ? *m_env.screens : ScreenSpace::system())
    , m_clock(m_env.clock ? *m_env.clock : Clock::current())
    , m_defaults(m_env.defaults ? *m_env.defaults : Defaults::standard())
    , m_motion(m_env.motion ? *m_env.motion : ReduceMotionSetting::system())
    , m_fader(std::make_unique<WindowFader>(m_clock)) {
    Paths::protectPrivateFolders();
    // Set before any store exists, so that even a write of the first moments is told.
    StoreWrites::setFailureHandler([this](const QString& fileName, const QString& reason) {
        const QString text = writeFailureText(fileName, reason);
        // The text is already complete here. invokeMethod() runs the notice at once when the
        // failure is reported on this object's thread, and queues it to that thread otherwise, so
        // the tray is touched on one thread only.
        QMetaObject::invokeMethod(this, [this, text] { tellWriteFailure(text); });
    });
    // With this switch the efforts, the solo history and the wins go under names of their own, so
    // the test's entries do not mix with the user's.
    const bool openingTest = hasSwitch(QStringLiteral("--opening-selftest"));

    m_whatsUpPanel = makeFloatingPanel(panelSize);
    m_whatsUpPanel->setLevel(WindowLevel::devaContent);
    m_whatsUpPanel->setBackground(devaCatchClicks());
    m_devaChatPanel = new KeyPanel(chatPanelSize);
    m_devaChatPanel->setLevel(WindowLevel::devaContent);
    m_devaChatPanel->setBackground(devaCatchClicks());
    m_chatChildren = new ChildWindows(m_devaChatPanel);
    m_sound = std::make_unique<OceanSound>();
    m_challengeStore = std::make_unique<ChallengeStore>(m_defaults);
    const QString doneDefault = DoneLog::defaultURL();
    m_effortStore = std::make_unique<EffortStore>(besideDefault(
        doneDefault, openingTest ? QStringLiteral("efforts-selftest.json") : QStringLiteral("efforts.json")));
    m_soloHistory = std::make_unique<SoloHistory>(
        m_defaults, openingTest ? QStringLiteral("soloHistorySelftest") : QStringLiteral("soloHistory"),
        &m_clock);
    m_solo = std::make_unique<SoloTimerModel>(m_clock, m_defaults,
                                              m_env.systemSound ? *m_env.systemSound : SystemSound::system());
    m_doneLog = std::make_unique<DoneLog>(
        openingTest ? besideDefault(doneDefault, QStringLiteral("done-tasks-selftest.json")) : doneDefault);
    m_motivation = std::make_unique<MotivationLibrary>(MotivationSetup::fromEnvironment(m_vars));
    m_profilePanel = new KeyPanel(panelSize);
    m_profilePanel->setLevel(WindowLevel::devaContent);
    m_profilePanel->setBackground(devaCatchClicks());
    m_reading = std::make_unique<ReadingModel>(&m_clock, &m_defaults);
    m_readingLog =
        std::make_unique<ReadingLog>(ReadingLog::defaultURL(), ReadingLog::booksFolder(), &m_clock);
    m_chat = std::make_unique<ChatModel>();
    m_writing = std::make_unique<WritingModel>(&m_clock, &m_defaults);
    m_writingLog = std::make_unique<WritingLog>();
    m_meditation = std::make_unique<MeditationModel>(&m_clock, &m_defaults);
    m_meditationLog = std::make_unique<MeditationLog>(MeditationLog::defaultURL(), &m_clock);
    m_reflection = std::make_unique<ReflectionModel>(&m_clock);
    m_alwaysOnTop = m_defaults.boolValue(kAlwaysOnTop, true);

    connect(&m_screens, &ScreenSpace::changed, this, &AppDelegate::screensChanged);
}

AppDelegate::~AppDelegate() {
    // A text library's waiting automatic save is written before anything goes.
    if (m_textLibrary)
        m_textLibrary->flush();
    // Cleared after flush(), so that a failure of that last save is still reported, and before the
    // object goes, because the handler captures this without a guard.
    StoreWrites::setFailureHandler(nullptr);
    // The monitors' QPointer becomes null only in the QObject destructor, so in this body it still
    // looks alive. The filters must be removed before the parts their handlers use are destroyed.
    for (QObject* monitor : m_monitors)
        qApp->removeEventFilter(monitor);
    qDeleteAll(m_monitors);
    // The tray item was given a plain pointer to m_statusMenu. The menu, being a member, is
    // destroyed only after this body, so the item is gone before its menu.
    m_statusItem.reset();
    m_devaBubble.reset();
    m_book.reset();
    m_opening.reset();
    // The chat and settings windows are held by QPointer, which is null once a window has been
    // destroyed elsewhere, and deleting null does nothing. The panels below are plain pointers, so
    // nothing else may delete them earlier.
    delete m_chatWindow;
    delete m_challengeSettingsWindow;
    delete m_whatsUpPanel;
    delete m_devaChatPanel;
    delete m_profilePanel;
    delete m_soloPanel;
    m_fader.reset();
}

QString AppDelegate::writeFailureText(const QString& fileName, const QString& reason) {
    // The two-argument arg() fills both places in one pass, so a "%2" inside a file name is not
    // taken for a placeholder.
    return QStringLiteral("ORVO nie może zapisać pliku %1: %2. Zmiany zostają w pamięci do następnej próby.")
        .arg(fileName, reason);
}

void AppDelegate::tellWriteFailure(const QString& text) {
    // Only the latest failure is kept: a second one before the tray exists replaces the first.
    if (!m_statusItem) {
        m_untoldFailure = text;
        return;
    }
    m_statusItem->showMessage(text);
}

// Reading the outside world.

bool AppDelegate::hasSwitch(const QString& name) const {
    return m_args.contains(name);
}

// Gives the argument after the first occurrence of name, or nothing when name is absent or last.
// With {"app", "--gui-selftest", "/tmp/t"} the index is 1 and the answer is "/tmp/t". The next
// argument is taken as it is, even when it is a switch itself.
std::optional<QString> AppDelegate::argumentAfter(const QString& name) const {
    const int at = m_args.indexOf(name);
    if (at < 0 || at + 1 >= m_args.size())
        return std::nullopt;
    return m_args.at(at + 1);
}

bool AppDelegate::hasVariable(const char* name) const {
    return m_vars.contains(QString::fromLatin1(name));
}

// Answers false until createCompanion() has made the book, whose state holds the setting.
bool AppDelegate::reduceMotion() const {
    return m_book && m_book->state().reduceMotion();
}

void AppDelegate::trace(const QString& step) const {
    if (m_env.trace)
        m_env.trace(step);
}

// Calling this creates the controller when there is none; hasDevaBubble() asks without creating
// it.
DevaBubbleController& AppDelegate::devaBubble() {
    if (!m_devaBubble)
        m_devaBubble = std::make_unique<DevaBubbleController>(&m_screens, &m_clock, m_env.bubbleMonitor);
    return *m_devaBubble;
}

// Launch.

void AppDelegate::applicationDidFinishLaunching() {
    buildMainMenu();
    trace(QStringLiteral("menu"));

    // The closures below are stored in other objects, and the shared wave window does not belong
    // to this one, so they need a pointer that turns null with the application object.
    QPointer<AppDelegate> self(this);
    WaveWindow::shared().setToggle([self] {
        if (!self)
            return;
        // Cleared first, so that the size chosen by this toggle no longer counts as an enlargement
        // made by a session.
        self->m_expandedByWriting = false;
        self->setExpanded(!WaveWindow::shared().expanded());
    });
    trace(QStringLiteral("enlarge"));

    installMonitors();
    trace(QStringLiteral("monitors"));

    // Has to come before the next steps: onLightOn is set through m_book without a null test.
    createCompanion();
    applyCompanionLevel();
    m_book->onLightOn = [self] {
        if (self)
            self->lightOn();
    };
    trace(QStringLiteral("companion"));

    createSceneDirector();
    trace(QStringLiteral("scene"));

    m_statusItem = m_env.statusItem ? m_env.statusItem() : StatusItem::system(QStringLiteral("Orvolane"));
    // Made and filled even when there is no tray item, so statusMenu() has a menu after launch
    // either way.
    m_statusMenu = std::make_unique<QMenu>();
    MenuModel::fill(m_statusMenu.get(), makeMenu(), [self](const QString& a) {
        if (self)
            self->perform(a);
    });
    connect(m_statusMenu.get(), &QMenu::aboutToShow, this, [this] { menuNeedsUpdate(m_statusMenu.get()); });
    if (m_statusItem) {
        m_statusItem->setMenu(m_statusMenu.get());
        m_statusItem->onActivated = [self] {
            if (self)
                self->applicationShouldHandleReopen();
        };
    }
    // The text is taken out of the member before the call, because tellWriteFailure() stores it
    // there again when no tray item could be made.
    if (m_untoldFailure)
        tellWriteFailure(*std::exchange(m_untoldFailure, std::nullopt));
    trace(QStringLiteral("status"));

    m_doneLog->onRemoved = [self](const QVector<DoneEntry>& removed) {
        if (!self)
            return;
        // An entry may carry a reading, a writing or a meditation id; each id that is present
        // takes its record out of the matching log.
        for (const DoneEntry& e : removed) {
            if (e.readingId)
                self->m_readingLog->removeSession(*e.readingId);
            if (e.writingId)
                self->m_writingLog->remove(*e.writingId);
            if (e.meditationId)
                self->m_meditationLog->remove(*e.meditationId);
        }
    };
    trace(QStringLiteral("removal"));

    // Every reading session that no win names goes: only when the wins were
    // really read from their own file, or a lost wins file would take the
    // whole reading history with it. A damaged wins file set aside at an
    // earlier start counts as lost until the user removes the copy.
    if (!hasSwitch(QStringLiteral("--gui-selftest")) && !hasSwitch(QStringLiteral("--opening-selftest")) &&
        m_doneLog->loadStatus() == DoneLog::LoadStatus::Loaded && !winsWereSetAside()) {
        for (const QUuid& id : m_readingLog->orphanSessions(m_doneLog->entries()))
            m_readingLog->removeSession(id);
        trace(QStringLiteral("orphans"));
    }
    // The books' Markdown files are checked while the user does something
    // else, not on the first change.
    m_readingLog->checkExportsInBackground();

    createOpeningDirector();
    trace(QStringLiteral("opening"));

    m_chat->onChallengeAction = [self](const QString& action) {
        if (self)
            self->challengeAction(action);
    };
    m_chat->toggleSound = [self] {
        if (!self)
            return;
        if (self->m_sound->playing())
            self->m_sound->stop();
        else
            self->m_sound->start();
        // The state is read back from the sound instead of being assumed, so a start() that leads
        // to no playback is not shown as playing.
        self->m_chat->setSoundPlaying(self->m_sound->playing());
    };
    trace(QStringLiteral("chat"));

    // These test configurations end the launch: no opening, no entrance.
    for (const auto& [name, test] :
         {std::pair{QStringLiteral("--drag-selftest"), &m_env.tests.drag},
          std::pair{QStringLiteral("--mic-probe"), &m_env.tests.micProbe},
          std::pair{QStringLiteral("--mic-probe-solo"), &m_env.tests.micProbeSolo}})
        if (hasSwitch(name))
            return runTest(name, *test);
    // The switch without a folder after it counts as not given, and the launch goes on to the
    // opening.
    if (const auto folder = argumentAfter(QStringLiteral("--expand-selftest")))
        return runTest(QStringLiteral("--expand-selftest"), folderTest(m_env.tests.expand, *folder));

    playOpeningOrEnter();

    // These tests start on top of the normal entrance, unlike those above. When both switches come
    // with a folder, only the opening test runs.
    if (const auto folder = argumentAfter(QStringLiteral("--opening-selftest")))
        runTest(QStringLiteral("--opening-selftest"), folderTest(m_env.tests.opening, *folder));
    else if (const auto folder = argumentAfter(QStringLiteral("--gui-selftest")))
        runTest(QStringLiteral("--gui-selftest"), folderTest(m_env.tests.gui, *folder));
}

void AppDelegate::runTest(const QString& name, const std::function<void(AppDelegate&)>& test) {
    // Every launch test is part of the program; fixtures that pass no
    // test switch may leave them empty.
    Q_ASSERT(test);
    if (!test)
        return;
    trace(QStringLiteral("test ") + name);
    test(*this);
}

// Matches copies named after the wins file in the same folder: for "a.json", "a.json.damaged-1"
// counts and "a.json" itself does not. Hidden files are listed too, so a name that begins with a
// dot is not missed. One match is enough to keep the orphan removal from running.
bool AppDelegate::winsWereSetAside() const {
    const QFileInfo wins(m_doneLog->url());
    return !wins.dir()
                .entryList({wins.fileName() + QStringLiteral(".damaged-*")}, QDir::Files | QDir::Hidden)
                .isEmpty();
}

void AppDelegate::createCompanion() {
    QPointer<AppDelegate> self(this);
    BookController::Parts parts;
    parts.content = [](MascotState& state) { return new MascotLiveView(state); };
    parts.formButton = [](MascotState& state, std::function<void()> action) {
        return new CompanionFormSwitcher(state, std::move(action));
    };
    parts.lightStrip = [](std::function<void()> light, std::function<void()> minimize,
                          std::function<void()> quit) {
        return new LightButton(std::move(light), std::move(minimize), std::move(quit));
    };
    BookController::Environment env;
    env.screens = &m_screens;
    env.defaults = &m_defaults;
    env.clock = &m_clock;
    env.motion = &m_motion;
    // Made before the book, because the book's menu callback hands it out.
    m_contextMenu = std::make_unique<QMenu>();
    m_book = std::make_unique<BookController>(
        [self] {
            // m_book is still null while the BookController constructor runs, so a call from there
            // does nothing.
            if (self && self->m_book)
                self->devaBubble().toggle(self->m_book->panel());
        },
        [self] {
            if (self)
                self->companionDoubleClick();
        },
        [self]() -> QMenu* {
            if (!self)
                return nullptr;
            QMenu* menu = self->m_contextMenu.get();
            // Brought up to date on each request, just before the book gets it. The book only
            // borrows the pointer; m_contextMenu stays the owner.
            self->menuNeedsUpdate(menu);
            return menu;
        },
        std::move(parts), env);
}

void AppDelegate::applyCompanionLevel() {
    if (m_book)
        m_book->panel()->setLevel(m_alwaysOnTop ? WindowLevel::floating : WindowLevel::normal);
}

void AppDelegate::installMonitors() {
    QPointer<AppDelegate> self(this);
    auto* drag = new EventMonitor(
        [self](QObject* watched, QEvent* event) {
            const auto type = event->type();
            if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
                type != QEvent::MouseMove)
                return false;
            // Handed straight to a window by a self-test: past the monitors.
            if (ScriptedInput::isScripted(event))
                return false;
            // The application's filters see a mouse event first for the native window and then
            // again for the widget under it. Taking only the QWindow handles it once, and early
            // enough to swallow it before a widget reacts.
            auto* window = qobject_cast<QWindow*>(watched);
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!self || !window)
                return false;
            // A move names no button in button(), so the held buttons are tested. On a release the
            // left button has already left buttons(), so there button() has to tell which one it
            // was.
            if (type == QEvent::MouseMove ? !(mouse->buttons() & Qt::LeftButton)
                                          : mouse->button() != Qt::LeftButton)
                return false;
            return self->handlePanelDrag(window, mouse);
        },
        nullptr);
    auto* keys = new EventMonitor(
        [self](QObject* watched, QEvent* event) {
            if (event->type() != QEvent::KeyPress || !self || ScriptedInput::isScripted(event))
                return false;
            auto* window = qobject_cast<QWindow*>(watched);
            return window && self->filterKey(window, static_cast<QKeyEvent*>(event));
        },
        nullptr);
    m_monitors << drag << keys;
    // Qt asks the filter installed last first, so keys runs before drag. The order is free, since
    // the two handle different event types. Neither has a parent, which is why the destructor
    // deletes them through m_monitors.
    qApp->installEventFilter(drag);
    qApp->installEventFilter(keys);
}

bool AppDelegate::filterKey(QWindow* window, QKeyEvent* event) {
    Q_UNUSED(window);
    const bool deleting = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    // Swallows the erasing keys only while a session in the writing phase forbids them and its
    // text is written in the application itself. Modifiers are not looked at, so Ctrl+Backspace is
    // stopped as well.
    if (deleting && m_writing->phase() == WritingModel::Phase::writing && m_writing->noBackspace() &&
        m_writing->place() == WritingPlace::app)
        return true;
#ifndef Q_OS_MACOS
    // Without a global menu bar the main menu's commands are shortcuts of
    // the whole application.
    return handleShortcut(event);
#else
    return false;
#endif
}

bool AppDelegate::handleShortcut(QKeyEvent* event) {
    // Keys of the numeric pad carry KeypadModifier; left in, it would make the pressed sequence
    // differ from a menu key that is otherwise the same.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Plain typing ends here, before the menu is built and searched for each key press.
    if (!(mods & Qt::ControlModifier))
        return false;
    const QKeySequence pressed(QKeyCombination(mods, Qt::Key(event->key())));
    // Only these seven actions are run from here. For an entry with another action the key goes on
    // to the focused widget, even when its shortcut matches.
    static const QStringList ours{
        QStringLiteral("openDevaMenu"), QStringLiteral("toggleBook"), QStringLiteral("openChallengeSettings"),
        QStringLiteral("hide"),         QStringLiteral("quit"),       QStringLiteral("performClose"),
        QStringLiteral("minimizeDeva")};
    // Searches the direct children of each top-level menu, not deeper submenus. The comparison is
    // exact: Ctrl+Shift+Q does not match an entry for Ctrl+Q. The first match wins.
    for (const MenuEntry& menu : MenuModel::mainMenu())
        for (const MenuEntry& item : menu.children)
            if (item.kind == MenuEntry::Kind::action && !item.key.isEmpty() && item.key == pressed &&
                ours.contains(item.action)) {
                perform(item.action);
                // True makes the monitor swallow the key, so the focused widget does not act on it
                // as well.
                return true;
            }
    return false;
}

// The Dock's reopen request.

bool AppDelegate::applicationShouldHandleReopen() {
    if (m_appHidden)
        unhideApplication();
    // The tray's callback is set before the opening director is made, so m_opening may still be
    // null. From here on the first case that fits ends the request, and the wave is reopened only
    // when none does.
    if (!m_opening)
        return true;
    if (m_opening->restoreAura())
        return true;
    if (m_opening->active())
        return true;
    if (m_opening->phase() == OpeningDirector::Phase::aura)
        return true;
    // The corner clock is meant to stand alone on the screen, so a reopen does not bring the wave
    // up beside it.
    if (soloClockVisible())
        return true;
    if (!visibleDevaPanel())
        reopenDeva();
    return true;
}

void AppDelegate::setSound(bool on) {
    if (on)
        m_sound->start();
    else
        m_sound->stop();
    m_chat->setSoundPlaying(m_sound->playing());
}

void AppDelegate::screensChanged() {
    // Panels that found their place are left alone when screens change. With an empty screen list
    // the flag stays set, so the next change tries again.
    if (!m_wavePlacementPending || m_screens.isEmpty())
        return;
    m_wavePlacementPending = false;
    // A normal rectangle that is already set is kept. A zero one, or the one of an enlarged wave,
    // is worked out anew from the screen's visible frame.
    if (WaveGeometry::isZero(m_waveRect) || WaveWindow::shared().expanded()) {
        const auto screen = m_screens.mainOrFirst();
        m_waveRect = WaveWindow::shared().expanded() ? WaveGeometry::enlargedFrame(screen->visibleFrame)
                                                     : WaveGeometry::defaultFrame(screen->visibleFrame);
    }
    if (m_opening && m_opening->morph()->isVisible())
        m_opening->placeWave(m_waveRect);
    // The casts give both pointers one type, which the braced list needs. Hidden panels are
    // skipped; m_waveRect already holds the new place.
    for (FloatingPanel* panel :
         {static_cast<FloatingPanel*>(m_whatsUpPanel), static_cast<FloatingPanel*>(m_profilePanel)})
        if (panel->isVisible())
            m_screens.setFrame(panel, m_waveRect);
    // The chat panel is smaller than the other two, 508 by 688 against 540 by 720, so it gets a
    // frame derived from the wave's rectangle instead of the rectangle itself.
    if (m_devaChatPanel->isVisible())
        m_screens.setFrame(m_devaChatPanel, WaveGeometry::chatFrame(m_waveRect));
}
