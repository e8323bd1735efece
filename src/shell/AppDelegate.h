#pragma once

#include "engine/ChallengeRouting.h"
#include "focus/FocusTimerModel.h"
#include "guidance/DevaBubbleController.h"
#include "guidance/WhatsUpOptions.h"
#include "reading/ReadingRecords.h"
#include "shell/LaunchTests.h"
#include "shell/MenuModel.h"
#include "shell/StandIns.h"
#include "shell/WaveGeometry.h"
#include "solo/SoloHistory.h"
#include "writing/WritingSession.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QRectF>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class BookController;
class ChildWindows;
class ChallengeStore;
class ChatModel;
class Clock;
class Defaults;
class DoneLog;
class EffortStore;
class FloatingPanel;
class KeyPanel;
class MeditationLog;
class MeditationModel;
class MotivationLibrary;
class OceanSound;
class OpeningDirector;
class QEvent;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QMouseEvent;
class QWidget;
class QWindow;
class ReadingLog;
class ReadingModel;
class ReduceMotionSetting;
class ReflectionModel;
class ScreenSpace;
class SceneDirector;
class SoloTimerModel;
class StatusItem;
class SystemSound;
class TextLibraryView;
class WindowFader;
class WritingLog;
class WritingModel;
struct MeditationSession;
struct WritingSession;

// What the application object reads from the outside world. Every field
// left empty means the process's own: its arguments and environment, the
// desktop's screens, the system clock, the user defaults, the tray.
struct AppEnvironment {
    std::optional<QStringList> arguments;
    std::optional<QProcessEnvironment> variables;
    ScreenSpace* screens = nullptr;
    Clock* clock = nullptr;
    Defaults* defaults = nullptr;
    ReduceMotionSetting* motion = nullptr;
    // The desktop's short sounds ("Glass" at the end of a solo plan).
    SystemSound* systemSound = nullptr;
    std::function<std::unique_ptr<StatusItem>()> statusItem;
    DevaBubbleController::MonitorFactory bubbleMonitor;
    // The focus timer's engine; located once with the system's setup when empty.
    std::function<FocusTimerModel::Ask()> timerEngine;
    // Receives the name of every launch step as it runs.
    std::function<void(const QString&)> trace;
    // The system's alert sound; QApplication::beep() when empty.
    std::function<void()> beep;
    // A test switch whose test is missing here ends the launch with 1.
    LaunchTests tests;
};

// The one application object: owns every store, model and panel, builds
// the companion, the menus and the status item at launch, runs the deva wave
// and routes the user between the activities. Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(AppEnvironment environment = {}, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence, once the event loop runs.
    void applicationDidFinishLaunching();
    // The tray icon's click and a second launch; the answer is always true.
    bool applicationShouldHandleReopen();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    // The exit status of a launch that could not start what it was asked
    // for; it wins over a quit that comes later.
    std::optional<int> launchFailure() const { return m_launchFailure; }

    void enterDeva(const QRectF& chatRect);
    void afterOpening(bool walkIn);
    void setSound(bool on);

    // Menus and actions.
    QVector<MenuEntry> makeMenu() const;
    MenuState menuState() const;
    void menuNeedsUpdate(QMenu* menu);
    void perform(const QString& action);
    void companionDoubleClick();
    void toggleDevaBubble();
    void maybeStartScene();

    void openDevaMenu();
    void toggleBook();
    void toggleOnTop();
    void resetPosition();
    void showAura();
    void replayOpening();
    void lightOn();
    void openChallengeSettings();
    void openDoneList();
    void minimizeDeva();
    void startSceneNow();
    void openChat();
    void hideApplication();
    void unhideApplication();
    bool isApplicationHidden() const { return m_appHidden; }

    // The deva wave.
    void setExpanded(bool expanded);
    void restoreAfterWriting();
    void presentOnWave(QWidget* view, bool focus);
    FloatingPanel* visibleDevaPanel() const;
    void reopenDevaWave();
    void reopenDeva();
    void closeDeva(bool resumeScreen);
    void hideDeva(FloatingPanel* resuming);
    void bookAfterWave();
    // What's up, the framed chat and the chat window.
    void showWhatsUp();
    void startDevaChat(DevaOption option);
    // Whether an option's activity exists yet.
    static bool canRoute(DevaOption option);
    // The inspiration stories from the first one.
    void showInspiration();
    // The motivation screen, with a new thought unless keep and one is shown.
    void showMotivation(bool keep);
    void showFramedChat();
    // The separate chat window beside the companion, in bottom-left space.
    static QRectF chatWindowFrame(const QRectF& companion, const QRectF& visible, const QSizeF& size);

    // Challenges, the work profile and the wins list.
    void challengeAction(const QString& action);
    void runChallenge(const std::optional<QString>& adjust);
    void showProfile(std::function<void()> then);
    void completeProfile();
    void editProfileFromSettings();
    void showDoneList(std::function<void()> back);

    // Steps the activities' roads share; each does nothing once the application object is gone.
    // Back to What's up, leaving the enlarged wave of a session first when asked.
    std::function<void()> toWhatsUp(bool afterSession = false);
    std::function<void()> toCloseDeva(bool resumeScreen);
    // A session enlarges the wave unless it already is; restoreAfterWriting undoes that.
    void expandForSession();

    // Reading.
    void showReadingSetup(const std::optional<QString>& book);
    void startReading();
    void presentReadingSession();
    void finishReading();
    void showBooks(const std::optional<QString>& open, std::function<void()> back);

    // Writing: the setup, the session, its result and the text library.
    void showWritingSetup();
    void startWriting();
    void presentWritingSession();
    void finishWriting();
    void showTexts(const std::optional<QUuid>& open, std::function<void()> back);
    // The wins entry of a finished session.
    static DoneEntry writingEntry(const WritingSession& session, WritingGoal goal, int minutes);
    // The text library on the wave, while it shows.
    TextLibraryView* textLibrary() const;

    // Meditation: the setup, the session, its result and the reflection editor.
    void showMeditationSetup();
    void startMeditation();
    void finishMeditation();
    void showReflection(const QString& sound);
    // The wins entry of a saved meditation.
    static DoneEntry meditationEntry(const MeditationSession& session);

    // The focus timer and the state question.
    void showTimer(bool firstRun, const QString& task, std::optional<int> limitMinutes, TimerKind kind,
                   std::function<void()> then);
    void showStateQuestion(std::function<void(DevaState)> then);
    void askState();
    // The timer of a challenge card; its finish leaves a note in the chat.
    void startChallengeTimer(const ChallengeDecision& decision);
    // Made on first use, then kept.
    FocusTimerModel& timerModel();

    // The solo timer: the task-type choice, the records, the setup, the
    // corner clock alone on the screen and the result.
    void showTaskType();
    void showRecords();
    void showSoloSetup(std::function<void()> back);
    void startSolo();
    void cancelSolo(bool close);
    void soloDone();
    // The corner clock's panel, made on first use and kept.
    FloatingPanel* soloPanel();
    // Follows the pointer of a drag on the clock, given in the clock's own
    // coordinates (origin top left).
    void dragSoloClock(const QPointF& location, bool ended);
    // The wins entry of a finished run.
    static DoneEntry soloEntry(const SoloTimerModel& model, const QDateTime& finished);

    // The centred default frame on the main (else first) screen; none without a screen.
    std::optional<QRectF> defaultWaveFrame() const;

    // The local monitors. Each returns true when it swallowed the event.
    bool handlePanelDrag(QWindow* window, QMouseEvent* event);
    bool filterKey(QWindow* window, QKeyEvent* event);

    // What the application reads from the outside world, for the self-tests.
    ScreenSpace& screens() const { return m_screens; }
    Clock& clock() const { return m_clock; }
    Defaults& defaults() const { return m_defaults; }
    const QProcessEnvironment& variables() const { return m_vars; }

    // Read by the routing, the menus and tests.
    BookController* book() const { return m_book.get(); }
    DevaBubbleController& devaBubble();
    bool hasDevaBubble() const { return bool(m_devaBubble); }
    OpeningDirector* opening() const { return m_opening.get(); }
    SceneDirector* director() const { return m_director.get(); }
    FloatingPanel* whatsUpPanel() const { return m_whatsUpPanel; }
    KeyPanel* devaChatPanel() const { return m_devaChatPanel; }
    KeyPanel* profilePanel() const { return m_profilePanel; }
    FloatingPanel* hiddenDevaPanel() const { return m_hiddenDevaPanel; }
    QRectF waveRect() const { return m_waveRect; }
    void setWaveRect(const QRectF& rect) { m_waveRect = rect; }
    QRectF normalWaveRect() const { return m_normalWaveRect; }
    bool expandedByWriting() const { return m_expandedByWriting; }
    void setExpandedByWriting(bool on) { m_expandedByWriting = on; }
    bool soloClockVisible() const;
    OceanSound& sound() const { return *m_sound; }
    ChallengeStore& challengeStore() const { return *m_challengeStore; }
    DoneLog& doneLog() const { return *m_doneLog; }
    MotivationLibrary& motivation() const { return *m_motivation; }
    SoloTimerModel& solo() const { return *m_solo; }
    SoloHistory& soloHistory() const { return *m_soloHistory; }
    const std::optional<SoloResult>& lastSoloResult() const { return m_lastSoloResult; }
    ChatModel& chat() const { return *m_chat; }
    WritingModel& writing() const { return *m_writing; }
    ReadingModel& reading() const { return *m_reading; }
    MeditationModel& meditation() const { return *m_meditation; }
    ReadingLog& readingLog() const { return *m_readingLog; }
    // The book of the running reading session as it was before the start.
    const std::optional<std::pair<QString, std::optional<ReadingBook>>>& readingBefore() const {
        return m_readingBefore;
    }
    WritingLog& writingLog() const { return *m_writingLog; }
    MeditationLog& meditationLog() const { return *m_meditationLog; }
    ReflectionModel& reflection() const { return *m_reflection; }
    StatusItem* statusItem() const { return m_statusItem.get(); }
    QMenu* statusMenu() const { return m_statusMenu.get(); }
    QMenuBar* mainMenuBar() const { return m_mainMenu.get(); }
    bool alwaysOnTop() const { return m_alwaysOnTop; }
    EffortStore& effortStore() const { return *m_effortStore; }
    QString effortsFile() const;
    bool hasTimerModel() const { return bool(m_timerModel); }
    QString soloHistoryKey() const { return m_soloHistory->key(); }
    QWidget* chatWindow() const { return m_chatWindow; }
    QWidget* challengeSettingsWindow() const { return m_challengeSettingsWindow; }
    bool hasSceneClock() const { return bool(m_sceneClock); }

    std::function<void(const QString&)> dragTrace;

    // The notice of a store file that could not be written.
    static QString writeFailureText(const QString& fileName, const QString& reason);

    // The window sizes of the wave's panels.
    static constexpr QSize panelSize{540, 720};
    static constexpr QSize chatPanelSize{508, 688};

private:
    bool hasSwitch(const QString& name) const;
    std::optional<QString> argumentAfter(const QString& name) const;
    bool hasVariable(const char* name) const;
    bool reduceMotion() const;
    void trace(const QString& step) const;
    void buildMainMenu();
    void createSceneDirector();
    void createOpeningDirector();
    // The launch's last step before a scripted test: the opening, or the companion at once.
    void playOpeningOrEnter();
    void installMonitors();
    void createCompanion();
    void applyCompanionLevel();
    void screensChanged();
    void placeOnWave(FloatingPanel* panel, const QRectF& frame);
    void activate(FloatingPanel* panel);
    bool isOurDevaPanel(const QWindow* window) const;
    FloatingPanel* panelOf(const QWindow* window) const;
    bool notBuiltYet(const QString& what);
    // Hands the launch over to a test; a test missing here is not built yet.
    void runTest(const QString& name, const std::function<void(AppDelegate&)>& test);
    // Whether a damaged wins file was set aside beside the wins file.
    bool winsWereSetAside() const;
    bool handleShortcut(QKeyEvent* event);
    void tellWriteFailure(const QString& text);

    AppEnvironment m_env;
    QStringList m_args;
    QProcessEnvironment m_vars;
    ScreenSpace& m_screens;
    Clock& m_clock;
    Defaults& m_defaults;
    ReduceMotionSetting& m_motion;
    std::unique_ptr<WindowFader> m_fader;

    // In the order of construction.
    std::unique_ptr<BookController> m_book;
    std::unique_ptr<DevaBubbleController> m_devaBubble;
    std::unique_ptr<SceneDirector> m_director;
    std::unique_ptr<OpeningDirector> m_opening;
    std::unique_ptr<Clock::Timer> m_sceneClock; // nothing starts it
    QPointer<QWidget> m_chatWindow;
    FloatingPanel* m_hiddenDevaPanel = nullptr;
    FloatingPanel* m_whatsUpPanel = nullptr;
    KeyPanel* m_devaChatPanel = nullptr;
    ChildWindows* m_chatChildren = nullptr; // the backdrop rides with the framed chat
    std::unique_ptr<OceanSound> m_sound;
    std::unique_ptr<ChallengeStore> m_challengeStore;
    std::unique_ptr<EffortStore> m_effortStore;
    std::unique_ptr<FocusTimerModel> m_timerModel;
    std::unique_ptr<SoloHistory> m_soloHistory;
    std::unique_ptr<SoloTimerModel> m_solo;
    std::optional<SoloResult> m_lastSoloResult;
    FloatingPanel* m_soloPanel = nullptr;
    // Where the pointer and the clock stood when the current drag began.
    std::optional<QPointF> m_soloDragStart;
    QPointF m_soloDragOrigin;
    std::unique_ptr<DoneLog> m_doneLog;
    std::unique_ptr<MotivationLibrary> m_motivation;
    QPointer<QWidget> m_challengeSettingsWindow;
    std::function<void()> m_profileContinuation;
    KeyPanel* m_profilePanel = nullptr;
    QRectF m_waveRect;
    QRectF m_normalWaveRect;
    bool m_expandedByWriting = false;
    std::unique_ptr<WritingModel> m_writing;
    std::unique_ptr<WritingLog> m_writingLog;
    QPointer<TextLibraryView> m_textLibrary;
    std::unique_ptr<ReadingModel> m_reading;
    std::unique_ptr<ReadingLog> m_readingLog;
    // The last session's book as it was before the session touched it: the
    // title and the library's book of that title, if it had one.
    std::optional<std::pair<QString, std::optional<ReadingBook>>> m_readingBefore;
    std::unique_ptr<MeditationModel> m_meditation;
    std::unique_ptr<MeditationLog> m_meditationLog;
    std::unique_ptr<ReflectionModel> m_reflection;
    struct PanelDrag {
        QPointer<FloatingPanel> window;
        PanelDragTracker tracker;
    };
    std::optional<PanelDrag> m_panelDrag;
    std::unique_ptr<ChatModel> m_chat;
    std::unique_ptr<StatusItem> m_statusItem;
    std::unique_ptr<Clock::Timer> m_focusStep;
    bool m_alwaysOnTop = true;

    std::unique_ptr<QMenu> m_statusMenu;
    std::unique_ptr<QMenu> m_contextMenu;
    std::unique_ptr<QMenuBar> m_mainMenu;
    QList<QObject*> m_monitors;
    bool m_appHidden = false;
    std::optional<int> m_launchFailure;
    QList<QPointer<QWidget>> m_hiddenWindows;
    // A wave rule found no screen: the panels kept their place, and the
    // next screen change lays them out again.
    bool m_wavePlacementPending = false;
    // A failed write before the tray existed: told once it does.
    std::optional<QString> m_untoldFailure;
};
