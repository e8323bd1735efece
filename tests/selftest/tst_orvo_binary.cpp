#include "TestSupport.h"
#include "platform/Defaults.h"
#include "selftest/CommandLine.h"

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the real program in folder, as a user without a display would.
Run runOrvo(const QStringList& args, const QString& folder) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(ORVO_BINARY_DIR "/bin/orvo"), args);
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    return run;
}

QString defaultsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Orvolane/orvo.defaults");
}

} // namespace

class TestOrvoBinary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void modesNotBuiltYet_data();
    void modesNotBuiltYet();
    void startsTheApplication_data();
    void startsTheApplication();
    void startResetsTheTestKeys();
};

void TestOrvoBinary::initTestCase() {
    TestSupport::requirePrivateHome();
    QVERIFY(QFileInfo(QStringLiteral(ORVO_BINARY_DIR "/bin/orvo")).isExecutable());
}

void TestOrvoBinary::modesNotBuiltYet_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("name");
    for (const CommandSwitch& s : CommandLine::modeSwitches()) {
        const QString name = QString::fromLatin1(s.name);
        if (name == QLatin1String("--render-icon") || name == QLatin1String("--render-strip") ||
            name == QLatin1String("--render-companions"))
            continue;
        QStringList args{name};
        if (s.needsPath)
            args << QStringLiteral("out.png");
        QTest::newRow(s.name) << args << name;
    }
    QTest::newRow("render switch last, self-test earlier")
        << QStringList{"--selftest", "--render-strip"} << QStringLiteral("--selftest");
}

void TestOrvoBinary::modesNotBuiltYet() {
    QFETCH(QStringList, args);
    QFETCH(QString, name);
    QTemporaryDir folder;
    const Run run = runOrvo(args, folder.path());
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(QStringLiteral("orvo: %1 is not available yet\n").arg(name).toUtf8()), run.err);
    QCOMPARE(run.out, QByteArray());
    QVERIFY(QDir(folder.path()).isEmpty());
}

void TestOrvoBinary::startsTheApplication_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no arguments") << QStringList{};
    QTest::newRow("render switch without a path") << QStringList{"--render-icon"};
    QTest::newRow("unknown switches") << QStringList{"--help", "x.png"};
}

void TestOrvoBinary::startsTheApplication() {
    QFETCH(QStringList, args);
    QTemporaryDir folder;
    const Run run = runOrvo(args, folder.path());
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.contains("orvo: the application is not available yet\n"), run.err);
    QVERIFY(QDir(folder.path()).isEmpty());
}

void TestOrvoBinary::startResetsTheTestKeys() {
    const QStringList all = CommandLine::openingSelfTestKeys() + CommandLine::guiSelfTestKeys();
    {
        Defaults defaults(defaultsFile());
        for (const QString& key : all)
            defaults.setValue(key, 1.5);
        defaults.setValue(QStringLiteral("soloMusic"), false);
    }
    QTemporaryDir folder;
    QCOMPARE(runOrvo({"--opening-selftest", "--gui-selftest", folder.path()}, folder.path()).status, 0);
    Defaults after(defaultsFile());
    for (const QString& key : all)
        QVERIFY2(!after.contains(key), qPrintable(key));
    QCOMPARE(after.optionalBool(QStringLiteral("soloMusic")), std::optional<bool>(false));

    // A mode ends the process before any key is touched.
    after.setValue(QStringLiteral("ghostMode"), true);
    QCOMPARE(runOrvo({"--gui-selftest", "--selftest"}, folder.path()).status, 1);
    QCOMPARE(Defaults(defaultsFile()).optionalBool(QStringLiteral("ghostMode")), std::optional<bool>(true));
}

QTEST_GUILESS_MAIN(TestOrvoBinary)
#include "tst_orvo_binary.moc"
