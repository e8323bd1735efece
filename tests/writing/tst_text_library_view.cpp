#include "TestSupport.h"
#include "WaveRender.h"
#include "WritingRig.h"
#include "kit/DeleteButton.h"
#include "kit/GuardedNav.h"
#include "kit/SetupControls.h"
#include "platform/FileViewer.h"
#include "writing/TextLibraryView.h"
#include "writing/WritingText.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

// No test calls show() on the view. The tests therefore ask isHidden(), which tells a widget's own
// state; isVisible() would also depend on the window being shown.
struct Shelf {
    WritingRig rig;
    FakeFileViewer viewer;
    int backs = 0;
    std::unique_ptr<TextLibraryView> view;

    // Set before any view exists, so that a request to show a file lands in viewer.revealed, where
    // a test can read it.
    Shelf() { FileViewer::setShared(&viewer); }
    ~Shelf() {
        // The view goes first, while the log, the clock and the viewer are still there. Then the
        // shared pointer is cleared, because the viewer it points to is a member and is about to
        // be destroyed.
        view.reset();
        FileViewer::setShared(nullptr);
    }
    // The 120 words and 1.33 pages given here come back in the reader's info line.
    WritingSession add(const QString& title, const QString& body, double streak = 0) {
        WritingSession s = WritingRig::record(title, WritingPlace::app, 120, 1.33, streak);
        // A random name keeps the files apart without counting them.
        const QString path =
            rig.dir.filePath(QStringLiteral("texts/%1.md").arg(QUuid::createUuid().toString()));
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(writingFileContent(title, s.seconds, s.words, s.pages, s.format, body).toUtf8());
        f.close();
        s.file = path;
        rig.log->add(s);
        return s;
    }
    // Can be called again: the new view is built first, and the old one is destroyed as it is
    // replaced.
    void open(const std::optional<QUuid>& selected = std::nullopt, bool scrolls = true) {
        view = std::make_unique<TextLibraryView>(
            rig.log.get(), [this] { ++backs; }, [] {}, scrolls, selected, &rig.clock());
        view->resize(540, 720);
    }
    // The cards are areas of one widget, so the click goes to that widget at the card's centre.
    // The index counts the cards now shown, newest first.
    void clickCard(int index) {
        const QRect r = view->cards()->cardRect(index);
        QTest::mouseClick(view->cards(), Qt::LeftButton, {}, r.center());
    }
};

class TestTextLibraryView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void nothingSavedYet() {
        Shelf s;
        s.open();
        QCOMPARE(s.view->headerTitle()->text(), QStringLiteral("TWOJE TEKSTY · 0"));
        // The chip for all texts is there even without a title to filter by.
        QCOMPARE(s.view->chips().size(), 1);
        QCOMPARE(s.view->chips().at(0)->text(), QStringLiteral("Wszystkie"));
        QVERIFY(s.view->chips().at(0)->selected());
        QCOMPARE(s.view->emptyLabel()->text(),
                 QStringLiteral("Jeszcze nic. Po pisaniu kliknij „Zapisz tekst” — tekst pojawi się tutaj."));
        QVERIFY(s.view->copyAllButton()->isHidden());
        // From the list, back leaves the library and so reaches the callback that counts.
        s.view->backButton()->button()->click();
        QCOMPARE(s.backs, 1);
    }

    void searchingAndFiltering() {
        Shelf s;
        s.add(QStringLiteral("Esej"), QStringLiteral("Kot"));
        s.add(QStringLiteral("Powieść"), QStringLiteral("Pies"));
        s.open();
        QCOMPARE(s.view->headerTitle()->text(), QStringLiteral("TWOJE TEKSTY · 2"));
        // One chip for all texts and one for each of the two titles.
        QCOMPARE(s.view->chips().size(), 3);
        QCOMPARE(s.view->copyAllButton()->text(), QStringLiteral("Kopiuj wszystkie (2) jako Markdown"));
        QTest::keyClicks(s.view->searchField(), QStringLiteral("zzz"));
        // A search without a result has its own wording, different from that of a library with no
        // texts. The header still counts all the saved texts.
        QCOMPARE(s.view->emptyLabel()->text(), QStringLiteral("Nic nie pasuje do wyszukiwania."));
        QCOMPARE(s.view->headerTitle()->text(), QStringLiteral("TWOJE TEKSTY · 2"));
        s.view->searchField()->clear();
        QTest::keyClicks(s.view->searchField(), QStringLiteral("PIES"));
        QCOMPARE(s.view->cards()->cardList().size(), 1);
        QCOMPARE(s.view->copyAllButton()->text(), QStringLiteral("Kopiuj wszystkie (1) jako Markdown"));
        s.view->copyAllButton()->click();
        QCOMPARE(s.view->copyAllButton()->text(), QStringLiteral("Skopiowano 1 tekstów jako Markdown"));
        // The message gives way to the button's usual text after 1.8 s.
        s.rig.advance(1.8);
        QCOMPARE(s.view->copyAllButton()->text(), QStringLiteral("Kopiuj wszystkie (1) jako Markdown"));
        s.view->searchField()->clear();
        // "o" keeps both texts, one by its body "Kot" and the other by its title "Powieść". The
        // single card below is therefore the work of the chip.
        QTest::keyClicks(s.view->searchField(), QStringLiteral("o"));
        // Chip 0 stands for all texts, and chip 1 for the title of the newest one, "Powieść".
        s.view->chips().at(1)->click();
        QVERIFY(s.view->chips().at(1)->selected());
        QCOMPARE(s.view->cards()->cardList().size(), 1);
        QCOMPARE(s.view->cards()->cardList().at(0).title, QStringLiteral("Powieść"));
    }

    void readerAndItsEdit() {
        Shelf s;
        const WritingSession text = s.add(QStringLiteral("Esej"), QStringLiteral("Pierwsze zdanie."), 75);
        s.open();
        s.clickCard(0);
        QVERIFY(s.view->listPage()->isHidden());
        QCOMPARE(s.view->headerTitle()->text(), QStringLiteral("TWOJE TEKSTY"));
        QCOMPARE(s.view->readingText()->text(), QStringLiteral("Pierwsze zdanie."));
        // Only the end of the line is compared. 1.33 pages are rounded to "1,3" with a decimal
        // comma, and a streak of 75 s reads 1:15.
        QVERIFY(s.view->infoLine()->text().endsWith(
            QStringLiteral("120 słów · 1,3 str. A4 · 10:00 · ciąg 1:15")));
        QVERIFY(s.view->noteLine()->isHidden());
        QVERIFY(!s.view->voicePlayback());
        s.view->folderButton()->click();
        QCOMPARE(s.viewer.revealed, QStringList{*text.file});

        // A double click on the text opens the edit without the button.
        QTest::mouseDClick(s.view->readingText(), Qt::LeftButton);
        QVERIFY(s.view->library().editing());
        QCOMPARE(s.view->editButton()->text(), QStringLiteral("Gotowe"));
        QCOMPARE(s.view->statusLabel()->text(), QStringLiteral("2 słów · zapis automatyczny"));
        QCOMPARE(s.view->editor()->toPlainText(), QStringLiteral("Pierwsze zdanie."));
        // Without this the typed words would go in at the cursor's place and not after the
        // sentence.
        s.view->editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(s.view->editor(), QStringLiteral(" Drugie."));
        // The words are counted from the draft at once, while the save still waits for its 0.7 s.
        QCOMPARE(s.view->statusLabel()->text(), QStringLiteral("3 słów · zapisywanie…"));
        s.rig.advance(0.7);
        QCOMPARE(s.view->statusLabel()->text(), QStringLiteral("3 słów · zapisano ✓"));
        // The record is the copy made before the edit, so the new words can only have come from
        // the file it names.
        QCOMPARE(*writingBody(text), QStringLiteral("Pierwsze zdanie. Drugie."));
        s.view->editButton()->click();
        QVERIFY(!s.view->library().editing());
        QCOMPARE(s.view->readingText()->text(), QStringLiteral("Pierwsze zdanie. Drugie."));
        QVERIFY(s.view->statusLabel()->isHidden());

        // From the reader, back returns to the list and must not call the callback that leaves the
        // library.
        s.view->backButton()->button()->click();
        QVERIFY(!s.view->listPage()->isHidden());
        QCOMPARE(s.backs, 0);
    }

    void deletingFromTheReader() {
        Shelf s;
        const WritingSession text = s.add(QStringLiteral("Esej"), QStringLiteral("Do usunięcia."));
        s.open(text.id);
        QVERIFY(s.view->listPage()->isHidden());
        // The first click only asks. Cancelling takes the question away, and the file goes after a
        // second request and its confirmation.
        s.view->deleteButton()->trashButton()->click();
        QVERIFY(!s.view->confirmLine()->isHidden());
        s.view->deleteButton()->cancelButton()->click();
        QVERIFY(s.view->confirmLine()->isHidden());
        s.view->deleteButton()->trashButton()->click();
        s.view->deleteButton()->deleteButton()->click();
        QVERIFY(!QFileInfo::exists(*text.file));
        QVERIFY(!s.view->listPage()->isHidden());
        QCOMPARE(s.view->headerTitle()->text(), QStringLiteral("TWOJE TEKSTY · 0"));
        // Deleting removes the text, not the session: the header counts no texts, yet the log
        // keeps its record.
        QCOMPARE(s.rig.log->sessions().size(), 1);
    }

    void noteAndVoiceNote() {
        Shelf s;
        WritingSession text = s.add(QStringLiteral("Esej"), QStringLiteral("x"));
        text.note = QStringLiteral("kawa");
        text.voiceNote = QStringLiteral("n.m4a");
        s.rig.log->update(text);
        s.open(text.id);
        QVERIFY(!s.view->noteLine()->isHidden());
        QCOMPARE(s.view->noteLine()->text(), QStringLiteral("kawa"));
        QVERIFY(s.view->voicePlayback());
        // This is a note that is present but empty, not a missing one, and it hides the line too.
        // The open view follows the log's change without being opened again.
        text.note = QString();
        s.rig.log->update(text);
        QVERIFY(s.view->noteLine()->isHidden());
    }

    // Titles and texts from outside never turn into rich text.
    void outsideTextStaysPlain() {
        Shelf s;
        // Both strings would look different as rich text: the tags would vanish and "&amp;" would
        // become "&". A QLabel left to guess the format could take them for markup.
        const WritingSession text = s.add(QStringLiteral("<b>Esej</b>"), QStringLiteral("<i>kursywa</i> &amp;"));
        s.open(text.id);
        QCOMPARE(s.view->readingText()->textFormat(), Qt::PlainText);
        QCOMPARE(s.view->readingText()->text(), QStringLiteral("<i>kursywa</i> &amp;"));
        for (QLabel* l : s.view->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
        // Keeps the loop above from passing because it found no labels.
        QVERIFY(s.view->findChildren<QLabel*>().size() > 3);
    }

    // Compares nothing: it renders the list and the reader to two pictures for a person to look
    // at.
    void looksRight() {
        Shelf s;
        s.add(QStringLiteral("Esej o morzu"),
              QStringLiteral("Fale przychodzą co kilka sekund, a ja liczę oddechy. "
                             "Piszę dalej, bo zasada jest prosta: nie zatrzymuj się. "
                             "Kolejne zdanie, i jeszcze jedno, aż strona się skończy."),
              498);
        const WritingSession second =
            s.add(QStringLiteral("Strumień świadomości"),
                  QStringLiteral("Siedzę przy biurku i myśli płyną szybciej niż palce."));
        // Both pictures are made with scrolling turned off.
        s.open(std::nullopt, false);
        WaveRender::save(WaveRender::onWave(s.view.get(), QSize(540, 720)), QStringLiteral("texts-list.png"));
        s.open(second.id, false);
        WaveRender::save(WaveRender::onWave(s.view.get(), QSize(540, 720)),
                         QStringLiteral("texts-reader.png"));
    }
};

// Widgets need a QApplication, which this macro creates when the widgets module is in use.
QTEST_MAIN(TestTextLibraryView)
#include "tst_text_library_view.moc"
