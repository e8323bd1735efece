// The meditation road of the application object: setup, session, result and
// the reflection editor on the deva wave. A meditation is stored only when
// its result is saved.

#include "shell/AppDelegate.h"

#include "companion/BookController.h"
#include "companion/MascotState.h"
#include "kit/DoneLog.h"
#include "meditation/MeditationLines.h"
#include "meditation/MeditationLog.h"
#include "meditation/MeditationModel.h"
#include "meditation/MeditationResultView.h"
#include "meditation/MeditationSessionView.h"
#include "meditation/MeditationSetupView.h"
#include "meditation/Reflection.h"
#include "meditation/ReflectionView.h"
#include "platform/FloatingPanel.h"

#include <QApplication>

// Turns a session into an entry for the list of finished things. The title joins a fixed prefix
// and the sound, so a sound named "Las" gives "Medytacja · Las", and meditationId links the entry
// back to the session in the meditation log.
DoneEntry AppDelegate::meditationEntry(const MeditationSession& session) {
    DoneEntry e;
    e.task = QStringLiteral("Medytacja · ") + session.sound;
    e.finished = session.date;
    e.worked = session.seconds;
    e.planned = session.planned;
    e.agent = 0;
    e.done = true;
    e.note = MeditationLines::winsNote(session.breath, session.mood, session.note);
    e.voiceNote = session.voiceNote;
    e.meditationId = session.id;
    return e;
}

void AppDelegate::showMeditationSetup() {
    // Ends a session that may still be running before the setup screen reuses the same model.
    m_meditation->cancel();
    QPointer<AppDelegate> self(this);
    auto* view = new MeditationSetupView(
        m_meditation.get(), m_meditationLog.get(), toWhatsUp(),
        [self] {
            if (self)
                self->startMeditation();
        },
        toCloseDeva(true));
    presentOnWave(view, false);
}

void AppDelegate::startMeditation() {
    expandForSession();
    QPointer<AppDelegate> self(this);
    // Set before begin(), so the callback is in place from the first moment of the session.
    m_meditation->onFinish = [self] {
        if (self)
            self->finishMeditation();
    };
    m_meditation->begin();
    // Without a book the last argument is false, so the session view is then not asked to reduce
    // motion.
    auto* view = new MeditationSessionView(
        m_meditation.get(),
        [self] {
            if (!self)
                return;
            // Cancel first, then return the wave to its normal size, so that the setup screen is
            // placed on the final rectangle.
            self->m_meditation->cancel();
            self->restoreAfterWriting();
            self->showMeditationSetup();
        },
        toCloseDeva(true), m_book && m_book->state().reduceMotion());
    presentOnWave(view, false);
}

void AppDelegate::finishMeditation() {
    // Every action of the result works on this one record.
    const MeditationSession record = m_meditation->session();
    QPointer<AppDelegate> self(this);
    // Serves two of the result's actions. The size is restored before setup is shown, for the same
    // reason as in startMeditation.
    auto toSetup = [self] {
        if (!self)
            return;
        self->restoreAfterWriting();
        self->showMeditationSetup();
    };
    auto* view = new MeditationResultView(
        m_meditation.get(), m_meditationLog.get(),
        [self, record](const std::optional<QString>& mood, const QString& note,
                       const std::optional<QString>& voice) {
            if (!self)
                return;
            // Works on a copy, so the captured record stays as the session ended. An empty note is
            // stored as no value rather than as an empty string.
            MeditationSession saved = record;
            saved.mood = mood;
            saved.note = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
            saved.voiceNote = voice;
            // Both logs receive the same completed copy, so the done entry's note already reflects
            // the chosen mood and text.
            self->m_meditationLog->add(saved);
            self->m_doneLog->add(meditationEntry(saved));
        },
        toSetup, toWhatsUp(true), toSetup, toCloseDeva(true),
        [self, sound = record.sound] {
            if (self)
                self->showReflection(sound);
        },
        true);
    presentOnWave(view, false);
}

// Opens the editor on an enlarged wave. The shared reflection model is emptied and given its start
// time and sound before the host is built, so nothing from an earlier reflection shows.
void AppDelegate::showReflection(const QString& sound) {
    expandForSession();
    m_reflection->setText(QString());
    m_reflection->started = m_clock.now();
    m_reflection->sound = sound;
    QPointer<AppDelegate> self(this);
    auto* host = new ReflectionHost(
        m_reflection.get(),
        [self] {
            if (!self)
                return;
            ReflectionModel& r = *self->m_reflection;
            const SavedReflection saved =
                saveReflection(r.text(), r.started, r.sound, *self->m_writingLog, &self->m_clock);
            // On failure the method beeps and returns with the text, the editor and the enlarged
            // wave untouched, so the user can try again. The text is cleared only after a
            // successful save.
            if (!saved.ok()) {
                if (self->m_env.beep)
                    self->m_env.beep();
                else
                    QApplication::beep();
                return;
            }
            r.setText(QString());
            self->restoreAfterWriting();
            // The session is read only past the ok() check. Leaving the list of texts leads back
            // to the start screen.
            self->showTexts(saved.session->id, [self] {
                if (self)
                    self->showWhatsUp();
            });
        },
        [self] {
            if (!self)
                return;
            // Leaving without saving discards the text.
            self->m_reflection->setText(QString());
            self->restoreAfterWriting();
            self->m_profilePanel->hide();
            self->showWhatsUp();
        },
        [self] {
            if (!self)
                return;
            self->m_reflection->setText(QString());
            self->restoreAfterWriting();
            self->showMeditationSetup();
        },
        [self] {
            if (!self)
                return;
            // No restoreAfterWriting here, since closeDeva collapses the wave and clears the flag
            // itself. The panel it remembers still holds this editor, now empty.
            self->m_reflection->setText(QString());
            self->closeDeva(true);
        },
        &m_clock);
    // True moves the focus to the first text input, so typing can start at once.
    presentOnWave(host, true);
}
