/*
 * Plays one full visit to the focus timer on a real X display, clicking with xdotool and taking
 * pictures with import. The single test runs in stages that build on each other: the first-run
 * questions, a challenge in the framed chat, a race, its saved result, and the stored file. Two
 * kinds of time are at work: the race is measured on a manual clock, while clicks and engine
 * answers need real waiting in the event loop. The app is built from an AppEnvironment filled with
 * test objects, which have to outlive it.
 */
#include "../engine/StandInEngine.h"
#include "AppFixture.h"
#include "engine/ChallengeStore.h"
#include "engine/ChatModel.h"
#include "focus/EffortStore.h"
#include "focus/FocusResultStep.h"
#include "focus/FocusSetupSteps.h"
#include "focus/FocusTimerModel.h"
#include "focus/FocusTimerView.h"
#include "kit/SaveOrBurn.h"
#include "kit/SetupControls.h"
#include "platform/FloatingPanel.h"
#include "platform/JsonFile.h"
#include "platform/Paths.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

// A real click of the session's pointer in the middle of a widget.
void clickOn(QWidget* w) {
    QVERIFY(w);
    QVERIFY(w->isVisible());
    // The pointer works in screen coordinates, so the widget's centre is mapped from its own. A
    // widget that moves after this point would be missed, which is why callers wait for the screen
    // to settle first.
    const QPoint at = w->mapToGlobal(w->rect().center());
    // This blocks until xdotool ends, but the click itself reaches the app as an event from the
    // display server. Callers must let the event loop run, with QTRY or qWait, before they see its
    // effect.
    QProcess::execute(QStringLiteral("xdotool"),
                      {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

void shot(const QString& name) {
    QString dir = qEnvironmentVariable("ORVO_RENDER_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath();
    // The folder is made first because import writes only into one that exists. Its exit code is
    // not read, so a picture that could not be taken does not fail the test.
    QDir().mkpath(dir);
    QProcess::execute(QStringLiteral("import"), {"-window", "root", dir + QLatin1Char('/') + name + ".png"});
}

FocusTimerView* timerView(AppDelegate& app) {
    return waveScreen<FocusTimerView>(app);
}

} // namespace

// The focus timer on a real desktop, driven by the pointer: the first-run
// questions, a challenge's timer from the framed chat, a race saved and the
// note back in the chat.
class TestFocusSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        TestSupport::requirePrivateHome();
        // A skip here, in initTestCase, skips every test of the class. Without a display there is
        // nothing to click on.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the headless session");
    }

    void raceFromAChallengeCard() {
        StandInEngine engine;
        Paths::setResourcesOverride(engine.resources());
        // Resets the override on every way out, including a failed check that returns early.
        // Locals go in reverse order, so this runs after the app is destroyed and before the
        // engine is.
        auto restore = qScopeGuard([] { Paths::setResourcesOverride(QString()); });
        QFile::remove(EffortStore::defaultURL());

        QTemporaryDir folder;
        Defaults defaults(folder.filePath(QStringLiteral("test.defaults")));
        ManualClock clock;
        ReduceMotionSetting motion;
        motion.setDesktopReducesMotion(true);
        // The environment holds plain pointers to the clock, the settings and the motion object.
        // They are declared before the app and so are destroyed after it.
        AppEnvironment env;
        env.arguments = QStringList{QStringLiteral("orvo")};
        // An empty set of variables, so the ones from the session running the test do not reach
        // the app by this way.
        env.variables = QProcessEnvironment();
        env.clock = &clock;
        env.defaults = &defaults;
        env.motion = &motion;
        env.statusItem = [] { return std::make_unique<FakeStatusItem>(); };
        env.bubbleMonitor = [](std::function<void()>) { return nullptr; };
        AppDelegate app(env);
        app.applicationDidFinishLaunching();

        // The first entry: the role question, then the style question, by real clicks.
        app.enterDeva(*app.defaultWaveFrame());
        QTRY_VERIFY(app.profilePanel()->isVisible());
        FocusTimerView* view = timerView(app);
        QVERIFY(view);
        FocusTimerModel& model = app.timerModel();
        // isVisible turns true as soon as Qt shows the panel, which can be before the display
        // server has put it on screen. A pointer click sent too early would land on whatever is
        // there.
        QVERIFY(QTest::qWaitForWindowExposed(app.profilePanel()));
        QTest::qWait(300);
        shot(QStringLiteral("focus-session-role"));
        auto* role = view->findChild<FocusRoleStep*>();
        QVERIFY(role);
        clickOn(role->cards().at(0));
        QTRY_COMPARE(model.step(), FocusTimerModel::Step::style);
        // Looked up again on each try, because the style step may appear a little after the model
        // has changed its step.
        QTRY_VERIFY(view->findChild<FocusStyleStep*>());
        clickOn(view->findChild<FocusStyleStep*>()->yesCard());
        QTRY_VERIFY(app.whatsUpPanel()->isVisible());
        QVERIFY(!app.profilePanel()->isVisible());
        QCOMPARE(defaults.boolValue(QStringLiteral("devaOnboarded"), false), true);
        QCOMPARE(app.challengeStore().profile().role, QStringLiteral("founder"));

        // The framed chat, and a challenge from the stand-in engine.
        app.startDevaChat(DevaOption::rest);
        QTRY_VERIFY(app.devaChatPanel()->isVisible());
        app.runChallenge(std::nullopt);
        PillButton* capsule = nullptr;
        // The assignment sits inside the condition so that each retry searches again until the
        // challenge card has its timer button. Twenty seconds instead of the usual five leave room
        // for the engine's answer.
        QTRY_VERIFY_WITH_TIMEOUT(
            (capsule = app.devaChatPanel()->findChild<PillButton*>(QStringLiteral("timer"))), 20000);
        QTRY_VERIFY(capsule->isVisible());
        QTest::qWait(300);
        clickOn(capsule);
        QTRY_VERIFY(app.profilePanel()->isVisible());
        QVERIFY(!app.devaChatPanel()->isVisible());
        view = timerView(app);
        QVERIFY(view);
        QCOMPARE(model.task(), QStringLiteral("Challenge 1"));
        QVERIFY(model.limitMinutes());

        // A race: Start, 83 seconds, Stop.
        QTRY_VERIFY(view->findChild<FocusSetupStep*>());
        QVERIFY(QTest::qWaitForWindowExposed(app.profilePanel()));
        QTest::qWait(200);
        clickOn(view->findChild<FocusSetupStep*>()->startButton());
        QTRY_COMPARE(model.step(), FocusTimerModel::Step::running);
        // Only the manual clock moves by 83 s. The real waits before and after it add nothing, so
        // the outcome can be compared with exactly 83.0.
        clock.advance(83);
        QTest::qWait(300);
        shot(QStringLiteral("focus-session-running"));
        QTRY_VERIFY(view->findChild<PillButton*>(QStringLiteral("stop")));
        clickOn(view->findChild<PillButton*>(QStringLiteral("stop")));
        QTRY_COMPARE(model.step(), FocusTimerModel::Step::result);
        QCOMPARE(model.outcome()->seconds, 83.0);

        // Saved; the insight came from the engine; back to the chat with its note.
        FocusResultStep* result = nullptr;
        QTRY_VERIFY((result = view->findChild<FocusResultStep*>()));
        // The insight comes from the engine in its own time. Waiting for it before the save keeps
        // the result screen from changing under the pointer and lets the text be checked below.
        QTRY_VERIFY_WITH_TIMEOUT(!model.loadingInsight(), 20000);
        QTest::qWait(200);
        clickOn(result->saveOrBurn()->findChild<PillButton*>(QStringLiteral("save")));
        QTRY_COMPARE(model.choice(), ResultChoice::saved);
        QVERIFY(!model.insight().isEmpty());
        QTest::qWait(300);
        shot(QStringLiteral("focus-session-result"));
        QCOMPARE(result->finishButton()->text(), QStringLiteral("Wróć do rozmowy"));
        clickOn(result->finishButton());
        QTRY_VERIFY(app.devaChatPanel()->isVisible());
        QVERIFY(!app.profilePanel()->isVisible());
        const ChatMessage& note = app.chat().messages().last();
        QCOMPARE(note.role, ChatMessage::Role::note);
        // 83 s reads as 1:23. Only the start is compared, since the end of a note names the limit,
        // and that comes from the challenge. On failure the whole note is printed.
        QVERIFY2(
            note.text.startsWith(QStringLiteral("Wyścig z rekordem „Challenge 1”: 1:23 — pierwsza próba")),
            qPrintable(note.text));

        // The attempt is in the private data folder's file.
        QFile file(EffortStore::defaultURL());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject stored = Json::parse(file.readAll())->toObject();
        // The task is filed under its name in lower case, while the name field keeps the capital,
        // so "Challenge 1" is found under "challenge 1".
        const QJsonObject task = stored.value(QStringLiteral("challenge 1")).toObject();
        QCOMPARE(task.value(QStringLiteral("name")).toString(), QStringLiteral("Challenge 1"));
        const QJsonArray efforts = task.value(QStringLiteral("efforts")).toArray();
        QCOMPARE(efforts.size(), 1);
        QCOMPARE(efforts.first().toObject().value(QStringLiteral("seconds")).toDouble(), 83.0);
        QCOMPARE(efforts.first().toObject().value(QStringLiteral("kind")).toString(), QStringLiteral("race"));
        QVERIFY(EffortStore::defaultURL().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    }
};

QTEST_MAIN(TestFocusSession)
#include "tst_focus_session.moc"
