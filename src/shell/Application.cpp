/*
 * Runs the program from the choice of a display to the exit status. It checks that a screen can be
 * reached, creates the QApplication, claims the single instance unless this is a test
 * configuration, and then runs the AppDelegate inside the event loop. Signals are turned into an
 * ordinary quit, so they take the same way out. After the loop the delegate is destroyed first,
 * and then the defaults and any pending store writes are flushed.
 */
#include "shell/Application.h"

#include "platform/QuickExit.h"

#include "companion/BookController.h"
#include "companion/MascotLiveView.h"
#include "platform/Defaults.h"
#include "platform/DisplayConnection.h"
#include "platform/StoreFile.h"
#include "shell/AppDelegate.h"
#include "shell/SingleInstance.h"

#include <QApplication>
#include <QDateTime>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler writes to the second end and the event loop reads from the first. Both are -1 until
// quitOnSignals() has made the pair.
int g_signalPipe[2] = {-1, -1};

// Only writes one byte: write() may be called from a signal handler, whereas Qt's functions may
// not.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

// SIGTERM, SIGINT and SIGHUP end the event loop like the quit item, so the
// user defaults are written out and no engine child is left behind.
void quitOnSignals(QObject* owner) {
    // Without the pair no handlers are installed, and the signals keep the behaviour they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char c;
        [[maybe_unused]] const auto n = ::read(g_signalPipe[0], &c, 1);
        QCoreApplication::quit();
    });
    // The handlers come last, when both ends exist. A signal that arrives before the loop runs
    // leaves its byte waiting in the socket.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

// ORVO_TRACE_FIRST_FRAME: one line with the wall time of the companion's
// first paint, for the start-up benchmark.
class FirstFrameTrace : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && qobject_cast<MascotLiveView*>(watched)) {
            std::printf("orvo: first frame %lld\n",
                        static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stdout);
            // The filter sits on the application and sees the events of its widgets, so it leaves
            // after the first match, which also keeps the output to one line.
            qApp->removeEventFilter(this);
        }
        return false;
    }
};

enum class ScreenState { Ready, Missing, Refused };

// Must run before the QApplication is made, since Qt reads QT_QPA_PLATFORM at that point. With
// only WAYLAND_DISPLAY set, it selects xcb and then reports Missing, because XWayland is reached
// through DISPLAY.
ScreenState choosePlatform() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        // Windows that place themselves need X11; on Wayland that is XWayland.
        if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
            qputenv("QT_QPA_PLATFORM", "xcb");
        else if (!qEnvironmentVariableIsSet("DISPLAY"))
            return ScreenState::Missing;
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Another platform, such as offscreen, needs no X server and passes without the checks below.
    if (!platform.isEmpty() && platform != "xcb")
        return ScreenState::Ready;
    if (!qEnvironmentVariableIsSet("DISPLAY"))
        return ScreenState::Missing;
    // Tried beforehand because Qt ends the process itself when its xcb platform can't connect,
    // which would leave no chance for a message of our own.
    return x11DisplayAccepts() ? ScreenState::Ready : ScreenState::Refused;
}

} // namespace

const QStringList& testConfigurationSwitches() {
    static const QStringList switches{
        QStringLiteral("--opening-selftest"), QStringLiteral("--gui-selftest"),
        QStringLiteral("--drag-selftest"),    QStringLiteral("--mic-probe"),
        QStringLiteral("--mic-probe-solo"),   QStringLiteral("--expand-selftest")};
    return switches;
}

int runApplication(int argc, char** argv, bool testConfiguration,
                   const std::function<void(AppDelegate&)>& afterLaunch, const LaunchTests& tests) {
    switch (choosePlatform()) {
    case ScreenState::Ready:
        break;
    case ScreenState::Missing:
        std::fputs("orvo: nie znaleziono ekranu — ustaw zmienną DISPLAY albo QT_QPA_PLATFORM.\n", stderr);
        return 1;
    case ScreenState::Refused:
        std::fprintf(
            stderr,
            "orvo: ekran %s nie przyjął połączenia — sprawdź zmienne DISPLAY i XAUTHORITY albo ustaw "
            "QT_QPA_PLATFORM.\n",
            qgetenv("DISPLAY").constData());
        return 1;
    }
    QApplication app(argc, argv);
    // Panels are hidden and shown all the time, so closing the last window must not end the
    // program.
    app.setQuitOnLastWindowClosed(false);

    SingleInstance instance;
    if (!testConfiguration) {
        switch (instance.claim()) {
        case SingleInstance::Role::HandedOver:
            return 0;
        case SingleInstance::Role::Unanswered:
            // Two instances would write the same stores over each other.
            std::fputs("orvo: ORVO już działa, ale nie odpowiada. Zakończ poprzednie uruchomienie albo "
                       "poczekaj i spróbuj ponownie.\n",
                       stderr);
            return 1;
        case SingleInstance::Role::First:
            instance.listen();
            break;
        }
    }
    quitOnSignals(&app);

    FirstFrameTrace firstFrame;
    if (qEnvironmentVariableIsSet("ORVO_TRACE_FIRST_FRAME"))
        app.installEventFilter(&firstFrame);

    int status = 0;
    {
        // The inner block destroys the delegate before the final sync, so settings written during
        // its destruction are still included.
        AppEnvironment environment;
        environment.tests = tests;
        AppDelegate delegate(std::move(environment));
        if (!testConfiguration)
            instance.onReopen = [&delegate] { delegate.applicationShouldHandleReopen(); };
        // Runs once the event loop has started. A quit() called during launch would have no effect
        // before exec().
        QTimer::singleShot(0, &delegate, [&delegate, &afterLaunch] {
            delegate.applicationDidFinishLaunching();
            if (afterLaunch)
                afterLaunch(delegate);
        });
        status = app.exec();
        status = delegate.launchFailure().value_or(status);
        // The callback refers to the delegate, which is about to be destroyed, while the instance
        // lives on.
        instance.onReopen = nullptr;
    }
    Defaults::standard().sync();
    // What a failed write kept in memory gets its last chance.
    StoreWrites::retryPending();
    quickExit(status);
}
