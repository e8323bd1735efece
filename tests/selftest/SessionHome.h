#pragma once

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

// The real program on the session's desktop, in a home of its own, so that
// no run sees another's defaults, stores or single-instance socket.
class SessionHome {
public:
    struct Run {
        int status = -1; // -1: still running at the limit, -2: crashed
        QByteArray out;
        QByteArray err;
        QStringList lines() const {
            return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
    };

    SessionHome() {
        for (const char* dir : {"config", "data", "cache"})
            QDir().mkpath(m_dir.filePath(QString::fromLatin1(dir)));
    }
    QString path(const QString& relative = {}) const { return m_dir.filePath(relative); }
    // A file of the user's own stores ("efforts.json", "done-tasks.json" …).
    QString dataFile(const QString& name) const {
        return m_dir.filePath(QStringLiteral("data/Orvolane/") + name);
    }

    QProcessEnvironment environment(const QProcessEnvironment& extra = {}) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(extra);
        return env;
    }

    // Starts the program in the home; the caller waits for it.
    void start(QProcess& process, const QStringList& args, const QProcessEnvironment& extra = {},
               const QString& program = QStringLiteral(ORVO_BINARY_DIR "/bin/orvo")) const {
        process.setProcessEnvironment(environment(extra));
        process.setWorkingDirectory(m_dir.path());
        process.start(program, args);
    }

    Run run(const QStringList& args, const QProcessEnvironment& extra = {}, int limitMs = 120000,
            const QString& program = QStringLiteral(ORVO_BINARY_DIR "/bin/orvo")) const {
        QProcess process;
        start(process, args, extra, program);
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
