/*
 * Takes the whole application object through its opening, the aura orb and the later scene. A test
 * sets up the fixture first, then calls launch(), and from there moves time with the manual clock
 * and gives the answers a user would click. Results are read from the director's phase and from
 * which panels are visible. Menu commands go through the status menu's real actions, and the
 * answers given end up in the poll log kept in the fixture's defaults.
 */
#include "AppFixture.h"
#include "companion/MascotState.h"
#include "platform/FloatingPanel.h"
#include "scenes/OpeningStage.h"
#include "scenes/PollLog.h"
#include "scenes/SceneWidgets.h"
#include "scenes/WaveBackdrop.h"

#include <QAction>
#include <QMenu>
#include <QTest>

namespace {

// Announces the menu as about to show first, so its entries reflect the current state before they
// are searched. Actions obtained earlier should be looked up again afterwards, as the replay test
// does. Gives null when the entry is absent.
QAction* actionNamed(AppDelegate& app, const QString& name) {
    emit app.statusMenu()->aboutToShow();
    for (QAction* a : app.statusMenu()->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

using Phase = OpeningDirector::Phase;

} // namespace

// The opening and the scene on the application object: fake screens, a
// manual clock, reduced motion (so each step comes at once).
class TestOpeningRoad : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }
    // Runs before every test and every data row, so wins saved by one do not reach the next.
    void init() { AppFixture::writeWins({}); }

    // The opening plays only when it is wanted, a screen exists and the self-test argument is
    // absent; each of the other rows breaks one of these conditions.
    void theLaunchPlaysTheOpening_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("opening");
        QTest::addColumn<bool>("screens");
        QTest::addColumn<bool>("plays");
        QTest::newRow("a plain start") << QStringList() << true << true << true;
        QTest::newRow("ORVO_NO_OPENING") << QStringList() << false << true << false;
        QTest::newRow("--gui-selftest")
            << QStringList{QStringLiteral("--gui-selftest")} << true << true << false;
        QTest::newRow("no screen") << QStringList() << true << false << false;
    }
    void theLaunchPlaysTheOpening() {
        QFETCH(QStringList, args);
        QFETCH(bool, opening);
        QFETCH(bool, screens);
        QFETCH(bool, plays);
        AppFixture f(args);
        // The fixture's settings and screens must be in place before launch(), which decides
        // whether the opening plays.
        f.opening = opening;
        if (!screens)
            f.screens.setScreens({});
        AppDelegate& app = f.launch();
        QCOMPARE(app.opening()->phase(), plays ? Phase::playing : Phase::idle);
        // The normal entrance and the opening exclude each other: the step is logged exactly when
        // nothing plays.
        QCOMPARE(f.steps.contains(QStringLiteral("enter")), !plays);
        QCOMPARE(app.opening()->seaPanel()->isVisible(), plays);
        if (plays)
            QVERIFY(!app.book()->panel()->isVisible());
    }

    void yesEntersTheDevaWave_data() {
        QTest::addColumn<bool>("onboarded");
        QTest::newRow("onboarded: What's up") << true;
        QTest::newRow("first start: the timer's questions") << false;
    }
    void yesEntersTheDevaWave() {
        QFETCH(bool, onboarded);
        AppFixture f;
        f.opening = true;
        f.defaults->setValue(QStringLiteral("devaOnboarded"), onboarded);
        AppDelegate& app = f.launch();
        // Just over 0.3 s of clock time carries the reduced-motion opening from playing to its
        // question; answer() belongs after that.
        f.clock.advance(0.31);
        QCOMPARE(app.opening()->phase(), Phase::asking);
        app.opening()->answer(true);
        QCOMPARE(app.opening()->phase(), Phase::idle);
        const QRectF R = OpeningDirector::panelRect(AppFixture::visibleFrame);
        QVERIFY(app.opening()->morph()->isVisible());
        if (onboarded) {
            QVERIFY(app.whatsUpPanel()->isVisible());
            // Both rectangles derive from the visible frame: the panel fills R, and the morph
            // extends past it by the rim on all four sides. With a rim of 10 it would be 20 wider
            // and 20 higher than R.
            QCOMPARE(f.frame(app.whatsUpPanel()), R);
            // The finished wave sits just around it.
            QCOMPARE(f.frame(app.opening()->morph()), R.adjusted(-WaveBackdrop::rim, -WaveBackdrop::rim,
                                                                 WaveBackdrop::rim, WaveBackdrop::rim));
        } else {
            QVERIFY(!app.whatsUpPanel()->isVisible());
            // Either the profile panel or another visible panel of the wave will do as the place
            // for the first questions.
            QVERIFY(app.profilePanel()->isVisible() || app.visibleDevaPanel());
        }
        // Settled: the companion comes back.
        QVERIFY(app.book()->panel()->isVisible());
        // One answer leaves one entry in the log.
        QCOMPARE(PollLog::entries(*f.defaults).size(), 1);
    }

    void theOrbHiddenComesBackFromTheMenuAndTheTray() {
        AppFixture f;
        f.opening = true;
        AppDelegate& app = f.launch();
        f.clock.advance(0.31);
        app.opening()->answer(false);
        QCOMPARE(app.opening()->phase(), Phase::aura);
        // While the orb is on screen the menu has no entry to bring it back.
        QVERIFY(!actionNamed(app, QStringLiteral("showAura")));
        app.opening()->minimizeAura();
        // Hiding the orb takes clock time as well, so the panel is checked only after the advance.
        f.clock.advance(0.3);
        QVERIFY(!app.opening()->auraPanel()->isVisible());
        QAction* show = actionNamed(app, QStringLiteral("showAura"));
        QVERIFY(show);
        QCOMPARE(show->text(), QStringLiteral("Pokaż aurę"));
        show->trigger();
        QVERIFY(app.opening()->auraPanel()->isVisible());
        app.opening()->minimizeAura();
        f.clock.advance(0.3);
        // Reopening the application is the second way back, and it reports the request as handled.
        QVERIFY(app.applicationShouldHandleReopen());
        QVERIFY(app.opening()->auraPanel()->isVisible());
        // While the orb rests, a reopen opens nothing else.
        app.applicationShouldHandleReopen();
        QVERIFY(!app.visibleDevaPanel());
    }

    void theReplayWaitsForAQuietOpening() {
        AppFixture f;
        f.opening = true;
        AppDelegate& app = f.launch();
        QAction* replay = actionNamed(app, QStringLiteral("replayOpening"));
        QVERIFY(!replay->isEnabled()); // playing
        f.clock.advance(0.31);
        app.opening()->answer(false);
        // Looked up again because the menu has been refreshed since; the entry is enabled now that
        // the opening rests in its aura phase.
        replay = actionNamed(app, QStringLiteral("replayOpening"));
        QVERIFY(replay->isEnabled());
        // Shows the companion on purpose, so the check that the replay hides it has something to
        // prove.
        app.book()->show();
        replay->trigger();
        QCOMPARE(app.opening()->phase(), Phase::playing);
        QVERIFY(!app.opening()->auraPanel()->isVisible());
        QVERIFY(!app.book()->panel()->isVisible());
        app.replayOpening(); // ignored while it plays
        QCOMPARE(app.opening()->phase(), Phase::playing);
    }

    void theSceneEndsInTheGhostAndItsLight() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.startSceneNow();
        SceneDirector* scene = app.director();
        // No clock advance is needed: with reduced motion the scene is frozen on its question as
        // soon as it starts.
        QCOMPARE(scene->phase(), SceneDirector::Phase::frozen);
        QVERIFY(scene->pollPanel()->isVisible());
        scene->answer(false);
        QVERIFY(app.book()->state().ghost());
        QVERIFY(app.book()->lightPanel()->isVisible());
        QVERIFY(app.book()->lightPanel()->findChild<LightButton*>());
        app.lightOn();
        QVERIFY(!app.book()->state().ghost());
        // The second run goes through the director pointer taken before the first, so the same
        // object has to serve both scenes.
        app.startSceneNow();
        scene->answer(true);
        QVERIFY(app.whatsUpPanel()->isVisible());
        QStringList words;
        for (const QString& e : PollLog::entries(*f.defaults))
            words << e.section(QLatin1Char(' '), -1);
        QCOMPARE(words, (QStringList{QStringLiteral("nie"), QStringLiteral("tak")}));
    }

    void hidingTheCompanionCancelsTheScene() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.startSceneNow();
        QVERIFY(app.director()->active());
        // Uses the action name of the companion menu's entry, so the same dispatch runs as for a
        // menu click. The companion is visible after launch, so toggling hides it.
        app.perform(QStringLiteral("toggleBook"));
        QVERIFY(!app.director()->active());
        QVERIFY(!app.director()->pollPanel()->isVisible());
    }
};

QTEST_MAIN(TestOpeningRoad)
#include "tst_opening_road.moc"
