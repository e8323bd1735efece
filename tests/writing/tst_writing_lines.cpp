/*
 * Checks the wording and the small sums behind the writing screens: records, result tiles, nudges,
 * questions before leaving, and the clock. The functions take plain values and give back texts or
 * numbers, with an empty result where nothing is to be said. The tests therefore need no window
 * and no clock, and lean on values at a limit and just past it.
 */
#include "WritingRig.h"
#include "writing/WritingLines.h"

#include <QtTest>

using namespace WritingLines;

class TestWritingLines : public QObject {
    Q_OBJECT
private slots:
    // Pages count only 0.05 above the best, the streak only 1 s above.
    void newRecords_data() {
        // The place travels as an int and is cast back in newRecords(), so the enum needs no
        // metatype of its own.
        QTest::addColumn<int>("place");
        QTest::addColumn<qint64>("words");
        QTest::addColumn<double>("pages");
        QTest::addColumn<double>("streak");
        QTest::addColumn<QStringList>("records");
        // The earlier best: 100 words, 1.0 pages, a streak of 60 s.
        QTest::newRow("ties") << int(WritingPlace::app) << qint64(100) << 1.0 << 60.0 << QStringList();
        QTest::newRow("pages +0.05") << int(WritingPlace::app) << qint64(100) << 1.05 << 60.0
                                     << QStringList();
        QTest::newRow("pages +0.1") << int(WritingPlace::app) << qint64(100) << 1.1 << 60.0
                                    << QStringList{"Najwięcej stron"};
        QTest::newRow("streak +1 s") << int(WritingPlace::app) << qint64(100) << 1.0 << 61.0 << QStringList();
        QTest::newRow("streak +2 s") << int(WritingPlace::app) << qint64(100) << 1.0 << 62.0
                                     << QStringList{"Najdłuższy ciąg"};
        // Words have no margin: 101 against 100 is enough. The names come in a fixed order of
        // words, pages, streak.
        QTest::newRow("all") << int(WritingPlace::app) << qint64(101) << 2.0 << 90.0
                             << QStringList{"Najwięcej słów", "Najwięcej stron", "Najdłuższy ciąg"};
        // On paper 500 words and a streak of 90 s both beat the best, and still only the pages
        // count.
        QTest::newRow("paper: only pages")
            << int(WritingPlace::paper) << qint64(500) << 2.0 << 90.0 << QStringList{"Najwięcej stron"};
    }
    void newRecords() {
        QFETCH(int, place);
        QFETCH(qint64, words);
        QFETCH(double, pages);
        QFETCH(double, streak);
        QFETCH(QStringList, records);
        const auto where = WritingPlace(place);
        WritingSession best = WritingRig::record(QStringLiteral("Esej"), where, 100, 1.0, 60);
        best.words = 100; // a paper record with words still cannot make a word record
        WritingSession weaker = WritingRig::record(QStringLiteral("Esej"), where, 50, 0.5, 10);
        WritingSession now = WritingRig::record(QStringLiteral("Esej"), where, words, pages, streak);
        // Set again so that the paper row really carries its 500 words, whatever record() made of
        // them.
        now.words = words;
        // The weaker session stands first on purpose. Compared with it alone, the "ties" row would
        // beat 50 words, 0.5 pages and 10 s and give three records.
        QCOMPARE(WritingLines::newRecords(now, {weaker, best}), records);
        // With no earlier session there is nothing to beat, so even the highest numbers make no
        // record.
        QVERIFY(WritingLines::newRecords(now, {}).isEmpty());
    }

    void recordLines() {
        QCOMPARE(recordLine(true, {}), QStringLiteral("Pierwsza sesja — następnym razem pobij te liczby."));
        QCOMPARE(recordLine(false, {QStringLiteral("Najwięcej słów"), QStringLiteral("Najwięcej stron")}),
                 QStringLiteral("Nowy rekord: Najwięcej słów, Najwięcej stron!"));
        QCOMPARE(recordLine(false, {}), QStringLiteral("Bez nowego rekordu — liczy się, że płynąłeś."));
    }

    void tempoAndTiles() {
        WritingSession s = WritingRig::record(QStringLiteral("Esej"), WritingPlace::app, 32, 1.5, 75);
        // 32 words in 5 s would come to 384 a minute; so short a session gives 0 instead, as does
        // a missing one.
        s.seconds = 5;
        QCOMPARE(tempo(&s), 0);
        QCOMPARE(tempo(nullptr), 0);
        s.seconds = 60;
        QCOMPARE(tempo(&s), 32);
        s.seconds = 80; // 24 a minute
        // The last argument is a time for when there is no session. Here the session's own 80 s
        // win over 999 and show as 1:20.
        const auto app = resultTiles(&s, WritingPlace::app, PageFormat::norm, 999);
        QCOMPARE(app.size(), 2);
        QCOMPARE(app[0][0].value, QStringLiteral("1:20"));
        QCOMPARE(app[0][1].label, QStringLiteral("Strony Strona znorm."));
        QCOMPARE(app[0][1].value, QStringLiteral("1,5"));
        QCOMPARE(app[0][2].value, QStringLiteral("32"));
        QCOMPARE(app[1][0].value, QStringLiteral("24 sł./min"));
        QCOMPARE(app[1][0].symbol, QStringLiteral("speedometer"));
        QCOMPARE(app[1][1].value, QStringLiteral("1:15"));
        QCOMPARE(app[1][2].value, QStringLiteral("192"));
        // The place passed in decides the tiles, not the session's own, which is still the app.
        // Paper gets one row of two.
        const auto paper = resultTiles(&s, WritingPlace::paper, PageFormat::a5, 999);
        QCOMPARE(paper.size(), 1);
        QCOMPARE(paper[0].size(), 2);
        // Without a session the given 61 s fill the time tile, and the words and the tempo fall
        // back to 0.
        const auto gone = resultTiles(nullptr, WritingPlace::app, PageFormat::a4, 61);
        QCOMPARE(gone[0][0].value, QStringLiteral("1:01"));
        QCOMPARE(gone[0][1].value, QStringLiteral("0"));
        QCOMPARE(gone[1][0].value, QStringLiteral("0 sł./min"));
    }

    void nudges() {
        // The limits are exclusive: 8 gives no nudge and 8.5 does, just as a streak shows at 20.5
        // but not at 20.
        QVERIFY(!nudge(0.5, 8));
        QCOMPARE(nudge(0.5, 8.5)->text, QStringLiteral("Pisz dalej — cokolwiek."));
        QCOMPARE(nudge(1, 30)->text, QStringLiteral("Cel osiągnięty! Pisz dalej albo kończ."));
        QCOMPARE(nudge(1, 30)->color, 0xB9F3D0u);
        QVERIFY(!showsStreak(20));
        QVERIFY(showsStreak(20.5));
    }

    void questions() {
        // Blanks and line breaks alone are no text to lose, so there is no question.
        QVERIFY(!editorBack(QStringLiteral(" \n\t")));
        QCOMPARE(*editorBack(QStringLiteral("a")),
                 QStringLiteral("Przerwać pisanie? Tekst i ta sesja nie zostaną zapisane."));
        QCOMPARE(*editorClose(QStringLiteral("a")),
                 QStringLiteral("Zamknąć? Tekst i ta sesja nie zostaną zapisane."));
        // A minute or less on paper is dropped without a question. When the first argument is
        // true, even 600 s ask nothing.
        QVERIFY(!paperBack(false, 60));
        QCOMPARE(*paperBack(false, 60.5),
                 QStringLiteral("Przerwać pisanie? Ta sesja nie zostanie zapisana."));
        QVERIFY(!paperBack(true, 600));
        QVERIFY(!paperClose(60));
        QCOMPARE(*paperClose(61), QStringLiteral("Zamknąć? Ta sesja nie zostanie zapisana."));
        QCOMPARE(*resultBack(true, false),
                 QStringLiteral("Cofnąć? Wrócisz do pisania, a ta sesja zniknie z wyników."));
        QCOMPARE(*resultBack(false, false), QStringLiteral("Cofnąć zapis? Ta sesja zniknie z wyników."));
        // The second argument adds that the saved file stays behind.
        QCOMPARE(*resultBack(false, true),
                 QStringLiteral("Cofnąć zapis? Sesja zniknie z wyników (plik zostaje w Dokumenty/ORVO)."));
        QCOMPARE(*resultClose(true, true), QStringLiteral("Zamknąć? Niezapisany tekst przepadnie."));
        QCOMPARE(*resultClose(true, false), QStringLiteral("Zamknąć bez wyboru? Wynik zostanie zapisany."));
        // When the first argument is false, closing asks nothing, whatever the second one says.
        QVERIFY(!resultClose(false, true));
    }

    void clockAndCounts() {
        // A time goal counts down: 20 minutes are 1200 s, so 1100 are left after 100 s, and 1300 s
        // stop at 0 instead of going to -100. A page goal counts the time up.
        QCOMPARE(clockValue(WritingGoal::time, 20, 1300), 0.0);
        QCOMPARE(clockValue(WritingGoal::time, 20, 100), 1100.0);
        QCOMPARE(clockValue(WritingGoal::pages, 20, 100), 100.0);
        QCOMPARE(counts(120, 0.4, PageFormat::a5), QStringLiteral("120 słów · 0,4 str. A5"));
    }
};

QTEST_GUILESS_MAIN(TestWritingLines)
#include "tst_writing_lines.moc"
