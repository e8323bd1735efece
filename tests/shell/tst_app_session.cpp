#include "Desktop.h"
#include "TestSupport.h"
#include "platform/Defaults.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Desktop;

namespace {

// The window manager unmaps a window for a moment while it frames it, so a
// count may be right and then briefly wrong: one sighting is enough.
bool seenOnce(const std::function<bool()>& check, int ms) {
    return QTest::qWaitFor(check, ms);
}

} // namespace

class TestAppSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        TestSupport::requirePrivateHome();
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the headless session");
    }

    void theApplicationOnADesktop() {
        QProcess orvo;
        QVERIFY(
            startOrvo(orvo, {QStringLiteral("ORVO_NO_OPENING"), QStringLiteral("ORVO_TRACE_FIRST_FRAME")}));
        const KillOnLeave cleanup{orvo};

        // The companion walks in to its default spot, 40 points from the
        // bottom right corner of the visible frame.
        const QPoint home = companionHome();
        // One sighting: a second search may miss the window while it is being framed.
        QStringList books;
        QTRY_COMPARE_WITH_TIMEOUT((books = windowsNamed(QStringLiteral("Książeczka ORVO"))).size(), 1, 15000);
        const QString book = books.first();
        QTRY_COMPARE_WITH_TIMEOUT(geometry(book), QRect(home, QSize(182, 238)), 10000);
        keepScreenshot(QStringLiteral("session-companion"));

        // The tray icon sits in the tray, and its menu opens.
        const QString tree = run(QStringLiteral("xwininfo"), {"-root", "-tree"});
        const QRegularExpression trayIcon(
            QStringLiteral("\"orvo\": \\(\"orvo\" \"orvo\"\\)\\s+(\\d+)x(\\d+)"));
        QVERIFY2(tree.contains(QStringLiteral("trayer")), qPrintable(tree));
        const QString trayId = run(QStringLiteral("xdotool"), {"search", "--class", "trayer"});
        QVERIFY(!trayId.isEmpty());
        const int before = run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--class", "orvo"})
                               .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                               .size();
        const QRect tray = geometry(trayId.split(QLatin1Char('\n'), Qt::SkipEmptyParts).last());
        xdotool({"mousemove", QString::number(tray.right() - 10), QString::number(tray.center().y()), "click",
                 "3"});
        QTRY_VERIFY_WITH_TIMEOUT(
            run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--class", "orvo"})
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                    .size() > before,
            5000);
        keepScreenshot(QStringLiteral("session-tray-menu"));
        xdotool({"key", "Escape"});
        QTest::qWait(300);

        // One click shows the bubble of deva conditions beside it.
        const QPoint centre = home + QPoint(91, 130);
        xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
        QVERIFY(seenOnce([] { return mappedCount(QSize(376, 370)) == 1; }, 5000));
        QTest::qWait(400);
        keepScreenshot(QStringLiteral("session-bubble"));

        // A real double click opens the deva wave on the What's up panel.
        xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y() + 10), "click",
                 "--repeat", "2", "--delay", "80", "1"});
        QVERIFY(seenOnce([] { return mappedCount(QSize(540, 720)) == 1; }, 10000));
        QTest::qWait(800);
        keepScreenshot(QStringLiteral("session-whatsup"));

        // A drag moves the companion and the spot is kept.
        xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y()), "mousedown", "1"});
        for (int step = 1; step <= 10; ++step) {
            xdotool({"mousemove", QString::number(centre.x() - 30 * step),
                     QString::number(centre.y() - 20 * step)});
            QTest::qWait(30);
        }
        xdotool({"mouseup", "1"});
        QTRY_COMPARE_WITH_TIMEOUT(geometry(book).topLeft(), home - QPoint(300, 200), 5000);

        orvo.terminate();
        QVERIFY(orvo.waitForFinished(15000));
        QCOMPARE(orvo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(orvo.exitCode(), 0);
        QVERIFY(orvo.readAllStandardOutput().contains("orvo: first frame"));

        // Saved in bottom-left space: y is the panel's bottom above the screen's bottom.
        const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                             QStringLiteral("/Orvolane/orvo.defaults");
        Defaults saved(file);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(saved.number(QStringLiteral("bookX")), std::optional<double>(home.x() - 300));
        QCOMPARE(saved.number(QStringLiteral("bookY")),
                 std::optional<double>(screen.bottom() + 1 - (home.y() - 200 + 238)));
    }
};

QTEST_MAIN(TestAppSession)
#include "tst_app_session.moc"
