// The microphone probes: one activity from its start screen to its running
// state, with this run's microphone status printed before and after.

#include "selftest/AppSelfTests.h"

#include "kit/DevaVocabulary.h"
#include "kit/WritingMusic.h"
#include "meditation/MeditationModel.h"
#include "platform/MicAccess.h"
#include "shell/AppDelegate.h"
#include "solo/SoloTimerModel.h"

namespace {

void printStatus(const QString& label) {
    AppSelfTest::print(label + QString::number(int(MicAccess::status())));
}

Script<void> meditationProbe(AppDelegate& app) {
    printStatus(QStringLiteral("mic przed: "));
    // Through the model's setting: the probe's sound becomes the user's.
    app.meditation().setSound(app.variables().contains(QStringLiteral("PROBE_MUSIC"))
                                  ? QStringLiteral("binatural-miks-binauralny.m4a")
                                  : QString());
    app.showMeditationSetup();
    app.startMeditation();
    WritingMusic::shared().setMuted(true);
    co_await wait(app.clock(), 5.0);
    printStatus(QStringLiteral("mic po starcie medytacji: "));
    AppSelfTest::exitProcess(app, 0);
}

Script<void> soloProbe(AppDelegate& app) {
    printStatus(QStringLiteral("mic start: "));
    app.showTaskType();
    co_await wait(app.clock(), 4.0);
    app.solo().choose(DevaState::boredom);
    app.solo().setTask(QStringLiteral("Test mikrofonu"));
    app.showSoloSetup([] {});
    printStatus(QStringLiteral("mic po ustawieniach: "));
    co_await wait(app.clock(), 3.0);
    app.startSolo();
    WritingMusic::shared().setMuted(true);
    co_await wait(app.clock(), 4.0);
    printStatus(QStringLiteral("mic po starcie zadania: "));
    AppSelfTest::exitProcess(app, 0);
}

} // namespace

namespace AppSelfTest {

void micProbe(AppDelegate& app) {
    run(app, meditationProbe(app));
}

void micProbeSolo(AppDelegate& app) {
    run(app, soloProbe(app));
}

} // namespace AppSelfTest
