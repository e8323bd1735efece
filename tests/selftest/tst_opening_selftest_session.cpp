#include "../engine/KeyWait.h"
#include "../engine/StandInEngine.h"
#include "SessionHome.h"
#include "TestSupport.h"
#include "engine/KeychainKey.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

const QString kTestService = KeychainKey::defaultService + QStringLiteral(".selftest");

const QStringList kSteps{
    "morze na całej szerokości dolnego paska",
    "pytanie przy fali",
    "„Tak”: ludzik łapie falę i jedzie, zanim zniknie morze",
    "pierwsze wejście: od razu ankieta na fali",
    "Wstecz: rywalizacja → rola",
    "tylko dwa pytania → „Co teraz robisz?”, pierwsze wejście zapamiętane",
    "„Tak”: fala zostaje, a na niej „What's up?”",
    "timer: zadanie jako kategoria i rekordy",
    "timer: Strefa liczy czas w żywiole i nie rusza rekordu",
    "timer: Anuluj nie zapisuje próby",
    "timer → „Dalej” wraca do „What's up?”",
    "po „Tak” ludzik znika, nic samo nie zaczepia; do wyboru kop motywacji albo challenge",
    "kop motywacji: myśl z bazy i komentarz dla kategorii, bez czatu",
    "kop: myśl ma „W biznesie” z bazy",
    "Wstecz: kop → „Czego potrzebujesz?”",
    "kop → challenge z tą samą myślą; Wstecz wraca do kopa",
    "challenge z myślą i komentarzem, panel w rozmiarze fali",
    "zamknięcie zamyka falę",
    "„Nie”: longboard odjeżdża, aura zostaje",
    "aura: przeciąganie",
    "aura: schowaj i przywróć",
    "aura → powrót i ponowne pytanie z uśmiechem",
    "po aurze „Tak”: fala i „Co teraz robisz?”, ludzik znika",
    "kolejność: „Tak” → „Co teraz robisz?” → „Czego potrzebujesz?”",
    "challenge: jeden ekran — zadanie i czas, bez czatu i profilu",
    "Start: aplikacja gaśnie, zostaje tylko zegar (cały czas = 100%) z komentarzem",
    "stoper agenta: start, stop, wznowienie, suma",
    "zegar: pauza, +5 min, −5 min",
    "Zrobione zamyka też stoper agenta i podaje udział",
    "koniec czasu: „Jak sytuacja?” → kontynuuj (ponad plan) → Zadanie wykonane",
    "„Pobij ten czas”: to samo zadanie, cel szybciej, zasada widoczna",
    "Wstecz: zadanie → „Czego potrzebujesz?” → „Co teraz robisz?”",
    "Pęk kluczy i ustawienia generatora",
};

// The shots, with the window each is taken of: the sea and the street span
// the screen's width, the panels of the deva wave are 540 × 720 at most.
const QList<std::pair<QString, QString>> kShots{
    {"o1-morze-wplywa", "sea"},
    {"o2-wioslowanie", "sea"},
    {"o3-fala-nadchodzi", "sea"},
    {"o4-pytanie", "question"},
    {"o4-fala", "sea"},
    {"o5-jazda-na-fali", "sea"},
    {"o5-niebieska-fala", "wave"},
    {"o6-fala-w-okno", "wave"},
    {"o7a-ankieta-rola", "panel"},
    {"o7b-ankieta-rywalizacja", "panel"},
    {"o7c-co-teraz-robisz", "panel"},
    {"o7d-czego-potrzebujesz", "panel"},
    {"o7d-stoper", "panel"},
    {"o7e-rekord", "panel"},
    {"o7f-stoper-z-rekordem", "panel"},
    {"o7h-strefa", "panel"},
    {"o7i-strefa-wynik", "panel"},
    {"o7g-lista-zadan", "panel"},
    {"o7-fala-tlo", "wave"},
    {"o8-kop-motywacji", "panel"},
    {"o8b-challenge-mysl", "panel"},
    {"o8-obrot-i-kolka", "sea"},
    {"o9-odpychanie", "sea"},
    {"o10-reka-do-kieszeni", "sea"},
    {"o11-aura", "aura"},
    {"o12-ollie-pytanie", "sea"},
    {"o12-pytanie", "question"},
    {"o12a-co-teraz-robisz", "panel"},
    {"o12b-zadanie-i-czas", "panel"},
    {"o12c-zegar", "clock"},
    {"o12c2-agent", "clock"},
    {"o12d-pauza", "clock"},
    {"o12e-jak-sytuacja", "clock"},
    {"o12e2-ponad-plan", "clock"},
    {"o12f-zadanie-wykonane", "panel"},
    {"o12g-pobij-czas", "panel"},
};

QJsonObject reportIn(const QString& folder) {
    QFile f(QDir(folder).filePath(QStringLiteral("raport.json")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The steps that failed, one a line with their details: the whole report is
// too long for a test's message.
QString failedSteps(const QJsonObject& report) {
    QString out;
    for (const QJsonValue& value : report.value(QStringLiteral("steps")).toArray()) {
        const QJsonObject step = value.toObject();
        if (!step.value(QStringLiteral("ok")).toBool())
            out += step.value(QStringLiteral("step")).toString() + QStringLiteral(": ") +
                   step.value(QStringLiteral("detail")).toString() + QLatin1Char('\n');
    }
    return out;
}

QByteArray bytesOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An engine reply whose second section carries the label the timer keeps.
QJsonObject replyWith(const QString& label) {
    const QJsonArray sections{
        QJsonObject{{"kind", "answer"}, {"label", "Odpowiedź"}, {"text", "Skupienie rośnie z wyzwaniem."}},
        QJsonObject{{"kind", "practice"}, {"label", label}, {"text", "Zmierz jedną część zadania."}}};
    const QJsonArray sources{QJsonObject{{"id", "S1"},
                                         {"author", "Anna Kowal"},
                                         {"year", 2004},
                                         {"title", "Przepływ w pracy"},
                                         {"access", "full"}}};
    const QJsonObject response{{"disposition", "grounded"},
                               {"mode", "kordane"},
                               {"version", "sample-1"},
                               {"sections", sections},
                               {"sources", sources}};
    return QJsonObject{{"reply", QJsonObject{{"ok", true}, {"response", response}}}};
}

// The timer's record question answers with the limit, the zone question with
// the experiment; the knowledge file knows the eight boredom concepts.
QProcessEnvironment engineFor(const StandInEngine& engine) {
    engine.control(QJsonObject{
        {"per_query",
         QJsonObject{{"Czym jest złożoność jaźni?", replyWith("Granica wnioskowania")},
                     {"Czym jest koncentracja na zadaniu?", replyWith("Autorski eksperyment")}}}});
    QProcessEnvironment env;
    env.insert(QStringLiteral("ORVO_ENGINE_ROOT"), engine.root());
    env.insert(QStringLiteral("ORVO_BRIDGE"), engine.resources() + QStringLiteral("/orvo_bridge.py"));
    // Every concept carries a business text, so that whichever thought the
    // library draws last has one.
    QFile fixture(TestSupport::fixture(QStringLiteral("motivation/knowledge.json")));
    fixture.open(QIODevice::ReadOnly);
    QJsonObject knowledge = QJsonDocument::fromJson(fixture.readAll()).object();
    QJsonArray concepts;
    for (const QJsonValue& value : knowledge.value(QStringLiteral("concepts")).toArray()) {
        QJsonObject node = value.toObject();
        QJsonObject practice = node.value(QStringLiteral("practice")).toObject();
        if (practice.value(QStringLiteral("meaning")).toString().isEmpty())
            practice.insert(QStringLiteral("meaning"), QStringLiteral("W pracy: jedno zadanie na raz."));
        node.insert(QStringLiteral("practice"), practice);
        concepts.append(node);
    }
    knowledge.insert(QStringLiteral("concepts"), concepts);
    engine.write(QStringLiteral("knowledge-full.json"), QJsonDocument(knowledge).toJson());
    env.insert(QStringLiteral("ORVO_KNOWLEDGE"), engine.root() + QStringLiteral("/knowledge-full.json"));
    return env;
}

} // namespace

class TestOpeningSelfTestSession : public QObject {
    Q_OBJECT

    // The run kept to the test's stores and the test's keyring item.
    static void checkStoresAndKeyring(const SessionHome& home, const QByteArray& efforts,
                                      const QByteArray& wins) {
        QCOMPARE(bytesOf(home.dataFile(QStringLiteral("efforts.json"))), efforts);
        QCOMPARE(bytesOf(home.dataFile(QStringLiteral("done-tasks.json"))), wins);
        QCOMPARE(KeyWait::load(), std::optional<QString>(QStringLiteral("sk-ant-uzytkownika")));
        KeychainKey::setService(kTestService);
        QVERIFY(!KeyWait::exists());
        KeychainKey::setService(KeychainKey::defaultService);
    }

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("ORVO_SESSION"))
            QSKIP("needs the headless session's desktop");
    }
    void cleanup() {
        KeychainKey::setService(KeychainKey::defaultService);
        KeyWait::remove();
    }

    void openingRuns_data() {
        QTest::addColumn<bool>("opening");
        QTest::newRow("full") << true;
        // No opening at the launch: its three steps fail, the rest still runs.
        QTest::newRow("without the opening") << false;
    }
    void openingRuns() {
        QFETCH(bool, opening);
        SessionHome home;
        // The user's own stores, which the test's stores must leave as they were.
        QVERIFY(QDir().mkpath(home.dataFile(QString())));
        QVERIFY(QFile::copy(TestSupport::fixture(QStringLiteral("efforts/stored.json")),
                            home.dataFile(QStringLiteral("efforts.json"))));
        QVERIFY(QFile::copy(TestSupport::fixture(QStringLiteral("done-log/good.json")),
                            home.dataFile(QStringLiteral("done-tasks.json"))));
        const QByteArray efforts = bytesOf(home.dataFile(QStringLiteral("efforts.json")));
        const QByteArray wins = bytesOf(home.dataFile(QStringLiteral("done-tasks.json")));
        // The session's keyring holds the user's own key and nothing under the test's service.
        QVERIFY(KeyWait::save(QStringLiteral("sk-ant-uzytkownika")));
        KeychainKey::setService(kTestService);
        QVERIFY(KeyWait::remove());
        KeychainKey::setService(KeychainKey::defaultService);

        StandInEngine engine;
        QProcessEnvironment env = engineFor(engine);
        if (!opening)
            env.insert(QStringLiteral("ORVO_NO_OPENING"), QStringLiteral("1"));
        const QString shots = home.path(QStringLiteral("opening"));
        QElapsedTimer timer;
        timer.start();
        const SessionHome::Run run = home.run({"--opening-selftest", shots}, env, 240000);
        qInfo("opening self-test: %.1f s", timer.elapsed() / 1000.0);
        const QJsonObject report = reportIn(shots);
        QVERIFY2(run.status == (opening ? 0 : 1),
                 qPrintable(failedSteps(report) + QString::fromUtf8(run.err)));
        if (!qEnvironmentVariableIsEmpty("ORVO_RENDER_DIR"))
            QFile::copy(QDir(shots).filePath(QStringLiteral("raport.json")),
                        qEnvironmentVariable("ORVO_RENDER_DIR") + QStringLiteral("/opening-raport-") +
                            QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-') +
                            QStringLiteral(".json"));
        QCOMPARE(report.value(QStringLiteral("ok")).toBool(opening), opening);
        QStringList names;
        QList<bool> held;
        for (const QJsonValue& step : report.value(QStringLiteral("steps")).toArray()) {
            names << step.toObject().value(QStringLiteral("step")).toString();
            held << step.toObject().value(QStringLiteral("ok")).toBool();
        }
        QCOMPARE(names, kSteps);
        if (!opening) {
            QCOMPARE(held.mid(0, 3), (QList<bool>{false, false, false}));
            checkStoresAndKeyring(home, efforts, wins);
            return;
        }

        const QStringList pictures = QDir(shots).entryList({QStringLiteral("*.png")}, QDir::Files);
        QCOMPARE(pictures.size(), kShots.size());
        for (const auto& [name, window] : kShots) {
            const QSize size = QImageReader(QDir(shots).filePath(name + QStringLiteral(".png"))).size();
            QVERIFY2(size.isValid(), qPrintable(name));
            if (window == QLatin1String("sea"))
                QVERIFY2(size.width() >= 1280 && size.height() >= 200, qPrintable(name));
            else if (window == QLatin1String("wave") || window == QLatin1String("panel"))
                QVERIFY2(size.width() >= 300 && size.height() >= 400, qPrintable(name));
            else
                QVERIFY2(size.width() >= 60 && size.height() >= 60, qPrintable(name));
            if (!qEnvironmentVariableIsEmpty("ORVO_RENDER_DIR"))
                QFile::copy(QDir(shots).filePath(name + QStringLiteral(".png")),
                            qEnvironmentVariable("ORVO_RENDER_DIR") + QStringLiteral("/opening-") + name +
                                QStringLiteral(".png"));
        }

        QVERIFY(QFileInfo::exists(home.dataFile(QStringLiteral("efforts-selftest.json"))));
        QVERIFY(QFileInfo::exists(home.dataFile(QStringLiteral("done-tasks-selftest.json"))));
        checkStoresAndKeyring(home, efforts, wins);
    }

    void staysAfterTheReportWhenAsked() {
        SessionHome home;
        StandInEngine engine;
        QProcessEnvironment env = engineFor(engine);
        env.insert(QStringLiteral("ORVO_SELFTEST_STAY"), QString());
        const QString shots = home.path(QStringLiteral("opening"));
        QProcess process;
        home.start(process, {"--opening-selftest", shots}, env);
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QDir(shots).filePath(QStringLiteral("raport.json"))),
                                 240000);
        // Well after its report the program still runs.
        QVERIFY(!process.waitForFinished(5000));
        QCOMPARE(process.state(), QProcess::Running);
        process.kill();
        process.waitForFinished();
        QVERIFY(reportIn(shots).value(QStringLiteral("steps")).toArray().size() == kSteps.size());
    }
};

QTEST_GUILESS_MAIN(TestOpeningSelfTestSession)
#include "tst_opening_selftest_session.moc"
