#include "platform/ChildProcess.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// After the group was killed the child ends at once; this only bounds a
// process stuck in the kernel.
constexpr milliseconds reapWait{2000};
// Without a pidfd the child's end is looked for this often.
constexpr int exitPollMs = 20;
constexpr size_t chunk = 64 * 1024;

// The groups of every call in flight. A group is listed from its start until
// the call has killed it, always before its leader is reaped, so its number
// cannot have been given to another process while it is listed.
struct Registry {
    std::mutex mutex;
    std::condition_variable changed;
    std::set<pid_t> groups;
    bool closing = false;
};

Registry& registry() {
    // Never destroyed: the process ends through _exit while workers may still use it.
    static auto* r = new Registry;
    return *r;
}

class Fd {
public:
    Fd() = default;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return m_fd; }
    bool open() const { return m_fd >= 0; }
    void reset(int fd = -1) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

bool makePipe(Fd& read, Fd& write) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    read.reset(fds[0]);
    write.reset(fds[1]);
    return true;
}

void setNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// A write to a pipe whose reader has gone raises SIGPIPE, whose default
// would end the whole application; it is held back and taken here.
ssize_t writeQuietly(int fd, const char* data, size_t size) {
    sigset_t pipe;
    sigset_t old;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    const ssize_t n = ::write(fd, data, size);
    const int error = errno;
    if (n < 0 && error == EPIPE) {
        const timespec zero{0, 0};
        sigtimedwait(&pipe, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return n;
}

// A list of C strings that lives as long as the object.
class CStrings {
public:
    explicit CStrings(const QStringList& items) {
        for (const QString& s : items)
            m_bytes.push_back(QFile::encodeName(s));
        for (QByteArray& b : m_bytes)
            m_pointers.push_back(b.data());
        m_pointers.push_back(nullptr);
    }
    char* const* data() { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_bytes;
    std::vector<char*> m_pointers;
};

int remainingMs(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - SteadyClock::now()).count();
    return int(std::clamp<long long>(left, 0, 1 << 30));
}

// The child's end, seen without reaping it.
class ExitWatch {
public:
    explicit ExitWatch(pid_t pid)
        : m_pid(pid) {
        // Through syscall(): the C library's header lacks C linkage here.
        m_pidfd.reset(int(::syscall(SYS_pidfd_open, pid, 0)));
    }
    int fd() const { return m_pidfd.get(); }
    bool exited() {
        if (m_exited)
            return true;
        siginfo_t info{};
        m_exited = ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
        return m_exited;
    }
    // Waits at most until the deadline.
    bool waitUntil(SteadyClock::time_point deadline) {
        while (!exited()) {
            const int left = remainingMs(deadline);
            if (left <= 0)
                return false;
            if (m_pidfd.open()) {
                pollfd p{m_pidfd.get(), POLLIN, 0};
                ::poll(&p, 1, left);
            } else {
                ::poll(nullptr, 0, std::min(left, exitPollMs));
            }
        }
        return true;
    }

private:
    pid_t m_pid;
    Fd m_pidfd;
    bool m_exited = false;
};

// Reads what a pipe has now. Returns false at its end or on an error.
bool drain(Fd& fd, const std::function<void(const char*, size_t)>& take) {
    char buffer[chunk];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n > 0) {
            take(buffer, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        fd.reset();
        return false;
    }
}

// Cuts a leading partial UTF-8 sequence off a tail that was cut from a longer text.
void startOnCharacter(QByteArray& tail) {
    qsizetype skip = 0;
    while (skip < 3 && skip < tail.size() && (uchar(tail.at(skip)) & 0xC0) == 0x80)
        ++skip;
    tail.remove(0, skip);
}

void killGroup(pid_t group, int signal) {
    ::kill(-group, signal);
}

void unregister(pid_t group) {
    Registry& r = registry();
    {
        const std::lock_guard lock(r.mutex);
        r.groups.erase(group);
    }
    r.changed.notify_all();
}

} // namespace

ChildResult runChild(const ChildSpec& job) {
    ChildResult result;
    const SteadyClock::time_point deadline = SteadyClock::now() + job.limit;

    Fd inRead, inWrite, outRead, outWrite, errRead, errWrite;
    if (!makePipe(inRead, inWrite) || !makePipe(outRead, outWrite) || !makePipe(errRead, errWrite)) {
        result.startError = QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }

    CStrings argv(QStringList{job.program} + job.arguments);
    CStrings envp(job.environment.toStringList());
    const QByteArray folder = QFile::encodeName(job.workingDirectory);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inRead.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errWrite.get(), STDERR_FILENO);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    // Descriptors another thread opened without close-on-exec stay ours.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    int spawnError = 0;
    {
        // Started and listed in one step, so that ending every child as the
        // process ends misses none.
        Registry& r = registry();
        const std::lock_guard lock(r.mutex);
        if (r.closing) {
            spawnError = ECANCELED;
        } else {
            spawnError = posix_spawn(&pid, argv.data()[0], &actions, &attributes, argv.data(), envp.data());
            if (spawnError == 0)
                r.groups.insert(pid);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawnError != 0) {
        result.end = ChildResult::End::NotStarted;
        result.startError = QString::fromLocal8Bit(std::strerror(spawnError));
        return result;
    }

    inRead.reset();
    outWrite.reset();
    errWrite.reset();
    setNonBlocking(inWrite.get());
    setNonBlocking(outRead.get());
    setNonBlocking(errRead.get());
    if (job.input.isEmpty())
        inWrite.reset();

    ExitWatch watch(pid);
    QByteArray out;
    QByteArray err;
    bool errCut = false;
    bool overflow = false;
    qsizetype written = 0;

    const auto takeOut = [&](const char* data, size_t size) {
        const qsizetype room = job.outputLimit - out.size();
        out.append(data, std::min<qsizetype>(room, qsizetype(size)));
        if (qsizetype(size) > room)
            overflow = true;
    };
    const auto takeErr = [&](const char* data, size_t size) {
        err.append(data, qsizetype(size));
        // Trimmed in steps, so that a long stream costs little copying.
        if (err.size() > 2 * job.errorTail) {
            err.remove(0, err.size() - job.errorTail);
            errCut = true;
        }
    };

    bool ended = false;
    bool timedOut = false;
    while (!ended && !overflow) {
        const int left = remainingMs(deadline);
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd fds[4];
        nfds_t n = 0;
        int outAt = -1, errAt = -1, inAt = -1, exitAt = -1;
        if (outRead.open()) {
            outAt = int(n);
            fds[n++] = {outRead.get(), POLLIN, 0};
        }
        if (errRead.open()) {
            errAt = int(n);
            fds[n++] = {errRead.get(), POLLIN, 0};
        }
        if (inWrite.open()) {
            inAt = int(n);
            fds[n++] = {inWrite.get(), POLLOUT, 0};
        }
        if (watch.fd() >= 0) {
            exitAt = int(n);
            fds[n++] = {watch.fd(), POLLIN, 0};
        }
        const int wait = watch.fd() >= 0 ? left : std::min(left, exitPollMs);
        if (::poll(fds, n, wait) < 0 && errno != EINTR)
            break;
        if (outAt >= 0 && fds[outAt].revents)
            drain(outRead, takeOut);
        if (errAt >= 0 && fds[errAt].revents)
            drain(errRead, takeErr);
        if (inAt >= 0 && fds[inAt].revents) {
            const ssize_t put = writeQuietly(inWrite.get(), job.input.constData() + written,
                                             size_t(job.input.size() - written));
            if (put > 0)
                written += put;
            if ((put < 0 && errno != EAGAIN && errno != EINTR) || written >= job.input.size())
                inWrite.reset();
        }
        ended = (exitAt >= 0 && fds[exitAt].revents) || watch.exited();
    }

    if (ended && watch.exited()) {
        // The answer is complete; whatever the child left running goes with it.
        killGroup(pid, SIGKILL);
        if (outRead.open())
            drain(outRead, takeOut);
        if (errRead.open())
            drain(errRead, takeErr);
    } else {
        // A limit ran out: closing the pipes also stops a child that writes.
        outRead.reset();
        errRead.reset();
        inWrite.reset();
        killGroup(pid, SIGTERM);
        watch.waitUntil(SteadyClock::now() + job.grace);
        // Also when the child itself has gone: a grandchild may still run.
        killGroup(pid, SIGKILL);
        watch.waitUntil(SteadyClock::now() + reapWait);
    }

    const bool gone = watch.exited();
    unregister(pid);
    int status = 0;
    const bool reaped = gone && ::waitpid(pid, &status, 0) == pid;

    if (timedOut || !reaped) {
        result.end = ChildResult::End::TimedOut;
        return result;
    }
    if (errCut || err.size() > job.errorTail) {
        err.remove(0, std::max<qsizetype>(0, err.size() - job.errorTail));
        startOnCharacter(err);
    }
    result.standardOutput = std::move(out);
    result.standardError = std::move(err);
    if (WIFSIGNALED(status)) {
        result.exitCode = WTERMSIG(status);
        result.end = ChildResult::End::Crashed;
    } else {
        result.exitCode = WEXITSTATUS(status);
        result.end = ChildResult::End::Exited;
    }
    if (overflow)
        result.end = ChildResult::End::TooMuchOutput;
    return result;
}

void endAllChildren(milliseconds grace) {
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    r.closing = true;
    if (r.groups.empty())
        return;
    for (pid_t group : r.groups)
        killGroup(group, SIGTERM);
    r.changed.wait_for(lock, grace, [&r] { return r.groups.empty(); });
    for (pid_t group : r.groups)
        killGroup(group, SIGKILL);
    r.changed.wait_for(lock, reapWait, [&r] { return r.groups.empty(); });
}
