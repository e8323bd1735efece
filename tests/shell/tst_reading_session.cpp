/*
 * Reads a session in the real orvo program on an X desktop, with pointer, keyboard, sound and
 * files. The program's widgets are out of reach in their own process, so the test lays out the
 * same screens here at the same sizes and maps their parts onto the program's windows to know
 * where to click. These local twins must keep step with the program, which is why several buttons
 * are pressed twice, once on the desktop and once here. Outcomes are read from the library, the
 * wins and the Markdown file that the program writes, while the twins work on copies of the
 * library.
 */
#include "Desktop.h"
#include "TestSupport.h"
#include "guidance/WhatsUpView.h"
#include "kit/DeleteButton.h"
#include "kit/DoneLog.h"
#include "kit/GuardedNav.h"
#include "kit/MusicControls.h"
#include "kit/SaveOrBurn.h"
#include "kit/SetupControls.h"
#include "kit/VoiceNote.h"
#include "kit/VoiceNoteControls.h"
#include "kit/WaveStyle.h"
#include "platform/Defaults.h"
#include "platform/Paths.h"
#include "platform/ReduceMotion.h"
#include "reading/BookLibraryView.h"
#include "reading/ReadingLog.h"
#include "reading/ReadingModel.h"
#include "reading/ReadingResultView.h"
#include "reading/ReadingSessionView.h"
#include "reading/ReadingSetupView.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Desktop;

namespace {

QString arg(int n) {
    return QString::number(n);
}

// The pause gives the program time to react and redraw, since the test cannot see from here when
// it has.
void click(QPoint at) {
    xdotool({"mousemove", arg(at.x()), arg(at.y()), "click", "1"});
    QTest::qWait(600);
}

// Where a part of a screen sits on the desktop: the same screen laid out in
// this process at the panel's size, its part mapped onto the panel's window.
QPoint onDesktop(const QString& window, QWidget* screen, QWidget* part, QPoint inside = {-1, -1}) {
    // A negative x, the default, means the middle of the part. Other points are counted from the
    // part's own top left corner.
    const QPoint local = inside.x() < 0 ? part->rect().center() : inside;
    // The window's place is read at each call. With the window at (690, 180) and the point at
    // (270, 600) in the screen, the click goes to (960, 780).
    return geometry(window).topLeft() + part->mapTo(screen, local);
}

// The size has to be that of the program's window, or the parts would sit elsewhere. Handling the
// pending events finishes the layout, so positions may be read right after this call.
void layOut(QWidget& screen, QSize size) {
    screen.resize(size);
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    screen.show();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Waits until there is exactly one such window, so a moment with two panels of the same size does
// not give the wrong one. After 10 seconds with none or several the result is empty.
QString oneWindowOfSize(QSize size) {
    QStringList found;
    if (!QTest::qWaitFor([&] { return (found = mappedWindowsOfSize(size)).size() == 1; }, 10000))
        return {};
    return found.value(0);
}

// A missing or unreadable file gives an empty object, so a check that polls can start before the
// program has written anything.
QJsonObject json(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

// The file of wins has an array at its top level, for which the reader above would give an empty
// object.
QJsonArray jsonArray(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).array() : QJsonArray();
}

// Decoded as UTF-8, because the checks look for Polish letters and a symbol in the link text.
QString text(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The program's own streams: other session tests play and stop sounds
// beside this one.
int soundStreams(qint64 pid) {
    // The closing quote belongs to the pattern: without it process 12 would also count the streams
    // of process 123.
    const QString own = QStringLiteral("application.process.id = \"%1\"").arg(pid);
    return int(run(QStringLiteral("pactl"), {"list", "sink-inputs"}).count(own));
}

// A hidden button with the same label is passed over, as its place in the layout would mean
// nothing. Null when no visible one has the label.
PillButton* buttonOf(QWidget* inside, const QString& label) {
    for (PillButton* b : inside->findChildren<PillButton*>())
        if (b->text() == label && b->isVisible())
            return b;
    return nullptr;
}

} // namespace

// A new user reads on a real desktop: "Czytanie", a session with music, its
// end page, the result saved with a thought and a voice note, the library,
// and a session deleted there.
class TestReadingSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        TestSupport::requirePrivateHome();
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the headless session");
        // The screens laid out here see the program's own music.
        Paths::setResourcesOverride(QStringLiteral(ORVO_BINARY_DIR "/bin/resources"));
    }

    void aNewUserReadsDeva() {
        QProcess orvo;
        QVERIFY(startOrvo(orvo, {QStringLiteral("ORVO_NO_OPENING"), QStringLiteral("ORVO_NO_ENTRANCE")}));
        // Declared after the process object and so destroyed before it, also when a failed check
        // leaves the test early.
        const KillOnLeave cleanup{orvo};
        QStringList companions;
        // The list is filled anew at each poll, so after the check it holds the one window that
        // satisfied it.
        QTRY_COMPARE_WITH_TIMEOUT((companions = windowsNamed(QStringLiteral("Książeczka ORVO"))).size(), 1,
                                  15000);
        QTest::qWait(500);
        const QRect book = geometry(companions.first());
        const QPoint centre = book.topLeft() + QPoint(91, 140);
        // Two clicks 80 ms apart count as a double click, which opens What's up.
        xdotool(
            {"mousemove", arg(centre.x()), arg(centre.y()), "click", "--repeat", "2", "--delay", "80", "1"});
        // What's up, the setup and the library all use this size. The window is therefore looked
        // up again after each change of screen and its id is not carried over.
        const QSize panel(540, 720);
        QString whatsUp = oneWindowOfSize(panel);
        QVERIFY(!whatsUp.isEmpty());
        QTest::qWait(900);
        keepScreenshot(QStringLiteral("reading-1-whatsup"));

        // "Czytanie" on the What's up panel.
        WhatsUpFields fields;
        // The callbacks do nothing: this twin is only measured and is not clicked.
        fields.choose = [](DevaOption) {};
        fields.wins = WinsSummary();
        fields.showDone = [] {};
        fields.close = [] {};
        WhatsUpView whatsUpView(fields);
        layOut(whatsUpView, panel);
        DevaOptionCard* reading = nullptr;
        // The card is found by its option and not by its text, so a change of wording does not
        // matter here.
        for (DevaOptionCard* card : whatsUpView.cards())
            if (card->option() == DevaOption::reading)
                reading = card;
        QVERIFY(reading);
        click(onDesktop(whatsUp, &whatsUpView, reading));
        QTest::qWait(500);
        const QString setupWindow = oneWindowOfSize(panel);
        QVERIFY(!setupWindow.isEmpty());
        // The new user's library: "Deva" by "Morrowen", with its Markdown file.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ReadingLog::defaultURL()), 5000);
        const QString devaFile = Paths::join(ReadingLog::booksFolder(), QStringLiteral("Deva.md"));
        QVERIFY(QFileInfo::exists(devaFile));

        // The same setup laid out here, over a copy of the library.
        QTemporaryDir copies;
        // The time in the name keeps the copies apart, because QFile::copy does not replace an
        // existing file. A new copy is taken whenever the program has written since the last one
        // and a twin needs the new data.
        const auto copyOfLibrary = [&] {
            const QString copy =
                copies.filePath(QStringLiteral("reading-%1.json").arg(QDateTime::currentMSecsSinceEpoch()));
            QFile::copy(ReadingLog::defaultURL(), copy);
            return std::make_unique<ReadingLog>(copy, std::nullopt);
        };
        auto library = copyOfLibrary();
        // The twin's model gets its own settings file, so that what is set here cannot satisfy the
        // check on the program's settings below.
        Defaults defaults(copies.filePath(QStringLiteral("here.defaults")));
        ReadingModel model(nullptr, &defaults);
        model.choose(QStringLiteral("Deva"), *library);
        ReduceMotionSetting motion;
        {
            ReadingSetupView setup(
                &model, library.get(), [] {}, [] {}, std::nullopt, [] {}, [] {}, &motion);
            layOut(setup, panel);
            // The block around this twin ends it before the library copy it uses is replaced
            // further down.
            ToggleRow* music = setup.findChildren<MusicPicker*>().first()->toggle();
            QVERIFY(music);
            click(onDesktop(setupWindow, &setup, music, QPoint(8, music->height() / 2)));
            // The program's switch was clicked and the twin's model now follows. The twin has to
            // be laid out with music too before the place of its start button is taken.
            model.setWithMusic(true);
            QCoreApplication::processEvents();
            keepScreenshot(QStringLiteral("reading-2-setup-with-music"));
            // The path is spelled out to read the program's own settings file. The value found
            // there proves that the click hit the switch.
            QCOMPARE(Defaults(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                              QStringLiteral("/Orvolane/orvo.defaults"))
                         .optionalBool(QStringLiteral("readingMusic")),
                     std::optional<bool>(true));
            // Counted before the start, so the check asks for a new stream and does not depend on
            // how many were there already.
            const int streams = soundStreams(orvo.processId());
            click(onDesktop(setupWindow, &setup, setup.startButton()));
            QTRY_VERIFY_WITH_TIMEOUT(soundStreams(orvo.processId()) > streams, 10000); // the music plays
        }

        // The session on the enlarged wave.
        const QSize enlarged =
            QGuiApplication::primaryScreen()->availableGeometry().adjusted(8, 8, -8, -8).size();
        const QString sessionWindow = oneWindowOfSize(enlarged);
        QVERIFY2(!sessionWindow.isEmpty(),
                 qPrintable(QStringLiteral("%1x%2").arg(enlarged.width()).arg(enlarged.height())));
        // This is real reading time. The stored session must last at least 3 seconds, so the pause
        // cannot be made shorter without changing that check.
        QTest::qWait(3000);
        keepScreenshot(QStringLiteral("reading-3-session"));
        // The twin's model was not started by the click on the desktop and has to be started here
        // before its session screen is built.
        model.start();
        // The first callback stops the model as the application would, which lets this twin move
        // on to its end page.
        ReadingSessionView session(
            &model, [&] { model.stop(std::nullopt); }, [] {}, [] {}, [] {});
        layOut(session, enlarged);
        click(onDesktop(sessionWindow, &session, session.finishButton()));
        // The twin follows the click just made in the program. Its save button can be located only
        // once it shows the end page as well.
        session.finishButton()->click();
        QCoreApplication::processEvents();
        keepScreenshot(QStringLiteral("reading-4-end-page"));
        // Saved in the program only. The twin of the next screen is built from the session that
        // this click stores.
        click(onDesktop(sessionWindow, &session, session.saveButton()));

        // The session, the book and the win are stored before the result shows.
        QTRY_COMPARE_WITH_TIMEOUT(
            json(ReadingLog::defaultURL()).value(QStringLiteral("sessions")).toArray().size(), 1, 5000);
        const QJsonObject stored =
            json(ReadingLog::defaultURL()).value(QStringLiteral("sessions")).toArray()[0].toObject();
        // This id ties the rest together: the result twin, the thought, the win and the row
        // deleted in the library are all matched by it.
        const QString sessionId = stored.value(QStringLiteral("id")).toString();
        QVERIFY(stored.value(QStringLiteral("seconds")).toDouble() >= 3);
        QCOMPARE(jsonArray(DoneLog::defaultURL()).size(), 1);
        QCOMPARE(jsonArray(DoneLog::defaultURL())[0].toObject().value(QStringLiteral("task")).toString(),
                 QStringLiteral("Czytanie: Deva"));

        // The result: save, a recorded voice note and a thought.
        library = copyOfLibrary();
        // Set by hand, because the local model was stopped but its session was not saved here.
        model.setPhase(ReadingModel::Phase::done);
        ReadingResultActions noActions;
        noActions.openBook = [] {};
        ReadingResultView result(&model, library.get(), QUuid::fromString(sessionId), noActions);
        layOut(result, enlarged);
        PillButton* save = buttonOf(result.saveOrBurn(), QStringLiteral("Zapisz · polecane"));
        QVERIFY(save);
        click(onDesktop(sessionWindow, &result, save));
        // Pressed in the twin too, since the voice controls and the note field are used in the
        // state after saving.
        save->click();
        QCoreApplication::processEvents();
        QWidget* record = result.voiceControls()->findChild<QWidget*>(QStringLiteral("record"));
        QVERIFY(record);
        // The point is worked out once and used both to start and to stop the recording, as the
        // twin does not take part in it.
        const QPoint recordAt = onDesktop(sessionWindow, &result, record, QPoint(20, record->height() / 2));
        click(recordAt);
        QTest::qWait(2000);
        click(recordAt);
        // The click puts the keyboard focus in the program's note field; the typed keys go to
        // whatever has the focus.
        click(onDesktop(sessionWindow, &result, result.noteField()));
        xdotool({"type", "--delay", "40", "Dobra sesja"});
        QTest::qWait(500);
        keepScreenshot(QStringLiteral("reading-5-result-saved"));
        click(onDesktop(sessionWindow, &result, result.openBookButton()));

        // Leaving forward kept the thought with its voice note, and the win knows both.
        const QString libraryWindow = oneWindowOfSize(panel);
        // The result was left through its book button, so the panel is back at the small size and
        // shows the library.
        QVERIFY(!libraryWindow.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(
            json(ReadingLog::defaultURL()).value(QStringLiteral("thoughts")).toArray().size(), 1, 5000);
        const QJsonObject thought =
            json(ReadingLog::defaultURL()).value(QStringLiteral("thoughts")).toArray()[0].toObject();
        QCOMPARE(thought.value(QStringLiteral("text")).toString(), QStringLiteral("Dobra sesja"));
        QCOMPARE(thought.value(QStringLiteral("sessionId")).toString(), sessionId);
        const QString voice = thought.value(QStringLiteral("voiceNote")).toString();
        QVERIFY(!voice.isEmpty());
        // The file has to hold data, so the two seconds between the clicks were really recorded.
        QVERIFY(QFileInfo(Paths::join(VoiceNote::folder(), voice)).size() > 0);
        const QJsonObject win = jsonArray(DoneLog::defaultURL())[0].toObject();
        QCOMPARE(win.value(QStringLiteral("readingId")).toString(), sessionId);
        QCOMPARE(win.value(QStringLiteral("voiceNote")).toString(), voice);
        // Only the end of the note is compared. The figures before it depend on how long the
        // session really took.
        QVERIFY2(win.value(QStringLiteral("note")).toString().endsWith(QStringLiteral(" · „Dobra sesja”")),
                 qPrintable(win.value(QStringLiteral("note")).toString()));
        const QString markdown = text(devaFile);
        // One session takes the singular "sesja"; after the deletion the same line must read "0
        // sesji".
        QVERIFY2(markdown.contains(QStringLiteral("- Czytanie: 1 sesja · ")), qPrintable(markdown));
        // The pattern stops at the opening of the link, because the path that follows differs from
        // run to run.
        QVERIFY(markdown.contains(QStringLiteral(": Dobra sesja [🎙 notatka głosowa](<")));
        QTest::qWait(500);
        keepScreenshot(QStringLiteral("reading-6-library"));

        // The session deleted in the library takes its thought and its win along.
        library = copyOfLibrary();
        BookLibraryActions listActions;
        listActions.back = [] {};
        listActions.close = [] {};
        listActions.continueReading = [](const QString&) {};
        BookLibraryView books(library.get(), listActions, true, QStringLiteral("Deva"));
        layOut(books, panel);
        // The row is found in the fresh copy by the id of the session the program stored.
        DeleteButton* remove = books.detail()->rowDelete(QUuid::fromString(sessionId));
        QVERIFY(remove);
        // Below the fold: both lists go to their end, the app's by the wheel.
        if (onDesktop(libraryWindow, &books, remove->trashButton()).y() >
            geometry(libraryWindow).bottom() - 20) {
            // The pointer is moved over the window first, because the wheel acts on what lies
            // under it. Button 5 is one notch down.
            const QPoint middle = geometry(libraryWindow).center();
            xdotool({"mousemove", arg(middle.x()), arg(middle.y())});
            // More notches than needed do no harm, as the list stops at its end. Program and twin
            // then agree without the test knowing how far one notch scrolls.
            for (int i = 0; i < 20; ++i)
                xdotool({"click", "5"});
            QTest::qWait(500);
            QScrollBar* bar = books.findChild<QScrollArea*>()->verticalScrollBar();
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
        }
        click(onDesktop(libraryWindow, &books, remove->trashButton()));
        // The twin has to ask its question as well, or the confirming button would have no place
        // to be measured.
        remove->trashButton()->click();
        QCoreApplication::processEvents();
        keepScreenshot(QStringLiteral("reading-7-delete-question"));
        click(onDesktop(libraryWindow, &books, remove->deleteButton()));
        // The deletion is over when the file no longer lists the session. The thoughts are in the
        // same file, so they are checked at once; the wins have a file of their own and get their
        // own wait.
        QTRY_VERIFY_WITH_TIMEOUT(
            json(ReadingLog::defaultURL()).value(QStringLiteral("sessions")).toArray().isEmpty(), 5000);
        QVERIFY(json(ReadingLog::defaultURL()).value(QStringLiteral("thoughts")).toArray().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(jsonArray(DoneLog::defaultURL()).isEmpty(), 5000);
        const QString after = text(devaFile);
        QVERIFY2(after.contains(QStringLiteral("- Czytanie: 0 sesji · ")) &&
                     after.contains(QStringLiteral("_Brak myśli._")),
                 qPrintable(after));
        QTest::qWait(500);
        keepScreenshot(QStringLiteral("reading-8-after-delete"));

        orvo.terminate();
        QVERIFY(orvo.waitForFinished(15000));
        // On Unix a process ended by a signal it does not handle counts as a crash. A normal exit
        // shows that the program took the request and closed by itself.
        QCOMPARE(orvo.exitStatus(), QProcess::NormalExit);
    }
};

QTEST_MAIN(TestReadingSession)
#include "tst_reading_session.moc"
