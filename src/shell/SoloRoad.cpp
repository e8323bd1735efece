// The solo timer's road: the task-type choice, the records, the setup, the
// corner clock alone on the screen, and the result that keeps or undoes the
// run.

#include "shell/AppDelegate.h"

#include "companion/BookController.h"
#include "engine/ChatModel.h"
#include "engine/OceanSound.h"
#include "guidance/MotivationLibrary.h"
#include "kit/DoneLog.h"
#include "kit/WaveBlocks.h"
#include "kit/WritingMusic.h"
#include "platform/ChildWindows.h"
#include "platform/FloatingPanel.h"
#include "platform/ScreenSpace.h"
#include "platform/WindowFader.h"
#include "scenes/OpeningDirector.h"
#include "scenes/SceneDirector.h"
#include "scenes/WaveBackdrop.h"
#include "solo/RecordsView.h"
#include "solo/SoloClockView.h"
#include "solo/SoloDoneView.h"
#include "solo/SoloHistory.h"
#include "solo/SoloSetupView.h"
#include "solo/SoloTimerModel.h"
#include "solo/TaskTypeView.h"

#include <cmath>

namespace {

// Whole minutes of a target, at least one.
int targetMinutes(double seconds) {
    // 1500 seconds give 25, 119 give 1, and 30 would give 0 but are raised to 1.
    return std::max(int(std::floor(seconds / 60)), 1);
}

} // namespace

bool AppDelegate::soloClockVisible() const {
    return m_soloPanel && m_soloPanel->isVisible();
}

// Builds the panel on first use and returns the same one afterwards. The model's onDone is
// attached here as well, so a finished run reaches soloDone only once the panel has been made.
FloatingPanel* AppDelegate::soloPanel() {
    if (m_soloPanel)
        return m_soloPanel;
    m_soloPanel = makeFloatingPanel(SoloClockView::panelSize);
    QPointer<AppDelegate> self(this);
    auto* clock = new SoloClockView(
        m_solo.get(),
        [self](const QPointF& location, bool ended) {
            if (self)
                self->dragSoloClock(location, ended);
        },
        [self] {
            // Returns to the setup, while the next callback closes the whole wave.
            if (self)
                self->cancelSolo(false);
        },
        [self] {
            if (!self)
                return;
            WritingMusic::shared().stop(true);
            self->m_solo->cancel();
            self->m_soloPanel->hide();
            self->closeDeva(true);
        },
        &m_motion);
    m_soloPanel->setContentView(new FirstClickHostingView(clock));
    m_solo->onDone = [self] {
        if (self)
            self->soloDone();
    };
    return m_soloPanel;
}

void AppDelegate::dragSoloClock(const QPointF& location, bool ended) {
    const QRectF frame = m_screens.frameOf(m_soloPanel);
    // The location is measured upwards from the panel's bottom edge and the screen downwards,
    // hence the flip: with a top of 100, a height of 80 and a y of 20, the point lies at 160.
    const QPointF p(frame.left() + location.x(), frame.top() + frame.height() - location.y());
    // The first event of a drag fixes the pointer's start and the panel's origin.
    if (!m_soloDragStart) {
        m_soloDragStart = p;
        m_soloDragOrigin = m_screens.originOf(m_soloPanel);
    }
    // The shift is counted from the drag's start, not from the last event. A start at 530 with the
    // origin at 500 and the pointer now at 540 puts the origin at 510. As p comes from the panel's
    // current frame, the panel's own movement is already included.
    m_screens.setOrigin(m_soloPanel, m_soloDragOrigin + (p - *m_soloDragStart));
    if (ended)
        m_soloDragStart.reset();
}

void AppDelegate::showTaskType() {
    QPointer<AppDelegate> self(this);
    auto* view = new TaskTypeView(
        [self](DevaState state) {
            if (!self)
                return;
            self->m_solo->choose(state);
            // Without any records there is nothing to pick from, so the road goes straight to the
            // setup, whose way back then leads to this choice.
            if (!self->m_soloHistory->records().isEmpty())
                self->showRecords();
            else
                self->showSoloSetup([self] {
                    if (self)
                        self->showTaskType();
                });
        },
        toWhatsUp(), toCloseDeva(true));
    presentOnWave(view, false);
}

void AppDelegate::showRecords() {
    QPointer<AppDelegate> self(this);
    const auto backToRecords = [self] {
        if (self)
            self->showRecords();
    };
    auto* view = new RecordsView(
        m_soloHistory.get(), m_doneLog.get(),
        [self] {
            if (self)
                self->showTaskType();
        },
        [self, backToRecords](const QString& name, double target) {
            if (!self)
                return;
            // The record's name and target fill the model before the setup is shown, since the
            // setup view is built on that model. The target comes in seconds and becomes whole
            // minutes.
            self->m_solo->setTask(name);
            self->m_solo->setMinutes(targetMinutes(target));
            self->showSoloSetup(backToRecords);
        },
        [self, backToRecords] {
            if (!self)
                return;
            // Clears the name an earlier choice may have left in the model; the minutes stay as
            // they were.
            self->m_solo->setTask(QString());
            self->showSoloSetup(backToRecords);
        },
        toCloseDeva(true), true);
    presentOnWave(view, false);
}

void AppDelegate::showSoloSetup(std::function<void()> back) {
    restoreAfterWriting();
    QPointer<AppDelegate> self(this);
    // Stays empty when no way back was given, so the view receives an empty function and not a
    // wrapper that would throw on calling one.
    std::function<void()> wrapped;
    if (back)
        wrapped = [self, back] {
            if (!self)
                return;
            self->m_profilePanel->hide();
            back();
        };
    auto* view = new SoloSetupView(
        m_solo.get(), m_motivation.get(), m_soloHistory.get(), std::move(wrapped),
        [self] {
            if (self)
                self->startSolo();
        },
        toCloseDeva(true));
    presentOnWave(view, false);
}

void AppDelegate::startSolo() {
    // The clock should appear on the screen where the setup is, so this is asked before the panels
    // are hidden below.
    std::optional<ScreenSpace::Screen> screen;
    if (m_profilePanel->isVisible())
        screen = m_screens.screenOf(m_screens.frameOf(m_profilePanel));
    if (!screen)
        screen = m_screens.mainOrFirst();
    // Left before the model starts, so that no run goes on without a visible clock.
    if (!screen)
        return;
    m_solo->start();
    if (m_solo->withMusic()) {
        WritingMusic& music = WritingMusic::shared();
        const QList<MusicTrack>& tracks = music.tracks();
        // The chosen sound is a file name, while the player wants an index. If no track matches,
        // the run starts without music.
        for (int i = 0; i < tracks.size(); ++i)
            if (tracks.at(i).file() == m_solo->sound()) {
                music.setMuted(false);
                music.play(i, true);
                break;
            }
    }
    if (!m_solo->task().isEmpty())
        m_motivation->refine(m_solo->state(), m_solo->task(), false);
    m_sound->stop();
    // Reads the state back after the stop, so the chat shows what the ocean sound really does.
    m_chat->setSoundPlaying(m_sound->playing());
    if (m_devaBubble)
        m_devaBubble->hide();
    m_director->cancel();
    if (m_book)
        m_book->hide();
    if (m_opening) {
        // The wave is taken out of the chat's child windows before the opening is cancelled, so
        // the chat does not go on carrying a dismissed window.
        if (m_chatChildren && m_chatChildren->contains(m_opening->morph()))
            m_chatChildren->remove(m_opening->morph());
        m_opening->cancel();
    }
    for (QWidget* w :
         {static_cast<QWidget*>(m_profilePanel), static_cast<QWidget*>(m_whatsUpPanel),
          static_cast<QWidget*>(m_devaChatPanel), m_chatWindow.data(), m_challengeSettingsWindow.data()})
        if (w) {
            // A fade still running could go on changing a panel after it is hidden, so it is
            // stopped first. Windows that are not floating panels are only hidden.
            if (auto* panel = qobject_cast<FloatingPanel*>(w))
                m_fader->stop(panel);
            w->hide();
        }
    setExpanded(false);
    // The window was just collapsed here, so the mark set by expandForSession no longer holds.
    m_expandedByWriting = false;

    FloatingPanel* panel = soloPanel();
    const QRectF visible = screen->visibleFrame;
    const QSizeF size = SoloClockView::panelSize;
    // Bottom right corner, 24 from both edges: on a visible area of 1920 by 1040 at the origin, a
    // panel of 200 by 100 would land at 1696, 916.
    m_screens.setOrigin(panel, QPointF(visible.left() + visible.width() - size.width() - 24,
                                       visible.top() + visible.height() - size.height() - 24));
    // A drag that never got its ending event would otherwise measure the next one from the old
    // place.
    m_soloDragStart.reset();
    panel->setWindowOpacity(1);
    panel->orderFront();
}

// Ends the run without logging it. With close the wave goes away too; without it the wave, which
// startSolo dismissed, is reopened before the setup is presented on it.
void AppDelegate::cancelSolo(bool close) {
    WritingMusic::shared().stop(true);
    m_solo->cancel();
    if (m_soloPanel)
        m_soloPanel->hide();
    if (close) {
        closeDeva(true);
        return;
    }
    reopenDevaWave();
    restoreAfterWriting();
    QPointer<AppDelegate> self(this);
    showSoloSetup([self] {
        if (self)
            self->showWhatsUp();
    });
}

DoneEntry AppDelegate::soloEntry(const SoloTimerModel& model, const QDateTime& finished) {
    DoneEntry e;
    // The placeholder name goes into the done entry alone; the history and the result keep the
    // task as typed, even when empty.
    e.task = model.task().isEmpty() ? QStringLiteral("Zadanie bez nazwy") : model.task();
    e.finished = finished;
    e.worked = model.workedSeconds();
    e.planned = model.total();
    e.agent = model.agentAccum();
    e.done = true;
    return e;
}

void AppDelegate::soloDone() {
    WritingMusic::shared().stop(true);
    // Adding returns the record that stood before, which the result shows for comparison and undo
    // needs to restore.
    const std::optional<SoloRecord> previous = m_soloHistory->add(m_solo->task(), m_solo->workedSeconds());
    SoloResult result;
    result.task = m_solo->task();
    result.worked = m_solo->workedSeconds();
    result.planned = m_solo->total();
    result.previous = previous;
    result.agent = m_solo->agentAccum();
    m_lastSoloResult = result;
    const DoneEntry entry = soloEntry(*m_solo, m_clock.now());
    m_doneLog->add(entry);
    if (m_soloPanel)
        m_soloPanel->hide();
    // startSolo took the wave down. If its place is unknown, everything is reopened; if it is
    // known, the wave returns to the same rectangle; a wave already visible is left alone.
    if (WaveGeometry::isZero(m_waveRect))
        reopenDeva();
    else if (m_opening && !m_opening->morph()->isVisible())
        m_opening->showWave(m_waveRect, reduceMotion());

    QPointer<AppDelegate> self(this);
    const QUuid entryId = entry.id;
    // Works on the copied result and not on the model, which the next setup may already have
    // changed. It takes back both writes, the history's record and the done entry.
    const auto undo = [self, result, entryId] {
        if (!self)
            return;
        self->m_soloHistory->restore(result.task, result.previous);
        self->m_doneLog->remove(entryId);
    };
    const auto toSetup = [self] {
        if (self)
            self->showSoloSetup([self] {
                if (self)
                    self->showWhatsUp();
            });
    };
    auto* view = new SoloDoneView(
        result, m_soloHistory.get(), m_motivation.get(),
        [self, result, toSetup] {
            if (!self)
                return;
            // Another run keeps the finished one in the logs and takes its target from the result.
            self->m_solo->setTask(result.task);
            self->m_solo->setMinutes(targetMinutes(result.target()));
            toSetup();
        },
        toWhatsUp(),
        [self, entryId](const QString& rule, const std::optional<QString>& voice) {
            if (self)
                self->m_doneLog->annotate(entryId, rule, voice);
        },
        [self, result, undo, toSetup] {
            if (!self)
                return;
            // Here the finished run is taken back first, and only the task's name is carried into
            // the setup.
            undo();
            self->m_solo->setTask(result.task);
            toSetup();
        },
        toCloseDeva(true), undo, true, m_doneLog.get());
    presentOnWave(view, false);
}
