/*
 * Checks the wording and arithmetic behind the reading screens without building a widget. Most
 * checks come in pairs: the slot ending in _data fills a table, and the slot with the same stem
 * runs once per row, fetching the columns by name. The inputs are plain books and sessions built
 * on the spot, or a ReadingModel whose clock the test moves by hand, so no check has to wait.
 * Polish texts are compared whole, so a changed space, dot or dash fails a row.
 */
#include "ReadingFixture.h"
#include "platform/Defaults.h"
#include "reading/ReadingModel.h"
#include "reading/ReadingTexts.h"

namespace {

// Fixed to UTC so that neither the machine's time zone nor a summer time change can shift a
// session's date.
QDateTime day(int d) {
    return QDateTime(QDate(2025, 3, d), QTime(10, 0), Qt::UTC);
}

// A book counts as finished through finishedAt alone; the page numbers stay as given, which lets a
// row combine "finished" with an early page.
ReadingBook bookOf(const QString& title, qint64 total, qint64 page, bool finished = false) {
    ReadingBook b;
    b.title = title;
    b.totalPages = total;
    b.currentPage = page;
    if (finished)
        b.finishedAt = day(1);
    return b;
}

} // namespace

// The rules of the reading screens, apart from their widgets.
class TestReadingTexts : public QObject {
    Q_OBJECT
private slots:
    void progressCaption_data() {
        QTest::addColumn<qint64>("page");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("caption");
        // A total of 0 means the page count is unknown, so both the "z N" part and the percentage
        // are left out and nothing is divided by zero.
        QTest::newRow("no count") << qint64(5) << qint64(0) << "strona 5";
        // 1 / 8 is 12.5%, and the half goes up to 13. The next row reaches the same 12.5% through
        // 40 / 320.
        QTest::newRow("1 of 8 rounds up") << qint64(1) << qint64(8) << "strona 1 z 8 · 13% książki";
        QTest::newRow("40 of 320") << qint64(40) << qint64(320) << "strona 40 z 320 · 13% książki";
        // The share is not capped at 100: 350 / 300 is 116.67%, shown as 117%.
        QTest::newRow("past the end") << qint64(350) << qint64(300) << "strona 350 z 300 · 117% książki";
        // Numbers of four and more digits are written without a thousands separator, whatever the
        // locale would do.
        QTest::newRow("no grouping") << qint64(1200) << qint64(12000) << "strona 1200 z 12000 · 10% książki";
    }
    void progressCaption() {
        QFETCH(qint64, page);
        QFETCH(qint64, total);
        QFETCH(QString, caption);
        QCOMPARE(ReadingTexts::progressCaption(page, total), caption);
    }

    void shelfStatus_data() {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("page");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QString>("status");
        // The finished mark is looked at before the pages, so page 12 of 320 does not show
        // through.
        QTest::newRow("finished whatever the pages") << qint64(320) << qint64(12) << true << "Przeczytana";
        QTest::newRow("with a count") << qint64(320) << qint64(40) << false << "Str. 40 z 320";
        QTest::newRow("without a count") << qint64(0) << qint64(1) << false << "Str. 1";
    }
    void shelfStatus() {
        QFETCH(qint64, total);
        QFETCH(qint64, page);
        QFETCH(bool, finished);
        QFETCH(QString, status);
        QCOMPARE(ReadingTexts::shelfStatus(bookOf(QStringLiteral("K"), total, page, finished)), status);
    }

    // Arrows: no wrap-around; without a selection previous is the last book
    // and next the first; another letter case selects nothing.
    void arrows_data() {
        QTest::addColumn<int>("books");
        QTest::addColumn<QVariant>("selected");
        // Both target columns hold positions in the list, counted from 0.
        QTest::addColumn<int>("previous"); // -1: disabled
        QTest::addColumn<int>("next");
        QTest::newRow("none selected") << 3 << QVariant() << 2 << 0;
        QTest::newRow("first") << 3 << QVariant("B0") << -1 << 1;
        QTest::newRow("middle") << 3 << QVariant("B1") << 0 << 2;
        QTest::newRow("last") << 3 << QVariant("B2") << 1 << -1;
        QTest::newRow("other letter case") << 3 << QVariant("b1") << 2 << 0;
        QTest::newRow("empty list") << 0 << QVariant() << -1 << -1;
    }
    void arrows() {
        QFETCH(int, books);
        QFETCH(QVariant, selected);
        QFETCH(int, previous);
        QFETCH(int, next);
        QVector<ReadingBook> list;
        // Book i is titled "Bi", so the position an arrow returns can be checked against the
        // number in the title.
        for (int i = 0; i < books; ++i)
            list << bookOf(QStringLiteral("B%1").arg(i), 0, 1);
        // An invalid QVariant stands for "no selection", which is a different input from a
        // selected title that matches no book.
        const std::optional<QString> sel =
            selected.isValid() ? std::optional(selected.toString()) : std::nullopt;
        // The last argument is the step: -1 for the previous arrow, 1 for the next. No target
        // comes back as an empty optional, and -1 can replace it because real positions start at
        // 0.
        QCOMPARE(ReadingTexts::arrowTarget(list, sel, -1).value_or(-1), previous);
        QCOMPARE(ReadingTexts::arrowTarget(list, sel, 1).value_or(-1), next);
    }

    void targetLine_data() {
        QTest::addColumn<qint64>("pages");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("streak");
        QTest::addColumn<QVariant>("line");
        // The pace is 42 pages * 3600 / 4200 s = 36 an hour.
        QTest::newRow("42 pages in 70 min, 3 days")
            << qint64(42) << 4200.0 << 3
            << QVariant("Do pobicia: 42 str. w jednej sesji · 36 str./h · seria 3 dni");
        // Polish needs "dzień" after 1 and "dni" after 3, so the noun depends on the number.
        QTest::newRow("a streak of 1")
            << qint64(42) << 4200.0 << 1
            << QVariant("Do pobicia: 42 str. w jednej sesji · 36 str./h · seria 1 dzień");
        QTest::newRow("no streak") << qint64(42) << 4200.0 << 0
                                   << QVariant("Do pobicia: 42 str. w jednej sesji · 36 str./h");
        // 5 pages in 30 s would come out as 600 an hour; so short a session gets its page count
        // but no pace.
        QTest::newRow("30 s: no pace")
            << qint64(5) << 30.0 << 0 << QVariant("Do pobicia: 5 str. w jednej sesji");
        // Without pages there is nothing to beat, and a streak of 4 days does not bring the line
        // back.
        QTest::newRow("0 pages: no line") << qint64(0) << 600.0 << 4 << QVariant();
    }
    void targetLine() {
        QFETCH(qint64, pages);
        QFETCH(double, seconds);
        QFETCH(int, streak);
        QFETCH(QVariant, line);
        // The first session covers no pages (1 to 1), so in the rows with pages the second one has
        // to win although it comes later in the list.
        const auto best =
            ReadingTexts::bestSession({readingSession(QStringLiteral("K"), day(1), 60, 1, 1),
                                       readingSession(QStringLiteral("K"), day(2), seconds, 10, 10 + pages)});
        const auto text = ReadingTexts::targetLine(best, streak);
        // Compared before the text is read, so a missing line fails here and the optional is
        // dereferenced only when it holds something.
        QCOMPARE(text.has_value(), line.isValid());
        if (text)
            QCOMPARE(*text, line.toString());
    }

    // Both sessions cover 10 pages (1 to 11 and 11 to 21). On a tie the earlier one in the list
    // stays the best, and an empty list has no best at all.
    void bestIsTheFirstWithMostPages() {
        const ReadingSession a = readingSession(QStringLiteral("K"), day(1), 60, 1, 11);
        const ReadingSession b = readingSession(QStringLiteral("K"), day(2), 60, 11, 21);
        QCOMPARE(ReadingTexts::bestSession({a, b})->id, a.id);
        QVERIFY(!ReadingTexts::bestSession({}));
    }

    void remainingLine_data() {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("line");
        // The start page itself is still to be read, so the count is total - start + 1: 300 - 1 +
        // 1 = 300 here, and 1 on the last page. Only a start beyond the total congratulates.
        QTest::newRow("1 of 300") << qint64(1) << qint64(300) << "Do końca: 300 str.";
        QTest::newRow("300 of 300") << qint64(300) << qint64(300) << "Do końca: 1 str.";
        QTest::newRow("301 of 300") << qint64(301) << qint64(300) << "To już koniec książki — gratulacje!";
    }
    void remainingLine() {
        QFETCH(qint64, start);
        QFETCH(qint64, total);
        QFETCH(QString, line);
        QCOMPARE(ReadingTexts::remainingLine(start, total), line);
    }

    // The session screen asks before leaving only after a minute.
    void questions_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<bool>("asksBack");
        QTest::addColumn<bool>("asksClose");
        // The limit is exclusive: exactly 60 s still leaves without a question, 61 s asks.
        QTest::newRow("60 s reading") << 60.0 << false << false << false;
        QTest::newRow("61 s reading") << 61.0 << false << true << true;
        // On the end page, going back asks nothing even after a minute, while closing the window
        // still does.
        QTest::newRow("61 s, end page") << 61.0 << true << false << true;
        QTest::newRow("30 s, end page") << 30.0 << true << false << false;
    }
    void questions() {
        QFETCH(double, seconds);
        QFETCH(bool, stopped);
        QFETCH(bool, asksBack);
        QFETCH(bool, asksClose);
        // The model keeps pointers to the clock and the defaults, so both are declared before it
        // and destroyed after it.
        ManualClock clock;
        QTemporaryDir dir;
        Defaults defaults(dir.filePath(QStringLiteral("d")));
        ReadingModel m(&clock, &defaults);
        m.start();
        clock.advance(seconds);
        // Stopping without an end page puts the model on the end page step, with the reading time
        // kept.
        if (stopped)
            m.stop(std::nullopt);
        QCOMPARE(ReadingTexts::confirmBack(m).has_value(), asksBack);
        QCOMPARE(ReadingTexts::confirmClose(m).has_value(), asksClose);
        if (asksBack)
            QCOMPARE(*ReadingTexts::confirmBack(m),
                     QStringLiteral("Przerwać czytanie? Ta sesja nie zostanie zapisana."));
        if (asksClose)
            QCOMPARE(*ReadingTexts::confirmClose(m),
                     QStringLiteral("Zamknąć? Ta sesja czytania nie zostanie zapisana."));
    }

    void clockAndGoal() {
        ManualClock clock;
        QTemporaryDir dir;
        Defaults defaults(dir.filePath(QStringLiteral("d")));
        ReadingModel m(&clock, &defaults);
        // With a time goal the clock counts down from the chosen minutes: 20 * 60 = 1200 s, so
        // advancing by 1200 lands exactly on zero.
        m.setMinutes(20);
        m.start();
        QCOMPARE(ReadingTexts::sessionClock(m), QStringLiteral("20:00"));
        QCOMPARE(ReadingTexts::goalLine(m), QStringLiteral("Czytaj, aż zegar dojdzie do zera"));
        clock.advance(1200);
        QCOMPARE(ReadingTexts::sessionClock(m), QStringLiteral("0:00"));
        QCOMPARE(ReadingTexts::goalLine(m),
                 QStringLiteral("Cel osiągnięty — dokończ akapit i kliknij „Skończyłem”"));
        // Reading on past the goal keeps the countdown at zero instead of going negative.
        clock.advance(300);
        QCOMPARE(ReadingTexts::sessionClock(m), QStringLiteral("0:00"));
        m.setGoal(ReadingGoal::pages);
        m.setStartPage(51);
        // A goal of 0 pages still aims at least one page ahead: 51 + 1 = 52. The brackets show the
        // number as it was set, 0.
        m.setPageGoal(0);
        // A page goal turns the same clock into one that counts up: 1200 + 300 s is 25:00.
        QCOMPARE(ReadingTexts::sessionClock(m), QStringLiteral("25:00"));
        QCOMPARE(ReadingTexts::goalLine(m), QStringLiteral("Cel: do strony 52 (0 str.)"));
        // Zero minutes is a countdown that is already over, even with 25 minutes read.
        m.setMinutes(0);
        m.setGoal(ReadingGoal::time);
        QCOMPARE(ReadingTexts::sessionClock(m), QStringLiteral("0:00"));
    }

    // New records of a session against the book's other sessions.
    void records_data() {
        QTest::addColumn<QList<double>>("earlier"); // seconds, pages, …
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("pages");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QString>("line");
        QTest::newRow("first session") << QList<double>{} << 600.0 << qint64(40) << QStringList{}
                                       << "Pierwsza sesja z tą książką — następnym razem pobij te liczby.";
        // Equal pages are no record, and 20 s longer is too little for the length record.
        QTest::newRow("tie of pages") << QList<double>{600, 20} << 620.0 << qint64(20) << QStringList{}
                                      << "Bez nowego rekordu — liczy się, że czytałeś.";
        // The longest session must win by more than 30 s: 630 against 600 fails, 631 passes.
        QTest::newRow("30 s longer") << QList<double>{600, 20} << 630.0 << qint64(10) << QStringList{}
                                     << "Bez nowego rekordu — liczy się, że czytałeś.";
        QTest::newRow("31 s longer") << QList<double>{600, 20} << 631.0 << qint64(10)
                                     << QStringList{"Najdłuższa sesja"} << "Nowy rekord: Najdłuższa sesja!";
        QTest::newRow("most pages and longest") << QList<double>{600, 20} << 1800.0 << qint64(21)
                                                << QStringList{"Najwięcej stron", "Najdłuższa sesja"}
                                                << "Nowy rekord: Najwięcej stron, Najdłuższa sesja!";
        // 2 pages in 60 s is 120 an hour against 1 an hour, yet so few pages cannot take the pace
        // record.
        QTest::newRow("2 pages never the fastest")
            << QList<double>{3600, 1} << 60.0 << qint64(2) << QStringList{"Najwięcej stron"}
            << "Nowy rekord: Najwięcej stron!";
        // The new pace is 9 an hour (3 * 3600 / 1200). The earlier session of 2 pages in 300 s
        // made 24 an hour, but it is too small to be compared with, so it does not block the
        // record.
        QTest::newRow("3 pages in 20 min against short ones")
            << QList<double>{300, 2, 400, 1} << 1200.0 << qint64(3)
            << QStringList{"Najwięcej stron", "Najdłuższa sesja", "Najszybsze tempo"}
            << "Nowy rekord: Najwięcej stron, Najdłuższa sesja, Najszybsze tempo!";
        // 16 pages in half an hour is 32 an hour against 30, a lead of 2. Pages and length both
        // stay below the earlier session.
        QTest::newRow("fastest by more than 0.5")
            << QList<double>{3600, 30} << 1800.0 << qint64(16) << QStringList{"Najszybsze tempo"}
            << "Nowy rekord: Najszybsze tempo!";
        QTest::newRow("not by 0.5") << QList<double>{3600, 30} << 3600.0 << qint64(30) << QStringList{}
                                    << "Bez nowego rekordu — liczy się, że czytałeś.";
    }
    void records() {
        QFETCH(QList<double>, earlier);
        QFETCH(double, seconds);
        QFETCH(qint64, pages);
        QFETCH(QStringList, records);
        QFETCH(QString, line);
        QVector<ReadingSession> previous;
        // Takes the flat list two values at a time, so a row must hold an even number of them. A
        // session's pages are its end minus its start, hence the end at 1 + pages.
        for (int i = 0; i < earlier.size(); i += 2)
            previous << readingSession(QStringLiteral("K"), day(1), earlier[i], 1,
                                       1 + qint64(earlier[i + 1]));
        const ReadingSession s = readingSession(QStringLiteral("K"), day(2), seconds, 100, 100 + pages);
        const QStringList found = ReadingTexts::newRecords(s, previous);
        QCOMPARE(found, records);
        // No records were found either for a first session or for an ordinary one; the second
        // argument tells the two texts apart.
        QCOMPARE(ReadingTexts::recordLine(found, previous.isEmpty()), line);
        QVERIFY(ReadingTexts::newRecords(std::nullopt, previous).isEmpty());
    }

    void paceText_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("pages");
        QTest::addColumn<QString>("text");
        QTest::newRow("30 s") << 30.0 << qint64(10) << "—";
        QTest::newRow("no pages") << 600.0 << qint64(0) << "—";
        QTest::newRow("42/h") << 3600.0 << qint64(42) << "42 str./h";
        // 1 page in two hours is 0.5 an hour, and the half goes up to 1.
        QTest::newRow("half rounds up") << 7200.0 << qint64(1) << "1 str./h";
    }
    void paceText() {
        QFETCH(double, seconds);
        QFETCH(qint64, pages);
        QFETCH(QString, text);
        QCOMPARE(ReadingTexts::paceText(readingSession(QStringLiteral("K"), day(1), seconds, 1, 1 + pages)),
                 text);
    }

    // The add-book form's page count.
    void pageCount_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("pages"); // -1: refused
        // An empty field is a valid answer meaning "count unknown" and gives 0, while a typed "0"
        // further down is refused.
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("blanks") << "   " << qint64(0);
        QTest::newRow("+12") << "+12" << qint64(12);
        QTest::newRow("007") << "007" << qint64(7);
        QTest::newRow("blanks around") << " 320 \n" << qint64(320);
        QTest::newRow("0") << "0" << qint64(-1);
        QTest::newRow("-5") << "-5" << qint64(-1);
        QTest::newRow("12.5") << "12.5" << qint64(-1);
        QTest::newRow("1 200") << "1 200" << qint64(-1);
        QTest::newRow("abc") << "abc" << qint64(-1);
        QTest::newRow("sign only") << "+" << qint64(-1);
        // One more than the largest qint64, so it has to be refused rather than wrap to a negative
        // count.
        QTest::newRow("beyond 64 bits") << "9223372036854775808" << qint64(-1);
        QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max();
        // These are digits to Unicode, but only 0 to 9 are accepted.
        QTest::newRow("arabic digits") << "١٢" << qint64(-1);
    }
    void pageCount() {
        QFETCH(QString, text);
        QFETCH(qint64, pages);
        // -1 can stand for "refused" because no accepted count is negative.
        QCOMPARE(ReadingTexts::pageCount(text).value_or(-1), pages);
    }
};

// Starts a core application without the GUI, which is enough because nothing here creates a
// widget.
QTEST_GUILESS_MAIN(TestReadingTexts)
#include "tst_reading_texts.moc"
