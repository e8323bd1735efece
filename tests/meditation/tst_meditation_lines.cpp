/*
 * Checks the Polish texts of the meditation screens, which MeditationLines builds from plain
 * values without a model or a widget. The tables cover plural forms, the planned time, the
 * questions asked before a session is dropped, the breathing block's two lines and the note made
 * from a finished session. Since the results are compared as whole strings, a changed space,
 * separator or quotation mark fails a test.
 */
#include "meditation/MeditationLines.h"

#include <QtTest>

using Phase = MeditationModel::Phase;

class TestMeditationLines : public QObject {
    Q_OBJECT
private slots:
    void summary_data() {
        QTest::addColumn<int>("streak");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("sessions");
        QTest::addColumn<QString>("text");
        // 3 sessions take "medytacje" and 5 take "medytacji", while days know only "dzień" for 1
        // and "dni" for the rest. Zero is spelled out as well and leaves no part of the line out.
        QTest::newRow("1 25 3") << 1 << 25 << 3 << "Seria: 1 dzień · łącznie 25 min · 3 medytacje";
        QTest::newRow("0 10 1") << 0 << 10 << 1 << "Seria: 0 dni · łącznie 10 min · 1 medytacja";
        QTest::newRow("5 sessions") << 2 << 1000 << 5 << "Seria: 2 dni · łącznie 1000 min · 5 medytacji";
        // 12 ends in 2 and still takes the form used for 5, because 12 to 14 are exceptions; 22
        // goes back to the form used for 2.
        QTest::newRow("12 sessions") << 22 << 0 << 12 << "Seria: 22 dni · łącznie 0 min · 12 medytacji";
        QTest::newRow("22 sessions") << 5 << 7 << 22 << "Seria: 5 dni · łącznie 7 min · 22 medytacje";
    }
    void summary() {
        QFETCH(int, streak);
        QFETCH(int, minutes);
        QFETCH(int, sessions);
        QFETCH(QString, text);
        QCOMPARE(MeditationLines::summary(streak, minutes, sessions), text);
    }

    void plurals_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("words");
        // Words have three forms: one for 1, one for numbers ending in 2 to 4, and one for the
        // others, 0 and 12 to 14 among them. The rows sit on both sides of each change, such as 4
        // and 5, or 14 and 22.
        QTest::newRow("0") << 0 << "0 dni"
                           << "0 słów";
        QTest::newRow("1") << 1 << "1 dzień"
                           << "1 słowo";
        QTest::newRow("2") << 2 << "2 dni"
                           << "2 słowa";
        QTest::newRow("4") << 4 << "4 dni"
                           << "4 słowa";
        QTest::newRow("5") << 5 << "5 dni"
                           << "5 słów";
        QTest::newRow("12") << 12 << "12 dni"
                            << "12 słów";
        QTest::newRow("14") << 14 << "14 dni"
                            << "14 słów";
        QTest::newRow("22") << 22 << "22 dni"
                            << "22 słowa";
        QTest::newRow("25") << 25 << "25 dni"
                            << "25 słów";
    }
    void plurals() {
        QFETCH(int, n);
        QFETCH(QString, days);
        QFETCH(QString, words);
        QCOMPARE(MeditationLines::streak(n), days);
        QCOMPARE(MeditationLines::words(n), words);
    }

    void plan_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        // A plan is at least one minute, so zero and negative input both come out as 1:00.
        QTest::newRow("0") << 0 << "1:00";
        QTest::newRow("-3") << -3 << "1:00";
        QTest::newRow("12") << 12 << "12:00";
        // From an hour up the text gains a field for hours: 90 minutes are 1:30:00, not 90:00.
        QTest::newRow("90") << 90 << "1:30:00";
    }
    void plan() {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(MeditationLines::plan(minutes), text);
    }

    // Back and close ask only after more than a minute of meditated time.
    void confirmation_data() {
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<bool>("asks");
        QTest::newRow("0") << 0.0 << false;
        // The limit itself does not ask: 60.0 s goes without a question, and 60.2 s brings one.
        QTest::newRow("60.0") << 60.0 << false;
        QTest::newRow("60.2") << 60.2 << true;
        QTest::newRow("an hour") << 3600.0 << true;
    }
    void confirmation() {
        QFETCH(double, elapsed);
        QFETCH(bool, asks);
        const auto back = MeditationLines::sessionBack(elapsed);
        const auto close = MeditationLines::sessionClose(elapsed);
        QCOMPARE(bool(back), asks);
        QCOMPARE(bool(close), asks);
        // An empty optional means that nothing is asked. The two checks above leave the test on a
        // mismatch, so both values are known to be set when they are read here.
        if (asks) {
            QCOMPARE(*back, QStringLiteral("Przerwać medytację? Nie zostanie zapisana."));
            QCOMPARE(*close, QStringLiteral("Zamknąć? Medytacja nie zostanie zapisana."));
        }
    }

    // The breathing block's two lines by phase.
    void breathing_data() {
        // The phase travels as an int and is cast back in breathing(), so the enum needs no
        // metatype of its own.
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("prepLeft");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("shown");
        QTest::newRow("prep first frame")
            << int(Phase::prep) << "even" << 0.0 << 8.0 << "Usiądź wygodnie…" << 8 << true;
        // Seconds are rounded up, so a started second still counts as whole: 7.01 shows 8 and 0.1
        // shows 1. The countdown thus never shows 0 while some preparation is left.
        QTest::newRow("prep 7.9 left")
            << int(Phase::prep) << "free" << 0.0 << 7.01 << "Usiądź wygodnie…" << 8 << true;
        QTest::newRow("prep last") << int(Phase::prep) << "box" << 0.0 << 0.1 << "Usiądź wygodnie…" << 1
                                   << true;
        QTest::newRow("running even 2 s")
            << int(Phase::running) << "even" << 2.0 << 0.0 << "Wdech" << 2 << true;
        // The out-breath began at 4 s and lasts 4, so at 4.5 there are 3.5 s left, shown as 4.
        QTest::newRow("running even 4.5 s")
            << int(Phase::running) << "even" << 4.5 << 0.0 << "Wydech" << 4 << true;
        // The free pattern has no label and nothing to count, so a fixed text stands in for the
        // label and the seconds are hidden.
        QTest::newRow("running free")
            << int(Phase::running) << "free" << 30.0 << 0.0 << "Oddychaj naturalnie" << 0 << false;
        // A pause replaces the label of the pattern and hides the seconds. The number in such a
        // row is not compared.
        QTest::newRow("paused") << int(Phase::paused) << "even" << 2.0 << 0.0 << "Pauza" << 2 << false;
        // Outside preparation and pause the label still comes from the pattern: in 478 the hold
        // runs from 4 to 11 s, so 5 s gives "Zatrzymaj". Only the seconds depend on the session
        // running.
        QTest::newRow("setup after a cancel")
            << int(Phase::setup) << "478" << 5.0 << 0.0 << "Zatrzymaj" << 6 << false;
        QTest::newRow("done") << int(Phase::done) << "free" << 5.0 << 0.0 << "Oddychaj naturalnie" << 0
                              << false;
    }
    void breathing() {
        QFETCH(int, phase);
        QFETCH(QString, pattern);
        QFETCH(double, t);
        QFETCH(double, prepLeft);
        QFETCH(QString, text);
        QFETCH(int, seconds);
        QFETCH(bool, shown);
        const BreathPattern& p = BreathPattern::byId(pattern);
        // The state is worked out from t by the pattern itself, so these rows also rely on its
        // phase borders.
        const auto lines = MeditationLines::breathing(Phase(phase), prepLeft, p, p.state(t));
        QCOMPARE(lines.phaseText, text);
        QCOMPARE(lines.secondsShown, shown);
        if (shown)
            QCOMPARE(lines.seconds, seconds);
    }

    void winsNote_data() {
        QTest::addColumn<QString>("mood");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("text");
        QTest::newRow("all") << "Lżej"
                             << "spokój"
                             << "Równy 4·4 · Lżej · „spokój”";
        QTest::newRow("breath alone") << ""
                                      << ""
                                      << "Równy 4·4";
        QTest::newRow("note only") << ""
                                   << "cisza w głowie"
                                   << "Równy 4·4 · „cisza w głowie”";
        QTest::newRow("mood only") << "Bez zmian"
                                   << ""
                                   << "Równy 4·4 · Bez zmian";
    }
    void winsNote() {
        QFETCH(QString, mood);
        QFETCH(QString, note);
        QFETCH(QString, text);
        // The table writes a missing mood or note as an empty string; here it becomes an empty
        // optional, which is how winsNote() is told that a part is absent and gets no separator.
        auto some = [](const QString& s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); };
        QCOMPARE(MeditationLines::winsNote(QStringLiteral("Równy 4·4"), some(mood), some(note)), text);
    }

    void moods() {
        // Order counts here as much as wording. A session holds its mood as text, not as a
        // position in this list.
        QCOMPARE(MeditationLines::moods(),
                 (QStringList{"Spokojnie", "Lżej", "Jaśniej w głowie", "Bez zmian", "Niespokojnie"}));
    }
};

QTEST_APPLESS_MAIN(TestMeditationLines)
#include "tst_meditation_lines.moc"
