/*
 * Joins the stored records with the log of finished tasks into sorted rows, and scales a row's
 * recent durations for its bar chart. rows() groups entries by task key and sorts each group
 * oldest first; chartValues() relies on that order to take the latest ones, and its result sets
 * the scale in barHeight().
 */
#include "solo/SoloRecords.h"

#include "kit/TextTime.h"

#include <QHash>
#include <algorithm>

namespace SoloRecords {

// Comparing UCS-4 rather than UTF-16 keeps characters outside the basic plane in code-point order,
// and normalizing first makes composed and decomposed accents equal.
bool nameBefore(const QString& a, const QString& b) {
    const QList<uint> x = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> y = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

QVector<Row> rows(const SoloHistory::Records& records, const QVector<DoneEntry>& entries) {
    // One key per entry per drawing, then one lookup per record.
    QHash<QString, QVector<qsizetype>> byKey;
    // Seeding a slot for each record lets the loop drop entries whose task has no record.
    if (!records.isEmpty()) {
        byKey.reserve(records.size());
        for (auto it = records.constBegin(); it != records.constEnd(); ++it)
            byKey.insert(it.key(), {});
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const auto found = byKey.find(EffortKey::key(entries.at(i).task));
            if (found != byKey.end())
                found->append(i);
        }
    }
    QVector<Row> out;
    out.reserve(records.size());
    for (auto it = records.constBegin(); it != records.constEnd(); ++it) {
        Row row{it.key(), *it, {}};
        const QVector<qsizetype>& positions = byKey[it.key()];
        row.attempts.reserve(positions.size());
        for (qsizetype i : positions)
            row.attempts.append(entries.at(i));
        std::stable_sort(row.attempts.begin(), row.attempts.end(),
                         [](const DoneEntry& a, const DoneEntry& b) { return a.finished < b.finished; });
        out.append(std::move(row));
    }
    // Attempts are sorted by now, so the last is the newest; the minimum value sends rows without
    // attempts to the end.
    const auto newest = [](const Row& r) {
        return r.attempts.isEmpty() ? std::numeric_limits<qint64>::min()
                                    : r.attempts.last().finished.toMSecsSinceEpoch();
    };
    std::stable_sort(out.begin(), out.end(), [&](const Row& a, const Row& b) {
        const qint64 ta = newest(a), tb = newest(b);
        if (ta != tb)
            return ta > tb;
        return nameBefore(a.record.name, b.record.name);
    });
    return out;
}

QVector<double> chartValues(const Row& row) {
    QVector<double> values;
    // With 11 attempts the chart starts at index 3.
    const qsizetype from = std::max<qsizetype>(0, row.attempts.size() - 8);
    for (qsizetype i = from; i < row.attempts.size(); ++i)
        values.append(row.attempts.at(i).worked);
    return values;
}

// Against a longest value of 600 s, 300 s gives 15 and 40 s gives 2, raised to 4 so the bar stays
// visible.
double barHeight(double seconds, const QVector<double>& values) {
    const double m = values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
    const double scale = !values.isEmpty() && m > 1 ? m : 1;
    return std::max(seconds * 30 / scale, 4.0);
}

// Half a second of tolerance avoids exact comparison of doubles.
bool barIsRecord(double seconds, double best) {
    return std::abs(seconds - best) < 0.5;
}

} // namespace SoloRecords
