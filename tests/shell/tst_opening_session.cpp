/*
 * Tests the opening and the companion's scene on a live X desktop, in two ways. One test starts
 * the orvo binary as a separate process and knows it through window sizes, stacking order,
 * screenshots and its settings file; the other builds AppDelegate inside the test, so panels and
 * phases can be asked directly. For the separate process, click points come from laying out the
 * same widgets here and adding their offsets to the real window's corner. The steps within a test
 * depend on each other: each waits for a window or phase before it clicks, and the poll log
 * checked near the end is made of the answers clicked before.
 */
#include "AppFixture.h"
#include "Desktop.h"
#include "companion/MascotState.h"
#include "guidance/DevaQuestion.h"
#include "platform/FloatingPanel.h"
#include "platform/Paths.h"
#include "scenes/OpeningViews.h"
#include "scenes/PollLog.h"
#include "scenes/SceneWidgets.h"
#include "shell/MenuModel.h"

#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QtTest>

using namespace Desktop;

namespace {

// The button is an X button number as text: "1" is the left button and "3" the right. Move and
// click go in one xdotool call, so the click lands where the pointer was just put.
void click(const QPoint& at, const char* button = "1") {
    xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", button});
}

void shot(const QString& name) {
    keep(screenshot(), name);
}

// The one window of this size of the process, once it is mapped; empty when it never is.
QString windowOfSize(QSize size, qint64 pid, int ms = 15000) {
    // Two windows of the size count as no match, and the wait goes on. Each poll overwrites the
    // id, so after a timeout the caller gets an empty string and not an id seen earlier.
    QString found;
    (void)QTest::qWaitFor(
        [&] {
            const QStringList all = mappedWindowsOfSize(size, pid);
            found = all.size() == 1 ? all.first() : QString();
            return !found.isEmpty();
        },
        ms);
    return found;
}

// Also true at once when no such window was ever mapped, so callers first see the window appear
// and only then ask for it to go.
bool goneOfSize(QSize size, qint64 pid, int ms = 10000) {
    return QTest::qWaitFor([&] { return mappedWindowsOfSize(size, pid).isEmpty(); }, ms);
}

// Where the question's answer cards stand in its panel.
QPoint cardIn(bool yes) {
    // The view is laid out but not put on the screen, so it cannot be mistaken for a window of
    // orvo. The point returned is relative to the view's top left corner; callers add the corner
    // of the real question window.
    DevaQuestionView view([](bool) {});
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(DevaQuestionView::size);
    view.show();
    QCoreApplication::processEvents();
    QWidget* card = yes ? static_cast<QWidget*>(view.yesCard()) : static_cast<QWidget*>(view.noCard());
    return card->mapTo(&view, card->rect().center());
}

// Gives the rectangle of the last window of class "trayer", not that of a single icon, so callers
// aim 10 px inside its right edge. The tray must be running, because last() needs a list that is
// not empty.
QRect trayIcon() {
    const QString ids = run(QStringLiteral("xdotool"), {"search", "--class", "trayer"});
    return geometry(ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts).last());
}

QStringList visibleOrvoWindows() {
    return run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--class", "orvo"})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The tray menu's entry, clicked where the menu that just opened shows it.
void chooseFromTrayMenu(const QString& title, const MenuState& state) {
    // Taken before the right click, because the menu has no known id or size here: it is
    // recognised as a visible window that was not in this list.
    const QStringList before = visibleOrvoWindows();
    click(QPoint(trayIcon().right() - 10, trayIcon().center().y()), "3");
    QString menuWindow;
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const QString& id : visibleOrvoWindows())
                if (!before.contains(id))
                    menuWindow = id;
            return !menuWindow.isEmpty();
        },
        5000));
    QTest::qWait(300);
    // The same entries laid out here give each one's place in the menu.
    QMenu menu;
    // The callback does nothing, as this copy only serves for measuring. The state has to match
    // the running program's, because an entry more or less would shift the rows below it.
    MenuModel::fill(&menu, MenuModel::companionMenu(state), [](const QString&) {});
    menu.ensurePolished();
    menu.adjustSize();
    QAction* wanted = nullptr;
    for (QAction* a : menu.actions())
        if (a->text() == title)
            wanted = a;
    // A failed check in this helper returns from the helper alone. The caller runs on, with the
    // test already marked as failed.
    QVERIFY2(wanted, qPrintable(title));
    const QRect at = geometry(menuWindow);
    // Equal heights show that the copy and the real menu have rows adding up to the same size.
    // Without that, the row offset used in the next step could point at another entry.
    QCOMPARE(at.height(), menu.height());
    click(QPoint(at.center().x(), at.top() + menu.actionGeometry(wanted).center().y()));
}

// Images of different sizes give false, so a capture that went wrong is not taken for movement.
bool differ(const QImage& a, const QImage& b) {
    return a.size() == b.size() && a != b;
}

} // namespace

class TestOpeningSession : public QObject {
    Q_OBJECT
private slots:
    // The private home is required first, because the tests write settings. A skip here skips the
    // test functions of the whole class.
    void initTestCase() {
        TestSupport::requirePrivateHome();
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the headless session");
    }

    // The real orvo plays its opening at start: the sea and the question;
    // "Nie": the street and the orb, which is dragged, hidden, brought back
    // from the tray and clicked; the second question's "Tak": What's up over
    // the moving wave and the companion walking in; then a replay from the tray.
    void theOpeningOnTheDesktop() {
        {
            // Written and closed before orvo starts, so the program finds these values at launch.
            // The old poll log is removed because the check further down expects exactly two
            // entries.
            Defaults preset(Paths::join(Paths::settingsFolder(), QStringLiteral("orvo.defaults")));
            preset.setValue(QStringLiteral("devaOnboarded"), true);
            preset.remove(QStringLiteral("devaPollLog"));
        }
        // Both offsets are measured once and serve for both questions: "Nie" is clicked in the
        // first and "Tak" in the second, which has the same panel size.
        const QPoint no = cardIn(false);
        const QPoint yes = cardIn(true);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The sea leaves out the top pixel row: on a 1920x1080 screen it is 1920x1079 and starts
        // at (0, 1).
        const QSize seaSize(screen.width(), screen.height() - 1);

        QProcess orvo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The session running the tests may have these variables set, and the child would inherit
        // them. The opening has to play here with its full motion.
        env.remove(QStringLiteral("ORVO_NO_OPENING"));
        env.remove(QStringLiteral("ORVO_FORCE_REDUCE_MOTION"));
        orvo.setProcessEnvironment(env);
        orvo.start(QStringLiteral(ORVO_BINARY_DIR "/bin/orvo"), {});
        QVERIFY(orvo.waitForStarted());
        // A failed check returns from the test early, and this guard then ends the program. It is
        // declared after the process object, so it runs while that object still exists; after a
        // normal end it does nothing.
        const auto stop = qScopeGuard([&orvo] {
            if (orvo.state() != QProcess::NotRunning) {
                orvo.kill();
                orvo.waitForFinished();
            }
        });
        const qint64 pid = orvo.processId();

        const QString sea = windowOfSize(seaSize, pid);
        QVERIFY(!sea.isEmpty());
        QCOMPARE(geometry(sea).topLeft(), QPoint(0, 1));
        QTest::qWait(1200);
        shot(QStringLiteral("opening-sea"));
        QString question = windowOfSize(DevaQuestionView::size, pid);
        QVERIFY(!question.isEmpty());
        QTest::qWait(400);
        QVERIFY(isAbove(question, sea));
        shot(QStringLiteral("opening-question"));

        click(geometry(question).topLeft() + no);
        QVERIFY(goneOfSize(DevaQuestionView::size, pid));
        QTest::qWait(1200);
        shot(QStringLiteral("opening-street"));
        // The orb is looked for before the sea is required to be gone, so the two may overlap for
        // a while on the screen.
        const QString aura = windowOfSize(AuraView::size, pid);
        QVERIFY(!aura.isEmpty());
        QVERIFY(goneOfSize(seaSize, pid));
        QTest::qWait(300);
        shot(QStringLiteral("opening-orb"));

        // A drag moves the orb's panel with the pointer.
        const QRect rest = geometry(aura);
        drag(rest.center(), rest.center() + QPoint(-240, -160), 12);
        // The panel has to move by exactly the pointer's offset. A corner at (1600, 800) must end
        // at (1360, 640).
        QVERIFY(QTest::qWaitFor(
            [&] { return geometry(aura).topLeft() == rest.topLeft() + QPoint(-240, -160); }, 5000));
        QVERIFY(!mappedWindowsOfSize(AuraView::size, pid).isEmpty()); // a drag is no click
        // This rectangle is the reference for the steps that follow: the hover, the click on the
        // minus, the return from the tray and the click on the orb.
        const QRect moved = geometry(aura);
        // Hovered, it shows its buttons; the minus hides it.
        xdotool({"mousemove", QString::number(moved.center().x()), QString::number(moved.center().y())});
        QTest::qWait(600);
        shot(QStringLiteral("opening-orb-hover"));
        // The sums come to (105, 17) from the panel's corner, so a panel at (1360, 640) is clicked
        // at (1465, 657). The numbers have to follow the place of the minus in the orb's layout.
        click(moved.topLeft() + QPoint(150 - 6 - 22 - 6 - 11, 6 + 11));
        QVERIFY(goneOfSize(AuraView::size, pid));
        shot(QStringLiteral("opening-orb-hidden"));

        // A click on the tray icon brings it back where it was.
        click(QPoint(trayIcon().right() - 10, trayIcon().center().y()));
        const QString back = windowOfSize(AuraView::size, pid);
        QVERIFY(!back.isEmpty());
        // The whole rectangle is compared with the place after the drag, so a return to the first
        // resting place would fail.
        QCOMPARE(geometry(back), moved);

        // A click on the orb: he comes back and asks again, in its second wording.
        click(moved.center());
        QVERIFY(goneOfSize(AuraView::size, pid));
        // Searched anew, because the id held so far belongs to the first question, whose window
        // has gone.
        question = windowOfSize(DevaQuestionView::size, pid);
        QVERIFY(!question.isEmpty());
        QTest::qWait(500);
        shot(QStringLiteral("opening-asked-again"));

        click(geometry(question).topLeft() + yes);
        const QString whatsUp = windowOfSize(QSize(540, 720), pid, 15000);
        QVERIFY(!whatsUp.isEmpty());
        const QRect panel = geometry(whatsUp);
        // Centred on the visible frame.
        const QPoint off = panel.center() - QGuiApplication::primaryScreen()->availableGeometry().center();
        // QRect::center() works in whole pixels: a width of 540 from x = 0 gives 269, not 269.5.
        // One pixel of difference is therefore allowed in each direction.
        QVERIFY(std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1);
        const QString backdrop = windowOfSize(QSize(540 + 16, 720 + 16), pid);
        QVERIFY(!backdrop.isEmpty());
        // The backdrop sticks out by 8 px on each side. A panel at (690, 180) needs a backdrop of
        // 556x736 at (682, 172).
        QCOMPARE(geometry(backdrop), panel.adjusted(-8, -8, 8, 8));
        QVERIFY(isAbove(whatsUp, backdrop));
        QVERIFY(QTest::qWaitFor(
            [&] { return !windowsNamed(QStringLiteral("Książeczka ORVO"), pid).isEmpty(); }, 15000));
        QTest::qWait(2500);
        const QImage first = screenshot();
        QTest::qWait(300);
        const QImage second = screenshot();
        // The wave's rim moves around the still panel.
        const QRect rim(panel.left() - 8, panel.top() - 8, panel.width() + 16, 8);
        // Only the strip of 556x8 px just above the panel is compared, so a change inside the
        // panel cannot pass for the wave's movement. One changed pixel in the strip is enough.
        QVERIFY(differ(first.copy(rim), second.copy(rim)));
        keep(first, QStringLiteral("opening-whatsup-1"));
        keep(second, QStringLiteral("opening-whatsup-2"));

        // The log, from its file: the opening's "Nie", then the street's "Tak".
        {
            // Read from the settings file while orvo is still running, so the answers must have
            // been saved by now and not just at exit.
            Defaults saved(Paths::join(Paths::settingsFolder(), QStringLiteral("orvo.defaults")));
            QStringList words;
            // The first word of each entry is dropped and the rest kept, so the comparison covers
            // where the question was asked as well as the answer.
            for (const QString& e : PollLog::entries(saved))
                words << e.section(QLatin1Char(' '), 1);
            QCOMPARE(words, (QStringList{QStringLiteral("otwarcie nie"), QStringLiteral("aura tak")}));
        }

        // A replay from the tray menu plays the sea again.
        MenuState state;
        // These flags describe the program as it stands now, with the companion on the screen.
        // They decide which entries the measuring copy of the menu gets.
        state.openingExists = true;
        state.bookExists = true;
        state.bookVisible = true;
        chooseFromTrayMenu(QStringLiteral("Zagraj otwarcie z falą"), state);
        QVERIFY(!windowOfSize(seaSize, pid).isEmpty());
        QVERIFY(!windowOfSize(DevaQuestionView::size, pid).isEmpty());
        shot(QStringLiteral("opening-replayed"));

        // On Unix this sends SIGTERM. The program must leave by itself within 15 seconds and with
        // code 0; the guard above then finds nothing left to kill.
        orvo.terminate();
        QVERIFY(orvo.waitForFinished(15000));
        QCOMPARE(orvo.exitCode(), 0);
    }

    // The companion's scene on a real application object: "Nie" dims the
    // screen and leaves the ghost with its light strip; "Tak" rides into What's up.
    void theSceneOnTheDesktop() {
        AppFixture f({}, false);
        f.realTray = true;
        f.variables.insert(QStringLiteral("ORVO_NO_ENTRANCE"), QStringLiteral("1"));
        f.defaults->setValue(QStringLiteral("devaOnboarded"), true);
        // The real desktop's screens and time.
        AppDelegate* app = nullptr;
        {
            AppEnvironment e;
            e.arguments = f.arguments;
            QProcessEnvironment vars = f.variables;
            // Added to a copy, so the fixture's own variables stay as they were. With the opening
            // off, the scenes started by hand below are the ones under test.
            vars.insert(QStringLiteral("ORVO_NO_OPENING"), QStringLiteral("1"));
            e.variables = vars;
            e.defaults = f.defaults.get();
            e.motion = &f.motion;
            e.statusItem = [] { return std::make_unique<FakeStatusItem>(); };
            f.app = std::make_unique<AppDelegate>(e);
            app = f.app.get();
        }
        app->applicationDidFinishLaunching();
        BookController* book = app->book();
        // The scene is started only after the companion is on the screen.
        QVERIFY(QTest::qWaitFor([book] { return book->panel()->isVisible(); }, 10000));
        SceneDirector* scene = app->director();
        // The poll is looked up at each call, so each scene's click goes to the buttons shown at
        // that time. Call it only once the scene is frozen, since the lookup does not check for a
        // missing panel. The widgets live in this process, so mapToGlobal gives the desktop point
        // directly.
        const auto pollButton = [scene](bool yes) {
            auto* host = qobject_cast<FirstClickHostingView*>(scene->pollPanel()->contentView());
            auto* poll = qobject_cast<PollView*>(host->rootView());
            QWidget* b =
                yes ? static_cast<QWidget*>(poll->yesButton()) : static_cast<QWidget*>(poll->noButton());
            return b->mapToGlobal(b->rect().center());
        };

        app->startSceneNow();
        QVERIFY(QTest::qWaitFor([scene] { return scene->phase() == SceneDirector::Phase::frozen; }, 15000));
        QTest::qWait(500);
        shot(QStringLiteral("scene-poll"));
        click(pollButton(false));
        // The opacity is sampled while it changes, so the check asks for a threshold and not for
        // one exact value.
        QVERIFY(QTest::qWaitFor([scene] { return scene->overlayOpacity() >= 0.55; }, 10000));
        shot(QStringLiteral("scene-dimmed"));
        QVERIFY(
            QTest::qWaitFor([book] { return book->state().ghost() && book->panel()->isVisible(); }, 10000));
        QVERIFY(book->lightPanel() && book->lightPanel()->isVisible());
        // The overlay has to be hidden before the light strip is clicked, so that the picture and
        // the click meet the ghost without the dimmed screen.
        QVERIFY(QTest::qWaitFor([scene] { return !scene->overlay()->isVisible(); }, 10000));
        QTest::qWait(300);
        shot(QStringLiteral("scene-ghost"));
        auto* strip = book->lightPanel()->findChild<LightButton*>();
        QVERIFY(strip);
        QWidget* light = strip->lightButton();
        click(light->mapToGlobal(light->rect().center()));
        QVERIFY(QTest::qWaitFor([book] { return !book->state().ghost(); }, 5000));
        // The companion must have finished walking before the next scene starts, so the second run
        // begins from the same state as the first.
        QVERIFY(QTest::qWaitFor([book] { return !book->isWalking() && book->panel()->isVisible(); }, 20000));

        app->startSceneNow();
        QVERIFY(QTest::qWaitFor([scene] { return scene->phase() == SceneDirector::Phase::frozen; }, 15000));
        QTest::qWait(400);
        click(pollButton(true));
        QVERIFY(QTest::qWaitFor([app] { return app->whatsUpPanel() && app->whatsUpPanel()->isVisible(); },
                                10000));
        QVERIFY(QTest::qWaitFor([scene] { return scene->phase() == SceneDirector::Phase::ride; }, 5000));
        shot(QStringLiteral("scene-ride"));
        QVERIFY(QTest::qWaitFor([scene] { return !scene->active(); }, 10000));

        // A second Defaults object on the same path shows what can be read back from storage,
        // apart from the object the application uses.
        Defaults saved(f.defaults->filePath());
        const QStringList log = PollLog::entries(saved);
        QCOMPARE(log.size(), 2);
        // Only the last word of each entry is compared. Their order shows that new answers are
        // added at the end.
        QCOMPARE(log.at(0).section(QLatin1Char(' '), -1), QStringLiteral("nie"));
        QCOMPARE(log.at(1).section(QLatin1Char(' '), -1), QStringLiteral("tak"));
    }
};

// QTEST_MAIN supplies main() and the application object that the widgets need. The moc file is
// included at the end because the Q_OBJECT class is declared in this source file and must be known
// by then.
QTEST_MAIN(TestOpeningSession)
#include "tst_opening_session.moc"
