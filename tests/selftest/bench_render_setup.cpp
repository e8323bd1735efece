#include "kit/DoneLog.h"
#include "platform/JsonFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/resource.h>

// The wins sheet drawn from a wins log of 10 000 entries by the real program:
// the whole run's time and the largest resident size of any run. Goals:
// at most 2 s and 200 MB.
class BenchRenderSetup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const QString path = DoneLog::defaultURL();
        QDir().mkpath(QFileInfo(path).path());
        QVector<DoneEntry> many;
        const QDateTime start(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
        for (int i = 0; i < 10000; ++i) {
            DoneEntry e;
            e.task = QStringLiteral("Zadanie numer %1").arg(i % 300);
            e.finished = start.addSecs(i * 3700);
            e.worked = 1500 + i % 97;
            e.planned = 1800;
            if (i % 3 == 0)
                e.note = QStringLiteral("Notatka do zadania %1").arg(i);
            many << e;
        }
        QVERIFY(Json::writeFileAtomically(path, DoneLog::encodeBytes(many).value()));
    }

    void renderSetupWithTenThousandWins() {
        QTemporaryDir out;
        QList<qint64> times;
        for (int run = 0; run < 5; ++run) {
            QProcess orvo;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            orvo.setProcessEnvironment(env);
            QElapsedTimer timer;
            timer.start();
            orvo.start(QStringLiteral(ORVO_BINARY_DIR "/bin/orvo"),
                       {QStringLiteral("--render-setup"), out.filePath(QStringLiteral("setup.png"))});
            QVERIFY(orvo.waitForFinished(60000));
            times << timer.elapsed();
            QCOMPARE(orvo.exitCode(), 0);
        }
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        std::sort(times.begin(), times.end());
        qInfo(
            "--render-setup, 10 000 wins: %lld–%lld ms (median %lld, goal <= 2000); largest resident %.0f MB "
            "(goal <= 200)",
            times.first(), times.last(), times.at(times.size() / 2), usage.ru_maxrss / 1024.0);
    }
};

QTEST_GUILESS_MAIN(BenchRenderSetup)
#include "bench_render_setup.moc"
