/*
 * Starts the built program against an X display that cannot be used and checks its exit code and
 * message. A free display number is picked first; in one row nothing listens on it, in the other a
 * thread of this process accepts clients and answers with a refusal. The child's environment is
 * then pointed at that number, and both rows must end the same way.
 */
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QtTest>
#include <atomic>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// A display number nobody serves on this machine.
int freeDisplay() {
    // Linux lists bound Unix sockets here, abstract ones included, which have no file for
    // QFile::exists to find.
    QFile table(QStringLiteral("/proc/net/unix"));
    const QByteArray sockets = table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
    for (int n = 47000; n < 48000; ++n) {
        const QByteArray name = "/tmp/.X11-unix/X" + QByteArray::number(n);
        if (!QFile::exists(QString::fromLatin1(name)) && !sockets.contains(name + '\n'))
            return n;
    }
    return -1;
}

// An X server that turns every client away, as one does that wants an
// authorization the client lacks.
class RefusingServer {
public:
    explicit RefusingServer(int display) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The abstract name, which Xlib tries first.
        const QByteArray name = "/tmp/.X11-unix/X" + QByteArray::number(display);
        // Byte 0 of sun_path stays zero, which marks an abstract name on Linux.
        std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
        // The length stops at the end of the name, because each byte counted is part of an
        // abstract name: for display 47000 it is 2 + 1 + 21 = 24.
        const socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(m_fd, 4) != 0)
            return;
        m_ready = true;
        m_thread = std::thread([this] {
            for (;;) {
                const int client = ::accept(m_fd, nullptr, nullptr);
                // The destructor's shutdown makes a blocked accept fail, which ends the loop and
                // lets the join return.
                if (client < 0 || m_stop)
                    break;
                char request[12];
                [[maybe_unused]] const auto got = ::read(client, request, sizeof request);
                const QByteArray reason("No protocol specified");
                // Byte 0 stays zero, the status of a failed setup; byte 1 takes the reason's
                // length without its padding.
                QByteArray reply(8, '\0');
                reply[1] = char(reason.size());
                reply[2] = 11; // protocol 11.0, little endian like the request
                // The padded reason in four-byte units: 21 characters give (21 + 3) / 4 = 6, so 24
                // bytes follow the 8-byte header.
                const int words = int((reason.size() + 3) / 4);
                reply[6] = char(words);
                reply += reason.leftJustified(words * 4, '\0');
                [[maybe_unused]] const auto put = ::write(client, reply.constData(), size_t(reply.size()));
                ::close(client);
            }
        });
    }
    ~RefusingServer() {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
    }
    bool ready() const { return m_ready; }

private:
    int m_fd = -1;
    bool m_ready = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

// A display that does not take the connection: the application says so in
// Polish and exits 1, where Qt would abort with a core dump.
class TestDisplayRefused : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void refusedDisplay_data() {
        QTest::addColumn<bool>("serverThere");
        QTest::newRow("server gone") << false;
        QTest::newRow("server refuses") << true;
    }

    void refusedDisplay() {
        QFETCH(bool, serverThere);
        const int display = freeDisplay();
        QVERIFY(display > 0);
        // Declared before the process, so the server is destroyed after it and can answer for as
        // long as it runs.
        std::unique_ptr<RefusingServer> server;
        if (serverThere) {
            server = std::make_unique<RefusingServer>(display);
            QVERIFY(server->ready());
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // An inherited platform such as offscreen would keep Qt from opening the X display at all.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
        env.insert(QStringLiteral("XAUTHORITY"), QDir::temp().filePath(QStringLiteral("no-such-authority")));
        QProcess orvo;
        orvo.setProcessEnvironment(env);
        orvo.start(QStringLiteral(ORVO_BINARY_DIR "/bin/orvo"), {});
        QVERIFY(orvo.waitForFinished(20000));
        const QString err = QString::fromUtf8(orvo.readAllStandardError());
        // An abort is reported as CrashExit; the exit code below means something only after a
        // normal exit.
        QCOMPARE(orvo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(orvo.exitCode(), 1);
        QVERIFY2(
            err.contains(QStringLiteral("orvo: ekran :%1 nie przyjął połączenia — sprawdź zmienne DISPLAY i "
                                        "XAUTHORITY albo ustaw QT_QPA_PLATFORM.")
                             .arg(display)),
            qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestDisplayRefused)
#include "tst_display_refused.moc"
