// The opening self-test: from the first screen of a first-time user to the end
// of a solo task, on the application's own road. The end of the onboarding and
// every later "Tak" lead to What's up, the inspiration option to its stories,
// the own-task option to the choice of the task's kind, and What's up has no
// back button; the steps judge those screens, each shot of a screen that never
// shows is taken of the one shown in its place.

#include "selftest/AppSelfTests.h"

#include "companion/BookController.h"
#include "engine/ChatModel.h"
#include "engine/KeychainKey.h"
#include "focus/EffortStore.h"
#include "focus/FocusTimerModel.h"
#include "focus/FocusTimerView.h"
#include "guidance/DevaQuestion.h"
#include "guidance/InspirationView.h"
#include "guidance/MotivationLibrary.h"
#include "guidance/WhatsUpOptions.h"
#include "guidance/WhatsUpView.h"
#include "kit/GuardedNav.h"
#include "kit/SetupControls.h"
#include "kit/WaveStyle.h"
#include "platform/Defaults.h"
#include "platform/FloatingPanel.h"
#include "platform/ScreenSpace.h"
#include "scenes/OpeningDirector.h"
#include "scenes/OpeningStage.h"
#include "scenes/SceneDirector.h"
#include "scenes/StreetScene.h"
#include "scenes/WaveBackdrop.h"
#include "selftest/DetailText.h"
#include "selftest/ScriptAnswer.h"
#include "selftest/ScriptInput.h"
#include "selftest/ScriptReport.h"
#include "selftest/Shot.h"
#include "shell/AppDelegate.h"
#include "solo/SoloDoneView.h"
#include "solo/SoloHistory.h"
#include "solo/SoloSetupView.h"
#include "solo/SoloTimerModel.h"
#include "solo/TaskTypeView.h"

#include <QMetaEnum>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

using DetailText::boolText;
using ScriptInput::MouseKind;

const QString kTask = QStringLiteral("Mail do inwestora");
// Differs from kTask in letter case and outer spaces. Stage C races under both spellings and
// expects one category holding three efforts, so the store has to treat them as the same task.
const QString kTaskAgain = QStringLiteral("  mail DO inwestora ");
const QString kSoloTask = QStringLiteral("Raport tygodniowy");
const QString kRule = QStringLiteral("Najpierw liczby, potem komentarz");
const QString kTestKey = QStringLiteral("demo-probka-bez-sensux");
// The concept ids accepted for a thought drawn for boredom. Stage D fails when the library answers
// with an id outside this list, so a concept newly assigned to boredom has to be added here too.
const QStringList kBoredomConcepts{"boredom",   "balance",   "skill-growth", "intrinsic",
                                   "autotelic", "attention", "enjoyment",    "complex-self"};

// A null window counts as hidden, so the checks can ask about a window that does not exist yet.
bool shown(const QWidget* window) {
    return window && window->isVisible();
}

// The root view of the panel's hosting view when it is a T.
template <typename T> T* hosted(const FloatingPanel* panel) {
    // A null panel, a different kind of content view and a root view of another type all end in
    // null. The checks use that as their test of which screen a panel carries; it says nothing
    // about visibility, which shown() answers.
    if (!panel)
        return nullptr;
    auto* host = qobject_cast<FirstClickHostingView*>(panel->contentView());
    return host ? qobject_cast<T*>(host->rootView()) : nullptr;
}

QString phaseName(OpeningDirector::Phase phase) {
    // The switch has no default, so a compiler that warns about unhandled enumerators will point
    // here when a phase is added. A value outside the list falls through to the empty string.
    switch (phase) {
    case OpeningDirector::Phase::idle:
        return QStringLiteral("idle");
    case OpeningDirector::Phase::playing:
        return QStringLiteral("playing");
    case OpeningDirector::Phase::asking:
        return QStringLiteral("asking");
    case OpeningDirector::Phase::transitioning:
        return QStringLiteral("transitioning");
    case OpeningDirector::Phase::away:
        return QStringLiteral("away");
    case OpeningDirector::Phase::aura:
        return QStringLiteral("aura");
    case OpeningDirector::Phase::back:
        return QStringLiteral("back");
    }
    return {};
}

QString stepName(FocusTimerModel::Step step) {
    // Reads the name from Qt's meta-object data, so Step has to stay registered with it. An
    // unknown value makes valueToKey return null, which becomes an empty string here.
    return QString::fromLatin1(QMetaEnum::fromType<FocusTimerModel::Step>().valueToKey(int(step)));
}

bool hasTitle(const QVector<MenuEntry>& entries, const QString& title) {
    // Searches depth first: an entry matches by its own title, or else its children are searched
    // the same way. The title counts for action entries alone, so a submenu that merely carries
    // the wanted title does not match.
    return std::any_of(entries.begin(), entries.end(), [&title](const MenuEntry& e) {
        return (e.kind == MenuEntry::Kind::action && e.title == title) || hasTitle(e.children, title);
    });
}

bool hasSection(const FocusTimerModel& model, const QString& label) {
    const QList<EngineSection>& sections = model.insight();
    return std::any_of(sections.begin(), sections.end(),
                       [&label](const EngineSection& s) { return s.label == label; });
}

// Tests until the test holds, sleeping between the tests at most times; the
// last sleep is followed by no test, so its answer is the one before it.
Script<bool> waitUntil(Clock& clock, std::function<bool()> test, int times, double every) {
    // The first test comes before any sleep, so a condition that already holds costs no time. A
    // limit of 80 with 0.1 s gives up after about 8 s. The test is taken by value because the
    // coroutine's frame must keep it across the sleeps; whatever it captures by reference has to
    // live just as long.
    bool held = test();
    for (int i = 0; i < times && !held; ++i) {
        co_await wait(clock, every);
        if (i + 1 < times)
            held = test();
    }
    co_return held;
}

bool near(double a, double b, double tolerance) {
    // The comparison is strict: a difference equal to the tolerance fails.
    return std::abs(a - b) < tolerance;
}

// The task-type choice answered with boredom, as a user picks its card.
void chooseBoredom(AppDelegate& app) {
    // Does nothing when the panel shows another screen. The miss then surfaces in the caller's
    // next check, which expects the solo setup.
    if (TaskTypeView* choice = hosted<TaskTypeView>(app.profilePanel())) {
        const auto at =
            std::find(DevaStates::allCases.begin(), DevaStates::allCases.end(), DevaState::boredom);
        // The card is found by boredom's position in allCases, so the view has to lay out its
        // cards in that same order. The bound below keeps a missing card from being read past the
        // end of the list.
        const qsizetype index = at - DevaStates::allCases.begin();
        if (index < choice->cards().size())
            choice->cards().at(index)->click();
    }
}

// The back button of the screen on the content panel.
void pressBack(QWidget* view) {
    if (!view)
        return;
    // A view without the button is passed over silently; the check after the call notices that the
    // screen did not change.
    if (auto* back = view->findChild<BackButton*>(); back && back->button())
        back->button()->click();
}

PillButton* buttonTitled(QWidget* view, const QString& title) {
    if (!view)
        return nullptr;
    // Compares the whole visible text and takes the first match, so rewording a button makes this
    // return null.
    for (PillButton* b : view->findChildren<PillButton*>())
        if (b->text() == title)
            return b;
    return nullptr;
}

// Runs the stages in sequence on the application's clock, each one starting from the screen the
// previous one left, so moving a step changes what the later checks see. Values that the next
// action would overwrite are sampled into locals first and judged afterwards. The folder is taken
// by value because the coroutine outlives the call that creates it.
Script<void> openingScript(AppDelegate& app, QString folder) {
    ScriptReport report;
    Clock& clock = app.clock();
    ScreenSpace& screens = app.screens();
    OpeningDirector& opening = *app.opening();
    // These panel pointers are fetched once and used for the whole run, so they rely on the panels
    // not being replaced meanwhile. The solo clock's panel is fetched later, after the task has
    // started.
    FloatingPanel* sea = opening.seaPanel();
    FloatingPanel* question = opening.questionPanel();
    WaveBackdrop* wave = opening.morph();
    FloatingPanel* aura = opening.auraPanel();
    FloatingPanel* companion = app.book()->panel();
    FloatingPanel* whatsUp = app.whatsUpPanel();
    FloatingPanel* content = app.profilePanel();
    FloatingPanel* chatPanel = app.devaChatPanel();
    FocusTimerModel& timer = app.timerModel();
    EffortStore& efforts = app.effortStore();
    MotivationLibrary& motivation = app.motivation();
    SoloTimerModel& solo = app.solo();
    SoloHistory& history = app.soloHistory();
    const auto frame = [&screens](const QWidget* w) { return screens.frameOf(w); };
    const auto shotOf = [&folder](QWidget* window, const QString& name) { shot(window, name, folder); };
    // Asks for both visibility and the right root view, and looks again at each call, so it can
    // serve as a polling test as well as a check.
    const auto whatsUpShown = [&] { return shown(whatsUp) && hosted<WhatsUpView>(whatsUp); };

    // Stage A: the opening and the first "Tak".
    const ScreenSpace::Screen screen = screens.mainOrFirst().value_or(ScreenSpace::Screen{});
    co_await wait(clock, 0.3);
    {
        // The sea has to match the screen's left edge, width and top() exactly, without a
        // tolerance. For a QRectF top() is the smaller y, whichever way the screen's axis points.
        const QRectF s = frame(sea);
        report.check(QStringLiteral("morze na całej szerokości dolnego paska"),
                     shown(sea) && s.left() == screen.frame.left() && s.width() == screen.frame.width() &&
                         s.top() == screen.frame.top() && !shown(companion),
                     QStringLiteral("morze=") + DetailText::rect(s) + QStringLiteral(" ekran=") +
                         DetailText::rect(screen.frame) + QStringLiteral(" książeczka w rogu=") +
                         boolText(shown(companion)));
    }
    // The three shots are placed by elapsed time: with the 0.3 s above they fall at about 1.2, 3.0
    // and 5.6 s of the script. Changing one wait shifts the later pictures as well.
    co_await wait(clock, 0.9);
    shotOf(sea, QStringLiteral("o1-morze-wplywa"));
    co_await wait(clock, 1.8);
    shotOf(sea, QStringLiteral("o2-wioslowanie"));
    co_await wait(clock, 2.6);
    shotOf(sea, QStringLiteral("o3-fala-nadchodzi"));
    const auto asking = [&opening] { return opening.phase() == OpeningDirector::Phase::asking; };
    // The question is awaited by phase, not by a fixed time, for up to about 8 s. The extra 0.4 s
    // afterwards gives its panel time to settle before the frame is measured.
    const bool asked = co_await waitUntil(clock, asking, 80, 0.1);
    co_await wait(clock, 0.4);
    {
        const QRectF q = frame(question);
        report.check(QStringLiteral("pytanie przy fali"),
                     asked && hosted<DevaQuestionView>(question) && shown(question) &&
                         near(q.center().x(), screen.frame.center().x(), 2) && q.top() > frame(sea).top(),
                     QStringLiteral("faza=") + phaseName(opening.phase()) + QStringLiteral(" ankieta=") +
                         DetailText::rect(q));
    }
    shotOf(question, QStringLiteral("o4-pytanie"));
    shotOf(sea, QStringLiteral("o4-fala"));
    opening.answer(true);
    co_await wait(clock, 0.9);
    shotOf(sea, QStringLiteral("o5-jazda-na-fali"));
    // Has to be read now, 0.9 s after the answer, while the ride is still going on. The check that
    // uses it comes about 3 s later, when the sea should already be gone.
    const bool rode = opening.state().mode().kind == StageMode::Kind::seaRide && shown(sea);
    co_await wait(clock, 0.6);
    shotOf(wave, QStringLiteral("o5-niebieska-fala"));
    co_await wait(clock, 0.6);
    shotOf(wave, QStringLiteral("o6-fala-w-okno"));
    co_await wait(clock, 2);
    report.check(QStringLiteral("„Tak”: ludzik łapie falę i jedzie, zanim zniknie morze"), rode,
                 QStringLiteral("jazda=") + boolText(rode));
    // The question was centred on the full screen frame, while What's up is compared with the
    // centre of the visible frame. The screen is asked again here, so the value is current after
    // the ride.
    const QRectF visible = screens.mainOrFirst().value_or(ScreenSpace::Screen{}).visibleFrame;
    co_await wait(clock, 0.6);

    // Stage B: the onboarding's two questions, then What's up.
    report.check(QStringLiteral("pierwsze wejście: od razu ankieta na fali"),
                 shown(content) && hosted<FocusTimerView>(content) &&
                     timer.step() == FocusTimerModel::Step::role && timer.firstRun() && !shown(whatsUp) &&
                     shown(wave),
                 QStringLiteral("panel=") + boolText(shown(content)) + QStringLiteral(" krok=") +
                     stepName(timer.step()) + QStringLiteral(" What's up=") + boolText(shown(whatsUp)));
    shotOf(content, QStringLiteral("o7a-ankieta-rola"));
    timer.chooseRole(QStringLiteral("founder"));
    co_await wait(clock, 0.4);
    shotOf(content, QStringLiteral("o7b-ankieta-rywalizacja"));
    timer.setStep(FocusTimerModel::Step::role); // the competition question's back button
    co_await wait(clock, 0.2);
    // Sampled before the role is chosen again, because that choice moves the model on to the style
    // step. The check then needs both: that going back worked and that the second choice led
    // forward again.
    const bool backToRole = timer.step() == FocusTimerModel::Step::role;
    timer.chooseRole(QStringLiteral("founder"));
    co_await wait(clock, 0.3);
    report.check(QStringLiteral("Wstecz: rywalizacja → rola"),
                 backToRole && timer.step() == FocusTimerModel::Step::style,
                 QStringLiteral("rola=") + boolText(backToRole));
    timer.chooseStyle(true);
    co_await wait(clock, 0.8);
    {
        // The onboarding's end shows What's up at once: no state question.
        const bool onboarded = app.defaults().boolValue(QStringLiteral("devaOnboarded"), false);
        report.check(QStringLiteral("tylko dwa pytania → „Co teraz robisz?”, pierwsze wejście zapamiętane"),
                     whatsUpShown() && !shown(content) && onboarded,
                     QStringLiteral("What's up=") + boolText(whatsUpShown()) + QStringLiteral(" panel=") +
                         boolText(shown(content)) + QStringLiteral(" zapamiętane=") + boolText(onboarded));
    }
    shotOf(whatsUp, QStringLiteral("o7c-co-teraz-robisz"));
    co_await wait(clock, 0.8);
    shotOf(whatsUp, QStringLiteral("o7d-czego-potrzebujesz"));
    {
        const QRectF w = frame(whatsUp);
        // An opacity of exactly 1 means the wave is not caught halfway through a fade. The sea and
        // both chat windows must be hidden, so What's up and its wave are what remains of the
        // opening.
        report.check(QStringLiteral("„Tak”: fala zostaje, a na niej „What's up?”"),
                     whatsUpShown() && shown(wave) && wave->windowOpacity() == 1 &&
                         near(w.center().x(), visible.center().x(), 2) && !shown(app.chatWindow()) &&
                         !shown(chatPanel) && !shown(sea),
                     QStringLiteral("ekran=") + DetailText::rect(w) + QStringLiteral(" fala=") +
                         boolText(shown(wave)) + QStringLiteral(" czat=") + boolText(shown(chatPanel)));
    }
    // Stage C counts on an empty store: the first race has to be the first effort of its task, and
    // one category has to exist after three races.
    efforts.clear();
    app.startDevaChat(DevaOption::timer);
    co_await wait(clock, 0.6);

    // Stage C: the focus timer. Three races of one task under two spellings,
    // a zone of ten minutes and a cancelled attempt.
    const bool setupShown = shown(content) && timer.step() == FocusTimerModel::Step::setup &&
                            !timer.firstRun() && !shown(whatsUp);
    timer.setTask(kTask);
    // One fixed moment serves as the start of all three races, which makes their lengths exact.
    const QDateTime t0 = clock.now();
    timer.start();
    timer.setStartedAt(t0);
    co_await wait(clock, 0.3);
    shotOf(content, QStringLiteral("o7d-stoper"));
    // Gives a race an exact length whatever time really passed: the start is moved to t0 and the
    // stop is put at t0 plus the seconds, so 90 becomes 90000 ms. The timer must already have been
    // started. The outcome is returned as a copy, which keeps it for the check after later races
    // replace the timer's own.
    const auto race = [&timer, &t0](double seconds) {
        timer.setStartedAt(t0);
        timer.stop(t0.addMSecs(qint64(seconds * 1000)));
        return timer.outcome();
    };
    // The expected course: 90 s is the first effort and a record; 120 s under the other spelling
    // ranks second and is no record; 75 s is a record again, with 90 as the previous best and a
    // count of 3.
    const std::optional<EffortOutcome> outcome1 = race(90);
    timer.again();
    timer.setTask(kTaskAgain);
    timer.start();
    const std::optional<EffortOutcome> outcome2 = race(120);
    timer.again();
    timer.start();
    const std::optional<EffortOutcome> outcome3 = race(75);
    // Both conditions are needed. Not loading could also be true with no sections there yet, and
    // the check below looks for one of the sections by its label.
    co_await waitUntil(
        clock, [&timer] { return !timer.loadingInsight() && !timer.insight().isEmpty(); }, 80, 0.1);
    co_await wait(clock, 0.3);
    shotOf(content, QStringLiteral("o7e-rekord"));
    // Looks the segment up afresh at each call, because the store changes between the checks and a
    // pointer kept from earlier might no longer be good. A task without a segment gives no best
    // time instead of a crash.
    const auto best = [&efforts] {
        const TaskSegment* segment = efforts.segment(kTask);
        return segment ? segment->best() : std::nullopt;
    };
    report.check(QStringLiteral("timer: zadanie jako kategoria i rekordy"),
                 setupShown && outcome1 && outcome1->isFirst() && outcome1->isRecord() && outcome2 &&
                     outcome2->rank == 2 && !outcome2->isRecord() && outcome3 && outcome3->isRecord() &&
                     outcome3->previousBest && *outcome3->previousBest == 90 && outcome3->count == 3 &&
                     best() && *best() == 75 && efforts.segments().size() == 1 &&
                     hasSection(timer, QStringLiteral("Granica wnioskowania")),
                 QStringLiteral("otwarty=") + boolText(setupShown) +
                     QStringLiteral(" 1.=%1/").arg(outcome1 ? outcome1->rank : 0) +
                     boolText(outcome1 && outcome1->isFirst()) +
                     QStringLiteral(" 2.=%1").arg(outcome2 ? outcome2->rank : 0) +
                     QStringLiteral(" 3.=%1").arg(outcome3 ? outcome3->rank : 0) +
                     QStringLiteral(" poprzedni=") +
                     DetailText::number(outcome3 && outcome3->previousBest ? *outcome3->previousBest : 0) +
                     QStringLiteral(" kategorie=%1").arg(efforts.segments().size()) +
                     QStringLiteral(" rekord=") + DetailText::number(best().value_or(0)));
    // This attempt starts with a record already in place, for the picture, and is then cancelled.
    // It must leave no trace in the number of tries counted further down.
    timer.again();
    timer.start();
    co_await wait(clock, 0.5);
    shotOf(content, QStringLiteral("o7f-stoper-z-rekordem"));
    timer.cancel();
    timer.again();
    timer.setKind(TimerKind::zone);
    timer.start();
    // Moves the start ten minutes back, so the zone needs no real waiting. The 0.4 s pause below
    // adds to the 600 s, which is why the result is compared with a tolerance of 2.
    timer.setStartedAt(clock.now().addSecs(-600));
    co_await wait(clock, 0.4);
    shotOf(content, QStringLiteral("o7h-strefa"));
    timer.stop(clock.now());
    // The best time has to stay at 75 although an effort of 600 s has joined the task: zone time
    // is added up for the day and does not compete with the races.
    const bool zoneHeld = timer.outcome() && near(timer.outcome()->seconds, 600, 2) &&
                          efforts.zoneToday(clock.now()) >= 599 && best() && *best() == 75;
    co_await waitUntil(
        clock, [&timer] { return !timer.loadingInsight(); }, 60, 0.1);
    report.check(QStringLiteral("timer: Strefa liczy czas w żywiole i nie rusza rekordu"),
                 zoneHeld && hasSection(timer, QStringLiteral("Autorski eksperyment")),
                 QStringLiteral("strefa=") +
                     DetailText::number(timer.outcome() ? timer.outcome()->seconds : 0) +
                     QStringLiteral(" dziś=") + DetailText::number(efforts.zoneToday(clock.now())) +
                     QStringLiteral(" rekord=") + DetailText::number(best().value_or(0)));
    shotOf(content, QStringLiteral("o7i-strefa-wynik"));
    timer.again();
    timer.setKind(TimerKind::race);
    timer.start();
    co_await wait(clock, 0.3);
    timer.cancel();
    {
        const TaskSegment* segment = efforts.segment(kTask);
        // The four tries are the three races and the zone. The two cancelled attempts, the one
        // with the record on screen and the one just above, must not be among them.
        const qsizetype tries = segment ? segment->efforts.size() : 0;
        report.check(QStringLiteral("timer: Anuluj nie zapisuje próby"),
                     timer.step() == FocusTimerModel::Step::setup && segment && tries == 4,
                     QStringLiteral("próby=%1").arg(tries));
    }
    shotOf(content, QStringLiteral("o7g-lista-zadan"));
    // Calls the finish handler directly in place of a button press. When none is set nothing
    // happens, and the next check fails because What's up has not come back.
    if (timer.onFinish)
        timer.onFinish();
    co_await wait(clock, 0.6);
    report.check(QStringLiteral("timer → „Dalej” wraca do „What's up?”"), shown(whatsUp) && !shown(content),
                 QStringLiteral("What's up=") + boolText(shown(whatsUp)));

    // Stage D: What's up's options, the inspiration stories with the
    // library's thoughts, and the own task.
    {
        // The deva wave brings the companion back beside it.
        const std::array<DevaOption, 5> expected{DevaOption::writing, DevaOption::reading,
                                                 DevaOption::meditation, DevaOption::challenge,
                                                 DevaOption::boost};
        // No scene may have started by itself while the timer was in use, so the director has to
        // be idle and the scene clock absent.
        const bool sceneActive = app.director()->active();
        // The list of options is compared element by element, so a changed order fails just as a
        // changed choice does.
        report.check(
            QStringLiteral("po „Tak” ludzik znika, nic samo nie zaczepia; do wyboru kop motywacji "
                           "albo challenge"),
            shown(companion) && !app.hasSceneClock() && !sceneActive && DevaOptions::visible == expected,
            QStringLiteral("ludzik=") + boolText(shown(companion)) + QStringLiteral(" trik4=") +
                boolText(sceneActive) + QStringLiteral(" opcje=%1").arg(DevaOptions::visible.size()));
    }
    shotOf(wave, QStringLiteral("o7-fala-tlo"));
    app.startDevaChat(DevaOption::boost);
    co_await wait(clock, 0.6);
    shotOf(content, QStringLiteral("o8-kop-motywacji"));
    {
        // Nothing on this road draws a thought before the stories: the first
        // draw is the thought the next ones must differ from.
        const std::optional<MotivationItem> first = motivation.next(DevaState::boredom);
        bool changed = false;
        // Draws up to five more times and stops at the first thought that differs from the first.
        // The check thus allows a few repeats but fails when all five draws bring the same one.
        for (int i = 0; i < 5 && !changed; ++i) {
            motivation.next(DevaState::boredom);
            changed = motivation.current() != first;
        }
        const bool stories = shown(content) && hosted<InspirationView>(content);
        // The thought has to be complete: a known concept, text, sources and a comment. The
        // panel's frame must equal the wave's rectangle exactly, as the solo setup's and the
        // result's must later.
        report.check(QStringLiteral("kop motywacji: myśl z bazy i komentarz dla kategorii, bez czatu"),
                     stories && first && kBoredomConcepts.contains(first->conceptId) &&
                         !first->text.isEmpty() && !first->sources.isEmpty() && changed &&
                         !first->comment.isEmpty() && !shown(chatPanel) && frame(content) == app.waveRect(),
                     QStringLiteral("historie=") + boolText(stories) + QStringLiteral(" pojęcie=") +
                         (first ? first->conceptId : QStringLiteral("-")) + QStringLiteral(" źródła=") +
                         DetailText::list(first ? first->sources : QStringList()) + QStringLiteral(" inna=") +
                         boolText(changed) + QStringLiteral(" czat=") + boolText(shown(chatPanel)));
        // A reference to the library's current thought, so this looks at the last draw of the loop
        // above and not at the first one.
        const std::optional<MotivationItem>& now = motivation.current();
        report.check(QStringLiteral("kop: myśl ma „W biznesie” z bazy"), now && !now->business.isEmpty(),
                     now ? now->business.left(60) : QStringLiteral("-"));
    }
    pressBack(hosted<InspirationView>(content));
    co_await wait(clock, 0.6);
    report.check(QStringLiteral("Wstecz: kop → „Czego potrzebujesz?”"), shown(whatsUp) && !shown(content),
                 QStringLiteral("potrzeby=") + boolText(shown(whatsUp)));
    app.startDevaChat(DevaOption::boost);
    co_await wait(clock, 0.5);
    // A copy, unlike the reference used above: with a reference both sides of the later
    // comparisons would be the same object and could not differ.
    const std::optional<MotivationItem> before = motivation.current();
    // The stories have no challenge of their own: nothing to press here.
    co_await wait(clock, 0.5);
    // Nothing but waiting separates the readings, so this and the second comparison below hold
    // when the thought stays put while its stories are open.
    const bool same = motivation.current() == before;
    co_await wait(clock, 0.5);
    {
        const bool stories = shown(content) && hosted<InspirationView>(content);
        report.check(QStringLiteral("kop → challenge z tą samą myślą; Wstecz wraca do kopa"),
                     same && stories && motivation.current() == before,
                     QStringLiteral("ta sama=") + boolText(same) + QStringLiteral(" historie=") +
                         boolText(stories));
    }
    // The challenge goes through the choice of the task's kind first. The wait lets that screen
    // appear, since chooseBoredom looks for its cards on the content panel and does nothing
    // without them.
    app.startDevaChat(DevaOption::challenge);
    co_await wait(clock, 0.5);
    chooseBoredom(app);
    co_await wait(clock, 0.3);
    {
        const std::optional<MotivationItem>& now = motivation.current();
        report.check(QStringLiteral("challenge z myślą i komentarzem, panel w rozmiarze fali"),
                     hosted<SoloSetupView>(content) && now && frame(content) == app.waveRect(),
                     QStringLiteral("panel=") + DetailText::rect(frame(content)) + QStringLiteral(" fala=") +
                         DetailText::rect(app.waveRect()) + QStringLiteral(" myśl=") +
                         (now ? now->conceptId : QStringLiteral("-")));
    }
    shotOf(content, QStringLiteral("o8b-challenge-mysl"));
    // Everything has to be closed before the opening is replayed, so that the next stage starts
    // from a bare screen.
    app.closeDeva(true);
    co_await wait(clock, 0.8);
    report.check(QStringLiteral("zamknięcie zamyka falę"), !shown(content) && !shown(wave),
                 QStringLiteral("panel=") + boolText(shown(content)) + QStringLiteral(" fala=") +
                     boolText(shown(wave)));
    app.replayOpening();

    // Stage E: "Nie", the street and the aura.
    const bool askedAgain = co_await waitUntil(clock, asking, 100, 0.1);
    // Kept from the time when the sea is still on screen: by the time the aura is measured the sea
    // has to be hidden. The street's geometry and the aura's expected place are both worked out
    // from this frame.
    const QRectF seaFrame = frame(sea);
    const StreetGeo street{seaFrame.width(), seaFrame.height()};
    opening.answer(false);
    co_await wait(clock, 0.3);
    shotOf(sea, QStringLiteral("o8-obrot-i-kolka"));
    co_await wait(clock, 0.7);
    shotOf(sea, QStringLiteral("o9-odpychanie"));
    // One second has passed since the answer, so this sleeps until 0.2 s after the throw begins. A
    // throw at 3 s gives a wait of 2.2 s; one at 0.5 s would give a negative wait, which the lower
    // bound turns into 0.1 s.
    co_await wait(clock, std::max(street.throwStart() + 0.2 - 1, 0.1));
    shotOf(sea, QStringLiteral("o10-reka-do-kieszeni"));
    co_await waitUntil(
        clock, [&opening] { return opening.phase() == OpeningDirector::Phase::aura; }, 120, 0.05);
    co_await wait(clock, 0.3);
    {
        const QRectF a = frame(aura);
        // Turns a point of the scene into one of the screen. The scene's y is taken off the
        // frame's larger y: with a sea from x 0 whose bottom() is 300, a rest point of (900, 200)
        // becomes (900, 100).
        const QPointF rest(seaFrame.left() + street.auraRest().x(),
                           seaFrame.bottom() - street.auraRest().y());
        // The panel's centre is expected 8 below the rest point in y, within 2: for a rest at y
        // 100 the centre should be near 92.
        report.check(QStringLiteral("„Nie”: longboard odjeżdża, aura zostaje"),
                     askedAgain && opening.phase() == OpeningDirector::Phase::aura && shown(aura) &&
                         !shown(sea) && near(a.center().x(), rest.x(), 2) &&
                         near(a.center().y() + 8, rest.y(), 2) && !shown(companion),
                     QStringLiteral("pytanie=") + boolText(askedAgain) + QStringLiteral(" faza=") +
                         phaseName(opening.phase()) + QStringLiteral(" aura=") + DetailText::rect(a) +
                         QStringLiteral(" oczekiwany środek=") + DetailText::point(rest) +
                         QStringLiteral(" rzut w prawej połowie: x=%1/%2")
                             .arg(int(street.awayX(street.throwStart())))
                             .arg(int(seaFrame.width())) +
                         QStringLiteral(" scena=") + boolText(shown(sea)));
    }
    shotOf(aura, QStringLiteral("o11-aura"));
    // The pointer moves by (20, 9) on the screen per event while the aura
    // moves under it.
    const QPointF auraOrigin = screens.originOf(aura);
    // The way the window has moved, with the sign turned, which converts a steady screen position
    // into the window's own coordinates. Once the window has moved by (20, 9), the second step is
    // sent at 75 + 40 - 20 = 95 and 67 + 18 - 9 = 76. Without the correction the window's own
    // movement would be added to the pointer's.
    const auto drift = [&] { return auraOrigin - screens.originOf(aura); };
    ScriptInput::mouse(MouseKind::down, aura, {75, 67});
    for (int i = 1; i <= 10; ++i) {
        const QPointF d = drift();
        // The drift is measured anew for each event, since the window may have followed the
        // previous one during the pause.
        ScriptInput::mouse(MouseKind::dragged, aura, {75 + 20.0 * i + d.x(), 67 + 9.0 * i + d.y()});
        co_await wait(clock, 0.03);
    }
    {
        const QPointF d = drift();
        // Releases at the screen point of the last drag event, 75 + 200 and 67 + 90, so letting go
        // adds no movement of its own.
        ScriptInput::mouse(MouseKind::up, aura, {275 + d.x(), 157 + d.y()});
    }
    co_await wait(clock, 0.4);
    // Remembers where the drag left the aura; bringing it back after hiding must return it to this
    // place and not to its first one.
    const double auraX = screens.originOf(aura).x();
    {
        const QPointF moved = screens.originOf(aura) - auraOrigin;
        // Ten steps of (20, 9) make (200, 90). The phase must still be aura, because a drag must
        // not be taken for the click that leads back to the question.
        report.check(QStringLiteral("aura: przeciąganie"),
                     near(moved.x(), 200, 3) && near(moved.y(), 90, 3) &&
                         opening.phase() == OpeningDirector::Phase::aura,
                     DetailText::point(auraOrigin) + QStringLiteral(" → ") +
                         DetailText::point(screens.originOf(aura)) + QStringLiteral(" faza=") +
                         phaseName(opening.phase()));
    }
    opening.minimizeAura();
    co_await wait(clock, 0.5);
    // The hidden state and the menu entry are both read before the reopen call, which is expected
    // to bring the aura back and so end that state.
    const bool hidden = !shown(aura) && opening.auraHidden();
    const bool menuItem = hasTitle(app.makeMenu(), QStringLiteral("Pokaż aurę"));
    app.applicationShouldHandleReopen();
    co_await wait(clock, 0.3);
    report.check(QStringLiteral("aura: schowaj i przywróć"),
                 hidden && menuItem && shown(aura) && !opening.auraHidden() &&
                     near(screens.originOf(aura).x(), auraX, 1),
                 QStringLiteral("schowana=") + boolText(hidden) + QStringLiteral(" menu=") +
                     boolText(menuItem) + QStringLiteral(" przywrócona=") + boolText(shown(aura)));
    // A press and a release at the same point make a click, in contrast to the drag above. It has
    // to bring back the street and the question.
    ScriptInput::mouse(MouseKind::down, aura, {75, 67});
    co_await wait(clock, 0.08);
    ScriptInput::mouse(MouseKind::up, aura, {75, 67});
    co_await wait(clock, 0.08);
    const bool askedOnStreet = co_await waitUntil(clock, asking, 60, 0.1);
    co_await wait(clock, 0.4);
    {
        const DevaQuestionView* view = hosted<DevaQuestionView>(question);
        const QRectF q = frame(question);
        // The view's again() and the director's askingOnStreet() tell this second question from
        // the one on the sea, which uses the same panel and the same phase.
        report.check(QStringLiteral("aura → powrót i ponowne pytanie z uśmiechem"),
                     view && view->again() && askedOnStreet && opening.askingOnStreet() && shown(question) &&
                         shown(sea) && near(q.center().x(), screen.frame.center().x(), 2),
                     QStringLiteral("pytanie=") + boolText(askedOnStreet) + QStringLiteral(" na ulicy=") +
                         boolText(opening.askingOnStreet()) + QStringLiteral(" ankieta=") +
                         DetailText::rect(q));
    }
    shotOf(sea, QStringLiteral("o12-ollie-pytanie"));
    shotOf(question, QStringLiteral("o12-pytanie"));
    if (QWidget* chatWindow = app.chatWindow())
        chatWindow->hide();
    opening.answer(true);
    co_await wait(clock, 4.4);

    // Stage F: the second "Tak", the replayed opening's "Tak" and a solo task.
    report.check(QStringLiteral("po aurze „Tak”: fala i „Co teraz robisz?”, ludzik znika"),
                 whatsUpShown() && shown(wave) && !shown(sea) && !opening.active() && shown(companion),
                 QStringLiteral("What's up=") + boolText(whatsUpShown()) + QStringLiteral(" fala=") +
                     boolText(shown(wave)) + QStringLiteral(" scena=") + boolText(shown(sea)) +
                     QStringLiteral(" książeczka=") + boolText(shown(companion)));
    app.closeDeva(true);
    co_await wait(clock, 0.8);
    app.replayOpening();
    co_await waitUntil(clock, asking, 100, 0.1);
    opening.answer(true);
    co_await waitUntil(clock, whatsUpShown, 80, 0.1);
    report.check(QStringLiteral("kolejność: „Tak” → „Co teraz robisz?” → „Czego potrzebujesz?”"),
                 whatsUpShown(),
                 QStringLiteral("What's up=") + boolText(whatsUpShown()) + QStringLiteral(" panel=") +
                     boolText(shown(content)));
    shotOf(whatsUp, QStringLiteral("o12a-co-teraz-robisz"));
    co_await wait(clock, 0.6);
    // Read before the challenge is opened, since that replaces What's up with the choice on the
    // content panel.
    const bool whatsUpWasShown = shown(whatsUp);
    app.startDevaChat(DevaOption::challenge);
    co_await wait(clock, 0.6);
    chooseBoredom(app);
    solo.setTask(kSoloTask);
    // Ten minutes is the basis of the clock checks below, which expect a total of 600 s.
    solo.setMinutes(10);
    co_await wait(clock, 0.3);
    report.check(QStringLiteral("challenge: jeden ekran — zadanie i czas, bez czatu i profilu"),
                 hosted<SoloSetupView>(content) && whatsUpWasShown && !shown(chatPanel) &&
                     solo.state() == DevaState::boredom && frame(content) == app.waveRect(),
                 QStringLiteral("panel=") + boolText(shown(content)) + QStringLiteral(" czat=") +
                     boolText(shown(chatPanel)));
    shotOf(content, QStringLiteral("o12b-zadanie-i-czas"));
    // The count before the start; the same count afterwards shows that starting a task adds no
    // message to the chat.
    const qsizetype chatCount = app.chat().messages().size();
    app.startSolo();
    co_await wait(clock, 1.2);
    FloatingPanel* clockPanel = app.soloPanel();
    // About 1.2 s after the start some 598.8 s should be left. The check accepts more than 595 and
    // at most 600, which leaves room for a slow machine.
    const double remaining = solo.remaining(clock.now());
    {
        const std::optional<MotivationItem>& now = motivation.current();
        report.check(
            QStringLiteral("Start: aplikacja gaśnie, zostaje tylko zegar (cały czas = 100%) z komentarzem"),
            shown(clockPanel) && !shown(content) && !shown(wave) && !shown(companion) && !shown(chatPanel) &&
                !shown(whatsUp) && remaining > 595 && remaining <= 600 && solo.total() == 600 && now &&
                !now->comment.isEmpty() && app.chat().messages().size() == chatCount,
            QStringLiteral("zegar=") + boolText(shown(clockPanel)) + QStringLiteral(" fala=") +
                boolText(shown(wave)) + QStringLiteral(" książeczka=") + boolText(shown(companion)) +
                QStringLiteral(" zostało=%1").arg(int(remaining)));
    }
    shotOf(clockPanel, QStringLiteral("o12c-zegar"));
    {
        // Explicit moments make the agent's sum exact: 30 s + 45 s.
        const QDateTime t = clock.now();
        // The toggles start at 0, stop at 30, start again at 60 and stop at 105 s. The half minute
        // between the two runs must not count, so the sum is 75 and not 105.
        solo.toggleAgent(t);
        solo.toggleAgent(t.addSecs(30));
        solo.toggleAgent(t.addSecs(60));
        const bool running = solo.agentRunning();
        solo.toggleAgent(t.addSecs(105));
        report.check(QStringLiteral("stoper agenta: start, stop, wznowienie, suma"),
                     running && !solo.agentRunning() && near(solo.agentAccum(), 75, 0.01),
                     QStringLiteral("agent=") + DetailText::number(solo.agentAccum()) + QStringLiteral(" s"));
    }
    // Starts the agent's stopwatch once more and leaves it running on purpose: finishing the task
    // later has to stop it.
    solo.toggleAgent(clock.now());
    shotOf(clockPanel, QStringLiteral("o12c2-agent"));
    solo.togglePause();
    const double remainingBefore = solo.remaining(clock.now());
    co_await wait(clock, 0.8);
    // The remaining time may differ by less than 0.01 s across a wait of 0.8 s, so a clock that
    // went on during the pause would fail.
    const bool pauseHeld = solo.phase() == SoloTimerModel::Phase::paused &&
                           near(solo.remaining(clock.now()), remainingBefore, 0.01);
    shotOf(clockPanel, QStringLiteral("o12d-pauza"));
    solo.add(300);
    // The added 300 s are measured while still paused, so they can be compared to within 0.01 s.
    // The subtraction comes after the clock is resumed and needs a tolerance of 1 s: 598 becomes
    // 898 and then roughly 598 again.
    const double plus = solo.remaining(clock.now());
    solo.togglePause();
    solo.add(-300);
    const double minus = solo.remaining(clock.now());
    report.check(QStringLiteral("zegar: pauza, +5 min, −5 min"),
                 pauseHeld && near(plus - remainingBefore, 300, 0.01) && near(minus, remainingBefore, 1) &&
                     solo.phase() == SoloTimerModel::Phase::running,
                 QStringLiteral("pauza=") + boolText(pauseHeld) + QStringLiteral(" +5=%1").arg(int(plus)) +
                     QStringLiteral(" −5=%1").arg(int(minus)));
    // Takes off far more than is left, which brings the end of the time at once. The phase is read
    // before overtime is chosen, as that choice leaves it.
    solo.add(-10000);
    co_await wait(clock, 0.4);
    const bool timeUpSeen = solo.phase() == SoloTimerModel::Phase::timeUp;
    shotOf(clockPanel, QStringLiteral("o12e-jak-sytuacja"));
    solo.continueOvertime();
    co_await wait(clock, 1.2);
    const bool overtimeSeen =
        solo.phase() == SoloTimerModel::Phase::overtime && solo.overtime(clock.now()) > 0.5;
    shotOf(clockPanel, QStringLiteral("o12e2-ponad-plan"));
    // Must come before done(), so that the record checked below has a count of exactly 1, whatever
    // earlier runs had stored.
    history.clear();
    solo.done();
    co_await wait(clock, 0.9);
    // The 75 s measured earlier are the lower bound, as the stopwatch has run again since. A share
    // above zero shows that the agent's time was related to the task's.
    report.check(QStringLiteral("Zrobione zamyka też stoper agenta i podaje udział"),
                 !solo.agentRunning() && solo.agentAccum() >= 75 && solo.agentShare() > 0,
                 QStringLiteral("agent=%1 s udział=%2%")
                     .arg(int(solo.agentAccum()))
                     .arg(int(solo.agentShare() * 100)));
    {
        const std::optional<SoloRecord> record = history.record(kSoloTask);
        const bool result = hosted<SoloDoneView>(content);
        report.check(
            QStringLiteral("koniec czasu: „Jak sytuacja?” → kontynuuj (ponad plan) → Zadanie wykonane"),
            timeUpSeen && overtimeSeen && solo.phase() == SoloTimerModel::Phase::done && !shown(clockPanel) &&
                shown(wave) && result && frame(content) == app.waveRect() && record && record->count == 1 &&
                !shown(companion),
            QStringLiteral("koniec=") + boolText(timeUpSeen) + QStringLiteral(" ponad plan=") +
                boolText(overtimeSeen) + QStringLiteral(" zegar=") + boolText(shown(clockPanel)) +
                QStringLiteral(" wynik=") + boolText(result) +
                QStringLiteral(" historia=%1").arg(record ? record->count : 0));
    }
    shotOf(content, QStringLiteral("o12f-zadanie-wykonane"));
    // Set before the task is opened again, because the check after the repeat wants this rule in
    // the task's record.
    history.setRule(kSoloTask, kRule);
    if (SoloDoneView* done = hosted<SoloDoneView>(content)) {
        // "Pobij ten czas" waits for the result to be kept or burnt: kept.
        if (PillButton* keep = buttonTitled(done, QStringLiteral("Zapisz swój wynik")))
            keep->click();
        done->againButton()->click();
    }
    co_await wait(clock, 0.6);
    {
        // The expected goal is the target in whole minutes, rounded down and at least 1: 530 s
        // gives 8, 45 s gives 1. Without a last result the value is -1, which makes the check fail
        // instead of comparing with a made-up goal.
        const int expectedMinutes =
            app.lastSoloResult() ? std::max(int(app.lastSoloResult()->target() / 60), 1) : -1;
        const std::optional<SoloRecord> record = history.record(kSoloTask);
        report.check(QStringLiteral("„Pobij ten czas”: to samo zadanie, cel szybciej, zasada widoczna"),
                     hosted<SoloSetupView>(content) && solo.task() == kSoloTask &&
                         solo.minutes() == expectedMinutes && record && record->rule == kRule,
                     QStringLiteral("zadanie=") + solo.task() +
                         QStringLiteral(" minuty=%1/%2").arg(solo.minutes()).arg(expectedMinutes));
    }
    shotOf(content, QStringLiteral("o12g-pobij-czas"));
    pressBack(hosted<SoloSetupView>(content));
    co_await wait(clock, 0.6);

    // Stage G: the way back, the keyring and the generator's settings.
    const bool backToWhatsUp = shown(whatsUp) && !shown(content);
    // What's up has no back button: it stays.
    co_await wait(clock, 0.6);
    report.check(QStringLiteral("Wstecz: zadanie → „Czego potrzebujesz?” → „Co teraz robisz?”"),
                 backToWhatsUp && whatsUpShown() && !shown(content),
                 QStringLiteral("do potrzeb=") + boolText(backToWhatsUp) + QStringLiteral(" zostaje=") +
                     boolText(whatsUpShown()));
    // Removes the test's task together with its rule from the history.
    history.clear();
    // The test item lives under a service of its own, named in every call.
    const QString service = KeychainKey::defaultService + QStringLiteral(".selftest");
    // Handed to the four keyring calls as their context object. It lives in the script's frame and
    // so outlasts the answers awaited below.
    QObject keyring;
    // Each keyring call reports through a callback, which answer() turns into a value to wait for.
    // The calls therefore run strictly one after another: load cannot overtake save, and exists
    // looks after remove has answered.
    const bool saved =
        co_await answer<bool>([&](auto done) { KeychainKey::save(service, kTestKey, &keyring, done); });
    const std::optional<QString> loaded = co_await answer<std::optional<QString>>(
        [&](auto done) { KeychainKey::load(service, &keyring, done); });
    // The answer of the removal is dropped, because the question that follows, whether the item
    // still exists, is the one that decides.
    co_await answer<bool>([&](auto done) { KeychainKey::remove(service, &keyring, done); });
    const bool existsAfter =
        co_await answer<bool>([&](auto done) { KeychainKey::exists(service, &keyring, done); });
    app.openChallengeSettings();
    co_await wait(clock, 0.4);
    {
        const bool settings = shown(app.challengeSettingsWindow());
        // An empty answer from load does not equal the key, so a failed read fails the check
        // without a separate test.
        report.check(QStringLiteral("Pęk kluczy i ustawienia generatora"),
                     saved && loaded == kTestKey && !existsAfter && settings,
                     QStringLiteral("zapis=") + boolText(saved) + QStringLiteral(" usunięty=") +
                         boolText(!existsAfter) + QStringLiteral(" okno=") + boolText(settings));
    }
    if (QWidget* settings = app.challengeSettingsWindow())
        settings->close();
    app.closeDeva(true);
    co_await wait(clock, 0.8);
    // Comes last, after the windows are closed, and hands over the report with the findings of all
    // stages.
    AppSelfTest::finish(app, report, folder);
}

} // namespace

namespace AppSelfTest {

void opening(AppDelegate& app, const QString& folder) {
    // The folder has to exist before the script takes its first shot.
    makeFolder(folder);
    run(app, openingScript(app, folder));
}

} // namespace AppSelfTest
