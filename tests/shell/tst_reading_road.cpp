/*
 * Takes reading sessions through the whole application inside the test process: setup, the timed
 * session, its end page, the result and the library. Road starts the application on emptied
 * stores; the tests then press its buttons directly and move a test clock, so minutes of reading
 * pass at once. waveScreen gives the screen now on the wave as the expected type, which is how the
 * tests know where a step has led. One session leaves traces in the model, the reading log, the
 * wins and the files on disk, and the tests check that these agree after saving, undoing and
 * deleting.
 */
#include "../kit/VoiceFakes.h"
#include "AppFixture.h"
#include "kit/DeleteButton.h"
#include "kit/GuardedNav.h"
#include "kit/SaveOrBurn.h"
#include "kit/SessionWidgets.h"
#include "kit/VoiceNote.h"
#include "kit/VoiceNoteControls.h"
#include "platform/FloatingPanel.h"
#include "reading/BookLibraryView.h"
#include "reading/ReadingLog.h"
#include "reading/ReadingModel.h"
#include "reading/ReadingResultView.h"
#include "reading/ReadingSessionView.h"
#include "reading/ReadingSetupView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QtTest>

namespace {

// Read from the disk and not from the application's log, so it shows what was really written. A
// file that cannot be opened or parsed gives an empty object, in which the number of sessions
// reads as 0.
QJsonObject libraryFile() {
    QFile f(ReadingLog::defaultURL());
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

// Clicks the visible button of that text inside the widget.
bool click(QWidget* inside, const QString& text) {
    // Takes the first button that could really be pressed; hidden or disabled ones with the same
    // text are passed over. False means there was none, which callers turn into a test failure.
    for (PillButton* b : inside->findChildren<PillButton*>())
        if (b->text() == text && b->isVisible() && b->isEnabled()) {
            b->click();
            return true;
        }
    return false;
}

// Uses the log's own naming function, so the tests need not know how a title becomes a file name.
QString markdownPath(const QString& title) {
    return Paths::join(ReadingLog::booksFolder(), ReadingLog::markdownFileName(title));
}

// The application on its real stores in the private home, with a session of
// ten minutes read and ended on its proposed page.
struct Road {
    // The fixture owns the application, and app only points into it. Both live as long as the
    // Road, so each test gets its own launch.
    AppFixture f;
    AppDelegate* app = nullptr;

    Road() {
        // Both stores are emptied before the launch, so that the application starts as it would
        // for a new user.
        AppFixture::writeWins({});
        AppFixture::writeLibrary({});
        app = &f.launch();
        app->showWhatsUp();
    }
    // Null when the setup is not what the wave shows. Tests that only need the setup as a starting
    // point ignore the result.
    ReadingSetupView* openSetup() {
        app->startDevaChat(DevaOption::reading);
        return waveScreen<ReadingSetupView>(*app);
    }
    // Needs the setup open and the model filled in. The first button ends the reading and leads to
    // the end page; the second accepts the page proposed there. Null means the session screen did
    // not come up or the result did not follow it.
    ReadingResultView* readAndSave(double seconds = 600) {
        app->startReading();
        f.clock.advance(seconds);
        auto* session = waveScreen<ReadingSessionView>(*app);
        if (!session)
            return nullptr;
        session->finishButton()->click();
        session->saveButton()->click();
        return waveScreen<ReadingResultView>(*app);
    }
    // Returned by value, so an entry a test has taken stays as it was while the application goes
    // on changing its log.
    QVector<DoneEntry> wins() const { return app->doneLog().entries(); }
};

} // namespace

class TestReadingRoad : public QObject {
    Q_OBJECT
private slots:
    // Required before any Road exists, because its constructor overwrites the wins and the
    // library.
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void aNewUserReadsDeva() {
        Road r;
        ReadingSetupView* setup = r.openSetup();
        QVERIFY(setup);
        QCOMPARE(r.app->reading().bookTitle(), QStringLiteral("Deva"));
        QCOMPARE(r.app->reading().author(), QStringLiteral("Morrowen"));
        // The first book and its Markdown file exist as soon as the setup opens, before any
        // session has been read.
        QVERIFY(QFileInfo::exists(ReadingLog::defaultURL()));
        QVERIFY(QFileInfo::exists(markdownPath(QStringLiteral("Deva"))));
        // isVisibleTo asks whether the label would show if the setup did, so the answer does not
        // depend on the window being mapped.
        QVERIFY(!setup->libraryErrorLabel()->isVisibleTo(setup));
        QVERIFY(!WaveWindow::shared().expanded());

        // 30 minutes is the plan of 1800 seconds that the win reports below. The page count set
        // here reaches the book in the library when the session starts.
        r.app->reading().setTotalPages(300);
        r.app->reading().setGoal(ReadingGoal::time);
        r.app->reading().setMinutes(30);
        setup->startButton()->click();
        QVERIFY(WaveWindow::shared().expanded());
        QVERIFY(r.app->expandedByWriting());
        QCOMPARE(r.app->reading().phase(), ReadingModel::Phase::reading);
        QCOMPARE(r.app->readingLog().book(QStringLiteral("Deva"))->totalPages, 300);

        r.f.clock.advance(600);
        auto* session = waveScreen<ReadingSessionView>(*r.app);
        QVERIFY(session);
        // The clock counts down: 1800 planned seconds less 600 read leave 1200, shown as 20:00.
        QCOMPARE(session->clock()->text(), QStringLiteral("20:00"));
        session->finishButton()->click();
        QCOMPARE(r.app->reading().endPage(), 6); // one page per two minutes, from page 1
        session->saveButton()->click();

        auto* result = waveScreen<ReadingResultView>(*r.app);
        QVERIFY(result);
        const ReadingSession stored = r.app->readingLog().sessions().first();
        QCOMPARE(stored.seconds, 600.0);
        QCOMPARE(stored.endPage, 6);
        const ReadingBook deva = *r.app->readingLog().book(QStringLiteral("Deva"));
        QCOMPARE(deva.currentPage, 6);
        // The book takes its dates from the session itself. As this is its first session,
        // "started" and "updated" are the same moment.
        QCOMPARE(deva.updated, stored.date);
        QCOMPARE(deva.started, std::optional(stored.date));
        QCOMPARE(r.wins().size(), 1);
        const DoneEntry win = r.wins().first();
        QCOMPARE(win.task, QStringLiteral("Czytanie: Deva"));
        // The win carries the session's id. By this link undoing or deleting a session can find
        // the win that belongs to it.
        QCOMPARE(win.readingId, std::optional(stored.id));
        QCOMPARE(win.planned, 1800.0);
        QCOMPARE(win.worked, 600.0);
        // Pages 1 to 6 count as 5 read, and 5 pages in 10 minutes make 30 an hour.
        QCOMPARE(*win.note, QStringLiteral("5 str. (1–6) · 30 str./h"));
        QCOMPARE(libraryFile().value(QStringLiteral("sessions")).toArray().size(), 1);

        QVERIFY(click(result->saveOrBurn(), QStringLiteral("Zapisz · polecane")));
        QCOMPARE(result->choice(), ResultChoice::saved);
        // The spaces around the text are there to show that the thought is trimmed before it is
        // stored.
        result->noteField()->setText(QStringLiteral("  Skupienie rośnie.  "));
        result->finishButton()->click();
        QCOMPARE(r.app->readingLog().thoughts().size(), 1);
        QCOMPARE(*r.app->readingLog().thoughts().first().text, QStringLiteral("Skupienie rośnie."));
        QCOMPARE(r.app->readingLog().thoughts().first().sessionId, std::optional(stored.id));
        // The thought is added behind the figures already in the win's note, which stay as they
        // were.
        QCOMPARE(*r.wins().first().note, QStringLiteral("5 str. (1–6) · 30 str./h · „Skupienie rośnie.”"));
        QVERIFY(!WaveWindow::shared().expanded());
        QVERIFY(r.app->whatsUpPanel()->isVisible());
        QVERIFY(!r.app->profilePanel()->isVisible());
    }

    // Burning and going back undo the session, the book's change and the
    // win, and leave no recording behind.
    void burnAndBackUndo_data() {
        // The same test body runs once for each row, with a new Road each time. The two ways out
        // differ in the middle and share the checks at the end.
        QTest::addColumn<bool>("burn");
        QTest::newRow("burn") << true;
        QTest::newRow("back") << false;
    }
    void burnAndBackUndo() {
        QFETCH(bool, burn);
        // Declared before the Road, so the fakes are in place when the application starts and are
        // destroyed after it.
        VoiceFakes voices;
        Road r;
        r.openSetup();
        // A title the library does not know yet becomes a book at the start.
        r.app->reading().setBookTitle(QStringLiteral("  Nowa książka "));
        r.app->reading().setTotalPages(10);
        r.app->reading().setStartPage(1);
        r.app->reading().setGoal(ReadingGoal::pages);
        r.app->reading().setPageGoal(20);
        ReadingResultView* result = r.readAndSave(900);
        QVERIFY(result);
        const ReadingBook finished = *r.app->readingLog().book(QStringLiteral("Nowa książka"));
        // A goal of 20 pages from page 1 would go past the end of a 10-page book. The page stored
        // is the last one, 10, and the book counts as finished.
        QCOMPARE(finished.currentPage, 10);
        QVERIFY(finished.finished());
        QVERIFY(QFileInfo::exists(markdownPath(QStringLiteral("Nowa książka"))));

        // The recording is left running, so the undo has to stop it as well as delete its file.
        // The file name is taken now, while the note still exists.
        result->voice()->toggleRecord();
        QCOMPARE(voices.recording, 1);
        const QString note = result->voice()->file();
        QVERIFY(QFileInfo::exists(Paths::join(VoiceNote::folder(), note)));
        if (burn) {
            // Burning takes two presses of a button reading "Spal". The search is repeated, so
            // each press goes to the one that is visible at that time.
            QVERIFY(click(result->saveOrBurn(), QStringLiteral("Spal")));
            QVERIFY(click(result->saveOrBurn(), QStringLiteral("Spal")));
            QCOMPARE(result->choice(), ResultChoice::burned);
            // Burning stays on the same result screen, while going back returns to the session at
            // its end page.
            QCOMPARE(waveScreen<ReadingResultView>(*r.app), result);
        } else {
            result->nav()->backButton()->click();
            QVERIFY(click(result->nav(), QStringLiteral("Tak, cofnij")));
            auto* session = waveScreen<ReadingSessionView>(*r.app);
            QVERIFY(session);
            QVERIFY(session->showsEndStep());
            QCOMPARE(r.app->reading().phase(), ReadingModel::Phase::endPage);
        }
        // From here on both ways out must leave the same state: no recording, no session, no win.
        QCOMPARE(voices.recording, 0);
        QVERIFY(!QFileInfo::exists(Paths::join(VoiceNote::folder(), note)));
        QVERIFY(r.app->readingLog().sessions().isEmpty());
        QVERIFY(r.wins().isEmpty());
        // The book came with the session and goes with it, Markdown file and all.
        QVERIFY(!r.app->readingLog().book(QStringLiteral("Nowa książka")));
        QVERIFY(!QFileInfo::exists(markdownPath(QStringLiteral("Nowa książka"))));
        QVERIFY(libraryFile().value(QStringLiteral("sessions")).toArray().isEmpty());
    }

    void undoPutsAnEarlierBookBack() {
        Road r;
        r.openSetup();
        r.app->reading().setTotalPages(20);
        r.app->reading().setGoal(ReadingGoal::pages);
        r.app->reading().setPageGoal(5);
        QVERIFY(r.readAndSave());
        r.app->showReadingSetup(std::nullopt);
        // A copy of the whole book after the first session. The undo further down is measured
        // against it.
        const ReadingBook afterFirst = *r.app->readingLog().book(QStringLiteral("Deva"));
        QCOMPARE(afterFirst.currentPage, 6);
        // From page 6 a goal of 30 pages goes past the last page, 20, so the second session
        // finishes the book. The undo then has a visible change to take back.
        r.app->reading().setPageGoal(30);
        ReadingResultView* second = r.readAndSave();
        QVERIFY(second);
        QVERIFY(r.app->readingLog().book(QStringLiteral("Deva"))->finished());
        // A second session's undo puts back the state after the first.
        second->nav()->backButton()->click();
        QVERIFY(click(second->nav(), QStringLiteral("Tak, cofnij")));
        // The books are compared as a whole and not just by page, so anything else the second
        // session changed has to be put back too.
        QCOMPARE(*r.app->readingLog().book(QStringLiteral("Deva")), afterFirst);
        QCOMPARE(r.app->readingLog().sessions().size(), 1);
        QCOMPARE(r.wins().size(), 1);
    }

    // Once the thought is kept (closed, then reopened) the note box only
    // plays the note that the thought and the win point to.
    void aKeptResultOnlyPlaysItsNote() {
        VoiceFakes voices;
        Road r;
        r.openSetup();
        ReadingResultView* result = r.readAndSave();
        QVERIFY(result);
        QVERIFY(click(result->saveOrBurn(), QStringLiteral("Zapisz · polecane")));
        // The first call starts the recording and the second stops it, which leaves a finished
        // note.
        result->voice()->toggleRecord();
        result->voice()->toggleRecord();
        const QString note = result->voice()->file();
        QVERIFY(!note.isEmpty());
        QVERIFY(result->voiceControls()->findChild<QWidget*>(QStringLiteral("record")));
        // The result is left by its close button here, not by the finish button. The thought has
        // to be kept this way too.
        result->nav()->closeButton()->click();
        QVERIFY(!r.app->profilePanel()->isVisible());
        QCOMPARE(r.app->readingLog().thoughts().first().voiceNote, std::optional(note));
        QCOMPARE(r.wins().first().voiceNote, std::optional(note));

        r.app->reopenDeva();
        // Reopening shows the very same widget and does not build a new one, so what it has
        // already kept is still known to it.
        QCOMPARE(waveScreen<ReadingResultView>(*r.app), result);
        QVERIFY(result->noteKept());
        // The controls are looked up by object name. Recording over or deleting the note would
        // break the links that the thought and the win hold to its file.
        QVERIFY(!result->voiceControls()->findChild<QWidget*>(QStringLiteral("record")));
        QVERIFY(!result->voiceControls()->findChild<QWidget*>(QStringLiteral("delete")));
        QVERIFY(result->voiceControls()->findChild<QWidget*>(QStringLiteral("play")));
        // A second commit adds nothing.
        result->finishButton()->click();
        // The finish button was pressed on a result already kept: still one thought, and the
        // note's file is still there.
        QCOMPARE(r.app->readingLog().thoughts().size(), 1);
        QVERIFY(QFileInfo::exists(Paths::join(VoiceNote::folder(), note)));
    }

    void libraryDeletionsRemoveTheirWins() {
        Road r;
        r.openSetup();
        QVERIFY(r.readAndSave());
        r.app->showReadingSetup(std::nullopt);
        QVERIFY(r.readAndSave());
        QCOMPARE(r.wins().size(), 2);
        // Two sessions exist now, and this is the first in the log's list. Its id picks the row to
        // delete and later shows which win is left.
        const QUuid older = r.app->readingLog().sessions().first().id;

        r.app->showBooks(QStringLiteral("Deva"), [] {});
        auto* library = waveScreen<BookLibraryView>(*r.app);
        QVERIFY(library);
        QCOMPARE(library->face(), BookLibraryView::Face::detail);
        // Found by the session's id and null when the list has no such row. The trash button only
        // asks; the delete button inside it confirms.
        DeleteButton* remove = library->detail()->rowDelete(older);
        QVERIFY(remove);
        remove->trashButton()->click();
        remove->deleteButton()->click();
        QCOMPARE(r.wins().size(), 1);
        QVERIFY(r.wins().first().readingId != std::optional(older));

        // The same two steps on the whole book take its last session and win along, remove its
        // Markdown file and turn the library back to the list.
        library->detail()->deleteButton()->trashButton()->click();
        library->detail()->deleteButton()->deleteButton()->click();
        QVERIFY(r.wins().isEmpty());
        QCOMPARE(library->face(), BookLibraryView::Face::list);
        QVERIFY(!QFileInfo::exists(markdownPath(QStringLiteral("Deva"))));
    }

    void continueReadingOpensTheSetupOnTheBook() {
        Road r;
        r.openSetup();
        // Added straight to the log, so the library holds a second book besides the one the setup
        // had chosen.
        r.app->readingLog().addBook(QStringLiteral("Lalka"), QStringLiteral("Prus"), 600);
        r.app->showBooks(std::nullopt, [] {});
        auto* library = waveScreen<BookLibraryView>(*r.app);
        library->openBook(QStringLiteral("Lalka"));
        library->detail()->continueButton()->click();
        QVERIFY(waveScreen<ReadingSetupView>(*r.app));
        QCOMPARE(r.app->reading().bookTitle(), QStringLiteral("Lalka"));
        // The page count comes with the book: the 600 given above must replace whatever the model
        // held for the first one.
        QCOMPARE(r.app->reading().totalPages(), 600);
    }

    void closingTheSessionCancelsIt() {
        Road r;
        r.openSetup();
        r.app->startReading();
        r.f.clock.advance(30);
        auto* session = waveScreen<ReadingSessionView>(*r.app);
        session->nav()->closeButton()->click(); // under a minute: no question
        QCOMPARE(r.app->reading().phase(), ReadingModel::Phase::setup);
        QVERIFY(!r.app->profilePanel()->isVisible());
        // Cancelling leaves no hidden panel behind, unlike a session that is only put aside.
        QVERIFY(!r.app->hiddenDevaPanel());
        QVERIFY(r.app->readingLog().sessions().isEmpty());
    }

    void aDamagedLibraryRefusesAndSaysSo() {
        // No Road here, since its constructor would write an empty library. The damaged file has
        // to be in place before the launch.
        AppFixture::writeWins({});
        AppFixture::writeLibrary(QStringLiteral("damaged.json"));
        AppFixture f;
        AppDelegate& app = f.launch();
        app.showWhatsUp();
        app.startDevaChat(DevaOption::reading);
        auto* setup = waveScreen<ReadingSetupView>(app);
        QVERIFY(setup);
        QCOMPARE(
            setup->libraryErrorLabel()->text(),
            QStringLiteral("Nie udało się odczytać biblioteki książek. Sprawdź plik reading.json w danych "
                           "aplikacji."));
        QVERIFY(setup->libraryErrorLabel()->isVisibleTo(setup));
        // Starting is refused because a session could not be added to a library that was not read.
        QVERIFY(!setup->startButton()->isEnabled());
        QFile file(ReadingLog::defaultURL());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The bytes must be the same as before the launch. Writing over a file the application
        // could not read would destroy whatever could still be saved from it.
        QCOMPARE(file.readAll(), QByteArray("uszkodzony JSON"));
    }
};

QTEST_MAIN(TestReadingRoad)
#include "tst_reading_road.moc"
