#include "TestSupport.h"
#include "kit/DoneLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

namespace {

// The driver, this program started with "--drive <file>": it loads the wins
// log as the application does, says "loaded <count>", waits for a line and
// then adds wins without end, saying "w <n>" after each write.
int drive(const QString& path) {
    DoneLog log(path);
    std::printf("loaded %lld\n", static_cast<long long>(log.entries().size()));
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 1;
    const QDateTime start(QDate(2026, 12, 17), QTime(9, 41, 7), Qt::UTC);
    for (int n = 0;; ++n) {
        DoneEntry e;
        e.task = QStringLiteral("Zadanie %1 · próba").arg(n);
        e.finished = start.addSecs(n);
        e.worked = 60 + n;
        // Longer entries make longer writes, so more kills land inside one.
        e.note = QString(240, QChar(u'ż'));
        log.add(e);
        std::printf("w %d\n", n);
        std::fflush(stdout);
    }
}

QString readLine(QProcess& p) {
    while (!p.canReadLine())
        if (!p.waitForReadyRead(10000))
            return {};
    return QString::fromUtf8(p.readLine()).trimmed();
}

QStringList temporaryCopies(const QString& folder) {
    QStringList copies;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (name != QLatin1String("done-tasks.json"))
            copies << name;
    return copies;
}

} // namespace

class TestDoneLogKill : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void everyKillLeavesACompleteFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("done-tasks.json"));
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qsizetype onDisk = 0;
        int leftBehind = 0;
        for (int round = 0; round <= 100; ++round) {
            QProcess driver;
            driver.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--drive"), path});
            QVERIFY(driver.waitForStarted());
            const QString loaded = readLine(driver);
            QCOMPARE(loaded, QStringLiteral("loaded %1").arg(onDisk));
            // The load took away whatever the last kill left beside the file.
            QCOMPARE(temporaryCopies(dir.path()), QStringList());
            if (round == 100) {
                driver.kill();
                driver.waitForFinished();
                break;
            }
            driver.write("go\n");
            const int writes = random.bounded(1, 6);
            QString line;
            do
                line = readLine(driver);
            while (!line.isEmpty() && line != QStringLiteral("w %1").arg(writes - 1));
            QVERIFY2(!line.isEmpty(), "the driver stopped writing");
            driver.kill(); // somewhere inside the next write
            driver.waitForFinished();

            const DoneLog after(path, JsonStoreFile::Access::ReadOnly);
            QVERIFY2(after.loadStatus() == DoneLog::LoadStatus::Loaded,
                     qPrintable(QStringLiteral("round %1, seed %2").arg(round).arg(seed)));
            // The old or a new file, never less than what was said written.
            QVERIFY2(after.entries().size() >= onDisk + writes,
                     qPrintable(QStringLiteral("%1 < %2").arg(after.entries().size()).arg(onDisk + writes)));
            onDisk = after.entries().size();
            leftBehind += temporaryCopies(dir.path()).isEmpty() ? 0 : 1;
        }
        qInfo("100 kills, seed %u: %d left a temporary copy, each removed by the next load", seed,
              leftBehind);
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--drive") == 0)
        return drive(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestDoneLogKill test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_donelog_kill.moc"
