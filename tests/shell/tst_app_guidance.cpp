#include "../engine/StandInEngine.h"
#include "AppFixture.h"
#include "engine/ChallengeStore.h"
#include "engine/EngineTask.h"
#include "guidance/InspirationView.h"
#include "guidance/MotivationLibrary.h"
#include "guidance/MotivationView.h"
#include "kit/GuardedNav.h"
#include "platform/FloatingPanel.h"
#include "solo/SoloSetupView.h"
#include "solo/SoloTimerModel.h"

#include <QAbstractButton>
#include <QTest>

namespace {

// Lets background engine work finish and its results arrive. The pool is waited for first, up to
// 10 seconds, and the events run afterwards, as a worker's queued result is delivered only by this
// thread's event loop. Several rounds also serve events posted while earlier ones were handled.
void settle() {
    enginePool()->waitForDone(10000);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestAppGuidance : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    // "Inspiracja" opens the pager at the first story; a close keeps the story
    // for the reopen, back returns to "Co wybierasz?".
    void inspirationRoad() {
        QVERIFY(AppDelegate::canRoute(DevaOption::boost));
        AppFixture f;
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        app.startDevaChat(DevaOption::boost);
        auto* pager = hostedView<InspirationView>(app.profilePanel());
        QVERIFY(pager);
        QVERIFY(app.profilePanel()->isVisible());
        QVERIFY(!app.whatsUpPanel()->isVisible());
        QCOMPARE(f.frame(app.profilePanel()), app.waveRect());
        QCOMPARE(pager->index(), 0);
        // One step back from story 0 wraps round to 7. It also leaves the pager on a page other
        // than its first, so the reopen check below can tell a kept story from a reset one.
        QTest::mouseClick(pager->previousButton(), Qt::LeftButton);
        QCOMPARE(pager->index(), 7);

        QTest::mouseClick(pager->findChild<QAbstractButton*>(QStringLiteral("close")), Qt::LeftButton);
        QVERIFY(!app.profilePanel()->isVisible());
        // Close keeps hold of the panel: the application remembers it as the hidden one, which is
        // what reopenDeva() brings back.
        QCOMPARE(app.hiddenDevaPanel(), app.profilePanel());
        app.reopenDeva();
        f.clock.advance(1);
        QVERIFY(app.profilePanel()->isVisible());
        // The same pointer means the same view object came back, not a new one set to the old
        // page.
        QCOMPARE(hostedView<InspirationView>(app.profilePanel()), pager);
        QCOMPARE(pager->index(), 7);

        QTest::mouseClick(pager->findChild<BackButton*>()->button(), Qt::LeftButton);
        f.clock.advance(1);
        QVERIFY(!app.profilePanel()->isVisible());
        QVERIFY(app.whatsUpPanel()->isVisible());
        // Chosen again it starts over.
        app.startDevaChat(DevaOption::boost);
        QCOMPARE(hostedView<InspirationView>(app.profilePanel())->index(), 0);
    }

    void motivationRoad() {
        // Declared before the fixture and so destroyed after it: the engine's folder outlasts the
        // application that was pointed at it.
        StandInEngine engine;
        AppFixture f;
        f.variables.insert(QStringLiteral("ORVO_ENGINE_ROOT"), engine.root());
        f.variables.insert(QStringLiteral("ORVO_BRIDGE"),
                           engine.resources() + QStringLiteral("/orvo_bridge.py"));
        f.variables.insert(QStringLiteral("ORVO_KNOWLEDGE"),
                           TestSupport::fixture(QStringLiteral("motivation/knowledge.json")));
        f.variables.insert(QStringLiteral("ORVO_CONTENT"),
                           QStringLiteral(ORVO_SOURCE_DIR "/resources/orvo-content.json"));
        AppDelegate& app = f.launch();
        // The role is set before the first draw, because the draw takes it from the profile and
        // the engine's record is checked for it below.
        ChallengeProfile profile = app.challengeStore().profile();
        profile.role = QStringLiteral("developer");
        app.challengeStore().setProfile(profile);
        QVERIFY(app.motivation().available());
        app.showWhatsUp();

        app.showMotivation(true); // nothing shown yet: a draw all the same
        auto* screen = hostedView<MotivationView>(app.profilePanel());
        QVERIFY(screen);
        QVERIFY(screen->card());
        QCOMPARE(screen->state(), DevaState::boredom);
        QCOMPARE(app.motivation().role(), QStringLiteral("developer"));
        QVERIFY(!app.whatsUpPanel()->isVisible());
        // A copy, since the later draw replaces what current() gives.
        const MotivationItem first = *app.motivation().current();
        settle();

        // With a thought already on show, true keeps it and false draws one of another concept.
        app.showMotivation(true);
        QCOMPARE(*app.motivation().current(), first);
        app.showMotivation(false);
        QVERIFY(app.motivation().current()->conceptId != first.conceptId);
        // Looked up again after the new draw instead of trusting the earlier pointer.
        screen = hostedView<MotivationView>(app.profilePanel());
        QCOMPARE(screen->card()->item(), *app.motivation().current());
        settle();
        const QList<QJsonObject> records = engine.records();
        // Three calls but two requests: the opening draw and the one with false. The call in
        // between, which kept the thought, asked the engine for nothing.
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.last().value("request").toObject().value("role").toString(),
                 QStringLiteral("developer"));
        QCOMPARE(records.last().value("request").toObject().value("state").toString(),
                 QStringLiteral("boredom"));

        // "Robię challenge" empties the solo task and opens the solo setup,
        // whose back shows the same thought again.
        const MotivationItem shown = *app.motivation().current();
        // A task is put in first, so the empty one after the click proves that it was cleared.
        app.solo().setTask(QStringLiteral("Raport"));
        QTest::mouseClick(screen->findChild<QAbstractButton*>(QStringLiteral("challenge")), Qt::LeftButton);
        QCOMPARE(app.solo().task(), QString());
        auto* setup = hostedView<SoloSetupView>(app.profilePanel());
        QVERIFY(setup);
        setup->findChild<BackButton*>()->button()->click();
        screen = hostedView<MotivationView>(app.profilePanel());
        QVERIFY(screen);
        QVERIFY(app.profilePanel()->isVisible());
        QCOMPARE(*app.motivation().current(), shown);

        QTest::mouseClick(screen->findChild<BackButton*>()->button(), Qt::LeftButton);
        f.clock.advance(1);
        QVERIFY(!app.profilePanel()->isVisible());
        QVERIFY(app.whatsUpPanel()->isVisible());

        // The panel went away through back just above, so it is opened once more to try the other
        // way out.
        app.showMotivation(true);
        QTest::mouseClick(hostedView<MotivationView>(app.profilePanel())
                              ->findChild<QAbstractButton*>(QStringLiteral("close")),
                          Qt::LeftButton);
        QVERIFY(!app.profilePanel()->isVisible());
        QCOMPARE(app.hiddenDevaPanel(), app.profilePanel());
    }

    // Without the engine there is no knowledge: the screen shows no card.
    void motivationWithoutAnEngine() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        // Asks for a new draw, so the missing card can't come from a wish to keep a thought that
        // was never there.
        app.showMotivation(false);
        auto* screen = hostedView<MotivationView>(app.profilePanel());
        QVERIFY(screen);
        QVERIFY(!screen->card());
        QVERIFY(!app.motivation().current());
        QVERIFY(!app.motivation().available());
    }
};

QTEST_MAIN(TestAppGuidance)
#include "tst_app_guidance.moc"
