#include "../engine/StandInEngine.h"
#include "SessionHome.h"
#include "TestSupport.h"
#include "platform/Defaults.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Home = SessionHome;
using Run = SessionHome::Run;

// A report that cannot be opened or parsed gives an empty object. Callers then see no steps and a
// missing ok, which their comparisons turn into failures.
QJsonObject reportIn(const QString& folder) {
    QFile f(QDir(folder).filePath(QStringLiteral("raport.json")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Keeps the order of the report, so comparing the names also checks the order in which the steps
// ran.
QStringList stepNames(const QJsonObject& report) {
    QStringList names;
    for (const QJsonValue& step : report.value(QStringLiteral("steps")).toArray())
        names << step.toObject().value(QStringLiteral("step")).toString();
    return names;
}

// Sorted by name, because one caller compares the list with a literal one. A missing folder gives
// an empty list.
QStringList pngsIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
}

// Keeps a run's pictures in ORVO_RENDER_DIR, when set, for a look.
void copyShots(const QString& folder, const QString& prefix) {
    // QFile::copy neither creates the target folder nor overwrites a file, so the folder must
    // exist and pictures from an earlier run stay as they are.
    if (qEnvironmentVariableIsEmpty("ORVO_RENDER_DIR"))
        return;
    for (const QString& name : pngsIn(folder))
        QFile::copy(QDir(folder).filePath(name), qEnvironmentVariable("ORVO_RENDER_DIR") + QLatin1Char('/') +
                                                     prefix + QLatin1Char('-') + name);
}

// The key under which guiRuns gives the engine its disposition; with other wording the setting
// would apply to another question.
const QString kQuestion2 = QStringLiteral("Podaj cytat z książki Deva z numerem strony");

} // namespace

class TestSelfTestSwitchesSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Skipping in initTestCase skips the whole class.
        if (qEnvironmentVariableIsEmpty("ORVO_SESSION"))
            QSKIP("needs the headless session's desktop");
    }

    void dragMovesTheWaveWithThePanel() {
        Home home;
        const Run run = home.run({"--drag-selftest"});
        QVERIFY2(run.status == 0, run.out + run.err);
        const QStringList lines = run.lines();
        // value() gives an empty text past the end, so an output that is too short fails the
        // comparison instead of reading out of range. Once these lines match, last() has something
        // to return.
        QCOMPARE(lines.value(0), QStringLiteral("monitor/hosting log:"));
        QCOMPARE(lines.value(1), QStringLiteral("monitor 1 win=FloatingPanel"));
        QCOMPARE(lines.value(2), QStringLiteral("down on screen"));
        // One line for each step of the drag, which ends with panel and wave moved by the same
        // distance.
        QCOMPARE(lines.count(QStringLiteral("monitor 6 win=FloatingPanel")), 12);
        QCOMPARE(lines.last(), QStringLiteral("panel dx=120.0 wave dx=120.0 waveRect.x=120.0"));
    }

    void musicPlaysOnThroughTheSoundServer() {
        Home home;
        const Run run = home.run({"--music-selftest"});
        QVERIFY2(run.status == 0, run.out + run.err);
        const QStringList lines = run.lines();
        // Checked first because at() below needs the four lines to exist.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0),
                 QStringLiteral("music: playlista [\"Spokojna toń [binatural-miks-binauralny.m4a]\", "
                                "\"Jasny nurt [binatural-miks-binauralny2.m4a]\"]"));
        // Only the fixed beginning is compared; the line goes on with details that this test
        // leaves open.
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("music: gra 1. Spokojna toń, ")),
                 qPrintable(lines.at(1)));
        QVERIFY2(lines.at(2).startsWith(QStringLiteral("music: po końcu gra 2. Jasny nurt od ")),
                 qPrintable(lines.at(2)));
        QVERIFY2(lines.at(2).endsWith(QStringLiteral(" s, gra=true")), qPrintable(lines.at(2)));
        QCOMPARE(lines.at(3), QStringLiteral("music: ⏭ → 1. Spokojna toń"));
    }

    void musicWithoutTracks() {
        // The program beside an empty resources folder of its own.
        Home home;
        const QString bin = home.path(QStringLiteral("bin"));
        // Also creates bin itself, which the copy of the program needs.
        QVERIFY(QDir().mkpath(bin + QStringLiteral("/resources/music")));
        QVERIFY(QFile::copy(QStringLiteral(ORVO_BINARY_DIR "/bin/orvo"), bin + QStringLiteral("/orvo")));
        QFile(bin + QStringLiteral("/orvo")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // The last argument replaces the program to run with the copy, whose neighbouring music
        // folder is empty.
        const Run run = home.run({"--music-selftest"}, {}, 120000, bin + QStringLiteral("/orvo"));
        QCOMPARE(run.status, 1);
        // The message names the folder beside the copy, which shows that music is looked up
        // relative to the running program.
        QCOMPARE(run.lines(), (QStringList{QStringLiteral("music: playlista []"),
                                           QStringLiteral("music: brak utworów w ") + bin +
                                               QStringLiteral("/resources/music")}));
    }

    void expandEnlargesAndRestores() {
        Home home;
        // The user's own library, which the test's book must leave as it was.
        QVERIFY(QDir().mkpath(home.dataFile(QString())));
        QVERIFY(QFile::copy(TestSupport::fixture(QStringLiteral("reading/good.json")),
                            home.dataFile(QStringLiteral("reading.json"))));
        // Reads the file anew at each call, so the same lambda serves before and after the run. An
        // unreadable file gives null.
        const auto books = [&home] {
            QFile f(home.dataFile(QStringLiteral("reading.json")));
            return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object().value("books")
                                               : QJsonValue();
        };
        const QJsonValue booksBefore = books();
        // Without this, two failed reads would compare equal at the end and the test would prove
        // nothing.
        QVERIFY(booksBefore.isArray());
        const QString shots = home.path(QStringLiteral("shots/expand"));
        const Run run = home.run({"--expand-selftest", shots});
        QVERIFY2(run.status == 0, run.out + run.err);
        const QStringList lines = run.lines();
        QStringList names;
        // Each line reads "OK", three spaces, the name and perhaps " — " with details. The part
        // before the dash is taken and its first five characters cut, so "OK   przywrócenie — …"
        // leaves "przywrócenie".
        for (const QString& line : lines) {
            QVERIFY2(line.startsWith(QStringLiteral("OK   ")), qPrintable(line));
            names << line.section(QStringLiteral(" — "), 0, 0).mid(5);
        }
        QCOMPARE(names, (QStringList{"powiększenie: ekran", "powiększenie: fala", "przywrócenie",
                                     "pisanie na cały ekran", "po pisaniu: poprzedni rozmiar",
                                     "pisanie na kartce na cały ekran", "czytanie na cały ekran",
                                     "start własnego zadania: tylko mały zegar w prawym górnym rogu",
                                     "własne zadanie Wstecz: ustawienia, zwykły rozmiar"}));
        QCOMPARE(pngsIn(shots), (QStringList{"solo-corner.png", "whatsup-full.png", "writing-full.png"}));
        for (const QString& name : pngsIn(shots))
            QVERIFY2(QImageReader(QDir(shots).filePath(name)).size().isValid(), qPrintable(name));
        // The corner clock alone, at its own size (the session draws at scale 1).
        QCOMPARE(QImageReader(QDir(shots).filePath(QStringLiteral("solo-corner.png"))).size(),
                 QSize(336, 134));
        QCOMPARE(books(), booksBefore);
        // Searches the whole home, so the test book's title may not turn up in the path of any
        // file, wherever the program might have put one.
        QDirIterator files(home.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            QVERIFY2(!file.contains(QStringLiteral("Test pełnego ekranu")), qPrintable(file));
        }
        copyShots(shots, QStringLiteral("expand"));
    }

    void microphoneProbes_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("music");
        QTest::addColumn<QStringList>("lines");
        // The meditation's sound as the probe stored it; none for the solo task.
        QTest::addColumn<QVariant>("sound");
        // Both meditation rows and the row with two switches expect the same two lines; what tells
        // them apart is the stored sound.
        const QStringList meditation{"mic przed: 0", "mic po starcie medytacji: 0"};
        QTest::newRow("meditation in silence")
            << QStringList{"--mic-probe"} << false << meditation << QVariant(QString());
        QTest::newRow("meditation with music") << QStringList{"--mic-probe"} << true << meditation
                                               << QVariant(QStringLiteral("binatural-miks-binauralny.m4a"));
        // The solo switch comes first here and still gives way, so the order of the switches does
        // not decide.
        QTest::newRow("both switches: the meditation alone")
            << QStringList{"--mic-probe-solo", "--mic-probe"} << false << meditation << QVariant(QString());
        QTest::newRow("solo task") << QStringList{"--mic-probe-solo"} << false
                                   << QStringList{"mic start: 0", "mic po ustawieniach: 0",
                                                  "mic po starcie zadania: 0"}
                                   << QVariant();
    }
    void microphoneProbes() {
        QFETCH(QStringList, args);
        QFETCH(bool, music);
        QFETCH(QStringList, lines);
        // Has three states: invalid means that no sound was stored at all, an empty text that
        // silence was stored, and any other text names the sound file.
        QFETCH(QVariant, sound);
        Home home;
        QProcessEnvironment env;
        // Only its presence counts.
        if (music)
            env.insert(QStringLiteral("PROBE_MUSIC"), QString());
        const Run run = home.run(args, env);
        QVERIFY2(run.status == 0, run.out + run.err);
        QCOMPARE(run.lines(), lines);
        // Read only after the run has ended, so the program's own writes are already in the file.
        const Defaults defaults(home.path(QStringLiteral("config/Orvolane/orvo.defaults")));
        // Comparing optionals keeps a missing entry apart from an empty one.
        QCOMPARE(defaults.text(QStringLiteral("medSound")),
                 sound.isValid() ? std::optional<QString>(sound.toString()) : std::nullopt);
        // Left running, not finished: no win is written.
        QVERIFY(!QFileInfo::exists(home.dataFile(QStringLiteral("done-tasks.json"))));
    }

    void guiRuns_data() {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("steps");
        // The step lists are put together from parts: four opening steps, seven for two answered
        // questions and six for the scene. The full run therefore expects 17 names in this order.
        const QStringList start{"wejście książeczki", "książeczka widoczna", "przeciąganie",
                                "kliknięcie otwiera czat"};
        const QStringList answered =
            start + QStringList{"pole tekstowe pyt. 1", "odpowiedź pyt. 1", "pole tekstowe pyt. 2",
                                "odpowiedź pyt. 2",     "rozstrzygnięcia",  "zamknij i otwórz ponownie",
                                "schowaj / pokaż"};
        const QStringList scene{"trik 4: bieg i skok zatrzymany na środku",
                                "deskorolka pod postacią",
                                "„Nie”: sznurek, zgaszone światło, smuga po prawej",
                                "„Zapal światło”: powrót do trybu pierwszego",
                                "„Tak”: jazda na desce i rozmowa",
                                "zapis odpowiedzi ankiety"};
        QTest::newRow("full") << "full" << 0 << true << answered + scene;
        // Reduced motion leaves out the six scene steps and changes nothing else.
        QTest::newRow("reduced motion") << "reduce" << 0 << true << answered;
        // The engine's errors are what this run is meant to meet. Each question shows the error
        // and then a retry, and the run as a whole still succeeds.
        QTest::newRow("engine failing")
            << "failing" << 0 << true
            << start + QStringList{"pole tekstowe pyt. 1",      "błąd silnika pyt. 1", "ponów pyt. 1",
                                   "pole tekstowe pyt. 2",      "błąd silnika pyt. 2", "ponów pyt. 2",
                                   "zamknij i otwórz ponownie", "schowaj / pokaż"};
        // Goes through the same steps as the full run but ends with status 1, so a failed step is
        // recorded and the following ones still run.
        QTest::newRow("second answer grounded") << "grounded" << 1 << false << answered + scene;
    }
    void guiRuns() {
        QFETCH(QString, variant);
        QFETCH(int, status);
        QFETCH(bool, ok);
        QFETCH(QStringList, steps);
        Home home;
        StandInEngine engine;
        // Every variant but "grounded" has the engine report insufficient evidence for the second
        // question, and the runs that get answers depend on that to succeed.
        if (variant != QLatin1String("grounded"))
            engine.control(QJsonObject{{"dispositions", QJsonObject{{kQuestion2, "insufficient_evidence"}}}});
        QProcessEnvironment env;
        env.insert(QStringLiteral("ORVO_ENGINE_ROOT"), engine.root());
        env.insert(QStringLiteral("ORVO_BRIDGE"), engine.resources() + QStringLiteral("/orvo_bridge.py"));
        if (variant == QLatin1String("reduce"))
            env.insert(QStringLiteral("ORVO_FORCE_REDUCE_MOTION"), QStringLiteral("1"));
        // This command exits at once with a failure, so the engine cannot start.
        if (variant == QLatin1String("failing"))
            env.insert(QStringLiteral("ORVO_PYTHON"), QStringLiteral("/usr/bin/false"));
        const QString shots = home.path(QStringLiteral("gui"));
        QElapsedTimer timer;
        timer.start();
        const Run run = home.run({"--gui-selftest", shots}, env);
        qInfo("GUI self-test (%s): %.1f s", qPrintable(variant), timer.elapsed() / 1000.0);
        const QJsonObject report = reportIn(shots);
        // On failure the message carries the whole report and the error output, which tell more
        // than the status.
        QVERIFY2(run.status == status, QJsonDocument(report).toJson() + run.err);
        // The fallback is the opposite of the expected value, so a missing ok fails for every
        // variant.
        QCOMPARE(report.value(QStringLiteral("ok")).toBool(!ok), ok);
        QCOMPARE(stepNames(report), steps);
        const QStringList pictures = pngsIn(shots);
        QVERIFY2(pictures.contains(QStringLiteral("01-wejscie-w-trakcie.png")),
                 qPrintable(pictures.join(' ')));
        QVERIFY(pictures.contains(QStringLiteral("03-czat-pusty.png")));
        QVERIFY(pictures.contains(QStringLiteral("06-czat-po-ponownym-otwarciu.png")));
        // A size that cannot be read is empty as well, so this also catches broken pictures.
        for (const QString& name : pictures)
            QVERIFY2(!QImageReader(QDir(shots).filePath(name)).size().isEmpty(), qPrintable(name));
        if (variant == QLatin1String("full"))
            QCOMPARE(pictures.size(), 11);
        // Reached only when every check above held, since a failed one returns from the function.
        copyShots(shots, QStringLiteral("gui-") + variant);
    }

    void guiReportThatCannotBeWritten() {
        Home home;
        // A file where the folder's parent should be: nothing can be made there.
        QFile blocker(home.path(QStringLiteral("zajete")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QProcessEnvironment env;
        env.insert(QStringLiteral("ORVO_FORCE_REDUCE_MOTION"), QStringLiteral("1"));
        env.insert(QStringLiteral("ORVO_PYTHON"), QStringLiteral("/usr/bin/false"));
        const Run run = home.run({"--gui-selftest", home.path(QStringLiteral("zajete/gui"))}, env);
        // guiStaysWhenAsked uses the same two settings and gets a report whose ok is true, so the
        // failure here comes from the folder that cannot be made.
        QCOMPARE(run.status, 1);
        QVERIFY(!QFileInfo::exists(home.path(QStringLiteral("zajete/gui/raport.json"))));
    }

    void guiStaysWhenAsked() {
        Home home;
        QProcessEnvironment env;
        env.insert(QStringLiteral("ORVO_FORCE_REDUCE_MOTION"), QStringLiteral("1"));
        env.insert(QStringLiteral("ORVO_PYTHON"), QStringLiteral("/usr/bin/false"));
        // Set to an empty text, as the presence of the variable is enough.
        env.insert(QStringLiteral("ORVO_SELFTEST_STAY"), QString());
        const QString shots = home.path(QStringLiteral("gui"));
        const Run run = home.run({"--gui-selftest", shots}, env, 60000);
        // Still running long after its report: the run was cut off.
        QCOMPARE(run.status, -1);
        // The report has to be complete although the program never ended by itself. A missing one
        // gives false here and fails.
        QVERIFY(reportIn(shots).value(QStringLiteral("ok")).toBool());
    }
};

// No GUI application is needed in this process, because the windows belong to the child process.
QTEST_GUILESS_MAIN(TestSelfTestSwitchesSession)
#include "tst_selftest_switches_session.moc"
