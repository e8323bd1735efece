/*
 * Splits text into words, derives comparable task keys from them, and formats durations, signed
 * differences and Polish counts. The word splitter is the base for both the key and the word
 * count, so they agree on what separates words; deltaText likewise builds on clockText.
 */
#include "kit/TextTime.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <limits>

namespace TextSplit {

// Walks grapheme by grapheme: start is the current one, pieceStart the beginning of the open
// piece. White space closes the piece and moves pieceStart past it, so in "a  b" the second blank
// finds start equal to pieceStart and adds nothing.
QStringList words(const QString& text) {
    QStringList out;
    if (text.isEmpty())
        return out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    qsizetype pieceStart = 0;
    while (start < text.size()) {
        qsizetype end = finder.toNextBoundary();
        if (end < 0)
            end = text.size();
        // A character outside the BMP takes two code units, which must be joined before its class
        // can be tested.
        const char32_t first = text.at(start).isHighSurrogate() && start + 1 < text.size()
                                   ? QChar::surrogateToUcs4(text.at(start), text.at(start + 1))
                                   : text.at(start).unicode();
        if (QChar::isSpace(first)) {
            if (start > pieceStart)
                out << text.mid(pieceStart, start - pieceStart);
            pieceStart = end;
        }
        start = end;
    }
    // The last piece has no white space after it to close it.
    if (text.size() > pieceStart)
        out << text.mid(pieceStart);
    return out;
}

} // namespace TextSplit

QString EffortKey::key(const QString& name) {
    // QString::toLower applies the full, context-free Unicode mapping.
    const QString lowered = name.toLower();
    // Composing comes last because lower-casing can itself yield a base letter plus a combining
    // mark. "  Foo   BAR " becomes "foo bar".
    return TextSplit::words(lowered).join(QLatin1Char(' ')).normalized(QString::NormalizationForm_C);
}

bool EffortKey::same(const QString& a, const QString& b) {
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

QString clockText(double seconds) {
    if (!std::isfinite(seconds))
        seconds = 0;
    // Clamp well inside qint64 so that rounding and arithmetic stay defined.
    constexpr double limit = 9.0e18;
    // Rounding before the split carries over properly: 59.5 becomes 60 and shows as "1:00", not
    // "0:60".
    const double rounded = std::round(std::clamp(seconds, -limit, limit));
    qint64 s = static_cast<qint64>(rounded);
    if (s < 0)
        s = 0;
    // Formatted by hand: lists of thousands of sessions call this per row.
    const auto twoDigits = [](QString& out, qint64 n) {
        out += QLatin1Char(char('0' + n / 10));
        out += QLatin1Char(char('0' + n % 10));
    };
    // The leading number is unpadded minutes or hours: 65 gives "1:05", 3725 gives "1:02:05".
    QString text = QString::number(s < 3600 ? s / 60 : s / 3600);
    text += QLatin1Char(':');
    if (s >= 3600) {
        twoDigits(text, (s / 60) % 60);
        text += QLatin1Char(':');
    }
    twoDigits(text, s % 60);
    return text;
}

QString deltaText(double seconds) {
    const bool negative = seconds < 0;
    // The sign is dropped first, since clockText shows negatives as zero: -65 gives U+2212 and
    // "1:05".
    return (negative ? QString(QChar(0x2212)) : QStringLiteral("+")) + clockText(std::fabs(seconds));
}

QString plural(qint64 n, const QString& one, const QString& few, const QString& many) {
    if (n == 1)
        return one;
    const qint64 m10 = n % 10;
    const qint64 m100 = n % 100;
    // The teens are excepted: 22 takes few, but 12 and 112 take many. So does 21, as one is for
    // exactly 1.
    if (m10 >= 2 && m10 <= 4 && !(m100 >= 12 && m100 <= 14))
        return few;
    return many;
}

int wordCount(const QString& text) {
    return static_cast<int>(TextSplit::words(text).size());
}

void copyToPasteboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->clear();
    clipboard->setText(text);
}
