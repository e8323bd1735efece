#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class Clock;
class Defaults;

// The answers to the opening's question and the scene's poll, in the user
// defaults: "<UTC time> <words>", oldest first, at most `limit` entries.
// Nothing in the application reads it.
namespace PollLog {

inline constexpr int limit = 200;

// The stored entries; anything but a list of texts counts as none.
QStringList entries(const Defaults& defaults);
// Appends one entry stamped with the clock's time, dropping the oldest
// beyond the limit.
void append(Defaults& defaults, const Clock& clock, const QString& words);
// The entry for words at a time: ISO 8601 in UTC with whole seconds.
QString entry(const QDateTime& when, const QString& words);

} // namespace PollLog
