/*
 * Drives the solo road through the real views and model, with a fake clock and fake screens, and
 * checks what ends up on screen, in the solo history and in the done log. Each test builds its own
 * SoloRoad, which prepares the music, launches the application and opens What's up. From there the
 * tests click or call their way through type, records, setup, clock and result. A finished run is
 * stored as soon as the clock is finished, so the later choices on the result screen are checked
 * as edits or undos of stored data.
 */
#include "../kit/MusicFixture.h"
#include "AppFixture.h"
#include "NamedButtons.h"
#include "kit/GuardedNav.h"
#include "kit/SaveOrBurn.h"
#include "kit/SetupControls.h"
#include "platform/FloatingPanel.h"
#include "scenes/OpeningDirector.h"
#include "scenes/WaveBackdrop.h"
#include "solo/RecordsView.h"
#include "solo/SoloClockView.h"
#include "solo/SoloDoneView.h"
#include "solo/SoloSetupView.h"
#include "solo/SoloTimerModel.h"
#include "solo/TaskTypeView.h"

#include <QLineEdit>
#include <QMenu>
#include <QtTest>

using Phase = SoloTimerModel::Phase;

namespace {

using NamedButtons::named;
using NamedButtons::pressConfirming;

} // namespace

// The application on fakes, its solo road opened from What's up.
struct SoloRoad {
    // Declared before the application fixture, so it is destroyed after it: members go in reverse
    // order.
    MusicRig music{0};
    AppFixture f;
    AppDelegate* app = nullptr;

    SoloRoad() {
        // The folder needs both the audio file and the playlist line naming it before reload()
        // reads them, and the result must be shared before launch() so the application starts with
        // this music.
        music.folder.touch(QStringLiteral("binatural-miks-binauralny2.m4a"));
        music.folder.writePlaylist("binatural-miks-binauralny2.m4a|Spokój|Alfa|\n");
        music.music->reload();
        WritingMusic::setShared(music.music.get());
        // Each test starts from an empty wins file in the private home.
        AppFixture::writeWins(QString());
        app = &f.launch();
        app->showWhatsUp();
    }
    // The application goes first, while the shared music is still valid. The shared pointer is
    // then cleared before the rig it points to is destroyed with the members.
    ~SoloRoad() {
        f.app.reset();
        WritingMusic::setShared(nullptr);
    }
    // The result depends on which view the panel hosts now, so tests call it again after each
    // click that changes the screen, and use a null result to tell that another view is showing.
    template <typename View> View* screen() const { return hostedView<View>(app->profilePanel()); }
    SoloClockView* clock() const { return hostedView<SoloClockView>(app->soloPanel()); }
    SoloTimerModel& model() const { return app->solo(); }

    // What's up → the own task → a type → the setup, a name, Start.
    void start(const QString& task, int minutes = 10) {
        app->startDevaChat(DevaOption::challenge);
        f.clock.advance(1);
        screen<TaskTypeView>()->cards().at(0)->click();
        // The records come between type and setup only when the history has something to show. A
        // first run skips them; a second run in the same test, as in burnAndBackUndoTheRun, passes
        // through here.
        if (auto* records = screen<RecordsView>())
            records->newTaskButton()->click();
        auto* setup = screen<SoloSetupView>();
        QVERIFY(setup);
        QTest::keyClicks(setup->taskField(), task);
        // Set before Start, because the plan is taken from it: the default 10 minutes is the 600 s
        // that doneStoresTheRunAtOnce finds as planned.
        model().setMinutes(minutes);
        setup->startButton()->click();
    }
    // Starts, works for a while and finishes on the clock.
    SoloDoneView* run(const QString& task, double seconds) {
        // The clock is fake, so the seconds given are exactly the time worked and no real waiting
        // is involved.
        start(task);
        f.clock.advance(seconds);
        clock()->finishButton()->click();
        return screen<SoloDoneView>();
    }
};

// Qt Test runs the private slots as tests. Those with a matching _data slot run once for each row.
class TestSoloRoad : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, because the fixture overwrites the wins file in the home
    // directory.
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void theTypeLeadsToTheSetupOrTheRecords() {
        SoloRoad r;
        QVERIFY(AppDelegate::canRoute(DevaOption::challenge));
        // A leftover name, set so that the check below proves that opening the road clears it.
        r.model().setTask(QStringLiteral("stare"));
        r.app->startDevaChat(DevaOption::challenge);
        r.f.clock.advance(1);
        QCOMPARE(r.model().task(), QString());
        auto* types = r.screen<TaskTypeView>();
        QVERIFY(types);
        types->cards().at(2)->click();
        QCOMPARE(r.model().state(), DevaState::anxiety);
        // No record yet: the setup, whose back returns to the type.
        auto* setup = r.screen<SoloSetupView>();
        QVERIFY(setup);
        setup->findChild<BackButton*>()->button()->click();
        QVERIFY(r.screen<TaskTypeView>());

        // A record put straight into the history, without a run. Its 70 s give the 60 s target
        // used below, and the card is found under the lower-case key.
        r.app->soloHistory().add(QStringLiteral("Mail"), 70);
        r.screen<TaskTypeView>()->cards().at(0)->click();
        auto* records = r.screen<RecordsView>();
        QVERIFY(records);
        named(records->card(QStringLiteral("mail")), "beat")->click();
        // A target of 60 s plans one minute; back returns to the records.
        QCOMPARE(r.model().task(), QStringLiteral("Mail"));
        QCOMPARE(r.model().minutes(), 1);
        r.screen<SoloSetupView>()->findChild<BackButton*>()->button()->click();
        r.screen<RecordsView>()->newTaskButton()->click();
        // Beating the record had filled in "Mail", so a new task must empty the name again.
        QCOMPARE(r.model().task(), QString());
        QVERIFY(r.screen<SoloSetupView>());
    }

    void startLeavesTheClockAlone() {
        SoloRoad r;
        r.start(QStringLiteral("Raport"));
        QCOMPARE(r.model().phase(), Phase::running);
        FloatingPanel* panel = r.app->soloPanel();
        QVERIFY(r.app->soloClockVisible());
        QVERIFY(!panel->activates());
        // The clock sits 24 from the right and bottom edges of a 1440 by 880 area: x is 1440 - 336
        // - 24 = 1080 and y is 880 - 134 - 24 = 722.
        QCOMPARE(r.f.frame(panel), QRectF(1440 - 336 - 24, 880 - 134 - 24, 336, 134));
        QVERIFY(!r.app->profilePanel()->isVisible());
        QVERIFY(!r.app->whatsUpPanel()->isVisible());
        QVERIFY(!r.app->book()->panel()->isVisible());
        QVERIFY(!r.app->opening()->morph()->isVisible());
        QVERIFY(!WaveWindow::shared().expanded());
        // The default track plays, one track on repeat.
        QVERIFY(r.music.music->playing());
        QVERIFY(r.music.music->loopOne());
        // The companion's double click only brings the clock to the front.
        r.app->companionDoubleClick();
        QVERIFY(!r.app->whatsUpPanel()->isVisible());
        QVERIFY(r.app->applicationShouldHandleReopen());
        QVERIFY(!r.app->whatsUpPanel()->isVisible());
    }

    void aTrackThatMatchesNothingStartsSilently() {
        SoloRoad r;
        r.app->startDevaChat(DevaOption::challenge);
        // The third type instead of the first that start() picks. The music folder is the same, so
        // the type alone makes the difference between playing and silence.
        r.screen<TaskTypeView>()->cards().at(2)->click();
        r.model().setTask(QStringLiteral("Raport"));
        r.app->startSolo();
        QVERIFY(r.app->soloClockVisible());
        QVERIFY(!r.music.music->playing());
    }

    void noScreenNoStart() {
        SoloRoad r;
        r.app->startDevaChat(DevaOption::challenge);
        r.screen<TaskTypeView>()->cards().at(0)->click();
        r.model().setTask(QStringLiteral("Raport"));
        // The screens vanish only after the setup is open, so the refused start must leave that
        // setup in place and no ticker running.
        r.f.screens.setScreens({});
        r.app->startSolo();
        QVERIFY(!r.app->soloClockVisible());
        QVERIFY(!r.model().tickerActive());
        QVERIFY(r.screen<SoloSetupView>());
    }

    void leavingFromTheClockStoresNothing_data() {
        QTest::addColumn<QString>("item");
        // The text must equal the menu entry exactly, as the test finds the action by it. It also
        // selects which ending is checked.
        QTest::newRow("back to the setup") << QStringLiteral("Wróć do ustawień…");
        QTest::newRow("cancel the task") << QStringLiteral("Anuluj zadanie…");
    }
    void leavingFromTheClockStoresNothing() {
        QFETCH(QString, item);
        SoloRoad r;
        // 25 differs from the default 10, so finding it again in the setup shows that this run's
        // own plan survived.
        r.start(QStringLiteral("Raport"), 25);
        r.f.clock.advance(90);
        std::unique_ptr<QMenu> menu(r.clock()->buildMenu());
        for (QAction* a : menu->actions())
            if (a->text() == item)
                a->trigger();
        // Triggering the menu entry only asks; this click is what leaves the clock.
        r.clock()->confirmLeave()->click();
        QCOMPARE(r.model().phase(), Phase::done);
        QVERIFY(!r.app->soloClockVisible());
        QVERIFY(r.app->soloHistory().records().isEmpty());
        QVERIFY(r.app->doneLog().entries().isEmpty());
        QVERIFY(!r.music.music->playing());
        if (item.startsWith(QStringLiteral("Wróć"))) {
            auto* setup = r.screen<SoloSetupView>();
            QVERIFY(setup && r.app->profilePanel()->isVisible());
            QCOMPARE(setup->taskField()->text(), QStringLiteral("Raport"));
            QCOMPARE(r.model().minutes(), 25);
            QVERIFY(r.app->opening()->morph()->isVisible());
            setup->findChild<BackButton*>()->button()->click();
            QVERIFY(r.app->whatsUpPanel()->isVisible());
        } else {
            QVERIFY(!r.app->visibleDevaPanel());
        }
    }

    void doneStoresTheRunAtOnce() {
        SoloRoad r;
        r.model().toggleAgent(r.f.clock.now());
        // The trailing space is deliberate: the history finds the run under the trimmed,
        // lower-case key "raport", while the log keeps the name as typed.
        auto* done = r.run(QStringLiteral("Raport "), 600);
        QVERIFY(done);
        QVERIFY(r.app->profilePanel()->isVisible());
        QVERIFY(!r.app->soloClockVisible());
        QVERIFY(!r.music.music->playing());
        const auto record = r.app->soloHistory().record(QStringLiteral("raport"));
        QVERIFY(record);
        QCOMPARE(record->count, 1);
        QCOMPARE(r.app->doneLog().entries().size(), 1);
        const DoneEntry entry = r.app->doneLog().entries().first();
        QCOMPARE(entry.task, QStringLiteral("Raport "));
        QCOMPARE(entry.worked, 600.0);
        QCOMPARE(entry.planned, 600.0);
        QCOMPARE(entry.finished, r.f.clock.now());
        QVERIFY(r.app->lastSoloResult());
        QCOMPARE(r.app->lastSoloResult()->target(), 540.0);

        // Kept with a rule, then "Pobij ten czas": 540 s plans 9 minutes.
        done->ruleField()->setText(QStringLiteral("Kawa"));
        // Saving adds the note to the entry already stored; the count is still 1 at the end of the
        // test.
        done->saveChoice();
        QCOMPARE(r.app->doneLog().entries().first().note, std::optional(QStringLiteral("Kawa")));
        done->againButton()->click();
        QCOMPARE(r.model().task(), QStringLiteral("Raport "));
        QCOMPARE(r.model().minutes(), 9);
        auto* setup = r.screen<SoloSetupView>();
        QVERIFY(setup);
        setup->findChild<BackButton*>()->button()->click();
        QVERIFY(r.app->whatsUpPanel()->isVisible());
        QCOMPARE(r.app->doneLog().entries().size(), 1);
    }

    void anEmptyTaskIsStoredUnderItsEmptyKey() {
        SoloRoad r;
        r.app->startDevaChat(DevaOption::challenge);
        r.screen<TaskTypeView>()->cards().at(0)->click();
        r.app->startSolo();
        r.f.clock.advance(60);
        r.clock()->finishButton()->click();
        QCOMPARE(r.app->doneLog().entries().first().task, QStringLiteral("Zadanie bez nazwy"));
        QVERIFY(r.app->soloHistory().record(QString()));
    }

    void burnAndBackUndoTheRun_data() {
        QTest::addColumn<bool>("burn");
        QTest::newRow("burn") << true;
        QTest::newRow("back") << false;
    }
    void burnAndBackUndoTheRun() {
        QFETCH(bool, burn);
        SoloRoad r;
        // The first run is saved and its result closed, so the copies taken below are the settled
        // state that undoing the second run must restore.
        r.run(QStringLiteral("Raport"), 600)->saveChoice();
        r.screen<SoloDoneView>()->finishButton()->click();
        const SoloRecord first = *r.app->soloHistory().record(QStringLiteral("raport"));
        const QVector<DoneEntry> entries = r.app->doneLog().entries();

        // "raport" shares its key with "Raport", so this run changes the existing record instead
        // of adding one. That makes the undo harder: it must restore the old values, not just
        // delete.
        auto* done = r.run(QStringLiteral("raport"), 300);
        QCOMPARE(r.app->soloHistory().record(QStringLiteral("raport"))->count, 2);
        QCOMPARE(r.app->doneLog().entries().size(), 2);
        if (burn) {
            done->burnChoice();
            // Burning leaves the result on screen; only the finish button leads on to What's up.
            QCOMPARE(r.screen<SoloDoneView>(), done);
            done->finishButton()->click();
            QVERIFY(r.app->whatsUpPanel()->isVisible());
        } else {
            pressConfirming(done->nav(), done->nav()->backButton());
            QCOMPARE(r.screen<SoloSetupView>()->taskField()->text(), QStringLiteral("raport"));
        }
        QCOMPARE(*r.app->soloHistory().record(QStringLiteral("raport")), first);
        QCOMPARE(r.app->doneLog().entries(), entries);
    }

    void closingTheResultKeepsTheRun() {
        SoloRoad r;
        auto* done = r.run(QStringLiteral("Raport"), 120);
        // Closing makes no choice about the run, so what was stored on finishing stays.
        pressConfirming(done->nav(), done->nav()->closeButton());
        QVERIFY(!r.app->visibleDevaPanel());
        QCOMPARE(r.app->doneLog().entries().size(), 1);
        QVERIFY(r.app->soloHistory().record(QStringLiteral("Raport")));
        // Reopening brings the result back.
        r.app->reopenDeva();
        // The same view object is expected, not a new one showing the same run.
        QCOMPARE(r.screen<SoloDoneView>(), done);
    }

    void dragKeepsThePointUnderThePointer() {
        SoloRoad r;
        r.start(QStringLiteral("Raport"));
        FloatingPanel* panel = r.app->soloPanel();
        const QRectF before = r.f.frame(panel);
        // The first call only fixes the grab point, in the clock's own coordinates. The next is 5
        // - 20 = -15 across and 40 - 30 = 10 in y, and the frame moves by (-15, -10) because its y
        // runs the opposite way.
        r.app->dragSoloClock(QPointF(20, 30), false);
        r.app->dragSoloClock(QPointF(5, 40), false);
        // The panel moved by the pointer's move, so the same point is under it again.
        QCOMPARE(r.f.frame(panel).topLeft(), before.topLeft() + QPointF(-15, -10));
        // The pointer still on the same screen point, now at (20, 30) of the moved clock.
        r.app->dragSoloClock(QPointF(20, 30), true);
        QCOMPARE(r.f.frame(panel).topLeft(), before.topLeft() + QPointF(-15, -10));
        // A new drag starts from where the clock stands now.
        const QRectF now = r.f.frame(panel);
        // The last call ended the drag with true, so (100, 50) becomes a new grab point. Measured
        // from the old (20, 30), the clock would jump; instead it moves by 110 - 100 = 10.
        r.app->dragSoloClock(QPointF(100, 50), false);
        r.app->dragSoloClock(QPointF(110, 50), true);
        QCOMPARE(r.f.frame(panel).topLeft(), now.topLeft() + QPointF(10, 0));
    }
};

// The tests click and type into widgets, so they need the full application object that this macro
// creates.
QTEST_MAIN(TestSoloRoad)
#include "tst_solo_road.moc"
