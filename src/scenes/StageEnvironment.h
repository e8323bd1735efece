#pragma once

class Clock;
class Defaults;
class ScreenSpace;

// Where the opening and the scene read screens, time and the user defaults
// (their poll log); each left empty means the process-wide one.
struct StageEnvironment {
    ScreenSpace* screens = nullptr;
    Clock* clock = nullptr;
    Defaults* defaults = nullptr;
};
