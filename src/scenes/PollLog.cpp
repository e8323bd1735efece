/*
 * Keeps a capped list of time-stamped texts in the user defaults, reading and rewriting the whole
 * list for each new entry.
 */
#include "scenes/PollLog.h"

#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "scenes/SceneSettings.h"

#include <QDateTime>

namespace PollLog {

QStringList entries(const Defaults& defaults) {
    const QVariant value = defaults.value(SceneSettings::name(SceneSettings::pollLog));
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    QStringList list;
    for (const QVariant& item : value.toList()) {
        // One item that is not a text makes the whole list count as none, and the next append then
        // stores its own entry alone.
        if (item.typeId() != QMetaType::QString)
            return {};
        list.append(item.toString());
    }
    return list;
}

QString entry(const QDateTime& when, const QString& words) {
    const QDateTime utc = when.toUTC();
    return QDateTime(utc.date(), QTime(utc.time().hour(), utc.time().minute(), utc.time().second()), Qt::UTC)
               .toString(Qt::ISODate) +
           QLatin1Char(' ') + words;
}

void append(Defaults& defaults, const Clock& clock, const QString& words) {
    QStringList list = entries(defaults);
    list.append(entry(clock.now(), words));
    // Trims as many as needed at once: 201 entries lose one, 250 lose fifty.
    if (list.size() > limit)
        list.erase(list.begin(), list.begin() + (list.size() - limit));
    defaults.setValue(SceneSettings::name(SceneSettings::pollLog), list);
}

} // namespace PollLog
