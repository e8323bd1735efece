#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

// The real desktop of a headless session, through the X tools a user's
// desktop has: windows, their stacking, pictures and real input.
namespace Desktop {

// Output of a program run with arguments (never through a shell).
QString run(const QString& program, const QStringList& args);
void xdotool(const QStringList& args);

// "openbox" or "mutter", as scripts/headless-session.sh started it.
QString name();

// Visible windows whose title matches name; with a process id, only that
// process's own (other tests may run the program beside this one).
QStringList windowsNamed(const QString& name, qint64 pid = 0);
// Absolute position and size of a window, as the X server reports them.
QRect geometry(const QString& id);
// Every mapped top-level client window of this program with the given size,
// of one process only when its id is given.
QStringList mappedWindowsOfSize(QSize size, qint64 pid = 0);

// Client windows bottom to top, as the window manager reports them.
QStringList clientStacking();
// The children of the root window bottom to top (frames or clients), from
// `xwininfo -root -children`, and the one of them that holds a window.
QStringList rootChildren();
QString topLevelOf(const QString& window);
// Whether a stands above b in the root window's stacking order.
bool isAbove(const QString& a, const QString& b);
// The child of the root window that a press at the pointer reaches now: the
// X server finds it through every input shape, as for a real press.
QString topLevelUnderPointer();

// Asks the window manager to close a window, as its close button does
// (_NET_CLOSE_WINDOW; under XWayland the compositor sees no faked keys).
void closeWindow(const QString& id);

// One window's own picture.
QImage windowPicture(const QString& id);
// The desktop as it shows. Under XWayland the root window holds nothing, so
// the picture is laid from every client's own picture in stacking order.
QImage screenshot();
// Keeps a picture in ORVO_RENDER_DIR (else the temporary folder) under name.
QString keep(const QImage& image, const QString& name);

// A real left click at a point of the desktop, repeated as a double or
// triple click when asked.
void clickAt(const QPoint& at, int times = 1);
// Keeps the desktop as it shows now under name.
void keepScreenshot(const QString& name);
// How many windows of the size are mapped, of one process when its id is given.
int mappedCount(QSize size, qint64 pid = 0);
// The companion's window once it stands at its default spot, 40 points from
// the bottom right corner of the visible frame; empty when it never does.
QString companionAt(const QPoint& home, qint64 pid);
// The companion's default spot on the primary screen: its top left corner,
// 40 points from the bottom right corner of the visible frame.
QPoint companionHome();

// The session's environment with each of on set to "1".
QProcessEnvironment environmentWith(const QStringList& on);
// Starts the built program in that environment; true once it runs.
bool startOrvo(QProcess& orvo, const QStringList& on);
// Kills a program that still runs when the test leaves the scope.
// Asks a running program to quit and kills it when it has not after 10 s.
void stop(QProcess& process);

struct KillOnLeave {
    QProcess& process;
    ~KillOnLeave();
};

// Moves the pointer with the button held, in steps, then lets go.
void drag(QPoint from, QPoint to, int steps = 10);

} // namespace Desktop
