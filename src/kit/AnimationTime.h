#pragma once

#include <QDateTime>

// Animated drawings count their time from one fixed date, so that every
// animation on screen moves in step with every other.
namespace AnimationTime {

// 1 January 2001, 00:00 UTC.
QDateTime referenceDate();

double secondsSinceReferenceDate(const QDateTime& when);

// The seconds since the reference date, as a floating-point remainder of
// 10,000: the sine phases stay small and precise.
double at(const QDateTime& when);

// at() for Clock::current().now().
double now();

} // namespace AnimationTime
