/*
 * Plays whole scenes of the companion and its skateboard on a manual clock and checks their
 * phases, positions, log entries and cooldowns. A scene runs from the approach to a frozen jump
 * under a poll. Yes leads through a landing and a ride home with the chat opened, no through a
 * cord and a dimmed screen to the ghost, and silence to a walk home. The Scene fixture owns the
 * objects the director borrows, and tests move time either in one step or tick by tick until a
 * condition holds. The director keeps ticking after the phase is idle while the board or the
 * overlay still moves.
 */
#include "scenes/SceneDirector.h"

#include "TestSupport.h"
#include "companion/BookController.h"
#include "companion/BookHitView.h"
#include "companion/MascotState.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/FloatingPanel.h"
#include "platform/ReduceMotion.h"
#include "platform/ScreenSpace.h"
#include "scenes/PollLog.h"
#include "scenes/SceneWidgets.h"

#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>

namespace {

// Coordinates grow upwards here, so QRectF::bottom() of a window is its upper edge on the screen
// and top() its lower one.
const ScreenSpace::Screen kScreen{QRectF(0, 0, 1512, 982), QRectF(0, 25, 1512, 920)};
// The companion's x that centres it on the screen.
const double kCenterX = 756 - 91;
const double kTick = 1.0 / 60.0;

// One complete set-up per test. The director and the book controller hold pointers or references
// to the other members, so those must live at least as long.
struct Scene {
    QTemporaryDir dir;
    ManualClock clock;
    ScreenSpace screens{{kScreen}};
    ReduceMotionSetting motion;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<BookController> book;
    std::unique_ptr<SceneDirector> director;
    int chats = 0;
    QPointF home{1200, 60};

    explicit Scene(bool reduce = false) {
        // Set before the controller and the director exist, so they see the right motion setting
        // from their first moment.
        motion.setDesktopReducesMotion(reduce);
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("test.defaults")));
        BookController::Parts parts;
        parts.content = [](MascotState&) { return new QWidget; };
        book = std::make_unique<BookController>(
            [] {}, [] {}, [] { return nullptr; }, parts,
            BookController::Environment{&screens, defaults.get(), &clock, &motion});
        SceneEnvironment env;
        env.screens = &screens;
        env.clock = &clock;
        env.defaults = defaults.get();
        director = std::make_unique<SceneDirector>(
            *book, [this] { ++chats; }, env);
    }
    // The director refers to the book controller and must be gone before it.
    ~Scene() {
        director.reset();
        book.reset();
    }

    SceneDirector& d() { return *director; }
    MascotState& state() { return book->state(); }
    QPointF origin() const { return screens.originOf(book->panel()); }
    QPointF boardOrigin() const { return screens.originOf(director->boardPanel()); }

    // The companion has to be visible, or start() does nothing. The position is set before the
    // start because the scene takes it as the home to return to.
    void startAt(QPointF at) {
        home = at;
        book->show();
        screens.setOrigin(book->panel(), home);
        d().start();
    }
    // Ticks until pred holds; the seconds it took, or -1 after `limit`.
    double tickUntil(const std::function<bool()>& pred, double limit = 30) {
        // The condition is tested before the first tick, so one that already holds gives 0.
        // Callers compare with > 0 where time must have passed and with >= 0 where it need not.
        // Results are exact to one tick.
        double t = 0;
        while (!pred()) {
            if (t > limit)
                return -1;
            clock.advance(kTick);
            t += kTick;
        }
        return t;
    }
    void toPoll() {
        // Requires that the approach took time, which holds with motion on; under reduced motion
        // the poll appears at once, so that test calls startAt itself.
        startAt(home);
        QVERIFY(tickUntil([this] { return d().phase() == SceneDirector::Phase::frozen; }) > 0);
    }
    QStringList words() const {
        QStringList w;
        for (const QString& e : PollLog::entries(*defaults))
            w << e.section(QLatin1Char(' '), 1);
        return w;
    }
};

using Phase = SceneDirector::Phase;

} // namespace

class TestSceneDirector : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void thePlan_data() {
        QTest::addColumn<double>("homeX");
        QTest::addColumn<double>("dir");
        QTest::addColumn<double>("jumpStartX");
        QTest::addColumn<double>("tJump");
        QTest::addColumn<double>("boardFrom");
        // The board waits out of sight, 8 points beyond the edge: at 1512 + 8 = 1520 on the right.
        // On the left its own width of 106 counts too, giving 0 − 106 − 8 = −114.
        const double right = kScreen.visibleFrame.right() + 8;
        const double left = kScreen.visibleFrame.left() - 106 - 8;
        // The run covers 1200 − 735 = 465 points at 380 a second, about 1.22 s; with the 0.75 s
        // wait the jump comes at about 1.97 s. The board enters from behind the figure and rolls
        // the same way.
        QTest::newRow("far right: runs left")
            << 1200.0 << -1.0 << kCenterX + 70 << (1200 - (kCenterX + 70)) / 380 + 0.75 << right;
        QTest::newRow("far left: runs right")
            << 100.0 << 1.0 << kCenterX - 70 << (kCenterX - 70 - 100) / 380 + 0.75 << left;
        QTest::newRow("70 points right of the middle: no run")
            << kCenterX + 70 << -1.0 << kCenterX + 70 << 0.75 << right;
        // Closer than the usual 70 points of run-up, so the figure jumps from where it stands
        // instead of first backing away.
        QTest::newRow("40 points right of the middle: jumps from home")
            << kCenterX + 40 << -1.0 << kCenterX + 40 << 0.75 << right;
        QTest::newRow("at the middle: counts as running right")
            << kCenterX << 1.0 << kCenterX << 0.75 << left;
    }
    void thePlan() {
        QFETCH(double, homeX);
        QFETCH(double, dir);
        QFETCH(double, jumpStartX);
        QFETCH(double, tJump);
        QFETCH(double, boardFrom);
        const auto p = SceneDirector::plan(QPointF(homeX, 60), kScreen.visibleFrame);
        QCOMPARE(p.centerX, kCenterX);
        QCOMPARE(p.dir, dir);
        QCOMPARE(p.jumpStartX, jumpStartX);
        QVERIFY(std::abs(p.tJump - tJump) < 1e-9);
        QVERIFY(std::abs(p.tPeak - (tJump + 0.42)) < 1e-9);
        QCOMPARE(p.boardFrom, boardFrom);
        // Centres the board under the figure: half of 182 less half of 106 is 38, so it starts at
        // 703 and its middle is at 703 + 53 = 756.
        QCOMPARE(p.boardAt, kCenterX + 38);
    }

    void theApproachFreezesUnderThePoll() {
        Scene s;
        s.startAt(QPointF(1200, 60));
        QCOMPARE(s.d().phase(), Phase::approach);
        QVERIFY(s.d().isTicking());
        // The companion takes no clicks during a scene; the endings check that this is undone.
        QVERIFY(!s.book->hit()->enabled);
        QVERIFY(s.d().boardPanel()->isVisible());
        QCOMPARE(s.d().boardPanel()->size(), QSize(106, 32));
        // The figure waits 0.75 s, then runs left.
        s.clock.advance(0.7);
        QCOMPARE(s.origin().x(), 1200.0);
        s.clock.advance(0.2);
        QCOMPARE(s.state().act().kind, SceneAct::Kind::run);
        QVERIFY(s.origin().x() < 1200);
        const auto plan = SceneDirector::plan(QPointF(1200, 60), kScreen.visibleFrame);
        QVERIFY(s.tickUntil([&s] { return s.d().phase() == Phase::frozen; }) > 0);
        // The window's height stays that of home; the jump shows in the act, held at its midpoint
        // of 0.5.
        QCOMPARE(s.origin(), QPointF(kCenterX, 60));
        // Windows stand on whole points.
        QVERIFY(std::abs(s.boardOrigin().x() - plan.boardAt) <= 1);
        QVERIFY(std::abs(s.boardOrigin().y() - (60 + 13.5)) <= 1);
        QCOMPARE(s.state().act(), SceneAct::jump(0.5, -1));
        QVERIFY(s.state().frozenAt().has_value());
        QVERIFY(s.d().pollPanel()->isVisible());
        // The tail's tip 4 points above the head, 14 under the window's top.
        const QRectF window = s.screens.frameOf(s.book->panel());
        const QRectF poll = s.screens.frameOf(s.d().pollPanel());
        // The tail's tip lies 14 points above the poll's lower edge, hence poll.top() + 14, and
        // the head 14 below the companion's upper edge.
        QCOMPARE(poll.top() + 14, window.bottom() - 14 + 4);
        QCOMPARE(poll.center().x(), window.center().x());
        s.clock.advance(0.3);
        QCOMPARE(s.d().pollPanel()->windowOpacity(), 1.0);
        // Frozen, nothing moves but the clock does not stop either (the board has arrived).
        s.d().start(); // ignored while a scene runs
        QCOMPARE(s.d().phase(), Phase::frozen);
    }

    void yesRidesIntoTheMenuAndHome() {
        Scene s;
        s.toPoll();
        s.d().answer(true);
        s.d().answer(false); // a second press is ignored
        QCOMPARE(s.words(), QStringList{QStringLiteral("tak")});
        QVERIFY(!s.d().pollPanel()->isVisible());
        QCOMPARE(s.d().phase(), Phase::landing);
        QVERIFY(s.d().landingAfterYes());
        // Just short of the 0.42 s; the tick loop then has to open the chat within 0.05 s, so the
        // two checks enclose the moment.
        s.clock.advance(0.4);
        QCOMPARE(s.chats, 0);
        // What's up opens 0.42 s after the answer, as the ride begins.
        const double opened = s.tickUntil([&s] { return s.chats > 0; });
        QVERIFY(opened >= 0 && opened < 0.05);
        QCOMPARE(s.d().phase(), Phase::ride);
        QCOMPARE(s.state().act(), SceneAct::ride(1));
        // The whole window now rises by 24.4 points to put the figure on the board, rounded to a
        // whole point.
        QVERIFY(std::abs(s.origin().y() - (60 + 24.4)) <= 1);
        // max(|1200 − 665| / 320, 0.9) s of ride, then 0.35 s of stepping off.
        const double ride = s.tickUntil([&s] { return s.d().phase() == Phase::stepOff; });
        // 535 / 320 is about 1.67 s and above the minimum of 0.9. The tolerance covers two ticks,
        // one for each end of the phase.
        QVERIFY(std::abs(ride - 535.0 / 320) < 0.04);
        QVERIFY(s.tickUntil([&s] { return s.d().phase() == Phase::idle; }) > 0.3);
        QCOMPARE(s.origin(), s.home);
        QVERIFY(s.book->hit()->enabled);
        // Exact, because tickUntil stops right after the tick that ended the scene and the clock
        // has not moved since. The pause after a yes is 30 minutes.
        QCOMPARE(s.d().nextAllowed(), s.clock.now().addSecs(1800));
        // The board keeps the ride's direction (right) and is gone soon after.
        const double boardX = s.boardOrigin().x();
        s.clock.advance(0.1);
        QVERIFY(s.boardOrigin().x() > boardX);
        // The scene is over, but the ticker must run until the board has left the screen, then
        // stop by itself.
        QVERIFY(s.tickUntil([&s] { return !s.d().isTicking(); }, 4.1) >= 0);
        QVERIFY(!s.d().boardPanel()->isVisible());
        QCOMPARE(s.chats, 1);
    }

    void noDimsTheScreenAndLeavesTheGhost() {
        Scene s;
        s.toPoll();
        // Taken before the answer, as the board has to leave without waiting for the landing.
        const double boardX = s.boardOrigin().x();
        s.d().answer(false);
        QCOMPARE(s.words(), QStringList{QStringLiteral("nie")});
        // The board rolls on forwards (left) at once.
        s.clock.advance(kTick * 2);
        QVERIFY(s.boardOrigin().x() < boardX);
        QVERIFY(s.tickUntil([&s] { return s.d().phase() == Phase::cord; }) > 0.35);
        QCOMPARE(s.origin(), QPointF(kCenterX, 60)); // beside the board, not raised
        // The light goes out about 0.95 s into the cord. 0.94 and 0.97 enclose that moment with
        // room for the tick by which the phase change may have been seen late.
        s.clock.advance(0.94);
        QCOMPARE(s.d().overlayTarget(), 0.0);
        QVERIFY(!s.d().overlay()->isVisible());
        s.clock.advance(0.03);
        QCOMPARE(s.d().overlayTarget(), 0.55);
        QVERIFY(s.d().overlay()->isVisible());
        // A point short of the whole screen at its top.
        QCOMPARE(s.screens.frameOf(s.d().overlay()), QRectF(0, 0, 1512, 981));
        int ticks = 0;
        // Dimming goes in even steps, one a tick, so counting ticks measures its length: 18 steps,
        // or 0.3 s. The cap ends the loop if the target is never reached.
        while (s.d().overlayOpacity() < 0.55 && ticks < 100) {
            s.clock.advance(kTick);
            ++ticks;
        }
        QVERIFY(ticks >= 16 && ticks <= 18); // 18 steps, some already taken
        // The ghost at 1.6 s of the cord.
        QVERIFY(s.tickUntil([&s] { return s.state().ghost(); }, 1) > 0);
        // The panel hides as the ghost takes over and returns 0.35 s later; in between the phase
        // is already idle.
        QVERIFY(!s.book->panel()->isVisible());
        QCOMPARE(s.d().phase(), Phase::idle);
        QVERIFY(std::abs(s.d().nextAllowed().msecsTo(s.clock.now())) <= 5); // no cooldown
        const double shown = s.tickUntil([&s] { return s.book->panel()->isVisible(); }, 1);
        QVERIFY(std::abs(shown - 0.35) < 0.03);
        QCOMPARE(s.d().overlayTarget(), 0.0);
        ticks = 0;
        while (s.d().overlayOpacity() > 0 && ticks < 100) {
            s.clock.advance(kTick);
            ++ticks;
        }
        // Lightening takes 42 steps, or 0.7 s, more than twice as long as the dimming.
        QVERIFY(ticks >= 41 && ticks <= 43);
        QVERIFY(!s.d().overlay()->isVisible());
        QVERIFY(s.tickUntil([&s] { return !s.d().isTicking(); }, 4) >= 0);
        QVERIFY(s.book->lightPanel() && s.book->lightPanel()->isVisible());
    }

    void silenceWalksHome() {
        Scene s;
        s.toPoll();
        // 19.9 s and then 20.1 s enclose the 20 s the poll waits. Silence is logged as an answer
        // of its own, never as a no.
        s.clock.advance(19.9);
        QCOMPARE(s.d().phase(), Phase::frozen);
        QVERIFY(s.words().isEmpty());
        s.clock.advance(0.2);
        QCOMPARE(s.words(), QStringList{QStringLiteral("brak odpowiedzi")});
        QVERIFY(s.tickUntil([&s] { return s.d().phase() == Phase::walkHome; }) > 0.2);
        QVERIFY(s.state().walking());
        // The walk covers 535 points at 200 a second, 2.675 s, which is slower than the ride over
        // the same distance.
        QVERIFY(s.tickUntil([&s] { return s.d().phase() == Phase::idle; }) >= 535.0 / 200 - 0.05);
        QCOMPARE(s.origin(), s.home);
        QVERIFY(!s.state().walking());
        // Ten minutes after silence, against thirty after a yes.
        QCOMPARE(s.d().nextAllowed(), s.clock.now().addSecs(600));
        // A late answer changes and logs nothing.
        s.d().answer(true);
        QCOMPARE(s.words().size(), 1);
        QCOMPARE(s.chats, 0);
    }

    void cancel() {
        Scene s;
        // A fixed past date that no cooldown would produce, so an idle cancel that set one would
        // be noticed.
        const QDateTime before = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
        s.d().setNextAllowed(before);
        s.d().cancel(); // idle: only hides and stops
        QCOMPARE(s.d().nextAllowed(), before);
        s.toPoll();
        s.d().answer(true);
        QVERIFY(s.tickUntil([&s] { return s.d().phase() == Phase::ride; }) > 0);
        s.clock.advance(0.3);
        // Cancelling mid-ride puts the companion home at once, without a walk or a step off, hides
        // the board and the poll, and sets the ten-minute pause.
        s.d().cancel();
        QCOMPARE(s.d().phase(), Phase::idle);
        QCOMPARE(s.origin(), s.home);
        QVERIFY(!s.d().isTicking());
        QVERIFY(!s.d().boardPanel()->isVisible());
        QVERIFY(!s.d().pollPanel()->isVisible());
        QCOMPARE(s.d().nextAllowed(), s.clock.now().addSecs(600));
        QVERIFY(s.book->hit()->enabled);
        // The start ignores the cooldown.
        s.d().start();
        QCOMPARE(s.d().phase(), Phase::approach);
    }

    void reducedMotion_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Tak") << true;
        QTest::newRow("Nie") << false;
    }
    void reducedMotion() {
        QFETCH(bool, yes);
        Scene s(true);
        s.startAt(QPointF(1200, 60));
        // No approach and no ticks: start() itself goes to the frozen phase with the poll fully
        // opaque.
        QCOMPARE(s.d().phase(), Phase::frozen);
        QVERIFY(!s.d().isTicking());
        QCOMPARE(s.d().pollPanel()->windowOpacity(), 1.0);
        const QRectF window = s.screens.frameOf(s.book->panel());
        // The figure stands instead of hanging in a jump, so its head is 56 points below the
        // window's upper edge, 42 lower than in the animated scene.
        QCOMPARE(s.screens.frameOf(s.d().pollPanel()).top() + 14, window.bottom() - 56 + 4);
        s.d().answer(yes);
        // The answer completes the scene within the call: a yes opens the chat and goes home, a no
        // leaves the ghost without dimming the screen.
        QCOMPARE(s.d().phase(), Phase::idle);
        QCOMPARE(s.chats, yes ? 1 : 0);
        QCOMPARE(s.state().ghost(), !yes);
        QCOMPARE(s.d().nextAllowed(), s.clock.now().addSecs(yes ? 1800 : 0));
        QVERIFY(!s.d().overlay()->isVisible());
        QVERIFY(!s.d().isTicking());
        if (yes)
            QCOMPARE(s.origin(), QPointF(1200, 60));
    }

    void startsOnlyForAVisibleOrdinaryCompanion() {
        Scene s;
        s.d().start(); // hidden
        QCOMPARE(s.d().phase(), Phase::idle);
        s.book->show();
        s.state().setShowsAura(true);
        s.d().start();
        QCOMPARE(s.d().phase(), Phase::idle);
        // Lifted again so that the missing screen is the one remaining reason to refuse.
        s.state().setShowsAura(false);
        s.screens.setScreens({});
        s.d().start(); // no screen: no scene
        QCOMPARE(s.d().phase(), Phase::idle);
        QVERIFY(!s.d().isTicking());
    }

    void aSceneUnderWayOutlivesTheScreen() {
        Scene s;
        s.toPoll();
        // The screen disappears after the scene has taken its measurements; the no branch must
        // still reach the ghost and then stop ticking, though start() would now refuse.
        s.screens.setScreens({});
        s.d().answer(false);
        QVERIFY(s.tickUntil([&s] { return s.state().ghost(); }, 5) > 0);
        QVERIFY(s.tickUntil([&s] { return !s.d().isTicking(); }, 5) >= 0);
    }
};

QTEST_MAIN(TestSceneDirector)
#include "tst_scene_director.moc"
