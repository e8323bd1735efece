// The writing road of the application object: setup, session, result and
// the text library on the deva wave.

#include "shell/AppDelegate.h"

#include "kit/TextTime.h"
#include "platform/FloatingPanel.h"
#include "scenes/OpeningDirector.h"
#include "scenes/SceneDirector.h"
#include "scenes/WaveBackdrop.h"
#include "writing/TextLibraryView.h"
#include "writing/WritingLog.h"
#include "writing/WritingModel.h"
#include "writing/WritingResultView.h"
#include "writing/WritingSessionViews.h"
#include "writing/WritingSetupView.h"

// Turns a finished session into the entry the done log keeps. Goal and minutes are passed in
// because they come from the model, not from the session.
DoneEntry AppDelegate::writingEntry(const WritingSession& session, WritingGoal goal, int minutes) {
    DoneEntry e;
    e.task = QStringLiteral("Pisanie: ") + session.title;
    e.finished = session.date;
    e.worked = session.seconds;
    // In seconds: a time goal of 25 minutes plans 25 × 60 = 1500. Any other goal gives 0.
    e.planned = goal == WritingGoal::time ? minutes * 60.0 : 0;
    e.agent = 0;
    e.done = true;
    const QString pages =
        pagesText(session.pages) + QStringLiteral(" str. ") + PageFormats::label(session.format);
    if (session.place == WritingPlace::paper)
        e.note = pages + QStringLiteral(" · na kartce");
    else
        e.note = QString::number(session.words) + QStringLiteral(" słów · ") + pages +
                 QStringLiteral(" · najdłuższy ciąg ") + clockText(session.streak);
    e.writingId = session.id;
    return e;
}

void AppDelegate::showWritingSetup() {
    m_writing->cancel();
    // The view keeps these callbacks, so they go through a QPointer: it turns null when the
    // application object is destroyed, and a late call then does nothing.
    QPointer<AppDelegate> self(this);
    auto* view = new WritingSetupView(
        m_writing.get(), m_writingLog.get(), toWhatsUp(),
        [self] {
            // The library gets this same method as its way back, so leaving the texts builds a new
            // setup view.
            if (self)
                self->showTexts(std::nullopt, [self] {
                    if (self)
                        self->showWritingSetup();
                });
        },
        [self] {
            if (self)
                self->startWriting();
        },
        toCloseDeva(true));
    presentOnWave(view, false);
}

// Starting the model is kept apart from showing the session, because undoing a result comes back
// to presentWritingSession() without a new start().
void AppDelegate::startWriting() {
    m_writing->start();
    expandForSession();
    presentWritingSession();
}

void AppDelegate::presentWritingSession() {
    QPointer<AppDelegate> self(this);
    auto back = [self] {
        if (!self)
            return;
        // Back has two meanings. In the paperCount phase it only resumes the session; in any other
        // phase it gives the session up, burns its text and returns to setup.
        if (self->m_writing->phase() == WritingModel::Phase::paperCount) {
            self->m_writing->resume();
            return;
        }
        self->m_writing->cancel();
        self->m_writing->burnText();
        self->restoreAfterWriting();
        self->showWritingSetup();
    };
    auto close = [self] {
        if (!self)
            return;
        self->m_writing->cancel();
        self->m_writing->burnText();
        self->closeDeva(false);
    };
    auto finish = [self] {
        if (self)
            self->finishWriting();
    };
    // For paper, stopping and finishing are separate callbacks: the first only stops the model,
    // and nothing is logged until finish runs.
    if (m_writing->place() == WritingPlace::paper) {
        auto* paper = new WritingPaperView(
            m_writing.get(),
            [self] {
                if (self)
                    self->m_writing->stop();
            },
            finish, back, close);
        presentOnWave(paper, false);
        return;
    }
    presentOnWave(new WritingEditorView(m_writing.get(), finish, back, close), true);
}

void AppDelegate::finishWriting() {
    if (m_writing->phase() == WritingModel::Phase::writing)
        m_writing->stop();
    // The phase is read again after stop(), so a session that is at paperCount by now also moves
    // on to done before it is logged.
    if (m_writing->phase() == WritingModel::Phase::paperCount)
        m_writing->setPhase(WritingModel::Phase::done);
    const WritingSession session = m_writing->session();
    m_writingLog->add(session);
    const DoneEntry entry = writingEntry(session, m_writing->goal(), m_writing->minutes());
    m_doneLog->add(entry);

    QPointer<AppDelegate> self(this);
    const QUuid sessionId = session.id;
    const QUuid entryId = entry.id;
    // Takes back both log entries by id. It captures no view, so the result view can hold it and
    // the callback below can run it as well.
    const auto undo = [self, sessionId, entryId] {
        if (!self)
            return;
        self->m_writingLog->remove(sessionId);
        self->m_doneLog->remove(entryId);
    };
    auto* view = new WritingResultView(
        m_writing.get(), m_writingLog.get(), sessionId,
        [self] {
            if (!self)
                return;
            self->restoreAfterWriting();
            self->showWritingSetup();
        },
        toWhatsUp(true),
        [self](const QUuid& id) {
            if (self)
                self->showTexts(id, [self] {
                    if (self)
                        self->showWritingSetup();
                });
        },
        [self, undo](bool savedToFile) {
            if (!self)
                return;
            // Both entries go first: the session may be resumed below, and finishing it again
            // would otherwise leave two entries for it.
            undo();
            WritingModel& model = *self->m_writing;
            // Paper returns to its page count. A text that is neither empty nor saved to a file is
            // resumed for more writing. Whatever remains is cancelled and leads to setup.
            if (model.place() == WritingPlace::paper) {
                model.setPhase(WritingModel::Phase::paperCount);
                self->presentWritingSession();
            } else if (!model.text().isEmpty() && !savedToFile) {
                model.resume();
                self->presentWritingSession();
            } else {
                model.cancel();
                self->restoreAfterWriting();
                self->showWritingSetup();
            }
        },
        [self] {
            if (!self)
                return;
            // Undo is not called here, so closing from the result burns the text but keeps both
            // log entries.
            self->m_writing->burnText();
            self->closeDeva(false);
        },
        undo, true);
    presentOnWave(view, false);
}

TextLibraryView* AppDelegate::textLibrary() const {
    return m_textLibrary;
}

void AppDelegate::showTexts(const std::optional<QUuid>& open, std::function<void()> back) {
    // The library needs a wave to sit on. It is reopened when it has no frame yet, or when its
    // opening morph is missing or hidden; m_opening is tested before it is used.
    if (WaveGeometry::isZero(m_waveRect) || !(m_opening && m_opening->morph()->isVisible()))
        reopenDevaWave();
    QPointer<AppDelegate> self(this);
    auto* view = new TextLibraryView(
        m_writingLog.get(),
        [self, back] {
            if (!self)
                return;
            self->m_profilePanel->hide();
            if (back)
                back();
        },
        toCloseDeva(true), true, open, &m_clock);
    m_textLibrary = view;
    presentOnWave(view, false);
}
