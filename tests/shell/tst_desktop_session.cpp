#include "Desktop.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <QtTest>

using namespace Desktop;

namespace {

// Another program's ordinary window: counts the presses that reach it.
class OtherWindow : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void paintEvent(QPaintEvent*) override {}
};

QString arg(int n) {
    return QString::number(n);
}

// Puts the pointer at `at` and waits until a press there reaches window. On
// a loaded machine the input shape that follows the painting, and the window
// manager's restacking, settle later than the picture: a press sent before
// would land on whatever lies below.
bool pointAt(QPoint at, const QString& window) {
    xdotool({"mousemove", arg(at.x()), arg(at.y())});
    const auto reaches = [&] { return topLevelUnderPointer() == topLevelOf(window); };
    if (reaches())
        return true;
    QElapsedTimer waited;
    waited.start();
    const bool reached = QTest::qWaitFor(reaches, 20000);
    qInfo("a press at %d,%d waited %lld ms for window %s", at.x(), at.y(), waited.elapsed(),
          qPrintable(window));
    return reached;
}

// Share of pixels that differ between two pictures of one size.
double changed(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull())
        return 1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return double(n) / (a.width() * a.height());
}

} // namespace

// The companion and the deva wave on a real desktop, with real input: the
// window levels hold whatever the window manager raises, the child panels
// keep their side and spot, and clear areas let clicks through.
class TestDesktopSession : public QObject {
    Q_OBJECT

    QProcess m_orvo;
    OtherWindow m_other;
    QString m_book, m_form;
    QRect m_home;

    qint64 pid() const { return m_orvo.processId(); }
    QStringList orvoNamed(const QString& title) const { return windowsNamed(title, pid()); }
    QStringList orvoOfSize(QSize size) const { return mappedWindowsOfSize(size, pid()); }

    QString prefix() const { return QStringLiteral("desktop-%1-").arg(name()); }
    QString otherWindow() const { return QString::number(m_other.winId()); }

private slots:
    void initTestCase() {
        TestSupport::requirePrivateHome();
        if (qEnvironmentVariableIsEmpty("DISPLAY") ||
            QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs the headless session");

        // Lies under the companion's spot, reaching out to its left.
        m_home = QRect(companionHome(), QSize(182, 238));
        m_other.setWindowTitle(QStringLiteral("Inny program"));
        m_other.setGeometry(m_home.left() - 200, m_home.top(), 360, 200);
        m_other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_other));
        QTRY_COMPARE_WITH_TIMEOUT(windowsNamed(QStringLiteral("Inny program")).size(), 1, 20000);

        QVERIFY(startOrvo(m_orvo, {QStringLiteral("ORVO_NO_OPENING"), QStringLiteral("ORVO_NO_ENTRANCE")}));
        // One sighting each: the window manager unmaps a window for a moment
        // while it frames it, and a sanitized build under load starts slowly.
        QVERIFY(QTest::qWaitFor(
            [&] { return (m_book = orvoNamed(QStringLiteral("Książeczka ORVO")).value(0)) != QString(); },
            60000));
        QVERIFY(QTest::qWaitFor(
            [&] { return (m_form = orvoNamed(QStringLiteral("Zmień formę")).value(0)) != QString(); },
            30000));
        QTRY_COMPARE_WITH_TIMEOUT(geometry(m_book), m_home, 30000);
        QTest::qWait(500);
    }

    void cleanupTestCase() { stop(m_orvo); }

    void childPanelKeepsItsSpot() {
        // Centred on the companion, ending 3 points below its top.
        QTRY_COMPARE_WITH_TIMEOUT(geometry(m_form), QRect(m_home.left() + 91 - 25, m_home.top() + 3, 50, 50),
                                  5000);
        QVERIFY(isAbove(m_form, m_book));
    }

    void clearCornerLetsThePressThrough() {
        keep(screenshot(), prefix() + "corner-before");
        const int before = m_other.presses;
        const QPoint corner = m_home.topLeft() + QPoint(6, 40);
        QVERIFY(pointAt(corner, otherWindow()));
        clickAt(corner);
        QTRY_COMPARE_WITH_TIMEOUT(m_other.presses, before + 1, 20000);
        // The figure itself takes the press: the bubble opens beside it.
        const QPoint figure = m_home.topLeft() + QPoint(91, 130);
        QVERIFY(pointAt(figure, m_book));
        clickAt(figure);
        QTRY_COMPARE_WITH_TIMEOUT(orvoOfSize(QSize(376, 370)).size(), 1, 20000);
        QTest::qWait(500);
        keep(screenshot(), prefix() + "corner-bubble");
        QCOMPARE(m_other.presses, before + 1);
        QVERIFY(pointAt(figure, m_book));
        clickAt(figure);
        QTRY_COMPARE_WITH_TIMEOUT(orvoOfSize(QSize(376, 370)).size(), 0, 20000);
    }

    void formButtonStaysAboveAfterADrag() {
        const QPoint grip = m_home.topLeft() + QPoint(91, 130);
        QVERIFY(pointAt(grip, m_book));
        drag(grip, grip - QPoint(300, 200));
        const QRect moved = m_home.translated(-300, -200);
        QTRY_COMPARE_WITH_TIMEOUT(geometry(m_book), moved, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(geometry(m_form).topLeft(), moved.topLeft() + QPoint(91 - 25, 3), 20000);
        QTest::qWait(600); // past the double-click interval of the press
        QTRY_VERIFY_WITH_TIMEOUT(isAbove(m_form, m_book), 20000);
        const QImage book = windowPicture(m_book);
        keep(screenshot(), prefix() + "form-before");

        QVERIFY(pointAt(geometry(m_form).center(), m_form));
        clickAt(geometry(m_form).center());
        // The companion turns into the aura and no bubble opens.
        QTRY_VERIFY_WITH_TIMEOUT(changed(book, windowPicture(m_book)) > 0.05, 20000);
        QTest::qWait(800);
        QCOMPARE(orvoOfSize(QSize(376, 370)).size(), 0);
        keep(screenshot(), prefix() + "form-after");
        QVERIFY(pointAt(geometry(m_form).center(), m_form));
        clickAt(geometry(m_form).center());
        QTest::qWait(600);
    }

    void backdropRimDragKeepsWhatsUpAbove() {
        const QPoint figure = geometry(m_book).topLeft() + QPoint(91, 130);
        QVERIFY(pointAt(figure, m_book));
        xdotool(
            {"mousemove", arg(figure.x()), arg(figure.y()), "click", "--repeat", "2", "--delay", "80", "1"});
        QTRY_COMPARE_WITH_TIMEOUT(orvoOfSize(QSize(540, 720)).size(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(orvoOfSize(QSize(556, 736)).size(), 1, 20000);
        const QString whatsUp = orvoOfSize(QSize(540, 720)).first();
        const QString backdrop = orvoOfSize(QSize(556, 736)).first();
        QTest::qWait(800);
        QVERIFY(isAbove(whatsUp, backdrop));

        // The rippled rim, outside the panel, then a drag of the whole wave.
        const QRect wave = geometry(whatsUp);
        const QPoint rim(wave.left() - 4, wave.top() + 200);
        QVERIFY(pointAt(rim, backdrop));
        drag(rim, rim + QPoint(-60, 30));
        QTRY_COMPARE_WITH_TIMEOUT(geometry(whatsUp).topLeft(), wave.topLeft() + QPoint(-60, 30), 20000);
        QTest::qWait(500);
        QVERIFY2(isAbove(whatsUp, backdrop), qPrintable(rootChildren().join(QLatin1Char(' '))));
        const QStringList clients = clientStacking();
        QVERIFY(clients.indexOf(whatsUp) > clients.indexOf(backdrop));
        QVERIFY(clients.indexOf(whatsUp) > clients.indexOf(m_book));

        // The panel's painting shows on the desktop: over its area the
        // desktop is not the bare backdrop.
        const QImage wavePicture = windowPicture(backdrop);
        const QImage shot = screenshot();
        keep(shot, prefix() + "wave-after-rim-drag");
        const QRect panel = geometry(whatsUp);
        const QPoint inWave = panel.topLeft() - geometry(backdrop).topLeft();
        int differs = 0, probes = 0;
        for (int y = 0; y < panel.height(); y += 3)
            for (int x = 0; x < panel.width(); x += 3, ++probes)
                differs +=
                    shot.pixel(panel.topLeft() + QPoint(x, y)) != wavePicture.pixel(inWave + QPoint(x, y));
        QVERIFY2(differs > probes / 20, qPrintable(QStringLiteral("%1 of %2").arg(differs).arg(probes)));

        // Closed again with its close button, top right.
        const QPoint close = panel.topLeft() + QPoint(panel.width() - 42, 42);
        QVERIFY(pointAt(close, whatsUp));
        clickAt(close);
        QTRY_COMPARE_WITH_TIMEOUT(orvoOfSize(QSize(540, 720)).size(), 0, 20000);
    }

    void onTopOffDropsTheChildrenToo() {
        // "Książeczka zawsze na wierzchu" in the companion's menu.
        const QPoint figure = geometry(m_book).topLeft() + QPoint(91, 130);
        QVERIFY(pointAt(figure, m_book));
        xdotool({"mousemove", arg(figure.x()), arg(figure.y()), "click", "3"});
        QTest::qWait(600);
        keep(screenshot(), prefix() + "menu");
        xdotool({"key", "Down", "Down", "Down", "Return"});
        // Qt makes new X windows for the new level.
        const auto notAbove = [this](const QString& title) {
            const QStringList ids = orvoNamed(title);
            return ids.size() == 1 && !run("xprop", {"-id", ids.first(), "_NET_WM_STATE"}).contains("ABOVE");
        };
        QTRY_VERIFY_WITH_TIMEOUT(notAbove(QStringLiteral("Książeczka ORVO")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(notAbove(QStringLiteral("Zmień formę")), 20000);
        m_book = orvoNamed(QStringLiteral("Książeczka ORVO")).first();
        m_form = orvoNamed(QStringLiteral("Zmień formę")).first();
        QTest::qWait(500);

        // The new windows of the new level let presses through their clear
        // areas too: the companion's bottom right corner lies over the other
        // program's window.
        const QRect book = geometry(m_book);
        const QRect other = geometry(windowsNamed(QStringLiteral("Inny program")).first());
        const QPoint corner = book.bottomRight() - QPoint(6, 6);
        QVERIFY(other.contains(corner));
        if (isAbove(m_book, windowsNamed(QStringLiteral("Inny program")).first())) {
            const int before = m_other.presses;
            QVERIFY(pointAt(corner, otherWindow()));
            clickAt(corner);
            QTRY_COMPARE_WITH_TIMEOUT(m_other.presses, before + 1, 20000);
        }

        // The other program's window, raised by a click on it, covers both.
        QVERIFY(pointAt(other.bottomRight() - QPoint(20, 20), otherWindow()));
        clickAt(other.bottomRight() - QPoint(20, 20));
        const QString otherId = windowsNamed(QStringLiteral("Inny program")).first();
        QTRY_VERIFY_WITH_TIMEOUT(isAbove(otherId, m_book) && isAbove(otherId, m_form), 20000);
        QVERIFY(isAbove(m_form, m_book));
        keep(screenshot(), prefix() + "on-top-off");
    }

    void walkInKeepsTheFormButtonOnItsSpot() {
        // A walk starts off screen, where a window manager may place the
        // new button on its own.
        m_orvo.terminate();
        QVERIFY(m_orvo.waitForFinished(10000));
        QProcessEnvironment env = m_orvo.processEnvironment();
        env.remove(QStringLiteral("ORVO_NO_ENTRANCE"));
        m_orvo.setProcessEnvironment(env);
        m_orvo.start(QStringLiteral(ORVO_BINARY_DIR "/bin/orvo"), {});
        QVERIFY(m_orvo.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(orvoNamed(QStringLiteral("Zmień formę")).size(), 1, 60000);
        const QString book = orvoNamed(QStringLiteral("Książeczka ORVO")).first();
        const QString form = orvoNamed(QStringLiteral("Zmień formę")).first();
        const QRect spot = m_home.translated(-300, -200);
        QTRY_COMPARE_WITH_TIMEOUT(geometry(book), spot, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(geometry(form).topLeft(), spot.topLeft() + QPoint(91 - 25, 3), 20000);
        keep(screenshot(), prefix() + "walked-in");
    }
};

QTEST_MAIN(TestDesktopSession)
#include "tst_desktop_session.moc"
