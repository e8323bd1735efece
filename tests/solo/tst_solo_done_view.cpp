/*
 * Checks the screen that follows a solo run: the texts worked out from a result, and what saving,
 * burning, going back, closing and finishing do to the history, the note file and the callbacks. A
 * test builds a Screen, which puts the run into a history and gives the view callbacks that write
 * their names into a list. The test then clicks through the view and compares that list with the
 * stored record and the files on disk. Order counts: an earlier record has to be in the history
 * before the run is added, because the run's previous record is taken from that call.
 */
#include "../kit/VoiceFakes.h"
#include "NamedButtons.h"
#include "SoloFixture.h"
#include "TestSupport.h"
#include "WaveRender.h"
#include "guidance/MotivationLibrary.h"
#include "kit/DoneLog.h"
#include "kit/GuardedNav.h"
#include "kit/SaveOrBurn.h"
#include "kit/VoiceNote.h"
#include "kit/WaveStyle.h"
#include "solo/SoloDoneView.h"
#include "solo/SoloLines.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

// Without a best time the result counts as a first attempt, since previous stays empty. With one,
// the earlier record is a single attempt whose best and last times are equal, so result(1500,
// 1800, 1200) is a run 300 seconds slower than its record.
SoloResult result(double worked, double planned, std::optional<double> best = std::nullopt,
                  double agent = 0) {
    SoloResult r;
    r.task = QStringLiteral("Raport");
    r.worked = worked;
    r.planned = planned;
    if (best) {
        SoloRecord p;
        p.name = r.task;
        p.best = *best;
        p.last = *best;
        p.count = 1;
        r.previous = p;
    }
    r.agent = agent;
    return r;
}

using NamedButtons::named;

// Searches the whole tree below root. isVisibleTo asks whether the button would show if root did,
// so this works on a window that was never opened and still passes over buttons in hidden cards.
// Callers click the result directly, so a text that matches nothing ends the test in a null
// pointer.
PillButton* labelled(QWidget* root, const QString& text) {
    for (PillButton* b : root->findChildren<PillButton*>())
        if (b->text() == text && b->isVisibleTo(root))
            return b;
    return nullptr;
}

} // namespace

class TestSoloDoneView : public QObject {
    Q_OBJECT

    struct Screen {
        // Members are destroyed in reverse order, so the fixture with the history comes first and
        // the view last: the view holds pointers to the history, the library and the log, and must
        // go before them.
        SoloFixture f;
        VoiceFakes voices;
        MotivationLibrary library{MotivationSetup{}};
        DoneLog log{QDir(f.folder.path()).filePath(QStringLiteral("done.json"))};
        // The callbacks read this copy when they run, not the constructor's argument, which may be
        // gone by then.
        SoloResult run;
        QStringList calls;
        QList<QPair<QString, std::optional<QString>>> saved;
        std::unique_ptr<SoloDoneView> view;

        explicit Screen(const SoloResult& r = result(1500, 1800)) {
            run = r;
            // Puts the earlier record in place before the run is added. add then returns that
            // record as the previous one, just as it would after two real attempts; the other way
            // round, the restore would wipe out the run.
            if (r.previous)
                f.history->restore(run.task, r.previous);
            run.previous = f.history->add(run.task, run.worked);
            view = std::make_unique<SoloDoneView>(
                run, f.history.get(), &library, [this] { calls << "again"; }, [this] { calls << "finish"; },
                [this](const QString& rule, const std::optional<QString>& voice) {
                    saved.append({rule, voice});
                },
                [this] {
                    calls << "back";
                    // Back and discard both undo the attempt by putting the previous record in its
                    // place; for a first attempt that is none, so the task vanishes from the
                    // history. The other callbacks leave the history alone.
                    f.history->restore(run.task, run.previous);
                },
                [this] { calls << "close"; },
                [this] {
                    calls << "discard";
                    f.history->restore(run.task, run.previous);
                },
                false, &log);
            view->resize(640, 1100);
        }
        // The first toggle starts a recording and the second ends it, after which voice()->file()
        // names the note.
        void record() {
            view->voice()->toggleRecord();
            view->voice()->toggleRecord();
        }
    };

private slots:
    // Qt Test runs this once before the other tests, which create and delete files in the voice
    // note folder.
    void initTestCase() { TestSupport::requirePrivateHome(); }

    // A best of -1 stands for no earlier record, because a column of doubles cannot hold an empty
    // optional. An agent time of 0 gives no agent figure, while 90 seconds shows as 1:30.
    void figuresAdviceAndConcept_data() {
        QTest::addColumn<double>("worked");
        QTest::addColumn<double>("planned");
        QTest::addColumn<double>("best");
        QTest::addColumn<double>("agent");
        QTest::addColumn<QStringList>("figures");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("challenge");
        QTest::addColumn<QString>("advice");
        QTest::addColumn<QString>("conceptId");
        QTest::newRow("first, on time") << 1500.0 << 1800.0 << -1.0 << 0.0 << QStringList{"Plan 30:00"}
                                        << "Pierwszy raz — następnym razem pobij ten czas."
                                        << "NASTĘPNY CHALLENGE: 23:00"
                                        << "Czas był dobrze dobrany. Następnym razem spróbuj zejść do 23:00."
                                        << "feedback";
        QTest::newRow("short of the record")
            << 1500.0 << 1800.0 << 1200.0 << 0.0 << QStringList{"Plan 30:00", "Rekord 20:00"}
            << "Do rekordu zabrakło 5:00."
            << "NASTĘPNY CHALLENGE: 18:00"
            << "Czas był dobrze dobrany. Następnym razem spróbuj zejść do 18:00."
            << "feedback";
        // 1000 seconds beat 1200, so the old time is labelled as the previous record and the next
        // challenge starts from the new one. The row after this has equal times: that is no new
        // record, and the gap reads 0:00.
        QTest::newRow("a new record")
            << 1000.0 << 1200.0 << 1200.0 << 0.0 << QStringList{"Plan 20:00", "Poprzedni rekord 20:00"}
            << "Nowy rekord w tym zadaniu!"
            << "NASTĘPNY CHALLENGE: 15:00"
            << "Czas był dobrze dobrany. Następnym razem spróbuj zejść do 15:00."
            << "feedback";
        QTest::newRow("equal to the record")
            << 1200.0 << 1200.0 << 1200.0 << 0.0 << QStringList{"Plan 20:00", "Rekord 20:00"}
            << "Do rekordu zabrakło 0:00."
            << "NASTĘPNY CHALLENGE: 18:00"
            << "Czas był dobrze dobrany. Następnym razem spróbuj zejść do 18:00."
            << "feedback";
        // 700 seconds against a plan of 600 leave 100 over, shown as +1:40 among the figures and
        // without the sign in the advice.
        QTest::newRow("over the plan, agent")
            << 700.0 << 600.0 << -1.0 << 90.0 << QStringList{"Plan 10:00", "Ponad plan +1:40", "Agent 1:30"}
            << "Pierwszy raz — następnym razem pobij ten czas."
            << "NASTĘPNY CHALLENGE: 11:00"
            << "Zadanie zajęło 1:40 ponad plan. Następnym razem rozbij je na mniejsze kroki albo zacznij od "
               "najtrudniejszego."
            << "goals";
        QTest::newRow("early") << 900.0 << 1800.0 << -1.0 << 0.0 << QStringList{"Plan 30:00"}
                               << "Pierwszy raz — następnym razem pobij ten czas."
                               << "NASTĘPNY CHALLENGE: 14:00"
                               << "Zrobiłeś to przed czasem — następnym razem ustaw krótszy limit (14:00)."
                               << "balance";
    }
    // Tests the text functions on the bare result first, then the view built from the same result,
    // so a failure tells wrong wording from wrong display.
    void figuresAdviceAndConcept() {
        QFETCH(double, worked);
        QFETCH(double, planned);
        QFETCH(double, best);
        QFETCH(double, agent);
        QFETCH(QStringList, figures);
        QFETCH(QString, record);
        QFETCH(QString, challenge);
        QFETCH(QString, advice);
        QFETCH(QString, conceptId);
        const SoloResult r = result(worked, planned, best < 0 ? std::nullopt : std::optional(best), agent);
        QStringList shown;
        for (const SoloLines::Figure& f : SoloLines::figures(r))
            shown << f.label + QLatin1Char(' ') + f.value;
        QCOMPARE(shown, figures);
        QCOMPARE(SoloLines::recordLine(r), record);
        QCOMPARE(SoloLines::nextChallenge(r), challenge);
        QCOMPARE(SoloLines::advice(r).first(), advice);
        QCOMPARE(SoloLines::conceptFor(r.pace()), conceptId);

        Screen s(r);
        QStringList tiles;
        // The tiles show the label in capitals but the value unchanged. The split is at the last
        // space because a label can have several words: "Ponad plan +1:40" becomes "PONAD PLAN
        // +1:40".
        for (const QString& f : figures)
            tiles << f.section(QLatin1Char(' '), 0, -2).toUpper() + QLatin1Char(' ') +
                         f.section(QLatin1Char(' '), -1);
        QCOMPARE(s.view->figureTexts(), tiles);
        QCOMPARE(s.view->recordLabel()->text(), record);
        QCOMPARE(s.view->adviceTexts().first(), advice);
        // No concept loaded: no knowledge line.
        QVERIFY(s.view->knowledgeLabel()->isHidden());
    }

    void theKnowledgeLine() {
        QCOMPARE(SoloLines::knowledgeLine(MotivationExperiment{
                     QStringLiteral("Informacja zwrotna"), QStringLiteral("Zapisuj postęp co 10 minut.")}),
                 QStringLiteral("Z bazy wiedzy · Informacja zwrotna: Zapisuj postęp co 10 minut."));
        // Without an experiment the line is empty, not a heading with nothing behind it.
        QVERIFY(SoloLines::knowledgeLine(std::nullopt).isEmpty());
    }

    void choosingGatesTheWayOn() {
        Screen s;
        QVERIFY(!s.view->againButton()->isEnabled());
        QVERIFY(s.view->decideFirst()->isVisibleTo(s.view.get()));
        // click() does nothing on a disabled button, so the empty call list shows that the way on
        // is closed until a choice is made.
        s.view->againButton()->click();
        QVERIFY(s.calls.isEmpty());
        s.view->ruleField()->setText(QStringLiteral("  Muzyka bez słów "));
        s.record();
        const QString file = s.view->voice()->file();
        QVERIFY(!file.isEmpty());
        labelled(s.view.get(), QStringLiteral("Zapisz swój wynik"))->click();
        QCOMPARE(s.view->choice(), ResultChoice::saved);
        QCOMPARE(s.saved.size(), 1);
        // The callback and the record both get the trimmed rule, and the record is found under the
        // lower-case name although the task is "Raport".
        QCOMPARE(s.saved.first().first, QStringLiteral("Muzyka bez słów"));
        QCOMPARE(s.saved.first().second, std::optional(file));
        const SoloRecord stored = *s.f.history->record(QStringLiteral("raport"));
        QCOMPARE(stored.rule, std::optional(QStringLiteral("Muzyka bez słów")));
        QCOMPARE(stored.voiceNote, std::optional(file));
        // Leaving saves again, so a later edit is kept.
        s.view->ruleField()->setText(QStringLiteral("Kawa"));
        s.view->finishButton()->click();
        QCOMPARE(s.calls, QStringList{"finish"});
        QCOMPARE(s.f.history->record(QStringLiteral("raport"))->rule, std::optional(QStringLiteral("Kawa")));
        QCOMPARE(s.saved.size(), 2);
    }

    // Return stores the rule but is not a choice: the result stays open, so closing must still
    // ask, and the callback runs only after the confirmation.
    void returnInTheRuleSavesAndCloseStillAsks() {
        Screen s;
        s.view->ruleField()->setText(QStringLiteral("Kawa"));
        QTest::keyClick(s.view->ruleField(), Qt::Key_Return);
        QCOMPARE(s.view->choice(), ResultChoice::open);
        QCOMPARE(s.f.history->record(QStringLiteral("raport"))->rule, std::optional(QStringLiteral("Kawa")));
        s.view->nav()->closeButton()->click();
        QVERIFY(s.view->nav()->pending());
        QVERIFY(s.calls.isEmpty());
        named(s.view->nav(), "confirm")->click();
        QCOMPARE(s.calls, QStringList{"close"});
    }

    void burningDropsTheNoteFile() {
        Screen s;
        s.record();
        // The full path is worked out before burning, so the file can still be looked for
        // afterwards.
        const QString path = QDir(VoiceNote::folder()).filePath(s.view->voice()->file());
        QVERIFY(QFile::exists(path));
        s.view->burnChoice();
        QCOMPARE(s.calls, QStringList{"discard"});
        QCOMPARE(s.view->choice(), ResultChoice::burned);
        QVERIFY(!QFile::exists(path));
        // The discard callback restored an empty previous record, because this run was the first
        // attempt.
        QVERIFY(!s.f.history->record(QStringLiteral("raport")));
        QVERIFY(s.view->ruleCard()->isHidden());
        QVERIFY(s.view->againButton()->isEnabled());
        // Burned: back asks nothing and never saves.
        s.view->nav()->backButton()->click();
        QVERIFY(!s.view->nav()->pending());
        QCOMPARE(s.calls, (QStringList{"discard", "back"}));
        QVERIFY(s.saved.isEmpty());
    }

    // A note file may be shared with the done log. Going back may delete it only when no entry
    // there still names it.
    void goingBackDropsTheNoteUnlessItIsStillNamed_data() {
        QTest::addColumn<bool>("namedByAnEntry");
        QTest::newRow("not named") << false;
        QTest::newRow("a wins entry names it") << true;
    }
    void goingBackDropsTheNoteUnlessItIsStillNamed() {
        QFETCH(bool, namedByAnEntry);
        Screen s;
        s.record();
        const QString file = s.view->voice()->file();
        const QString path = QDir(VoiceNote::folder()).filePath(file);
        // Saving makes the solo record name the file. Going back then undoes that record, which
        // leaves the log entry as the one remaining reference in the second row.
        labelled(s.view.get(), QStringLiteral("Zapisz swój wynik"))->click();
        if (namedByAnEntry) {
            DoneEntry e;
            e.task = QStringLiteral("Inne");
            e.finished = s.f.now();
            e.voiceNote = file;
            s.log.add(e);
        }
        s.view->nav()->backButton()->click();
        QVERIFY(s.view->nav()->pending());
        named(s.view->nav(), "confirm")->click();
        QCOMPARE(s.calls, QStringList{"back"});
        QCOMPARE(QFile::exists(path), namedByAnEntry);
    }

    // Saves pictures of the open, saved and burned states for a person to look at. Nothing
    // compares their content; the one check is that the burned picture is not null.
    void render() {
        Screen open(result(1000, 1200, 1200.0, 90));
        WaveRender::save(WaveRender::onWave(open.view.get(), QSize(640, 1100)),
                         QStringLiteral("solo-done-open.png"));
        open.view->ruleField()->setText(QStringLiteral("Muzyka bez słów"));
        labelled(open.view.get(), QStringLiteral("Zapisz swój wynik"))->click();
        WaveRender::save(WaveRender::onWave(open.view.get(), QSize(640, 1100)),
                         QStringLiteral("solo-done-saved.png"));
        Screen burned(result(700, 600));
        burned.view->burnChoice();
        QImage image = WaveRender::onWave(burned.view.get(), QSize(640, 1100));
        QVERIFY(!image.isNull());
        WaveRender::save(image, QStringLiteral("solo-done-burned.png"));
    }
};

// Widgets need a full application object, which this macro creates before running the tests.
QTEST_MAIN(TestSoloDoneView)
#include "tst_solo_done_view.moc"
