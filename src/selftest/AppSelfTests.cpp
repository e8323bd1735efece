/*
 * Connects the self-tests to the launch and gives them their shared start, output and ending. A
 * scripted test is handed to run, which keeps it alive under the application, and closes through
 * finish, which writes the report before it asks the event loop to stop.
 */
#include "selftest/AppSelfTests.h"

#include "platform/Defaults.h"
#include "platform/QuickExit.h"
#include "selftest/ScriptReport.h"
#include "shell/AppDelegate.h"

#include <QCoreApplication>
#include <QDir>
#include <QObject>
#include <QWidget>
#include <cstdio>

namespace {

// Holds a running script; going with the application ends it where it waits.
class ScriptHolder : public QObject {
public:
    ScriptHolder(Script<void> script, QObject* parent)
        : QObject(parent)
        , m_script(std::move(script)) {}
    void start() { m_script.start(); }

private:
    Script<void> m_script;
};

} // namespace

LaunchTests appSelfTests() {
    LaunchTests tests;
    tests.drag = AppSelfTest::drag;
    tests.micProbe = AppSelfTest::micProbe;
    tests.micProbeSolo = AppSelfTest::micProbeSolo;
    tests.expand = AppSelfTest::expand;
    tests.gui = AppSelfTest::gui;
    tests.opening = AppSelfTest::opening;
    return tests;
}

namespace AppSelfTest {

// The application, as parent, owns the holder, so the script outlives this call.
void run(AppDelegate& app, Script<void> script) {
    (new ScriptHolder(std::move(script), &app))->start();
}

void exitProcess(AppDelegate& app, int status) {
    // Has to come first, as quickExit does not return.
    app.defaults().sync();
    quickExit(status);
}

void print(const QString& text) {
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Output to a pipe or file is buffered, so without the flush lines could arrive late or be
    // lost at a quick exit.
    std::fflush(stdout);
}

void makeFolder(const QString& folder) {
    QDir().mkpath(folder);
}

void finish(AppDelegate& app, const ScriptReport& report, const QString& folder) {
    const bool passed = ScriptReport::write(report.steps(), folder);
    // Checked after the write, so a run that stays open still leaves its report.
    if (app.variables().contains(QStringLiteral("ORVO_SELFTEST_STAY")))
        return;
    // A failed step or a lost report fails the run, not only the report.
    QCoreApplication::exit(passed ? 0 : 1);
}

} // namespace AppSelfTest
