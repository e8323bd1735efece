#pragma once

#include "kit/DoneLog.h"
#include "solo/SoloHistory.h"

#include <QVector>

// The records screen's rows: each task's record with its wins entries.
namespace SoloRecords {

struct Row {
    // The key under which the record is stored.
    QString id;
    SoloRecord record;
    // The wins entries of any activity whose task has this key, oldest first.
    QVector<DoneEntry> attempts;
};

// Rows with the newest attempt first; rows without attempts last, and equal
// times by name in code-point order. Each entry's key is made once.
QVector<Row> rows(const SoloHistory::Records& records, const QVector<DoneEntry>& entries);
// Code-point order of canonical forms: capitals before small letters, "ć" after "z".
bool nameBefore(const QString& a, const QString& b);
// The durations the chart shows: the last eight attempts, oldest first.
QVector<double> chartValues(const Row& row);
// Bar height of a duration against the chart's scale.
double barHeight(double seconds, const QVector<double>& values);
bool barIsRecord(double seconds, double best);

} // namespace SoloRecords
