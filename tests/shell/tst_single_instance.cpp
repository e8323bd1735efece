#include "TestSupport.h"
#include "shell/SingleInstance.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QProcess>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// The application, as a user starts it, offscreen.
struct Launch {
    QProcess process;
    explicit Launch(const QStringList& args = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVO_NO_OPENING"), QStringLiteral("1"));
        env.insert(QStringLiteral("ORVO_NO_POLL"), QStringLiteral("1"));
        // A sanitized build keeps freed memory in quarantine: the peak is to
        // show what the program holds, not what it has freed.
        if (env.contains(QStringLiteral("ASAN_OPTIONS")))
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                       env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":quarantine_size_mb=8"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(ORVO_BINARY_DIR "/bin/orvo"), args);
    }
    ~Launch() {
        if (process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process.processId()), SIGCONT);
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
        }
    }
    pid_t pid() const { return pid_t(process.processId()); }
};

// A raw connection to the socket, as any local program could open it.
int connectRaw(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(),
                std::min<size_t>(name.size(), sizeof address.sun_path - 1));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool waitUntilAnswering(const QString& path) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        if (SingleInstance(path).handOver(1000))
            return true;
        QTest::qWait(50);
    }
    return false;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void aSecondLaunchHandsOver() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("orvo.sock"));
        SingleInstance first(path);
        int reopens = 0;
        first.onReopen = [&reopens] { ++reopens; };
        QVERIFY(first.listen());
        // The second launch is another process; here a worker thread plays it.
        QFuture<bool> second = QtConcurrent::run([path] { return SingleInstance(path).handOver(5000); });
        QTRY_VERIFY(second.isFinished());
        QVERIFY(second.result());
        QCOMPARE(reopens, 1);
    }

    void nobodyListening() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("orvo.sock"));
        QVERIFY(!SingleInstance(path).handOver(200));
        // A socket left by a process that died does not stop a new first instance.
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance first(path);
        QVERIFY(first.listen());
    }

    void theLockDecides() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("orvo.sock"));
        SingleInstance first(path);
        QCOMPARE(first.claim(), SingleInstance::Role::First);
        // The owner lives but does not listen: the later launch gives up and
        // leaves whatever is at the socket's place.
        QFile placeholder(path);
        QVERIFY(placeholder.open(QIODevice::WriteOnly));
        placeholder.close();
        SingleInstance second(path);
        QCOMPARE(second.claim(300), SingleInstance::Role::Unanswered);
        QVERIFY(QFileInfo::exists(path));
        // Listening, the owner takes the request.
        QFile::remove(path);
        QVERIFY(first.listen());
        int reopens = 0;
        first.onReopen = [&reopens] { ++reopens; };
        QFuture<SingleInstance::Role> third =
            QtConcurrent::run([path] { return SingleInstance(path).claim(5000); });
        QTRY_VERIFY(third.isFinished());
        QCOMPARE(third.result(), SingleInstance::Role::HandedOver);
        QCOMPARE(reopens, 1);
        // Released, the next launch owns it.
        first.release();
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(second.claim(), SingleInstance::Role::First);
    }

    // A first instance killed outright leaves its lock and its socket: the
    // next launch finds the lock stale and becomes the first.
    void aLockOfADeadProcessIsStale() {
        const QString path = SingleInstance::socketPath();
        {
            Launch crashed;
            QVERIFY(crashed.process.waitForStarted());
            QVERIFY(waitUntilAnswering(path));
            crashed.process.kill();
            QVERIFY(crashed.process.waitForFinished());
        }
        QVERIFY(QFileInfo::exists(path + QStringLiteral(".lock")));
        Launch next;
        QVERIFY(next.process.waitForStarted());
        QVERIFY(waitUntilAnswering(path));
        QCOMPARE(next.process.state(), QProcess::Running);
    }

    // The first instance is stopped: a second launch says so and exits 1,
    // never taking the socket; continued, the first still answers.
    void aStoppedFirstInstanceKeepsItsSocket() {
        Launch first;
        QVERIFY(first.process.waitForStarted());
        const QString path = SingleInstance::socketPath();
        QVERIFY(waitUntilAnswering(path));
        ::kill(first.pid(), SIGSTOP);
        Launch second;
        QVERIFY(second.process.waitForFinished(15000));
        QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process.exitCode(), 1);
        QVERIFY2(QString::fromUtf8(second.process.readAllStandardError())
                     .contains(QStringLiteral("ORVO już działa, ale nie odpowiada.")),
                 "the second launch explains itself");
        QVERIFY(QFileInfo::exists(path));
        ::kill(first.pid(), SIGCONT);
        QVERIFY(waitUntilAnswering(path));
        Launch third;
        QVERIFY(third.process.waitForFinished(15000));
        QCOMPARE(third.process.exitCode(), 0);
        QCOMPARE(first.process.state(), QProcess::Running);
    }

    // Idle connections and a line without end cost the first instance little.
    void theSocketIsBounded() {
        rlimit files{};
        getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
        setrlimit(RLIMIT_NOFILE, &files);
        if (files.rlim_cur < 1100)
            QSKIP("too few file descriptors for this test");

        Launch first;
        QVERIFY(first.process.waitForStarted());
        const QString path = SingleInstance::socketPath();
        QVERIFY(waitUntilAnswering(path));
        QTest::qWait(500);
        const qint64 start = TestSupport::memoryKb(first.pid(), "VmRSS:");
        QVERIFY(start > 0);

        // A line without end: the first instance reads a short line at most.
        const int flood = connectRaw(path);
        QVERIFY(flood >= 0);
        qint64 sent = 0;
        std::thread writer([flood, &sent] {
            const QByteArray block(1 << 20, 'x');
            while (sent < 100ll * 1024 * 1024) {
                const ssize_t n = ::send(flood, block.constData(), size_t(block.size()), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
            }
        });
        writer.join();
        ::close(flood);
        QCOMPARE(first.process.state(), QProcess::Running);

        QList<int> idle;
        for (int i = 0; i < 1000; ++i) {
            const int fd = connectRaw(path);
            if (fd >= 0)
                idle << fd;
        }
        QTest::qWait(500);
        QCOMPARE(first.process.state(), QProcess::Running);
        const qint64 peak = TestSupport::memoryKb(first.pid(), "VmHWM:");
        qInfo("%d idle connections, %lld kB of the line taken, peak %lld kB above the start",
              int(idle.size()), sent >> 10, peak - start);
        QVERIFY2(peak - start < 100 * 1024, qPrintable(QString::number(peak - start)));
        for (int fd : idle)
            ::close(fd);
        // Once the idle ones have timed out, a real second launch is answered.
        QVERIFY(waitUntilAnswering(path));
        QCOMPARE(first.process.state(), QProcess::Running);
    }

    void theSocketFollowsTheDataFolder() {
        const QString mine = SingleInstance::socketPath();
        QVERIFY(mine.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
        qputenv("XDG_DATA_HOME", QByteArray("/elsewhere/data"));
        QVERIFY(SingleInstance::socketPath() != mine);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
