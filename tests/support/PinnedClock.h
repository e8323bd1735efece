#pragma once

#include "platform/Clock.h"

// Makes a manual clock the current one for a scope and takes it out again on
// any exit, a failed check included.
struct PinnedClock {
    explicit PinnedClock(const QDateTime& start)
        : clock(start) {
        Clock::setCurrent(&clock);
    }
    ~PinnedClock() { Clock::setCurrent(nullptr); }
    PinnedClock(const PinnedClock&) = delete;
    PinnedClock& operator=(const PinnedClock&) = delete;

    ManualClock clock;
};
