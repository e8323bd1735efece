#include "TestSupport.h"
#include "shell/SingleInstance.h"

#include <QFile>
#include <QFuture>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void aSecondLaunchHandsOver() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("orvo.sock"));
        SingleInstance first(path);
        int reopens = 0;
        first.onReopen = [&reopens] { ++reopens; };
        QVERIFY(first.listen());
        // The second launch is another process; here a worker thread plays it.
        QFuture<bool> second = QtConcurrent::run([path] { return SingleInstance(path).handOver(5000); });
        QTRY_VERIFY(second.isFinished());
        QVERIFY(second.result());
        QCOMPARE(reopens, 1);
    }

    void nobodyListening() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("orvo.sock"));
        QVERIFY(!SingleInstance(path).handOver(200));
        // A socket left by a process that died does not stop a new first instance.
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance first(path);
        QVERIFY(first.listen());
    }

    void theSocketFollowsTheDataFolder() {
        const QString mine = SingleInstance::socketPath();
        QVERIFY(mine.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
        qputenv("XDG_DATA_HOME", QByteArray("/elsewhere/data"));
        QVERIFY(SingleInstance::socketPath() != mine);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
