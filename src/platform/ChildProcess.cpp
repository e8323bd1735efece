#include "platform/ChildProcess.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// After the group was killed the child ends at once; this only bounds a
// process stuck in the kernel.
constexpr int reapWaitMs = 2000;

int remainingMs(const QDeadlineTimer& deadline) {
    return int(std::max<qint64>(deadline.remainingTime(), 0));
}

void stopGroup(QProcess& process, qint64 group, std::chrono::milliseconds grace) {
    if (group > 0)
        ::kill(pid_t(-group), SIGTERM);
    process.waitForFinished(int(grace.count()));
    // Also when the child itself has gone: a grandchild may still hold the pipes.
    if (group > 0)
        ::kill(pid_t(-group), SIGKILL);
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(reapWaitMs);
}

} // namespace

ChildResult runChild(const ChildSpec& job) {
    ChildResult result;
    QDeadlineTimer deadline(job.limit);

    QProcess process;
    process.setProgram(job.program);
    process.setArguments(job.arguments);
    process.setWorkingDirectory(job.workingDirectory);
    process.setProcessEnvironment(job.environment);
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(QIODevice::ReadWrite);

    // Starting does not wait on the child, so it gets a moment even when the
    // limit is tiny; the limit still decides below.
    if (!process.waitForStarted(std::max(remainingMs(deadline), 1000))) {
        if (process.error() == QProcess::FailedToStart) {
            result.end = ChildResult::End::NotStarted;
            result.startError = process.errorString();
            return result;
        }
        stopGroup(process, process.processId(), job.grace);
        result.end = ChildResult::End::TimedOut;
        return result;
    }
    const qint64 group = process.processId();

    process.write(job.input);
    process.closeWriteChannel();

    bool timedOut = false;
    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            timedOut = true;
            break;
        }
        process.waitForFinished(std::max(remainingMs(deadline), 1));
    }

    if (timedOut) {
        stopGroup(process, group, job.grace);
        result.end = ChildResult::End::TimedOut;
        return result;
    }

    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    result.exitCode = process.exitCode();
    result.end =
        process.exitStatus() == QProcess::CrashExit ? ChildResult::End::Crashed : ChildResult::End::Exited;
    return result;
}
