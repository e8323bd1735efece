/*
 * Runs the meditation session against a real desktop and a real sound server. Two tests work
 * in-process, driving the bell and the looping music through Qt Multimedia. The last starts the
 * orvo program and walks it with clicks and typed keys from the companion to a saved reflection.
 * It gets its click points by laying out the same views in the test process at the same sizes,
 * then adding the top-left corner of the program's window. Pixel colours tell when a screen is
 * ready, and the JSON and text files left on disk are the final evidence.
 */
#include "../meditation/MeditationRig.h"
#include "AppFixture.h"
#include "Desktop.h"
#include "TestScreens.h"
#include "guidance/WhatsUpView.h"
#include "kit/GuardedNav.h"
#include "kit/SaveOrBurn.h"
#include "kit/SetupControls.h"
#include "kit/WritingMusic.h"
#include "meditation/MeditationLog.h"
#include "meditation/MeditationResultView.h"
#include "meditation/MeditationSessionView.h"
#include "meditation/MeditationSetupView.h"
#include "meditation/Reflection.h"
#include "meditation/ReflectionView.h"
#include "platform/AudioPlayer.h"
#include "platform/JsonFile.h"
#include "platform/Paths.h"
#include "writing/WritingLog.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QtTest>

using namespace Desktop;
using TestScreens::centreIn;
using TestScreens::layOut;

namespace {

// The keys go to whatever holds the keyboard focus, so the target field must be clicked or focused
// first. The delay spaces the keystrokes 40 ms apart.
void type(const QString& text) {
    xdotool({"type", "--delay", "40", text});
}

// Has lower bounds alone, so pure white passes too. Blue must exceed 185 here and stay below 140
// in gold(), so no colour can satisfy both.
bool creamy(const QColor& c) {
    return c.red() > 215 && c.green() > 205 && c.blue() > 185;
}

// Green is bounded on both sides: (240, 200, 100) passes, while a bright yellow such as (255, 255,
// 0) fails on green.
bool gold(const QColor& c) {
    return c.red() > 220 && c.green() > 170 && c.green() < 230 && c.blue() < 140;
}

// Waits, generously, until the desktop shows a colour at a point.
bool shows(const QPoint& at, bool (*colour)(const QColor&)) {
    // Takes a fresh screenshot at each poll, so it sees repaints made by another process. After 20
    // s without a match it returns false, which callers turn into a failure with QVERIFY.
    return QTest::qWaitFor([&] { return colour(screenshot().pixelColor(at)); }, 20000);
}

// A point on a capsule's own fill, clear of its label: just inside its left end.
QPoint fillOf(const QWidget* screen, const QWidget* child) {
    // Half the height is used for both coordinates: a capsule 200 wide and 40 high gives (20, 20),
    // the middle of its rounded left end, with the label further right.
    return child->mapTo(screen, QPoint(child->height() / 2, child->height() / 2));
}

// A file that cannot be opened reads as empty, so a caller may poll a path before the program has
// written it.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Missing, unparsable or non-array content comes back as an empty array. That lets the QTRY checks
// wait for size() to become 1 without treating a file that isn't there yet as an error.
QJsonArray storedArray(const QString& path) {
    const auto value = Json::parse(readAll(path));
    return value && value->isArray() ? value->toArray() : QJsonArray();
}

// Every file of that name below a folder.
QStringList filesNamed(const QString& root, const QString& name) {
    QStringList out;
    // The Hidden flag brings in names that begin with a dot, so a copy left in a hidden place
    // under the home folder is found as well.
    QDirIterator it(root, {name}, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

} // namespace

class TestMeditationSession : public QObject {
    Q_OBJECT
private slots:
    // A skip in initTestCase skips the whole class. The check for a private home comes first,
    // ahead of the tests that write files and start the program.
    void initTestCase() {
        TestSupport::requirePrivateHome();
        if (qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsSet("PULSE_SERVER"))
            QSKIP("needs the headless session with its sound server");
    }
    // Qt Test calls this after a test even when a failed check made it return early, so an
    // override set by one test does not carry over to the next.
    void cleanup() { Paths::setResourcesOverride(QString()); }

    // The synthesized bell through Qt Multimedia: it plays and ends.
    void theBellPlaysAndEnds() {
        QTemporaryDir resources;
        // Nothing is put into the temporary folder, so the sounds path handed to the bell holds no
        // recording and the synthesized one has to serve.
        MeditationBell bell(AudioPlayerFactory::media(), nullptr,
                            resources.filePath(QStringLiteral("sounds")), &Paths::temporary);
        bell.ring(MeditationBell::Kind::end);
        QCOMPARE(bell.playerCount(), 1);
        // Checked straight after ring(), so the synthesized file must be complete on disk by the
        // time that call returns.
        const QString synth = Paths::join(Paths::temporary(), MeditationBell::synthName());
        QVERIFY(MeditationBell::isIntactSynth(synth));
        // 7 s of bell, then the next ring finds the player stopped.
        QTest::qWait(9000);
        bell.ring(MeditationBell::Kind::start);
        // Still 1 and not 2: the player that reached its end does not pile up beside the new one.
        QCOMPARE(bell.playerCount(), 1);
    }

    // The shipped default track loops while the meditation runs, pause
    // mutes it, finish fades it out.
    void theTrackLoopsPausesAndFades() {
        Paths::setResourcesOverride(QStringLiteral(ORVO_BINARY_DIR "/bin/resources"));
        // The folder is asked for after the override above is set; swapping the two lines would
        // resolve it without the built resources.
        WritingMusic music(AudioPlayerFactory::media(), nullptr, WritingMusic::folder());
        QTemporaryDir dir;
        Defaults defaults(dir.filePath(QStringLiteral("d.ini")));
        ManualClock unused;
        FakeBell bell(unused);
        // The model gets no manual clock, so its phases pass in real time and have to be waited
        // for. It holds pointers to the three objects declared before it, and as the last local it
        // is destroyed before them.
        MeditationModel model(nullptr, &defaults, &music, &bell);
        QCOMPARE(model.soundName(), QStringLiteral("Alfa 10 Hz"));
        model.begin();
        QVERIFY(music.playing());
        QVERIFY(music.loopOne());
        // The length becomes known only once the media has loaded, and the seek below is computed
        // from it.
        QTRY_VERIFY(music.duration() > 100);
        QTRY_VERIFY_WITH_TIMEOUT(model.phase() == MeditationModel::Phase::running, 10000);
        QCOMPARE(bell.count(MeditationBell::Kind::start), 1);
        music.seekForTest(music.duration() - 0.6);
        // Proves the seek has landed before the wrap is looked for. With a 180 s track the seek
        // goes to 179.4 and this waits for more than 178; without it, the next check for less than
        // 178 could pass on the position from before the seek.
        QTRY_VERIFY(music.currentTime() > music.duration() - 2);
        // Back at the start and playing on (a stopped player reads 0); a
        // loaded machine may look only some seconds after the wrap.
        QTRY_VERIFY_WITH_TIMEOUT(music.currentTime() < music.duration() - 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(music.currentTime() > 0, 5000);
        QVERIFY(music.currentTime() < music.duration() / 2);
        QVERIFY(music.player()->isPlaying());
        // The wrap returned to the same track instead of moving on to the next one.
        QCOMPARE(music.index(), 0);
        model.togglePause();
        QVERIFY(music.muted());
        // Pausing silences the music but leaves the player running, so unmuting needs no restart.
        QVERIFY(music.player()->isPlaying());
        model.togglePause();
        QVERIFY(!music.muted());
        model.finish();
        QVERIFY(!music.playing());
        // finish() takes effect at once for playing(), while the old player lives on in the
        // retiring list until its fade is over. The count then drops to 0.
        QCOMPARE(music.retiringCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(music.retiringCount(), 0, 5000);
    }

    // The real orvo as a new user would try it, from the companion to a
    // saved reflection.
    void theRoadOnTheDesktop() {
        Paths::setResourcesOverride(QStringLiteral(ORVO_BINARY_DIR "/bin/resources"));
        const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize wave(540, 720);
        // Leaves 16 pixels in each direction: an available area of 1280 × 800 gives 1264 × 784.
        // The size serves both to lay out the views here and to recognise the program's enlarged
        // window, so it must match exactly.
        const QSize enlarged = visible.size() - QSize(16, 16);

        // Where the controls stand, from the same screens laid out here.
        WhatsUpFields fields;
        // The views are laid out just to measure them, so their callbacks do nothing.
        fields.choose = [](DevaOption) {};
        fields.showDone = [] {};
        fields.close = [] {};
        WhatsUpView whatsUp(std::move(fields));
        layOut(whatsUp, wave);
        const QPoint meditationCard = centreIn(&whatsUp, whatsUp.cards().at(2));
        MeditationRig rig;
        // Uses the rig's player factory and clock but the shipped track folder, so the setup view
        // is measured with the same tracks the program offers.
        WritingMusic shipped(rig.music.factory, &rig.clock(), WritingMusic::folder());
        MeditationModel model(&rig.clock(), rig.defaults.get(), &shipped, &rig.bell);
        MeditationSetupView setup(
            &model, rig.log.get(), [] {}, [] {}, [] {});
        layOut(setup, wave);
        const QPoint start = centreIn(&setup, setup.startButton());
        const QPoint startFill = fillOf(&setup, setup.startButton());
        MeditationSessionView session(
            &model, [] {}, [] {}, true);
        layOut(session, enlarged);
        const QPoint finish = centreIn(&session, session.finishButton());
        const QPoint finishFill = fillOf(&session, session.finishButton());
        MeditationResultView result(
            &model, rig.log.get(),
            [](const std::optional<QString>&, const QString&, const std::optional<QString>&) {}, [] {}, [] {},
            [] {}, [] {}, [] {}, true);
        layOut(result, enlarged);
        // The second chip; the stored mood is later expected to be "Lżej".
        const QPoint mood = centreIn(&result, result.moodChips().at(1));
        const QPoint note = centreIn(&result, result.noteField());
        // Looked up by object name, so renaming the button would make findChild return null here.
        const PillButton* saveButton = result.decision()->findChild<PillButton*>(QStringLiteral("save"));
        const QPoint save = centreIn(&result, saveButton);
        const QPoint saveFill = fillOf(&result, saveButton);
        ReflectionModel reflection;
        ReflectionHost editor(
            &reflection, [] {}, [] {}, [] {}, [] {});
        layOut(editor, enlarged);
        const QPoint keep = centreIn(&editor, editor.view()->saveButton());
        const QPoint keepFill = fillOf(&editor, editor.view()->saveButton());

        QProcess orvo;
        QVERIFY(startOrvo(orvo, {QStringLiteral("ORVO_NO_OPENING"), QStringLiteral("ORVO_NO_ENTRANCE")}));
        // Declared after the process, so it is destroyed first, also when a failed check leaves
        // the test early.
        const KillOnLeave stop{orvo};
        const QPoint home = companionHome();
        // Window searches are limited to this process, so another window of the same size cannot
        // be mistaken for it.
        const qint64 pid = orvo.processId();
        QVERIFY(!companionAt(home, pid).isEmpty());

        clickAt(home + QPoint(91, 140), 2);
        QVERIFY(
            QTest::qWaitFor([pid] { return mappedWindowsOfSize(QSize(540, 720), pid).size() == 1; }, 10000));
        // Origin for the clicks on both small screens: the setup view appears in the same place as
        // the panel it follows.
        const QPoint at = geometry(mappedWindowsOfSize(QSize(540, 720), pid).first()).topLeft();
        QTest::qWait(1500); // the panel fades in
        keepScreenshot(QStringLiteral("meditation-session-whatsup"));
        clickAt(at + meditationCard);
        QVERIFY(shows(at + startFill, creamy));
        QTest::qWait(500);
        keepScreenshot(QStringLiteral("meditation-session-setup"));
        clickAt(at + start);
        QVERIFY(QTest::qWaitFor([&] { return mappedWindowsOfSize(enlarged, pid).size() >= 1; }, 10000));
        // The enlarged window has its own corner, so the origin is read again. From here on the
        // points are relative to this one.
        const QPoint big = geometry(mappedWindowsOfSize(enlarged, pid).first()).topLeft();
        QTest::qWait(2000);
        keepScreenshot(QStringLiteral("meditation-session-preparation"));
        // The finish button is dimmed through the preparation.
        QVERIFY(shows(big + finishFill, creamy));
        QTest::qWait(1000);
        keepScreenshot(QStringLiteral("meditation-session-running"));
        clickAt(big + finish);
        QVERIFY(shows(big + saveFill, creamy));
        QTest::qWait(500);
        keepScreenshot(QStringLiteral("meditation-session-result"));
        clickAt(big + mood);
        // The click gives the note field the keyboard before the text is typed.
        clickAt(big + note);
        type(QStringLiteral("cisza i fale"));
        clickAt(big + save);
        QTest::qWait(800);
        keepScreenshot(QStringLiteral("meditation-session-saved"));

        const QString data = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Orvolane/");
        QTRY_COMPARE_WITH_TIMEOUT(storedArray(data + QStringLiteral("meditation.json")).size(), 1, 20000);
        const QJsonObject med = storedArray(data + QStringLiteral("meditation.json")).at(0).toObject();
        QCOMPARE(med.value(QLatin1String("sound")).toString(), QStringLiteral("Alfa 10 Hz"));
        QCOMPARE(med.value(QLatin1String("breath")).toString(), QStringLiteral("Równy 4·4"));
        QCOMPARE(med.value(QLatin1String("mood")).toString(), QStringLiteral("Lżej"));
        QCOMPARE(med.value(QLatin1String("note")).toString(), QStringLiteral("cisza i fale"));
        // The planned length stays 600 although the session was finished early; the time actually
        // spent is stored separately and varies from run to run, so it is only checked to be above
        // zero.
        QCOMPARE(med.value(QLatin1String("planned")).toDouble(), 600.0);
        QVERIFY(med.value(QLatin1String("seconds")).toDouble() > 0);
        const QJsonArray wins = storedArray(data + QStringLiteral("done-tasks.json"));
        QCOMPARE(wins.size(), 1);
        QCOMPARE(wins.at(0).toObject().value(QLatin1String("task")).toString(),
                 QStringLiteral("Medytacja · Alfa 10 Hz"));
        // The win's note joins the breath, the mood and the quoted note with middle dots.
        QCOMPARE(wins.at(0).toObject().value(QLatin1String("note")).toString(),
                 QStringLiteral("Równy 4·4 · Lżej · „cisza i fale”"));
        // The win points back to its meditation by id, so the two records have to be written with
        // the same value.
        QCOMPARE(wins.at(0).toObject().value(QLatin1String("meditationId")), med.value(QLatin1String("id")));

        // The reflection button stands below the saved block: find it on the live screen.
        MeditationResultView savedResult(
            &model, rig.log.get(),
            [](const std::optional<QString>&, const QString&, const std::optional<QString>&) {}, [] {}, [] {},
            [] {}, [] {}, [] {}, true);
        layOut(savedResult, enlarged);
        // Pressing save on the test's own copy brings it into the saved layout, where the
        // reflection button has its place. The event pass lets pending layout work finish before
        // the button is measured.
        savedResult.decision()->findChild<PillButton*>(QStringLiteral("save"))->click();
        QCoreApplication::processEvents();
        const QPoint reflect = centreIn(&savedResult, savedResult.reflectButton());
        clickAt(big + reflect);
        QVERIFY(shows(big + centreIn(&editor, editor.view()->editor()), creamy));
        QTest::qWait(800); // the writing area takes the keyboard shortly after
        type(QStringLiteral("Morze i jedno zdanie."));
        // Saving is possible once the text is there.
        QVERIFY(shows(big + keepFill, gold));
        keepScreenshot(QStringLiteral("meditation-session-reflection"));
        clickAt(big + keep);
        QTRY_COMPARE_WITH_TIMEOUT(storedArray(data + QStringLiteral("writing-sessions.json")).size(), 1,
                                  20000);
        QTest::qWait(1000);
        keepScreenshot(QStringLiteral("meditation-session-texts"));

        const QJsonArray writing = storedArray(data + QStringLiteral("writing-sessions.json"));
        QCOMPARE(writing.size(), 1);
        const QJsonObject record = writing.at(0).toObject();
        QCOMPARE(record.value(QLatin1String("title")).toString(),
                 QStringLiteral("Przemyślenia po medytacji"));
        QCOMPARE(record.value(QLatin1String("words")).toDouble(), 4.0);
        // "Morze i jedno zdanie." has 4 words and 5+1+1+1+5+1+6+1 = 21 characters, counting spaces
        // and the full stop.
        QCOMPARE(record.value(QLatin1String("chars")).toDouble(), 21.0);
        const QString file = record.value(QLatin1String("file")).toString();
        QVERIFY(file.startsWith(Paths::documents() + QStringLiteral("/Przemyślenia po medytacji/")));
        // Compares raw UTF-8 bytes, so the blank lines, the heading, the italic line and the
        // single closing newline are all fixed by this check.
        QCOMPARE(readAll(file),
                 QByteArray("# Przemyślenia po medytacji\n\n_po medytacji · Alfa 10 Hz · 4 słów_\n\n"
                            "Morze i jedno zdanie.\n"));
        // The synthesized bell rang, from the temporary folder only.
        const QStringList bells = filesNamed(QDir::homePath(), MeditationBell::synthName()) +
                                  filesNamed(QDir::tempPath(), MeditationBell::synthName());
        // The whole list is compared, so a second copy under either root fails the test. A
        // temporary folder lying below the home folder would also fail, since the same file would
        // be listed twice.
        QCOMPARE(bells, QStringList{Paths::join(Paths::temporary(), MeditationBell::synthName())});
    }
};

QTEST_MAIN(TestMeditationSession)
#include "tst_meditation_session.moc"
