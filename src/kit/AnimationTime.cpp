/*
 * Turns a moment into seconds since a fixed UTC date, wrapped by 10,000, so drawings that read the
 * same clock share one phase.
 */
#include "kit/AnimationTime.h"

#include "platform/Clock.h"

#include <cmath>

namespace AnimationTime {

QDateTime referenceDate() {
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

double secondsSinceReferenceDate(const QDateTime& when) {
    return static_cast<double>(referenceDate().msecsTo(when)) / 1000.0;
}

double at(const QDateTime& when) {
    // 25,003.5 seconds give 5,003.5; a moment before the reference date gives a negative result,
    // because fmod keeps the sign.
    return std::fmod(secondsSinceReferenceDate(when), 10000.0);
}

double now() {
    return at(Clock::current().now());
}

} // namespace AnimationTime
