/*
 * Decides at startup between a command-line mode, which runs and yields an exit status, and the
 * normal application. runProgram() parses the arguments first; for a mode it creates a
 * QApplication and calls runMode(), otherwise it clears the test keys and starts the application.
 * That order matters, since runMode() relies on an existing application object.
 */
#include "selftest/Entry.h"

#include "platform/Defaults.h"
#include "platform/QuickExit.h"
#include "selftest/AppSelfTests.h"
#include "selftest/BubbleSelfTest.h"
#include "selftest/EngineSelfTest.h"
#include "selftest/MusicSelfTest.h"
#include "selftest/ReadingModes.h"
#include "selftest/RenderModes.h"
#include "shell/Application.h"

#include <QApplication>
#include <QThread>

namespace {

int startApplication(const CommandLine& line, int argc, char** argv) {
    // One matching switch is enough to start the application with the test flag.
    bool test = false;
    for (const QString& name : testConfigurationSwitches())
        test = test || line.has(name);
    return runApplication(argc, argv, test, {}, appSelfTests());
}

} // namespace

int runMode(const CommandLine& line, CommandLine::Choice choice) {
    Q_ASSERT(QCoreApplication::instance() &&
             QThread::currentThread() == QCoreApplication::instance()->thread());
    // Empty for the switches that take no path; their cases do not use it.
    const QString path = line.argumentAfter(choice.index);
    switch (choice.mode) {
    case CommandMode::RenderIcon:
        return RenderModes::renderIcon(path);
    case CommandMode::RenderStrip:
        return RenderModes::renderStrip(path, CommandLine::stripTimes());
    case CommandMode::RenderScene:
        return RenderModes::renderScene(path);
    case CommandMode::RenderOpening:
        return RenderModes::renderOpening(path);
    case CommandMode::RenderCompanions:
        return RenderModes::renderCompanions(path);
    case CommandMode::BubbleSelfTest:
        return BubbleSelfTest::run(path);
    case CommandMode::RenderSetup:
        return RenderModes::renderSetup(path);
    // No return follows in this case or in RenderReading: quickExit has to end the process,
    // otherwise control would run on into the next case.
    case CommandMode::MusicSelfTest:
        // The sound server's client may not outlive the process's teardown.
        quickExit(musicSelfTest());
    case CommandMode::RenderWhatsUp:
        return RenderModes::renderWhatsUp(path);
    case CommandMode::RenderInspiration:
        return RenderModes::renderInspiration(path);
    case CommandMode::RenderReading:
        // The reading session may have played the user's music: end without
        // the sound system's racy teardown.
        quickExit(ReadingModes::renderReading(path));
    case CommandMode::ReadingShelfSelfTest:
        return ReadingModes::shelfSelfTest();
    case CommandMode::SyncSelfTest:
        return ReadingModes::syncSelfTest();
    case CommandMode::RenderWriting:
        return RenderModes::renderWriting(path);
    case CommandMode::RenderMeditation:
        return RenderModes::renderMeditation(path);
    case CommandMode::EngineSelfTest:
        return engineSelfTest();
    // runProgram() handles Start itself, so reaching this is reported as a failure.
    case CommandMode::Start:
        break;
    }
    return 1;
}

int runProgram(int argc, char** argv) {
    // Copied before QApplication exists, because its constructor removes the Qt options it
    // recognises from argv.
    const CommandLine line = CommandLine::fromMain(argc, argv);
    const CommandLine::Choice choice = line.choose();
    if (choice.mode != CommandMode::Start) {
        // A mode shows nothing on screen, and a QApplication without a
        // display would abort.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The platform is picked in this constructor, so the variable has to be set before it; a
        // value already in the environment is kept.
        QApplication app(argc, argv);
        return runMode(line, choice);
    }
    // Runs before the application starts, so that it doesn't find values left by an earlier test.
    if (!line.keysToReset().isEmpty())
        line.resetTestKeys(Defaults::standard());
    return startApplication(line, argc, argv);
}
