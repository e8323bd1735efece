/*
 * Connects a single lazily made timer model to the screens that use it. showTimer resets the
 * model, sets its finish callback and presents a view on the wave; startChallengeTimer builds on
 * that and turns the outcome into a chat note. Callbacks hold the delegate through a QPointer and
 * do nothing once it is gone.
 */
#include "shell/AppDelegate.h"

#include "engine/ChallengeRouting.h"
#include "engine/ChallengeStore.h"
#include "engine/ChatModel.h"
#include "focus/EffortStore.h"
#include "focus/FocusTimerModel.h"
#include "focus/FocusTimerView.h"
#include "kit/StateQuestionView.h"
#include "platform/FloatingPanel.h"

// The focus timer's road: its one model, its screen on the wave, the state
// question, and the timer a challenge card starts.

QString AppDelegate::effortsFile() const {
    return m_effortStore->url();
}

FocusTimerModel& AppDelegate::timerModel() {
    // Made on first use, so both stores must exist by then. An engine supplied by m_env takes
    // precedence over the located one.
    if (!m_timerModel)
        m_timerModel = std::make_unique<FocusTimerModel>(
            *m_challengeStore, *m_effortStore,
            m_env.timerEngine ? m_env.timerEngine() : FocusTimerModel::askOf(EngineClient::locate()),
            m_clock);
    return *m_timerModel;
}

void AppDelegate::showTimer(bool firstRun, const QString& task, std::optional<int> limitMinutes,
                            TimerKind kind, std::function<void()> then) {
    FocusTimerModel& model = timerModel();
    model.reset(firstRun, task, limitMinutes, kind);
    // Assigned on each call, so an empty callback also removes the one left by the previous timer.
    model.onFinish = std::move(then);
    QPointer<AppDelegate> self(this);
    auto* view = new FocusTimerView(&model, m_effortStore.get(), [self] {
        if (!self)
            return;
        // A timer closed while its clock runs is cancelled and not remembered.
        self->closeDeva(self->timerModel().step() != FocusTimerModel::Step::running);
    });
    presentOnWave(view, false);
}

void AppDelegate::showStateQuestion(std::function<void(DevaState)> then) {
    QPointer<AppDelegate> self(this);
    auto* view = new StateQuestionView(
        [self, then](DevaState state) {
            if (!self)
                return;
            // Hidden before the callback runs: it may present its own screen in this same panel,
            // and hiding afterwards would take that away.
            self->m_profilePanel->hide();
            if (then)
                then(state);
        },
        toCloseDeva(true));
    presentOnWave(view, false);
}

void AppDelegate::askState() {
    showWhatsUp();
}

void AppDelegate::startChallengeTimer(const ChallengeDecision& decision) {
    QPointer<AppDelegate> self(this);
    // Copied because decision is a reference and the callback runs after this method has returned.
    // With 25 minutes, both the model and the later note receive 25.
    const int limit = decision.minutes;
    showTimer(false, decision.title, limit, decision.kind, [self, limit] {
        if (!self)
            return;
        self->m_profilePanel->hide();
        const FocusTimerModel& model = self->timerModel();
        // A timer that ends without an outcome adds no note, but the chat opens either way.
        if (const auto& o = model.outcome()) {
            ChallengeRouting::TimerOutcome note;
            note.seconds = o->seconds;
            note.rank = int(o->rank);
            note.count = int(o->count);
            note.isFirst = o->isFirst();
            note.isRecord = o->isRecord();
            note.kind = model.kind();
            note.task = model.task();
            note.stepsDone = model.stepsDone();
            note.limitMinutes = limit;
            self->m_chat->addNote(ChallengeRouting::timerNote(note));
        }
        self->showFramedChat();
    });
}
