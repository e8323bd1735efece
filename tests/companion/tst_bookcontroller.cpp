/*
 * Tests where the companion's panel goes and what it remembers: the default, saved and ghost
 * spots, the walk in from the right, and what happens as screens come and go. Each test builds a
 * Fixture with its own clock, screens, settings file and motion setting, stores settings if it
 * needs them, then calls make() for the controller. Time passes only when a test advances the
 * clock. Positions are a window's lower left corner with y growing upwards, unlike Qt's. Drags are
 * played by moving the panel and calling the click layer's callbacks.
 */
#include "companion/BookController.h"
#include "companion/BookHitView.h"
#include "companion/MascotState.h"
#include "platform/ChildWindows.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/FloatingPanel.h"
#include "platform/ReduceMotion.h"
#include "platform/ScreenSpace.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

// A 1512 × 982 main screen whose visible frame leaves 25 points at the
// bottom (a dock) and 37 at the top (a menu bar).
const ScreenSpace::Screen kMain{QRectF(0, 0, 1512, 982), QRectF(0, 25, 1512, 920)};
// A second screen to the right of it.
const ScreenSpace::Screen kRight{QRectF(1512, 0, 1920, 1080), QRectF(1512, 0, 1920, 1080)};

// Sets an environment variable for as long as the guard lives and removes it afterwards, also when
// a failed check returns early; otherwise the later tests would run with it too. It has to exist
// before the Fixture it is meant to affect.
struct EnvGuard {
    QByteArray name;
    explicit EnvGuard(const char* n)
        : name(n) {
        qputenv(name.constData(), "");
    }
    ~EnvGuard() { qunsetenv(name.constData()); }
};

} // namespace

// The panel measures 182 × 238, and its core is inset by 40 on each side, which leaves 102 × 158.
// Most expected positions below follow from these numbers and the two screens above.
class TestBookController : public QObject {
    Q_OBJECT

    struct Fixture {
        // Members are destroyed from the last to the first. The controller holds pointers to the
        // clock, screens, motion setting and defaults, so it must stay below them, and the
        // directory stays above the defaults whose file lies in it.
        QTemporaryDir dir;
        ManualClock clock;
        ScreenSpace screens;
        ReduceMotionSetting motion;
        std::unique_ptr<Defaults> defaults;
        // What the form button would do when pressed, caught by make() so that a test can press it
        // without a mouse.
        std::function<void()> formAction;
        std::unique_ptr<BookController> book;

        // The second argument is the main screen's index in the list, which need not be the first.
        explicit Fixture(std::vector<ScreenSpace::Screen> list = {kMain}, int main = 0)
            : screens(std::move(list), main) {
            // A file in the fixture's own directory, so a spot saved by one test is not found by
            // the next.
            defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("defaults.ini")));
        }
        // Builds the controller separately from the fixture, because settings such as ghostMode
        // must be stored before it is constructed. The helpers origin() and originOf() are for use
        // after it; origin() reads the panel through the book pointer.
        BookController& make() {
            BookController::Parts parts;
            // Plain widgets take the place of the drawn figure and the form button, since only the
            // panels around them are tested.
            parts.content = [](MascotState&) { return new QWidget; };
            parts.formButton = [this](MascotState&, std::function<void()> action) {
                formAction = std::move(action);
                return new QWidget;
            };
            book = std::make_unique<BookController>(
                [] {}, [] {}, [] { return nullptr; }, parts,
                BookController::Environment{&screens, defaults.get(), &clock, &motion});
            return *book;
        }
        QPointF origin() const { return screens.originOf(book->panel()); }
        QPointF originOf(QWidget* w) const { return screens.originOf(w); }
    };

private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void defaultOriginOnTheMainScreen();
    void onScreenTest_data();
    void onScreenTest();
    void savedOrigin_data();
    void savedOrigin();
    void ghostOriginOnThePanelsOwnScreen();
    void walkDuration_data();
    void walkDuration();
    void walkInFollowsItsPath();
    void walkInStartsOnTheTargetsScreen();
    void enterAtOnce_data();
    void enterAtOnce();
    void forcedReduceMotionStaysOn();
    void ghostEnterNeverWalks();
    void ghostDragDoesNotSave();
    void enterDuringWalkRestarts();
    void dragDuringWalkStopsAndSaves();
    void hideDuringWalkThenShow();
    void screenChangeKeepsOnScreen();
    void noScreenKeepsPlaceAndRetries();
    void noScreenAtAllNeverCrashes();
    void formButtonOnlyWhileEnabled();
    void childPanelsRideAlong();
    void ghostSwitch();
};

// The default spot keeps 40 points from the right and lower edges of the main screen's visible
// frame: 1512 − 182 − 40 = 1290 and 25 + 40 = 65.
void TestBookController::defaultOriginOnTheMainScreen() {
    Fixture f;
    f.make();
    QCOMPARE(f.book->defaultOrigin(), std::optional<QPointF>(QPointF(1290, 65)));

    // The main screen, not the first one.
    Fixture two({kRight, kMain}, 1);
    two.make();
    QCOMPARE(two.book->defaultOrigin(), std::optional<QPointF>(QPointF(1290, 65)));
}

void TestBookController::onScreenTest_data() {
    QTest::addColumn<QPointF>("origin");
    QTest::addColumn<bool>("onScreen");
    QTest::newRow("default spot") << QPointF(1290, 65) << true;
    // The 102 × 158 core must overlap a visible frame; touching is not enough.
    QTest::newRow("core touches right edge") << QPointF(1472, 400) << false;
    QTest::newRow("core just inside right") << QPointF(1471, 400) << true;
    QTest::newRow("core touches left edge") << QPointF(-142, 400) << false;
    QTest::newRow("core just inside left") << QPointF(-141, 400) << true;
    // Vertically the core spans 40 to 198 above the origin: here its top just meets the dock's
    // edge at 25, and in the next row its bottom meets the menu bar's edge at 945.
    QTest::newRow("core touches dock") << QPointF(600, 25 - 198) << false;
    QTest::newRow("core touches menu bar") << QPointF(600, 945 - 40) << false;
    QTest::newRow("far away") << QPointF(5000, 5000) << false;
}

void TestBookController::onScreenTest() {
    QFETCH(QPointF, origin);
    QFETCH(bool, onScreen);
    Fixture f;
    f.make();
    QCOMPARE(f.book->isOnScreen(origin), onScreen);
    // With a second screen to the right, the right edge is no edge any more.
    Fixture two({kMain, kRight});
    two.make();
    if (origin.x() == 1472)
        QVERIFY(two.book->isOnScreen(origin));
}

void TestBookController::savedOrigin_data() {
    QTest::addColumn<QVariant>("x");
    QTest::addColumn<QVariant>("y");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QPointF>("origin");
    // A stored y without an x does not count as a saved spot; x decides whether there is one.
    QTest::newRow("none") << QVariant() << QVariant(300.0) << false << QPointF();
    QTest::newRow("saved") << QVariant(300.5) << QVariant(400.0) << true << QPointF(300.5, 400);
    QTest::newRow("integers") << QVariant(300) << QVariant(400) << true << QPointF(300, 400);
    // A missing y reads as 0; the core (y 40 to 198) still meets the screen.
    QTest::newRow("x only") << QVariant(300.0) << QVariant() << true << QPointF(300, 0);
    QTest::newRow("x only, off screen") << QVariant(3000.0) << QVariant() << false << QPointF();
    // A spot is found only if it is still on a screen: at −500 the core ends at −358, left of
    // everything. Text for x reads as 0 in the next row, where the core starts at 40 and is
    // visible.
    QTest::newRow("off screen") << QVariant(-500.0) << QVariant(400.0) << false << QPointF();
    QTest::newRow("x is text") << QVariant(QStringLiteral("abc")) << QVariant(400.0) << true
                               << QPointF(0, 400);
}

void TestBookController::savedOrigin() {
    QFETCH(QVariant, x);
    QFETCH(QVariant, y);
    QFETCH(bool, found);
    QFETCH(QPointF, origin);
    Fixture f;
    // An invalid variant stands for a key that was never written, so it must not be stored.
    if (x.isValid())
        f.defaults->setValue(QStringLiteral("bookX"), x);
    if (y.isValid())
        f.defaults->setValue(QStringLiteral("bookY"), y);
    f.make();
    const auto saved = f.book->savedOrigin();
    QCOMPARE(saved.has_value(), found);
    if (found)
        QCOMPARE(*saved, origin);
}

void TestBookController::ghostOriginOnThePanelsOwnScreen() {
    Fixture f({kMain, kRight});
    f.make();
    // x = right edge − 182 − 6, y = vertical middle − 119.
    f.screens.setOrigin(f.book->panel(), QPointF(300, 300));
    // On the main screen this is 1512 − 188 = 1324 and 25 + 460 − 119 = 366, the numbers the later
    // ghost tests expect. On the right screen it is 3244 and 421.
    QCOMPARE(f.book->ghostOrigin(), std::optional<QPointF>(QPointF(1324, 25 + 460 - 119)));
    f.screens.setOrigin(f.book->panel(), QPointF(2000, 300));
    QCOMPARE(f.book->ghostOrigin(), std::optional<QPointF>(QPointF(1512 + 1920 - 188, 540 - 119)));
    // Off every screen: the main screen.
    f.screens.setOrigin(f.book->panel(), QPointF(9000, 9000));
    QCOMPARE(f.book->ghostOrigin(), std::optional<QPointF>(QPointF(1324, 366)));
}

void TestBookController::walkDuration_data() {
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("seconds");
    QTest::newRow("100 points") << 100.0 << 1.2;
    QTest::newRow("520 points") << 520.0 << 2.0;
    QTest::newRow("1000 points") << 1000.0 << 2.6;
    QTest::newRow("leftwards") << -520.0 << 2.0;
}

void TestBookController::walkDuration() {
    QFETCH(double, distance);
    QFETCH(double, seconds);
    QCOMPARE(BookController::walkDuration(distance), seconds);
}

void TestBookController::walkInFollowsItsPath() {
    Fixture f;
    // Start x = 1518; a saved x 1000 points to the left gives the longest walk.
    f.defaults->setValue(QStringLiteral("bookX"), 518.0);
    f.defaults->setValue(QStringLiteral("bookY"), 300.0);
    BookController& book = f.make();
    book.enter();
    QVERIFY(book.panel()->isVisible());
    QVERIFY(book.formPanel()->isVisible());
    QVERIFY(book.state().walking());
    QCOMPARE(f.origin(), QPointF(1518, 300));

    const double duration = 2.6;
    for (double p : {0.25, 0.5, 0.75}) {
        // Advances by what is still missing up to the wanted share of the walk, as the clock's
        // uptime began at 0 with it.
        f.clock.advance(duration * p - (f.clock.uptime()));
        // The walk starts fast and slows down: at half the time 0.5^2.2 is about 0.218, so 78 % of
        // the 1000 points are done and x is near 736.
        const double x = 1518 + (518 - 1518) * (1 - std::pow(1 - p, 2.2));
        QVERIFY2(std::abs(f.origin().x() - x) <= 1.0, qPrintable(QString::number(f.origin().x())));
        QCOMPARE(f.origin().y(), 300.0);
        // The form button rides along.
        QCOMPARE(f.originOf(book.formPanel()).x(), f.origin().x() + 91 - 25);
    }
    QVERIFY(book.isWalking());
    // Goes slightly past the end, so that a last tick can place the panel exactly on its target
    // and stop the timer.
    f.clock.advance(duration - f.clock.uptime() + 0.02);
    QCOMPARE(f.origin(), QPointF(518, 300));
    QVERIFY(!book.isWalking());
    QVERIFY(!book.state().walking());
    QCOMPARE(f.clock.pendingTimers(), 0);

    // A late tick catches up instead of slowing the walk.
    Fixture late;
    BookController& b2 = late.make();
    b2.enter();
    // One leap far beyond the 1.2 seconds that this walk of 228 points takes.
    late.clock.advance(5);
    QCOMPARE(late.origin(), QPointF(1290, 65));
    QVERIFY(!b2.isWalking());
    // The end of the walk saves nothing.
    QVERIFY(!late.defaults->contains(QStringLiteral("bookX")));
}

void TestBookController::walkInStartsOnTheTargetsScreen() {
    Fixture f({kMain, kRight});
    f.defaults->setValue(QStringLiteral("bookX"), 2500.0);
    f.defaults->setValue(QStringLiteral("bookY"), 300.0);
    BookController& book = f.make();
    book.enter();
    // The walk begins 6 points beyond the right edge of the screen that holds the saved spot, 3432
    // + 6, and so never crosses the main screen.
    QCOMPARE(f.origin(), QPointF(1512 + 1920 + 6, 300));
}

// Three separate reasons to skip the walk, each tried without the other two.
void TestBookController::enterAtOnce_data() {
    QTest::addColumn<bool>("desktopReduces");
    QTest::addColumn<QByteArray>("variable");
    QTest::newRow("desktop setting") << true << QByteArray();
    QTest::newRow("forced") << false << QByteArray("ORVO_FORCE_REDUCE_MOTION");
    QTest::newRow("no entrance") << false << QByteArray("ORVO_NO_ENTRANCE");
}

void TestBookController::enterAtOnce() {
    QFETCH(bool, desktopReduces);
    QFETCH(QByteArray, variable);
    // Declared ahead of the fixture, so the variable is set before the controller is built and
    // outlives it.
    std::optional<EnvGuard> env;
    if (!variable.isEmpty())
        env.emplace(variable.constData());
    Fixture f;
    f.motion.setDesktopReducesMotion(desktopReduces);
    BookController& book = f.make();
    book.enter();
    // The clock has not moved since enter(), so the panel must have been placed within the call
    // itself.
    QCOMPARE(f.origin(), QPointF(1290, 65));
    QVERIFY(book.panel()->isVisible());
    QVERIFY(book.formPanel()->isVisible());
    QVERIFY(!book.isWalking());
    QVERIFY(!book.state().walking());
    QCOMPARE(f.originOf(book.formPanel()), QPointF(1290 + 91 - 25, 65 + 238 - 53));
}

void TestBookController::forcedReduceMotionStaysOn() {
    Fixture f;
    BookController& book = f.make();
    QVERIFY(!book.state().reduceMotion());
    // The state follows the desktop's setting while the controller runs, in both directions.
    f.motion.setDesktopReducesMotion(true);
    QVERIFY(book.state().reduceMotion());
    f.motion.setDesktopReducesMotion(false);
    QVERIFY(!book.state().reduceMotion());

    // With the variable set, the desktop's setting can no longer switch reduced motion off.
    EnvGuard forced("ORVO_FORCE_REDUCE_MOTION");
    Fixture g;
    g.motion.setDesktopReducesMotion(true);
    BookController& b2 = g.make();
    QVERIFY(b2.state().reduceMotion());
    g.motion.setDesktopReducesMotion(false);
    QVERIFY(b2.state().reduceMotion());
}

void TestBookController::ghostEnterNeverWalks() {
    Fixture f;
    f.defaults->setValue(QStringLiteral("ghostMode"), true);
    BookController& book = f.make();
    QVERIFY(book.state().ghost());
    book.enter();
    QCOMPARE(f.origin(), QPointF(1324, 366));
    QVERIFY(!book.isWalking());
    QVERIFY(book.lightPanel()->isVisible());
    // The form button and the light strip exclude each other: ghost mode shows the strip, normal
    // mode the button.
    QVERIFY(!book.formPanel()->isVisible());
    // The strip is centred under the panel and overlaps its lowest 14 points.
    QCOMPARE(f.originOf(book.lightPanel()), QPointF(1324 + 91 - 107, 366 - 20));
}

void TestBookController::ghostDragDoesNotSave() {
    Fixture f;
    f.defaults->setValue(QStringLiteral("ghostMode"), true);
    BookController& book = f.make();
    book.enter();
    // Moving the panel and then calling onMoved is what a drag amounts to here. In ghost mode the
    // strip must follow, but the user's normal spot must not be overwritten.
    f.screens.setOrigin(book.panel(), QPointF(700, 500));
    book.hit()->onMoved();
    QVERIFY(!f.defaults->contains(QStringLiteral("bookX")));
    QCOMPARE(f.originOf(book.lightPanel()), QPointF(700 + 91 - 107, 480));
}

void TestBookController::enterDuringWalkRestarts() {
    Fixture f;
    BookController& book = f.make();
    book.enter();
    f.clock.advance(0.6);
    QVERIFY(f.origin().x() < 1500);
    // The number of timers during one walk is the measure for the second enter(): a higher count
    // would mean that the old walk still runs beside the new one.
    const int timersDuringOneWalk = f.clock.pendingTimers();
    book.enter();
    QCOMPARE(f.origin(), QPointF(1518, 65));
    QCOMPARE(f.clock.pendingTimers(), timersDuringOneWalk);
    // By now 1.3 seconds have passed since the first enter(), so the first walk would be over.
    // Another 0.6 takes the second one past its own 1.2.
    f.clock.advance(0.7);
    QVERIFY(book.isWalking()); // the new walk runs its own 1.2 s
    f.clock.advance(0.6);
    QVERIFY(!book.isWalking());
    QCOMPARE(f.origin(), QPointF(1290, 65));
    QCOMPARE(f.clock.pendingTimers(), 0);
}

void TestBookController::dragDuringWalkStopsAndSaves() {
    Fixture f;
    BookController& book = f.make();
    book.enter();
    f.clock.advance(0.4);
    // Taking hold of the panel ends the walk where it is. The two seconds that follow would reveal
    // a leftover tick pulling it away from the user's hand.
    book.hit()->onDragStart();
    QVERIFY(!book.isWalking());
    QVERIFY(!book.state().walking());
    const QPointF stopped = f.origin();
    f.clock.advance(2);
    QCOMPARE(f.origin(), stopped);
    f.screens.setOrigin(book.panel(), QPointF(600, 400));
    book.hit()->onMoved();
    QCOMPARE(f.defaults->number(QStringLiteral("bookX")), std::optional<double>(600));
    QCOMPARE(f.defaults->number(QStringLiteral("bookY")), std::optional<double>(400));
}

void TestBookController::hideDuringWalkThenShow() {
    Fixture f;
    BookController& book = f.make();
    book.enter();
    // After 0.02 seconds the panel has come only about 8 points, to x ≈ 1510, so its core starts
    // near 1550, still beyond 1512. That is why show() has to bring it back.
    f.clock.advance(0.02); // still off the screen's right edge
    book.hide();
    QVERIFY(!book.panel()->isVisible());
    QVERIFY(!book.formPanel()->isVisible());
    QVERIFY(!book.isWalking());
    QVERIFY(!f.defaults->contains(QStringLiteral("bookX")));
    book.show();
    QVERIFY(book.panel()->isVisible());
    QVERIFY(book.formPanel()->isVisible());
    QCOMPARE(f.origin(), QPointF(1290, 65));
    // Moving it back to the default spot saves that spot.
    QCOMPARE(f.defaults->number(QStringLiteral("bookX")), std::optional<double>(1290));

    // Stopped on screen, show leaves it where it is.
    f.screens.setOrigin(book.panel(), QPointF(500, 500));
    // The same hide and show as before, but now the core overlaps the visible frame, so nothing
    // needs correcting.
    book.hide();
    book.show();
    QCOMPARE(f.origin(), QPointF(500, 500));
}

void TestBookController::screenChangeKeepsOnScreen() {
    Fixture f({kMain, kRight});
    f.defaults->setValue(QStringLiteral("bookX"), 2500.0);
    f.defaults->setValue(QStringLiteral("bookY"), 300.0);
    BookController& book = f.make();
    // Puts the panel on its saved spot without showing it, so the screen change below meets a
    // hidden panel.
    book.placeHome();
    QCOMPARE(f.origin(), QPointF(2500, 300));
    // Unplugging the right screen runs the rule even for a hidden panel.
    f.screens.setScreens({kMain});
    QCOMPARE(f.origin(), QPointF(1290, 65));
    // The fallback spot replaces the saved 2500, so plugging the right screen in again does not
    // bring the panel back there.
    QCOMPARE(f.defaults->number(QStringLiteral("bookX")), std::optional<double>(1290));
    // A panel still on screen stays.
    f.screens.setOrigin(book.panel(), QPointF(200, 200));
    f.screens.setScreens({kMain, kRight});
    QCOMPARE(f.origin(), QPointF(200, 200));
}

void TestBookController::noScreenKeepsPlaceAndRetries() {
    Fixture f({kMain, kRight});
    f.defaults->setValue(QStringLiteral("bookX"), 2500.0);
    f.defaults->setValue(QStringLiteral("bookY"), 300.0);
    BookController& book = f.make();
    book.enter();
    // Long enough for the walk from 3438 to 2500, which is held to 2.6 seconds.
    f.clock.advance(5);
    QCOMPARE(f.origin(), QPointF(2500, 300));

    // Every screen gone: nothing moves, nothing is saved over the user's spot.
    f.screens.setScreens({});
    // Without a screen there is no spot to offer, not even the saved one, although its numbers are
    // still stored.
    QVERIFY(!book.defaultOrigin());
    QVERIFY(!book.ghostOrigin());
    QVERIFY(!book.savedOrigin());
    QCOMPARE(f.origin(), QPointF(2500, 300));
    // Each of these calls would normally place the panel or save a spot; with no screen they must
    // do neither. The ghost switch is turned off again so that the form button is due when the
    // screens return.
    book.keepOnScreen();
    book.show();
    book.placeHome();
    book.setGhost(true);
    book.setGhost(false);
    QCOMPARE(f.origin(), QPointF(2500, 300));
    QCOMPARE(f.defaults->number(QStringLiteral("bookX")), std::optional<double>(2500));

    // Both screens back: the saved spot is valid again and is used.
    f.screens.setScreens({kMain, kRight});
    QCOMPARE(f.origin(), QPointF(2500, 300));
    QVERIFY(book.formPanel()->isVisible());

    // Only the main screen back: the next change places the panel home.
    f.screens.setScreens({});
    // The saved 2500 lies on the screen that stays away, so the default spot is taken once the
    // main screen is back.
    book.keepOnScreen();
    f.screens.setScreens({kMain});
    QCOMPARE(f.origin(), QPointF(1290, 65));
}

void TestBookController::noScreenAtAllNeverCrashes() {
    Fixture f(std::vector<ScreenSpace::Screen>{});
    f.defaults->setValue(QStringLiteral("bookX"), 300.0);
    f.defaults->setValue(QStringLiteral("bookY"), 300.0);
    BookController& book = f.make();
    // Read in Qt's own window coordinates, as there is no screen to measure an origin from.
    const QPoint start = book.panel()->pos();
    book.enter();
    QVERIFY(book.panel()->isVisible());
    QVERIFY(!book.isWalking());
    QCOMPARE(book.panel()->pos(), start);
    // These calls have nothing to place the panel on and only need to get through; the last
    // enter() leaves it shown for the check after the screen appears.
    book.toggleForm();
    book.hide();
    book.enter();
    // A headless start that later gets its screen walks nowhere, it is placed.
    f.screens.setScreens({kMain});
    QCOMPARE(f.origin(), QPointF(300, 300));
    QVERIFY(book.panel()->isVisible());
    QVERIFY(book.formPanel()->isVisible());

    Fixture ghost(std::vector<ScreenSpace::Screen>{});
    ghost.defaults->setValue(QStringLiteral("ghostMode"), true);
    BookController& g = ghost.make();
    g.enter();
    QVERIFY(g.panel()->isVisible());
    ghost.screens.setScreens({kMain});
    // In ghost mode the first screen brings the panel to the ghost spot, not to the default or a
    // saved one.
    QCOMPARE(ghost.origin(), QPointF(1324, 366));
    QVERIFY(g.lightPanel()->isVisible());
}

void TestBookController::formButtonOnlyWhileEnabled() {
    Fixture f;
    BookController& book = f.make();
    QVERIFY(f.formAction);
    // While the click layer is disabled, a press of the form button must do nothing; the same
    // action works once it is enabled again.
    book.hit()->enabled = false;
    f.formAction();
    QVERIFY(!book.state().showsAura());
    book.hit()->enabled = true;
    f.clock.advance(10);
    f.formAction();
    QVERIFY(book.state().showsAura());
    // The animation time starts again at the switch.
    QCOMPARE(book.state().start(), f.clock.now());
    // A second press switches back, so the action is a toggle.
    f.formAction();
    QVERIFY(!book.state().showsAura());
}

void TestBookController::childPanelsRideAlong() {
    Fixture f;
    BookController& book = f.make();
    book.enter();
    f.clock.advance(5);
    QCOMPARE(ChildWindows::parentOf(book.formPanel()), book.panel());
    // A move of the panel alone, as the click layer's drag does it.
    book.panel()->move(book.panel()->pos() + QPoint(-300, -200));
    // Qt's y grows downwards, so moving by −200 raises the panel from 65 to 265, while x goes from
    // 1290 to 990. The button follows as a child window, without any callback from the click
    // layer.
    QCOMPARE(f.originOf(book.formPanel()), QPointF(990 + 91 - 25, 265 + 238 - 53));
}

void TestBookController::ghostSwitch() {
    Fixture f;
    BookController& book = f.make();
    book.enter();
    f.clock.advance(5);
    // One call stores the mode, moves the panel to the ghost spot, shows the strip, and hides and
    // detaches the form button.
    book.setGhost(true);
    QVERIFY(book.state().ghost());
    // The fallback value is the opposite of the expected one, here and after switching back, so a
    // key that was never written cannot pass.
    QCOMPARE(f.defaults->boolValue(QStringLiteral("ghostMode"), false), true);
    QCOMPARE(f.origin(), QPointF(1324, 366));
    QVERIFY(book.lightPanel()->isVisible());
    QVERIFY(!book.formPanel()->isVisible());
    QVERIFY(!ChildWindows::parentOf(book.formPanel()));

    book.setGhost(false);
    QCOMPARE(f.defaults->boolValue(QStringLiteral("ghostMode"), true), false);
    QCOMPARE(f.origin(), QPointF(1324, 366)); // stays until something moves it
    QVERIFY(!book.lightPanel()->isVisible());
    QVERIFY(book.formPanel()->isVisible());

    // Hidden, the form button is not attached.
    book.hide();
    // Attaching also shows the button, so on a hidden panel it must be refused, or the button
    // would float on the screen alone.
    book.attachFormButton();
    QVERIFY(!book.formPanel()->isVisible());
}

QTEST_MAIN(TestBookController)
#include "tst_bookcontroller.moc"
