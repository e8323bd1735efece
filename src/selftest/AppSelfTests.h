#pragma once

#include "selftest/Script.h"
#include "shell/LaunchTests.h"

#include <QString>

class AppDelegate;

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

void drag(AppDelegate& app);

} // namespace AppSelfTest
