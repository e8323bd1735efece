#include "../engine/StandInEngine.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int status = -1;
    QString out;
};

Run runSelfTest(const QMap<QString, QString>& vars, const QString& folder) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "ORVO_ENGINE_ROOT",
                             "ORVO_BRIDGE", "ORVO_KNOWLEDGE", "ORVO_PYTHON"})
        env.remove(QString::fromLatin1(name));
    for (auto it = vars.begin(); it != vars.end(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(ORVO_BINARY_DIR "/bin/orvo"), {QStringLiteral("--selftest")});
    Run run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    return run;
}

Run runAgainst(const StandInEngine& engine, const QString& folder) {
    return runSelfTest({{"ORVO_ENGINE_ROOT", engine.root()},
                        {"ORVO_BRIDGE", engine.resources() + QStringLiteral("/orvo_bridge.py")}},
                       folder);
}

const QString q1 = QStringLiteral("Mam problem z koncentracją podczas pracy strategicznej");
const QString q2 = QStringLiteral("Podaj dokładny cytat z książki Deva z numerem strony o radości");

} // namespace

class TestEngineSelfTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void answersAsExpected();
    void wrongDispositionFails();
    void failedQuestionIsReportedAndTheRunGoesOn();
    void missingEngine();
};

void TestEngineSelfTest::initTestCase() {
    TestSupport::requirePrivateHome();
    QVERIFY(QFileInfo(QStringLiteral(ORVO_BINARY_DIR "/bin/orvo")).isExecutable());
}

void TestEngineSelfTest::answersAsExpected() {
    StandInEngine engine;
    engine.control(QJsonObject{{"dispositions", QJsonObject{{q2, "insufficient_evidence"}}}});
    QTemporaryDir folder;
    const Run run = runAgainst(engine, folder.path());
    QVERIFY2(run.status == 0, qPrintable(run.out));
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3 + 3 * 2 + 1);
    QVERIFY(QFileInfo(lines.at(0).mid(7)).isExecutable());
    QVERIFY(lines.at(0).startsWith(QStringLiteral("python=/")));
    QCOMPARE(lines.at(1), QStringLiteral("root=") + QDir(engine.root()).absolutePath());
    QCOMPARE(lines.at(2), QStringLiteral("base=") + QDir(engine.root()).absolutePath() +
                              QStringLiteral("/knowledge-dna.json version=test-1.2"));
    const QRegularExpression finding(QStringLiteral(R"(^OK  \[\d+\.\d\ds\] (.*)$)"));
    const QRegularExpressionMatch first = finding.match(lines.at(3));
    QVERIFY2(first.hasMatch(), qPrintable(lines.at(3)));
    QCOMPARE(first.captured(1), q1);
    QCOMPARE(lines.at(4), QStringLiteral("    disposition=grounded sekcje=[\"Odpowiedź\"] źródła=[\"S1\"]"));
    QVERIFY2(finding.match(lines.at(5)).hasMatch(), qPrintable(lines.at(5)));
    QCOMPARE(lines.at(6),
             QStringLiteral("    disposition=insufficient_evidence sekcje=[\"Odpowiedź\"] źródła=[\"S1\"]"));
    const QRegularExpressionMatch third = finding.match(lines.at(7));
    QVERIFY2(third.hasMatch(), qPrintable(lines.at(7)));
    QVERIFY(third.captured(1).startsWith(QStringLiteral("Czym jest jasność celów? \"")));
    QCOMPARE(lines.at(9), QString());

    // The shell fragment reached the engine as the question's own text, and nothing ran it.
    const QList<QJsonObject> calls = engine.records();
    QCOMPARE(calls.size(), 3);
    QCOMPARE(calls.at(2).value("request").toObject().value("query").toString(), third.captured(1));
    QCOMPARE(calls.at(0).value("request").toObject().value("mode").toString(), QStringLiteral("kordane"));
    QVERIFY(QDir(folder.path()).isEmpty());
}

void TestEngineSelfTest::wrongDispositionFails() {
    StandInEngine engine; // answers every question as grounded
    QTemporaryDir folder;
    const Run run = runAgainst(engine, folder.path());
    QCOMPARE(run.status, 1);
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    QVERIFY2(lines.value(3).startsWith(QStringLiteral("OK  [")), qPrintable(run.out));
    QVERIFY2(lines.value(5).startsWith(QStringLiteral("ŹLE [")), qPrintable(run.out));
    QVERIFY(lines.value(5).endsWith(q2));
    QCOMPARE(lines.value(6),
             QStringLiteral("    disposition=grounded sekcje=[\"Odpowiedź\"] źródła=[\"S1\"]"));
    QVERIFY2(lines.value(7).startsWith(QStringLiteral("OK  [")), qPrintable(run.out));
}

void TestEngineSelfTest::failedQuestionIsReportedAndTheRunGoesOn() {
    StandInEngine engine;
    engine.control(
        QJsonObject{{"behaviour", "reply"}, {"reply", QJsonObject{{"ok", false}, {"error", "awaria"}}}});
    QTemporaryDir folder;
    const Run run = runAgainst(engine, folder.path());
    QCOMPARE(run.status, 1);
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3 + 3 + 1);
    QVERIFY2(lines.at(3).startsWith(QStringLiteral("BŁĄD ") + q1 + QStringLiteral(": ")),
             qPrintable(run.out));
    QVERIFY(lines.at(4).startsWith(QStringLiteral("BŁĄD ") + q2 + QStringLiteral(": ")));
    QVERIFY(lines.at(5).startsWith(QStringLiteral("BŁĄD Czym jest jasność celów?")));
    QCOMPARE(engine.records().size(), 3);
}

void TestEngineSelfTest::missingEngine() {
    QTemporaryDir folder;
    const QString root = folder.filePath(QStringLiteral("nothing"));
    const Run run = runSelfTest({{"ORVO_ENGINE_ROOT", root}}, folder.path());
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QStringLiteral("BRAK: Brakuje elementu aplikacji: kod silnika (") + root +
                          QStringLiteral("/engine). Zbuduj aplikację ponownie skryptem desktop/build.sh.\n"));
}

QTEST_GUILESS_MAIN(TestEngineSelfTest)
#include "tst_engine_selftest.moc"
