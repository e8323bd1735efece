/*
 * Turns session values, model numbers and the log's records into the Polish labels, questions and
 * result tiles of the writing screens. The functions keep no state and change nothing, so a screen
 * can call them again at each refresh. An empty optional means there is nothing to show or to ask.
 * For records, the log first picks the earlier sessions of one title and place, and the functions
 * here compare against that list.
 */
#include "writing/WritingLines.h"

#include "kit/TextTime.h"
#include "writing/WritingText.h"

#include <algorithm>
#include <cmath>

namespace WritingLines {

QString minuteChip(int minutes) {
    return QString::number(minutes) + QStringLiteral(" min");
}

QString pageChip(int pages) {
    return pages == 1 ? QStringLiteral("1 strona") : QString::number(pages) + QStringLiteral(" strony");
}

// Strict comparisons keep the first of equal records: with (300 words, 1.2 pages), (300, 1.5) and
// (300, 1.5) in stored order the second one wins. Paper sessions built by the model carry 0 words,
// so there the pages alone decide. No earlier session gives an empty result.
std::optional<WritingSession> bestToBeat(const WritingLog& log, const QString& title, WritingPlace place) {
    std::optional<WritingSession> best;
    for (const WritingSession& s : log.previous(title, place))
        if (!best || s.words > best->words || (s.words == best->words && s.pages > best->pages))
            best = s;
    return best;
}

QString toBeatLine(const WritingSession& best) {
    QString line = QStringLiteral("Do pobicia: ");
    // A paper record holds 0 words, which would read as a poor result, so the word count is left
    // out.
    if (best.place == WritingPlace::app)
        line += QString::number(best.words) + QStringLiteral(" słów · ");
    line += pagesText(best.pages) + QStringLiteral(" str. ") + PageFormats::label(best.format);
    if (best.streak > 0)
        line += QStringLiteral(" · ciąg ") + clockText(best.streak);
    return line;
}

QString counts(qint64 words, double pages, PageFormat format) {
    return QString::number(words) + QStringLiteral(" słów · ") + pagesText(pages) + QStringLiteral(" str. ") +
           PageFormats::label(format);
}

// A 20 minute goal with 1190 s gone gives 10, and with 1250 s gone gives 0. A page goal has no end
// time, so its clock counts up.
double clockValue(WritingGoal goal, int minutes, double elapsed) {
    if (goal == WritingGoal::time)
        return std::max(0.0, minutes * 60.0 - elapsed);
    return elapsed;
}

// The goal is tested first, so a writer who has reached it is not nudged when pausing. Progress of
// exactly 1 counts as reached, while exactly 8 s of idling does not nudge yet. That limit equals
// WritingModel::pauseLimit, so the nudge comes as the streak ends; change both together.
std::optional<Banner> nudge(double progress, double idle) {
    if (progress >= 1)
        return Banner{QStringLiteral("Cel osiągnięty! Pisz dalej albo kończ."),
                      QStringLiteral("checkmark.seal.fill"), 0xB9F3D0};
    if (idle > 8)
        return Banner{QStringLiteral("Pisz dalej — cokolwiek."), QStringLiteral("pencil.line"), 0xFFE3B0};
    return std::nullopt;
}

namespace {

// Anything besides blanks and line breaks.
bool hasVisible(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); });
}

} // namespace

// An empty result lets the screen leave without a question, also when the text is just spaces and
// line breaks.
std::optional<QString> editorBack(const QString& text) {
    if (!hasVisible(text))
        return std::nullopt;
    return QStringLiteral("Przerwać pisanie? Tekst i ta sesja nie zostaną zapisane.");
}

std::optional<QString> editorClose(const QString& text) {
    if (!hasVisible(text))
        return std::nullopt;
    return QStringLiteral("Zamknąć? Tekst i ta sesja nie zostaną zapisane.");
}

std::optional<QString> paperBack(bool counting, double elapsed) {
    if (counting || elapsed <= 60)
        return std::nullopt;
    return QStringLiteral("Przerwać pisanie? Ta sesja nie zostanie zapisana.");
}

std::optional<QString> paperClose(double elapsed) {
    if (elapsed <= 60)
        return std::nullopt;
    return QStringLiteral("Zamknąć? Ta sesja nie zostanie zapisana.");
}

// Each measure has its own margin, and one session can set several records at once. Words and
// streak are compared in the app alone, as paper sessions have no counts for them.
QStringList newRecords(const WritingSession& session, const QVector<WritingSession>& previous) {
    // Without earlier sessions nothing is a record; this also keeps the minus infinity below from
    // making everything one.
    if (previous.isEmpty())
        return {};
    // Takes the field as a function and compares as double, so whole word counts and fractional
    // pages share one loop.
    const auto most = [&](auto field) {
        double m = -INFINITY;
        for (const WritingSession& p : previous)
            m = std::max(m, double(field(p)));
        return m;
    };
    QStringList out;
    const bool app = session.place == WritingPlace::app;
    if (app && double(session.words) > most([](const WritingSession& s) { return s.words; }))
        out << QStringLiteral("Najwięcej słów");
    // More than 0.05 page must be gained: against a best of 1.40, 1.44 is no record and 1.46 is.
    if (session.pages > most([](const WritingSession& s) { return s.pages; }) + 0.05)
        out << QStringLiteral("Najwięcej stron");
    // The streak needs more than a full second extra: against 30 s, 31 s is no record and 31.5 s
    // is.
    if (app && session.streak > most([](const WritingSession& s) { return s.streak; }) + 1)
        out << QStringLiteral("Najdłuższy ciąg");
    return out;
}

QString recordLine(bool first, const QStringList& records) {
    if (first)
        return QStringLiteral("Pierwsza sesja — następnym razem pobij te liczby.");
    if (!records.isEmpty())
        return QStringLiteral("Nowy rekord: ") + records.join(QStringLiteral(", ")) + QLatin1Char('!');
    return QStringLiteral("Bez nowego rekordu — liczy się, że płynąłeś.");
}

// 150 words in 120 s give 75. The guard covers a missing session and also keeps the division away
// from zero, where a few words would show a huge tempo.
qint64 tempo(const WritingSession* session) {
    if (!session || session->seconds <= 5)
        return 0;
    return qint64(std::round(double(session->words) / (session->seconds / 60)));
}

QVector<QVector<Tile>> resultTiles(const WritingSession* s, WritingPlace place, PageFormat format,
                                   double elapsed) {
    QVector<Tile> first{
        {QStringLiteral("Czas"), clockText(s ? s->seconds : elapsed), QStringLiteral("clock.fill")},
        {QStringLiteral("Strony ") + PageFormats::label(format),
         s ? pagesText(s->pages) : QStringLiteral("0"), QStringLiteral("doc.text.fill")}};
    // Paper sessions are timed and their pages entered by hand, so the second row would hold
    // nothing but zeros.
    if (place != WritingPlace::app)
        return {first};
    first.push_back(
        {QStringLiteral("Słowa"), QString::number(s ? s->words : 0), QStringLiteral("text.word.spacing")});
    const QVector<Tile> second{
        {QStringLiteral("Tempo"), QString::number(tempo(s)) + QStringLiteral(" sł./min"),
         QStringLiteral("speedometer")},
        {QStringLiteral("Najdłuższy ciąg"), clockText(s ? s->streak : 0), QStringLiteral("flame.fill")},
        {QStringLiteral("Znaki"), QString::number(s ? s->chars : 0),
         QStringLiteral("character.cursor.ibeam")}};
    return {first, second};
}

// Going back always asks; the arguments just choose the wording. Unsaved text is tested first,
// because then the way back leads to writing again. After a save the result screen has emptied the
// text, so the last question is reached, which tells that the file stays.
std::optional<QString> resultBack(bool hasText, bool saved) {
    if (hasText)
        return QStringLiteral("Cofnąć? Wrócisz do pisania, a ta sesja zniknie z wyników.");
    if (!saved)
        return QStringLiteral("Cofnąć zapis? Ta sesja zniknie z wyników.");
    return QStringLiteral("Cofnąć zapis? Sesja zniknie z wyników (plik zostaje w Dokumenty/ORVO).");
}

// Once a choice is made there is nothing left to lose, so closing needs no question.
std::optional<QString> resultClose(bool open, bool textMode) {
    if (!open)
        return std::nullopt;
    return textMode ? QStringLiteral("Zamknąć? Niezapisany tekst przepadnie.")
                    : QStringLiteral("Zamknąć bez wyboru? Wynik zostanie zapisany.");
}

} // namespace WritingLines
