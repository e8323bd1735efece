#pragma once

#include "TestSupport.h"
#include "companion/BookController.h"
#include "companion/BookHitView.h"
#include "engine/OceanSound.h"
#include "kit/DoneLog.h"
#include "kit/WaveBlocks.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/FloatingPanel.h"
#include "platform/GlobalClickMonitor.h"
#include "platform/Paths.h"
#include "platform/ReduceMotion.h"
#include "platform/ScreenSpace.h"
#include "platform/SystemSound.h"
#include "scenes/OpeningDirector.h"
#include "scenes/SceneDirector.h"
#include "shell/AppDelegate.h"
#include "shell/StatusItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A status item that only keeps its menu and the notices it was asked to show.
class FakeStatusItem : public StatusItem {
public:
    void setMenu(QMenu* menu) override { m_menu = menu; }
    QMenu* menu() const override { return m_menu; }
    bool isShown() const override { return true; }
    void showMessage(const QString& text) override { messages << text; }

    QStringList messages;

private:
    QMenu* m_menu = nullptr;
};

// The application object on fake screens, a manual clock, a defaults file
// of its own and a fake tray; motion is reduced so the companion is placed
// at once.
struct AppFixture {
    static inline const QRectF screenFrame{0, 0, 1440, 900};
    static inline const QRectF visibleFrame{0, 0, 1440, 880}; // a panel along the top

    QTemporaryDir folder;
    ManualClock clock;
    ScreenSpace screens{{{screenFrame, visibleFrame}}};
    std::unique_ptr<Defaults> defaults;
    ReduceMotionSetting motion;
    FakeSystemSound glass;
    QStringList steps;
    int beeps = 0;
    std::unique_ptr<AppDelegate> app;

    explicit AppFixture(QStringList args = {}, bool reduce = true) {
        WaveWindow::shared().setExpanded(false);
        defaults = std::make_unique<Defaults>(folder.filePath(QStringLiteral("test.defaults")));
        motion.setDesktopReducesMotion(reduce);
        arguments = QStringList{QStringLiteral("orvo")} + args;
    }

    AppDelegate& make() {
        AppEnvironment env;
        env.arguments = arguments;
        QProcessEnvironment variables = this->variables;
        if (!opening)
            variables.insert(QStringLiteral("ORVO_NO_OPENING"), QStringLiteral("1"));
        env.variables = variables;
        env.screens = &screens;
        env.clock = &clock;
        env.defaults = defaults.get();
        env.motion = &motion;
        env.systemSound = &glass;
        if (!realTray)
            env.statusItem = [] { return std::make_unique<FakeStatusItem>(); };
        env.bubbleMonitor = [](std::function<void()>) { return nullptr; };
        env.trace = [this](const QString& step) { steps << step; };
        env.beep = [this] { ++beeps; };
        app = std::make_unique<AppDelegate>(env);
        return *app;
    }

    AppDelegate& launch() {
        make();
        app->applicationDidFinishLaunching();
        return *app;
    }

    ~AppFixture() {
        app.reset();
        WaveWindow::shared().setToggle(nullptr);
        WaveWindow::shared().setExpanded(false);
    }

    QRectF frame(const QWidget* w) const { return screens.frameOf(w); }

    static void writeWins(const QString& fixture) {
        const QString path = DoneLog::defaultURL();
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        if (!fixture.isEmpty())
            QVERIFY(QFile::copy(TestSupport::fixture(QStringLiteral("done-log/") + fixture), path));
    }

    // Puts a reading library fixture at the library's own place; none removes it.
    static void writeLibrary(const QString& fixture) {
        const QString path = Paths::join(Paths::appSupport(), QStringLiteral("reading.json"));
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        if (!fixture.isEmpty())
            QVERIFY(QFile::copy(TestSupport::fixture(QStringLiteral("reading/") + fixture), path));
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    QStringList arguments;
    // The environment the application reads; empty unless a test fills it.
    QProcessEnvironment variables;
    // Whether the launch plays the opening; off, the companion enters at once.
    bool opening = false;
    // The desktop's own tray icon in place of the fake (session tests).
    bool realTray = false;
};

// The view a panel hosts, when it is a View.
template <typename View> View* hostedView(FloatingPanel* panel) {
    auto* host = qobject_cast<FirstClickHostingView*>(panel->contentView());
    return host ? qobject_cast<View*>(host->rootView()) : nullptr;
}

// The screen the deva wave shows now, when it is a View.
template <typename View> View* waveScreen(const AppDelegate& app) {
    return hostedView<View>(app.profilePanel());
}
