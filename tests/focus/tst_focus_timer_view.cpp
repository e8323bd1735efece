/*
 * Checks the focus timer's screens from two sides: the plain functions in FocusScreens that turn
 * model state into texts, colours and fractions, and the widgets of a live FocusTimerView driven
 * by simulated clicks and keys. A test sets up a FocusFixture with its own model, effort store,
 * challenge profile and hand-moved clock, fills the store if needed, calls the model's reset(),
 * and then looks at the view. Time passes only when a test advances that clock or asks for a frame
 * at a later date, so the expected texts are exact. Widgets of a step are looked up again after
 * the model changes step, because the view replaces its content. The last test walks through the
 * steps and saves pictures of them.
 */
#include "FocusFixture.h"
#include "TestSupport.h"
#include "WaveRender.h"
#include "engine/ChatWidgets.h"
#include "focus/FocusResultStep.h"
#include "focus/FocusRunningStep.h"
#include "focus/FocusScreens.h"
#include "focus/FocusSetupSteps.h"
#include "focus/FocusTimerView.h"
#include "focus/FocusWidgets.h"
#include "focus/WaterRing.h"
#include "kit/FrameTicker.h"
#include "kit/GuardedNav.h"
#include "kit/Palette.h"
#include "kit/SaveOrBurn.h"
#include "kit/SetupControls.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QSemaphore>
#include <QtTest>
#include <cmath>

// Lets TimerKind be stored in a QVariant, which is how QtTest carries the cells of a data table.
// It has to stand outside the anonymous namespace and before the first addColumn<TimerKind>().
Q_DECLARE_METATYPE(TimerKind)

using Step = FocusTimerModel::Step;

namespace {

// The size at which render() draws the view; the tests that only inspect widgets do not use it.
const QSize kPanel(540, 720);

// Finds the current step of type T, either as the view's content itself or somewhere below it, for
// content wrapped in another widget. Returns null when another step is showing, which is why
// callers check the result or let click() do it. A pointer from an earlier call must not be used
// after the step has changed.
template <typename T> T* stepOf(FocusTimerView& view) {
    // Carries out pending deleteLater() calls first. Without this, widgets on their way out could
    // still be alive and findChild() could return one of them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    T* step = qobject_cast<T*>(view.stepContent());
    if (!step)
        step = view.stepContent()->findChild<T*>();
    return step;
}

// Collects the label texts a user could read below w, in the order in which findChildren() walks
// the tree. Asking for visibility relative to the window leaves out labels hidden by the layout
// but still counts them when the window itself is not shown.
QStringList labelTexts(const QWidget* w) {
    QStringList out;
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisibleTo(w->window()) && !l->text().isEmpty())
            out << l->text();
    return out;
}

// A null button is recorded as a failure and not dereferenced. QVERIFY returns from this helper
// only, so the calling test runs on after it. A disabled button receives the click without
// reacting, and pillRowAndSharing relies on that.
void click(QAbstractButton* b) {
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

QImage render(QWidget& view, const QString& name) {
    // Shown, as on the wave's panel, so that layouts follow every change.
    view.show();
    // The view is composed onto the wave backdrop at the fixed panel size, so the saved pictures
    // all have the same dimensions whatever size the window was given.
    const QImage image = WaveRender::onWave(&view, kPanel);
    WaveRender::save(image, name + QStringLiteral(".png"));
    return image;
}

} // namespace

// Private slots are the tests, run in the order of declaration. A slot whose name ends in _data
// fills the table for the slot of the same name, which then runs once per row and reads its cells
// with QFETCH by column name.
class TestFocusTimerView : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. A failure recorded here keeps QtTest from running any of them,
    // so nothing gets as far as touching stored data.
    void initTestCase() { TestSupport::requirePrivateHome(); }

    // Shows which inputs decide the header. In the first run only the step counts: role is 1/2 and
    // the other steps tried are 2/2. Outside it, setup gives the bare "TIMER", while running,
    // result and style append the name of the timer kind.
    void headerTable_data() {
        QTest::addColumn<bool>("firstRun");
        QTest::addColumn<Step>("step");
        QTest::addColumn<TimerKind>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("role") << true << Step::role << TimerKind::race << "PIERWSZE WEJŚCIE · 1/2"
                              << "person.crop.circle";
        QTest::newRow("style") << true << Step::style << TimerKind::race << "PIERWSZE WEJŚCIE · 2/2"
                               << "person.crop.circle";
        // The first-run flag outranks both the step and the kind: a zone timer on the setup step
        // still gets the onboarding title and symbol.
        QTest::newRow("first run on another step")
            << true << Step::setup << TimerKind::zone << "PIERWSZE WEJŚCIE · 2/2"
            << "person.crop.circle";
        QTest::newRow("setup") << false << Step::setup << TimerKind::steps << "TIMER"
                               << "stopwatch";
        QTest::newRow("running race")
            << false << Step::running << TimerKind::race << "TIMER · WYŚCIG Z REKORDEM"
            << "stopwatch";
        QTest::newRow("result of steps") << false << Step::result << TimerKind::steps << "TIMER · MAŁE KROKI"
                                         << "stopwatch";
        // The counterpart of the "style" row: the same step without the first-run flag falls back
        // to the stopwatch and the kind's name, here "STREFA".
        QTest::newRow("style outside the first run")
            << false << Step::style << TimerKind::zone << "TIMER · STREFA"
            << "stopwatch";
    }
    // The header depends on nothing but these three values, so no model or view is built. The link
    // from model to label is covered by the tests that read headerLabel().
    void headerTable() {
        QFETCH(bool, firstRun);
        QFETCH(Step, step);
        QFETCH(TimerKind, kind);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        const FocusScreens::Header h = FocusScreens::header(firstRun, step, kind);
        QCOMPARE(h.title, title);
        QCOMPARE(h.symbol, symbol);
    }

    // Plays the whole first run by clicks: pick a role, go back, pick it again, then answer the
    // style question. Along the way it checks that each answer reaches the stored profile and that
    // completion is reported once.
    void onboardingThroughTheScreen() {
        FocusFixture f;
        FocusTimerModel& m = *f.model;
        int finished = 0;
        m.onFinish = [&] { ++finished; };
        // The profile is still empty here, so a first run opens on the role step; with a stored
        // role it would open on style, as storedStyleShowsSelected shows.
        m.reset(true, QString(), std::nullopt, TimerKind::race);
        FocusTimerView view(&m, &f.efforts, [] {});
        view.show();
        QCOMPARE(view.headerLabel()->text(), QStringLiteral("PIERWSZE WEJŚCIE · 1/2"));
        auto* role = stepOf<FocusRoleStep>(view);
        QVERIFY(role);
        QCOMPARE(role->cards().size(), 8);
        for (WaveCard* card : role->cards())
            QVERIFY(!card->selected());
        QCOMPARE(role->cards().first()->subtitle(),
                 QStringLiteral("Produkt · Sprzedaż · Pozyskanie klientów"));
        QCOMPARE(role->cards().last()->subtitle(), QStringLiteral("Projekt · Nauka · Organizacja pracy"));
        // The card at index 2 is the "manager" role. A single click both stores it and moves on to
        // the style step, with no separate confirmation.
        click(role->cards().at(2));
        auto* style = stepOf<FocusStyleStep>(view);
        QVERIFY(style);
        QCOMPARE(view.headerLabel()->text(), QStringLiteral("PIERWSZE WEJŚCIE · 2/2"));
        QVERIFY(!style->yesCard()->selected() && !style->noCard()->selected());
        click(style->backButton()->button());
        // Going back brings up the role step again, so the earlier pointer is replaced. The choice
        // survives because it is read from the profile.
        role = stepOf<FocusRoleStep>(view);
        QVERIFY(role);
        QVERIFY(role->cards().at(2)->selected());
        QCOMPARE(f.challenges.profile().role, QStringLiteral("manager"));
        // Clicking the card that is already selected must not clear it; it moves forward just as
        // the first click did, or the next line would find no style step.
        click(role->cards().at(2));
        click(stepOf<FocusStyleStep>(view)->yesCard());
        QCOMPARE(finished, 1);
        // The model stays on the style step after the last answer. It only reports through
        // onFinish, and where to go next is left to whoever set that callback.
        QCOMPARE(m.step(), Step::style);
        QCOMPARE(f.challenges.profile().style, std::optional<QString>(QStringLiteral("competition")));
    }

    // A profile with a role already stored skips the first question, so the view opens directly on
    // style. "collaboration" belongs to the no card, just as "competition" belongs to the yes card
    // in the test above.
    void storedStyleShowsSelected() {
        FocusFixture f;
        ChallengeProfile p;
        p.role = QStringLiteral("creator");
        p.style = QStringLiteral("collaboration");
        f.challenges.setProfile(p);
        FocusTimerModel& m = *f.model;
        m.reset(true, QString(), std::nullopt, TimerKind::race);
        FocusTimerView view(&m, &f.efforts, [] {});
        auto* style = stepOf<FocusStyleStep>(view);
        QVERIFY(style && style->noCard()->selected() && !style->yesCard()->selected());
    }

    // Follows one setup form from empty to blank to a real task. Start button, record banner and
    // Return key have to agree at each stage on whether there is a task.
    void aBlankTaskCannotStart() {
        FocusFixture f;
        FocusTimerModel& m = *f.model;
        m.reset(false, QString(), std::nullopt, TimerKind::race);
        FocusTimerView view(&m, &f.efforts, [] {});
        view.show();
        QCOMPARE(view.headerLabel()->text(), QStringLiteral("TIMER"));
        auto* setup = stepOf<FocusSetupStep>(view);
        QVERIFY(setup);
        QCOMPARE(FocusWidgets::opacityOf(setup->startButton()), 0.5);
        QVERIFY(!setup->startButton()->isEnabled());
        // The kind is race, which normally brings a banner, but without a task there is no record
        // to talk about. The task list is hidden for another reason: nothing has been recorded
        // yet.
        QVERIFY(!setup->banner()->isVisibleTo(&view));
        QVERIFY(!setup->taskList()->isVisibleTo(&view));
        QTest::keyClicks(setup->taskField(), QStringLiteral("   "));
        // The model keeps the text exactly as typed. Blanks are ignored when deciding whether it
        // is a task, not cut from the field while the user is still typing.
        QCOMPARE(m.task(), QStringLiteral("   "));
        // Return must obey the same rule as the button; otherwise the keyboard would start a timer
        // that the disabled button refuses.
        QTest::keyClick(setup->taskField(), Qt::Key_Return);
        QCOMPARE(m.step(), Step::setup);
        QCOMPARE(FocusWidgets::opacityOf(setup->startButton()), 0.5);
        QVERIFY(!setup->banner()->isVisibleTo(&view));
        // A letter makes it a task.
        QTest::keyClicks(setup->taskField(), QStringLiteral("R"));
        QCOMPARE(FocusWidgets::opacityOf(setup->startButton()), 1.0);
        QVERIFY(setup->startButton()->isEnabled());
        QVERIFY(setup->banner()->isVisibleTo(&view));
        // The field now holds three blanks and an R, which is enough: surrounding blanks do not
        // stop a task from starting.
        QTest::keyClick(setup->taskField(), Qt::Key_Return);
        QCOMPARE(m.step(), Step::running);
        QCOMPARE(view.headerLabel()->text(), QStringLiteral("TIMER · WYŚCIG Z REKORDEM"));
    }

    // The banner has three outcomes: a flag for a task without races, a trophy with best time and
    // number of races, or nothing for the other kinds. Only the race kind shows one, whatever the
    // store or the limit holds.
    void recordBanner_data() {
        QTest::addColumn<QList<double>>("races");
        QTest::addColumn<bool>("otherKinds");
        QTest::addColumn<TimerKind>("kind");
        QTest::addColumn<int>("limit");      // 0: none
        QTest::addColumn<QString>("symbol"); // empty: no banner
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("limitText");
        QTest::newRow("new task") << QList<double>{} << false << TimerKind::race << 0 << "flag.fill"
                                  << "Nowe zadanie — pierwsza próba ustali rekord." << QString();
        // The best time sits in the middle of the list, so taking the first or the last race would
        // fail: the minimum of 90, 75 and 120 is 75 s, or 1:15. The count also picks the word
        // form, "prób" for 3 and "próba" for 1.
        QTest::newRow("three races") << QList<double>{90, 75, 120} << false << TimerKind::race << 0
                                     << "trophy.fill"
                                     << "Rekord do pobicia: 1:15 · 3 prób" << QString();
        // The store also gets a zone and a steps attempt for the same task. Neither may enter the
        // count, which stays at 1.
        QTest::newRow("one race") << QList<double>{75} << true << TimerKind::race << 0 << "trophy.fill"
                                  << "Rekord do pobicia: 1:15 · 1 próba" << QString();
        // The task is known to the store but has never been raced, so for the banner it counts as
        // new.
        QTest::newRow("only zone and steps") << QList<double>{} << true << TimerKind::race << 0 << "flag.fill"
                                             << "Nowe zadanie — pierwsza próba ustali rekord." << QString();
        QTest::newRow("a challenge's limit")
            << QList<double>{75} << false << TimerKind::race << 25 << "trophy.fill"
            << "Rekord do pobicia: 1:15 · 1 próba"
            << "· limit wyzwania 25 min";
        // Both a race record and a limit are present, so their absence cannot be what hides the
        // banner; the kind alone does.
        QTest::newRow("zone shows none")
            << QList<double>{75} << false << TimerKind::zone << 25 << QString() << QString() << QString();
        QTest::newRow("steps shows none")
            << QList<double>{75} << false << TimerKind::steps << 25 << QString() << QString() << QString();
    }
    // Checks the same banner twice, first as the value FocusScreens computes and then as the
    // widgets showing it, so a mismatch points to the right layer.
    void recordBanner() {
        QFETCH(QList<double>, races);
        QFETCH(bool, otherKinds);
        QFETCH(TimerKind, kind);
        QFETCH(int, limit);
        QFETCH(QString, symbol);
        QFETCH(QString, text);
        QFETCH(QString, limitText);
        FocusFixture f;
        const QString task = QStringLiteral("Mail do inwestora");
        // The races share one date, so nothing but their length can decide which one is the
        // record.
        for (double s : races)
            f.efforts.record(task, s, f.now().addSecs(-600), TimerKind::race);
        if (otherKinds) {
            f.efforts.record(task, 600, f.now().addSecs(-500), TimerKind::zone);
            f.efforts.record(task, 300, f.now().addSecs(-400), TimerKind::steps, 2);
        }
        FocusTimerModel& m = *f.model;
        // Extra blanks and different capitals must still lead to the efforts recorded under "Mail
        // do inwestora". A limit of 0 in the table becomes an absent limit.
        m.reset(false, QStringLiteral("  mail DO inwestora "), limit ? std::optional(limit) : std::nullopt,
                kind);
        const auto banner = FocusScreens::recordBanner(m);
        QCOMPARE(bool(banner), !symbol.isEmpty());
        FocusTimerView view(&m, &f.efforts, [] {});
        view.show();
        auto* setup = stepOf<FocusSetupStep>(view);
        QCOMPARE(setup->banner()->isVisibleTo(&view), !symbol.isEmpty());
        // Rows without a banner end here, since the optional must not be dereferenced below.
        if (!banner)
            return;
        QCOMPARE(banner->symbol, symbol);
        QCOMPARE(banner->text, text);
        QCOMPARE(banner->limit.value_or(QString()), limitText);
        QCOMPARE(setup->bannerText()->text(), text);
        QCOMPARE(setup->bannerLimit()->isVisibleTo(&view), !limitText.isEmpty());
        // Applies to the "only zone and steps" row: the task appears in the recent list with zero
        // races and an empty best time, not with its 300 s or 600 s.
        if (otherKinds && races.isEmpty()) {
            QCOMPARE(setup->rows().first()->racesText(), QStringLiteral("0 prób na czas"));
            QCOMPARE(setup->rows().first()->bestText(), QString());
        }
    }

    // The kind chips are ordered race, zone, steps, and the step-length row belongs to steps
    // alone. Choosing a kind must switch the row, the selected chip and the text of the principle
    // together.
    void stepLengthAndKindChips() {
        FocusFixture f;
        FocusTimerModel& m = *f.model;
        m.reset(false, QStringLiteral("Raport"), std::nullopt, TimerKind::race);
        FocusTimerView view(&m, &f.efforts, [] {});
        view.show();
        auto* setup = stepOf<FocusSetupStep>(view);
        QVERIFY(!setup->stepRow()->isVisibleTo(&view));
        click(setup->kindChips().at(2));
        QCOMPARE(m.kind(), TimerKind::steps);
        QVERIFY(setup->stepRow()->isVisibleTo(&view));
        // The middle length is preselected; the running tests show it as 10:00.
        QVERIFY(setup->stepChips().at(1)->selected());
        QCOMPARE(setup->principle()->text(), principle(TimerKind::steps));
        click(setup->stepChips().at(2));
        QCOMPARE(m.stepMinutes(), 15);
        click(setup->kindChips().at(1));
        QVERIFY(!setup->stepRow()->isVisibleTo(&view));
        QVERIFY(setup->kindChips().at(1)->selected() && !setup->kindChips().at(2)->selected());
        // The chosen 15 minutes survive a switch to another kind, so returning to steps does not
        // start over from the default.
        QCOMPARE(m.stepMinutes(), 15);
    }

    // Covers the list of recent tasks: order, limit of eight rows, marking by typed text and
    // filling the field by a click.
    void recentTasks() {
        FocusFixture f;
        for (int i = 0; i < 12; ++i)
            f.efforts.record(QStringLiteral("Zadanie %1").arg(i), 60 + i, f.now().addSecs(-3600 + 60 * i),
                             TimerKind::race);
        // Two hours old, this task is older than the twelve above, so it falls outside the eight
        // rows at first. Recording it again further down brings it to the top.
        f.efforts.record(QStringLiteral("Mail do inwestora"), 75, f.now().addSecs(-7200), TimerKind::race);
        FocusTimerModel& m = *f.model;
        m.reset(false, QString(), std::nullopt, TimerKind::zone);
        FocusTimerView view(&m, &f.efforts, [] {});
        view.show();
        auto* setup = stepOf<FocusSetupStep>(view);
        QVERIFY(setup->taskList()->isVisibleTo(&view));
        QCOMPARE(setup->rows().size(), 8);
        // Task i was recorded 60 * i seconds after the first, so the list runs from 11, the
        // newest, down to 4. Task 11 took 60 + 11 = 71 s, shown as 1:11.
        QCOMPARE(setup->rows().first()->segment().name, QStringLiteral("Zadanie 11"));
        QCOMPARE(setup->rows().last()->segment().name, QStringLiteral("Zadanie 4"));
        QCOMPARE(setup->rows().first()->racesText(), QStringLiteral("1 próba na czas"));
        QCOMPARE(setup->rows().first()->bestText(), QStringLiteral("1:11"));
        // Eight rows must not make the form grow without bound: the list scrolls inside at most
        // 250 points.
        QVERIFY(setup->taskList()->findChild<QScrollArea*>()->height() <= 250);
        // Typing another spelling of a task marks its row.
        f.efforts.record(QStringLiteral("Mail do inwestora"), 80, f.now(), TimerKind::race);
        // The record made just above has moved this task to row 0 of the open form. The match
        // ignores capitals and outer blanks, like the lookup behind the banner.
        QTest::keyClicks(setup->taskField(), QStringLiteral("  mail DO inwestora "));
        QVERIFY(setup->rows().first()->selected());
        QVERIFY(!setup->rows().at(1)->selected());
        // A click on a row puts its stored name into the field.
        m.setTask(QString());
        // Clearing the task through the model, not the field, must dim the button as well: the
        // form follows the model and not just its own key events.
        QCOMPARE(FocusWidgets::opacityOf(setup->startButton()), 0.5);
        click(setup->rows().at(3));
        QCOMPARE(m.task(), setup->rows().at(3)->segment().name);
        QCOMPARE(setup->taskField()->text(), m.task());
        QCOMPARE(FocusWidgets::opacityOf(setup->startButton()), 1.0);
    }

    // The running texts at fixed frame dates, D seconds after the start.
    void runningFrames_data() {
        QTest::addColumn<TimerKind>("kind");
        QTest::addColumn<double>("record"); // -1: none
        QTest::addColumn<double>("at");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("colour"); // "#rrggbb", or empty for cream
        QTest::addColumn<QString>("recordLine");
        QTest::addColumn<double>("fraction");
        // Without a record there is nothing to measure progress against, so the expected fill is
        // 0.5 and the record line stays empty.
        QTest::newRow("first race") << TimerKind::race << -1.0 << 12.0 << "0:12"
                                    << "Pierwsza próba" << QString() << QString() << 0.5;
        // The fill is elapsed time over the record, 60 / 90, and the caption shows the difference,
        // 90 - 60 = 30 s.
        QTest::newRow("30 s to go") << TimerKind::race << 90.0 << 60.0 << "1:00"
                                    << "−0:30 do rekordu"
                                    << "#b9f3d0"
                                    << "Rekord 1:30" << 2.0 / 3;
        // 120 / 90 would be 1.33, so the fill is capped at 1 while the caption goes on counting
        // past the record.
        QTest::newRow("30 s over") << TimerKind::race << 90.0 << 120.0 << "2:00"
                                   << "+0:30 ponad rekord"
                                   << "#ffd2bf"
                                   << "Rekord 1:30" << 1.0;
        // Equality is a border with two sides: the sign is already plus, but wording and colour
        // still belong to "not beaten by time". They change only once the record is exceeded.
        QTest::newRow("at the record") << TimerKind::race << 90.0 << 90.0 << "1:30"
                                       << "+0:00 do rekordu"
                                       << "#b9f3d0"
                                       << "Rekord 1:30" << 1.0;
        // The clock rounds to the nearest second, so 89.7 reads 1:30. The 0.3 s left rounds to
        // 0:00, yet the minus stays, because sign, colour and fill come from the unrounded times.
        QTest::newRow("just before") << TimerKind::race << 90.0 << 89.7 << "1:30"
                                     << "−0:00 do rekordu"
                                     << "#b9f3d0"
                                     << "Rekord 1:30" << 89.7 / 90;
        // The mirror case: 90.3 also reads 1:30 and the excess rounds to 0:00, but wording and
        // colour have switched.
        QTest::newRow("just past") << TimerKind::race << 90.0 << 90.3 << "1:30"
                                   << "+0:00 ponad rekord"
                                   << "#ffd2bf"
                                   << "Rekord 1:30" << 1.0;
        // The fill is 0.25 and not 0.25 / 0.5, so the divisor never drops below one second; this
        // also rules out dividing by a zero record. The record of 0.5 s is rounded up to 0:01.
        QTest::newRow("a record under a second") << TimerKind::race << 0.5 << 0.25 << "0:00"
                                                 << "−0:00 do rekordu"
                                                 << "#b9f3d0"
                                                 << "Rekord 0:01" << 0.25;
        // From an hour on, the clock gains a field: 3725 s is 1:02:05. The remaining 4000 - 3725 =
        // 275 s stays in the short form, 4:35.
        QTest::newRow("an hour on") << TimerKind::race << 4000.0 << 3725.0 << "1:02:05"
                                    << "−4:35 do rekordu"
                                    << "#b9f3d0"
                                    << "Rekord 1:06:40" << 3725.0 / 4000;
        // A step counts down from its length, and the ring drains with it: 600 of 600 s left gives
        // 1, and 300 s left in the next row gives 0.5.
        QTest::newRow("steps at the start") << TimerKind::steps << -1.0 << 0.0 << "10:00"
                                            << "na ten krok" << QString() << QString() << 1.0;
        QTest::newRow("steps half way") << TimerKind::steps << -1.0 << 300.0 << "5:00"
                                        << "na ten krok" << QString() << QString() << 0.5;
        // After 700 s of a 600 s step the countdown rests at 0:00 and the ring is empty; neither
        // goes negative. The colour is the same warning tone as for a lost record.
        QTest::newRow("step over") << TimerKind::steps << -1.0 << 700.0 << "0:00"
                                   << "Odcinek minął — weź mniejszy kawałek"
                                   << "#ffd2bf" << QString() << 0.0;
    }
    void runningFrames() {
        QFETCH(TimerKind, kind);
        QFETCH(double, record);
        QFETCH(double, at);
        QFETCH(QString, clock);
        QFETCH(QString, caption);
        QFETCH(QString, colour);
        QFETCH(QString, recordLine);
        QFETCH(double, fraction);
        FocusFixture f;
        if (record >= 0)
            f.efforts.record(QStringLiteral("Raport"), record, f.now().addSecs(-600), TimerKind::race);
        // A zone attempt never makes a record.
        f.efforts.record(QStringLiteral("Raport"), 30, f.now().addSecs(-500), TimerKind::zone);
        FocusTimerModel& m = *f.model;
        m.reset(false, QStringLiteral("Raport"), std::nullopt, kind);
        m.start();
        // The frame is computed for a given date, so the fixture's clock need not move.
        // Milliseconds are used because whole seconds would lose the fractions that the border
        // rows depend on.
        const FocusScreens::RunningFrame fr = FocusScreens::frame(m, f.now().addMSecs(qint64(at * 1000)));
        QCOMPARE(fr.clock, clock);
        QCOMPARE(fr.caption, caption);
        if (!colour.isEmpty()) {
            QCOMPARE(fr.captionColor.name(), colour);
            // name() leaves out the alpha channel, so opacity is checked separately for the two
            // signal colours.
            QCOMPARE(fr.captionColor.alphaF(), 1.0);
        } else {
            // rgb() ignores alpha too, which is intended to be open here: a faded cream passes as
            // well.
            QCOMPARE(fr.captionColor.rgb(), Color::devaCream().rgb());
        }
        QCOMPARE(fr.recordLine, recordLine);
        // An absolute tolerance, since QCOMPARE compares doubles relatively and would demand an
        // exact 0 in the "step over" row.
        QVERIFY(std::abs(fr.fraction - fraction) < 1e-9);
    }

    // setStep() jumps to running without start(), so no start date exists. The frame must then
    // treat the elapsed time as zero: a race reads 0:00 and a step shows its full length.
    void runningWithoutStartDates() {
        FocusFixture f;
        FocusTimerModel& m = *f.model;
        m.reset(false, QStringLiteral("Raport"), std::nullopt, TimerKind::race);
        m.setStep(Step::running);
        QCOMPARE(FocusScreens::frame(m, f.now()).clock, QStringLiteral("0:00"));
        m.setKind(TimerKind::steps);
        QCOMPARE(FocusScreens::frame(m, f.now()).clock, QStringLiteral("10:00"));
    }

    // In the zone there is no goal, so even a stored race record must not show up in the line, the
    // caption or the fill. The ring just swings slowly around 0.55.
    void zoneOnlyBreathes() {
        FocusFixture f;
        f.efforts.record(QStringLiteral("Raport"), 60, f.now().addSecs(-600), TimerKind::race);
        FocusTimerModel& m = *f.model;
        m.reset(false, QStringLiteral("Raport"), std::nullopt, TimerKind::zone);
        m.start();
        double low = 1;
        double high = 0;
        // 200 samples at 137 ms spread over about 27 s, close enough together to catch the swing
        // near both ends.
        for (int s = 0; s < 200; ++s) {
            const FocusScreens::RunningFrame fr = FocusScreens::frame(m, f.now().addMSecs(s * 137));
            low = std::min(low, fr.fraction);
            high = std::max(high, fr.fraction);
            QVERIFY(fr.recordLine.isEmpty());
            QCOMPARE(fr.caption, QStringLiteral("w strefie"));
        }
        // The fill stays within 0.55 ± 0.08. The next check demands real movement, because a
        // constant 0.55 would pass this one.
        QVERIFY(low >= 0.47 - 1e-9 && high <= 0.63 + 1e-9);
        QVERIFY(high - low > 0.1);
        // The waves' time runs from 2001, reduced modulo 10 000 s.
        const QDateTime d(QDate(2001, 1, 1), QTime(2, 46, 50), Qt::UTC); // 10 010 s
        QCOMPARE(FocusScreens::waveTime(d), 10.0);
    }

    // Fractions can come in out of range, so clamped() is the gate that geometry() and
    // arcDegrees() have to agree with.
    void ringClamps_data() {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("clamped");
        QTest::newRow("below") << -0.4 << 0.0;
        QTest::newRow("above") << 1.7 << 1.0;
        // NaN needs its own row because comparisons with it are false, so an ordinary range check
        // can let it through. It has to end as an empty ring.
        QTest::newRow("not a number") << std::nan("") << 0.0;
        QTest::newRow("inside") << 0.25 << 0.25;
    }
    void ringClamps() {
        QFETCH(double, fraction);
        QFETCH(double, clamped);
        QCOMPARE(WaterRing::clamped(fraction), clamped);
        const WaterRing::Geometry g = WaterRing::geometry(QSizeF(250, 250), fraction);
        QCOMPARE(g.radius, 119.0);
        // y grows downwards, so the level starts at the ring's lowest point and rises: 0 gives 125
        // + 119 = 244, 1 gives 6, and 0.25 gives 184.5.
        QCOMPARE(g.level, 125 + 119 - 238 * clamped);
        QCOMPARE(WaterRing::arcDegrees(fraction), 360 * clamped);
        // The waves run along the water: one point every 4 points of width.
        const QPainterPath wave = WaterRing::wave(g, 3.0, 2.2, 0);
        // The ring is 2 * 119 = 238 wide. 59 steps of 4 reach only 236, so it takes 60 to cross
        // it; the other elements complete the outline.
        QCOMPARE(wave.elementCount(), 1 + 60 + 1 + 1);
        const QRectF bounds = wave.boundingRect();
        // Crests may rise at most 5 above the level.
        QVERIFY(bounds.top() >= g.level - 5 - 1e-9);
        // The shape has to reach the ring's lowest point, 244, or a gap would show under the
        // water. In an almost empty ring the troughs may dip lower, to level + 5.
        QVERIFY(bounds.bottom() >= 244 && bounds.bottom() <= std::max(244.0, g.level + 5) + 1e-9);
    }

    // The column fill covers what an antialiased fill of the water's path covers.
    void waterMatchesItsPath_data() {
        QTest::addColumn<double>("fraction");
        QTest::newRow("low") << 0.04;
        QTest::newRow("half") << 0.5;
        QTest::newRow("nearly full") << 0.97;
    }
    // Draws the same water twice with equal arguments: once by fillWater(), which writes into the
    // image directly, and once as a filled path, which serves as the reference. A change to the
    // wave in one of them but not the other fails here.
    void waterMatchesItsPath() {
        QFETCH(double, fraction);
        const WaterRing::Geometry g = WaterRing::geometry(QSizeF(250, 250), fraction);
        const QColor colour(140, 196, 227, 140);
        QImage columns(250, 250, QImage::Format_ARGB32_Premultiplied);
        columns.fill(Qt::transparent);
        WaterRing::fillWater(columns, g, 1.3, 2.2, 0, colour);
        // The copy takes over size and format. Filling it detaches it from the shared data, so the
        // water in columns stays intact.
        QImage path = columns;
        path.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixels are read below.
            QPainter p(&path);
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(WaterRing::water(g, 1.3, 2.2, 0), colour);
        }
        double total = 0;
        int covered = 0;
        int far = 0;
        // The rim's stroke covers the outermost 1.5 points; compare what shows inside it.
        for (int y = 0; y < 250; ++y)
            for (int x = 0; x < 250; ++x) {
                // Measures from the pixel's centre, hence the 0.5, and skips anything farther than
                // 117 from the middle.
                if (std::hypot(x + 0.5 - 125, y + 0.5 - 125) > g.radius - 2)
                    continue;
                // Both fills use one colour, so comparing alpha is enough to compare coverage.
                const int a = qAlpha(columns.pixel(x, y));
                const int b = qAlpha(path.pixel(x, y));
                total += std::abs(a - b);
                covered += b > 0;
                far += std::abs(a - b) > 24;
            }
        // Guards the division below, and also catches a reference that drew nothing.
        QVERIFY(covered > 0);
        // On average the two may differ by less than 1.5 of 255 alpha levels per covered pixel.
        QVERIFY2(total / covered < 1.5, qPrintable(QString::number(total / covered)));
        // A few edge pixels may differ strongly: with 20 000 covered pixels, fewer than 20 000 /
        // 100 + 10 = 210 may be off by more than 24 levels. The average alone would hide such a
        // cluster.
        QVERIFY2(far < covered / 100 + 10, qPrintable(QString::number(far)));
    }

    void ringPixels() {
        // Empty: the water only at the very bottom; full: water at the top.
        QImage empty(250, 250, QImage::Format_ARGB32_Premultiplied);
        QImage full = empty;
        for (QImage* image : {&empty, &full}) {
            image->fill(Qt::black);
            QPainter p(image);
            // The fractions -1 and 3 lie out of range on purpose, so painting is shown to clamp
            // them to empty and full.
            WaterRing::paint(p, QSizeF(250, 250), image == &empty ? -1 : 3, 0);
        }
        // The centre, y = 125, lies between the two levels: the full gauge has its surface at 6
        // and the empty one at 244, so only the first has water here.
        const QColor middleEmpty = empty.pixelColor(125, 125);
        const QColor middleFull = full.pixelColor(125, 125);
        QVERIFY(middleFull.lightness() > middleEmpty.lightness() + 40);
        // The arc is white at twelve o'clock only when the gauge is not empty.
        QCOMPARE(full.pixelColor(125, 6).lightness(), 255);
        QVERIFY(empty.pixelColor(125, 6).lightness() < 255);
    }

    // Runs a session of steps through its buttons and checks number, dots and countdown after each
    // action. The gauge is read through currentFrame(), so the test does not wait for a tick.
    void stepsDotsAndNumber() {
        FocusFixture f;
        FocusTimerModel& m = *f.model;
        m.reset(false, QStringLiteral("Raport"), std::nullopt, TimerKind::steps);
        m.start();
        FocusTimerView view(&m, &f.efforts, [] {});
        view.show();
        auto* running = stepOf<FocusRunningStep>(view);
        QVERIFY(running);
        QCOMPARE(running->stepLabel()->text(), QStringLiteral("Krok 1"));
        QCOMPARE(running->dots().size(), 1);
        // Before any step is finished a single faint dot holds the place.
        QCOMPARE(running->dots().first()->color(), Color::white(0.2));
        QCOMPARE(running->gauge()->side(), 230);
        QVERIFY(running->gauge()->ticker()->isRunning());
        // 34 ms between frames is a little over 29 frames a second.
        QCOMPARE(running->gauge()->ticker()->intervalMs(), 34);
        // 700 s overruns the 600 s step, so the countdown has hit bottom before the step is
        // completed.
        f.clock.advance(700);
        QCOMPARE(running->gauge()->currentFrame().clock, QStringLiteral("0:00"));
        click(running->findChild<PillButton*>(QStringLiteral("completeStep")));
        click(running->findChild<PillButton*>(QStringLiteral("completeStep")));
        QCOMPARE(running->stepLabel()->text(), QStringLiteral("Krok 3"));
        // Two steps are done, so there are two dots, both in full colour: the placeholder is gone
        // and the current step, the third, has no dot of its own.
        QCOMPARE(running->dots().size(), 2);
        for (Dot* dot : running->dots())
            QCOMPARE(dot->color(), Color::devaCream());
        // Completing a step starts the next one at full length; the overrun of the first is not
        // carried along.
        QCOMPARE(running->gauge()->currentFrame().clock, QStringLiteral("10:00"));
        f.clock.advance(120);
        click(running->findChild<PillButton*>(QStringLiteral("restartStep")));
        // Without the restart this would read 8:00. Restarting resets the countdown only and
        // counts no step as done, so the number stays 3.
        QCOMPARE(running->gauge()->currentFrame().clock, QStringLiteral("10:00"));
        QCOMPARE(running->stepLabel()->text(), QStringLiteral("Krok 3"));
        QCOMPARE(running->findChild<PillButton*>(QStringLiteral("cancel"))->toolTip(),
                 QStringLiteral("Odrzuć tę sesję (nie zapisuje czasu)"));
        click(running->findChild<PillButton*>(QStringLiteral("cancel")));
        QCOMPARE(m.step(), Step::setup);
        // Cancelling discards the session completely, including the two steps already finished.
        QVERIFY(f.efforts.segments().isEmpty());
        QVERIFY(stepOf<FocusSetupStep>(view));
    }

    // Differs from the steps screen in its larger gauge, 250 against 230, and in a tooltip that
    // speaks of an attempt and not of a session.
    void raceButtons() {
        FocusFixture f;
        FocusTimerModel& m = *f.model;
        m.reset(false, QStringLiteral("Raport"), std::nullopt, TimerKind::race);
        m.start();
        FocusTimerView view(&m, &f.efforts, [] {});
        view.show();
        auto* running = stepOf<FocusRunningStep>(view);
        QCOMPARE(running->gauge()->side(), 250);
        QCOMPARE(running->findChild<PillButton*>(QStringLiteral("cancel"))->toolTip(),
                 QStringLiteral("Odrzuć tę próbę (nie zapisuje czasu)"));
        f.clock.advance(75);
        click(running->findChild<PillButton*>(QStringLiteral("stop")));
        QCOMPARE(m.step(), Step::result);
        // The time comes from the fixture's clock, so it is exactly the 75 s it was advanced by.
        QCOMPARE(m.outcome()->seconds, 75.0);
        QVERIFY(stepOf<FocusResultStep>(view));
    }

    // The rank of the new race among all races of the task decides headline, medal and disc: gold
    // trophy for 1, medals for 2 and 3, a plain check mark below that. Tiles compare it with the
    // earlier best, and the list shows five races at most.
    void raceResults_data() {
        QTest::addColumn<QList<double>>("earlier");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("medal");
        QTest::addColumn<QString>("disc");
        QTest::addColumn<QStringList>("tiles");
        QTest::addColumn<int>("attemptRows");
        // A first race has nothing to be compared with, so only the count tile remains and there
        // is no list of attempts.
        QTest::newRow("first race") << QList<double>{} << 75.0 << "Pierwszy rekord"
                                    << "trophy.fill"
                                    << "#ffd27a" << QStringList{"PRÓBY 1"} << 0;
        // 140 - 75 = 65 s gives +1:05. The average, (75 + 140) / 2 = 107.5 s, rounds up to 1:48.
        QTest::newRow("second, 65 s slower")
            << QList<double>{75} << 140.0 << "2. najlepszy czas"
            << "medal.fill"
            << "#e3e7ea" << QStringList{"PRÓBY 2", "DO REKORDU +1:05", "REKORD 1:15", "ŚREDNIO 1:48"} << 2;
        // The gain is measured against the previous best, 87 and not 90: 87 - 75 = 12 s. The
        // average is 252 / 3 = 84 s, or 1:24.
        QTest::newRow("record by 12 s")
            << QList<double>{90, 87} << 75.0 << "Nowy rekord!"
            << "trophy.fill"
            << "#ffd27a" << QStringList{"PRÓBY 3", "POPRAWA −0:12", "REKORD 1:15", "ŚREDNIO 1:24"} << 3;
        // Matching the best counts as a record too. A gain of nothing is written +0:00, while a
        // real gain carries a minus.
        QTest::newRow("equal to the best")
            << QList<double>{75} << 75.0 << "Nowy rekord!"
            << "trophy.fill"
            << "#ffd27a" << QStringList{"PRÓBY 2", "POPRAWA +0:00", "REKORD 1:15", "ŚREDNIO 1:15"} << 2;
        QTest::newRow("third") << QList<double>{60, 70, 90} << 80.0 << "3. najlepszy czas"
                               << "medal.fill"
                               << "#e0a06a"
                               << QStringList{"PRÓBY 4", "DO REKORDU +0:20", "REKORD 1:00", "ŚREDNIO 1:15"}
                               << 4;
        // Four of the six earlier races are faster, so this is fifth, which gets the general
        // headline. All seven count in the average, 280 / 7 = 40 s, though only five are listed.
        QTest::newRow("fifth of seven")
            << QList<double>{10, 20, 30, 40, 60, 70} << 50.0 << "Ukończone"
            << "checkmark.circle.fill"
            << "#ffffff" << QStringList{"PRÓBY 7", "DO REKORDU +0:40", "REKORD 0:10", "ŚREDNIO 0:40"} << 5;
    }
    void raceResults() {
        QFETCH(QList<double>, earlier);
        QFETCH(double, seconds);
        QFETCH(QString, headline);
        QFETCH(QString, medal);
        QFETCH(QString, disc);
        QFETCH(QStringList, tiles);
        QFETCH(int, attemptRows);
        FocusFixture f;
        // Earlier races are a minute apart and start an hour back, so the one run next is the
        // newest.
        for (qsizetype i = 0; i < earlier.size(); ++i)
            f.efforts.record(QStringLiteral("Raport"), earlier.at(i), f.now().addSecs(-3600 + 60 * i),
                             TimerKind::race);
        f.run(QStringLiteral("Raport"), TimerKind::race, seconds);
        FocusTimerView view(f.model.get(), &f.efforts, [] {});
        view.show();
        auto* result = stepOf<FocusResultStep>(view);
        QVERIFY(result);
        QCOMPARE(result->headline()->text(), headline);
        // The widget carries only a rank; symbol and colour are looked up from it the way the
        // screen does.
        QCOMPARE(FocusScreens::medal(result->medal()->rank()).symbol, medal);
        QCOMPARE(FocusScreens::medal(result->medal()->rank()).disc.name(), disc);
        QStringList shown;
        for (const auto& [label, value] : result->tiles())
            shown << label + QLatin1Char(' ') + value;
        QCOMPARE(shown, tiles);
        // The card does not exist for a single race, so a null pointer counts as 0 rows. The cast
        // gives both sides the same type, which QCOMPARE requires.
        QCOMPARE(result->attemptsCard() ? result->attemptsCard()->findChildren<QWidget*>("attempt").size()
                                        : 0,
                 qsizetype(attemptRows));
    }

    // Separates two things that are easily mixed up: the list holds the newest five races, while
    // the trophy marks the best time of all races, listed or not.
    void lastFiveAndTheTrophy() {
        FocusFixture f;
        // Eight races; the best (30 s) is older than the newest five.
        const QList<double> races{60, 30, 50, 55, 65, 70, 80, 90};
        for (qsizetype i = 0; i < races.size(); ++i)
            f.efforts.record(QStringLiteral("Raport"), races.at(i), f.now().addSecs(600 * i),
                             TimerKind::race);
        // A fixed zone keeps the date texts independent of the machine's settings.
        const QTimeZone utc = QTimeZone::utc();
        QList<FocusScreens::AttemptRow> rows =
            FocusScreens::lastRaces(*f.efforts.segment(QStringLiteral("Raport")), utc);
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.first().clock, QStringLiteral("1:30"));
        QVERIFY(rows.first().newest && !rows.at(1).newest);
        QCOMPARE(rows.last().clock, QStringLiteral("0:55"));
        // The listed times run from 55 to 90 s, and the best, 30 s, is not among them. The fastest
        // listed race must not inherit the trophy.
        for (const auto& r : rows)
            QVERIFY(!r.trophy);
        // The eighth race lies 7 * 600 s = 70 minutes after the fixture's start, so 10:10 here
        // means that the clock starts at 09:00 UTC.
        QCOMPARE(rows.first().date, QStringLiteral("17 gru, 10:10"));
        // Two rows at the best time both carry it.
        f.efforts.record(QStringLiteral("Raport"), 30, f.now().addSecs(6000), TimerKind::race);
        // Both ties are later than the last race, at 4200 s, so they take the first two rows and
        // push 90 s to the third.
        f.efforts.record(QStringLiteral("Raport"), 30, f.now().addSecs(6600), TimerKind::race);
        rows = FocusScreens::lastRaces(*f.efforts.segment(QStringLiteral("Raport")), utc);
        QVERIFY(rows.at(0).trophy && rows.at(1).trophy && !rows.at(2).trophy);
        // A zone attempt is no race row; one race gives no card.
        FocusFixture g;
        g.efforts.record(QStringLiteral("A"), 30, g.now(), TimerKind::race);
        g.efforts.record(QStringLiteral("A"), 300, g.now(), TimerKind::zone);
        // Counting both efforts would give two rows; only the race counts, and a list of one is
        // left out.
        QVERIFY(FocusScreens::lastRaces(*g.efforts.segment(QStringLiteral("A"))).isEmpty());
        // The day has no leading zero, but hour and minute do.
        QCOMPARE(FocusScreens::attemptDate(QDateTime(QDate(2026, 3, 5), QTime(7, 4), Qt::UTC), utc),
                 QStringLiteral("5 mar, 07:04"));
    }

    // Burning removes the effort from the store while its result is still on screen. Tiles and
    // headline describe the race as it was run and must stay, whereas the list of attempts follows
    // the store.
    void burnedRaceKeepsItsTiles() {
        FocusFixture f;
        f.efforts.record(QStringLiteral("Raport"), 90, f.now().addSecs(-600), TimerKind::race);
        f.run(QStringLiteral("Raport"), TimerKind::race, 80);
        FocusTimerView view(f.model.get(), &f.efforts, [] {});
        view.show();
        auto* result = stepOf<FocusResultStep>(view);
        QVERIFY(result->attemptsCard());
        const auto tiles = result->tiles();
        click(result->saveOrBurn()->findChild<PillButton*>(QStringLiteral("burn")));
        // Burning takes two clicks: the first only asks, and this one confirms.
        click(result->saveOrBurn()->findChild<PillButton*>(QStringLiteral("confirmBurn")));
        // The choice may reach the model a moment later, so this lets the event loop run until it
        // does.
        QTRY_COMPARE(f.model->choice(), ResultChoice::burned);
        QCOMPARE(result->tiles(), tiles);
        QCOMPARE(result->headline()->text(), QStringLiteral("Nowy rekord!"));
        QVERIFY(!result->attemptsCard()); // a single race remains
        QCOMPARE(f.efforts.segment(QStringLiteral("Raport"))->efforts.size(), 1);
    }

    // Unlike the tiles of a race, the sum for today is worked out again after a burn.
    void zoneSumAfterABurn() {
        FocusFixture f;
        f.efforts.record(QStringLiteral("Inne"), 300, f.now().addSecs(-60), TimerKind::zone);
        // Yesterday's 999 s must stay out of today's sum, which is 300 + 600 = 900 s, or 15:00.
        f.efforts.record(QStringLiteral("Inne"), 999, f.now().addDays(-1), TimerKind::zone);
        f.run(QStringLiteral("Raport"), TimerKind::zone, 600);
        FocusTimerView view(f.model.get(), &f.efforts, [] {});
        view.show();
        auto* result = stepOf<FocusResultStep>(view);
        QCOMPARE(result->headline()->text(), QStringLiteral("W żywiole"));
        QVERIFY(!result->medal() && result->tiles().isEmpty());
        QCOMPARE(result->sentence()->text(),
                 QStringLiteral("Dziś w strefie skupienia łącznie: 15:00. Ten czas był Twój — bez wyścigu."));
        // Called on the model directly, without the buttons; the sentence has to be up to date as
        // soon as it returns, now with 300 s left.
        f.model->burn();
        QCOMPARE(result->sentence()->text(),
                 QStringLiteral("Dziś w strefie skupienia łącznie: 5:00. Ten czas był Twój — bez wyścigu."));
        // A task disappears from the store together with its last effort.
        QVERIFY(!f.efforts.segment(QStringLiteral("Raport")));
    }

    // Among these counts, 1 alone takes "krok"; 0, 2 and 4 share "kroków".
    void stepsHeadlines_data() {
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("headline");
        QTest::newRow("none") << 0 << "0 kroków zrobione";
        QTest::newRow("one") << 1 << "1 krok zrobione";
        QTest::newRow("two") << 2 << "2 kroków zrobione";
        QTest::newRow("four") << 4 << "4 kroków zrobione";
    }
    void stepsHeadlines() {
        QFETCH(int, steps);
        QFETCH(QString, headline);
        QCOMPARE(FocusScreens::otherHeadline(TimerKind::steps, steps), headline);
    }

    // The share button is offered for the collaboration style only; both an unset style and
    // competition go without it.
    void pillRowAndSharing_data() {
        QTest::addColumn<QString>("style"); // "" none
        QTest::addColumn<bool>("share");
        QTest::newRow("no style") << QString() << false;
        QTest::newRow("competition") << QStringLiteral("competition") << false;
        QTest::newRow("collaboration") << QStringLiteral("collaboration") << true;
    }
    void pillRowAndSharing() {
        QFETCH(QString, style);
        QFETCH(bool, share);
        FocusFixture f;
        ChallengeProfile p;
        // An empty cell leaves the optional unset, which is different from storing an empty style.
        if (!style.isEmpty())
            p.style = style;
        f.challenges.setProfile(p);
        int finished = 0;
        f.model->onFinish = [&] { ++finished; };
        // The limit of 15 is what makes the finish button read "Wróć do rozmowy"; the end of the
        // test checks the label without one.
        f.model->reset(false, QStringLiteral("Raport"), 15, TimerKind::zone);
        f.model->start();
        f.clock.advance(600);
        f.model->stop();
        FocusTimerView view(f.model.get(), &f.efforts, [] {});
        view.show();
        auto* result = stepOf<FocusResultStep>(view);
        QCOMPARE(bool(result->shareButton()), share);
        QCOMPARE(result->finishButton()->text(), QStringLiteral("Wróć do rozmowy"));
        // While the choice is open the row does not react.
        QVERIFY(!result->pillRow()->isEnabled());
        QCOMPARE(FocusWidgets::opacityOf(result->pillRow()), 0.5);
        // The row is disabled until the result is saved or burned, so this click must have no
        // effect.
        click(result->finishButton());
        QCOMPARE(finished, 0);
        click(result->saveOrBurn()->findChild<PillButton*>(QStringLiteral("save")));
        QCOMPARE(f.model->choice(), ResultChoice::saved);
        QVERIFY(result->pillRow()->isEnabled());
        QCOMPARE(FocusWidgets::opacityOf(result->pillRow()), 1.0);
        QVERIFY(labelTexts(result).contains(QStringLiteral("Zapisano w historii czasów.")));
        // The effort was already recorded when the timer stopped; saving confirms it and must not
        // add a second one.
        QCOMPARE(f.efforts.segment(QStringLiteral("Raport"))->efforts.size(), 1);
        if (share) {
            // Clears the clipboard first, so text left from an earlier run cannot satisfy the
            // check.
            QGuiApplication::clipboard()->clear();
            click(result->shareButton());
            QCOMPARE(QGuiApplication::clipboard()->text(),
                     QStringLiteral("„Raport” — 10:00 w strefie skupienia. ORVOLANE"));
            QCOMPARE(result->shareButton()->text(), QStringLiteral("Skopiowano"));
            // The flag lives in the view and not in the result step, so it outlasts the step that
            // set it.
            QVERIFY(view.copied());
        }
        click(result->finishButton());
        QCOMPARE(finished, 1);
        // "Jeszcze raz" goes back to the setup; a later result keeps "Skopiowano".
        click(result->againButton());
        QCOMPARE(f.model->step(), Step::setup);
        f.model->start();
        f.model->stop();
        // This is a different result step, reached through setup and another run, so it has to be
        // looked up again; the label comes from the view's flag.
        if (share)
            QCOMPARE(stepOf<FocusResultStep>(view)->shareButton()->text(), QStringLiteral("Skopiowano"));
        // Without a limit the finish button reads "Dalej".
        f.model->reset(false, QStringLiteral("Raport"), std::nullopt, TimerKind::zone);
        QCOMPARE(FocusScreens::finishTitle(*f.model), QStringLiteral("Dalej"));
    }

    // Follows the knowledge card from its waiting state to the answer and on to its removal when
    // the user goes again.
    void insightCard() {
        // Holds the engine's answer back until release(), so the loading card can be inspected for
        // as long as needed. The wait must happen off this thread, or the test would block itself.
        // Declared before the fixture, it is destroyed after it and outlives the callback that
        // refers to it.
        QSemaphore answer;
        FocusFixture f([&answer](const QString&, const QString&) -> EngineResult<EngineReply> {
            answer.acquire();
            EngineReply r;
            r.sections = {
                {QStringLiteral("answer"), QStringLiteral("Odpowiedź"), QStringLiteral("Nuda to sygnał.")},
                {QStringLiteral("limit"), QStringLiteral("Granica wnioskowania"),
                 QStringLiteral("To nie diagnoza.")}};
            r.sources = {{QStringLiteral("C1"), QStringLiteral("Csikszentmihalyi"), QStringLiteral("1990"),
                          QStringLiteral("Flow"), QString(), QString()}};
            return r;
        });
        f.efforts.record(QStringLiteral("Raport"), 30, f.now().addSecs(-600), TimerKind::race);
        f.run(QStringLiteral("Raport"), TimerKind::race, 80);
        FocusTimerView view(f.model.get(), &f.efforts, [] {});
        view.show();
        auto* result = stepOf<FocusResultStep>(view);
        QCOMPARE(result->insightCard()->objectName(), QStringLiteral("insightLoading"));
        QCOMPARE(labelTexts(result->insightCard()), QStringList{QStringLiteral("Szukam w bazie wiedzy…")});
        answer.release();
        // Keeps the event loop running until the answer has travelled back to the model.
        QTRY_VERIFY(!f.model->loadingInsight());
        QCOMPARE(result->insightCard()->objectName(), QStringLiteral("insight"));
        // Section titles are shown in capitals, and a source is reduced to its key, author and
        // year; the work's title, "Flow", does not appear.
        QCOMPARE(labelTexts(result->insightCard()),
                 (QStringList{"Z BAZY WIEDZY", "ODPOWIEDŹ", "Nuda to sygnał.", "GRANICA WNIOSKOWANIA",
                              "To nie diagnoza.", "Źródła: [C1] Csikszentmihalyi (1990)"}));
        render(view, QStringLiteral("focus-result-insight"));
        // Going again drops the old answer, and setting the same task once more must not bring it
        // back.
        f.model->again();
        f.model->setTask(QStringLiteral("Raport"));
        QVERIFY(f.model->insight().isEmpty());
        QCOMPARE(FocusScreens::sourcesLine({{"A", "X", "1", "", "", ""}, {"B", "Y", "2", "", "", ""}}),
                 QStringLiteral("Źródła: [A] X (1) · [B] Y (2)"));
    }

    // Feeds markup through both the task name and the engine's answer. A QLabel left on automatic
    // format would interpret such tags, so the text format of each label on the result is checked.
    void engineTextsStayPlain() {
        FocusFixture f([](const QString&, const QString&) -> EngineResult<EngineReply> {
            EngineReply r;
            r.sections = {
                {QStringLiteral("answer"), QStringLiteral("<b>x</b>"), QStringLiteral("<i>tekst</i>")}};
            return r;
        });
        f.run(QStringLiteral("<u>Zadanie</u>"), TimerKind::zone, 10);
        FocusTimerView view(f.model.get(), &f.efforts, [] {});
        view.show();
        // Waits for the answer, because the labels with the engine's texts do not exist before it.
        QTRY_VERIFY(!f.model->loadingInsight());
        auto* result = stepOf<FocusResultStep>(view);
        for (const QLabel* l : result->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
        QVERIFY(labelTexts(result).contains(QStringLiteral("<u>Zadanie</u>")));
    }

    // Takes one view through the screens in the order a user meets them and saves a picture of
    // each. The pictures are not compared with anything; they are meant for looking at, and a
    // failure here mainly means that a screen could not be reached.
    void renderEveryStep() {
        FocusFixture f;
        f.efforts.record(QStringLiteral("Mail do inwestora"), 75, f.now().addSecs(-7200), TimerKind::race);
        f.efforts.record(QStringLiteral("Mail do inwestora"), 140, f.now().addSecs(-3600), TimerKind::race);
        f.efforts.record(QStringLiteral("Przegląd pipeline’u"), 900, f.now().addSecs(-1800), TimerKind::zone);
        FocusTimerModel& m = *f.model;
        m.reset(true, QString(), std::nullopt, TimerKind::race);
        FocusTimerView view(&m, &f.efforts, [] {});
        render(view, QStringLiteral("focus-role"));
        m.chooseRole(QStringLiteral("founder"));
        render(view, QStringLiteral("focus-style"));
        // The false flag ends the first run, so the same view switches from onboarding to the
        // setup form.
        m.reset(false, QStringLiteral("Mail do inwestora"), 25, TimerKind::race);
        render(view, QStringLiteral("focus-setup-race"));
        m.setKind(TimerKind::steps);
        render(view, QStringLiteral("focus-setup-steps"));
        m.setKind(TimerKind::race);
        m.start();
        // 62 s against the record of 75 s pictures a race about 83 % full and still ahead; stopped
        // there, it becomes a new record.
        f.clock.advance(62);
        render(view, QStringLiteral("focus-running-race"));
        m.stop();
        f.clock.advance(0.4);
        QTRY_VERIFY(stepOf<FocusResultStep>(view));
        render(view, QStringLiteral("focus-result-race"));
        m.setChoice(ResultChoice::saved);
        render(view, QStringLiteral("focus-result-race-saved"));
        m.again();
        m.setKind(TimerKind::zone);
        m.start();
        // 1234 s is a zone session of 20:34.
        f.clock.advance(1234);
        render(view, QStringLiteral("focus-running-zone"));
        m.stop();
        render(view, QStringLiteral("focus-result-zone"));
        m.again();
        m.setKind(TimerKind::steps);
        m.setStepMinutes(5);
        m.start();
        m.completeStep();
        m.completeStep();
        // With 5-minute steps this leaves 300 - 170 = 130 s of the third step, or 2:10.
        f.clock.advance(170);
        render(view, QStringLiteral("focus-running-steps"));
        // Another 400 s makes 570 s in the same step, well over its 300, for the picture of an
        // overrun.
        f.clock.advance(400);
        render(view, QStringLiteral("focus-running-steps-over"));
        m.stop();
        render(view, QStringLiteral("focus-result-steps"));
    }
};

// Supplies main() with an application object, which widgets need. The moc include below it holds
// the meta-object code for the Q_OBJECT class defined in this source, and linking fails without
// it.
QTEST_MAIN(TestFocusTimerView)
#include "tst_focus_timer_view.moc"
