/*
 * Exercises the result screen of a finished writing session together with the log it changes.
 * Result runs a session on the model, stores its record and builds the view with callbacks that
 * count what the view asks for. The tests then click the view's own buttons and compare three
 * things: the choice the view reports, the record in the log, and the files on disk. Saving,
 * burning, leaving and failing to save are covered, with confirmations where something would be
 * lost. A few tests also render the view to a picture.
 */
#include "../kit/VoiceFakes.h"
#include "NamedButtons.h"
#include "TestSupport.h"
#include "WaveRender.h"
#include "WritingRig.h"
#include "kit/GuardedNav.h"
#include "kit/VoiceNote.h"
#include "kit/WaveStyle.h"
#include "platform/FileViewer.h"
#include "platform/Paths.h"
#include "writing/WritingResultView.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

using NamedButtons::named;

// Collects the texts a user would see. Result never shows the view in a window, so isVisible()
// would be false for its labels; isVisibleTo(root) asks instead whether a label would show once
// root does.
QStringList visibleTexts(QWidget* root) {
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (!l->isHidden() && l->isVisibleTo(root))
            out << l->text();
    return out;
}

} // namespace

// A finished session stored in the log, with its result screen.
struct Result {
    WritingRig rig;
    VoiceFakes voices;
    FakeFileViewer viewer;
    WritingSession stored;
    // Counts of the callbacks received, so a test can tell a click that merely asked for
    // confirmation from one that went through.
    int again = 0, finished = 0, closes = 0, discards = 0;
    // Keeps the flag of each back callback: true after a saved text, false when the session was
    // left undecided.
    QList<bool> backs;
    QList<QUuid> opened;
    std::unique_ptr<WritingResultView> view;

    // The shared viewer is a plain pointer to a member of this object, so the destructor has to
    // take it back.
    Result() { FileViewer::setShared(&viewer); }
    ~Result() {
        // The view goes first, while the rig, the fakes and the shared viewer it may use are still
        // in place.
        view.reset();
        FileViewer::setShared(nullptr);
    }

    // Plays a whole session and stores it. The text has to be set after start(), because start()
    // empties it.
    void run(WritingPlace place, const QString& text, double seconds = 600) {
        rig.model->setPlace(place);
        rig.model->start();
        rig.model->setText(text);
        rig.advance(seconds);
        rig.model->stop();
        // A paper session stops at the page count, so it is moved on by hand and keeps the count
        // that start() set.
        if (rig.model->phase() == WritingModel::Phase::paperCount)
            rig.model->setPhase(WritingModel::Phase::done);
        // Taken once and kept: each call to session() gives a new id, and the view, record() and
        // the discard callback must all mean the same one.
        stored = rig.model->session();
        rig.log->add(stored);
    }
    // Builds the screen for the stored session, so run() has to come first. The open callback is
    // spelled out as a std::function because a lambda and nullptr have no common type for the
    // conditional.
    void show(bool withOpen = true) {
        view = std::make_unique<WritingResultView>(
            rig.model.get(), rig.log.get(), stored.id, [this] { ++again; }, [this] { ++finished; },
            withOpen ? std::function<void(const QUuid&)>([this](const QUuid& id) { opened << id; }) : nullptr,
            [this](bool saved) { backs << saved; }, [this] { ++closes; },
            [this] {
                // The record is removed here, in the callback, as the owner of the log would do
                // it.
                ++discards;
                rig.log->remove(stored.id);
            },
            false);
        view->resize(540, 720);
    }
    // Looks the record up afresh on each call, so it shows the latest change and is null once the
    // session is discarded.
    const WritingSession* record() const { return rig.log->find(stored.id); }
    void save() { named(view->decision(), "save")->click(); }
    // Burning takes two clicks; the confirming button is looked up after the first one.
    void burn() {
        named(view->decision(), "burn")->click();
        named(view->decision(), "confirmBurn")->click();
    }
};

class TestWritingResultView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }
    // Empties the documents folder before each test and data row, so no saved text carries over to
    // the next.
    void init() { QDir(Paths::documents()).removeRecursively(); }

    void paperSession() {
        Result r;
        // An earlier paper session under the same title is needed for comparison: without it the
        // screen would speak of a first session, not of a record.
        r.rig.log->add(
            WritingRig::record(QStringLiteral("Strumień świadomości"), WritingPlace::paper, 0, 0.5));
        r.run(WritingPlace::paper, QStringLiteral("ignored"));
        r.show();
        // Text is ignored on paper, so there is none to save or burn, and the screen has just the
        // time and the pages: 600 s is 10:00.
        QVERIFY(!r.view->textMode());
        QCOMPARE(r.view->tileLabels(), (QStringList{"Czas", "Strony A4"}));
        QCOMPARE(r.view->tileValues(), (QStringList{"10:00", "1"}));
        QCOMPARE(r.view->recordLabel()->text(), QStringLiteral("Nowy rekord: Najwięcej stron!"));
        QVERIFY(!r.view->burnTextButton());
        r.save();
        QCOMPARE(r.view->choice(), ResultChoice::saved);
        QVERIFY(visibleTexts(r.view.get()).contains(QStringLiteral("Zapisano.")));
        // Saving a paper session confirms the numbers but writes no text file.
        QVERIFY(!r.record()->file);
    }

    void appSessionWithoutText() {
        Result r;
        // An app session with no text at all: it has all six tiles, but the screen treats it like
        // one without anything to write to disk.
        r.run(WritingPlace::app, QString(), 5);
        r.show();
        QVERIFY(!r.view->textMode());
        QCOMPARE(r.view->tileValues().size(), 6);
        QCOMPARE(r.view->tileValues().at(3), QStringLiteral("0 sł./min"));
        QCOMPARE(r.view->recordLabel()->text(),
                 QStringLiteral("Pierwsza sesja — następnym razem pobij te liczby."));
        // The first click on back just asks; no callback arrives until the question is confirmed.
        r.view->nav()->backButton()->click();
        QVERIFY(r.backs.isEmpty());
        QVERIFY(
            visibleTexts(r.view.get()).contains(QStringLiteral("Cofnąć zapis? Ta sesja zniknie z wyników.")));
        QVERIFY(!r.view->againButton()->isEnabled()); // undecided
    }

    void closingWithTextAsks() {
        Result r;
        r.run(WritingPlace::app, QStringLiteral("Tekst."));
        r.show();
        QVERIFY(r.view->textMode());
        r.view->noteField()->setText(QStringLiteral("  kawa  "));
        // Closing would lose the unsaved text, so the first click must ask and leave the count at
        // 0.
        r.view->nav()->closeButton()->click();
        QCOMPARE(r.closes, 0);
        QVERIFY(
            visibleTexts(r.view.get()).contains(QStringLiteral("Zamknąć? Niezapisany tekst przepadnie.")));
        named(r.view->nav(), "confirm")->click();
        QCOMPARE(r.closes, 1);
        // The note is stored on the confirmed close, trimmed of the spaces around it.
        QCOMPARE(r.record()->note, std::optional<QString>(QStringLiteral("kawa")));
    }

    void savingTheText() {
        Result r;
        r.run(WritingPlace::app, QStringLiteral("Mój tekst."));
        r.show();
        r.save();
        QCOMPARE(r.view->choice(), ResultChoice::saved);
        QVERIFY(r.view->savedPath());
        QCOMPARE(*r.record()->file, *r.view->savedPath());
        QVERIFY(QFileInfo::exists(*r.view->savedPath()));
        // Once the text is in the file the model lets go of it. The view stays in text mode all
        // the same, so that mode must not depend on the model's current text.
        QCOMPARE(r.rig.model->text(), QString());
        QVERIFY(r.view->textMode());
        const QString name = QFileInfo(*r.view->savedPath()).fileName();
        QVERIFY(visibleTexts(r.view.get()).contains(QStringLiteral("Zapisano: ") + name));
        QVERIFY(r.view->againButton()->isEnabled());
        // Compare this with the open button below: showing the file keeps the user on this screen,
        // opening the text stores the note first.
        r.view->revealButton()->click();
        QCOMPARE(r.viewer.revealed, QStringList{*r.view->savedPath()});
        QVERIFY(!r.record()->note); // the reveal stores no note
        r.view->noteField()->setText(QStringLiteral("muzyka"));
        r.view->openTextButton()->click();
        QCOMPARE(r.opened, QList<QUuid>{r.stored.id});
        QCOMPARE(r.record()->note, std::optional<QString>(QStringLiteral("muzyka")));
        r.view->nav()->backButton()->click();
        // With a file written, the question also says that the file stays; the one for a session
        // without text does not mention it.
        QVERIFY(visibleTexts(r.view.get())
                    .contains(QStringLiteral(
                        "Cofnąć zapis? Sesja zniknie z wyników (plik zostaje w Dokumenty/ORVO).")));
        named(r.view->nav(), "confirm")->click();
        QCOMPARE(r.backs, QList<bool>{true});
        // The picture is saved for a person to look at; nothing here compares it.
        const QImage image = WaveRender::onWave(r.view.get(), QSize(540, 720));
        WaveRender::save(image, QStringLiteral("writing-result-saved.png"));
    }

    void burningOnlyTheText() {
        Result r;
        r.run(WritingPlace::app, QStringLiteral("Tekst."));
        r.show();
        r.view->burnTextButton()->click();
        // Burning the text alone counts as saved: the numbers stay in the log, only the text goes,
        // so there is nothing to open or reveal.
        QCOMPARE(r.view->choice(), ResultChoice::saved);
        QVERIFY(visibleTexts(r.view.get()).contains(QStringLiteral("Tekst spalony, liczby zapisane.")));
        QVERIFY(!r.view->openTextButton() && !r.view->revealButton());
        QVERIFY(r.record());
        QCOMPARE(r.rig.model->text(), QString());
        QVERIFY(r.view->finishButton()->isEnabled());
        // A note of spaces alone counts as no note, so finishing must leave the record as it was.
        r.view->noteField()->setText(QStringLiteral("   "));
        // Copied by value, so the old state is still there to compare with after the click.
        const WritingSession before = *r.record();
        r.view->finishButton()->click();
        QCOMPARE(r.finished, 1);
        QCOMPARE(*r.record(), before);
    }

    void aFailedSaveKeepsTheChoiceOpen() {
        // A plain file where the documents folder should be makes the save fail, since no folder
        // can be created below a file. Its parent has to exist first for the file to be opened.
        QDir().mkpath(QFileInfo(Paths::documents()).path());
        QFile blocker(Paths::documents());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Result r;
        r.run(WritingPlace::app, QStringLiteral("Tekst."));
        r.show();
        r.save();
        QCOMPARE(r.view->choice(), ResultChoice::open);
        QVERIFY(!r.view->errorLabel()->isHidden());
        QVERIFY(r.view->errorLabel()->text().startsWith(QStringLiteral("Nie udało się zapisać: ")));
        // The fixed opening is 23 characters long, so anything beyond that means a reason follows
        // it.
        QVERIFY(r.view->errorLabel()->text().size() > 23);
        QCOMPARE(r.rig.model->text(), QStringLiteral("Tekst.")); // the text and the choice stay
        const QImage image = WaveRender::onWave(r.view.get(), QSize(540, 720));
        WaveRender::save(image, QStringLiteral("writing-result-error.png"));
        // With the obstacle gone the same view can save: the failure must not have used up the
        // text or the choice.
        QFile::remove(Paths::documents());
        r.save();
        QCOMPARE(r.view->choice(), ResultChoice::saved);
        QVERIFY(r.view->errorLabel()->isHidden());
    }

    void burningAfterAFailedSave() {
        QDir().mkpath(QFileInfo(Paths::documents()).path());
        QFile blocker(Paths::documents());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Result r;
        r.run(WritingPlace::app, QStringLiteral("Tekst."));
        r.show();
        r.save();
        // A failed save must not block burning: the record is discarded once and the note box
        // disappears with it.
        r.burn();
        QCOMPARE(r.view->choice(), ResultChoice::burned);
        QCOMPARE(r.discards, 1);
        QVERIFY(!r.record());
        QVERIFY(r.view->noteBox()->isHidden());
        // Removed by hand, because init() clears a directory and would leave a plain file standing
        // in its place.
        QFile::remove(Paths::documents());
    }

    // A voice note recorded here goes when the session is burned or undone.
    void ownVoiceNoteGoesWithTheSession_data() {
        QTest::addColumn<bool>("burn");
        QTest::newRow("burn") << true;
        QTest::newRow("back") << false;
    }
    void ownVoiceNoteGoesWithTheSession() {
        QFETCH(bool, burn);
        QDir().mkpath(VoiceNote::folder());
        Result r;
        r.run(WritingPlace::paper, QString());
        r.show();
        // The recording is still running when the session ends, so ending it has to stop the
        // recorder as well as delete the file.
        r.view->voice()->toggleRecord();
        QCOMPARE(r.view->voice()->phase(), VoiceNote::Phase::Recording);
        // The path is read now, while the recording is still there to name it.
        const QString file = QDir(VoiceNote::folder()).filePath(r.view->voice()->file());
        QVERIFY(QFileInfo::exists(file));
        if (burn) {
            r.burn();
        } else {
            r.view->nav()->backButton()->click();
            named(r.view->nav(), "confirm")->click();
            // Nothing was saved, so the callback gets false.
            QCOMPARE(r.backs, QList<bool>{false});
        }
        QCOMPARE(r.voices.recording, 0);
        QVERIFY(!QFileInfo::exists(file));
    }

    void storedVoiceNoteStays() {
        QDir().mkpath(VoiceNote::folder());
        Result r;
        r.run(WritingPlace::paper, QString());
        r.show();
        r.view->voice()->toggleRecord();
        // The second toggle ends the recording, which leaves a finished file.
        r.view->voice()->toggleRecord();
        const QString file = QDir(VoiceNote::folder()).filePath(r.view->voice()->file());
        r.save();
        r.view->againButton()->click(); // stores the note in the record
        QCOMPARE(r.record()->voiceNote, std::optional<QString>(r.view->voice()->file()));
        r.view->nav()->backButton()->click();
        named(r.view->nav(), "confirm")->click();
        // Here the record already refers to the note, so going back must not delete the file; an
        // unstored one goes, as the test above shows.
        QVERIFY(QFileInfo::exists(file));
    }

    void looksRight() {
        Result r;
        r.rig.log->add(
            WritingRig::record(QStringLiteral("Strumień świadomości"), WritingPlace::app, 10, 0.01, 3));
        // 306 characters in two words over 725 s, which is 12:05. The long run of x also shows how
        // the layout copes with large numbers beside the weaker earlier session.
        r.run(WritingPlace::app, QString(300, QLatin1Char('x')) + QStringLiteral(" tekst"), 725);
        r.show();
        const QImage image = WaveRender::onWave(r.view.get(), QSize(540, 720));
        WaveRender::save(image, QStringLiteral("writing-result.png"));
    }
};

// Widgets need a QApplication, which this macro creates, unlike the guiless one.
QTEST_MAIN(TestWritingResultView)
#include "tst_writing_result_view.moc"
