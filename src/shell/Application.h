#pragma once

#include "shell/LaunchTests.h"

#include <QStringList>
#include <functional>

class AppDelegate;

// Starts the desktop application: the windowing platform, the single
// instance, the application object and its event loop. Returns the exit
// status. A launch in a test configuration neither hands over to a running
// instance nor answers for one. Tests may hand in what to do once the launch
// has finished; the program entry hands in the self-tests.
int runApplication(int argc, char** argv, bool testConfiguration,
                   const std::function<void(AppDelegate&)>& afterLaunch = {}, const LaunchTests& tests = {});

// The switches that start the application in a test configuration.
const QStringList& testConfigurationSwitches();
