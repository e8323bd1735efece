#include "../engine/StandInEngine.h"
#include "AppFixture.h"
#include "Desktop.h"
#include "TestScreens.h"
#include "engine/EngineTask.h"
#include "guidance/InspirationView.h"
#include "guidance/MotivationLibrary.h"
#include "guidance/MotivationView.h"
#include "guidance/WhatsUpView.h"
#include "kit/GuardedNav.h"
#include "platform/FloatingPanel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

using namespace Desktop;
using TestScreens::centreIn;
using TestScreens::layOut;

namespace {

// Picks out the lit dot of the pager. Blue under 140 keeps white and cream out: (240, 200, 90)
// passes, (250, 245, 235) does not.
bool gold(const QColor& c) {
    return c.red() > 220 && c.green() > 170 && c.green() < 230 && c.blue() < 140;
}

// Only lower bounds, so white passes too. Blue must be above 160 here and below 140 in gold, so no
// colour can be both.
bool creamy(const QColor& c) {
    return c.red() > 190 && c.green() > 180 && c.blue() > 160;
}

} // namespace

class TestGuidanceSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        TestSupport::requirePrivateHome();
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the headless session");
    }

    // The real orvo: "Inspiracja" pages round the stories, a close keeps the
    // story for the reopen, and back returns to "Co wybierasz?".
    void inspirationOnTheDesktop() {
        // These two views are rulers: they are laid out only to measure where things are and are
        // not clicked, so their callbacks do nothing. The running orvo draws the same views in a
        // window of its own.
        WhatsUpFields fields;
        fields.choose = [](DevaOption) {};
        fields.showDone = [] {};
        fields.close = [] {};
        WhatsUpView whatsUp(std::move(fields));
        layOut(whatsUp);
        InspirationView pager([] {}, [] {}, 0);
        layOut(pager);
        const QPoint boost = centreIn(&whatsUp, whatsUp.cards().at(4));
        const QWidget* firstCard = whatsUp.cards().at(0);
        // A point on the first card, inside its left edge and 17 below its middle, mapped to the
        // whole view. A creamy pixel there is the sign that What's up is on screen.
        const QPoint disc =
            firstCard->mapTo(&whatsUp, QPoint(HoverCard::bleedH + 16 + 22, firstCard->height() / 2 + 17));
        QList<QPoint> dots;
        for (const PillButton* dot : pager.dots())
            dots << centreIn(&pager, dot);

        QProcess orvo;
        QVERIFY(startOrvo(orvo, {QStringLiteral("ORVO_NO_OPENING"), QStringLiteral("ORVO_NO_ENTRANCE")}));
        // Declared after the process object, so it is destroyed first, while the process it refers
        // to still exists.
        const KillOnLeave stop{orvo};
        const QPoint home = companionHome();
        const qint64 pid = orvo.processId();
        QVERIFY(!companionAt(home, pid).isEmpty());
        const QPoint companion = home + QPoint(91, 140);

        clickAt(companion, 2);
        // The process is another program, so its panel is recognised from outside by its size of
        // 540 × 720 and the process id.
        QVERIFY(QTest::qWaitFor([pid] { return mappedCount(QSize(540, 720), pid) == 1; }, 10000));
        const QRect panel = geometry(mappedWindowsOfSize(QSize(540, 720), pid).first());
        // Every later click and pixel adds this corner to a point measured in the copies. It is
        // taken once, so the reopened panel is expected in the same place.
        const QPoint at = panel.topLeft();
        const auto pixel = [](const QPoint& p) { return screenshot().pixelColor(p); };
        const auto shownStory = [&]() {
            // One picture serves all the dots, so they are judged at the same moment. The index of
            // the gold dot is the story's number from 0, and -1 means that no dot is lit.
            const QImage now = screenshot();
            for (int i = 0; i < dots.size(); ++i)
                if (gold(now.pixelColor(at + dots.at(i))))
                    return i;
            return -1;
        };
        QVERIFY(QTest::qWaitFor([&] { return creamy(pixel(at + disc)); }, 5000));
        keepScreenshot(QStringLiteral("guidance-whatsup"));

        clickAt(at + boost);
        QVERIFY(QTest::qWaitFor([&] { return shownStory() == 0; }, 5000));
        keepScreenshot(QStringLiteral("guidance-story-1"));
        clickAt(at + centreIn(&pager, pager.nextButton()));
        QVERIFY(QTest::qWaitFor([&] { return shownStory() == 1; }, 5000));
        clickAt(at + centreIn(&pager, pager.previousButton()));
        QVERIFY(QTest::qWaitFor([&] { return shownStory() == 0; }, 5000));
        QTest::qWait(400); // past the fade, so the second click lands on the new card's pager
        clickAt(at + centreIn(&pager, pager.previousButton()));
        // Going back from the first story wraps round to the last, index 7 of eight. That number
        // also serves the reopen below, as a fresh start would show 0.
        QVERIFY(QTest::qWaitFor([&] { return shownStory() == 7; }, 5000));
        QTest::qWait(400);
        keepScreenshot(QStringLiteral("guidance-story-8"));

        clickAt(at + centreIn(&pager, pager.findChild<QWidget*>(QStringLiteral("close"))));
        QVERIFY(QTest::qWaitFor([pid] { return mappedCount(QSize(540, 720), pid) == 0; }, 5000));
        keepScreenshot(QStringLiteral("guidance-closed"));
        clickAt(companion, 2);
        QVERIFY(QTest::qWaitFor([&] { return shownStory() == 7; }, 5000));
        QTest::qWait(600);
        keepScreenshot(QStringLiteral("guidance-reopened-8"));

        clickAt(at + centreIn(&pager, pager.findChild<BackButton*>()->button()));
        // Both signs are needed: no lit dot means the pager is gone, and the creamy pixel means
        // What's up has taken its place, not an empty panel.
        QVERIFY(QTest::qWaitFor([&] { return shownStory() == -1 && creamy(pixel(at + disc)); }, 5000));
        QTest::qWait(600);
        keepScreenshot(QStringLiteral("guidance-back-whatsup"));
        QCOMPARE(mappedCount(QSize(540, 720), pid), 1);

        // On this desktop terminate sends SIGTERM. Exit code 0 then asks that orvo answers it by
        // ending in the normal way, within 15 seconds.
        orvo.terminate();
        QVERIFY(orvo.waitForFinished(15000));
        QCOMPARE(orvo.exitCode(), 0);
    }

    // The application object with the stand-in engine and the sample
    // knowledge: showMotivation shows a card, a real click on "Inna myśl"
    // another, and the engine's thought with lens and chapter replaces it.
    void motivationOnTheDesktop() {
        StandInEngine engine;
        // The answers are given by call: the first is left empty, the second carries a thought on
        // "goals". So the opening card must stay as it is, and only the card after the click is
        // replaced.
        engine.control(QJsonDocument::fromJson(R"({"per_call": [{}, {"reply": {"ok": true, "thought": {
            "concept_id": "goals", "lens": "Jeden cel na dziś, zapisany przed startem.",
            "lens_label": "W zespole", "chapter": {"no": 4, "pl": "Warunki deva"}}}}]})")
                           .object());
        QTemporaryDir folder;
        Defaults defaults(folder.filePath(QStringLiteral("test.defaults")));
        ReduceMotionSetting motion;
        motion.setDesktopReducesMotion(true);
        AppEnvironment env;
        env.arguments = QStringList{QStringLiteral("orvo")};
        QProcessEnvironment variables;
        variables.insert(QStringLiteral("ORVO_NO_OPENING"), QStringLiteral("1"));
        variables.insert(QStringLiteral("ORVO_NO_ENTRANCE"), QStringLiteral("1"));
        // Engine, bridge and knowledge all point at test material, while the content file is the
        // one from the source tree.
        variables.insert(QStringLiteral("ORVO_ENGINE_ROOT"), engine.root());
        variables.insert(QStringLiteral("ORVO_BRIDGE"),
                         engine.resources() + QStringLiteral("/orvo_bridge.py"));
        variables.insert(QStringLiteral("ORVO_KNOWLEDGE"),
                         TestSupport::fixture(QStringLiteral("motivation/knowledge.json")));
        variables.insert(QStringLiteral("ORVO_CONTENT"),
                         QStringLiteral(ORVO_SOURCE_DIR "/resources/orvo-content.json"));
        env.variables = variables;
        env.defaults = &defaults;
        env.motion = &motion;
        env.statusItem = [] { return std::make_unique<FakeStatusItem>(); };
        AppDelegate app(env);
        app.applicationDidFinishLaunching();
        app.showWhatsUp();
        app.showMotivation(false);
        QVERIFY(QTest::qWaitForWindowExposed(app.profilePanel()));
        auto* screen = waveScreen<MotivationView>(app);
        QVERIFY(screen && screen->card());
        // A copy, not a reference, because the current item changes after the click and the first
        // one is still needed for comparison.
        const MotivationItem first = *app.motivation().current();
        QCOMPARE(screen->card()->item(), first);
        QTRY_COMPARE(engine.records().size(), 1);
        // The request being recorded does not mean its answer was handled. The pool is drained
        // first, then the event loop runs for a while so that queued results arrive; only then
        // does an unchanged card prove anything.
        enginePool()->waitForDone(10000);
        QTest::qWait(500);
        QCOMPARE(*app.motivation().current(), first);
        keepScreenshot(QStringLiteral("guidance-motivation-first"));

        auto* another = screen->findChild<QWidget*>(QStringLiteral("another"));
        clickAt(another->mapToGlobal(another->rect().center()));
        QTRY_COMPARE(engine.records().size(), 2);
        const QJsonObject second = engine.records().at(1).value("request").toObject();
        // The request behind "Inna myśl" must name another concept than the card just seen, so the
        // click really moves on.
        QVERIFY(second.value("concept").toString() != first.conceptId);
        // The card picked locally may show first, so this waits until the engine's concept has
        // replaced it.
        QTRY_COMPARE(app.motivation().current()->conceptId, QStringLiteral("goals"));
        const MotivationItem refined = *app.motivation().current();
        // The chapter line is put together from the reply's number 4 and its Polish title. The
        // lens text becomes the business line, and its label is taken over as it stands.
        QCOMPARE(refined.chapter, QStringLiteral("Rozdział 4 · Warunki deva (mapa robocza)"));
        QCOMPARE(refined.business, QStringLiteral("Jeden cel na dziś, zapisany przed startem."));
        QCOMPARE(refined.lensLabel, QStringLiteral("W zespole"));
        // The model changes first and the card follows, so the screen is given time to catch up.
        QTRY_COMPARE(screen->card()->item(), refined);
        QTest::qWait(600);
        keepScreenshot(QStringLiteral("guidance-motivation-refined"));
    }
};

QTEST_MAIN(TestGuidanceSession)
#include "tst_guidance_session.moc"
