#pragma once

#include "kit/DoneLog.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUuid>
#include <QVector>

// A long wins log like a user's after years: an entry an hour, 300 task
// names, a note on every third; with readings, every fifth one comes from one.
inline QVector<DoneEntry> manyWins(int count, bool withReadings) {
    QVector<DoneEntry> many;
    many.reserve(count);
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0), QTimeZone::utc());
    for (int i = 0; i < count; ++i) {
        DoneEntry e;
        e.task = QStringLiteral("Zadanie numer %1").arg(i % 300);
        e.finished = start.addSecs(qint64(i) * 3700);
        e.worked = 1500 + i % 97;
        e.planned = 1800;
        if (i % 3 == 0)
            e.note = QStringLiteral("Notatka do zadania %1").arg(i);
        if (withReadings && i % 5 == 0)
            e.readingId = QUuid::createUuid();
        many << e;
    }
    return many;
}
