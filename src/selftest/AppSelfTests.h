#pragma once

#include "selftest/Script.h"
#include "shell/LaunchTests.h"

#include <QString>

class AppDelegate;
class ScriptReport;

// The self-tests that take the running application over, as the launch
// hands itself to them.
LaunchTests appSelfTests();

namespace AppSelfTest {

// Starts the script and keeps it until it ends or the application goes.
void run(AppDelegate& app, Script<void> script);
// Ends a test that owns the process: the defaults reach their file first.
[[noreturn]] void exitProcess(AppDelegate& app, int status);
// Prints the text and a line break on standard output.
void print(const QString& text);
// The folder of a test's pictures and report, with its parents; a folder
// that cannot be made shows later as pictures and a report not written.
void makeFolder(const QString& folder);
// The end of a scripted test: writes "raport.json" into the folder and, unless
// ORVO_SELFTEST_STAY is set (even empty), quits the application with 0 when
// every step held and the report was written, else with 1.
void finish(AppDelegate& app, const ScriptReport& report, const QString& folder);

void drag(AppDelegate& app);
void micProbe(AppDelegate& app);
void micProbeSolo(AppDelegate& app);
void expand(AppDelegate& app, const QString& folder);
void gui(AppDelegate& app, const QString& folder);
void opening(AppDelegate& app, const QString& folder);

} // namespace AppSelfTest
