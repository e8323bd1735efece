/*
 * Runs the built orvo program as a child process and checks what shows from outside: exit status,
 * printed lines, pictures, settings and data files. Modes that end by themselves go through
 * runOrvo, while runs that open the application go through startOrvo, which waits for a trace line
 * and then ends the process. The tests use fresh temporary folders as working directories, so
 * relative output paths land there and stray files are noticed. Home, settings and data locations
 * are shared between tests, so a test that depends on their contents sets them up first, after
 * initTestCase has asked for a private home.
 */
#include "OrvoProcess.h"
#include "TestSupport.h"
#include "platform/Defaults.h"
#include "selftest/CommandLine.h"

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {

// Starts the real application on the offscreen platform, waits for the
// companion's first frame and ends it with SIGTERM, as a session would.
Run startOrvo(const QStringList& args, const QString& folder) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORVO_TRACE_FIRST_FRAME"), QStringLiteral("1"));
    env.insert(QStringLiteral("ORVO_NO_OPENING"), QString());
    // The environment and working folder have to be set before start(), since a running child no
    // longer picks them up.
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(ORVO_BINARY_DIR "/bin/orvo"), args);
    Run run;
    // One limit of 60 seconds covers the whole wait for the first frame. The loop also stops when
    // the process is gone, which includes a program that could not be started.
    QDeadlineTimer deadline(60000);
    while (!run.out.contains("orvo: first frame") && process.state() != QProcess::NotRunning &&
           !deadline.hasExpired()) {
        // Short waits of 200 ms let the loop look again at the process state and the deadline.
        // Output is collected in run.out and searched there, because the marker may arrive split
        // over two reads.
        process.waitForReadyRead(200);
        run.out += process.readAllStandardOutput();
    }
    // On Unix this sends SIGTERM, which lets the program leave by its own exit path and return a
    // code. Only a process that does not finish in 30 seconds is killed, and then status and err
    // stay as Run initialises them.
    process.terminate();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // Picks up what was printed between the last read in the loop and the exit.
    run.out += process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    // A process ended by a signal has no meaningful exit code, so it gets -2, which cannot pass
    // for the 0 or 1 that the tests compare with.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    return run;
}

// The settings file that the child reads and writes too. It follows the configuration location of
// the test process, which the child inherits, so both sides must keep the same path.
QString defaultsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Orvolane/orvo.defaults");
}

} // namespace

// Qt Test calls the private slots in the order of their declaration, initTestCase before the
// others. A slot named like a test with _data added supplies its rows and is not run as a test.
class TestOrvoBinary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void aLaterRowApplies();
    void rendersTheCompanion_data();
    void rendersTheCompanion();
    void renderFailureGivesOne();
    void rendersTheWritingScreens();
    void rendersTheMeditationScreens();
    void meditationRenderNeedsAPrivateTemporaryFolder();
    void companionsShowBothForms();
    void guidanceSheets();
    void samePictureEveryTime();
    void bubblePlacements();
    void setupReadsTheWinsOnly_data();
    void setupReadsTheWinsOnly();
    void startsTheApplication_data();
    void startsTheApplication();
    void startResetsTheTestKeys();
    void theDragTestGoesBeforeTheProbes();
};

// The home check comes first because later tests delete and rewrite files in the user's locations.
// When this slot fails, Qt Test skips the remaining ones, so a binary that was not built gives one
// failure here instead of one in each test.
void TestOrvoBinary::initTestCase() {
    TestSupport::requirePrivateHome();
    QVERIFY(QFileInfo(QStringLiteral(ORVO_BINARY_DIR "/bin/orvo")).isExecutable());
}

// Two render switches: the later row of the table applies, wherever it
// stands on the command line.
void TestOrvoBinary::aLaterRowApplies() {
    QTemporaryDir folder;
    const Run run = runOrvo({"--render-meditation", "m.png", "--render-strip"}, folder.path());
    QCOMPARE(run.status, 0);
    // Four tiles of 540 with gaps of 16 and margins of 12 give 4 * 540 + 3 * 16 + 24 = 2232, and
    // 720 + 24 = 744. The strip is 1434 wide, so the size tells which mode drew m.png.
    QCOMPARE(QImage(folder.filePath(QStringLiteral("m.png"))).size(), QSize(2232, 744));
}

// Each row gives a command line, the one file it may leave behind and the picture's size. A height
// of -1 means that the height is checked against a range instead of an exact value.
void TestOrvoBinary::rendersTheCompanion_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    // Eight 172-point frames with 6 between them and an 8-point margin; four
    // rows of a 226-point figure over its caption.
    const int stripWidth = 8 + 8 * 172 + 7 * 6 + 8;
    QTest::newRow("icon") << QStringList{"--render-icon", "icon.png"} << "icon.png" << QSize(1024, 1024);
    // The argument after a render switch is its file name, even when it looks like a switch
    // itself.
    QTest::newRow("icon into a switch-named file")
        << QStringList{"--render-icon", "--selftest"} << "--selftest" << QSize(1024, 1024);
    // Both switches have a path here, and the icon is drawn although it comes second. The strip's
    // file must not appear at all.
    QTest::newRow("icon before strip")
        << QStringList{"--render-strip", "strip.png", "--render-icon", "icon.png"} << "icon.png"
        << QSize(1024, 1024);
    // A render switch with nothing after it does not count, so the strip is drawn although the
    // icon would win if it had a path.
    QTest::newRow("icon switch last: strip") << QStringList{"--render-strip", "strip.png", "--render-icon"}
                                             << "strip.png" << QSize(stripWidth, -1);
    // Two cells of 182 by 238 points with margins of 18 make 400 by 274 points, so 800 by 548
    // pixels at scale 2.
    QTest::newRow("companions at scale 2, after a self-test switch")
        << QStringList{"--music-selftest", "--render-companions", "companions.png"} << "companions.png"
        << QSize(2 * (18 + 182 + 182 + 18), 2 * (18 + 238 + 18));
    QTest::newRow("the question beside What's up") << QStringList{"--render-whatsup", "whatsup.png"}
                                                   << "whatsup.png" << QSize(12 + 360 + 16 + 540 + 12, 744);
    QTest::newRow("inspiration and the solo task") << QStringList{"--render-inspiration", "inspiration.png"}
                                                   << "inspiration.png" << QSize(4 * 540 + 3 * 16 + 24, 744);
}

void TestOrvoBinary::rendersTheCompanion() {
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QTemporaryDir folder;
    const Run run = runOrvo(args, folder.path());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QByteArray());
    // Comparing the whole listing, not just looking for the file, also catches leftover partial
    // files and a picture from the switch that lost.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{file});
    QImageReader reader(folder.filePath(file));
    // The format has to come from the content, since the file named --selftest has no suffix to go
    // by.
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QCOMPARE(image.width(), size.width());
    if (size.height() > 0) {
        QCOMPARE(image.height(), size.height());
    } else {
        // The caption's share of a row is allowed to vary between 10 and 24 points. With row = 228
        // the limits are 16 + 4 * 238 + 18 = 986 and 16 + 4 * 252 + 18 = 1042, both excluded.
        const int row = 226 + 2; // the figure and the space above its caption
        QVERIFY2(image.height() > 16 + 4 * (row + 10) + 18 && image.height() < 16 + 4 * (row + 24) + 18,
                 qPrintable(QString::number(image.height())));
    }
}

// A target in a folder that does not exist must give status 1 without output, and the program must
// not create that folder. The writing, meditation and setup modes have the same check of the
// status in their own tests.
void TestOrvoBinary::renderFailureGivesOne() {
    QTemporaryDir folder;
    for (const char* mode : {"--render-icon", "--render-strip", "--render-companions", "--render-whatsup",
                             "--render-inspiration", "--render-scene", "--render-opening"}) {
        const Run run = runOrvo({mode, "missing/out.png"}, folder.path());
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out, QByteArray());
        QVERIFY(QDir(folder.path()).isEmpty());
    }
    // An absolute path works from any folder.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("pictures")));
    // Run from a second folder, so that a picture written relative to the working directory
    // instead of the given path would show up there.
    QTemporaryDir elsewhere;
    QCOMPARE(runOrvo({"--render-icon", folder.filePath(QStringLiteral("pictures/a.png"))}, elsewhere.path())
                 .status,
             0);
    QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("pictures/a.png"))));
    QVERIFY(QDir(elsewhere.path()).isEmpty());
}

// Four tiles on sample stores; the user's stores and documents stay untouched.
void TestOrvoBinary::rendersTheWritingScreens() {
    QTemporaryDir folder;
    const QString home = QDir::homePath();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Home is emptied before the run, so whatever is found in it afterwards was put there by the
    // program. This destroys its contents and depends on the check in initTestCase.
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    const Run run = runOrvo({"--render-writing", "w.png"}, folder.path());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QByteArray());
    const QImage image(folder.filePath(QStringLiteral("w.png")));
    QCOMPARE(image.size(), QSize(2232, 744));
    // The point lies inside the 12-pixel margin, where only the paper colour shows.
    QCOMPARE(image.pixelColor(2, 2), QColor(0xD9, 0xD2, 0xC3));
    // Hidden entries are included because settings and data usually sit in dot folders, which a
    // plain listing would pass over.
    QVERIFY(QDir(home).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // Checked apart from home, since the data location can be set to a place outside it.
    QVERIFY(!QFileInfo::exists(data + QStringLiteral("/Orvolane/writing-sessions.json")));
    // The sample text stays in the temporary folder; the sample store does not.
    const QString temp = QDir::tempPath() + QStringLiteral("/orvo-%1").arg(::getuid());
    QVERIFY(!QDir(temp).entryList({QStringLiteral("render-text-*.md")}).isEmpty());
    QVERIFY(QDir(temp).entryList({QStringLiteral("render-writing-*")}).isEmpty());
    QCOMPARE(runOrvo({"--render-writing", "missing/w.png"}, folder.path()).status, 1);
}

// Four tiles and the breathing checks; the user's meditation settings and
// log stay as they were, the sample log stays in the temporary folder.
void TestOrvoBinary::rendersTheMeditationScreens() {
    QTemporaryDir folder;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString settingsPath = Defaults::standard().filePath();
    {
        // The block ends this object before the bytes are read, so none of its own writes can fall
        // between the snapshot and the later comparison.
        Defaults user(settingsPath);
        user.setValue(QStringLiteral("medBreath"), QStringLiteral("box"));
        user.setValue(QStringLiteral("medMinutes"), 25);
    }
    QFile settings(settingsPath);
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QByteArray before = settings.readAll();
    settings.close();
    const QString temp = QDir::tempPath() + QStringLiteral("/orvo-%1").arg(::getuid());
    // Logs of earlier runs remain in this folder, so the test counts them and later expects
    // exactly one more.
    const int logsBefore = QDir(temp).entryList({QStringLiteral("render-med-*.json")}).size();

    const Run run = runOrvo({"--render-meditation", "m.png"}, folder.path());
    QCOMPARE(run.status, 0);
    // In the 4·7·8 pattern breathing in lasts to 4 s, the hold to 11 s and breathing out to 19 s.
    // So t=2 and t=15 are both halfway through their phase and give the same 0.78, while t=6 falls
    // in the hold. Each line about a transition shows the same value at the end of the countdown
    // and at the start of the breath, so the figure does not jump.
    QCOMPARE(QString::fromUtf8(run.out),
             QStringLiteral("oddech 4·7·8: t=2 Wdech 0.78 · t=6 Zatrzymaj · t=15 Wydech 0.78\n"
                            "przejście Swobodny: koniec odliczania 0.780 → oddech 0.780\n"
                            "przejście Równy 4·4: koniec odliczania 0.550 → oddech 0.550\n"
                            "przejście Uspokajający 4·7·8: koniec odliczania 0.550 → oddech 0.550\n"
                            "przejście Kwadrat 4·4·4·4: koniec odliczania 0.550 → oddech 0.550\n"));
    const QImage image(folder.filePath(QStringLiteral("m.png")));
    QCOMPARE(image.size(), QSize(2232, 744));
    QCOMPARE(image.pixelColor(2, 2), QColor(0xD9, 0xD2, 0xC3));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    // Compared byte by byte, so even rewriting the same values in another order or layout would
    // fail.
    QCOMPARE(settings.readAll(), before);
    QVERIFY(!QFileInfo::exists(data + QStringLiteral("/Orvolane/meditation.json")));
    QCOMPARE(QDir(temp).entryList({QStringLiteral("render-med-*.json")}).size(), logsBefore + 1);

    const Run unwritable = runOrvo({"--render-meditation", "missing/m.png"}, folder.path());
    QCOMPARE(unwritable.status, 1);
}

// Without a temporary folder of the user's own the mode writes nothing and fails.
void TestOrvoBinary::meditationRenderNeedsAPrivateTemporaryFolder() {
    QTemporaryDir folder, tmp, elsewhere;
    // A link stands where the user's own folder belongs, for example orvo-1000 for user id 1000.
    // The program has to refuse it instead of following it, and elsewhere staying empty shows that
    // nothing went through the link.
    QVERIFY(QFile::link(elsewhere.path(), tmp.filePath(QStringLiteral("orvo-%1").arg(::getuid()))));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt takes the temporary path from TMPDIR on Unix. Only the child gets the changed value, so
    // this process keeps its usual folder.
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    const Run run = runOrvo({"--render-meditation", "m.png"}, folder.path(), env);
    QCOMPARE(run.status, 1);
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("m.png"))));
    QVERIFY(QDir(elsewhere.path()).isEmpty());
    QCOMPARE(runOrvo({"--render-writing", "w.png"}, folder.path(), env).status, 1);
    QVERIFY(QDir(elsewhere.path()).isEmpty());
}

// Samples one pixel of each companion and compares its colour channels with each other, not with
// fixed values, so shading may change as long as the green book and the blue orb stay
// recognisable.
void TestOrvoBinary::companionsShowBothForms() {
    QTemporaryDir folder;
    QCOMPARE(runOrvo({"--render-companions", "c.png"}, folder.path()).status, 0);
    const QImage image(folder.filePath(QStringLiteral("c.png")));
    QCOMPARE(image.pixelColor(2, 2), QColor(0xD9, 0xD2, 0xC3));
    const QColor spine = image.pixelColor(150, 300); // the book's spine in the first cell
    QVERIFY2(spine.green() > spine.red() && spine.green() > spine.blue(), qPrintable(spine.name()));
    // Coordinates are points doubled for scale 2. With 91 as half of a 182-point cell this is
    // pixel (582, 314), in the horizontal middle of the second cell.
    const QColor orb = image.pixelColor(2 * (18 + 182 + 91), 2 * (18 + 139)); // the orb in the second
    QVERIFY2(orb.blue() > orb.red() + 40 && orb.blue() > orb.green(), qPrintable(orb.name()));
}

// Checks the layout of two sheets by sampling pixels at places computed from the column widths,
// margins and gaps that also make up the sizes in rendersTheCompanion_data.
void TestOrvoBinary::guidanceSheets() {
    QTemporaryDir folder;
    QCOMPARE(runOrvo({"--render-whatsup", "w.png"}, folder.path()).status, 0);
    const QImage whatsUp(folder.filePath(QStringLiteral("w.png")));
    const QColor paper(0xD9, 0xD2, 0xC3);
    QCOMPARE(whatsUp.pixelColor(2, 2), paper);
    // The question at the top of its column: its tail's tip 262 points down, the paper below it.
    const QColor tail = whatsUp.pixelColor(12 + 180, 12 + 256);
    QVERIFY2(tail.blue() > tail.red() + 40, qPrintable(tail.name()));
    QCOMPARE(whatsUp.pixelColor(12 + 180, 12 + 300), paper);
    // The horizontal middle of the 540-wide panel: 12 + 360 + 16 + 270 = 658. At y = 712 it is
    // still 20 above the panel's lower edge.
    const QColor panel = whatsUp.pixelColor(12 + 360 + 16 + 270, 12 + 700);
    QVERIFY2(panel.blue() > panel.red() + 40, qPrintable(panel.name()));

    QCOMPARE(runOrvo({"--render-inspiration", "i.png"}, folder.path()).status, 0);
    const QImage sheet(folder.filePath(QStringLiteral("i.png")));
    // Cuts out one screen without margin or gap. Tile 2, for example, starts at x = 12 + 2 * 556 =
    // 1124.
    const auto tile = [&sheet](int i) { return sheet.copy(12 + i * (540 + 16), 12, 540, 720); };
    // The pagers, the task-type choice and the solo setup: four different screens.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            QVERIFY2(tile(i) != tile(j), qPrintable(QStringLiteral("%1 %2").arg(i).arg(j)));
    // The setup's white task field.
    const QColor field = tile(2).pixelColor(270, 340);
    QVERIFY2(field.red() > 230 && field.green() > 230 && field.blue() > 230, qPrintable(field.name()));
}

// Draws each picture in two separate processes and compares the files as bytes, so neither the
// pixels nor anything else stored in the PNG may depend on time, chance or the process.
void TestOrvoBinary::samePictureEveryTime() {
    QTemporaryDir folder;
    for (const char* mode :
         {"--render-icon", "--render-strip", "--render-companions", "--render-scene", "--render-opening"}) {
        QCOMPARE(runOrvo({mode, "a.png"}, folder.path()).status, 0);
        QCOMPARE(runOrvo({mode, "b.png"}, folder.path()).status, 0);
        QFile a(folder.filePath(QStringLiteral("a.png"))), b(folder.filePath(QStringLiteral("b.png")));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QVERIFY2(a.readAll() == b.readAll(), mode);
    }
}

void TestOrvoBinary::bubblePlacements() {
    QTemporaryDir folder;
    const Run run = runOrvo({"--bubble-selftest", "bubble.png"}, folder.path());
    QCOMPARE(run.status, 0);
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 8);
    for (const QByteArray& line : lines)
        QVERIFY2(line.startsWith("bubble OK  "), line);
    QVERIFY(lines.at(0).startsWith("bubble OK  środek: "));
    QVERIFY(lines.at(7).startsWith("bubble OK  za lewą: "));
    QImageReader picture(folder.filePath(QStringLiteral("bubble.png")));
    QCOMPARE(picture.size(), QSize(1158, 1186));

    // A picture that cannot be written changes neither the lines nor the status.
    const Run unwritable = runOrvo({"--bubble-selftest", "nie-ma/bubble.png"}, folder.path());
    QCOMPARE(unwritable.status, 0);
    QCOMPARE(unwritable.out, run.out);
    // The program must not create the missing folder in order to save its picture.
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("nie-ma"))));
}

// An empty fixture stands for a user who has no log yet; the test then copies nothing and expects
// that no log appears.
void TestOrvoBinary::setupReadsTheWinsOnly_data() {
    QTest::addColumn<QString>("fixture");
    QTest::newRow("the user's wins") << QStringLiteral("wins-list/done-tasks.json");
    QTest::newRow("no wins log") << QString();
    QTest::newRow("a damaged wins log") << QStringLiteral("done-log/truncated.json");
}

void TestOrvoBinary::setupReadsTheWinsOnly() {
    QFETCH(QString, fixture);
    const QString wins = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/Orvolane/done-tasks.json");
    const QString folder = QFileInfo(wins).path();
    // Clears what the previous row left. QFile::copy does not overwrite, so without this the copy
    // below would fail on an existing log.
    QDir(folder).removeRecursively();
    QByteArray before;
    if (!fixture.isEmpty()) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(TestSupport::fixture(fixture), wins));
        QFile f(wins);
        QVERIFY(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    }
    const QStringList filesBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QTemporaryDir out;
    const Run run = runOrvo({"--render-setup", "setup.png"}, out.path());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QByteArray());
    // Two tiles of 540 with a gap of 16 and margins of 12 make 2 * 540 + 16 + 24 = 1120. The
    // damaged log must lead to a picture of this size as well.
    QCOMPARE(QImageReader(out.filePath(QStringLiteral("setup.png"))).size(), QSize(1120, 744));
    // Read only: nothing created, moved aside or written over.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), filesBefore);
    if (fixture.isEmpty()) {
        QVERIFY(!QFileInfo::exists(wins));
    } else {
        QFile f(wins);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    const Run missing = runOrvo({"--render-setup", "nie-ma/setup.png"}, out.path());
    QCOMPARE(missing.status, 1);
    QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("nie-ma"))));
}

// Argument lists that select no mode: unknown switches, or switches that lack the path or folder
// they need. Each must open the application as if nothing had been given.
void TestOrvoBinary::startsTheApplication_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no arguments") << QStringList{};
    QTest::newRow("render switch without a path") << QStringList{"--render-icon"};
    QTest::newRow("unknown switches") << QStringList{"--help", "x.png"};
    QTest::newRow("expand switch without a folder") << QStringList{"--expand-selftest"};
}

void TestOrvoBinary::startsTheApplication() {
    QFETCH(QStringList, args);
    QTemporaryDir folder;
    const Run run = startOrvo(args, folder.path());
    QVERIFY2(run.out.contains("orvo: first frame"), run.out + run.err);
    // Zero after SIGTERM means that the program handled the signal and left normally; dying from
    // it would give -2.
    QCOMPARE(run.status, 0);
    QVERIFY(QDir(folder.path()).isEmpty());

    // Without any display the application cannot show itself and says so.
    const Run headless = runOrvo(args, folder.path());
    QCOMPARE(headless.status, 1);
    QVERIFY2(headless.err.contains("nie znaleziono ekranu"), headless.err);
    QVERIFY(QDir(folder.path()).isEmpty());
}

// Fills the test keys with a value, starts each self-test and looks at the settings file
// afterwards. Status 0 from startOrvo also shows that the application kept to its orderly exit.
void TestOrvoBinary::startResetsTheTestKeys() {
    const QStringList all = CommandLine::openingSelfTestKeys() + CommandLine::guiSelfTestKeys();
    {
        Defaults defaults(defaultsFile());
        for (const QString& key : all)
            defaults.setValue(key, 1.5);
        // A key outside both lists, which must survive and so proves that the reset does not clear
        // the whole file.
        defaults.setValue(QStringLiteral("soloMusic"), false);
    }
    QTemporaryDir folder;
    // Each alone, since the one would read the other as its folder.
    QCOMPARE(startOrvo({"--opening-selftest"}, folder.path()).status, 0);
    QCOMPARE(startOrvo({"--gui-selftest"}, folder.path()).status, 0);
    // Opened only after both children have ended, so it sees the file as they left it.
    Defaults after(defaultsFile());
    for (const QString& key : all)
        QVERIFY2(!after.contains(key), qPrintable(key));
    QCOMPARE(after.optionalBool(QStringLiteral("soloMusic")), std::optional<bool>(false));

    // A mode ends the process before any key is touched.
    after.setValue(QStringLiteral("ghostMode"), true);
    QCOMPARE(runOrvo({"--gui-selftest", "--selftest"}, folder.path()).status, 1);
    // A new object reads the state on disk; asking after could return what this process stored
    // itself.
    QCOMPARE(Defaults(defaultsFile()).optionalBool(QStringLiteral("ghostMode")), std::optional<bool>(true));

    // With its folder the scripted test runs on the same reset keys.
    after.setValue(QStringLiteral("ghostMode"), true);
    const Run scripted = startOrvo({"--gui-selftest", folder.path()}, folder.path());
    QVERIFY2(scripted.status == 0, QByteArray::number(scripted.status) + scripted.out + scripted.err);
    QVERIFY(!Defaults(defaultsFile()).contains(QStringLiteral("ghostMode")));
}

// The drag test is given last but must run instead of the two probes, so its log lines are
// expected and no line of the probes may appear.
void TestOrvoBinary::theDragTestGoesBeforeTheProbes() {
    QTemporaryDir folder;
    const Run run = startOrvo({"--mic-probe-solo", "--mic-probe", "--drag-selftest"}, folder.path());
    QVERIFY2(run.out.contains("monitor/hosting log:\n"), run.out + run.err);
    QVERIFY2(run.out.contains("panel dx="), run.out);
    QVERIFY(!run.out.contains("mic "));
}

// Creates no GUI application, so the tests need no display themselves. QImage and QImageReader
// work without one.
QTEST_GUILESS_MAIN(TestOrvoBinary)
#include "tst_orvo_binary.moc"
