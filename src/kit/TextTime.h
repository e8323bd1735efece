#pragma once

#include <QString>
#include <QStringList>

// The identity of a task name. The focus timer's attempt store derives from
// this, so `EffortStore::key` is this very function.
struct EffortKey {
    // Lower-cased per code point, split at white space with empty pieces
    // dropped, joined with single blanks; in canonical (NFC) form so that keys
    // compare and hash as canonically equivalent texts.
    static QString key(const QString& name);
    // Compares two keys under canonical equivalence.
    static bool same(const QString& a, const QString& b);
};

// "%d:%02d" below an hour, "%d:%02d:%02d" from an hour on, after rounding
// halves away from zero; negative and non-finite durations show as zero.
QString clockText(double seconds);
// U+2212 or "+" followed by clockText of the absolute value.
QString deltaText(double seconds);
// The Polish noun form for a count: one, few or many.
QString plural(qint64 n, const QString& one, const QString& few, const QString& many);
// The number of white-space separated words.
int wordCount(const QString& text);
// Replaces the clipboard's contents by one plain text.
void copyToPasteboard(const QString& text);

namespace TextSplit {
// Pieces of text between white-space characters (user-perceived characters
// whose first code point is white space), empty pieces dropped.
QStringList words(const QString& text);
} // namespace TextSplit
