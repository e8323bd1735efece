#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// What a run of the real program left: its status and its two streams.
struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the real program in folder, as a user without a display would.
inline Run runOrvo(const QStringList& args, const QString& folder,
                   const QProcessEnvironment& base = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    QProcessEnvironment env = base;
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
