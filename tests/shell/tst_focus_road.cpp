/*
 * Follows the focus timer through the whole application on fakes, from the ways into it to the
 * ways out. Each test launches its own app from an AppFixture, opens the timer, then mixes direct
 * calls on the app's FocusTimerModel with mouse clicks on the widgets that show it. The results
 * are read from three places: which of the profile, What's up and chat panels is visible, the
 * notes in the chat, and the stored efforts. Time passes only when a test advances the fixture's
 * clock. The efforts file outlives a fixture, so it is removed before each test.
 */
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
#include "kit/StateQuestionView.h"
#include "platform/FloatingPanel.h"

#include <QtTest>

using Step = FocusTimerModel::Step;

namespace {

const QRectF kWave(450, 80, 540, 720);

FocusTimerView* timerView(AppDelegate& app) {
    return waveScreen<FocusTimerView>(app);
}

// Keeps the chat's order, so last() on the result is the newest note, and two lists taken at
// different times can be compared to show that nothing was added.
QStringList notes(const ChatModel& chat) {
    QStringList out;
    for (const ChatMessage& m : chat.messages())
        if (m.role == ChatMessage::Role::note)
            out << m.text;
    return out;
}

// The wave with the framed chat on it, as a challenge card finds it.
void showChat(AppDelegate& app) {
    app.showWhatsUp();
    app.showFramedChat();
    // A failed QVERIFY returns from this helper alone: the failure is recorded, but the calling
    // test carries on with its next line.
    QVERIFY(app.devaChatPanel()->isVisible());
}

} // namespace

class TestFocusRoad : public QObject {
    Q_OBJECT
private slots:
    // Runs before the first init(), so the home folder is checked before a file at the default
    // location is deleted.
    void initTestCase() { TestSupport::requirePrivateHome(); }
    // Each test starts without attempts.
    void init() { QFile::remove(EffortStore::defaultURL()); }

    void firstEntryAsksOnce() {
        AppFixture f;
        AppDelegate& app = f.launch();
        // Launching alone makes no timer model. This has to be asked before enterDeva, which opens
        // the timer's screen and needs one.
        QVERIFY(!app.hasTimerModel());
        app.enterDeva(kWave);
        QCOMPARE(app.waveRect(), kWave);
        QVERIFY(app.profilePanel()->isVisible());
        QVERIFY(!app.whatsUpPanel()->isVisible());
        FocusTimerView* view = timerView(app);
        QVERIFY(view);
        FocusTimerModel& model = app.timerModel();
        QVERIFY(model.firstRun());
        QCOMPARE(model.step(), Step::role);
        QCOMPARE(model.task(), QString());
        QVERIFY(!model.limitMinutes());
        QCOMPARE(model.kind(), TimerKind::race);

        // Answered through the screen: nothing is marked until the style's answer.
        auto* role = view->findChild<FocusRoleStep*>();
        QVERIFY(role);
        // The fourth card stands for "specialist", which the stored profile confirms further down.
        // The click is handled before mouseClick returns, so the next line can already look at the
        // settings.
        QTest::mouseClick(role->cards().at(3), Qt::LeftButton);
        QCOMPARE(f.defaults->value(QStringLiteral("devaOnboarded")), QVariant());
        // Widgets given to deleteLater go only when their deferred delete event is handled, and no
        // event loop runs here. Sending those events by hand clears out replaced widgets before
        // the next step is looked up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* style = view->findChild<FocusStyleStep*>();
        QVERIFY(style);
        QTest::mouseClick(style->noCard(), Qt::LeftButton);
        QCOMPARE(f.defaults->boolValue(QStringLiteral("devaOnboarded"), false), true);
        // Decoded from the bytes in the settings instead of asked from the app, so it shows that
        // the answers were written and can be read back. "No" on the style card is stored as
        // "collaboration".
        const auto profile = ChallengeProfile::fromStored(*f.defaults->data(ChallengeStore::profileKey));
        QVERIFY(profile);
        QCOMPARE(profile->role, QStringLiteral("specialist"));
        QCOMPARE(profile->style, std::optional<QString>(QStringLiteral("collaboration")));
        QVERIFY(!app.profilePanel()->isVisible());
        QVERIFY(app.whatsUpPanel()->isVisible());

        // The next entry goes straight to What's up.
        app.closeDeva(true);
        app.enterDeva(kWave);
        QVERIFY(app.whatsUpPanel()->isVisible());
        QVERIFY(!app.profilePanel()->isVisible());
        // The same model lives on through the close, and its step stays at the last question
        // although that screen is no longer shown. The step alone therefore does not tell which
        // panel is open.
        QCOMPARE(model.step(), Step::style);
    }

    void unansweredQuestionsAskAgain() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.enterDeva(kWave);
        app.timerModel().chooseRole(QStringLiteral("founder"));
        // Leaving halfway, with the role chosen and the style open, must not count as onboarded.
        // The setting stays unset, not false, hence the isValid check.
        QTest::mouseClick(timerView(app)->closeButton(), Qt::LeftButton);
        QVERIFY(!app.profilePanel()->isVisible());
        QVERIFY(!f.defaults->value(QStringLiteral("devaOnboarded")).isValid());
        // The role is kept, so the second entry asks only the style.
        app.enterDeva(kWave);
        QVERIFY(app.profilePanel()->isVisible());
        QCOMPARE(app.timerModel().step(), Step::style);
    }

    void timerActionNeedsTheFramedChat() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        // The action reads as timer, minutes, kind and task, split at the bars. With only What's
        // up open it must do nothing, while the same string works below once the framed chat is
        // there.
        app.challengeAction(QStringLiteral("timer|15|zone|Raport"));
        QVERIFY(!app.profilePanel()->isVisible());
        // The order of the two halves matters: the model is asked for its step only when one
        // already exists.
        QVERIFY(!app.hasTimerModel() || app.timerModel().step() != Step::setup);

        showChat(app);
        app.challengeAction(QStringLiteral("timer|15|zone|Raport"));
        QVERIFY(app.profilePanel()->isVisible());
        QVERIFY(!app.devaChatPanel()->isVisible());
        QVERIFY(timerView(app));
        const FocusTimerModel& model = app.timerModel();
        QVERIFY(!model.firstRun());
        QCOMPARE(model.step(), Step::setup);
        QCOMPARE(model.task(), QStringLiteral("Raport"));
        QCOMPARE(model.kind(), TimerKind::zone);
        QCOMPARE(model.limitMinutes(), std::optional(15));
        // The timer takes over the place of the wave exactly, so the change from chat to timer
        // does not move or resize it.
        QCOMPARE(f.frame(app.profilePanel()), app.waveRect());
    }

    void timerNotes_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("note");
        // 870 s is 14 × 60 + 30, shown as 14:30, and stays under the limit of 15 × 60 = 900 s.
        QTest::newRow("870 s") << "timer|15|zone|Raport" << 870.0
                               << "Strefa „Raport”: 14:30 w skupieniu, w limicie 15 min.";
        // Exactly at the limit still counts as within it. The next row, one second longer, is the
        // first to be over.
        QTest::newRow("900 s") << "timer|15|zone|Raport" << 900.0
                               << "Strefa „Raport”: 15:00 w skupieniu, w limicie 15 min.";
        QTest::newRow("901 s") << "timer|15|zone|Raport" << 901.0
                               << "Strefa „Raport”: 15:01 w skupieniu, ponad limit 15 min.";
        // Only the first three bars split the action; the rest belong to the task, so
        // "Mail|do|inwestora" arrives whole. With no earlier effort, 75 s becomes 1:15 and sets
        // the record.
        QTest::newRow("first race")
            << "timer|10|race|Mail|do|inwestora" << 75.0
            << "Wyścig z rekordem „Mail|do|inwestora”: 1:15 — pierwsza próba ustaliła rekord, "
               "w limicie 10 min.";
        // "abc" is no number, so the limit falls back to 25 minutes, or 1500 s. 1501 s is then one
        // second over, and the steps kind reports 0 steps because none was marked.
        QTest::newRow("unreadable minutes") << "timer|abc|steps|Szkic" << 1501.0
                                            << "Małe kroki „Szkic”: 0 kroków w 25:01, ponad limit 25 min.";
    }
    void timerNotes() {
        QFETCH(QString, action);
        QFETCH(double, seconds);
        QFETCH(QString, note);
        AppFixture f;
        AppDelegate& app = f.launch();
        showChat(app);
        app.challengeAction(action);
        FocusTimerModel& model = app.timerModel();
        model.start();
        // The elapsed time comes from the fake clock, so it has to move between start and stop. No
        // real waiting is involved, and the seconds in the note are exact.
        f.clock.advance(seconds);
        model.stop();
        auto* result = timerView(app)->findChild<FocusResultStep*>();
        QVERIFY(result);
        QCOMPARE(result->finishButton()->text(), QStringLiteral("Wróć do rozmowy"));
        // The result is decided before the finish button is pressed. Finishing then has to bring
        // the chat back and add the note, both checked below.
        QTest::mouseClick(result->saveOrBurn()->findChild<PillButton*>(QStringLiteral("save")),
                          Qt::LeftButton);
        QTest::mouseClick(result->finishButton(), Qt::LeftButton);
        QVERIFY(!app.profilePanel()->isVisible());
        QVERIFY(app.devaChatPanel()->isVisible());
        QCOMPARE(notes(app.chat()).last(), note);
        QCOMPARE(app.effortStore().segment(model.task())->efforts.size(), 1);
    }

    void leavingWithoutAStopWritesNoNote() {
        AppFixture f;
        AppDelegate& app = f.launch();
        showChat(app);
        const QStringList before = notes(app.chat());
        app.challengeAction(QStringLiteral("timer|20|race|Raport"));
        // Finishing straight from the setup, with neither start nor stop, leaves no outcome to
        // report. The whole list is compared, so one extra note of whatever text would fail.
        app.timerModel().onFinish();
        QCOMPARE(notes(app.chat()), before);
        QVERIFY(app.devaChatPanel()->isVisible());
        QVERIFY(!app.profilePanel()->isVisible());
    }

    void closingWhileRunningIsNotRemembered() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        app.startDevaChat(DevaOption::timer);
        FocusTimerModel& model = app.timerModel();
        QCOMPARE(model.step(), Step::setup);
        model.setTask(QStringLiteral("Raport"));
        model.start();
        f.clock.advance(40);
        QTest::mouseClick(timerView(app)->closeButton(), Qt::LeftButton);
        QVERIFY(!app.profilePanel()->isVisible());
        // Closing during a run throws the attempt away: the model is back at setup and no segment
        // is stored. Reopening therefore offers What's up instead of a half-run timer.
        QCOMPARE(model.step(), Step::setup);
        QVERIFY(app.effortStore().segments().isEmpty());
        app.reopenDeva();
        QVERIFY(app.whatsUpPanel()->isVisible());
        QVERIFY(!app.profilePanel()->isVisible());
    }

    void closingOnTheResultComesBack() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        app.startDevaChat(DevaOption::timer);
        FocusTimerModel& model = app.timerModel();
        model.setTask(QStringLiteral("Raport"));
        model.start();
        f.clock.advance(40);
        model.stop();
        FocusTimerView* view = timerView(app);
        QTest::mouseClick(view->closeButton(), Qt::LeftButton);
        QVERIFY(!app.profilePanel()->isVisible());
        app.reopenDeva();
        QVERIFY(app.profilePanel()->isVisible());
        // The same view object must come back, not a new one built for the reopen. The effort is
        // stored as well, although neither save nor burn was pressed.
        QCOMPARE(timerView(app), view);
        QCOMPARE(model.step(), Step::result);
        QCOMPARE(app.effortStore().segment(QStringLiteral("Raport"))->efforts.size(), 1);
        // Its finish ("Dalej") goes back to What's up.
        QCOMPARE(view->findChild<FocusResultStep*>()->finishButton()->text(), QStringLiteral("Dalej"));
        model.onFinish();
        QVERIFY(!app.profilePanel()->isVisible());
        QVERIFY(app.whatsUpPanel()->isVisible());
    }

    void onlyTheLastFinishRuns() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        int first = 0;
        int second = 0;
        app.showTimer(false, QStringLiteral("A"), std::nullopt, TimerKind::race, [&] { ++first; });
        // The second call replaces the first one's task and its finish callback before the first
        // has finished. The callbacks are not queued: one finish runs the second only.
        app.showTimer(false, QStringLiteral("B"), 5, TimerKind::steps, [&] { ++second; });
        QCOMPARE(app.timerModel().task(), QStringLiteral("B"));
        app.timerModel().onFinish();
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
    }

    void closingTheWaveMakesAndCancelsTheModel() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        QVERIFY(!app.hasTimerModel());
        // What's up was opened without the timer, so no model exists yet; the close itself brings
        // one into being. With no stored answers it stands at the role question.
        app.closeDeva(true);
        QVERIFY(app.hasTimerModel());
        QCOMPARE(app.timerModel().step(), Step::role);
    }

    void stateQuestion() {
        AppFixture f;
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        QList<DevaState> chosen;
        bool panelHiddenFirst = false;
        // The panel's state is noted inside the callback because the order is what counts: the
        // question must already be hidden when the answer arrives. Checking afterwards could not
        // tell the two orders apart.
        app.showStateQuestion([&](DevaState s) {
            panelHiddenFirst = !app.profilePanel()->isVisible();
            chosen << s;
        });
        QVERIFY(app.profilePanel()->isVisible());
        QVERIFY(!app.whatsUpPanel()->isVisible());
        auto* host = qobject_cast<FirstClickHostingView*>(app.profilePanel()->contentView());
        auto* question = qobject_cast<StateQuestionView*>(host->rootView());
        QVERIFY(question);
        QTest::mouseClick(question->cards().at(2), Qt::LeftButton);
        QCOMPARE(chosen, QList<DevaState>{DevaState::anxiety});
        QVERIFY(panelHiddenFirst);

        // Closing runs no continuation.
        app.showStateQuestion([&](DevaState s) { chosen << s; });
        // The second question is a new showing, so the host and the view are looked up again
        // instead of reusing the pointers from the first.
        host = qobject_cast<FirstClickHostingView*>(app.profilePanel()->contentView());
        question = qobject_cast<StateQuestionView*>(host->rootView());
        // The close button is found by its "xmark" symbol among all the pill buttons. The count of
        // answers must stay at one, since closing gives none.
        const auto buttons = question->findChildren<PillButton*>();
        for (PillButton* b : buttons)
            if (b->symbol() == QStringLiteral("xmark"))
                QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(!app.profilePanel()->isVisible());
        QCOMPARE(chosen.size(), 1);

        app.askState();
        QVERIFY(app.whatsUpPanel()->isVisible());
    }
};

QTEST_MAIN(TestFocusRoad)
#include "tst_focus_road.moc"
