#include "../engine/StandInEngine.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>
#include <csignal>

namespace {

// Processes of the group that have not ended (zombies count as ended).
QList<int> livingMembers(int group) {
    QList<int> members;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The name may itself hold spaces and parentheses, so the split starts after the last one:
        // "812 (a b) S 1 800" gives S, 1, 800.
        const QByteArray line = stat.readAll();
        // After the name: state, parent, group.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // A process that ended after the open can read as empty, which splits into a single field
        // and is dropped by the size check.
        if (fields.size() > 2 && fields.at(2).toInt() == group && fields.at(0) != "Z")
            members << pid;
    }
    return members;
}

} // namespace

// The application quits while the engine works on a question: nothing the
// engine started survives it.
class TestEngineQuit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void quittingEndsTheEnginesGroup_data() {
        QTest::addColumn<QString>("behaviour");
        // The child ends on SIGTERM; its grandchild ignores it.
        QTest::newRow("slow answer") << QStringLiteral("answer");
        // Neither ends on SIGTERM.
        QTest::newRow("hung engine") << QStringLiteral("hang");
    }

    void quittingEndsTheEnginesGroup() {
        QFETCH(QString, behaviour);
        StandInEngine engine;
        engine.control({{"sleep", 60}, {"grandchild", true}, {"behaviour", behaviour}});

        QProcess orvo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVO_NO_OPENING"), QStringLiteral("1"));
        env.insert(QStringLiteral("ORVO_NO_POLL"), QStringLiteral("1"));
        env.insert(QStringLiteral("ORVO_ENGINE_ROOT"), engine.root());
        env.insert(QStringLiteral("ORVO_BRIDGE"), engine.resources() + QStringLiteral("/orvo_bridge.py"));
        orvo.setProcessEnvironment(env);
        orvo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        orvo.start(QStringLiteral(ORVO_BINARY_DIR "/tests/orvo_asks"), {QStringLiteral("Czym jest deva?")});
        QVERIFY(orvo.waitForStarted());
        // A failed check returns from the function at once; the guard then ends the program before
        // its QProcess is destroyed.
        auto cleanup = qScopeGuard([&orvo] {
            if (orvo.state() != QProcess::NotRunning) {
                orvo.kill();
                orvo.waitForFinished();
            }
        });

        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(engine.root() + QStringLiteral("/grandchild.pid")), 15000);
        // With no record this is an empty object, so the comparison fails instead of reading past
        // the end.
        const QJsonObject call = engine.records().value(0);
        QCOMPARE(call.value("request").toObject().value("query").toString(),
                 QStringLiteral("Czym jest deva?"));
        const int group = call.value("pgid").toInt();
        QVERIFY(group > 1);
        // Living members must be seen first, or the later wait for an empty group could pass with
        // nothing having been ended.
        QTRY_VERIFY_WITH_TIMEOUT(livingMembers(group).size() >= 2, 5000);

        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(orvo.processId()), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(livingMembers(group).isEmpty(), 2000);
        qInfo("the engine's group ended %lld ms after SIGTERM", clock.elapsed());
        QTRY_COMPARE_WITH_TIMEOUT(orvo.state(), QProcess::NotRunning, 5000);
        // SIGTERM left to its default action would be reported as CrashExit, so a normal exit
        // shows that the program handled the signal.
        QCOMPARE(orvo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(orvo.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestEngineQuit)
#include "tst_engine_quit.moc"
