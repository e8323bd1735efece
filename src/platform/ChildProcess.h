#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>

// One run of a child program with pipes, blocking the calling thread. The
// child gets exactly the environment given, its own process group and the
// input followed by end of file. The limit counts from the start of the call;
// when it runs out the whole group is asked to end, then killed after the
// grace, so that neither the child nor a grandchild holding a pipe can keep
// the caller waiting.
struct ChildSpec {
    QString program; // absolute path: never resolved on PATH
    QStringList arguments;
    QString workingDirectory;
    QProcessEnvironment environment{QProcessEnvironment::InheritFromParent};
    QByteArray input;
    std::chrono::milliseconds limit{30000};
    std::chrono::milliseconds grace{500};
};

struct ChildResult {
    enum class End { Exited, Crashed, TimedOut, NotStarted };
    End end = End::NotStarted;
    // The exit status, or the signal number when the child crashed.
    int exitCode = 0;
    QByteArray standardOutput;
    QByteArray standardError;
    // The platform's description when the child could not be started.
    QString startError;
};

ChildResult runChild(const ChildSpec& job);
