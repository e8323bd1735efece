#include "Desktop.h"
#include "TestSupport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

using namespace Desktop;

namespace {

QString arg(int n) {
    return QString::number(n);
}

// The Motif hints a window asks its window manager for: what it may do and
// which decorations it shows.
struct MotifHints {
    bool found = false;
    quint32 flags = 0, functions = 0, decorations = 0;
};

MotifHints motifHints(const QString& id) {
    const QString out = run(QStringLiteral("xprop"), {"-id", id, "_MOTIF_WM_HINTS"});
    static const QRegularExpression re(
        QStringLiteral("=\\s*(0x[0-9a-f]+),\\s*(0x[0-9a-f]+),\\s*(0x[0-9a-f]+)"));
    const auto m = re.match(out);
    MotifHints h;
    if (!m.hasMatch())
        return h;
    h.found = true;
    h.flags = m.captured(1).toUInt(nullptr, 16);
    h.functions = m.captured(2).toUInt(nullptr, 16);
    h.decorations = m.captured(3).toUInt(nullptr, 16);
    return h;
}

enum : quint32 {
    flagFunctions = 0x1,
    flagDecorations = 0x2,
    funcAll = 0x1,
    funcMinimize = 0x8,
    funcMaximize = 0x10,
    funcClose = 0x20,
    decorAll = 0x1,
    decorTitle = 0x8,
    decorMinimize = 0x20,
    decorMaximize = 0x40,
};

} // namespace

// The generator's settings window on a real desktop: titled, closable, never
// minimised or resized, and closing it keeps the application running.
class TestChallengeWindowSession : public QObject {
    Q_OBJECT

    QProcess m_orvo;
    QRect m_home;

    qint64 pid() const { return m_orvo.processId(); }

    // "Generator wyzwań…" in the companion's menu; once more when a slow
    // menu was not open yet for the keys.
    QString openFromTheMenu() {
        const QPoint figure = m_home.topLeft() + QPoint(91, 130);
        QString window;
        for (int attempt = 0; attempt < 3 && window.isEmpty(); ++attempt) {
            xdotool({"mousemove", arg(figure.x()), arg(figure.y()), "click", "3"});
            QTest::qWait(600 + 600 * attempt);
            xdotool({"key", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
            if (!QTest::qWaitFor(
                    [&] {
                        return (window =
                                    windowsNamed(QStringLiteral("^Generator wyzwań$"), pid()).value(0)) != "";
                    },
                    15000))
                xdotool({"key", "Escape"});
        }
        return window;
    }

private slots:
    void initTestCase() {
        TestSupport::requirePrivateHome();
        if (qEnvironmentVariableIsEmpty("DISPLAY") ||
            QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs the headless session");
        m_home = QRect(companionHome(), QSize(182, 238));
        QVERIFY(startOrvo(m_orvo, {QStringLiteral("ORVO_NO_OPENING"), QStringLiteral("ORVO_NO_ENTRANCE")}));
        QString book;
        QVERIFY(QTest::qWaitFor(
            [&] { return (book = windowsNamed(QStringLiteral("Książeczka ORVO"), pid()).value(0)) != ""; },
            60000));
        QTRY_COMPARE_WITH_TIMEOUT(geometry(book), m_home, 30000);
        QTest::qWait(500);
    }

    void cleanupTestCase() { stop(m_orvo); }

    void titledClosableNeverMinimised() {
        const QString window = openFromTheMenu();
        QVERIFY(!window.isEmpty());
        QTest::qWait(500);
        keep(screenshot(), QStringLiteral("challenge-window-%1").arg(name()));
        QCOMPARE(geometry(window).size(), QSize(460, 520));

        // What the window asks for, on every desktop: a title and a close
        // button, no minimise or maximise.
        const MotifHints hints = motifHints(window);
        QVERIFY(hints.found);
        QVERIFY(hints.flags & flagFunctions);
        QVERIFY(hints.flags & flagDecorations);
        QVERIFY(!(hints.functions & funcAll));
        QVERIFY(hints.functions & funcClose);
        QVERIFY(!(hints.functions & (funcMinimize | funcMaximize)));
        QVERIFY(!(hints.decorations & decorAll));
        QVERIFY(hints.decorations & decorTitle);
        QVERIFY(!(hints.decorations & (decorMinimize | decorMaximize)));
        const QString normal = run(QStringLiteral("xprop"), {"-id", window, "WM_NORMAL_HINTS"});
        QVERIFY2(normal.contains(QStringLiteral("minimum size: 460 by 520")) &&
                     normal.contains(QStringLiteral("maximum size: 460 by 520")),
                 qPrintable(normal));

        // What the window manager grants. openbox offers minimising to every
        // window whatever it asks (by its own design); mutter follows the hints.
        const QString actions = run(QStringLiteral("xprop"), {"-id", window, "_NET_WM_ALLOWED_ACTIONS"});
        QVERIFY2(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")), qPrintable(actions));
        QVERIFY2(!actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE")), qPrintable(actions));
        QVERIFY2(!actions.contains(QStringLiteral("_NET_WM_ACTION_RESIZE")), qPrintable(actions));
        if (name() == QStringLiteral("mutter"))
            QVERIFY2(!actions.contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE")), qPrintable(actions));

        // Closed through the window manager, it goes and the application stays.
        closeWindow(window);
        QTRY_VERIFY_WITH_TIMEOUT(windowsNamed(QStringLiteral("^Generator wyzwań$"), pid()).isEmpty(), 20000);
        QTest::qWait(500);
        QCOMPARE(m_orvo.state(), QProcess::Running);

        // And opens again from the menu.
        QVERIFY(!openFromTheMenu().isEmpty());
    }
};

QTEST_MAIN(TestChallengeWindowSession)
#include "tst_challenge_window_session.moc"
