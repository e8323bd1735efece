#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
    QStringList lines() const { return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// The real program on the session's desktop, in a home of its own, so that
// no run sees another's defaults, stores or single-instance socket.
class Home {
public:
    Home() {
        for (const char* dir : {"config", "data", "cache"})
            QDir().mkpath(m_dir.filePath(QString::fromLatin1(dir)));
    }
    QString path(const QString& relative = {}) const { return m_dir.filePath(relative); }
    QString dataFile(const QString& name) const {
        return m_dir.filePath(QStringLiteral("data/Orvolane/") + name);
    }

    Run run(const QStringList& args, const QProcessEnvironment& extra = {}, int limitMs = 120000) const {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(extra);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(ORVO_BINARY_DIR "/bin/orvo"), args);
        Run run;
        if (!process.waitForFinished(limitMs)) {
            process.kill();
            process.waitForFinished();
            run.err = process.readAllStandardError();
            return run;
        }
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        return run;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

class TestSelfTestSwitchesSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("ORVO_SESSION"))
            QSKIP("needs the headless session's desktop");
    }

    void dragMovesTheWaveWithThePanel() {
        Home home;
        const Run run = home.run({"--drag-selftest"});
        QVERIFY2(run.status == 0, run.out + run.err);
        const QStringList lines = run.lines();
        QCOMPARE(lines.value(0), QStringLiteral("monitor/hosting log:"));
        QCOMPARE(lines.value(1), QStringLiteral("monitor 1 win=FloatingPanel"));
        QCOMPARE(lines.value(2), QStringLiteral("down on screen"));
        QCOMPARE(lines.count(QStringLiteral("monitor 6 win=FloatingPanel")), 12);
        QCOMPARE(lines.last(), QStringLiteral("panel dx=120.0 wave dx=120.0 waveRect.x=120.0"));
    }
};

QTEST_GUILESS_MAIN(TestSelfTestSwitchesSession)
#include "tst_selftest_switches_session.moc"
