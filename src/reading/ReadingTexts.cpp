/*
 * Turns sessions, books and the state of the model into the Polish lines and small decisions of
 * the reading screens. The functions keep no state and touch no widget: values come in as
 * arguments and a text, an index or an empty optional goes out. An empty optional means there is
 * nothing to show, ask or accept, and the caller has to handle it. Fractional paces and
 * percentages pass through rounded before they are printed.
 */
#include "reading/ReadingTexts.h"

#include "kit/Palette.h"
#include "kit/TextTime.h"
#include "reading/ReadingModel.h"

#include <cmath>
#include <limits>

namespace ReadingColors {
QColor book() {
    return Color::hex(0xFFB86B);
}
QColor danger() {
    return Color::hex(0xE5484D);
}
} // namespace ReadingColors

namespace ReadingTexts {

// Infinity and NaN, such as from a division by zero, become 0 instead of reaching the integer
// cast.
qint64 rounded(double value) {
    if (!std::isfinite(value))
        return 0;
    // Lies just below the largest 64-bit integer, about 9.22e18, because casting a double outside
    // that range is undefined.
    constexpr double limit = 9.0e18;
    return qint64(std::round(std::clamp(value, -limit, limit)));
}

QString paceText(const ReadingSession& session) {
    const double pace = session.perHour();
    if (session.seconds > 30 && pace > 0)
        return QString::number(rounded(pace)) + QStringLiteral(" str./h");
    return QStringLiteral("—");
}

QString dayWord(qint64 days) {
    return days == 1 ? QStringLiteral("dzień") : QStringLiteral("dni");
}

QString progressCaption(qint64 page, qint64 total) {
    if (total < 1)
        return QStringLiteral("strona ") + QString::number(page);
    // Computed in double, so the product cannot overflow as an integer would: 40 of 320 gives 12.5
    // and prints 13. A page beyond the total gives more than 100.
    const qint64 percent = rounded(double(page) * 100 / double(total));
    return QStringLiteral("strona %1 z %2 · %3% książki").arg(page).arg(total).arg(percent);
}

QString shelfStatus(const ReadingBook& book) {
    if (book.finished())
        return QStringLiteral("Przeczytana");
    if (book.totalPages >= 1)
        return QStringLiteral("Str. %1 z %2").arg(book.currentPage).arg(book.totalPages);
    return QStringLiteral("Str. ") + QString::number(book.currentPage);
}

std::optional<int> arrowTarget(const QVector<ReadingBook>& books, const std::optional<QString>& selected,
                               int offset) {
    const int n = int(books.size());
    // The answer when nothing is selected or the title is not found: backwards leads to the last
    // book, forwards to the first. An empty list gives -1 or 0, and the range check below turns
    // both into none.
    int target = offset <= 0 ? n - 1 : 0;
    if (selected)
        for (int i = 0; i < n; ++i)
            if (books[i].title == *selected) {
                target = i + offset;
                break;
            }
    if (target < 0 || target >= n)
        return std::nullopt;
    return target;
}

std::optional<ReadingSession> bestSession(const QVector<ReadingSession>& previous) {
    std::optional<ReadingSession> best;
    for (const ReadingSession& s : previous)
        if (!best || s.pages() > best->pages())
            best = s;
    return best;
}

// Adds the pace and the streak only when they are there. With 24 pages, 30 pages an hour and a
// streak of 3 it reads "Do pobicia: 24 str. w jednej sesji · 30 str./h · seria 3 dni".
std::optional<QString> targetLine(const std::optional<ReadingSession>& best, int streak) {
    if (!best || best->pages() < 1)
        return std::nullopt;
    QString line = QStringLiteral("Do pobicia: %1 str. w jednej sesji").arg(best->pages());
    if (best->perHour() > 0)
        line += QStringLiteral(" · %1 str./h").arg(rounded(best->perHour()));
    if (streak >= 1)
        line += QStringLiteral(" · seria %1 %2").arg(streak).arg(dayWord(streak));
    return line;
}

QString remainingLine(qint64 startPage, qint64 totalPages) {
    // The start page itself is still unread: from 41 of 320 there are 320 - 40 = 280 left, from
    // 320 there is 1, and from 321 none, which brings the closing text.
    const qint64 remaining = totalPages - std::max<qint64>(0, startPage - 1);
    if (remaining >= 1)
        return QStringLiteral("Do końca: %1 str.").arg(remaining);
    return QStringLiteral("To już koniec książki — gratulacje!");
}

// Counts up for a page goal and down for a time goal: 20 minutes with 300 seconds elapsed leaves
// 900 seconds. The lower bound holds the clock at zero once the time is over.
QString sessionClock(const ReadingModel& m) {
    if (m.goal() == ReadingGoal::pages)
        return clockText(m.elapsed());
    return clockText(std::max(0.0, double(m.minutes()) * 60 - m.elapsed()));
}

QString goalLine(const ReadingModel& m) {
    if (m.goal() == ReadingGoal::pages)
        return QStringLiteral("Cel: do strony %1 (%2 str.)").arg(m.targetPage()).arg(m.pageGoal());
    if (m.progress() < 1)
        return QStringLiteral("Czytaj, aż zegar dojdzie do zera");
    return QStringLiteral("Cel osiągnięty — dokończ akapit i kliknij „Skończyłem”");
}

namespace {
bool longSession(const ReadingModel& m) {
    return m.elapsed() > 60;
}
} // namespace

// Asks only in the reading phase, unlike confirmClose, which looks at the elapsed time alone and
// so asks in any phase.
std::optional<QString> confirmBack(const ReadingModel& m) {
    if (m.phase() == ReadingModel::Phase::reading && longSession(m))
        return QStringLiteral("Przerwać czytanie? Ta sesja nie zostanie zapisana.");
    return std::nullopt;
}

std::optional<QString> confirmClose(const ReadingModel& m) {
    if (longSession(m))
        return QStringLiteral("Zamknąć? Ta sesja czytania nie zostanie zapisana.");
    return std::nullopt;
}

QString endLine(const ReadingModel& m) {
    return QStringLiteral("%1 str. w %2").arg(m.pagesRead()).arg(clockText(m.elapsed()));
}

QStringList newRecords(const std::optional<ReadingSession>& session,
                       const QVector<ReadingSession>& previous) {
    // With no earlier sessions there is nothing to beat, so the list stays empty; recordLine has
    // its own text for a first session.
    if (!session || previous.isEmpty())
        return {};
    QStringList records;
    qint64 mostPages = 0;
    double longest = 0;
    std::optional<double> fastest;
    for (const ReadingSession& p : previous) {
        mostPages = std::max(mostPages, p.pages());
        longest = std::max(longest, p.seconds);
        // Sessions of fewer than 3 pages do not count for the pace, the same limit the new session
        // has to meet below.
        if (p.pages() >= 3)
            fastest = std::max(fastest.value_or(0), p.perHour());
    }
    if (session->pages() > mostPages)
        records << QStringLiteral("Najwięcej stron");
    // Needs a lead of more than 30 seconds: after a longest session of 1800 seconds, 1830 is no
    // record but 1831 is.
    if (session->seconds > longest + 30)
        records << QStringLiteral("Najdłuższa sesja");
    if (session->pages() > 2) {
        const double pace = session->perHour();
        // Needs more than half a page an hour of lead, so 30.4 does not beat 30 but 30.6 does.
        // Without an earlier session that counts, the pace is measured against 0.
        if (pace > fastest.value_or(0) + 0.5)
            records << QStringLiteral("Najszybsze tempo");
    }
    return records;
}

QString recordLine(const QStringList& records, bool firstSession) {
    // Checked first, so a first session gets its own text whatever the list holds.
    if (firstSession)
        return QStringLiteral("Pierwsza sesja z tą książką — następnym razem pobij te liczby.");
    if (!records.isEmpty())
        return QStringLiteral("Nowy rekord: ") + records.join(QStringLiteral(", ")) + QLatin1Char('!');
    return QStringLiteral("Bez nowego rekordu — liczy się, że czytałeś.");
}

std::optional<qint64> pageCount(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    int i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) {
        negative = t[0] == QLatin1Char('-');
        i = 1;
    }
    if (i >= t.size())
        return std::nullopt;
    qint64 n = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // Accepts ASCII digits only; a space, a separator or a digit of another script inside the
        // text rejects it.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        // Outside the 64-bit range the text is no number.
        if (n > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        // Cannot overflow after the check above. With n at 922337203685477580 a digit 7 still fits
        // and gives the largest value, while an 8 is turned away.
        n = n * 10 + digit;
    }
    // The sign is judged after the digits, so "-5", "0" and "-0" all end here, while "+320" gives
    // 320.
    if (negative || n < 1)
        return std::nullopt;
    return n;
}

} // namespace ReadingTexts
