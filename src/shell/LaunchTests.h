#pragma once

#include <QString>
#include <functional>

class AppDelegate;

// The self-tests that a launch in a test configuration hands itself over to,
// given by the program entry. The launch runs the one its switches name.
struct LaunchTests {
    std::function<void(AppDelegate&)> drag;
    std::function<void(AppDelegate&)> micProbe;
    std::function<void(AppDelegate&)> micProbeSolo;
    // These take the folder that follows their switch.
    std::function<void(AppDelegate&, const QString&)> expand;
    std::function<void(AppDelegate&, const QString&)> opening;
    std::function<void(AppDelegate&, const QString&)> gui;
};
