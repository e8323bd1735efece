/*
 * Drives a separately started ORVO process through one writing session with xdotool, from the book
 * window to reading the saved text back. The test can't reach that process's widgets, so it builds
 * the panel's screens here as well, at the size of the real panel, reads a control's centre from
 * them and adds the real window's top left to get the point to click. Such a copy must be brought
 * into the same state as ORVO's screen before a position is read from it. Results are judged from
 * outside: window sizes, the sound server's streams, a screenshot's pixels and the files ORVO
 * stores.
 */
#include "Desktop.h"
#include "TestSupport.h"
#include "guidance/WhatsUpView.h"
#include "kit/DoneListView.h"
#include "kit/DoneLog.h"
#include "kit/MusicControls.h"
#include "kit/SetupControls.h"
#include "platform/Defaults.h"
#include "platform/Paths.h"
#include "writing/TextLibraryView.h"
#include "writing/WritingLog.h"
#include "writing/WritingModel.h"
#include "writing/WritingResultView.h"
#include "writing/WritingSessionViews.h"
#include "writing/WritingSetupView.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Desktop;

namespace {

// The enlarged deva wave: the visible frame inset by 8 points all round.
QSize enlarged() {
    return QGuiApplication::primaryScreen()->availableGeometry().size() - QSize(16, 16);
}

// The frame of ORVO's one visible window of that size, empty when there is none.
QRect panelOfSize(QSize size) {
    const QStringList ids = mappedWindowsOfSize(size);
    // Two or more windows of this size give an empty rectangle too, so no frame is picked by
    // chance. Callers poll until the result is not empty.
    return ids.size() == 1 ? geometry(ids.first()) : QRect();
}

// A screen built in this process exactly as ORVO builds it, laid out at the
// panel's size without being shown, to find where its controls are.
template <typename View> View* mirror(View* view, QSize size) {
    // Set before show(), so that the widget is laid out and its children count as visible while no
    // window of this process reaches the desktop, where it could take a click or be counted by
    // mappedWindowsOfSize().
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(size);
    view->show();
    // Handling one event can post another, such as a further layout request, so several rounds run
    // before positions are read.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    return view;
}

// root has to be an ancestor of child, as mapTo() requires. The result is in root's coordinates: a
// 40 x 20 button at (100, 600) gives (119, 609), and a panel at (50, 30) then puts the click at
// (169, 639).
QPoint centreOf(QWidget* root, QWidget* child) {
    return child->mapTo(root, child->rect().center());
}

QByteArray readAll(const QString& path) {
    // A missing or unreadable file gives an empty array, so a caller can poll for a file that ORVO
    // has yet to write.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A stream of ORVO's own reaches the sound server (the session's feeder is pacat).
bool musicPlays() {
    return run(QStringLiteral("pactl"), {"list", "sink-inputs"})
        .contains(QStringLiteral("application.process.binary = \"orvo\""));
}

} // namespace

// The writing road on a real desktop, tried as a new user would: the mouse
// and the keyboard only.
class TestWritingSession : public QObject {
    Q_OBJECT

    QProcess m_orvo;
    QString m_home;
    QTemporaryDir m_mirrorHome;

private slots:
    void initTestCase() {
        TestSupport::requirePrivateHome();
        // xdotool works on an X display, so any other platform skips the whole class: a skip in
        // initTestCase() keeps the test functions from running.
        if (qEnvironmentVariableIsEmpty("DISPLAY") ||
            QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs the headless session");
        // Kept before HOME changes below. ORVO inherits this home when it starts, so its documents
        // are looked up under m_home, while QDir::homePath() in this process later gives the
        // temporary one.
        m_home = QDir::homePath();
        Paths::setResourcesOverride(QStringLiteral(ORVO_BINARY_DIR "/bin/resources"));
        QVERIFY(startOrvo(m_orvo, {QStringLiteral("ORVO_NO_OPENING"), QStringLiteral("ORVO_NO_ENTRANCE")}));
        // A machine busy with other work can take its time to start.
        QTRY_COMPARE_WITH_TIMEOUT(windowsNamed(QStringLiteral("Książeczka ORVO"), m_orvo.processId()).size(),
                                  1, 180000);
        QTest::qWait(500);
        // The mirrored screens write nothing where ORVO keeps its files.
        qputenv("HOME", m_mirrorHome.path().toUtf8());
    }

    void cleanupTestCase() {
        qputenv("HOME", m_home.toUtf8());
        stop(m_orvo);
    }

    // One long function, because its steps build on each other: a click only makes sense on the
    // screen the step before has opened. A failed check returns at once, so no later click is
    // sent.
    void writeSaveAndRead() {
        const QRect book =
            geometry(windowsNamed(QStringLiteral("Książeczka ORVO"), m_orvo.processId()).first());
        // Two left clicks 80 ms apart, in the middle of the window's width and 140 pixels below
        // its top, act as a double click.
        xdotool({"mousemove", QString::number(book.center().x()), QString::number(book.top() + 140), "click",
                 "--repeat", "2", "--delay", "80", "1"});
        QTRY_COMPARE_WITH_TIMEOUT(mappedWindowsOfSize(QSize(540, 720)).size(), 1, 10000);
        QTest::qWait(800);
        // This frame is the origin for the clicks on the setup screen and, after the session, on
        // the panel and the wins list, and for the reader's pixel.
        const QRect wave = geometry(mappedWindowsOfSize(QSize(540, 720)).first());
        keep(screenshot(), QStringLiteral("writing-1-whatsup"));

        // "Pisanie" on the What's up panel.
        WhatsUpFields fields;
        fields.choose = [](DevaOption) {};
        fields.wins = WinsSummary();
        fields.showDone = [] {};
        fields.close = [] {};
        auto* whatsUp = mirror(new WhatsUpView(fields), wave.size());
        DevaOptionCard* writingCard = nullptr;
        for (DevaOptionCard* c : whatsUp->cards())
            if (c->option() == DevaOption::writing)
                writingCard = c;
        QVERIFY(writingCard);
        clickAt(wave.topLeft() + centreOf(whatsUp, writingCard));
        QTest::qWait(800);
        keep(screenshot(), QStringLiteral("writing-2-setup"));

        // "Z muzyką" and "Bez poprawiania", then "Zacznij pisać".
        QTemporaryDir scratch;
        Defaults mirrorDefaults(scratch.filePath(QStringLiteral("d.ini")));
        WritingModel model(nullptr, &mirrorDefaults);
        WritingLog log(scratch.filePath(QStringLiteral("w.json")));
        auto* setup = mirror(new WritingSetupView(
                                 &model, &log, [] {}, [] {}, [] {}, [] {}),
                             wave.size());
        MusicPicker* picker = setup->findChild<MusicPicker*>();
        QVERIFY(picker);
        // Each choice is clicked in ORVO and then repeated in the copy, since turning music on can
        // move the rows below it. The position is read first, while both still show the same
        // layout.
        clickAt(wave.topLeft() + centreOf(setup, picker->toggle()));
        picker->toggle()->click();
        QTest::qWait(300);
        ToggleRow* noBackspace = nullptr;
        for (ToggleRow* t : setup->findChildren<ToggleRow*>())
            if (t->title() == QStringLiteral("Bez poprawiania"))
                noBackspace = t;
        QVERIFY(noBackspace);
        clickAt(wave.topLeft() + centreOf(setup, noBackspace));
        noBackspace->click();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QTest::qWait(300);
        keep(screenshot(), QStringLiteral("writing-3-setup-chosen"));
        const QPoint start = centreOf(setup, setup->startButton());
        // A centre outside the panel would send the click to the desktop or to another window.
        QVERIFY2(QRect(QPoint(), wave.size()).contains(start), "the start button is in view");
        clickAt(wave.topLeft() + start);

        // The editor fills the enlarged wave and takes the keyboard.
        QTRY_VERIFY_WITH_TIMEOUT(!panelOfSize(enlarged()).isEmpty(), 10000);
        QTest::qWait(600);
        const QRect editorFrame = panelOfSize(enlarged());
        QTRY_VERIFY_WITH_TIMEOUT(musicPlays(), 8000);
        xdotool({"type", "--delay", "60", "Ala ma kota"});
        // None of these four keys may change the text. If the backspaces worked, the result would
        // be "Ala ma k i psa", which also has five words, so the file's content is compared later
        // and not just the count.
        xdotool({"key", "--delay", "60", "BackSpace", "BackSpace", "BackSpace", "Delete"});
        xdotool({"type", "--delay", "60", " i psa"});
        QTest::qWait(800);
        keep(screenshot(), QStringLiteral("writing-4-editor"));

        model.setWithMusic(false); // the mirror plays nothing itself
        // Gives the copy a running session with the text ORVO should hold, so that its finish
        // button is laid out for the same state.
        model.start();
        model.setText(QStringLiteral("Ala ma kota i psa"));
        auto* editor = mirror(new WritingEditorView(
                                  &model, [] {}, [] {}, [] {}),
                              editorFrame.size());
        clickAt(editorFrame.topLeft() + centreOf(editor, editor->finishButton()));
        // Finishing stores the record just before the result shows; a busy
        // machine may take its time over both.
        const QString stored =
            qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Orvolane/writing-sessions.json");
        QTRY_VERIFY_WITH_TIMEOUT(readAll(stored).contains("\"words\""), 30000);
        QTest::qWait(1500);
        keep(screenshot(), QStringLiteral("writing-5-result"));
        QTRY_VERIFY_WITH_TIMEOUT(!musicPlays(), 8000); // faded out with the session

        // "Zapisz · polecane".
        model.stop();
        WritingSession record = model.session();
        // The result screen is given the log and the record's id, so the record has to be in the
        // log before the view is built.
        log.add(record);
        auto* result =
            mirror(new WritingResultView(
                       &model, &log, record.id, [] {}, [] {}, [](const QUuid&) {}, [](bool) {}, [] {}, [] {}),
                   editorFrame.size());
        QWidget* save = nullptr;
        for (QWidget* b : result->decision()->findChildren<QWidget*>(QStringLiteral("save")))
            save = b;
        QVERIFY(save);
        const QRect resultFrame = editorFrame;
        clickAt(resultFrame.topLeft() + centreOf(result, save));
        QTest::qWait(800);
        keep(screenshot(), QStringLiteral("writing-6-saved"));

        const QString folder = m_home + QStringLiteral("/Documents/ORVO/Strumień świadomości");
        QTRY_COMPARE_WITH_TIMEOUT(QDir(folder).entryList({QStringLiteral("*.md")}).size(), 1, 30000);
        const QString file = QDir(folder).filePath(QDir(folder).entryList({QStringLiteral("*.md")}).first());
        const QByteArray content = readAll(file);
        // The literal is split before "ci" because a hex escape takes in every hex digit after it:
        // the c would otherwise become part of \x9B.
        QVERIFY2(content.startsWith("# Strumie\xC5\x84 \xC5\x9Bwiadomo\xC5\x9B"
                                    "ci\n\n_"),
                 content.constData());
        QVERIFY2(content.endsWith("_\n\nAla ma kota i psa\n"), content.constData()); // nothing deleted
        QVERIFY(content.contains(" 5 s\xC5\x82\xC3\xB3w \xC2\xB7 0 A4_"));

        // Both stores hold the record and its win, linked.
        const QString data = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Orvolane/");
        const QJsonArray records =
            QJsonDocument::fromJson(readAll(data + QStringLiteral("writing-sessions.json"))).array();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0)[QStringLiteral("file")].toString(), file);
        QCOMPARE(records.at(0)[QStringLiteral("words")].toInt(), 5);
        const QJsonArray wins =
            QJsonDocument::fromJson(readAll(data + QStringLiteral("done-tasks.json"))).array();
        QCOMPARE(wins.size(), 1);
        QCOMPARE(wins.at(0)[QStringLiteral("writingId")].toString(),
                 records.at(0)[QStringLiteral("id")].toString());
        QCOMPARE(wins.at(0)[QStringLiteral("task")].toString(),
                 QStringLiteral("Pisanie: Strumień świadomości"));

        // "Gotowe" leads to the What's up panel at its normal size.
        model.setText(QString());
        // With a file path in its record the copy shows the saved screen, whose finish button is
        // the one to press now.
        record.file = file;
        log.update(record);
        delete result;
        auto* saved =
            mirror(new WritingResultView(
                       &model, &log, record.id, [] {}, [] {}, [](const QUuid&) {}, [](bool) {}, [] {}, [] {}),
                   resultFrame.size());
        // The mirror saved nothing: it only needs the saved screen's layout.
        QVERIFY(saved->decision());
        QTRY_COMPARE_WITH_TIMEOUT(int(QDir(folder).entryList({QStringLiteral("*.md")}).size()), 1, 1000);
        clickAt(resultFrame.topLeft() + centreOf(saved, saved->finishButton()));
        QTRY_VERIFY_WITH_TIMEOUT(!panelOfSize(QSize(540, 720)).isEmpty(), 10000);
        QTest::qWait(800);
        keep(screenshot(), QStringLiteral("writing-7-whatsup"));

        // Its wins card, then "Czytaj tekst" in "Twoje dokonania".
        QFile::copy(data + QStringLiteral("done-tasks.json"), scratch.filePath(QStringLiteral("d.json")));
        // Reads a copy of ORVO's wins, so the card and the list have the same single entry to lay
        // out and ORVO's own file stays out of reach.
        DoneLog done(scratch.filePath(QStringLiteral("d.json")));
        fields.doneCount = 1;
        fields.wins = WinsSummary(done);
        auto* whatsUpAgain = mirror(new WhatsUpView(fields), wave.size());
        clickAt(wave.topLeft() + centreOf(whatsUpAgain, whatsUpAgain->winsCard()));
        QTest::qWait(800);
        keep(screenshot(), QStringLiteral("writing-8-wins"));
        auto* list =
            mirror(new DoneListView(
                       &done, [] {}, [] {}, true, [](const QUuid&) {}, [](const QUuid&) { return true; }),
                   wave.size());
        QWidget* read = nullptr;
        for (PillButton* b : list->findChildren<PillButton*>())
            if (b->text() == QStringLiteral("Czytaj tekst"))
                read = b;
        QVERIFY(read);
        clickAt(wave.topLeft() + centreOf(list, read));
        QTest::qWait(800);
        const QImage reader = screenshot();
        keep(reader, QStringLiteral("writing-9-reader"));

        // The reader shows the text on its cream sheet.
        auto* library = mirror(new TextLibraryView(
                                   &log, [] {}, [] {}, true, record.id),
                               wave.size());
        QWidget* body = library->readingText();
        // A point 12 pixels under the middle of the text's lower edge, on the sheet but clear of
        // letters. Adding the panel's corner makes it a screenshot coordinate.
        const QPoint belowText = body->mapTo(library, QPoint(body->width() / 2, body->height() + 12));
        const QColor sheet = reader.pixelColor(wave.topLeft() + belowText);
        // Each channel may be off by up to 11, so red passes from 233 to 255.
        QVERIFY2(qAbs(sheet.red() - 0xF4) < 12 && qAbs(sheet.green() - 0xEB) < 12 &&
                     qAbs(sheet.blue() - 0xD9) < 12,
                 qPrintable(sheet.name()));
        QCOMPARE(library->readingText()->text(), QStringLiteral("Ala ma kota i psa"));
    }
};

QTEST_MAIN(TestWritingSession)
#include "tst_writing_session.moc"
