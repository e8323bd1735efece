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
// User-perceived characters (extended grapheme clusters): "é" written with a
// combining accent, an emoji or CR LF count once.
qint64 graphemeCount(const QString& text);
// Replaces the clipboard's contents by one plain text.
void copyToPasteboard(const QString& text);

namespace TextSplit {
// A code unit that is a user-perceived character of its own whatever stands
// around it (CR aside, which pairs with LF): the text up to U+02FF and the
// general punctuation but for the two joiners. Counting such text needs no
// boundary finder.
inline bool standsAlone(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x0300 || (u >= 0x2000 && u <= 0x206F && u != 0x200C && u != 0x200D);
}
// Pieces of text between white-space characters (user-perceived characters
// whose first code point is white space), empty pieces dropped.
QStringList words(const QString& text);
} // namespace TextSplit
