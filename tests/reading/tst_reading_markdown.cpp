/*
 * Checks the Markdown that ReadingLog produces for one book or for all of them, and the files it
 * keeps in an export folder. A test opens a log through LibraryFolder, feeds it books, sessions
 * and thoughts, then compares the text from markdown() with a literal or with the file on disk.
 * open() gives a log that exports and open(false) one that does not, so tests of the text alone
 * leave files out. Days are fixed through at() or the fixture's clock wherever an expected string
 * holds a literal date. The last test also needs a running event loop, because the check reports
 * back through a signal.
 */
#include "FailingDisk.h"
#include "ReadingFixture.h"

#include "kit/VoiceNote.h"
#include "platform/Paths.h"
#include <QSignalSpy>

namespace {

// Gives a fixed moment in March 2025, in UTC. The hours used here, 10 and 18, fall on the same
// date in Warsaw, so the day passed in is the day that appears in the text.
QDateTime at(int day, int hour) {
    return QDateTime(QDate(2025, 3, day), QTime(hour, 0), Qt::UTC);
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row and reads its columns by name with QFETCH.
// Each test builds its own LibraryFolder, so no test relies on what another one left behind.
class TestReadingMarkdown : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before the first test, and runs none of them if it fails.
    void initTestCase() { TestSupport::requirePrivateHome(); }

    // Pins the whole text of one book, character for character, so any change to headings, blank
    // lines or separators shows up here.
    void example() {
        LibraryFolder f;
        auto log = f.open();
        log->addBook(QStringLiteral("Deva"), QStringLiteral("Morrowen"), 300);
        // 1980 seconds print as 33:00. Pages 12 to 45 count as 45 − 12 = 33, and 33 pages in 0.55
        // h make the 60 str./h of the table row.
        log->add(readingSession(QStringLiteral("Deva"), at(14, 18), 1980, 12, 45));
        log->setPages(QStringLiteral("Deva"), 45, std::nullopt, {});
        log->addThought(readingThought(QStringLiteral("Deva"), at(14, 18),
                                       QStringLiteral("Skupienie rośnie, gdy cel jest jasny."), 45));
        // The reading line says 45 pages, equal to the page set above, while the table row says 33
        // for the session alone. Progress is 45 / 300 = 15%.
        const QString expected =
            QStringLiteral("# Deva\n"
                           "\n"
                           "_Morrowen_\n"
                           "\n"
                           "- Status: w trakcie\n"
                           "- Postęp: strona 45 z 300 (15%)\n"
                           "- Czytanie: 1 sesja · 45 stron · 33:00\n"
                           "\n"
                           "## Myśli\n"
                           "\n"
                           "- **2025-03-14** (str. 45): Skupienie rośnie, gdy cel jest jasny.\n"
                           "\n"
                           "## Historia czytania\n"
                           "\n"
                           "| Data | Strony | Przeczytane | Czas | Tempo |\n"
                           "|---|---|---|---|---|\n"
                           "| 2025-03-14 | 12–45 | 33 | 33:00 | 60 str./h |\n");
        // The lookup ignores case, but the heading keeps the spelling the book was added with.
        QCOMPARE(log->markdown(QStringLiteral("deva")), expected);
        // The file holds the same text, UTF-8 without a byte-order mark.
        QFile file(QDir(f.books()).filePath(QStringLiteral("Deva.md")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expected.toUtf8());
        QCOMPARE(log->markdownURL(QStringLiteral("Deva")), std::optional(file.fileName()));
    }

    // Rows for the status and progress lines. A total of 0 means the page count is unknown, which
    // drops both the "z N" part and the percentage.
    void bookPieces_data() {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("page");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QString>("lines");
        QTest::newRow("no page count")
            << qint64(0) << qint64(1) << false << "- Status: w trakcie\n- Postęp: strona 1\n";
        // 320 / 300 is 106.67%, shown as 107%: progress is not capped at 100.
        QTest::newRow("past the end") << qint64(300) << qint64(320) << false
                                      << "- Status: w trakcie\n- Postęp: strona 320 z 300 (107%)\n";
        // Finishing the book moves the shown page from 1 to the last one, 8.
        QTest::newRow("finished") << qint64(8) << qint64(1) << true
                                  << "- Status: przeczytana 2025-03-15\n- Postęp: strona 8 z 8 (100%)\n";
        // 1 / 8 is 12.5%, which must come out as 13, not 12.
        QTest::newRow("half rounds up")
            << qint64(8) << qint64(1) << false << "- Status: w trakcie\n- Postęp: strona 1 z 8 (13%)\n";
    }
    void bookPieces() {
        QFETCH(qint64, total);
        QFETCH(qint64, page);
        QFETCH(bool, finished);
        QFETCH(QString, lines);
        LibraryFolder f;
        auto log = f.open(false);
        log->addBook(QStringLiteral("K"), QString(), total);
        log->setPages(QStringLiteral("K"), page, std::nullopt, {});
        // 23:30 UTC is already the next day in Warsaw.
        f.clock.setNow(QDateTime(QDate(2025, 3, 14), QTime(23, 30), Qt::UTC));
        // The clock is set before this call because the finish date is taken from it: 23:30 UTC on
        // the 14th is 00:30 on the 15th in Warsaw, hence 2025-03-15 in the row.
        if (finished)
            log->setFinished(QStringLiteral("K"), true);
        const QString md = log->markdown(QStringLiteral("K"));
        // The lines follow the title directly, so an empty author must leave neither an empty pair
        // of underscores nor an extra blank line.
        QVERIFY2(md.startsWith(QStringLiteral("# K\n\n") + lines), qPrintable(md));
    }

    // A title the log does not know still gets a full page: status and progress are left out, the
    // counts are zero, and the table keeps its header without rows.
    void titleWithoutBook() {
        LibraryFolder f;
        auto log = f.open(false);
        QCOMPARE(log->markdown(QStringLiteral("Zniknęła")),
                 QStringLiteral(
                     "# Zniknęła\n\n- Czytanie: 0 sesji · 0 stron · 0:00\n\n## Myśli\n\n_Brak myśli._\n\n"
                     "## Historia czytania\n\n| Data | Strony | Przeczytane | Czas | Tempo |\n"
                     "|---|---|---|---|---|\n"));
    }

    // The thoughts are added in the order 12, 11, 13 March and must come out newest first: 13, 12,
    // 11.
    void thoughtLines() {
        LibraryFolder f;
        auto log = f.open(false);
        log->addBook(QStringLiteral("K"), QString(), 0);
        ReadingThought voice = readingThought(QStringLiteral("K"), at(12, 10), QString());
        // Clears the text altogether, so this thought has only a voice note, unlike the next one,
        // which has neither text nor recording.
        voice.text.reset();
        voice.voiceNote = QStringLiteral("n1.m4a");
        ReadingThought empty = readingThought(QStringLiteral("K"), at(11, 10), QString());
        ReadingThought lines = readingThought(QStringLiteral("K"), at(13, 10), QStringLiteral("a\nb"), 7);
        for (const auto& t : {voice, empty, lines})
            log->addThought(t);
        const QString md = log->markdown(QStringLiteral("K"));
        const QString voicePath = Paths::join(VoiceNote::folder(), QStringLiteral("n1.m4a"));
        // A line break inside a thought is kept as it is. The link target stands in angle
        // brackets, which lets a Markdown path contain spaces. The thought without content ends
        // right after its colon, with no trailing space.
        QVERIFY2(md.contains(QStringLiteral("## Myśli\n\n- **2025-03-13** (str. 7): a\nb\n"
                                            "- **2025-03-12**: [🎙 notatka głosowa](<") +
                             voicePath + QStringLiteral(">)\n- **2025-03-11**:\n\n## Historia")),
                 qPrintable(md));
    }

    // The pace is pages per hour, rounded: 1 page in 2 h is 0.5 and shows 1, while 1 page in 10 h
    // is 0.1 and shows 0. A dash stands for a session too short or without pages, so a dash and 0
    // mean different things.
    void paceAndCounts_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("pages");
        QTest::addColumn<QString>("pace");
        QTest::newRow("30 s") << 30.0 << qint64(5) << "—";
        QTest::newRow("no pages") << 600.0 << qint64(0) << "—";
        QTest::newRow("2 h, 1 page") << 7200.0 << qint64(1) << "1 str./h";
        QTest::newRow("10 h, 1 page") << 36000.0 << qint64(1) << "0 str./h";
    }
    void paceAndCounts() {
        QFETCH(double, seconds);
        QFETCH(qint64, pages);
        QFETCH(QString, pace);
        LibraryFolder f;
        auto log = f.open(false);
        // The end page is the start plus the wanted count, since pages read are the difference of
        // the two. No book is added: a session alone is enough for a table row.
        log->add(readingSession(QStringLiteral("K"), at(14, 10), seconds, 10, 10 + pages));
        // The table closes the text and the pace is its last column, so the end of the text is the
        // cell under test.
        QVERIFY(log->markdown(QStringLiteral("K"))
                    .endsWith(QStringLiteral(" | ") + pace + QStringLiteral(" |\n")));
    }

    // Polish plural forms: 1 sesja, 2 sesje, 5 sesji. The rows for 12 and 22 show that the last
    // digit does not decide alone, as 12 takes the form of 5 and 22 the form of 2.
    void sessionNouns_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("noun");
        // Only the first pair is spelled out; it gives the list its element type and the other
        // braces follow it.
        for (auto [n, noun] :
             {std::pair{1, "sesja"}, {2, "sesje"}, {5, "sesji"}, {12, "sesji"}, {22, "sesje"}})
            QTest::newRow(noun) << n << QString::fromUtf8(noun);
    }
    void sessionNouns() {
        QFETCH(int, count);
        QFETCH(QString, noun);
        LibraryFolder f;
        auto log = f.open(false);
        // The sessions share their date and pages, and each must still be counted.
        for (int i = 0; i < count; ++i)
            log->add(readingSession(QStringLiteral("K"), at(14, 10), 60, 1, 1));
        QVERIFY(log->markdown(QStringLiteral("K"))
                    .contains(QStringLiteral("- Czytanie: %1 %2 · ").arg(count).arg(noun)));
    }

    // Slash and colon both turn into a hyphen, so two different titles can claim one file. The
    // title ".." only gains the suffix, which gives "...md".
    void sharedFileNames() {
        QCOMPARE(ReadingLog::markdownFileName(QStringLiteral("A/B")), QStringLiteral("A-B.md"));
        QCOMPARE(ReadingLog::markdownFileName(QStringLiteral("A:B")), QStringLiteral("A-B.md"));
        QCOMPARE(ReadingLog::markdownFileName(QStringLiteral("..")), QStringLiteral("...md"));
        LibraryFolder f;
        auto log = f.open();
        log->addBook(QStringLiteral("A/B"), QString(), 0);
        log->addBook(QStringLiteral("A:B"), QStringLiteral("Later"), 0);
        // Both books map to A-B.md, and the one added later holds it.
        QCOMPARE(f.markdownFiles(), QStringList{QStringLiteral("A-B.md")});
        QVERIFY(f.markdownText(QStringLiteral("A-B.md")).startsWith(QStringLiteral("# A:B\n\n_Later_")));
        // Removing one book takes the shared file; the other writes it again.
        log->removeBook(QStringLiteral("A:B"));
        QVERIFY(f.markdownText(QStringLiteral("A-B.md")).startsWith(QStringLiteral("# A/B\n")));
    }

    // In the joint text every heading sits one level deeper than in a book's own text: the title
    // becomes "##" and the thoughts "###".
    void allBooks() {
        LibraryFolder f;
        auto log = f.open(false);
        QCOMPARE(log->markdownAll(), QStringLiteral("# Twoje książki\n\n"));
        // The clock moves on a day between the two books, and Nowa, added later, is listed first.
        f.clock.setNow(at(10, 10));
        log->addBook(QStringLiteral("Stara"), QStringLiteral("Ktoś"), 10);
        log->setFinished(QStringLiteral("Stara"), true);
        f.clock.setNow(at(11, 10));
        log->addBook(QStringLiteral("Nowa"), QString(), 0);
        const QString all = log->markdownAll();
        // The list shows the author after a dash and a tick for a finished book; Nowa has neither,
        // so its entry is the bare title.
        QVERIFY2(all.startsWith(
                     QStringLiteral("# Twoje książki\n\n- Nowa\n- Stara — Ktoś ✓\n\n---\n\n## Nowa\n\n")),
                 qPrintable(all));
        QVERIFY(all.contains(QStringLiteral("\n### Myśli\n")));
        QVERIFY(all.contains(QStringLiteral("\n---\n\n## Stara\n\n_Ktoś_")));
        // The leading line break matters: "## Myśli" on its own would also match inside "###
        // Myśli".
        QVERIFY(!all.contains(QStringLiteral("\n## Myśli")));
    }

    // After every write each book's file holds its current text, even one the
    // user changed or removed in between.
    void everyFileStaysCurrent() {
        LibraryFolder f;
        auto log = f.open();
        log->addBook(QStringLiteral("A"), QString(), 0);
        log->addBook(QStringLiteral("B"), QString(), 0);
        QFile::remove(QDir(f.books()).filePath(QStringLiteral("A.md")));
        {
            // The inner block closes the file, so the edited text is on disk before the log writes
            // again.
            QFile b(QDir(f.books()).filePath(QStringLiteral("B.md")));
            QVERIFY(b.open(QIODevice::WriteOnly | QIODevice::Truncate));
            b.write("edited by hand, longer than before and than after, by a good margin........");
        }
        // Only B gets a session, yet the deleted file of A must come back too.
        log->add(readingSession(QStringLiteral("B"), at(14, 10), 60, 1, 3));
        QCOMPARE(f.markdownText(QStringLiteral("A.md")), log->markdown(QStringLiteral("A")));
        QCOMPARE(f.markdownText(QStringLiteral("B.md")), log->markdown(QStringLiteral("B")));
        // Without an export folder nothing is named or written.
        LibraryFolder g;
        auto quiet = g.open(false);
        QVERIFY(!quiet->markdownURL(QStringLiteral("A")));
    }

    // What the check found on its thread spares the next change the reading,
    // yet a file edited by hand afterwards is rewritten, and a change made
    // while the check ran drops its findings, even one whose write failed.
    void backgroundCheck() {
        LibraryFolder f;
        // Each open() here makes a short-lived log on the same folder, so the one opened below
        // starts with both files already on disk.
        f.open()->addBook(QStringLiteral("A"), QString(), 0);
        f.open()->addBook(QStringLiteral("B"), QString(), 0);
        const QString a = QStringLiteral("A.md"), b = QStringLiteral("B.md");

        auto log = f.open();
        // The spy is connected before the check starts, so the signal cannot be missed.
        QSignalSpy checked(log.get(), &ReadingLog::exportsChecked);
        log->checkExportsInBackground();
        QVERIFY(log->checkingExports());
        // Waiting runs the event loop, through which the check's answer arrives, for at most ten
        // seconds.
        QVERIFY(checked.wait(10000));
        QVERIFY(!log->checkingExports());
        {
            QFile edited(QDir(f.books()).filePath(a));
            QVERIFY(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
            edited.write("edited by hand");
        }
        // The change concerns B only. A was found current by the check but edited since, so
        // relying on that finding alone would leave the edited text in place.
        log->setAuthor(QStringLiteral("B"), QStringLiteral("Ktoś"));
        QCOMPARE(f.markdownText(a), log->markdown(QStringLiteral("A")));
        QCOMPARE(f.markdownText(b), log->markdown(QStringLiteral("B")));

        auto again = f.open();
        QSignalSpy checkedAgain(again.get(), &ReadingLog::exportsChecked);
        {
            // Writes fail until failing is cleared. The new author of B therefore stays in memory
            // while the file keeps the old one, which is just the state the running check may find
            // in order.
            FailingDisk disk;
            again->checkExportsInBackground();
            // Before the check's answer can arrive: the event loop has not run.
            again->setAuthor(QStringLiteral("B"), QStringLiteral("Ktoś inny"));
            QVERIFY(again->lastWriteError());
            QVERIFY(checkedAgain.wait(10000));
            disk.failing = false;
            // Changing A must also write B. Had the check's findings been kept, B's file could
            // pass for current and keep the old author.
            again->setAuthor(QStringLiteral("A"), QStringLiteral("Autorka"));
        }
        QVERIFY(f.markdownText(b).contains(QStringLiteral("Ktoś inny")));
        QCOMPARE(f.markdownText(b), again->markdown(QStringLiteral("B")));
        QCOMPARE(f.markdownText(a), again->markdown(QStringLiteral("A")));
    }
};

QTEST_GUILESS_MAIN(TestReadingMarkdown)
#include "tst_reading_markdown.moc"
