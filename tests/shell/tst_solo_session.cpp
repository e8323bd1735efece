/*
 * Runs the built orvo program as a separate process on a real display, works it with mouse clicks
 * and key presses, and checks its windows and the files it stores. Click points come from twins:
 * the same views are built in the test process, laid out with matching content, and a control's
 * centre in the twin is added to the top left of the real window. A twin that differs from the
 * real screen sends the click elsewhere, so after some real clicks the twin is pressed too. The
 * steps share one process and one set of stores, and each starts from the screen the step before
 * left open.
 */
#include "AppFixture.h"
#include "Desktop.h"
#include "TestScreens.h"
#include "guidance/MotivationLibrary.h"
#include "guidance/WhatsUpView.h"
#include "kit/DeleteButton.h"
#include "kit/DoneLog.h"
#include "kit/SaveOrBurn.h"
#include "kit/SetupControls.h"
#include "kit/VoiceNote.h"
#include "kit/VoiceNoteControls.h"
#include "kit/WritingMusic.h"
#include "platform/Paths.h"
#include "platform/SystemSound.h"
#include "solo/RecordsView.h"
#include "solo/SoloClockView.h"
#include "solo/SoloDoneView.h"
#include "solo/SoloSetupView.h"
#include "solo/SoloTimerModel.h"
#include "solo/TaskTypeView.h"

#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>

using namespace Desktop;
using TestScreens::centreIn;
using TestScreens::layOut;

namespace {

// Uses isVisibleTo rather than isVisible, so a button counts when it would show with its root,
// even if the root itself is not on the screen. Hidden buttons with the same text are passed over,
// the first match wins, and null means no match.
PillButton* labelled(QWidget* root, const QString& text) {
    for (PillButton* b : root->findChildren<PillButton*>())
        if (b->text() == text && b->isVisibleTo(root))
            return b;
    return nullptr;
}

// Worked out in the test process but written by orvo, so reading it back depends on both processes
// resolving the same settings folder.
QString defaultsFile() {
    return Paths::join(Paths::settingsFolder(), QStringLiteral("orvo.defaults"));
}

// The records as the running orvo last stored them.
SoloHistory::Records storedRecords() {
    // A new reader is opened at each call, so a wait that calls this repeatedly does not hold on
    // to an earlier one. Access is read-only because orvo owns the file while it runs.
    Defaults defaults(defaultsFile(), StoreFile::Access::ReadOnly);
    const auto bytes = defaults.data(QStringLiteral("soloHistory"));
    // A missing key and bytes that do not decode both come back as empty records.
    return bytes ? SoloHistory::decode(*bytes).value_or(SoloHistory::Records()) : SoloHistory::Records();
}

// Opens the log anew at each call, like storedRecords, and returns the entries by value because
// the log itself ends with the function.
QVector<DoneEntry> storedEntries() {
    DoneLog log(DoneLog::defaultURL(), JsonStoreFile::Access::ReadOnly);
    return log.entries();
}

// Where the setup's controls stand for the task and story the road put into
// the model: the story is drawn at random, so each candidate is laid out.
struct SetupSpots {
    // Both points count from the setup view's top left corner; the caller adds the origin of the
    // real panel.
    QPoint fiveMinutes, start;
    bool operator==(const SetupSpots&) const = default;
};

// Builds a whole setup on throwaway stores, lays it out and reads two centres from it; nothing but
// the points outlives the call. The history is passed in because the records it holds can change
// the layout.
SetupSpots setupSpots(const QString& task, int minutes, SoloHistory& history, int story) {
    ManualClock clock;
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(QStringLiteral("d")));
    FakeSystemSound sound;
    // The generator handed to the model returns 0 each time, so a layout can be repeated. The
    // story, task and minutes are set after the state is chosen, which makes the values given here
    // the ones that stand.
    SoloTimerModel model(clock, defaults, sound, [](int) { return 0; });
    model.choose(DevaState::boredom);
    model.setInspiration(story);
    model.setTask(task);
    model.setMinutes(minutes);
    MotivationLibrary library{MotivationSetup{}};
    SoloSetupView setup(
        &model, &library, &history, [] {}, [] {}, [] {});
    layOut(setup);
    // The first chip is taken to be the five minute one. The run later confirms it: with five
    // minutes taken away, the stored plan is 0.
    return {centreIn(&setup, setup.minuteChips().at(0)), centreIn(&setup, setup.startButton())};
}

// The test cannot know which story orvo drew, so it measures the setup once for each candidate and
// compares the points with those of the first. A difference gives a warning, not a failure, and
// the first story's points are returned. The list must not be empty, since first() is taken from
// it.
SetupSpots sameForEveryStory(const QString& task, int minutes, SoloHistory& history) {
    const QList<int> stories = SoloTimerModel::inspirations(DevaState::boredom);
    const SetupSpots first = setupSpots(task, minutes, history, stories.first());
    for (int story : stories)
        if (setupSpots(task, minutes, history, story) != first)
            qWarning("the setup's controls move with the story");
    return first;
}

} // namespace

class TestSoloSession : public QObject {
    Q_OBJECT

private slots:
    // The private home is required before anything else because the test deletes stores and voice
    // notes. A skip here skips the test functions too. The override points the twins to the
    // resources that lie beside the built program.
    void initTestCase() {
        TestSupport::requirePrivateHome();
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the headless session");
        Paths::setResourcesOverride(QStringLiteral(ORVO_BINARY_DIR "/bin/resources"));
    }

    // As a new user: the own task from What's up, five minutes, the corner
    // clock, five minutes taken away, overtime, done; a voice note and a
    // rule kept; a second run burned; the record deleted.
    void aSoloTaskOnTheDesktop() {
        // Must happen before orvo starts: the checks below count from empty stores, expecting one
        // entry after the first run and two after the second.
        QFile::remove(defaultsFile());
        QFile::remove(DoneLog::defaultURL());
        QDir(VoiceNote::folder()).removeRecursively();

        // The actions are empty because this view is never used for more than measuring.
        WhatsUpFields fields;
        fields.choose = [](DevaOption) {};
        fields.showDone = [] {};
        fields.close = [] {};
        WhatsUpView whatsUp(std::move(fields));
        layOut(whatsUp);
        const QPoint ownTask = centreIn(&whatsUp, whatsUp.cards().at(3));
        TaskTypeView types([](DevaState) {}, [] {}, [] {});
        layOut(types);
        const QPoint boredom = centreIn(&types, types.cards().at(0));
        QTemporaryDir scratch;
        Defaults scratchDefaults(scratch.filePath(QStringLiteral("d")));
        SoloHistory none(scratchDefaults, QStringLiteral("soloHistory"));
        // Measured with no task, fifteen minutes and an empty history, and used for a new user's
        // setup, where the first chip then changes the minutes to five.
        const SetupSpots firstSetup = sameForEveryStory(QString(), 15, none);

        QProcess orvo;
        QProcessEnvironment env =
            environmentWith({QStringLiteral("ORVO_NO_OPENING"), QStringLiteral("ORVO_NO_ENTRANCE")});
        // Names a file that is never created in the fresh scratch folder, so there is nothing to
        // read under this path.
        env.insert(QStringLiteral("ORVO_KNOWLEDGE"), scratch.filePath(QStringLiteral("none.json")));
        orvo.setProcessEnvironment(env);
        orvo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        orvo.start(QStringLiteral(ORVO_BINARY_DIR "/bin/orvo"), {});
        QVERIFY(orvo.waitForStarted());
        // A failing QVERIFY returns from the function at once and would skip the terminate at the
        // end; this guard stands for such early returns.
        const KillOnLeave stop{orvo};
        const qint64 pid = orvo.processId();
        const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint home = companionHome();
        // Waits for the place and size as well as the window itself, since the next click is
        // computed from home and would miss a companion that has not arrived there.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QStringList found = windowsNamed(QStringLiteral("Książeczka ORVO"), pid);
                return found.size() == 1 && geometry(found.first()) == QRect(home, QSize(182, 238));
            },
            25000));
        // 91 is half of the companion's width of 182, and 140 lies a little below the middle of
        // its height of 238. With home at (1000, 700) the click lands on (1091, 840).
        const QPoint companion = home + QPoint(91, 140);
        // Waits for exactly one mapped panel of 540 by 720 and returns its top left corner, or the
        // null point after ten seconds. It is asked again whenever the panel has been away,
        // because the new one may stand elsewhere.
        const auto panelAt = [&] {
            QPoint at;
            const bool shown = QTest::qWaitFor(
                [&] {
                    const QStringList w = mappedWindowsOfSize(QSize(540, 720), pid);
                    if (w.size() == 1)
                        at = geometry(w.first()).topLeft();
                    return w.size() == 1;
                },
                10000);
            if (!shown)
                at = QPoint();
            return at;
        };
        // A fixed pause for changes inside the panel, where no window or stored file tells that
        // the next screen is ready.
        const auto settle = [] { QTest::qWait(700); };

        // What's up → "Stwórz własne zadanie" → the first card → the setup.
        clickAt(companion, 2);
        QPoint at = panelAt();
        QVERIFY(!at.isNull());
        settle();
        clickAt(at + ownTask);
        settle();
        keepScreenshot(QStringLiteral("solo-session-types"));
        clickAt(at + boredom);
        settle();
        // No click goes before the typing, so the text reaches the task field only if the setup
        // has given it the keyboard focus.
        xdotool({"type", "--delay", "40", "Raport tygodniowy"});
        clickAt(at + firstSetup.fiveMinutes);
        settle();
        keepScreenshot(QStringLiteral("solo-session-setup"));
        clickAt(at + firstSetup.start);

        // The clock alone, 24 points in from the top right corner.
        QVERIFY(QTest::qWaitFor([&] { return mappedCount(SoloClockView::panelSize, pid) == 1; }, 10000));
        const QRect clock = geometry(mappedWindowsOfSize(SoloClockView::panelSize, pid).first());
        // Both corners are taken with QRect's own inclusive right edge, so the offset is exact. On
        // a work area 1280 wide starting at (0, 0) the corners are (1279, 0) and (1255, 24).
        QCOMPARE(clock.topRight(), visible.topRight() + QPoint(-24, 24));
        // The panel and the companion must both be gone while the clock stands alone; the check
        // after it rules out a window as large as the work area.
        QVERIFY(QTest::qWaitFor(
            [&] { return mappedCount(QSize(540, 720), pid) == 0 && mappedCount(QSize(182, 238), pid) == 0; },
            5000));
        QCOMPARE(mappedCount(visible.size(), pid), 0);
        settle();
        keepScreenshot(QStringLiteral("solo-session-clock"));

        ManualClock modelClock;
        QTemporaryDir clockFolder;
        Defaults clockDefaults(clockFolder.filePath(QStringLiteral("d")));
        FakeSystemSound glass;
        SoloTimerModel clockModel(modelClock, clockDefaults, glass);
        // The twin is started so that its face shows the controls of a running clock.
        clockModel.start();
        SoloClockView face(&clockModel, {}, {}, {});
        layOut(face, SoloClockView::panelSize);
        // These three are screen points, with the clock's corner already added. The finish point
        // serves the second run as well, which relies on the clock opening at the same place.
        const QPoint options = clock.topLeft() + centreIn(&face, face.menuButton());
        const QPoint first = clock.topLeft() + centreIn(&face, face.firstControl());
        const QPoint finish = clock.topLeft() + centreIn(&face, face.finishButton());

        // "Odejmij 5 minut": the five minutes are gone, the bell rings.
        clickAt(options);
        QTest::qWait(500);
        keepScreenshot(QStringLiteral("solo-session-menu"));
        // The entry is picked with the keyboard, so the menu needs no twin of its own.
        xdotool({"key", "Down", "Return"});
        QTest::qWait(1200);
        keepScreenshot(QStringLiteral("solo-session-timeup"));
        // "Kontynuuj ponad plan", then "Zadanie wykonane".
        clickAt(first);
        // These 2.5 seconds of overtime alone pass the bound of 2 that the worked time is checked
        // against below.
        QTest::qWait(2500);
        keepScreenshot(QStringLiteral("solo-session-overtime"));
        clickAt(finish);
        at = panelAt();
        QVERIFY(!at.isNull());
        QVERIFY(QTest::qWaitFor([&] { return mappedCount(SoloClockView::panelSize, pid) == 0; }, 5000));
        // orvo stores the run in its own process, at a moment the test cannot see, so the file is
        // polled.
        QVERIFY(QTest::qWaitFor([] { return storedEntries().size() == 1; }, 5000));
        const DoneEntry run = storedEntries().first();
        QCOMPARE(run.task, QStringLiteral("Raport tygodniowy"));
        // Five minutes planned less the five taken away.
        QCOMPARE(run.planned, 0.0);
        QVERIFY(run.worked > 2);
        QCOMPARE(storedRecords().size(), 1);
        settle();
        keepScreenshot(QStringLiteral("solo-session-result"));

        // The result, laid out for the same run.
        SoloResult result;
        // The twin gets the values of the stored run, so that its texts, and with them the places
        // of its controls, match the real result.
        result.task = run.task;
        result.worked = run.worked;
        result.planned = run.planned;
        Defaults doneDefaults(scratch.filePath(QStringLiteral("done")));
        SoloHistory doneHistory(doneDefaults, QStringLiteral("soloHistory"));
        doneHistory.add(result.task, result.worked);
        MotivationLibrary library{MotivationSetup{}};
        SoloDoneView done(result, &doneHistory, &library, {}, {}, {}, {}, {}, {}, true);
        layOut(done);
        const QPoint record =
            centreIn(&done, done.ruleCard()->findChild<QAbstractButton*>(QStringLiteral("record")));
        const QPoint rule = centreIn(&done, done.ruleField());
        const QPoint save = centreIn(&done, labelled(&done, QStringLiteral("Zapisz swój wynik")));

        // The same button starts and stops the recording, hence two clicks on one point with 2.5
        // seconds of sound between them.
        clickAt(at + record);
        QTest::qWait(2500);
        clickAt(at + record);
        QVERIFY(QTest::qWaitFor([] { return !QDir(VoiceNote::folder()).entryList(QDir::Files).isEmpty(); },
                                10000));
        // The wait above ends as soon as a file exists, which does not yet say that the recording
        // is complete.
        QTest::qWait(800);
        clickAt(at + rule);
        xdotool({"type", "--delay", "40", "Kawa"});
        clickAt(at + save);
        // value(0) gives an empty entry when the list is empty, where first() would not be
        // allowed, so the poll can run at any moment.
        QVERIFY(
            QTest::qWaitFor([] { return storedEntries().value(0).note == QStringLiteral("Kawa"); }, 5000));
        // The real screen has just saved, so the twin must follow before its finish button is
        // measured; the events are processed to let the layout catch up.
        done.saveChoice();
        QCoreApplication::processEvents();
        const QPoint finished = centreIn(&done, done.finishButton());
        settle();
        keepScreenshot(QStringLiteral("solo-session-saved"));
        clickAt(at + finished);
        settle();

        const QStringList notes = QDir(VoiceNote::folder()).entryList(QDir::Files);
        QCOMPARE(notes.size(), 1);
        // Records are keyed by the task in lower case, while the log keeps it as typed. The one
        // voice file is named by both the record and the entry.
        const SoloRecord kept = storedRecords().value(QStringLiteral("raport tygodniowy"));
        QCOMPARE(kept.count, 1);
        QCOMPARE(kept.rule, std::optional(QStringLiteral("Kawa")));
        QCOMPARE(kept.voiceNote, std::optional(notes.first()));
        QCOMPARE(storedEntries().first().voiceNote, std::optional(notes.first()));
        QCOMPARE(mappedCount(QSize(540, 720), pid), 1);

        // A second run through the records screen's beat button, burned.
        Defaults shown(defaultsFile(), StoreFile::Access::ReadOnly);
        SoloHistory stored(shown, QStringLiteral("soloHistory"));
        DoneLog storedLog(DoneLog::defaultURL(), JsonStoreFile::Access::ReadOnly);
        WhatsUpFields again;
        again.choose = [](DevaOption) {};
        again.showDone = [] {};
        again.close = [] {};
        again.doneCount = int(storedLog.entries().size());
        again.wins = WinsSummary(storedLog);
        WhatsUpView whatsUpAgain(std::move(again));
        layOut(whatsUpAgain);
        RecordsView records(
            &stored, &storedLog, [] {}, [](const QString&, double) {}, [] {}, [] {}, true);
        layOut(records);
        QWidget* card = records.card(QStringLiteral("raport tygodniowy"));
        QVERIFY(card);
        const QPoint beat = centreIn(&records, card->findChild<PillButton*>(QStringLiteral("beat")));
        const QPoint trash = centreIn(&records, card->findChild<DeleteButton*>()->trashButton());

        // Taken before the second run; burning that run has to lead back to exactly these.
        const SoloHistory::Records beforeBurn = storedRecords();
        const QVector<DoneEntry> entriesBeforeBurn = storedEntries();
        clickAt(at + centreIn(&whatsUpAgain, whatsUpAgain.cards().at(3)));
        settle();
        // With a record stored, this card now leads to the records, where the first time it led
        // straight to the setup.
        clickAt(at + boredom);
        settle();
        keepScreenshot(QStringLiteral("solo-session-records"));
        clickAt(at + beat);
        settle();
        keepScreenshot(QStringLiteral("solo-session-second-setup"));
        // Return in the task field starts, as Start does; Start itself may
        // stand below the fold once the record block shows.
        xdotool({"key", "Return"});
        QVERIFY(QTest::qWaitFor([&] { return mappedCount(SoloClockView::panelSize, pid) == 1; }, 10000));
        QTest::qWait(1500);
        clickAt(finish);
        at = panelAt();
        QVERIFY(QTest::qWaitFor([] { return storedEntries().size() == 2; }, 5000));
        // The second run joins the existing record, while the log holds it as an entry of its own.
        QCOMPARE(storedRecords().value(QStringLiteral("raport tygodniowy")).count, 2);
        settle();
        // Starts from the first result for the task, takes the times of the newest entry, and gets
        // the record as it was before this run, since the screen compares with it.
        SoloResult second = result;
        second.worked = storedEntries().last().worked;
        second.planned = storedEntries().last().planned;
        second.previous = kept;
        SoloDoneView burnView(second, &doneHistory, &library, {}, {}, {}, {}, {}, {}, true);
        layOut(burnView);
        auto* spal = labelled(&burnView, QStringLiteral("Spal"));
        QVERIFY(spal);
        clickAt(at + centreIn(&burnView, spal));
        settle();
        // The same press on the twin, so that it shows the confirming button that is looked for
        // next.
        spal->click();
        QCoreApplication::processEvents();
        PillButton* sure = nullptr;
        // Searches the decision alone and keeps the last visible match, where labelled would
        // return the first one in the whole view.
        for (PillButton* b : burnView.decision()->findChildren<PillButton*>())
            if (b->text() == QStringLiteral("Spal") && b->isVisibleTo(&burnView))
                sure = b;
        QVERIFY(sure);
        clickAt(at + centreIn(&burnView, sure));
        QVERIFY(QTest::qWaitFor([] { return storedEntries().size() == 1; }, 5000));
        QCOMPARE(storedRecords(), beforeBurn);
        QCOMPARE(storedEntries(), entriesBeforeBurn);
        // The first run's voice note has to survive the burning of the second.
        QCOMPARE(QDir(VoiceNote::folder()).entryList(QDir::Files), notes);
        settle();
        keepScreenshot(QStringLiteral("solo-session-burned"));
        sure->click();
        QCoreApplication::processEvents();
        clickAt(at + centreIn(&burnView, burnView.finishButton()));
        settle();

        // The records screen deletes the task, its wins entry and its note.
        clickAt(at + centreIn(&whatsUpAgain, whatsUpAgain.cards().at(3)));
        settle();
        clickAt(at + boredom);
        settle();
        clickAt(at + trash);
        settle();
        // The card is looked up by its key again, here and after the click, so the code does not
        // depend on the earlier pointer if the view has rebuilt its cards.
        records.card(QStringLiteral("raport tygodniowy"))->findChild<DeleteButton*>()->trashButton()->click();
        QCoreApplication::processEvents();
        QTest::qWait(50);
        QCoreApplication::processEvents();
        const QPoint remove = centreIn(
            &records,
            records.card(QStringLiteral("raport tygodniowy"))->findChild<DeleteButton*>()->deleteButton());
        keepScreenshot(QStringLiteral("solo-session-delete-asks"));
        clickAt(at + remove);
        QVERIFY(QTest::qWaitFor([] { return storedRecords().isEmpty() && storedEntries().isEmpty(); }, 5000));
        // Checked once, without waiting, so the note must be gone by the time both stores read as
        // empty.
        QVERIFY(QDir(VoiceNote::folder()).entryList(QDir::Files).isEmpty());
        settle();
        keepScreenshot(QStringLiteral("solo-session-deleted"));

        // Asks the process to end, on Unix with SIGTERM; exit code 0 expects orvo to leave in the
        // ordinary way.
        orvo.terminate();
        QVERIFY(orvo.waitForFinished(15000));
        QCOMPARE(orvo.exitCode(), 0);
    }
};

QTEST_MAIN(TestSoloSession)
#include "tst_solo_session.moc"
