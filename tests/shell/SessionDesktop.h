#pragma once

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <optional>

// What the session tests ask of the X desktop: windows found by name or
// size, real pointer clicks through xdotool, and pictures of the screen.
namespace SessionDesktop {

inline QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QStringList windowsNamed(const QString& name) {
    return run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", name})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Absolute position and size of a window, as the X server reports them.
inline QRect geometry(const QString& id) {
    const QString info = run(QStringLiteral("xwininfo"), {"-id", id});
    auto number = [&info](const char* label) {
        const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                 number("Height"));
}

// The mapped top-level client windows of orvo of the given size.
inline QStringList mappedWindowIds(QSize size) {
    const QString tree = run(QStringLiteral("xwininfo"), {"-root", "-tree"});
    const QString needle = QStringLiteral("%1x%2+0+0").arg(size.width()).arg(size.height());
    QStringList ids;
    for (const QString& line : tree.split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("\"orvo\"")) && line.contains(needle)) {
            const QString id = line.trimmed().section(QLatin1Char(' '), 0, 0);
            if (run(QStringLiteral("xwininfo"), {"-id", id}).contains(QStringLiteral("IsViewable")))
                ids << id;
        }
    return ids;
}

inline int mappedWindowsOfSize(QSize size) {
    return int(mappedWindowIds(size).size());
}

// The window manager unmaps a window for a moment while it frames it, so a
// count may be right and then briefly wrong: one sighting is enough.
inline bool seenOnce(const std::function<bool()>& check, int ms) {
    return QTest::qWaitFor(check, ms);
}

inline void xdotool(const QStringList& args) {
    QProcess::execute(QStringLiteral("xdotool"), args);
}

inline void click(const QPoint& at, int times = 1) {
    QStringList args{"mousemove", QString::number(at.x()), QString::number(at.y()), "click"};
    if (times > 1)
        args << "--repeat" << QString::number(times) << "--delay"
             << "80";
    args << "1";
    xdotool(args);
}

inline void shot(const QString& name) {
    QString dir = qEnvironmentVariable("ORVO_RENDER_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    QProcess::execute(QStringLiteral("import"), {"-window", "root", dir + QLatin1Char('/') + name + ".png"});
}

// The whole screen as it looks now.
inline QImage screen() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.png"));
    QProcess::execute(QStringLiteral("import"), {"-window", "root", path});
    return QImage(path);
}

// The real orvo, started without its opening; killed if a test leaves early.
class Orvo {
public:
    explicit Orvo(const QStringList& variables = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVO_NO_OPENING"), QStringLiteral("1"));
        for (const QString& v : variables)
            env.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(ORVO_BINARY_DIR "/bin/orvo"), {});
    }
    ~Orvo() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

// The companion's default spot: 40 points from the bottom right corner of the
// visible frame.
inline QPoint companionHome() {
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    return QPoint(visible.right() + 1 - 182 - 40, visible.bottom() + 1 - 40 - 238);
}

// The companion's window once it stands at its spot; empty when it never does.
inline QString companionAtHome(int ms = 25000) {
    QString book;
    const bool atHome = QTest::qWaitFor(
        [&book] {
            const QStringList found = windowsNamed(QStringLiteral("Książeczka ORVO"));
            book = found.size() == 1 ? found.first() : QString();
            return !book.isEmpty() && geometry(book) == QRect(companionHome(), QSize(182, 238));
        },
        ms);
    return atHome ? book : QString();
}

} // namespace SessionDesktop
