#include "platform/GlobalClickMonitor.h"

#include "TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <QtTest>

// The outside-press monitor against a real X server: presses are generated
// with xdotool, which goes through the server like a real mouse.
class TestGlobalClickMonitorSession : public QObject {
    Q_OBJECT

    QString m_xdotool;

    void xdotool(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        p.start(m_xdotool, args);
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), 0);
    }
    void clickAt(const QPoint& at, int button = 1) {
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                 QStringLiteral("click"), QString::number(button)});
    }
    QRect serverGeometry(WId id) {
        QProcess p;
        p.start(m_xdotool,
                {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(id)});
        p.closeWriteChannel();
        if (!p.waitForFinished(2000))
            return {};
        QHash<QString, int> v;
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                v.insert(QString::fromLatin1(line.left(eq)), line.mid(eq + 1).toInt());
        }
        QTest::qWait(100);
        return QRect(v.value("X"), v.value("Y"), v.value("WIDTH"), v.value("HEIGHT"));
    }
    static bool windowManagerRuns(const QString& xprop) {
        QProcess p;
        p.start(xprop, {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        p.closeWriteChannel();
        return p.waitForFinished(2000) && p.readAllStandardOutput().contains("window id");
    }
    // The monitor asks where the pointer is when it reads a press, so a
    // press that must not count gets a moment to be read before the pointer moves on.
    static void letTheMonitorRead() { QTest::qWait(400); }

private slots:
    void initTestCase() {
        TestSupport::requirePrivateHome();
        QVERIFY2(qEnvironmentVariableIsSet("ORVO_SESSION"), "run inside scripts/headless-session.sh");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        QVERIFY(!m_xdotool.isEmpty());
        // The session starts its window manager without waiting for it; a
        // window mapped before it runs is reparented and moved under our feet.
        const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
        QVERIFY(!xprop.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(windowManagerRuns(xprop), 10000);
    }

    void reportsOnlyPressesOutsideOurVisibleWindows() {
        QWidget window;
        window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        window.setGeometry(200, 200, 300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window manager may still place it: ask the server where it
        // ends up, until two answers agree.
        QRect frame, previous;
        QTRY_VERIFY_WITH_TIMEOUT(
            (previous = frame, frame = serverGeometry(window.winId()), frame.isValid() && frame == previous),
            5000);

        int reports = 0;
        auto monitor = GlobalClickMonitor::install([&] { ++reports; });
        QVERIFY(monitor);

        const QPoint inside = frame.center();
        const QPoint outside(inside.x() < 640 ? 1000 : 200, 400);
        QVERIFY(!frame.contains(outside));
        clickAt(inside);
        letTheMonitorRead();
        clickAt(outside);
        QTRY_COMPARE_WITH_TIMEOUT(reports, 1, 5000);

        clickAt(inside, 3);
        letTheMonitorRead();
        QCOMPARE(reports, 1);

        // A hidden window of ours is no longer a place that counts as inside.
        window.hide();
        QTRY_VERIFY(!window.isVisible());
        clickAt(inside);
        QTRY_COMPARE_WITH_TIMEOUT(reports, 2, 5000);

        // The right button counts too. (The wheel is left out: on the desktop
        // the window manager turns it into a switch of desktops.)
        clickAt(outside, 3);
        QTRY_COMPARE_WITH_TIMEOUT(reports, 3, 5000);

        // Removing the monitor ends the reports.
        monitor.reset();
        clickAt(outside);
        letTheMonitorRead();
        QCOMPARE(reports, 3);
    }

    void handlerMayRemoveTheMonitor() {
        std::unique_ptr<GlobalClickMonitor> monitor;
        int reports = 0;
        monitor = GlobalClickMonitor::install([&] {
            ++reports;
            monitor.reset();
        });
        QVERIFY(monitor);
        clickAt(QPoint(700, 500));
        clickAt(QPoint(710, 500));
        QTRY_VERIFY_WITH_TIMEOUT(!monitor, 5000);
        letTheMonitorRead();
        QCOMPARE(reports, 1);
    }
};

QTEST_MAIN(TestGlobalClickMonitorSession)
#include "tst_globalclickmonitor_session.moc"
