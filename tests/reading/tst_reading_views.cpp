/*
 * Drives the reading widgets the way a reader would, with clicks and keys, and then looks both at
 * what they show and at what reached the ReadingModel and the ReadingLog. Screens gives a test its
 * own library in a temporary folder, with a model on a clock moved by hand. Views keep pointers to
 * the model and the log, so a test creates Screens first and the view after it. Recordings and the
 * file viewer are replaced by fakes, which also have to exist before the view that uses them.
 * Three tests end up saving a picture of their screen.
 */
#include "../kit/VoiceFakes.h"
#include "PinnedClock.h"
#include "ReadingFixture.h"
#include "WaveRender.h"
#include "kit/DeleteButton.h"
#include "kit/GuardedNav.h"
#include "kit/NumberField.h"
#include "kit/SaveOrBurn.h"
#include "kit/SessionWidgets.h"
#include "kit/SetupControls.h"
#include "kit/VoiceNote.h"
#include "platform/Defaults.h"
#include "platform/FileViewer.h"
#include "platform/ReduceMotion.h"
#include "reading/AddReadingBookView.h"
#include "reading/BookLibraryView.h"
#include "reading/ReadingModel.h"
#include "reading/ReadingParts.h"
#include "reading/ReadingResultView.h"
#include "reading/ReadingSessionView.h"
#include "reading/ReadingSetupView.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

namespace {

QDateTime at(int day, int hour) {
    return QDateTime(QDate(2025, 3, day), QTime(hour, 0), Qt::UTC);
}

// A widget without an opacity effect counts as fully opaque, so a view may either remove the
// effect or set it to 1.
qreal opacityOf(QWidget* w) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

// Sends one key at a time, so handlers run for each character, unlike setText. It does not empty
// the field first; a caller that wants to replace the text has to clear it.
void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

// A library, a model on the library's clock and a defaults file of their own.
struct Screens {
    // Members are destroyed in reverse order, so the folder with its clock and directory must stay
    // first: the defaults, the log and the model all work on it.
    LibraryFolder folder;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<ReadingLog> log;
    std::unique_ptr<ReadingModel> model;
    ReduceMotionSetting motion;

    Screens() {
        defaults = std::make_unique<Defaults>(folder.dir.filePath(QStringLiteral("test.defaults")));
        log = folder.open();
        model = std::make_unique<ReadingModel>(&folder.clock, defaults.get());
        // Reduced motion makes changes take effect at once, so a test can check the final state
        // without waiting for an animation.
        motion.setDesktopReducesMotion(true);
    }
    // The view points into this Screens and must go before it. Its callbacks do nothing, so the
    // tests see only what the view does to the model and the log. Without an error text the view
    // starts as after a successful load.
    std::unique_ptr<ReadingSetupView> setup(std::optional<QString> error = std::nullopt) {
        auto v = std::make_unique<ReadingSetupView>(
            model.get(), log.get(), [] {}, [] {}, error, [] {}, [] {}, &motion);
        v->resize(540, 720);
        return v;
    }
};

} // namespace

class TestReadingViews : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this slot once before the others and skips them all if it fails, so no test
    // writes files before the check of the home folder.
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void setupOfAnEmptyLibrary() {
        Screens s;
        auto v = s.setup();
        v->show();
        // isVisibleTo asks whether the widget would show if the view did, so the answer does not
        // depend on the window system having put the window on screen.
        QVERIFY(v->shelf()->emptyText()->isVisibleTo(v.get()));
        QVERIFY(!v->shelf()->previousArrow()->isVisibleTo(v.get()));
        QVERIFY(!v->bookBlock()->isVisibleTo(v.get()));
        QVERIFY(!v->targetLabel()->isVisibleTo(v.get()));
        QVERIFY(!v->startButton()->isEnabled());
        // The button is also dimmed, to half opacity, while it is disabled; it returns to 1 once a
        // book is chosen.
        QCOMPARE(opacityOf(v->startButton()), 0.5);
        QVERIFY(!v->libraryErrorLabel()->isVisibleTo(v.get()));
    }

    void libraryErrorUntilABookIsSelected() {
        Screens s;
        s.log->addBook(QStringLiteral("Lalka"), QString(), 0);
        // The error comes in through the constructor, although the library here is readable, so
        // this checks only how long the message stays.
        auto v = s.setup(QStringLiteral("Nie udało się odczytać biblioteki książek."));
        v->show();
        QVERIFY(v->libraryErrorLabel()->isVisibleTo(v.get()));
        // One click on the card has to reach the model, and the model's change has to hide the
        // error and enable the start button.
        v->shelf()->cards().first()->click();
        QCOMPARE(s.model->bookTitle(), QStringLiteral("Lalka"));
        QVERIFY(!v->libraryErrorLabel()->isVisibleTo(v.get()));
        QVERIFY(v->startButton()->isEnabled());
        QCOMPARE(opacityOf(v->startButton()), 1.0);
    }

    void setupPagesRow() {
        Screens s;
        s.log->addBook(QStringLiteral("Lalka"), QString(), 300);
        // The title is found whatever its letter case: the 300 pages below come from the stored
        // "Lalka".
        s.model->choose(QStringLiteral("lalka"), *s.log);
        auto v = s.setup();
        v->show();
        // The bar counts pages already read, one less than the start page: a new book starts on
        // page 1, so 0 are read. The remaining count includes the start page and is still 300.
        QCOMPARE(v->progressBar()->caption(), QStringLiteral("strona 0 z 300 · 0% książki"));
        QCOMPARE(v->remainingLabel()->text(), QStringLiteral("Do końca: 300 str."));
        QCOMPARE(v->savePagesButton()->text(), QStringLiteral("Zapisano"));
        QVERIFY(!v->savePagesButton()->isEnabled());

        v->startStepper()->steps()[1]->click(); // plus
        QCOMPARE(s.model->startPage(), 2);
        QCOMPARE(v->savePagesButton()->text(), QStringLiteral("Zapisz"));
        // The button compares the current values with the library's instead of remembering that
        // something was touched: 1 to 2 and back to 1 counts as saved again.
        v->startStepper()->steps()[0]->click();
        QCOMPARE(v->savePagesButton()->text(), QStringLiteral("Zapisano")); // back to the library's values
        v->startStepper()->steps()[1]->click();
        // Only this click writes the start page to the log; the stepper alone changes the model.
        v->savePagesButton()->click();
        QCOMPARE(s.log->book(QStringLiteral("Lalka"))->currentPage, 2);
        QCOMPARE(v->savePagesButton()->text(), QStringLiteral("Zapisano"));

        // An emptied field means an unknown page count, stored in the model as 0. There is then no
        // share to draw, so the hint takes the bar's place.
        v->totalField()->input()->clear();
        QCOMPARE(s.model->totalPages(), 0);
        QVERIFY(v->pagesHint()->isVisibleTo(v.get()));
        QVERIFY(!v->progressBar()->isVisibleTo(v.get()));
    }

    void goalChips() {
        Screens s;
        s.log->addBook(QStringLiteral("Lalka"), QString(), 0);
        s.model->choose(QStringLiteral("Lalka"), *s.log);
        auto v = s.setup();
        v->show();
        // The field already holds the model's minutes, and typed keys would be added to them.
        v->minutesField()->input()->clear();
        type(v->minutesField()->input(), QStringLiteral("25"));
        QCOMPARE(s.model->minutes(), 25);
        // The chips follow the number, not the last click: 25 matches no preset, so none is lit,
        // while typing 30 lights the third one.
        for (Chip* c : v->minuteChips())
            QVERIFY(!c->selected());
        v->minutesField()->input()->clear();
        type(v->minutesField()->input(), QStringLiteral("30"));
        QVERIFY(v->minuteChips()[2]->selected());

        v->goalChips()[1]->click();
        QCOMPARE(s.model->goal(), ReadingGoal::pages);
        // Changed directly in the model, so the label also has to follow changes that no widget on
        // this screen made.
        s.model->setStartPage(51);
        // The second page chip sets 10 pages: 51 + 10 = 61.
        v->pageChips()[1]->click();
        QCOMPARE(v->targetPageLabel()->text(), QStringLiteral("→ do strony 61"));
        // A goal of 0 still points one page ahead, 51 + 1 = 52, in agreement with the goal line of
        // the session screen.
        s.model->setPageGoal(0);
        QCOMPARE(v->targetPageLabel()->text(), QStringLiteral("→ do strony 52"));
    }

    void addingABookSelectsIt() {
        Screens s;
        s.log->addBook(QStringLiteral("Lalka"), QString(), 0);
        auto v = s.setup();
        v->show();
        v->shelf()->findChild<AddReadingBookButton*>()->click();
        QVERIFY(v->addingBook());
        AddReadingBookView* form = v->addBookForm();
        type(form->titleField(), QStringLiteral("Nowa"));
        // Return in the title field saves the form. Closing it, choosing the new book in the model
        // and marking its card all follow from this one key.
        QTest::keyClick(form->titleField(), Qt::Key_Return);
        QVERIFY(!v->addingBook());
        QCOMPARE(s.model->bookTitle(), QStringLiteral("Nowa"));
        QCOMPARE(v->shelf()->selected(), std::optional<QString>(QStringLiteral("Nowa")));
    }

    void shelfArrowsAndCards() {
        Screens s;
        QStringList chosen;
        // The shelf only reports the wanted title to this callback. The mark moves when its owner
        // calls setSelected, which lets the test check the two halves apart.
        ReadingShelf shelf([&](const QString& t) { chosen << t; }, [] {}, &s.motion);
        shelf.resize(488, 120);
        shelf.show();
        ReadingBook one;
        one.title = QStringLiteral("Jedna");
        // With a single book there is nowhere to go, so the arrows are hidden rather than
        // disabled.
        shelf.setBooks({one});
        QVERIFY(!shelf.previousArrow()->isVisible());
        ReadingBook two = one;
        two.title = QStringLiteral("Druga");
        two.author = QStringLiteral("Ktoś");
        QVector<ReadingBook> books{one, two};
        for (int i = 0; i < 6; ++i) {
            ReadingBook b = one;
            b.title = QStringLiteral("Książka %1").arg(i);
            books << b;
        }
        shelf.setBooks(books);
        QVERIFY(shelf.previousArrow()->isVisible());
        // Nothing is selected, so previous gives the last of the 8 books and next the first. The
        // second click still finds no selection, because the first one only called the callback.
        shelf.previousArrow()->click();
        shelf.nextArrow()->click();
        QCOMPARE(chosen, (QStringList{"Książka 5", "Jedna"}));
        shelf.setSelected(QStringLiteral("Jedna"));
        // The first book has no previous one and the list does not wrap around, so the arrow stays
        // visible but is disabled and dimmed to 0.4.
        QVERIFY(!shelf.previousArrow()->isEnabled());
        QCOMPARE(opacityOf(shelf.previousArrow()), 0.4);
        QVERIFY(shelf.cards().first()->isChecked());
        // The tooltip adds the author, while the accessible name adds the reading status, so a
        // screen reader hears the same status as the card shows.
        QCOMPARE(shelf.cards()[1]->toolTip(), QStringLiteral("Druga · Ktoś"));
        QCOMPARE(shelf.cards()[1]->accessibleName(), QStringLiteral("Druga, Str. 1"));
        // Another letter case selects no card.
        shelf.setSelected(QStringLiteral("jedna"));
        QVERIFY(!shelf.cards().first()->isChecked());
        QVERIFY(shelf.previousArrow()->isEnabled());
        // Reduced motion: the chosen card is centred at once.
        shelf.setSelected(QStringLiteral("Książka 5"));
        // The Stopped state has the value 0, so this means that no animation is running.
        QVERIFY(!shelf.scrollAnimation()->state());
        const int value = shelf.row()->horizontalScrollBar()->value();
        // The last of 8 cards lies outside the 488 pixels of the row, so centring it must have
        // scrolled.
        QVERIFY(value > 0);
        // The setting is read again on each selection: the same call now starts an animation on
        // the shelf that already exists.
        s.motion.setDesktopReducesMotion(false);
        shelf.setSelected(QStringLiteral("Jedna"));
        QCOMPARE(shelf.scrollAnimation()->state(), QAbstractAnimation::Running);
    }

    void pageStepper() {
        qint64 value = 0;
        // The binding reads and writes the local variable itself, so a value assigned behind the
        // stepper's back is the one the next click starts from.
        PageStepper big(Binding<qint64>::to(value), true);
        QCOMPARE(big.steps().size(), 3);
        // The first button takes one away and stops at 0.
        big.steps()[0]->click();
        QCOMPARE(value, 0);
        value = 5;
        // The third button, which only the large stepper has, adds ten: 5 + 10 = 15.
        big.steps()[2]->click();
        QCOMPARE(value, 15);
        QCOMPARE(big.field()->text(), QStringLiteral("15"));
        PageStepper small(Binding<qint64>::to(value), false);
        QCOMPARE(small.steps().size(), 2);
    }

    void addBookForm() {
        Screens s;
        s.log->addBook(QStringLiteral("Deva"), QString(), 0);
        std::optional<ReadingBook> added;
        AddReadingBookView form(
            s.log.get(), [] {}, [&](const ReadingBook& b) { added = b; });
        form.show();
        QVERIFY(!form.saveButton()->isEnabled());
        // A title of blanks counts as empty, so Return must not save, just as the button stays
        // disabled.
        type(form.titleField(), QStringLiteral("   "));
        QTest::keyClick(form.titleField(), Qt::Key_Return);
        QVERIFY(!added);
        // The title is trimmed and compared without regard to letter case, so this finds "Deva".
        // The notice uses the library's spelling, and the form now offers to choose that book
        // instead of adding one.
        form.titleField()->setText(QStringLiteral(" deva "));
        QCOMPARE(form.notice(), QStringLiteral("„Deva” jest już w Twoich książkach."));
        QVERIFY(!form.fieldsShown());
        QCOMPARE(form.saveButton()->text(), QStringLiteral("Wybierz książkę"));
        form.saveButton()->click();
        QCOMPARE(added->title, QStringLiteral("Deva"));
        // Choosing handed over the stored book and did not add a second entry.
        QCOMPARE(s.log->books().size(), 1);

        // Forgets the book from the first half, so that the checks below can only pass with a
        // newly added one.
        added.reset();
        form.titleField()->setText(QStringLiteral("Lalka"));
        QVERIFY(form.fieldsShown());
        // The count is refused because of the blank inside it. The form then stays open with a
        // message, and nothing is added.
        form.pagesField()->setText(QStringLiteral("1 200"));
        form.save();
        QCOMPARE(form.error(), std::optional<QString>(
                                   QStringLiteral("Podaj dodatnią liczbę stron albo zostaw to pole puste.")));
        form.authorField()->setText(QStringLiteral("Prus"));
        QVERIFY(form.error()); // the author leaves the message
        // Changing the field the message is about removes it at once, before the next attempt to
        // save.
        form.pagesField()->setText(QStringLiteral("+12"));
        QVERIFY(!form.error());
        form.save();
        QCOMPARE(added->totalPages, 12);
        QCOMPARE(added->author, std::optional<QString>(QStringLiteral("Prus")));
    }

    void addBookFormOnAnUnreadableLibrary() {
        LibraryFolder f;
        // Written before the log is opened, so the log meets the broken file on its first read.
        f.writeFile("uszkodzony JSON");
        auto log = f.open();
        std::optional<ReadingBook> added;
        AddReadingBookView form(
            log.get(), [] {}, [&](const ReadingBook& b) { added = b; });
        form.titleField()->setText(QStringLiteral("Lalka"));
        form.save();
        QCOMPARE(
            *form.error(),
            QStringLiteral(
                "Nie udało się odczytać biblioteki książek. Sprawdź plik reading.json w danych aplikacji."));
        // A failed save must not call the callback, or the caller would go on with a book that was
        // never stored.
        QVERIFY(!added);
        // Any change to the title takes the message away, so the reader can try again.
        form.titleField()->setText(QStringLiteral("Lalka!"));
        QVERIFY(!form.error());
    }

    void sessionScreen() {
        Screens s;
        s.model->setGoal(ReadingGoal::time);
        s.model->setMinutes(20);
        // The surrounding blanks stay in the model's title; the screen trims it and writes it in
        // capitals.
        s.model->setBookTitle(QStringLiteral(" Lalka "));
        // The view does not stop the session itself: the finish button calls this callback, and
        // the view moves to its end step because the model has stopped.
        ReadingSessionView v(
            s.model.get(), [&] { s.model->stop(std::nullopt); }, [] {}, [] {}, [] {});
        v.resize(540, 720);
        v.show();
        s.model->start();
        QCOMPARE(v.titleLabel()->text(), QStringLiteral("LALKA"));
        QCOMPARE(v.clock()->text(), QStringLiteral("20:00"));
        QVERIFY(v.goalBar()->isVisibleTo(&v));
        QVERIFY(!v.clockProgress()->isVisibleTo(&v)); // no page count
        s.folder.clock.advance(0.5);
        QCOMPARE(v.clock()->text(), QStringLiteral("20:00")); // 19:59.5 rounds half away
        // 0.5 + 60.5 = 61 s read, and 1200 - 61 = 1139 s is 18:59.
        s.folder.clock.advance(60.5);
        QCOMPARE(v.clock()->text(), QStringLiteral("18:59"));
        // Hiding the clock also hides the goal bar, which would give the time away, but the goal's
        // text stays.
        s.model->setHideClock(true);
        QVERIFY(!v.clock()->isVisibleTo(&v));
        QVERIFY(!v.goalBar()->isVisibleTo(&v));
        QVERIFY(v.goalLabel()->isVisibleTo(&v));
        QCOMPARE(v.nav()->backButton()->text(), QStringLiteral("Wstecz"));
        v.finishButton()->click();
        QVERIFY(v.showsEndStep());
        // On the end step the same button leads back into reading, so its label changes with it.
        QCOMPARE(v.nav()->backButton()->text(), QStringLiteral("Czytam dalej"));
        // An end page of 0 gives 0 pages and not a negative number; the 61 s read appear as 1:01.
        s.model->setEndPage(0);
        QCOMPARE(v.resultLabel()->text(), QStringLiteral("0 str. w 1:01"));
        keep(v);
    }

    void resultCommitsOnce() {
        // Declared first, so the fake recorder is in place before the view is built and remains
        // until after the view is gone.
        VoiceFakes voices;
        Screens s;
        s.log->addBook(QStringLiteral("Lalka"), QString(), 300);
        s.model->choose(QStringLiteral("Lalka"), *s.log);
        // The session to beat: 19 pages in 600 s, which is 114 an hour.
        s.log->add(readingSession(QStringLiteral("Lalka"), at(10, 10), 600, 1, 20));
        // 30 pages in 1200 s is 90 an hour. That beats the earlier session in pages and length but
        // not in pace, hence the two records expected below.
        ReadingSession session = readingSession(QStringLiteral("Lalka"), at(14, 10), 1200, 20, 50);
        s.log->add(session);
        int notes = 0;
        QString savedText;
        std::optional<QString> savedVoice;
        bool discarded = false;
        ReadingResultActions actions;
        actions.saveNote = [&](const QString& t, const std::optional<QString>& v) {
            ++notes;
            savedText = t;
            savedVoice = v;
        };
        actions.discard = [&] {
            discarded = true;
            s.log->removeSession(session.id);
        };
        actions.openBook = [] {};
        // The view is given only the id and looks the session up in the log, so the session must
        // be added before this line.
        ReadingResultView v(s.model.get(), s.log.get(), session.id, actions);
        v.resize(540, 720);
        v.show();
        QCOMPARE(v.tiles()[0]->value(), QStringLiteral("20:00"));
        QCOMPARE(v.tiles()[1]->value(), QStringLiteral("30"));
        QCOMPARE(v.tiles()[2]->value(), QStringLiteral("90 str./h"));
        QCOMPARE(v.recordLabel()->text(), QStringLiteral("Nowy rekord: Najwięcej stron, Najdłuższa sesja!"));
        // Until the reader decides to save or burn, another session cannot be started and the way
        // to the book is not offered.
        QVERIFY(!v.againButton()->isEnabled());
        QVERIFY(!v.openBookButton()->isVisibleTo(&v));

        v.noteField()->setText(QStringLiteral("   "));
        // Blanks without a recording are no note: neither the callback nor the log hears of it.
        v.commitNote();
        QCOMPARE(notes, 0);
        QVERIFY(s.log->thoughts().isEmpty());
        // The first call starts recording and the second ends it, leaving a file to attach.
        v.voice()->toggleRecord();
        v.voice()->toggleRecord();
        v.commitNote();
        // Committing again must change nothing, since several ways of leaving the screen may each
        // commit.
        v.commitNote();
        QCOMPARE(notes, 1);
        QCOMPARE(savedText, QString());
        QCOMPARE(savedVoice, std::optional(v.voice()->file()));
        QCOMPARE(s.log->thoughts().size(), 1);
        // The callback got an empty text, but the stored thought has no text at all, so a
        // recording alone does not appear as an empty note.
        QVERIFY(!s.log->thoughts().first().text);
        // The thought takes the session's end page.
        QCOMPARE(s.log->thoughts().first().page, std::optional<qint64>(50));

        // The choice control has several buttons of one class, so the wanted one is found by its
        // label.
        for (PillButton* b : v.saveOrBurn()->findChildren<PillButton*>())
            if (b->text() == QStringLiteral("Zapisz · polecane"))
                b->click();
        QCOMPARE(v.choice(), ResultChoice::saved);
        QVERIFY(v.openBookButton()->isVisibleTo(&v));
        QVERIFY(v.againButton()->isEnabled());
        WaveRender::save(WaveRender::onWave(&v, v.size()), QStringLiteral("reading-result-saved.png"));
    }

    void resultAfterABurn() {
        VoiceFakes voices;
        Screens s;
        s.model->choose(QStringLiteral("Lalka"), *s.log);
        ReadingSession session = readingSession(QStringLiteral("Lalka"), at(14, 10), 1200, 20, 50);
        s.log->add(session);
        ReadingResultActions actions;
        actions.discard = [&] { s.log->removeSession(session.id); };
        ReadingResultView v(s.model.get(), s.log.get(), session.id, actions);
        v.show();
        // At most one click per round. The buttons are looked up again each time and hidden ones
        // passed over, because the first click can change which "Spal" button is on show.
        for (int i = 0; i < 2; ++i)
            for (PillButton* b : v.saveOrBurn()->findChildren<PillButton*>())
                if (b->text() == QStringLiteral("Spal") && b->isVisible()) {
                    b->click();
                    break;
                }
        QCOMPARE(v.choice(), ResultChoice::burned);
        // The session is gone from the log, so the tiles fall back on the model, whose clock never
        // ran in this test.
        QCOMPARE(v.tiles()[0]->value(), QStringLiteral("0:00")); // the model's own time
        QCOMPARE(v.tiles()[1]->value(), QStringLiteral("0"));
        QCOMPARE(v.tiles()[2]->value(), QStringLiteral("—"));
        QCOMPARE(v.recordLabel()->text(),
                 QStringLiteral("Pierwsza sesja z tą książką — następnym razem pobij te liczby."));
        QVERIFY(!v.noteBox()->isVisibleTo(&v));
        QVERIFY(!v.progressBar()->isVisibleTo(&v));
        QVERIFY(v.finishButton()->isEnabled());
        v.noteField()->setText(QStringLiteral("po spaleniu"));
        // After burning, a note has nothing to belong to, so even a direct commit stores no
        // thought.
        v.commitNote();
        QVERIFY(s.log->thoughts().isEmpty());
    }

    void libraryList() {
        // Fixes the present moment and drives the timed label further down through its own clock.
        PinnedClock pinned(at(14, 10));
        Screens s;
        FakeFileViewer files;
        QVector<QUuid> removed;
        BookLibraryActions actions;
        actions.close = [] {};
        actions.removedSessions = [&](const QVector<QUuid>& ids) { removed = ids; };
        // No book has this title, so the library opens on the list instead of a detail page.
        BookLibraryView v(s.log.get(), actions, true, QStringLiteral("Brak"), &files);
        v.resize(540, 720);
        v.show();
        QCOMPARE(v.face(), BookLibraryView::Face::list);
        QCOMPARE(v.listTitle()->text(), QStringLiteral("TWOJE KSIĄŻKI · 0"));
        QCOMPARE(v.summaryTiles()[0]->label(), QStringLiteral("książek"));
        QVERIFY(!v.folderButton()->isEnabled());
        QCOMPARE(v.emptyText()->text(), QStringLiteral("Dodaj książkę, żeby zacząć budować bibliotekę."));
        QVERIFY(!v.copyAllButton()->isVisibleTo(&v));

        // From here the log changes while the view is open, so the checks also show that the view
        // follows the log.
        s.log->addBook(QStringLiteral("Czytana"), QString(), 100);
        s.log->addBook(QStringLiteral("Skończona"), QStringLiteral("Ktoś"), 100);
        s.log->setFinished(QStringLiteral("Skończona"), true);
        QVector<QUuid> ids;
        for (int i = 0; i < 3; ++i) {
            ReadingSession r = readingSession(QStringLiteral("Czytana"), at(10 + i, 10), 600, 1, 5);
            // Prepending puts the newest session first, the order in which the deletion reports
            // the ids below.
            ids.prepend(r.id);
            s.log->add(r);
        }
        s.log->addThought(readingThought(QStringLiteral("Bez książki"), at(12, 10), QStringLiteral("t")));
        QCOMPARE(v.summaryTiles()[3]->value(), QStringLiteral("1")); // thoughts of a title without a book too
        // The third chip keeps finished books and the second those still being read; the first,
        // number 0, filters nothing.
        v.filterChips()[2]->click();
        QCOMPARE(v.cards().size(), 1);
        QCOMPARE(v.cards().first()->objectName(), QStringLiteral("book:Skończona"));
        v.filterChips()[1]->click();
        QCOMPARE(v.cards().first()->objectName(), QStringLiteral("book:Czytana"));
        v.folderButton()->click();
        QCOMPARE(files.opened, QStringList{ReadingLog::booksFolder()});

        // Copying twice within 1.8 s: the label goes back 1.8 s after the first.
        v.copyAllButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), s.log->markdownAll());
        QCOMPARE(v.copyAllButton()->text(), QStringLiteral("Skopiowano spis i wszystkie książki"));
        pinned.clock.advance(1);
        v.copyAllButton()->click();
        // 1 + 0.85 = 1.85 s have passed since the first copy but only 0.85 s since the second, so
        // the second did not restart the wait.
        pinned.clock.advance(0.85);
        QCOMPARE(v.copyAllButton()->text(), QStringLiteral("Kopiuj wszystkie jako Markdown"));

        DeleteButton* remove = v.cardDelete(QStringLiteral("Czytana"));
        // The bin only asks. The book goes with the button that appears next, and the confirmation
        // is remembered under the same key as the card's object name.
        remove->trashButton()->click();
        QCOMPARE(v.confirming(), std::optional<QString>(QStringLiteral("book:Czytana")));
        remove->deleteButton()->click();
        // The caller gets the ids of the sessions that went with the book, newest first.
        QCOMPARE(removed, ids);
        QVERIFY(!s.log->book(QStringLiteral("Czytana")));
        v.setAddingBook(true);
        type(v.addBookForm()->titleField(), QStringLiteral("Nowa"));
        v.addBookForm()->save();
        // The list was showing only books being read; adding one goes back to the unfiltered list,
        // so the new book is sure to be in it.
        QCOMPARE(v.filter(), 0);
        QCOMPARE(v.face(), BookLibraryView::Face::list);
    }

    void libraryDetail() {
        VoiceFakes voices;
        PinnedClock pinned(at(14, 10));
        Screens s;
        FakeFileViewer files;
        // One entry per call, so last() shows what the latest deletion reported.
        QVector<QVector<QUuid>> removed;
        QStringList continued;
        BookLibraryActions actions;
        actions.close = [] {};
        actions.continueReading = [&](const QString& t) { continued << t; };
        actions.removedSessions = [&](const QVector<QUuid>& ids) { removed << ids; };
        s.log->addBook(QStringLiteral("Lalka"), QStringLiteral("Prus"), 320);
        s.log->setPages(QStringLiteral("Lalka"), 150, std::nullopt, {});
        BookLibraryView v(s.log.get(), actions, true, QStringLiteral("Lalka"), &files);
        v.resize(540, 720);
        v.show();
        // A title found in the library opens its detail page straight away.
        QCOMPARE(v.face(), BookLibraryView::Face::detail);
        BookDetail* d = v.detail();
        QCOMPARE(d->authorField()->text(), QStringLiteral("Prus"));
        QCOMPARE(d->tiles()[3]->value(), QStringLiteral("—"));
        QVERIFY(d->revealButton()->isVisibleTo(d));
        d->revealButton()->click();
        QCOMPARE(files.revealed, QStringList{*s.log->markdownURL(QStringLiteral("Lalka"))});

        // Finishing moves the page to the last one, from 150 to 320, and removes the offer to go
        // on reading. The second click takes the mark off again.
        d->finishedButton()->click();
        QCOMPARE(s.log->book(QStringLiteral("Lalka"))->currentPage, 320);
        QVERIFY(!d->continueButton()->isVisibleTo(d));
        d->finishedButton()->click();
        QVERIFY(d->continueButton()->isVisibleTo(d));

        // Typing into an emptied "Jestem na stronie" stores every step.
        d->currentField()->input()->clear();
        QCOMPARE(s.log->book(QStringLiteral("Lalka"))->currentPage, 0);
        type(d->currentField()->input(), QStringLiteral("15"));
        QCOMPARE(s.log->book(QStringLiteral("Lalka"))->currentPage, 15);
        // 15 / 320 is 4.7%, written as 5% in the Markdown.
        QCOMPARE(progressLine(s), QStringLiteral("- Postęp: strona 15 z 320 (5%)"));
        // Each keystroke is stored, and the field stays the one being typed in.
        QLineEdit* author = d->authorField();
        // Puts the cursor at the end without selecting, so the keys are added to "Prus" instead of
        // replacing it.
        author->end(false);
        QTest::keyClicks(author, QStringLiteral(" B."));
        QCOMPARE(s.log->book(QStringLiteral("Lalka"))->author,
                 std::optional<QString>(QStringLiteral("Prus B.")));
        // Each key changes the log, and the log's change refreshes the page. Were the field
        // rebuilt then, the typist would lose focus and cursor, so it must be the very same
        // object.
        QCOMPARE(v.detail()->authorField(), author);
        QCOMPARE(author->text(), QStringLiteral("Prus B."));

        // A thought with only a recording.
        QVERIFY(!d->addThoughtButton()->isEnabled());
        d->voice()->toggleRecord();
        d->voice()->toggleRecord();
        QVERIFY(d->addThoughtButton()->isEnabled());
        d->addThoughtButton()->click();
        QCOMPARE(s.log->thoughts().size(), 1);
        // Here the thought takes the book's current page, the 15 typed above.
        QCOMPARE(s.log->thoughts().first().page, std::optional<qint64>(15));
        QVERIFY(!s.log->thoughts().first().text);
        QCOMPARE(d->thoughtsHeading()->text(), QStringLiteral("MYŚLI · 1"));
        // The recording now belongs to the thought, so the control is emptied and cannot attach it
        // to a second one.
        QVERIFY(!d->voice()->hasFile());

        // Sessions: a 50 s book shows no pace, 61 s one does.
        const ReadingSession a = readingSession(QStringLiteral("Lalka"), at(12, 10), 50, 1, 10);
        s.log->add(a);
        QCOMPARE(d->tiles()[3]->value(), QStringLiteral("—"));
        const ReadingSession b = readingSession(QStringLiteral("Lalka"), at(13, 10), 11, 10, 20);
        s.log->add(b);
        // The pace is taken over the whole book: 9 + 10 pages in 50 + 11 s is 19 * 3600 / 61 =
        // 1121. Neither session is long enough to have a pace of its own.
        QCOMPARE(d->tiles()[3]->value(), QStringLiteral("1121"));
        QCOMPARE(d->sessionRows().size(), 2);
        d->rowDelete(a.id)->trashButton()->click();
        d->rowDelete(a.id)->deleteButton()->click();
        // Only the deleted row's session is reported; the other stays until the reset.
        QCOMPARE(removed.last(), QVector<QUuid>{a.id});

        d->resetButton()->click();
        QCOMPARE(v.confirming(), std::optional<QString>(QStringLiteral("reset")));
        // The reset takes the remaining session and the thoughts and puts the book back on page 1,
        // but keeps the book itself.
        d->resetConfirmButton()->click();
        QCOMPARE(removed.last(), QVector<QUuid>{b.id});
        QVERIFY(s.log->thoughts().isEmpty());
        QVERIFY(d->noSessionsLabel()->isVisibleTo(d));
        QVERIFY(!d->resetControl()->isVisibleTo(d));
        QCOMPARE(s.log->book(QStringLiteral("Lalka"))->currentPage, 1);
        WaveRender::save(WaveRender::onWave(&v, v.size()), QStringLiteral("reading-detail.png"));

        d->continueButton()->click();
        QCOMPARE(continued, QStringList{QStringLiteral("Lalka")});
        // Deleting the book closes its detail page, so d is not used after the confirming click.
        d->deleteButton()->trashButton()->click();
        d->deleteButton()->deleteButton()->click();
        QCOMPARE(v.face(), BookLibraryView::Face::list);
        QVERIFY(!v.selected());
        // The book's Markdown file has to go with it, or the folder would still list a book the
        // library no longer has.
        QVERIFY(!QFileInfo::exists(*s.log->markdownURL(QStringLiteral("Lalka"))));
    }

    void outsideTextIsPlain() {
        Screens s;
        s.log->addBook(QStringLiteral("<b>Pogrubiona</b>"), QStringLiteral("<i>Ktoś</i>"), 0);
        s.log->addThought(
            readingThought(QStringLiteral("<b>Pogrubiona</b>"), at(14, 10), QStringLiteral("<u>myśl</u>")));
        BookLibraryView v(s.log.get(), {}, true, QStringLiteral("<b>Pogrubiona</b>"));
        v.show();
        // A QLabel guesses the format by default and would draw these tags as rich text, so a
        // label showing a title, an author or a thought has to be set to plain text.
        for (QLabel* l : v.findChildren<QLabel*>())
            if (l->text().contains(QLatin1Char('<')))
                QCOMPARE(l->textFormat(), Qt::PlainText);
    }

private:
    // Picks the progress line out of the Markdown, so the check does not depend on the lines
    // around it. If there is none, the empty string makes the comparison fail.
    static QString progressLine(Screens& s) {
        for (const QString& line : s.log->markdown(QStringLiteral("Lalka")).split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("- Postęp")))
                return line;
        return {};
    }
    static void keep(QWidget& v) {
        WaveRender::save(WaveRender::onWave(&v, v.size()), QStringLiteral("reading-session.png"));
    }
};

// Widgets need a full QApplication, which this macro creates before running the slots.
QTEST_MAIN(TestReadingViews)
#include "tst_reading_views.moc"
