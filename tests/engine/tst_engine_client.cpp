#include "StandInEngine.h"
#include "TestSupport.h"
#include "engine/EngineClient.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <cmath>
#include <csignal>

namespace {

QJsonObject obj(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

bool processGone(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) == "Z";
}

bool resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

qint64 pidIn(const StandInEngine& engine, const char* name) {
    QFile file(engine.root() + QLatin1Char('/') + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

} // namespace

class TestEngineClient : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void locate_data();
    void locate();
    void locateFollowsEnvironment();
    void askSendsQuestionToIsolatedChild();
    void failures_data();
    void failures();
    void standInSteersSingleRequests();
    void stderrTailIsLast600Characters();
    void parse_data();
    void parse();
    void timeoutStopsChildAndGrandchild_data();
    void timeoutStopsChildAndGrandchild();
    void grandchildHoldingPipeDoesNotDelayAnswer_data();
    void grandchildHoldingPipeDoesNotDelayAnswer();
    void runawayOutputIsBounded_data();
    void runawayOutputIsBounded();
    void childThatCannotStart();
    void requestThatIsNotJson();
    void runExtraEnvironmentReplacesDefault();
    void challengeWithKey();
    void challengeWithoutKey_data();
    void challengeWithoutKey();
    void keyIsMaskedInEveryText_data();
    void keyIsMaskedInEveryText();
    void piecesOfTheKeyAreMasked_data();
    void piecesOfTheKeyAreMasked();
    void maskedRuns_data();
    void maskedRuns();
    void incompleteChallenge();
    void baseVersion_data();
    void baseVersion();
};

void TestEngineClient::locate_data() {
    QTest::addColumn<QStringList>("remove");
    QTest::addColumn<QString>("python"); // ORVO_PYTHON: "" unset, "plain" a non-executable file
    QTest::addColumn<QStringList>("interpreters");
    QTest::addColumn<QString>("expected"); // "" found; else the description, %R = root, %S = resources

    const QStringList system{QStringLiteral("/usr/bin/python3")};
    const QString interpreterText = QStringLiteral(
        "Brakuje elementu aplikacji: interpreter Python 3 (/usr/bin/python3). Zainstaluj Command Line Tools: "
        "xcode-select --install");
    const QString codeText = QStringLiteral("Brakuje elementu aplikacji: kod silnika (%R/engine). Zbuduj "
                                            "aplikację ponownie skryptem desktop/build.sh.");

    QTest::newRow("found") << QStringList() << QString() << system << QString();
    QTest::newRow("non-executable ORVO_PYTHON falls through")
        << QStringList() << QStringLiteral("plain") << system << QString();
    QTest::newRow("no interpreter") << QStringList() << QString()
                                    << QStringList{QStringLiteral("/nonexistent/python3")} << interpreterText;
    QTest::newRow("no interpreter and no engine")
        << QStringList{QStringLiteral("engine_root"), QStringLiteral("orvo_bridge.py")}
        << QStringLiteral("plain") << QStringList{QStringLiteral("/nonexistent/python3")} << interpreterText;
    QTest::newRow("engine code missing, nothing else looked at")
        << QStringList{QStringLiteral("engine_root/engine/assistant.py"),
                       QStringLiteral("engine_root/knowledge-dna.json"), QStringLiteral("orvo_bridge.py")}
        << QString()
        << QStringList{QStringLiteral("/usr/bin/python3"), QStringLiteral("/nonexistent/python3")}
        << codeText;
    QTest::newRow("knowledge file missing")
        << QStringList{QStringLiteral("engine_root/knowledge-dna.json"), QStringLiteral("orvo_bridge.py")}
        << QString() << system
        << QStringLiteral(
               "Brakuje elementu aplikacji: baza wiedzy (%R/knowledge-dna.json). Zbuduj aplikację ponownie "
               "skryptem desktop/build.sh.");
    QTest::newRow("bridge missing")
        << QStringList{QStringLiteral("orvo_bridge.py")} << QString() << system
        << QStringLiteral("Brakuje elementu aplikacji: most do silnika (%S/orvo_bridge.py).");
}

void TestEngineClient::locate() {
    QFETCH(QStringList, remove);
    QFETCH(QString, python);
    QFETCH(QStringList, interpreters);
    QFETCH(QString, expected);

    StandInEngine engine;
    for (const QString& r : remove) {
        const QString path = engine.resources() + QLatin1Char('/') + r;
        QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
    }
    EngineSetup setup = engine.setup();
    setup.interpreters = interpreters;
    if (python == QLatin1String("plain")) {
        const QString plain = engine.resources() + QStringLiteral("/not-python");
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
        setup.environment.insert(QStringLiteral("ORVO_PYTHON"), plain);
    }

    const EngineResult<EngineClient> located = EngineClient::locate(setup);
    if (expected.isEmpty()) {
        QVERIFY2(located.ok(), qPrintable(located.error().description()));
        QCOMPARE(located->python(), QStringLiteral("/usr/bin/python3"));
        QCOMPARE(located->root(), engine.root());
        QCOMPARE(located->bridge(), engine.resources() + QStringLiteral("/orvo_bridge.py"));
        QCOMPARE(located->base(), engine.root() + QStringLiteral("/knowledge-dna.json"));
        QCOMPARE(located->timeoutSeconds(), 30);
    } else {
        QVERIFY(!located.ok());
        QCOMPARE(located.error().kind(), EngineError::Kind::Missing);
        expected.replace(QStringLiteral("%R"), engine.root())
            .replace(QStringLiteral("%S"), engine.resources());
        QCOMPARE(located.error().description(), expected);
    }
}

void TestEngineClient::locateFollowsEnvironment() {
    StandInEngine engine;
    QTemporaryDir elsewhere;
    QVERIFY(QFile::rename(engine.root(), elsewhere.path() + QStringLiteral("/root")));
    QVERIFY(QFile::rename(elsewhere.path() + QStringLiteral("/root/knowledge-dna.json"),
                          elsewhere.path() + QStringLiteral("/kb.json")));
    QVERIFY(QFile::rename(engine.resources() + QStringLiteral("/orvo_bridge.py"),
                          elsewhere.path() + QStringLiteral("/bridge.py")));

    EngineSetup setup = engine.setup();
    setup.interpreters = {};
    setup.environment.insert(QStringLiteral("ORVO_ENGINE_ROOT"), elsewhere.path() + QStringLiteral("/root"));
    setup.environment.insert(QStringLiteral("ORVO_KNOWLEDGE"), elsewhere.path() + QStringLiteral("/kb.json"));
    setup.environment.insert(QStringLiteral("ORVO_BRIDGE"), elsewhere.path() + QStringLiteral("/bridge.py"));
    setup.environment.insert(QStringLiteral("ORVO_PYTHON"), QStringLiteral("/usr/bin/python3"));
    const EngineResult<EngineClient> located = EngineClient::locate(setup);
    QVERIFY2(located.ok(), qPrintable(located.error().description()));
    QCOMPARE(located->root(), elsewhere.path() + QStringLiteral("/root"));

    const EngineResult<EngineReply> reply =
        located->ask(QStringLiteral("Czym jest deva?"), QStringLiteral("kordane"));
    QVERIFY2(reply.ok(), qPrintable(reply.error().description()));
    QCOMPARE(reply->version, QStringLiteral("test-1.2"));
}

void TestEngineClient::askSendsQuestionToIsolatedChild() {
    StandInEngine engine;
    const EngineClient client = engine.client();
    // Shell syntax must reach the engine as plain text.
    const QString question = QStringLiteral("Czym jest jasność celów? \"; rm -rf ~; $(whoami) `id`");
    const EngineResult<EngineReply> reply = client.ask(question, QStringLiteral("socratic"));
    QVERIFY2(reply.ok(), qPrintable(reply.error().description()));
    QCOMPARE(reply->disposition, QStringLiteral("grounded"));
    QCOMPARE(reply->mode, QStringLiteral("socratic"));
    QCOMPARE(reply->version, QStringLiteral("test-1.2"));
    QCOMPARE(reply->sections, (QList<EngineSection>{{"answer", QStringLiteral("Odpowiedź"), question}}));
    QCOMPARE(reply->sources.value(0).year, QStringLiteral("1990"));

    const QList<QJsonObject> records = engine.records();
    QCOMPARE(records.size(), 1);
    const QJsonObject r = records.first();
    QCOMPARE(r.value("argv").toVariant().toStringList(),
             (QStringList{QStringLiteral("/usr/bin/python3"), QStringLiteral("-I"), QStringLiteral("-B"),
                          client.bridge(), client.root(), client.base()}));
    QCOMPARE(r.value("isolated").toInt(), 1);
    QCOMPARE(r.value("dont_write_bytecode").toInt(), 1);
    QCOMPARE(r.value("cwd").toString(), QFileInfo(engine.root()).canonicalFilePath());
    QCOMPARE(r.value("env").toVariant().toStringList(),
             (QStringList{QStringLiteral("LANG"), QStringLiteral("LC_ALL"), QStringLiteral("PATH")}));
    QCOMPARE(r.value("request").toObject().value("mode").toString(), QStringLiteral("socratic"));
    QCOMPARE(r.value("request").toObject().value("query").toString(), question);
    QCOMPARE(r.value("request").toObject().size(), 2);
    QCOMPARE(r.value("pgid").toInteger(), r.value("pid").toInteger());
}

void TestEngineClient::failures_data() {
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<QString>("expected");

    QTest::newRow("ok false without error") << QByteArray(R"({"behaviour": "reply", "reply": {"ok": false}})")
                                            << QStringLiteral("Błąd silnika: nieznany");
    QTest::newRow("ok false with error")
        << QByteArray(R"({"behaviour": "reply", "reply": {"ok": false, "error": "Brak bazy"}})")
        << QStringLiteral("Błąd silnika: Brak bazy");
    QTest::newRow("ok is 1, not true")
        << QByteArray(R"({"behaviour": "reply", "reply": {"ok": 1, "response": {}}})")
        << QStringLiteral("Błąd silnika: nieznany");
    QTest::newRow("error that is no text")
        << QByteArray(R"({"behaviour": "reply", "reply": {"ok": false, "error": 7}})")
        << QStringLiteral("Błąd silnika: nieznany");
    QTest::newRow("ok without response") << QByteArray(R"({"behaviour": "reply", "reply": {"ok": true}})")
                                         << QStringLiteral("Błąd silnika: brak odpowiedzi.");
    QTest::newRow("response that is no object")
        << QByteArray(R"({"behaviour": "reply", "reply": {"ok": true, "response": "tak"}})")
        << QStringLiteral("Błąd silnika: brak odpowiedzi.");
    QTest::newRow("not JSON, with stderr tail")
        << QByteArray(
               R"({"behaviour": "stdout", "stdout": "hello", "stderr": "\n  Traceback\nValueError: zły  \n", "exit": 1})")
        << QStringLiteral(
               "Silnik zakończył się kodem 1 bez poprawnej odpowiedzi.\nTraceback\nValueError: zły");
    QTest::newRow("empty reply") << QByteArray(R"({"behaviour": "stdout", "stdout": ""})")
                                 << QStringLiteral("Silnik zakończył się kodem 0 bez poprawnej odpowiedzi.");
    QTest::newRow("blank stderr ends at the full stop")
        << QByteArray(R"({"behaviour": "stdout", "stdout": "", "stderr": " \n\t ", "exit": 3})")
        << QStringLiteral("Silnik zakończył się kodem 3 bez poprawnej odpowiedzi.");
    QTest::newRow("JSON list") << QByteArray(R"({"behaviour": "stdout", "stdout": "[1, 2]", "exit": 2})")
                               << QStringLiteral("Silnik zakończył się kodem 2 bez poprawnej odpowiedzi.");
    QTest::newRow("crash") << QByteArray(R"({"behaviour": "crash"})")
                           << QStringLiteral("Silnik zakończył się kodem 11 bez poprawnej odpowiedzi.");
}

void TestEngineClient::failures() {
    QFETCH(QByteArray, control);
    QFETCH(QString, expected);
    StandInEngine engine;
    engine.write(QStringLiteral("control.json"), control);
    const EngineClient client = engine.client();

    const EngineResult<EngineReply> reply = client.ask(QStringLiteral("pytanie"), QStringLiteral("kordane"));
    QVERIFY(!reply.ok());
    QCOMPARE(reply.error().kind(), EngineError::Kind::Failed);
    QCOMPARE(reply.error().description(), expected);
    // The client stays usable.
    engine.control({});
    QVERIFY(client.ask(QStringLiteral("pytanie"), QStringLiteral("kordane")).ok());
}

// The stand-in's per-request overrides, which other subsystems' tests lean on.
void TestEngineClient::standInSteersSingleRequests() {
    StandInEngine engine;
    engine.control(obj(R"({"disposition": "grounded",
        "per_query": {"drugie": {"disposition": "insufficient_evidence"},
                      "trzecie": {"reply": {"ok": false, "error": "nie tym razem"}}},
        "per_call": [{}, {}, {}, {"disposition": "refused"}]})"));
    const EngineClient client = engine.client();
    QCOMPARE(client.ask(QStringLiteral("pierwsze"), QStringLiteral("kordane"))->disposition,
             QStringLiteral("grounded"));
    QCOMPARE(client.ask(QStringLiteral("drugie"), QStringLiteral("kordane"))->disposition,
             QStringLiteral("insufficient_evidence"));
    const EngineResult<EngineReply> third = client.ask(QStringLiteral("trzecie"), QStringLiteral("kordane"));
    QVERIFY(!third.ok());
    QCOMPARE(third.error().description(), QStringLiteral("Błąd silnika: nie tym razem"));
    // The call's number wins over its query.
    QCOMPARE(client.ask(QStringLiteral("drugie"), QStringLiteral("kordane"))->disposition,
             QStringLiteral("refused"));
    const QList<QJsonObject> records = engine.records();
    QCOMPARE(records.size(), 4);
    QCOMPARE(records.last().value("call").toInt(), 3);
}

void TestEngineClient::stderrTailIsLast600Characters() {
    StandInEngine engine;
    QString traceback;
    for (int i = 0; traceback.size() < 2000; ++i)
        traceback += QStringLiteral("Traceback line %1: zażółć gęślą jaźń\n").arg(i);
    QJsonObject control{{"behaviour", "stdout"}, {"stdout", ""}, {"exit", 1}, {"stderr", traceback}};
    engine.control(control);
    const EngineResult<EngineReply> reply =
        engine.client().ask(QStringLiteral("q"), QStringLiteral("kordane"));
    QVERIFY(!reply.ok());
    const QString trimmed = traceback.trimmed();
    QCOMPARE(reply.error().description(),
             QStringLiteral("Silnik zakończył się kodem 1 bez poprawnej odpowiedzi.\n") + trimmed.right(600));

    // A letter with a combining accent and a flag are one character each.
    const QString combined = QStringLiteral("e\u0301");
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xB5\xF0\x9F\x87\xB1");
    QString tail;
    for (int i = 0; i < 300; ++i)
        tail += combined + flag;
    control.insert(QStringLiteral("stderr"), QStringLiteral("head ") + tail);
    engine.control(control);
    const EngineResult<EngineReply> wide =
        engine.client().ask(QStringLiteral("q"), QStringLiteral("kordane"));
    QVERIFY(!wide.ok());
    QCOMPARE(wide.error().description(),
             QStringLiteral("Silnik zakończył się kodem 1 bez poprawnej odpowiedzi.\n") + tail);
}

void TestEngineClient::parse_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("sections");
    QTest::addColumn<QStringList>("source"); // first source's six texts, empty when none
    QTest::addColumn<QStringList>("head");   // disposition, mode, version

    QTest::newRow("empty object") << QByteArray("{}") << 0 << QStringList() << QStringList{"", "", ""};
    QTest::newRow("sections with a non-object empty the list")
        << QByteArray(R"({"sections": [{"kind": "a", "label": "b", "text": "c"}, 5]})") << 0 << QStringList()
        << QStringList{"", "", ""};
    QTest::newRow("numbers and null become texts")
        << QByteArray(R"({"disposition": "partial_evidence", "mode": "book", "version": 3,
                          "sections": [{"kind": "limit"}, {"label": true}],
                          "sources": [{"id": 7, "author": "A", "year": 1990, "title": "T", "url": null, "access": false}]})")
        << 2 << QStringList{"7", "A", "1990", "T", "", "0"} << QStringList{"partial_evidence", "book", "3"};
    QTest::newRow("sources not a list")
        << QByteArray(R"({"sources": {"id": "x"}})") << 0 << QStringList() << QStringList{"", "", ""};
}

void TestEngineClient::parse() {
    QFETCH(QByteArray, answer);
    QFETCH(int, sections);
    QFETCH(QStringList, source);
    QFETCH(QStringList, head);
    const EngineReply reply = EngineClient::parse(QJsonDocument::fromJson(answer).object());
    QCOMPARE(reply.sections.size(), sections);
    QCOMPARE((QStringList{reply.disposition, reply.mode, reply.version}), head);
    if (source.isEmpty()) {
        QVERIFY(reply.sources.isEmpty());
    } else {
        const EngineSource& s = reply.sources.first();
        QCOMPARE((QStringList{s.id, s.author, s.year, s.title, s.url, s.access}), source);
    }
    QCOMPARE(EngineClient::parse(QJsonDocument::fromJson(answer).object()), reply);
    QCOMPARE(qHash(EngineClient::parse(QJsonDocument::fromJson(answer).object())), qHash(reply));
}

void TestEngineClient::timeoutStopsChildAndGrandchild_data() {
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<bool>("grandchild");
    QTest::newRow("ignores SIGTERM, grandchild holds the pipes") << QStringLiteral("hang") << true;
    QTest::newRow("valid reply printed, then sleeps") << QStringLiteral("answer_then_sleep") << false;
}

void TestEngineClient::timeoutStopsChildAndGrandchild() {
    QFETCH(QString, behaviour);
    QFETCH(bool, grandchild);
    StandInEngine engine;
    engine.control({{"behaviour", behaviour}});
    const EngineClient client = engine.client(1, 1);

    QElapsedTimer clock;
    clock.start();
    const EngineResult<EngineReply> reply = client.ask(QStringLiteral("q"), QStringLiteral("kordane"));
    const qint64 elapsed = clock.elapsed();
    QVERIFY(!reply.ok());
    QCOMPARE(reply.error(), EngineError::timeout(1));
    QCOMPARE(reply.error().description(),
             QStringLiteral("Silnik nie odpowiedział w ciągu 1 s i został zatrzymany."));
    QVERIFY2(elapsed >= 1000 && elapsed < 3000, qPrintable(QString::number(elapsed)));

    const qint64 child = engine.records().value(0).value("pid").toInteger();
    QVERIFY(child > 0);
    QTRY_VERIFY_WITH_TIMEOUT(processGone(child), 2000);
    if (grandchild) {
        QFile pidFile(engine.root() + QStringLiteral("/grandchild.pid"));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const qint64 pid = pidFile.readAll().toLongLong();
        QVERIFY(pid > 0);
        QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), 2000);
    }

    // The same through a challenge, with its own limit.
    const EngineResult<ChallengeResult> challenge = client.challenge({}, std::nullopt);
    QVERIFY(!challenge.ok());
    QCOMPARE(challenge.error(), EngineError::timeout(1));
}

void TestEngineClient::grandchildHoldingPipeDoesNotDelayAnswer_data() {
    QTest::addColumn<QByteArray>("control");
    QTest::newRow("started after the answer") << QByteArray(R"({"behaviour": "linger"})");
    QTest::newRow("started before the answer") << QByteArray(R"({"grandchild": true})");
}

void TestEngineClient::grandchildHoldingPipeDoesNotDelayAnswer() {
    QFETCH(QByteArray, control);
    StandInEngine engine;
    engine.control(QJsonDocument::fromJson(control).object());
    QElapsedTimer clock;
    clock.start();
    const EngineResult<EngineReply> reply =
        engine.client(20).ask(QStringLiteral("q"), QStringLiteral("kordane"));
    const qint64 elapsed = clock.elapsed();

    const qint64 grandchild = pidIn(engine, "grandchild.pid");
    QVERIFY(grandchild > 0);
    auto cleanup = qScopeGuard([grandchild] { ::kill(pid_t(grandchild), SIGKILL); });

    QVERIFY2(reply.ok(), qPrintable(reply.error().description()));
    QCOMPARE(reply->disposition, QStringLiteral("grounded"));
    QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
    // It ignores SIGTERM, but the call ended the child's whole group.
    QTRY_VERIFY_WITH_TIMEOUT(processGone(grandchild), 2000);
}

void TestEngineClient::runawayOutputIsBounded_data() {
    QTest::addColumn<QString>("stream");
    QTest::addColumn<int>("limit");
    // Standard output past its bound ends the call long before its limit.
    QTest::newRow("standard output") << QStringLiteral("stdout") << 60;
    // Standard error is kept as a tail; the limit ends the call.
    QTest::newRow("standard error") << QStringLiteral("stderr") << 2;
}

void TestEngineClient::runawayOutputIsBounded() {
    QFETCH(QString, stream);
    QFETCH(int, limit);
    StandInEngine engine;
    engine.control({{"behaviour", "flood"}, {"flood_stream", stream}});
    const EngineClient client = engine.client(limit);
    const qint64 before = TestSupport::memoryKb(0, "VmRSS:");
    QVERIFY(before > 0);
    if (!resetPeak())
        QSKIP("the peak of resident memory cannot be reset here");

    QElapsedTimer clock;
    clock.start();
    const EngineResult<EngineReply> reply = client.ask(QStringLiteral("q"), QStringLiteral("kordane"));
    const qint64 elapsed = clock.elapsed();
    const qint64 peak = TestSupport::memoryKb(0, "VmHWM:");
    qInfo("%s: %lld ms, peak %lld kB above the start", qPrintable(stream), elapsed, peak - before);

    QVERIFY(!reply.ok());
    if (stream == QLatin1String("stdout")) {
        // A reply that is not valid, with the signal that ended the child as its code.
        QCOMPARE(reply.error().description(),
                 QStringLiteral("Silnik zakończył się kodem %1 bez poprawnej odpowiedzi.").arg(SIGTERM));
        QVERIFY2(elapsed < 20000, qPrintable(QString::number(elapsed)));
    } else {
        QCOMPARE(reply.error(), EngineError::timeout(limit));
    }
    QVERIFY2(peak - before < 100 * 1024,
             qPrintable(QStringLiteral("%1 kB above the start").arg(peak - before)));
    const qint64 child = engine.records().value(0).value("pid").toInteger();
    QTRY_VERIFY_WITH_TIMEOUT(processGone(child), 2000);
}

void TestEngineClient::childThatCannotStart() {
    StandInEngine engine;
    const QString bogus = engine.resources() + QStringLiteral("/bogus-python");
    QFile f(bogus);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\x7f"
            "ELF not really");
    f.close();
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    EngineSetup setup = engine.setup();
    setup.environment.insert(QStringLiteral("ORVO_PYTHON"), bogus);
    const EngineResult<EngineClient> located = EngineClient::locate(setup);
    QVERIFY(located.ok());
    const EngineResult<EngineReply> reply = located->ask(QStringLiteral("q"), QStringLiteral("kordane"));
    QVERIFY(!reply.ok());
    QCOMPARE(reply.error().kind(), EngineError::Kind::Failed);
    const QString prefix =
        QStringLiteral("Nie udało się uruchomić Pythona (") + bogus + QStringLiteral("): ");
    QVERIFY2(reply.error().description().startsWith(prefix), qPrintable(reply.error().description()));
    QVERIFY(reply.error().description().size() > prefix.size());

    // An interpreter that always fails, as the engine test uses.
    setup.environment.insert(QStringLiteral("ORVO_PYTHON"), QStringLiteral("/usr/bin/false"));
    const EngineResult<QJsonObject> run = EngineClient::locate(setup)->run({{"action", "thought"}});
    QVERIFY(!run.ok());
    QCOMPARE(run.error().description(),
             QStringLiteral("Silnik zakończył się kodem 1 bez poprawnej odpowiedzi."));
}

void TestEngineClient::requestThatIsNotJson() {
    StandInEngine engine;
    const EngineResult<QJsonObject> reply = engine.client().run({{"value", std::nan("")}});
    QVERIFY(!reply.ok());
    QCOMPARE(reply.error().kind(), EngineError::Kind::Encoding);
    QVERIFY(!reply.error().description().isEmpty());
    QVERIFY(engine.records().isEmpty());
}

void TestEngineClient::runExtraEnvironmentReplacesDefault() {
    StandInEngine engine;
    const EngineResult<QJsonObject> reply =
        engine.client().run({{"action", "thought"}}, {{QStringLiteral("PATH"), QStringLiteral("/bin")},
                                                      {QStringLiteral("EXTRA"), "1"}});
    QVERIFY2(reply.ok(), qPrintable(reply.error().description()));
    QVERIFY(reply->value("thought").isObject());
    QCOMPARE(engine.records().value(0).value("env").toVariant().toStringList(),
             (QStringList{"EXTRA", "LANG", "LC_ALL", "PATH"}));
}

void TestEngineClient::challengeWithKey() {
    StandInEngine engine;
    const QString key = QStringLiteral("sk-ant-test-0123456789abcdefghijklmnopqrstuvwxyz");
    const QJsonObject request =
        obj(R"({"action": "thought", "previous": ["A"], "profile": {"minutes": 45}})");
    const EngineResult<ChallengeResult> result = engine.client().challenge(request, key);
    QVERIFY2(result.ok(), qPrintable(result.error().description()));
    QCOMPARE(result->title(), QStringLiteral("Challenge 2"));
    QCOMPARE(result->minutes(), 45);

    const QJsonObject r = engine.records().value(0);
    QCOMPARE(r.value("request").toObject().value("action").toString(), QStringLiteral("challenge"));
    QCOMPARE(r.value("request").toObject().value("previous").toArray(), QJsonArray{"A"});
    QCOMPARE(r.value("env").toVariant().toStringList(),
             (QStringList{"ANTHROPIC_API_KEY", "LANG", "LC_ALL", "PATH"}));
    QCOMPARE(r.value("key_sha256").toString(), StandInEngine::sha256(key));
    // In the environment only: not in the arguments, the request or anything recorded.
    QVERIFY(!engine.recordBytes().contains(key.toUtf8()));
    QVERIFY(!r.value("argv").toVariant().toStringList().join(' ').contains(key));
    QVERIFY(!result->title().contains(key));
}

void TestEngineClient::challengeWithoutKey_data() {
    QTest::addColumn<bool>("given");
    QTest::newRow("no key") << false;
    QTest::newRow("empty key") << true;
}

void TestEngineClient::challengeWithoutKey() {
    QFETCH(bool, given);
    StandInEngine engine;
    const EngineResult<ChallengeResult> result =
        engine.client().challenge({}, given ? std::optional<QString>(QString()) : std::nullopt);
    QVERIFY2(result.ok(), qPrintable(result.error().description()));
    const QJsonObject r = engine.records().value(0);
    QCOMPARE(r.value("env").toVariant().toStringList(), (QStringList{"LANG", "LC_ALL", "PATH"}));
    QVERIFY(!r.contains("key_sha256"));
}

void TestEngineClient::keyIsMaskedInEveryText_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("engine error text") << QStringLiteral("error");
    QTest::newRow("stderr tail, key at its edge") << QStringLiteral("stderr");
    QTest::newRow("challenge result") << QStringLiteral("reply");
}

void TestEngineClient::keyIsMaskedInEveryText() {
    QFETCH(QString, kind);
    StandInEngine engine;
    const QString key = QStringLiteral("sk-ant-secret-ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    if (kind == QLatin1String("error")) {
        engine.control({{"error_with_key", true}});
    } else if (kind == QLatin1String("stderr")) {
        // Without masking first, the tail would begin inside the key.
        engine.control({{"behaviour", "stdout"},
                        {"stdout", "x"},
                        {"exit", 1},
                        {"stderr_with_key", true},
                        {"stderr", QString(1000, 'A') + QLatin1Char('\n')}});
    } else {
        QJsonObject reply = obj(R"({"ok": true, "challenge": {}, "meta": {}})");
        reply["challenge"] = QJsonObject{{"title", "Klucz " + key}, {"steps", QJsonArray{key}}};
        reply["meta"] = QJsonObject{{"reason", key + " nie działa"}};
        engine.control({{"behaviour", "reply"}, {"reply", reply}});
    }

    const EngineResult<ChallengeResult> result = engine.client().challenge({}, key);
    if (kind == QLatin1String("reply")) {
        QVERIFY(result.ok());
        const QString all = result->title() + result->steps().join(' ') + result->reason();
        QVERIFY2(!all.contains(key), qPrintable(all));
        QCOMPARE(result->title(), QStringLiteral("Klucz •••"));
        return;
    }
    QVERIFY(!result.ok());
    const QString text = result.error().description();
    QVERIFY2(!text.contains(key.right(12)) && !text.contains(key.left(12)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("•••")), qPrintable(text));
}

void TestEngineClient::piecesOfTheKeyAreMasked_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("masked");
    for (const char* where : {"stderr", "error"}) {
        const QByteArray w(where);
        QTest::newRow(w + ", prefix of 8") << QString::fromLatin1(where) << 0 << 8 << true;
        QTest::newRow(w + ", prefix of 20") << QString::fromLatin1(where) << 0 << 20 << true;
        QTest::newRow(w + ", 11 from the middle") << QString::fromLatin1(where) << 17 << 11 << true;
        QTest::newRow(w + ", suffix of 9") << QString::fromLatin1(where) << 40 << 9 << true;
        QTest::newRow(w + ", 7 only") << QString::fromLatin1(where) << 20 << 7 << false;
    }
}

void TestEngineClient::piecesOfTheKeyAreMasked() {
    QFETCH(QString, where);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(bool, masked);
    const QString key = QStringLiteral("sk-ant-secret-ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    const QString piece = key.mid(start, length);
    StandInEngine engine;
    if (where == QLatin1String("stderr"))
        engine.control({{"behaviour", "stdout"},
                        {"stdout", "x"},
                        {"exit", 1},
                        {"stderr_with_key", true},
                        {"key_piece", QJsonArray{start, length}}});
    else
        engine.control({{"error_with_key", true}, {"key_piece", QJsonArray{start, length}}});
    const EngineResult<ChallengeResult> result = engine.client().challenge({}, key);
    QVERIFY(!result.ok());
    const QString text = result.error().description();
    QCOMPARE(text.contains(piece), !masked);
    QCOMPARE(text.contains(QStringLiteral("•••")), masked);
}

void TestEngineClient::maskedRuns_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    const QString key = QStringLiteral("abcdefghijklmnop");
    QTest::newRow("whole key") << "k=abcdefghijklmnop." << key << "k=•••.";
    QTest::newRow("two pieces apart") << "abcdefgh i ijklmnop" << key << "••• i •••";
    QTest::newRow("two pieces touching") << "ijklmnopabcdefgh" << key << "•••";
    QTest::newRow("repeated piece") << "abcdefghij abcdefghij" << key << "••• •••";
    QTest::newRow("seven is shown") << "abcdefg hijklmn" << key << "abcdefg hijklmn";
    QTest::newRow("case matters") << "ABCDEFGHIJ" << key << "ABCDEFGHIJ";
    QTest::newRow("short key, whole only") << "abc ab abc"
                                           << "abc"
                                           << "••• ab •••";
    QTest::newRow("no key") << "abcdefghij"
                            << ""
                            << "abcdefghij";
    QTest::newRow("pieces at both ends") << "efghijkl-x-cdefghij" << key << "•••-x-•••";
    QTest::newRow("not one piece of the key") << "mnopabcd" << key << "mnopabcd";
}

void TestEngineClient::maskedRuns() {
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(EngineClient::masked(text, key), expected);
}

void TestEngineClient::incompleteChallenge() {
    StandInEngine engine;
    engine.control({{"behaviour", "reply"}, {"reply", obj(R"({"ok": true, "challenge": {}, "meta": "x"})")}});
    const EngineResult<ChallengeResult> result = engine.client().challenge({}, std::nullopt);
    QVERIFY(!result.ok());
    QCOMPARE(result.error().description(), QStringLiteral("Generator zwrócił niepełny wynik."));
}

void TestEngineClient::baseVersion_data() {
    QTest::addColumn<QByteArray>("file");  // "-" removes it
    QTest::addColumn<QString>("expected"); // "-" for none
    QTest::newRow("text version") << QByteArray(R"({"version": "2.0"})") << QStringLiteral("2.0");
    QTest::newRow("number version") << QByteArray(R"({"version": 2})") << QStringLiteral("-");
    QTest::newRow("no version") << QByteArray(R"({"concepts": []})") << QStringLiteral("-");
    QTest::newRow("not an object") << QByteArray(R"(["version"])") << QStringLiteral("-");
    QTest::newRow("not JSON") << QByteArray("version: 2") << QStringLiteral("-");
    QTest::newRow("missing file") << QByteArray("-") << QStringLiteral("-");
}

void TestEngineClient::baseVersion() {
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    StandInEngine engine;
    const EngineClient client = engine.client();
    if (file == "-")
        QVERIFY(QFile::remove(client.base()));
    else
        engine.write(QStringLiteral("knowledge-dna.json"), file);
    const std::optional<QString> version = client.baseVersion();
    QCOMPARE(version.value_or(QStringLiteral("-")), expected);
}

QTEST_GUILESS_MAIN(TestEngineClient)
#include "tst_engine_client.moc"
