/*
 * Reads the desktop's animation setting once through gsettings, then keeps a second gsettings
 * process running whose output lines report changes. Both feed m_reduce, and a change seen by the
 * monitor also emits changed(). Only the instance behind system() starts these processes, and its
 * first call can block for up to about two seconds on the first read. Without gsettings or the
 * schema, nothing is watched.
 */
#include "platform/ReduceMotion.h"

#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {

const char* const kSchema = "org.gnome.desktop.interface";
const char* const kKey = "enable-animations";

// "false" (animations off) means the desktop wants less motion; anything
// unreadable leaves motion on.
bool reducesFromAnswer(const QByteArray& answer) {
    // Both "false\n" from get and "enable-animations: false\n" from monitor end in false once
    // trimmed, so one test serves both.
    return answer.trimmed().endsWith("false");
}

} // namespace

ReduceMotionSetting::ReduceMotionSetting(QObject* parent)
    : QObject(parent) {}

ReduceMotionSetting::ReduceMotionSetting(SystemTag) {
    watchDesktop();
}

ReduceMotionSetting::~ReduceMotionSetting() {
    if (m_monitor) {
        m_monitor->kill();
        m_monitor->waitForFinished(500);
    }
}

ReduceMotionSetting& ReduceMotionSetting::system() {
    // Never deleted, so the destructor does not run for it at exit; on Linux the death signal set
    // in watchDesktop() ends the monitor.
    static ReduceMotionSetting* setting = new ReduceMotionSetting(SystemTag{});
    return *setting;
}

bool ReduceMotionSetting::forced() {
    return qEnvironmentVariableIsSet("ORVO_FORCE_REDUCE_MOTION");
}

void ReduceMotionSetting::setDesktopReducesMotion(bool reduce) {
    if (m_reduce == reduce)
        return;
    m_reduce = reduce;
    emit changed();
}

void ReduceMotionSetting::watchDesktop() {
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return;
    QProcess get;
    get.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    get.start(gsettings, {QStringLiteral("get"), kSchema, kKey});
    get.closeWriteChannel();
    if (!get.waitForFinished(1500)) {
        get.kill();
        get.waitForFinished(500);
        return;
    }
    if (get.exitStatus() != QProcess::NormalExit || get.exitCode() != 0)
        return; // no such schema: nothing to watch
    // Set without changed(): the object is still being constructed, so nobody can be connected
    // yet.
    m_reduce = reducesFromAnswer(get.readAllStandardOutput());

    m_monitor = std::make_unique<QProcess>();
    m_monitor->setProcessEnvironment(QProcessEnvironment::systemEnvironment());
#ifdef Q_OS_LINUX
    // The watcher must not outlive us.
    m_monitor->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    m_monitor->setStandardInputFile(QProcess::nullDevice());
    m_monitor->setStandardErrorFile(QProcess::nullDevice());
    connect(m_monitor.get(), &QProcess::readyReadStandardOutput, this, [this] {
        // One signal may bring several lines or part of one; a partial line stays buffered until
        // its end arrives.
        while (m_monitor->canReadLine()) {
            const QByteArray line = m_monitor->readLine();
            if (line.startsWith(kKey))
                setDesktopReducesMotion(reducesFromAnswer(line));
        }
    });
    m_monitor->start(gsettings, {QStringLiteral("monitor"), kSchema, kKey});
}
