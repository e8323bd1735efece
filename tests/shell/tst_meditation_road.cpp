/*
 * Walks the meditation road through the whole application on fakes: setup, session, result, and
 * the reflection written afterwards. Each test builds a Road, which puts fake music and a fake
 * bell in place, launches the app and opens the setup; its helpers then find the current screen
 * and move the clock. The tests compare three records that have to agree, the meditation log, the
 * wins and the writing log, along with the wave, which is expanded from the session until the road
 * is left. Those records live in files, so init() clears them before each test.
 */
#include "../meditation/MeditationRig.h"
#include "AppFixture.h"
#include "NamedButtons.h"
#include "kit/GuardedNav.h"
#include "kit/SaveOrBurn.h"
#include "kit/SetupControls.h"
#include "meditation/MeditationLog.h"
#include "meditation/MeditationModel.h"
#include "meditation/MeditationResultView.h"
#include "meditation/MeditationSessionView.h"
#include "meditation/MeditationSetupView.h"
#include "meditation/Reflection.h"
#include "meditation/ReflectionView.h"
#include "platform/FloatingPanel.h"
#include "platform/Paths.h"
#include "writing/TextLibraryView.h"
#include "writing/WritingLog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

using NamedButtons::named;
using NamedButtons::pressConfirming;

} // namespace

// The application on fakes, with the meditation road open at its setup.
struct Road {
    MusicRig music{2};
    AppFixture f;
    // Held by pointer because the bell needs the fixture's clock and is made in the constructor.
    // Being declared after the fixture, it is also destroyed before that clock.
    std::unique_ptr<FakeBell> bell;
    // Not owned here: the fixture holds the application, and the destructor resets it there.
    AppDelegate* app = nullptr;

    Road() {
        // The shared music and bell are set before launch, so the app meets the fakes from its
        // first moment.
        WritingMusic::setShared(music.music.get());
        bell = std::make_unique<FakeBell>(f.clock);
        MeditationBell::setShared(bell.get());
        app = &f.launch();
        app->showWhatsUp();
        app->startDevaChat(DevaOption::meditation);
    }
    ~Road() {
        // The app goes first, while the shared music and bell are still in place. Only then are
        // the shared pointers cleared, before the objects behind them are destroyed with the
        // members.
        f.app.reset();
        MeditationBell::setShared(nullptr);
        WritingMusic::setShared(nullptr);
    }
    template <typename View> View* screen() const { return waveScreen<View>(*app); }
    MeditationModel& model() const { return app->meditation(); }
    MeditationLog& log() const { return app->meditationLog(); }
    DoneLog& wins() const { return app->doneLog(); }
    void advance(double seconds) {
        // Moves the clock in steps of 0.1 s, the last one shorter: 0.25 becomes 0.1, 0.1 and 0.05.
        // Ten additions of 0.1 give slightly less than 1, so without the 1e-9 a full second would
        // get an eleventh, almost empty step.
        for (double done = 0; done < seconds - 1e-9; done += 0.1)
            f.clock.advance(std::min(0.1, seconds - done));
    }
    // Start, the preparation, some minutes and "Zakończ".
    MeditationResultView* meditate(double seconds = 95) {
        screen<MeditationSetupView>()->startButton()->click();
        // The preparation comes before the counted time, and the extra 0.2 s carries the clock
        // past its end. That is why a test asking for 95 s accepts anything from 95 up to 95.3.
        advance(MeditationModel::prepSeconds + 0.2 + seconds);
        screen<MeditationSessionView>()->finishButton()->click();
        return screen<MeditationResultView>();
    }
    bool whatsUpShown() const {
        // Both panels are checked, since What's up counts as reached only when the road's own
        // panel is gone as well.
        return app->whatsUpPanel()->isVisible() && !app->profilePanel()->isVisible();
    }
};

class TestMeditationRoad : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }
    // Logs and documents would otherwise carry over, and the tests count entries from zero. One of
    // them even checks that the meditation file does not exist.
    void init() {
        QFile::remove(MeditationLog::defaultURL());
        QFile::remove(WritingLog::defaultURL());
        QFile::remove(DoneLog::defaultURL());
        QDir(Paths::documents()).removeRecursively();
    }

    void whatsUpOpensTheSetup() {
        Road r;
        QVERIFY(AppDelegate::canRoute(DevaOption::meditation));
        QVERIFY(r.screen<MeditationSetupView>());
        QVERIFY(r.app->profilePanel()->isVisible());
        QVERIFY(!r.app->whatsUpPanel()->isVisible());
        QVERIFY(!WaveWindow::shared().expanded());
        r.screen<MeditationSetupView>()->findChild<BackButton*>()->button()->click();
        QVERIFY(r.whatsUpShown());
    }

    // Saved with a mood and a note: the record and its wins entry.
    void savedMeditation() {
        Road r;
        // A sound that is not in the music list is recorded as "Cisza", the same as choosing none.
        r.model().setSound(QStringLiteral("nothing.m4a"));
        MeditationResultView* result = r.meditate();
        QVERIFY(result);
        QVERIFY(WaveWindow::shared().expanded());
        QCOMPARE(r.model().phase(), MeditationModel::Phase::done);
        // Reaching the result stores nothing by itself; the record and the win are both written by
        // the decision.
        QVERIFY(r.log().sessions().isEmpty() && r.wins().entries().isEmpty());
        result->moodChips().at(1)->click();
        // The spaces around the note are there to be trimmed: the record and the win both hold
        // just "spokój".
        result->noteField()->setText(QStringLiteral("  spokój "));
        named(result->decision(), "save")->click();
        QCOMPARE(r.log().sessions().size(), 1);
        const MeditationSession& s = r.log().sessions().at(0);
        QCOMPARE(s.sound, QStringLiteral("Cisza"));
        QCOMPARE(s.breath, QStringLiteral("Równy 4·4"));
        QCOMPARE(s.mood, std::optional<QString>(QStringLiteral("Lżej")));
        QCOMPARE(s.note, std::optional<QString>(QStringLiteral("spokój")));
        QVERIFY(s.seconds >= 95 && s.seconds < 95.3);
        QCOMPARE(s.planned, 600.0);
        QCOMPARE(r.wins().entries().size(), 1);
        const DoneEntry& e = r.wins().entries().at(0);
        QCOMPARE(e.task, QStringLiteral("Medytacja · Cisza"));
        // The win's note joins breath, mood and the quoted note with dots. Parts that were not
        // given are left out, as emptyNoteNoMood shows.
        QCOMPARE(e.note, std::optional<QString>(QStringLiteral("Równy 4·4 · Lżej · „spokój”")));
        // This id ties the win to its meditation. The removal at the end of the test depends on
        // it.
        QCOMPARE(e.meditationId, std::optional<QUuid>(s.id));
        QCOMPARE(e.finished, s.date);
        QCOMPARE(e.worked, s.seconds);
        QCOMPARE(e.planned, 600.0);
        QVERIFY(e.done);
        QCOMPARE(e.agent, 0);
        QVERIFY(!e.writingId && !e.readingId && !e.voiceNote);
        QVERIFY(r.bell->count(MeditationBell::Kind::start) == 1 &&
                r.bell->count(MeditationBell::Kind::end) == 1);

        // Back after the save keeps it, and the wave returns to its size.
        pressConfirming(result->nav(), result->nav()->backButton());
        QVERIFY(r.screen<MeditationSetupView>());
        QVERIFY(!WaveWindow::shared().expanded());
        QCOMPARE(r.log().sessions().size(), 1);

        // Removing the win removes its meditation.
        r.wins().remove(r.wins().entries().at(0).id);
        QVERIFY(r.log().sessions().isEmpty());
        // A new log is read from the same file, which shows that the removal reached the disk and
        // not only the app's own list.
        QVERIFY(MeditationLog(MeditationLog::defaultURL()).sessions().isEmpty());
    }

    void emptyNoteNoMood() {
        Road r;
        r.model().setSound(QString());
        MeditationResultView* result = r.meditate(5);
        named(result->decision(), "save")->click();
        const DoneEntry& e = r.wins().entries().at(0);
        QCOMPARE(e.task, QStringLiteral("Medytacja · Cisza"));
        QCOMPARE(e.note, std::optional<QString>(QStringLiteral("Równy 4·4")));
        // A note left empty is stored as absent, not as an empty string. Five seconds of
        // meditation are enough for a record.
        QVERIFY(!r.log().sessions().at(0).note);
        result->finishButton()->click();
        QVERIFY(r.whatsUpShown());
        QVERIFY(!WaveWindow::shared().expanded());
    }

    // Burn, back and again store nothing.
    void nothingStored_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("burn, then again") << "burn";
        QTest::newRow("back undecided") << "back";
    }
    void nothingStored() {
        QFETCH(QString, how);
        Road r;
        MeditationResultView* result = r.meditate();
        if (how == QLatin1String("burn")) {
            named(result->decision(), "burn")->click();
            // Burning takes two presses; the first only asks for confirmation. "Again" then leads
            // back to the setup.
            named(result->decision(), "confirmBurn")->click();
            result->againButton()->click();
        } else {
            pressConfirming(result->nav(), result->nav()->backButton());
        }
        QVERIFY(r.screen<MeditationSetupView>());
        QVERIFY(!WaveWindow::shared().expanded());
        QVERIFY(r.log().sessions().isEmpty() && r.wins().entries().isEmpty());
        // init() removed the file, so its absence shows that not even an empty log was written.
        QVERIFY(!QFileInfo::exists(MeditationLog::defaultURL()));
    }

    void backFromTheSessionCancels() {
        Road r;
        r.screen<MeditationSetupView>()->startButton()->click();
        QVERIFY(WaveWindow::shared().expanded());
        r.advance(100);
        auto* session = r.screen<MeditationSessionView>();
        pressConfirming(session->nav(), session->nav()->backButton());
        QCOMPARE(r.model().phase(), MeditationModel::Phase::setup);
        QVERIFY(r.screen<MeditationSetupView>());
        QVERIFY(!WaveWindow::shared().expanded());
        // The end bell belongs to a finished session. Going back cancels it without that bell and
        // without a record.
        QCOMPARE(r.bell->count(MeditationBell::Kind::end), 0);
        QVERIFY(r.log().sessions().isEmpty());
    }

    void closingTheDevaCancels() {
        Road r;
        r.screen<MeditationSetupView>()->startButton()->click();
        r.advance(30);
        r.app->closeDeva(true);
        QCOMPARE(r.model().phase(), MeditationModel::Phase::setup);
        QVERIFY(!r.model().ticking());
        // 700 s is longer than the planned 600, so a session still running in secret would get far
        // enough to show up in the logs.
        r.advance(700);
        QVERIFY(r.log().sessions().isEmpty() && r.wins().entries().isEmpty());
    }

    // Closing the result undecided saves it, after the question.
    void closeUndecidedSaves() {
        Road r;
        MeditationResultView* result = r.meditate();
        // Closing the result is not the same as going back: back without a decision stores
        // nothing, while close keeps the meditation and writes its win too.
        pressConfirming(result->nav(), result->nav()->closeButton());
        QCOMPARE(r.log().sessions().size(), 1);
        QCOMPARE(r.wins().entries().size(), 1);
        QVERIFY(!r.app->profilePanel()->isVisible());
    }

    // The editor from the result: saved first, then the text into the texts.
    void reflectionSaved() {
        Road r;
        r.model().setSound(QStringLiteral("t1.m4a"));
        MeditationResultView* result = r.meditate();
        // Opening the editor counts as keeping the meditation when nothing was decided yet, so the
        // record exists before a word is written.
        result->reflectButton()->click();
        QCOMPARE(r.log().sessions().size(), 1);
        auto* host = r.screen<ReflectionHost>();
        QVERIFY(host);
        QVERIFY(WaveWindow::shared().expanded());
        QCOMPARE(r.app->reflection().sound, QStringLiteral("Band 1"));
        QCOMPARE(r.app->reflection().text(), QString());
        r.advance(42);
        host->view()->editor()->setPlainText(QStringLiteral("Morze i jedno zdanie."));
        host->view()->saveButton()->click();
        // The beep count tells success from failure: none here, one in reflectionSaveFails.
        QCOMPARE(r.f.beeps, 0);
        QCOMPARE(r.app->writingLog().sessions().size(), 1);
        const WritingSession& w = r.app->writingLog().sessions().at(0);
        QCOMPARE(w.title, QStringLiteral("Przemyślenia po medytacji"));
        // The 42 s spent in the editor are measured from its opening, with the same small
        // tolerance as for a session.
        QVERIFY(w.seconds >= 42 && w.seconds < 42.3);
        QVERIFY(w.file && QFileInfo(*w.file).dir().dirName() == QStringLiteral("Przemyślenia po medytacji"));
        QFile file(*w.file);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is a heading, a line in italics with the sound and word count, and the text
        // with a final line break. "Morze i jedno zdanie." makes the 4 words.
        QCOMPARE(file.readAll(),
                 QByteArray("# Przemyślenia po medytacji\n\n_po medytacji · Band 1 · 4 słów_\n\n"
                            "Morze i jedno zdanie.\n"));
        QCOMPARE(r.app->reflection().text(), QString());
        QVERIFY(!WaveWindow::shared().expanded());
        auto* library = r.screen<TextLibraryView>();
        QVERIFY(library);
        QVERIFY(library->readingText()->text().contains(QStringLiteral("Morze i jedno zdanie.")));
        // A reflection makes no win of its own.
        QCOMPARE(r.wins().entries().size(), 1);
        // The library opens with the new text in its reader, so the reader is closed first and the
        // back button then leaves the library itself.
        library->library().closeReader();
        library->backButton()->button()->click();
        QVERIFY(r.whatsUpShown());
    }

    void reflectionSaveFails() {
        Road r;
        QDir().mkpath(QFileInfo(Paths::documents()).path());
        // An ordinary file placed where the documents folder should be makes it impossible to
        // create that folder, so the save has to fail. The parent folder is made first so that the
        // file can be written.
        QFile blocker(Paths::documents());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        MeditationResultView* result = r.meditate();
        result->reflectButton()->click();
        auto* host = r.screen<ReflectionHost>();
        host->view()->editor()->setPlainText(QStringLiteral("zostaje"));
        host->view()->saveButton()->click();
        QCOMPARE(r.f.beeps, 1);
        // After a failed save the writer stays in the same editor with the text kept, so nothing
        // typed is lost and the save can be tried again.
        QCOMPARE(r.screen<ReflectionHost>(), host);
        QCOMPARE(r.app->reflection().text(), QStringLiteral("zostaje"));
        QVERIFY(r.app->writingLog().sessions().isEmpty());
        QVERIFY(WaveWindow::shared().expanded());
        // Clears the way for the next test that needs a real folder at this path.
        QFile::remove(Paths::documents());
    }

    // Burn, back and close of the editor; each later opening starts empty.
    void reflectionLeaves_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("burn") << "burn";
        QTest::newRow("back") << "back";
        QTest::newRow("close") << "close";
    }
    void reflectionLeaves() {
        QFETCH(QString, how);
        Road r;
        MeditationResultView* result = r.meditate();
        named(result->decision(), "burn")->click();
        // The meditation is burned first, so opening the editor must not store it. In
        // reflectionSaved the result was still undecided, and there the same button did.
        named(result->decision(), "confirmBurn")->click();
        result->reflectButton()->click();
        QVERIFY(r.log().sessions().isEmpty());
        ReflectionView* v = r.screen<ReflectionHost>()->view();
        v->editor()->setPlainText(QStringLiteral("myśl"));
        if (how == QLatin1String("burn")) {
            v->burnButton()->click();
            v->confirmBurnButton()->click();
            // Each way out leads elsewhere: burn to What's up, back to the setup, and close hides
            // the panel and remembers it as the one to reopen.
            QVERIFY(r.whatsUpShown());
        } else if (how == QLatin1String("back")) {
            pressConfirming(v->nav(), v->nav()->backButton());
            QVERIFY(r.screen<MeditationSetupView>());
        } else {
            pressConfirming(v->nav(), v->nav()->closeButton());
            QVERIFY(!r.app->profilePanel()->isVisible());
            QCOMPARE(r.app->hiddenDevaPanel(), r.app->profilePanel());
        }
        QCOMPARE(r.app->reflection().text(), QString());
        QVERIFY(r.app->writingLog().sessions().isEmpty());
        if (how != QLatin1String("close"))
            QVERIFY(!WaveWindow::shared().expanded());
        r.app->showReflection(QStringLiteral("Cisza"));
        QCOMPARE(r.screen<ReflectionHost>()->view()->editor()->toPlainText(), QString());
        // The clock has not moved since the editor was opened, so its starting time can be
        // compared exactly. It shows that a new reflection begins its own count.
        QCOMPARE(r.app->reflection().started, r.f.clock.now());
    }
};

QTEST_MAIN(TestMeditationRoad)
#include "tst_meditation_road.moc"
