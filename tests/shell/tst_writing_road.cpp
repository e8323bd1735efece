/*
 * Runs the application on fakes inside the test process, presses the writing road's buttons and
 * checks the model's phase, the screen shown, the writing log and the wins. Road opens the road at
 * its setup, and writeAndFinish carries it on to the result. A finished session is stored twice,
 * as a record in the log and as an entry among the wins, and the tests check that going back or
 * burning removes both. Time comes from a fake clock that moves when a test advances it, so
 * elapsed seconds can be compared exactly.
 */
#include "../kit/MusicFixture.h"
#include "AppFixture.h"
#include "NamedButtons.h"
#include "kit/DoneListView.h"
#include "kit/GuardedNav.h"
#include "platform/FloatingPanel.h"
#include "platform/Paths.h"
#include "writing/TextLibraryView.h"
#include "writing/WritingLog.h"
#include "writing/WritingModel.h"
#include "writing/WritingResultView.h"
#include "writing/WritingSessionViews.h"
#include "writing/WritingSetupView.h"

#include <QPlainTextEdit>
#include <QtTest>

namespace {

using NamedButtons::named;
using NamedButtons::pressConfirming;

} // namespace

// The application on fakes, with the writing road open at its setup.
struct Road {
    // Declared before the fixture and so destroyed after it; the shared music object lives in this
    // rig.
    MusicRig music{2};
    AppFixture f;
    // Not owned: the fixture holds the application, and this pointer is dead once the destructor
    // has reset it.
    AppDelegate* app = nullptr;

    // The shared music is replaced before the launch, so the application finds the fake from its
    // first moment. What's up is opened next, and the writing road from there.
    Road() {
        WritingMusic::setShared(music.music.get());
        app = &f.launch();
        app->showWhatsUp();
        app->startDevaChat(DevaOption::writing);
    }
    // The application goes first, while the shared music still exists; after that the shared
    // pointer is cleared, before the rig that owns the object is destroyed.
    ~Road() {
        f.app.reset();
        WritingMusic::setShared(nullptr);
    }
    // Tests use the result both as the screen to press on and as the check of which screen is
    // shown, so it is fetched again after a step that changes the screen.
    template <typename View> View* screen() const { return waveScreen<View>(*app); }
    WritingModel& model() const { return app->writing(); }
    WritingLog& log() const { return app->writingLog(); }
    DoneLog& wins() const { return app->doneLog(); }
    void advance(double s) { f.clock.advance(s); }

    // From the setup: start, type (in the app) and finish.
    WritingResultView* writeAndFinish(const QString& text, double seconds = 60) {
        // Must be called with the setup showing. The place chosen in the model decides the way:
        // paper needs a second press, because finishing leads to a page count that is then saved,
        // while the editor goes straight to the result.
        screen<WritingSetupView>()->startButton()->click();
        if (model().place() == WritingPlace::paper) {
            advance(seconds);
            screen<WritingPaperView>()->finishButton()->click();
            screen<WritingPaperView>()->saveButton()->click();
        } else {
            // Set after the start, because starting clears the text.
            model().setText(text);
            advance(seconds);
            screen<WritingEditorView>()->finishButton()->click();
        }
        return screen<WritingResultView>();
    }
};

class TestWritingRoad : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }
    // Runs before each test function and each data row. The stores and the saved texts lie on disk
    // and outlast a Road, and the tests read entry 0 or expect an exact count, so leftovers would
    // break them.
    void init() {
        QFile::remove(WritingLog::defaultURL());
        QFile::remove(DoneLog::defaultURL());
        QDir(Paths::documents()).removeRecursively();
    }

    void whatsUpOpensTheSetup() {
        Road r;
        QVERIFY(AppDelegate::canRoute(DevaOption::writing));
        QVERIFY(r.screen<WritingSetupView>());
        QVERIFY(r.app->profilePanel()->isVisible());
        QCOMPARE(r.model().phase(), WritingModel::Phase::setup);
    }

    void setupActions() {
        Road r;
        auto* setup = r.screen<WritingSetupView>();
        setup->textsButton()->click();
        auto* library = r.screen<TextLibraryView>();
        QVERIFY(library);
        QCOMPARE(r.app->textLibrary(), library);
        library->backButton()->button()->click();
        QVERIFY(r.screen<WritingSetupView>());
        // Close puts the panel aside and reopenDeva brings it back still at the setup, whereas
        // back, pressed below, ends the road and shows What's up.
        r.screen<WritingSetupView>()->findChild<PillButton*>(QStringLiteral("close"))->click();
        QCOMPARE(r.app->hiddenDevaPanel(), r.app->profilePanel());
        r.app->reopenDeva();
        r.screen<WritingSetupView>()->findChild<BackButton*>()->button()->click();
        QVERIFY(!r.app->profilePanel()->isVisible());
        QVERIFY(r.app->whatsUpPanel()->isVisible());
    }

    void startEnlargesAndBackStoresNothing() {
        Road r;
        // A leftover from before the start; the editor must open empty.
        r.model().setText(QStringLiteral("old"));
        r.screen<WritingSetupView>()->startButton()->click();
        QCOMPARE(r.model().phase(), WritingModel::Phase::writing);
        QVERIFY(WaveWindow::shared().expanded());
        QVERIFY(r.app->expandedByWriting());
        auto* editor = r.screen<WritingEditorView>();
        QVERIFY(editor);
        QCOMPARE(r.model().text(), QString());
        r.model().setText(QStringLiteral("szkic"));
        // Going back throws the draft away, makes the window small again and stores neither a
        // record nor a win.
        pressConfirming(editor->nav(), editor->nav()->backButton());
        QCOMPARE(r.model().phase(), WritingModel::Phase::setup);
        QCOMPARE(r.model().text(), QString());
        QVERIFY(!WaveWindow::shared().expanded());
        QVERIFY(r.screen<WritingSetupView>());
        QVERIFY(r.log().sessions().isEmpty() && r.wins().entries().isEmpty());
    }

    // One row for each writing place, because the editor and the paper screen have their own
    // navigation and both must forget the session.
    void closeFromTheSessionForgetsIt_data() {
        QTest::addColumn<bool>("paper");
        QTest::newRow("editor") << false;
        QTest::newRow("paper") << true;
    }
    void closeFromTheSessionForgetsIt() {
        QFETCH(bool, paper);
        Road r;
        r.model().setPlace(paper ? WritingPlace::paper : WritingPlace::app);
        r.screen<WritingSetupView>()->startButton()->click();
        r.model().setText(QStringLiteral("x"));
        r.advance(90);
        GuardedNav* nav = paper ? r.screen<WritingPaperView>()->nav() : r.screen<WritingEditorView>()->nav();
        pressConfirming(nav, nav->closeButton());
        QVERIFY(!r.app->profilePanel()->isVisible());
        // Unlike closing at the setup, closing during a session leaves no panel to reopen.
        QVERIFY(!r.app->hiddenDevaPanel());
        QCOMPARE(r.model().phase(), WritingModel::Phase::setup);
        QCOMPARE(r.model().text(), QString());
        QVERIFY(r.log().sessions().isEmpty() && r.wins().entries().isEmpty());
    }

    void paperCountAndItsBack() {
        Road r;
        r.model().setPlace(WritingPlace::paper);
        r.model().setGoal(WritingGoal::pages);
        r.screen<WritingSetupView>()->startButton()->click();
        r.advance(100);
        auto* paper = r.screen<WritingPaperView>();
        paper->finishButton()->click();
        QCOMPARE(r.model().phase(), WritingModel::Phase::paperCount);
        // These 30 seconds pass during the page count. Elapsed is still 100 after going back, not
        // 130, so the time stood still from the finish on.
        r.advance(30);
        pressConfirming(paper->nav(), paper->nav()->backButton());
        QCOMPARE(r.model().phase(), WritingModel::Phase::writing);
        QCOMPARE(r.model().elapsed(), 100.0);
        // Writing and counting are two steps of one view, which is why the pointer taken before
        // the count may still be used afterwards.
        QCOMPARE(r.screen<WritingPaperView>(), paper); // the same screen goes on
        paper->finishButton()->click();
        r.model().setPaperPages(2.5);
        r.model().setFormat(PageFormat::a5);
        paper->saveButton()->click();
        QCOMPARE(r.model().phase(), WritingModel::Phase::done);
        QVERIFY(r.screen<WritingResultView>());
        const DoneEntry& e = r.wins().entries().at(0);
        QCOMPARE(e.note, std::optional<QString>(QStringLiteral("2,5 str. A5 · na kartce")));
        // A goal in pages has no planned time, so 0 is stored.
        QCOMPARE(e.planned, 0.0);
        // The win carries the id of its session, which ties the two together.
        QCOMPARE(e.writingId, std::optional<QUuid>(r.log().sessions().at(0).id));

        // Back from the result: the record and its win go, the page count again.
        auto* result = r.screen<WritingResultView>();
        pressConfirming(result->nav(), result->nav()->backButton());
        QVERIFY(r.log().sessions().isEmpty() && r.wins().entries().isEmpty());
        QCOMPARE(r.model().phase(), WritingModel::Phase::paperCount);
        // isHidden asks about the step's own state, whatever its parents show.
        QVERIFY(!r.screen<WritingPaperView>()->countStep()->isHidden());
    }

    void finishingInTheApp() {
        Road r;
        r.model().setMinutes(20);
        auto* setup = r.screen<WritingSetupView>();
        setup->startButton()->click();
        QString text;
        // Each "słowo " has 6 characters, so 119 of them make 714. The next line fills up to 3000
        // with 2286 letters x, which count as one more word: 120 in all.
        for (int i = 0; i < 119; ++i)
            text += QStringLiteral("słowo ");
        text += QString(3000 - text.size(), QLatin1Char('x'));
        for (int i = 0; i <= 15; ++i) { // changes from 5 s to 80 s: a streak of 75 s
            r.model().setText(text.left(200 * i));
            r.advance(5);
        }
        r.model().setText(text);
        r.screen<WritingEditorView>()->finishButton()->click();
        QCOMPARE(r.log().sessions().size(), 1);
        const WritingSession& s = r.log().sessions().at(0);
        QCOMPARE(s.words, 120);
        QCOMPARE(s.streak, 75.0);
        const DoneEntry& e = r.wins().entries().at(0);
        QCOMPARE(e.task, QStringLiteral("Pisanie: Strumień świadomości"));
        QCOMPARE(e.note,
                 std::optional<QString>(QStringLiteral("120 słów · 1 str. A4 · najdłuższy ciąg 1:15")));
        // Twenty minutes as seconds: 20 × 60.
        QCOMPARE(e.planned, 1200.0);
        QCOMPARE(e.worked, s.seconds);
        // The record and the win carry the same moment.
        QCOMPARE(e.finished, s.date);
        QVERIFY(r.screen<WritingResultView>());
        QVERIFY(WaveWindow::shared().expanded());
    }

    // writingEntry is static and needs no running application, so the wording is checked on a
    // session filled in by hand.
    void theWinsNote() {
        WritingSession s;
        s.place = WritingPlace::app;
        s.words = 120;
        s.pages = 1;
        s.format = PageFormat::a4;
        s.streak = 75;
        s.title = QStringLiteral("Esej");
        QCOMPARE(AppDelegate::writingEntry(s, WritingGoal::time, 20).note,
                 std::optional<QString>(QStringLiteral("120 słów · 1 str. A4 · najdłuższy ciąg 1:15")));
        QCOMPARE(AppDelegate::writingEntry(s, WritingGoal::time, 20).planned, 1200.0);
        // The 20 minutes are passed in again, but with a goal in pages they do not count as a
        // plan.
        QCOMPARE(AppDelegate::writingEntry(s, WritingGoal::pages, 20).planned, 0.0);
        // The words and the streak are still set from above, yet the note for paper leaves them
        // out and names just the pages and the place.
        s.place = WritingPlace::paper;
        s.pages = 2.5;
        s.format = PageFormat::a5;
        QCOMPARE(AppDelegate::writingEntry(s, WritingGoal::pages, 20).note,
                 std::optional<QString>(QStringLiteral("2,5 str. A5 · na kartce")));
        QCOMPARE(AppDelegate::writingEntry(s, WritingGoal::pages, 20).task, QStringLiteral("Pisanie: Esej"));
    }

    // Going back from an unsaved result undoes the finish: the record and the win are removed, and
    // the same text and time go on in the editor.
    void backFromTheResultResumesTheText() {
        Road r;
        auto* result = r.writeAndFinish(QStringLiteral("Mój tekst"), 60);
        r.advance(30);
        pressConfirming(result->nav(), result->nav()->backButton());
        QVERIFY(r.log().sessions().isEmpty() && r.wins().entries().isEmpty());
        QCOMPARE(r.model().phase(), WritingModel::Phase::writing);
        QCOMPARE(r.screen<WritingEditorView>()->editor()->toPlainText(), QStringLiteral("Mój tekst"));
        // The 30 seconds spent on the result are not counted: 60 written, then 10 more give 70,
        // not 100.
        QCOMPARE(r.model().elapsed(), 60.0);
        r.advance(10);
        QCOMPARE(r.model().elapsed(), 70.0);
    }

    void backAfterSavingLeadsToTheSetup() {
        Road r;
        auto* result = r.writeAndFinish(QStringLiteral("Mój tekst"));
        named(result->decision(), "save")->click();
        // Holds a path only after the save, and is read before the back press because that
        // replaces the result view.
        const QString file = *result->savedPath();
        pressConfirming(result->nav(), result->nav()->backButton());
        QVERIFY(r.log().sessions().isEmpty() && r.wins().entries().isEmpty());
        // Back removes the record and the win but leaves the saved file on the disk. With the text
        // saved, the road returns to the setup and not to the editor.
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(r.model().phase(), WritingModel::Phase::setup);
        QVERIFY(r.screen<WritingSetupView>());
        QVERIFY(!WaveWindow::shared().expanded());
    }

    // With no text there is nothing to resume, so back leads to the setup even though nothing was
    // saved.
    void backWithoutTextLeadsToTheSetup() {
        Road r;
        auto* result = r.writeAndFinish(QString());
        pressConfirming(result->nav(), result->nav()->backButton());
        QVERIFY(r.screen<WritingSetupView>());
        QVERIFY(r.log().sessions().isEmpty());
    }

    void burnKeepsTheScreen() {
        Road r;
        auto* result = r.writeAndFinish(QStringLiteral("x"));
        // Burning takes two presses, and the stores are checked after the second.
        named(result->decision(), "burn")->click();
        named(result->decision(), "confirmBurn")->click();
        QVERIFY(r.log().sessions().isEmpty() && r.wins().entries().isEmpty());
        // The same view stays open and shows the choice, so the user is not moved away from the
        // result.
        QCOMPARE(r.screen<WritingResultView>(), result);
        QCOMPARE(result->choice(), ResultChoice::burned);
    }

    void againAndFinish() {
        Road r;
        auto* result = r.writeAndFinish(QString());
        named(result->decision(), "save")->click();
        result->againButton()->click();
        QVERIFY(r.screen<WritingSetupView>());
        QVERIFY(!WaveWindow::shared().expanded());
        // Starting again keeps the finished session, unlike back, which removes it.
        QCOMPARE(r.log().sessions().size(), 1);
        // The first result view has been replaced, so the pointer is taken anew for the second
        // round.
        result = r.writeAndFinish(QString());
        named(result->decision(), "save")->click();
        result->finishButton()->click();
        QVERIFY(!r.app->profilePanel()->isVisible());
        QVERIFY(r.app->whatsUpPanel()->isVisible());
        QVERIFY(!WaveWindow::shared().expanded());
    }

    // Closing without a choice drops the text from the model, but the record and the win remain.
    // No panel is kept for reopening.
    void closingTheResultKeepsTheSession() {
        Road r;
        auto* result = r.writeAndFinish(QStringLiteral("niezapisany"));
        pressConfirming(result->nav(), result->nav()->closeButton());
        QCOMPARE(r.model().text(), QString());
        QCOMPARE(r.log().sessions().size(), 1);
        QCOMPARE(r.wins().entries().size(), 1);
        QVERIFY(!r.app->hiddenDevaPanel());
    }

    void openingTheSavedText() {
        Road r;
        auto* result = r.writeAndFinish(QStringLiteral("Do przeczytania."));
        named(result->decision(), "save")->click();
        result->openTextButton()->click();
        auto* library = r.screen<TextLibraryView>();
        QVERIFY(library);
        // The library opens at the text itself, with its list hidden, and the window stays as
        // large as it was for the writing.
        QVERIFY(library->listPage()->isHidden());
        QCOMPARE(library->readingText()->text(), QStringLiteral("Do przeczytania."));
        QVERIFY(WaveWindow::shared().expanded());
        library->findChild<PillButton*>(QStringLiteral("close"))->click();
        QCOMPARE(r.app->hiddenDevaPanel(), r.app->profilePanel());
        r.app->reopenDeva();
        // The library that comes back after the close is the same object, so the pointer still
        // holds. The reader is closed first, so that back is pressed from the list.
        library->library().closeReader();
        library->backButton()->button()->click();
        QVERIFY(r.screen<WritingSetupView>());
    }

    void theWinsListReadsTheText() {
        Road r;
        auto* result = r.writeAndFinish(QStringLiteral("Tekst z listy."));
        named(result->decision(), "save")->click();
        const QUuid id = r.log().sessions().at(0).id;
        r.app->openDoneList();
        auto* list = r.screen<DoneListView>();
        QVERIFY(list);
        PillButton* read = nullptr;
        for (PillButton* b : list->findChildren<PillButton*>())
            if (b->text() == QStringLiteral("Czytaj tekst"))
                read = b;
        QVERIFY(read);
        read->click();
        auto* library = r.screen<TextLibraryView>();
        QVERIFY(library);
        // The id shows that the button opened the text of this very win.
        QCOMPARE(library->library().reading()->session.id, id);
        library->library().closeReader();
        library->backButton()->button()->click();
        // Back returns to the screen the library was opened from: the wins list here, the setup in
        // openingTheSavedText.
        QVERIFY(r.screen<DoneListView>());

        // A text whose file is gone is not offered.
        QFile::remove(*r.log().sessions().at(0).file);
        r.app->openDoneList();
        bool offered = false;
        for (PillButton* b : r.screen<DoneListView>()->findChildren<PillButton*>())
            offered = offered || b->text() == QStringLiteral("Czytaj tekst");
        QVERIFY(!offered);
    }

    void aPendingEditIsWrittenWhenTheApplicationGoes() {
        QString file;
        {
            // The Road lives in its own block, so the application is gone before the file is read
            // below.
            Road r;
            auto* result = r.writeAndFinish(QStringLiteral("Przed."));
            named(result->decision(), "save")->click();
            file = *result->savedPath();
            result->openTextButton()->click();
            TextLibrary& lib = r.screen<TextLibraryView>()->library();
            lib.startEditing(lib.reading()->body);
            lib.setDraft(QStringLiteral("Po."));
            // Makes sure the edit is still waiting. Had it been written already, the test would
            // say nothing about the write at the end.
            QVERIFY(lib.savePending());
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compares just the end of the file, where the new text stands with a closing line break.
        QVERIFY(f.readAll().endsWith("Po.\n"));
    }

    // Replacing the library with another screen writes its waiting save.
    void aPendingEditIsWrittenWhenTheScreenChanges() {
        Road r;
        auto* result = r.writeAndFinish(QStringLiteral("Przed."));
        named(result->decision(), "save")->click();
        const QString file = *result->savedPath();
        result->openTextButton()->click();
        TextLibrary& lib = r.screen<TextLibraryView>()->library();
        lib.startEditing(lib.reading()->body);
        lib.setDraft(QStringLiteral("Po."));
        // The test lets no time pass after the draft is set, so the write must come from the
        // change of screen. The library reference is not used again, since its screen has been
        // replaced.
        r.app->openDoneList();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().endsWith("Po.\n"));
    }
};

QTEST_MAIN(TestWritingRoad)
#include "tst_writing_road.moc"
