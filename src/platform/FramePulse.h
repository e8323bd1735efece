#pragma once

#include "platform/Clock.h"

#include <functional>
#include <memory>

// One timer for the animation frames of the whole program: repeating timers
// of one or two frames fire together on a shared pulse, so that windows
// animating side by side wake the program once a frame, not once each.
namespace FramePulse {

// A sixtieth of a second, rounded as a timer of that interval is.
inline constexpr int periodMs = 17;

// How many pulses a repeating timer of that interval waits between calls:
// 1 for a sixtieth of a second, 2 for a thirtieth; 0 for any interval that is
// not one of those (such a timer keeps a timer of its own).
int pulsesFor(double seconds);

// Calls fn on every pulses-th pulse (1 or 2) until the returned timer is
// cancelled or destroyed. Every timer of two pulses fires on the same pulses.
// fn may cancel any timer, this one included, and join new ones.
std::unique_ptr<Clock::Timer> join(int pulses, std::function<void()> fn);

// Timers joined now (tests).
int members();

} // namespace FramePulse
