/*
 * Drives and inspects a running X session by starting command-line tools and parsing their text;
 * Xlib serves the close request alone. Window ids travel between the functions as decimal strings,
 * the form xdotool prints, so hexadecimal ids from xwininfo and xprop are converted before they
 * are compared. Stacking questions climb from a window to the child of the root that holds it and
 * compare places there. No window state is cached, so two calls in a row may see different
 * desktops. The process helpers start the built program and end it, first politely or straight by
 * force.
 */
#include "Desktop.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <X11/Xlib.h>

namespace Desktop {

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // Waits at most 10 s and returns whatever standard output has arrived. A tool that cannot
    // start gives an empty string, which geometry() reads as zeros.
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

void xdotool(const QStringList& args) {
    QProcess::execute(QStringLiteral("xdotool"), args);
}

QString name() {
    const QString desktop = qEnvironmentVariable("ORVO_DESKTOP");
    return desktop.isEmpty() ? QStringLiteral("openbox") : desktop;
}

namespace {

QStringList windowsOf(qint64 pid) {
    return run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--pid", QString::number(pid)})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

QStringList windowsNamed(const QString& name, qint64 pid) {
    QStringList found = run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", name})
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (pid > 0) {
        // xdotool joins several search conditions with "or" by default, so title and process are
        // searched apart and the results intersected.
        const QStringList own = windowsOf(pid);
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [&own](const QString& id) { return !own.contains(id); }),
                    found.end());
    }
    return found;
}

QRect geometry(const QString& id) {
    const QString info = run(QStringLiteral("xwininfo"),
                             id == QStringLiteral("root") ? QStringList{"-root"} : QStringList{"-id", id});
    // Labels match case-sensitively, so "Width" passes over the "Border width" line. A label that
    // is not found captures nothing and reads as 0, so a vanished window gives an empty rectangle.
    auto number = [&info](const char* label) {
        const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                 number("Height"));
}

QStringList mappedWindowsOfSize(QSize size, qint64 pid) {
    const QStringList own = pid > 0 ? windowsOf(pid) : QStringList();
    const QString tree = run(QStringLiteral("xwininfo"), {"-root", "-tree"});
    // The trailing plus ends the height: "182x238+" does not match a window of 182x2380.
    const QString needle = QStringLiteral("%1x%2+").arg(size.width()).arg(size.height());
    QStringList found;
    for (const QString& line : tree.split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("\"orvo\"")) && line.contains(needle)) {
            const QString id = line.trimmed().section(QLatin1Char(' '), 0, 0);
            // xwininfo prints ids such as 0x1a00007; as 27262983 the id can be looked up among
            // those from xdotool.
            const QString number = QString::number(id.toULongLong(nullptr, 16));
            if ((pid <= 0 || own.contains(number)) &&
                run(QStringLiteral("xwininfo"), {"-id", id}).contains(QStringLiteral("IsViewable")))
                found << number;
        }
    return found;
}

namespace {

QString decimal(const QString& hex) {
    return QString::number(hex.trimmed().toULongLong(nullptr, 16));
}

} // namespace

QStringList clientStacking() {
    const QString out = run(QStringLiteral("xprop"), {"-root", "_NET_CLIENT_LIST_STACKING"});
    QStringList ids;
    // The ids follow a '#' in xprop's line. When the property is not set there is no '#', and the
    // list stays empty.
    for (const QString& hex : out.section(QLatin1Char('#'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << decimal(hex);
    return ids;
}

QStringList rootChildren() {
    const QString out = run(QStringLiteral("xwininfo"), {"-root", "-children"});
    QStringList ids;
    // Child lines begin with the id itself; the heading lines for the root and parent windows
    // begin with words and do not match.
    static const QRegularExpression line(QStringLiteral("^\\s+(0x[0-9a-f]+) "));
    for (const QString& l : out.split(QLatin1Char('\n')))
        if (const auto m = line.match(l); m.hasMatch())
            ids << decimal(m.captured(1));
    // xwininfo lists the children top first.
    std::reverse(ids.begin(), ids.end());
    return ids;
}

QString topLevelOf(const QString& window) {
    const QString root = decimal(run(QStringLiteral("xwininfo"), {"-root"})
                                     .section(QStringLiteral("id: "), 1)
                                     .section(QLatin1Char(' '), 0, 0));
    QString current = window;
    // A window manager may put a client inside a frame, so the climb goes on until the parent is
    // the root. A parent of "0" means none could be read, as when the window is gone, and the last
    // id reached is returned. Eight levels bound the loop.
    for (int depth = 0; depth < 8; ++depth) {
        const QString info = run(QStringLiteral("xwininfo"), {"-tree", "-id", current});
        static const QRegularExpression parent(QStringLiteral("Parent window id: (0x[0-9a-f]+)"));
        const QString up = decimal(parent.match(info).captured(1));
        if (up == root || up == QStringLiteral("0"))
            return current;
        current = up;
    }
    return current;
}

bool isAbove(const QString& a, const QString& b) {
    const QStringList order = rootChildren();
    // indexOf gives -1 for a window missing from the list, so it ranks below any window that is
    // present.
    return order.indexOf(topLevelOf(a)) > order.indexOf(topLevelOf(b));
}

QString topLevelUnderPointer() {
    static const QRegularExpression window(QStringLiteral("WINDOW=(\\d+)"));
    const QString id =
        window.match(run(QStringLiteral("xdotool"), {"getmouselocation", "--shell"})).captured(1);
    return id.isEmpty() ? QString() : topLevelOf(id);
}

void closeWindow(const QString& id) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    // The event names the window to close but is sent to the root, where the window manager
    // receives it through the substructure masks.
    event.xclient.window = Window(id.toULongLong());
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2; // a pager or a tool acting for the user
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(display);
    XCloseDisplay(display);
}

QImage windowPicture(const QString& id) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("w.png"));
    QProcess::execute(QStringLiteral("import"), {"-window", id, file});
    // The picture is decoded before dir leaves the scope and deletes the file. A failed import
    // gives a null image.
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

QImage screenshot() {
    if (name() != QStringLiteral("mutter")) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("root.png"));
        QProcess::execute(QStringLiteral("import"), {"-window", "root", file});
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }
    const QRect screen = geometry(QStringLiteral("root"));
    QImage picture(screen.size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter p(&picture);
    for (const QString& id : clientStacking()) {
        if (!run(QStringLiteral("xwininfo"), {"-id", id}).contains(QStringLiteral("IsViewable")))
            continue;
        // A translucent window's clear pixels come out black: keep what lies below them.
        QImage own = windowPicture(id).convertToFormat(QImage::Format_ARGB32);
        // The conversion from RGB32 made each pixel opaque, so black is 0xFF000000 here. Setting
        // it to 0 makes it fully clear, and drawImage leaves the picture below it untouched.
        for (int y = 0; y < own.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(own.scanLine(y));
            for (int x = 0; x < own.width(); ++x)
                if ((line[x] & 0xFFFFFF) == 0)
                    line[x] = 0;
        }
        p.drawImage(geometry(id).topLeft(), own);
    }
    return picture;
}

QString keep(const QImage& image, const QString& name) {
    QString dir = qEnvironmentVariable("ORVO_RENDER_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(file);
    return file;
}

void drag(QPoint from, QPoint to, int steps) {
    xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
    for (int step = 1; step <= steps; ++step) {
        // Each point is computed from the start, so rounding does not add up: from x 100 to 200 in
        // 10 steps, step 3 is at 130 and step 10 lands exactly on 200.
        const QPoint at = from + (to - from) * step / steps;
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
        QThread::msleep(30);
    }
    xdotool({"mouseup", "1"});
}

void clickAt(const QPoint& at, int times) {
    QStringList args{"mousemove", QString::number(at.x()), QString::number(at.y()), "click"};
    // The options have to stand between "click" and the button number, which is why the button is
    // appended last.
    if (times > 1)
        args << "--repeat" << QString::number(times) << "--delay"
             << "80";
    xdotool(args << "1");
}

void keepScreenshot(const QString& name) {
    keep(screenshot(), name);
}

int mappedCount(QSize size, qint64 pid) {
    return int(mappedWindowsOfSize(size, pid).size());
}

QPoint companionHome() {
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. A free area of
    // 1920x1080 at the origin gives 1698, 802. The size 182x238 must agree with the one
    // companionAt() compares.
    return {visible.right() + 1 - 182 - 40, visible.bottom() + 1 - 40 - 238};
}

QString companionAt(const QPoint& home, qint64 pid) {
    QString book;
    const bool there = QTest::qWaitFor(
        [&] {
            // The lookup starts over at each poll, because the window may appear or reach its
            // place late. Only a single match at the exact rectangle ends the wait early.
            const QStringList found = windowsNamed(QStringLiteral("Książeczka ORVO"), pid);
            book = found.size() == 1 ? found.first() : QString();
            return !book.isEmpty() && geometry(book) == QRect(home, QSize(182, 238));
        },
        25000);
    return there ? book : QString();
}

QProcessEnvironment environmentWith(const QStringList& on) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : on)
        env.insert(name, QStringLiteral("1"));
    return env;
}

bool startOrvo(QProcess& orvo, const QStringList& on) {
    // The environment has to be set before start(), since a running process keeps the one it was
    // given. A true result says the process began, not that its window shows.
    orvo.setProcessEnvironment(environmentWith(on));
    orvo.start(QStringLiteral(ORVO_BINARY_DIR "/bin/orvo"), {});
    return orvo.waitForStarted();
}

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000))
        process.kill();
}

KillOnLeave::~KillOnLeave() {
    if (process.state() != QProcess::NotRunning) {
        // process is a reference, so the QProcess must outlive this guard: declare it first. The
        // wait keeps the scope from ending while the program still runs.
        process.kill();
        process.waitForFinished();
    }
}

} // namespace Desktop
