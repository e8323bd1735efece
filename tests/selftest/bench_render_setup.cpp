/*
 * Fills the default wins log once, then starts the program five times as a child process to draw
 * the sheet, timing each run from launch to exit. The times and the memory peak are printed beside
 * their goals but not asserted: the benchmark fails when a run does not finish within a minute or
 * exits with a status other than 0.
 */
#include "ManyWins.h"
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
        const QVector<DoneEntry> many = manyWins(10000, false);
        QVERIFY(Json::writeFileAtomically(path, DoneLog::encodeBytes(many).value()));
    }

    void renderSetupWithTenThousandWins() {
        QTemporaryDir out;
        QList<qint64> times;
        for (int run = 0; run < 5; ++run) {
            QProcess orvo;
            // The child inherits this process's environment, home folders included; only the
            // display platform is replaced, so no screen is needed.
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
        // Counts children that have ended and been waited for, so it must come after the loop. The
        // peak is that of the largest child, not a sum, and Linux gives it in kilobytes, hence the
        // division by 1024.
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
